#pragma once
// A data-aware grid over the dataset core: a table view of the records of a
// data source's dataset, one view column per GridColumn. The view's current
// row is the dataset's current record both ways; edits go through the
// dataset (Edit, the field's text) and stay pending until the record is
// posted or left. A text the field refuses stays in the cell's editor for
// the user to correct: leaving the cell (keys, a click elsewhere) or
// writing the record stops at it. The column layout can be written to an
// INI file.
//
// Subclasses refine editing through the virtual hooks: CanEditShow (may the
// editor open), CanEditModify (may the value change), ShowEditor, KeyDown
// (also keys typed in the editor), BeginColumnDrag and MouseDown.
//
// Under the data the grid can show a footer row (sum, count, average or a
// field's value per column, or values its owner computes); the first
// FrozenCols columns stay on screen when the grid scrolls sideways. Typing
// in a cell that cannot be edited searches the column incrementally
// (dgIncSearch). Numeric cells edit with a calculator, columns with a pick
// list with a drop-down list.

#include "GridCellLook.h"
#include "GridColumn.h"
#include "GridHost.h"
#include "KeyAwareControl.h"

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QPointer>
#include <QTableView>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class DataSet;
class DataSource;
class Field;
class DataSetTableModel;
class GridFooter;
class GridFrozenView;
class GridModel;
class QLabel;

