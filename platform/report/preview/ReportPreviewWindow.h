#pragma once
// The preview users print from: a page at a zoom (whole page, page width,
// percent), page navigation and thumbnails, finding text with a highlight,
// print, page setup and the export menu. Every question goes through the
// preview services (ReportPreviewServices.h).
//
// Keys: PgUp/PgDn page, Home/End (with Ctrl) first/last page, Ctrl+F find,
// F3 find next, Ctrl+P print, Ctrl++ / Ctrl+- zoom (also Ctrl+wheel), Esc close.

#include "ReportExport.h"
#include "ReportPrinting.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPageLayout;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;
class ReportPageView;

class ReportPreviewWindow : public QDialog {
public:
    enum class Zoom { WholePage, PageWidth, Percent };

    explicit ReportPreviewWindow(QWidget *parent = nullptr);
    ~ReportPreviewWindow() override;

    void setReport(std::shared_ptr<const PreparedReport> report);
    const PreparedReport *report() const { return m_report.get(); }

    // What the outputs are given: PDF document info, HTML pictures, image resolution.
    ReportExportOptions &exportOptions() { return m_exportOptions; }
    // Where the export dialog starts: a path without extension; empty for
    // the report's title in the current folder.
    QString exportFile;
    // The printer and copies the print button starts from.
    ReportPrintOptions &printOptions() { return m_printOptions; }
    // Page setup is offered when set: it gets the chosen layout and returns
    // the report prepared again for it (null keeps the report).
    std::function<std::shared_ptr<const PreparedReport>(const QPageLayout &)> onPageSetup;
    // Called before the report goes to a printer (before the print dialog);
    // it may refuse the print by raising.
    std::function<void()> beforePrint;
    // Called after the report was sent to a printer.
    std::function<void()> onPrinted;

    int pageCount() const;
    int currentPage() const { return m_page; } // from 0
    void setCurrentPage(int page);
    void setZoom(Zoom mode, int percent = 100);
    Zoom zoomMode() const { return m_zoomMode; }
    // Device-independent pixels of the view per report unit.
    double zoomFactor() const { return m_zoom; }
    // The part of the current page held drawn (device pixels): what the
    // window shows and as much on every side, however large the page and zoom.
    QSize drawnPageSize() const;

    // Finds the next text item holding the text (without regard to case)
    // after the one marked, around the report; marks and shows it. False when none.
    bool findNext(const QString &text);
    // The item marked by the last find: page and index, or -1.
    int foundPage() const { return m_foundPage; }
    int foundItem() const { return m_foundItem; }

    bool printReport();
    bool exportReport(ReportExportFormat format);
    void pageSetup();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void refreshPage();
    void updateZoom();
    void fillThumbnails();
    void showFindResult(bool found, const QString &text);

    std::shared_ptr<const PreparedReport> m_report;
    ReportExportOptions m_exportOptions;
    ReportPrintOptions m_printOptions;
    int m_page = 0;
    Zoom m_zoomMode = Zoom::PageWidth;
    int m_percent = 100;
    double m_zoom = 1;
    int m_foundPage = -1, m_foundItem = -1;
    int m_thumbnailsDone = 0;

    QScrollArea *m_scroll = nullptr;
    ReportPageView *m_view = nullptr;
    QListWidget *m_thumbnails = nullptr;
    QTimer *m_thumbnailTimer = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pagesLabel = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QLabel *m_status = nullptr;
    QToolButton *m_exportButton = nullptr;
    QAction *m_pageSetupAction = nullptr;
};
