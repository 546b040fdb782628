#pragma once
// The grid of every list form, detail panel and pick dialog: the data-aware
// grid with a switch against moving columns, two events that veto editing
// per column, Esc that hides an always-shown editor, moving to the next
// editable column and record, column look-ups, the row height, and its own
// reader of the column layout the grid writes to an INI file.

#include "DBGrid.h"

#include <QFlags>
#include <QPoint>
#include <functional>
#include <memory>

class QObject;
struct TGridFindSettings;

// Which parts of a saved column layout are restored.
enum TColumnRestoreParam {
    crpColIndex = 1,
    crpColWidths = 2,
    crpSortMarker = 4,
    crpColVisible = 8,
    crpDropDownRows = 16,
    crpDropDownWidth = 32,
};
Q_DECLARE_FLAGS(TColumnRestoreParams, TColumnRestoreParam)
Q_DECLARE_OPERATORS_FOR_FLAGS(TColumnRestoreParams)

class TCustomDBGridMX : public DBGrid {
public:
    // Enabled starts True; leaving it False vetoes.
    using TOnCanEditModify = std::function<void(QObject *sender, GridColumn *column, bool &enabled)>;
    using TOnCanEditShow = std::function<void(QObject *sender, GridColumn *column, bool &enabled)>;

    explicit TCustomDBGridMX(QWidget *parent = nullptr);

    // From another TDBGridMX: allowed operations, colour, data source, memo
    // drawing, flat look, footer colour, row height and multi-line titles.
    // Any other source raises EConvertError.
    void Assign(const QObject *source);

    // Reads the layout SaveColumnsLayoutIni wrote; the number of columns a value was found for.
    int RestoreColumnsLayoutIniMX(const QString &iniFileName, const QString &section, TColumnRestoreParams params);

    GridColumn *GetFieldColumn(const QString &fieldName) const;
    GridColumn *FindColumn(const Field *field) const;
    int FindColumn(const QString &fieldName) const;

    void BeginUpdateMX() { BeginLayout(); }
    void EndUpdateMX() { EndLayout(); }
    // Height of "Wg" in the grid's font + 1 (flat) or 3, + the line when row lines show.
    int RowHeightMX() const;
    // To the next editable column; past the last one, to the first of the next record.
    void NextColumn();

    // Whether a column may be dragged to another place.
    bool ColMoving = true;
    // Ctrl+F in the grid opens its find dialog.
    bool FindDialogEnabled = false;
    void ShowFindDialog();
    bool InMouseDown() const { return m_inMouseDown; }
    QPoint MouseDownCell() const { return {}; }
    // True takes dgAlwaysShowEditor out of the options (the editor goes), False puts it back.
    bool TmpDisable_AlwaysShowEditor() const { return m_tmpDisable; }
    void SetTmpDisable_AlwaysShowEditor(bool value);

    TOnCanEditModify OnCanEditModify;
    TOnCanEditShow OnCanEditShow;

    // The grid on the clipboard as text, CSV and RTF; with onlyMarked only
    // the rows whose Boolean field "_Vyber" is True.
    void CopyToClipboard(bool onlyMarked);

    bool CanEditModify() override;
    bool CanEditShow() override;
    void ShowEditor() override;

protected:
    // Typing without accents also finds cells with them.
    bool IncrementalSearchMatches(const QString &cellText, const QString &searched) const override;
    // The cell's text read by the lenient number parser (blanks, "." or ","); a
    // text that is no number raises; an empty one starts at 0.
    double CalculatorStartValue(const QString &text) const override;
    void KeyDown(int &key, Qt::KeyboardModifiers modifiers) override;
    bool BeginColumnDrag(int column) override;
    void MouseDown(QMouseEvent *e) override;

private:
    bool columnEditable(int index);

    bool m_inMouseDown = false;
    bool m_tmpDisable = false;
    // What the find dialog asked last.
    std::shared_ptr<TGridFindSettings> m_findSettings;
};

class TDBGridMX : public TCustomDBGridMX {
public:
    using TCustomDBGridMX::TCustomDBGridMX;
};