enum GridOption {
    dgEditing = 0x1,
    dgAlwaysShowEditor = 0x2,
    dgTitles = 0x4,
    dgIndicator = 0x8,
    dgColumnResize = 0x10,
    dgColLines = 0x20,
    dgRowLines = 0x40,
    dgTabs = 0x80,
    dgRowSelect = 0x100,
    dgIncSearch = 0x200,
};
Q_DECLARE_FLAGS(GridOptions, GridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(GridOptions)

enum GridOperation { alopInsert = 0x1, alopUpdate = 0x2, alopDelete = 0x4, alopAppend = 0x8 };
Q_DECLARE_FLAGS(GridOperations, GridOperation)
Q_DECLARE_OPERATORS_FOR_FLAGS(GridOperations)

class DBGrid : public QTableView, public KeyAwareControl, public GridHost {
public:
    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    ::DataSource *GetDataSource() const;
    void SetDataSource(::DataSource *source);
    // The source's dataset when it is open, else null.
    ::DataSet *GetDataSet() const override;

    // --- Columns ---
    int ColumnCount() const override { return static_cast<int>(m_columns.size()); }
    GridColumn *Column(int index) const override;
    GridColumn *AddColumn();
    GridColumn *InsertColumn(int index);
    void DeleteColumn(int index);
    void ClearColumns();
    void MoveColumn(int from, int to) override;
    int ColumnIndex(const GridColumn *column) const override;
    // One column per visible field of the open dataset.
    void AddDefaultColumns();
    // The column of the current cell, -1 when none.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    GridColumn *SelectedColumn() const { return Column(SelectedIndex()); }

    // Nestable batch of column changes: applied once when the last lock goes.
    void BeginLayout();
    void EndLayout();
    int LayoutLock() const { return m_layoutLock; }
    // Nestable repaint lock.
    void BeginUpdate();
    void EndUpdate();
    int UpdateLock() const { return m_updateLock; }

    // --- Settings ---
    GridOptions Options() const { return m_options; }
    virtual void SetOptions(GridOptions options);
    GridOperations AllowedOperations() const { return m_allowed; }
    void SetAllowedOperations(GridOperations ops) { m_allowed = ops; }
    // Columns at the left that stay on screen when the grid scrolls sideways
    // (and that a restored layout does not reorder).
    int FrozenCols() const override { return m_frozenCols; }
    void SetFrozenCols(int count);
    // Columns taking part stretch to fill the grid's width.
    bool AutoFitColWidths() const { return m_autoFit; }
    void SetAutoFitColWidths(bool on);
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat) { m_flat = flat; }
    // Titles with "|" show one line per level.
    bool UseMultiTitle() const override { return m_multiTitle; }
    void SetUseMultiTitle(bool on);
    bool DrawMemoText() const { return m_drawMemoText; }
    void SetDrawMemoText(bool on) { m_drawMemoText = on; }
    QColor Color() const;
    void SetColor(const QColor &color);
    QColor FooterColor() const { return m_footerColor; }
    void SetFooterColor(const QColor &color) { m_footerColor = color; }
    // 0: the style's row height.
    int RowHeight() const { return m_rowHeight; }
    void SetRowHeight(int height);

    // The look of one cell, which OnGetCellParams may change.
    using CellParamsEvent = std::function<void(GridColumn &column, GridCellLook &look)>;
    CellParamsEvent OnGetCellParams;
    GridCellLook GetCellLook(int row, int column) override;
    // The background of the current record's cell (the editor takes it).
    QColor CellBackground(int column, QColor background);

    // --- Editor ---
    bool EditorVisible() const;
    QWidget *Editor() const { return m_editor; }
    // Opens the editor on the current cell when CanEditShow allows it.
    virtual void ShowEditor();
    // Closes the editor, dropping what it holds.
    void HideEditor();
    // May the editor open / the value change: editing allowed, column and
    // field writable, the dataset modifiable.
    virtual bool CanEditShow();
    virtual bool CanEditModify();

    // --- Footer ---
    // Footer rows under the data: 0 (none) or 1.
    int FooterRowCount() const { return m_footerRows; }
    void SetFooterRowCount(int count);
    // On: the footer shows each column's FooterExternalValue, computed by the
    // grid's owner; off: the grid computes the values from the rows it shows.
    bool FooterExternalRecalc() const { return m_footerExternal; }
    void SetFooterExternalRecalc(bool on);
    // A column's footer value: the sum, count or average over the rows shown
    // (Null values left out), the field's value in the current record, or
    // the external value; Null when the column has no footer.
    Variant FooterValue(int column);
    // The footer text as shown, after OnGetFooterParams.
    QString FooterText(int column);
    QColor FooterBackground(int column);
    // The values changed outside the grid's sight (the grid follows its dataset itself).
    void RecalcFooter();
    // The footer's look per column: the background and the text may change.
    using FooterParamsEvent = std::function<void(GridColumn &column, QColor &background, QString &text)>;
    FooterParamsEvent OnGetFooterParams;
    QWidget *FooterWidget() const;
    // The view that keeps the frozen columns on screen, null without frozen columns.
    QTableView *FrozenView() const;

    // --- Text search ---
    using TextMatcher = std::function<bool(const QString &cellText)>;
    // The column a search without a field name uses: the selected one; with
    // dgRowSelect the first one visible at the left edge.
    int SearchColumn() const;
    // Moves to the first row (from the first, or after the current one) whose
    // display text in the column the matcher accepts; False stays where it was.
    bool LocateText(int column, bool fromCurrent, const TextMatcher &matches);
    // The incremental search: typing in a cell that cannot be edited (with
    // dgIncSearch) finds the next row whose text begins with what was typed.
    bool IncrementalSearching() const override { return !m_searchText.isEmpty(); }
    const QString &IncrementalSearchText() const { return m_searchText; }
    void StopIncrementalSearch() override;

    // Keys the grid keeps from its form: all but Esc, which it keeps while its record is edited.
    bool KeepsKey(int key) const override;
    // Its in-place editor is open.
    bool PopupOpen() const override { return EditorVisible(); }
    // Space opens the editor's drop-down list; "K" the calculator of a numeric cell.
    bool FormChar(QChar ch) override;
    // Drops down the open editor's list (or calculator); False when it has none.
    bool DropDownEditor(bool calculator);

    // --- Row detail panel ---
    // A panel under the current row when OnRowHasDetail says the row has one:
    // the row grows by `height`, its cells keep their place at the row's top
    // and the panel covers the grown part across the grid's width. The grid
    // takes the panel as its child; null gives it back to nobody (the caller
    // reparents it) and puts the rows back.
    void SetRowDetailPanel(QWidget *panel, int height = 150);
    QWidget *RowDetailPanel() const { return m_detailPanel; }
    // The model row whose panel shows, -1 when none.
    int RowDetailRow() const override { return m_detailRow; }
    std::function<bool(int row)> OnRowHasDetail;
    // The panel has just been shown under `row`.
    std::function<void(int row)> OnRowDetailPanelShow;
    // Shows or hides the panel after the rows or their detail flags changed.
    void UpdateRowDetail();

    // --- Data ---
    // A field's value in a row of the grid (the row being edited with its pending values); Null for no such field.
    Variant RowValue(int row, const QString &fieldName) const;
    // The widest display text of the column's records, in pixels of the grid's
    // font; before any row is read, what the field's display width needs.
    int DataWidth(const GridColumn &column) const;
    // The widest line of the column's caption with room for the sort marker.
    int TitleWidth(const GridColumn &column) const;

    // Writes the layout: one value per column in `section`, key
    // objectName() + "." + field name, value "index, width, sort marker,
    // visible, sort index, drop-down rows, drop-down width, 0, 1".
    void SaveColumnsLayoutIni(const QString &iniFileName, const QString &section, bool deleteSection);

    // Errors raised by the dataset during the grid's own event handling go to
    // the widgets' services (the application's boundary); without one they are rethrown.
    static void HandleError(std::exception_ptr e);

protected:
    // Whether a cell's text continues an incremental search: it begins with
    // the searched text, case aside.
    virtual bool IncrementalSearchMatches(const QString &cellText, const QString &searched) const;
    // The number the calculator of a numeric cell starts from: the text
    // without blanks, 0 when empty or no number.
    virtual double CalculatorStartValue(const QString &text) const;

    // Keys of the grid and its editor; setting `key` to 0 consumes it.
    virtual void KeyDown(int &key, Qt::KeyboardModifiers modifiers);
    // May the user drag this column to another place.
    virtual bool BeginColumnDrag(int column);
    virtual void MouseDown(QMouseEvent *e);

    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *e) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

