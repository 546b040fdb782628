#pragma once
// The template designer: the bands of a page as strips with their objects,
// zoomed from 50 to 400 % between rulers, the property editor of the selected
// page, band or object (one page of properties per kind: general, page, band,
// text, font, frame and fill, display format, picture, table), the tree of
// data sources with their fields, of the variables by category, of the system
// values and of the aggregates (a double click puts a text with it into the
// selected band, dragging it onto a band puts it where it is dropped), a live
// preview of every page, undo and redo, copy and paste of objects, aligning,
// distributing and sizing several selected objects, a snapping grid, new
// report and save. "Uložit" checks every expression against the data sources
// and variables first, and that the texts the print needs are there. The template is edited in place; the caller stores it
// when the designer reports a change (and asks whether to, as the print
// classes do).

#include "ReportDesignArrange.h"
#include "ReportEngine.h"
#include "ReportExpression.h"
#include "ReportExpressionCheck.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTabBar;
class QTabWidget;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class ReportDesignCanvas;
class ReportDesignDataTree;
class ReportDesignPreview;
class ReportDesignView;
struct ReportExpressionProblem;

class ReportDesignerWindow : public QDialog {
public:
    // The template is edited in place; sources and variables are shown (not owned).
    ReportDesignerWindow(ReportTemplate &report, const ReportDataSources &sources, const ReportVariables &variables,
                         QWidget *parent = nullptr);
    ~ReportDesignerWindow() override;

    // Prepares the edited template for the preview; without it there is none.
    std::function<std::shared_ptr<const PreparedReport>()> prepare;
    // Runs the designer's modal dialogs (the text editor); by default exec().
    std::function<int(QDialog &dialog, const QString &kind)> runDialog;
    // Edits a text in place of the designer's own text editor when set;
    // true when the text was changed.
    std::function<bool(ReportMemo &memo)> editMemo;
    // Edits a rich text's RTF (a double click on it); true when changed.
    // Without it rich text is edited as its RTF source.
    std::function<bool(QString &rtf)> editRichText;
    // Loading and saving template files of the designer's own (administrators).
    void setFilesAllowed(bool allowed);
    // The texts the print of this template fills and needs: "Nová sestava"
    // puts them in the page footer, "Uložit" says when one is missing.
    std::vector<ReportRequiredText> requiredTexts;

    // True when the template was changed (also by "Nová sestava").
    bool modified() const { return m_modified; }
    // True when the user closed the designer with "Uložit".
    bool saveRequested() const { return m_saveRequested; }

    ReportDesignCanvas *canvas() const { return m_canvas; }
    ReportDesignView *view() const { return m_view; }
    // The first page of the property editor ("Obecné"); the others by name.
    QTableWidget *propertyGrid() const;
    QTableWidget *propertyGrid(const QString &tab) const;
    QTabWidget *propertyTabs() const { return m_propertyTabs; }
    QTreeWidget *dataTree() const;
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);

    // --- Operations behind the commands (tests call them directly) ---
    // Replaces the template by an empty one: one A4 page with a title, a
    // master data band and a page footer holding the required texts.
    void newReport();
    // Selects a page, band or object by name; false when none.
    bool selectComponent(const QString &name);
    // The selected band or object; the current page when none is selected.
    ReportComponent *selection() const;
    // A new object in the selected band (else the first band) at (left, top); null without bands.
    ReportObject *addObject(ReportComponentKind kind, double left = 8, double top = 4);
    ReportObject *addObjectTo(ReportBand *band, ReportComponentKind kind, double left, double top);
    // A band of the type: title, summary, page and column headers and footers
    // once each on the current page, a master data band at the end of it; a
    // detail, header, footer or child band to the selected band; a group
    // around the selected data band or group; a group footer to the selected
    // group. Null (with the reason shown) when the selection does not take it.
    ReportBand *addBand(ReportBandType type);
    // Deletes the selected object, or the selected band with its objects (a
    // group header leaves what it held in its place).
    bool deleteSelected();
    // A text of the field, variable, system value or aggregate the tree item
    // stands for, in the selected band.
    ReportMemo *insertFromTree(QTreeWidgetItem *item);
    // A text with the aggregate of the field chosen in the tree (any field
    // for COUNT) over the field's data band, in the selected band.
    ReportMemo *insertAggregate(ReportAggregateKind kind);
    // Sets a property of the selection as the property editor does (the
    // property's caption); false with the reason shown when the value does not fit.
    bool setProperty(const QString &caption, const QString &value);
    // The property's value as the editor shows it; empty when it does not apply.
    QString property(const QString &caption) const;
    // Loads a picture file into the selected picture; false with the reason shown.
    bool loadPicture(const QString &file);

    bool undo();
    bool redo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    bool copySelected();
    bool cutSelected();
    // The copied objects into the selected band, moved by a grid step; the first pasted, or null.
    ReportObject *paste();
    // Snapping to the grid (its step in report units) when objects are moved,
    // resized and placed.
    void setSnapToGrid(bool snap);
    bool snapToGrid() const;

    // The selected objects aligned, distributed or sized like the one shown
    // in the property editor (one step to undo); false when nothing changed.
    bool arrangeSelected(ReportArrange how);
    int zoomPercent() const;
    void setZoomPercent(int percent);

    // Prepares and draws the preview now (the designer does it when it opens
    // and after every change).
    void refreshPreview();
    ReportDesignPreview *preview() const { return m_preview; }
    // The picture of the page the preview shows, or its message.
    QLabel *previewLabel() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void addPropertyGrid(const QString &tab);
    void wireCanvas();
    void fillTree();
    void fillProperties();
    void showPage();
    void changed();
    void checkpoint();
    void restore(ReportTemplate &&snapshot);
    bool step(std::vector<std::unique_ptr<ReportTemplate>> &from, std::vector<std::unique_ptr<ReportTemplate>> &to);
    bool saveAndClose();
    // "Závorky jako text" for the faults (one step to undo).
    bool printAsText(const std::vector<ReportExpressionProblem> &problems);
    QString uniqueName(const QString &prefix) const;
    ReportBand *targetBand() const;
    void refuse(const QString &message) const;
    void loadFile();
    void saveFile();
    void choosePicture();

    ReportTemplate &m_report;
    const ReportDataSources &m_sources;
    const ReportVariables &m_variables;
    int m_page = 0;
    bool m_modified = false;
    bool m_saveRequested = false;
    bool m_fillingProperties = false;
    bool m_previewShown = false;
    ReportDesignCanvas *m_canvas = nullptr;
    ReportDesignView *m_view = nullptr;
    QMenu *m_zoomMenu = nullptr;
    QTabWidget *m_propertyTabs = nullptr;
    std::vector<QTableWidget *> m_grids; // one per property page, in their order
    ReportDesignDataTree *m_tree = nullptr;
    QTabBar *m_pages = nullptr;
    ReportDesignPreview *m_preview = nullptr;
    QTimer *m_previewTimer = nullptr;
    QAction *m_openFile = nullptr;
    QAction *m_saveFile = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QAction *m_gridAction = nullptr;
    std::vector<std::unique_ptr<ReportTemplate>> m_undo, m_redo;
    std::vector<std::unique_ptr<ReportObject>> m_clipboard;
};
