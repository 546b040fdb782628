#pragma once
// The template designer: the bands of a page as strips with their objects,
// the property grid of the selected band or object, the tree of data sources
// with their fields and of the variables by category (a double click puts a
// text with that field or variable into the selected band), a live preview
// of the first page, new report, and save. The template is edited in place;
// the caller stores it when the designer reports a change (and asks
// whether to, as the print classes do).

#include "ReportEngine.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QTabBar;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class ReportDesignCanvas;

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
    // Loading and saving template files of the designer's own (administrators).
    void setFilesAllowed(bool allowed);

    // True when the template was changed (also by "Nová sestava").
    bool modified() const { return m_modified; }
    // True when the user closed the designer with "Uložit".
    bool saveRequested() const { return m_saveRequested; }

    ReportDesignCanvas *canvas() const { return m_canvas; }
    QTableWidget *propertyGrid() const { return m_properties; }
    QTreeWidget *dataTree() const { return m_tree; }
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);

    // --- Operations behind the commands (tests call them directly) ---
    // Replaces the template by an empty one: one A4 page with a title, a
    // master data band and a page footer.
    void newReport();
    // Selects a band or object of any page by name; false when none.
    bool selectComponent(const QString &name);
    // A new object in the selected band (else the first band) at (left, top); null without bands.
    ReportObject *addObject(ReportComponentKind kind, double left = 8, double top = 4);
    // A band of the type on the current page (title, summary, page and
    // column headers and footers once each; data bands at the end).
    ReportBand *addBand(ReportBandType type);
    // Deletes the selected object, or the selected band with its objects.
    bool deleteSelected();
    // A text of the field or variable the tree item stands for, in the selected band.
    ReportMemo *insertFromTree(QTreeWidgetItem *item);
    // Sets a property of the selection as the grid does (the property's
    // caption in the grid's first column); false with the reason shown when
    // the value does not fit.
    bool setProperty(const QString &caption, const QString &value);
    // Prepares and draws the preview now.
    void refreshPreview();
    QLabel *previewLabel() const { return m_preview; }

private:
    void buildUi();
    void fillTree();
    void fillProperties();
    void showPage();
    void changed();
    QString uniqueName(const QString &prefix) const;
    void loadFile();
    void saveFile();

    ReportTemplate &m_report;
    const ReportDataSources &m_sources;
    const ReportVariables &m_variables;
    int m_page = 0;
    bool m_modified = false;
    bool m_saveRequested = false;
    bool m_fillingProperties = false;
    ReportDesignCanvas *m_canvas = nullptr;
    QTableWidget *m_properties = nullptr;
    QTreeWidget *m_tree = nullptr;
    QTabBar *m_pages = nullptr;
    QLabel *m_preview = nullptr;
    QTimer *m_previewTimer = nullptr;
    QAction *m_openFile = nullptr;
    QAction *m_saveFile = nullptr;
};