public:
    // Public as in the item view: keeps frozen columns out of the way.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

private:
    class Link;
    class Delegate;
    class Header;

    // The grid as its parts see it (GridHost).
    QTableView &View() override { return *this; }
    const QTableView &View() const override { return *this; }
    void ColumnChanged(bool structure) override { columnChanged(structure); }
    bool HasCellParams() const override { return bool(OnGetCellParams); }
    int FrozenWidth() const override { return frozenWidth(); }
    void FooterLook(int column, QColor &background, QString &text) override { footerLook(column, background, text); }
    bool EditCell(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        return edit(index, trigger, event);
    }

    GridCellLook cellLook(int row, int column, const QColor &background);
    void footerChanged();
    void computeFooter();
    void footerLook(int column, QColor &background, QString &text);
    QString footerValueText(const GridColumn &column, const Variant &value) const;
    void fitVerticalRange();
    void layoutFrozen();
    int frozenWidth() const;
    bool incrementalKey(QKeyEvent *e);
    void placeRowDetail();
    void showSearchText();

    void columnChanged(bool structure);
    void applyHeader();
    void datasetScrolled(int row);
    void sourceChanged();
    void commitEditor();
    void sectionResized(int logical, int newSize);
    void sectionMoved(int logical, int oldVisual, int newVisual);
    void showEditorIfAlways();
    bool cellEditable() const;

    std::unique_ptr<Link> m_link;
    std::unique_ptr<DataSetTableModel> m_source;
    std::unique_ptr<GridModel> m_model;
    Delegate *m_delegate;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    QPointer<QWidget> m_editor;

    GridOptions m_options = GridOptions(dgEditing) | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                            dgTabs;
    GridOperations m_allowed = GridOperations(alopInsert) | alopUpdate | alopDelete | alopAppend;
    int m_frozenCols = 0;
    bool m_autoFit = false;
    bool m_flat = false;
    bool m_multiTitle = false;
    bool m_drawMemoText = false;
    QColor m_footerColor;
    int m_rowHeight = 0;

    int m_layoutLock = 0;
    int m_updateLock = 0;
    bool m_pendingStructure = false;
    bool m_pendingLayout = false;
    bool m_applying = false;
    bool m_syncing = false;
    bool m_opening = false;
    int m_selected = 0;
    EditTrigger m_trigger = NoEditTriggers;
    QEvent *m_triggerEvent = nullptr;

    int m_footerRows = 0;
    bool m_footerExternal = false;
    bool m_footerDirty = true;
    std::vector<Variant> m_footerValues;
    GridFooter *m_footer = nullptr;
    GridFrozenView *m_frozen = nullptr;
    QString m_searchText;
    QLabel *m_searchLabel = nullptr;
    bool m_inGeometries = false;
    QPointer<QWidget> m_detailPanel;
    int m_detailHeight = 0;
    int m_detailRow = -1;
};

// A batch of column changes for the guard's lifetime (BeginLayout ... EndLayout):
//   const DBGridLayoutBatch batch(grid);
class [[nodiscard]] DBGridLayoutBatch {
public:
    explicit DBGridLayoutBatch(DBGrid &grid);
    // Applies the batch; a failure while an exception leaves the scope is dropped.
    ~DBGridLayoutBatch() noexcept(false);
    DBGridLayoutBatch(const DBGridLayoutBatch &) = delete;
    DBGridLayoutBatch &operator=(const DBGridLayoutBatch &) = delete;

private:
    DBGrid &m_grid;
    int m_uncaught;
};
