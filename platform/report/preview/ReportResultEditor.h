#pragma once
// "Upravit výsledek": the pages of a prepared report, turned into a template
// of free-standing objects (one page each), edited before they are printed or
// exported: text items are moved, resized, rewritten and deleted, the other
// items moved and resized. Print and export prepare the edited pages again
// through the caller's prepare function, so what goes out is what is shown.

#include "ReportExport.h"
#include "ReportPrinting.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QSpinBox;
class ReportDesignCanvas;
class ReportObject;
class ReportTemplate;

class ReportResultEditor : public QDialog {
public:
    // The template is edited in place (not owned).
    explicit ReportResultEditor(ReportTemplate &report, QWidget *parent = nullptr);
    ~ReportResultEditor() override;

    // Prepares the edited template; required for print and export.
    std::function<std::shared_ptr<const PreparedReport>()> prepare;
    // Before the pages go to a printer; may refuse by raising.
    std::function<void()> beforePrint;
    // Runs the editor's own modal dialogs (the text editor); by default exec().
    std::function<int(QDialog &dialog, const QString &kind)> runDialog;
    ReportExportOptions &exportOptions() { return m_exportOptions; }
    ReportPrintOptions &printOptions() { return m_printOptions; }

    ReportDesignCanvas *canvas() const { return m_canvas; }
    int pageCount() const;
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    // Selects an object of the current page by name; false when none.
    bool selectObject(const QString &name);
    // Asks for the selected text item's new text (through the dialog service).
    bool editSelectedText();
    bool modified() const { return m_modified; }

    bool printReport();
    bool exportReport(ReportExportFormat format);

private:
    void buildUi();
    void showPage();
    void markModified();
    std::shared_ptr<const PreparedReport> prepared();

    ReportTemplate &m_report;
    ReportExportOptions m_exportOptions;
    ReportPrintOptions m_printOptions;
    int m_page = 0;
    bool m_modified = false;
    ReportDesignCanvas *m_canvas = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pagesLabel = nullptr;
    QLabel *m_status = nullptr;
};

// Asks for a memo's text in a multi-line editor (request kind
// "ReportMemoText", the editor named "editText"); false when cancelled.
bool ReportEditMemoText(QWidget *parent, const QString &caption, QString &text,
                        const std::function<int(QDialog &, const QString &)> &runDialog);
