#pragma once
// The questions printing and the preview ask: the print dialog, the export
// file name, the page setup, an error message. By default Qt's own dialogs;
// the program's start-up installs ones that run through its dialog service,
// and tests install scripted ones.

#include <QString>
#include <functional>

class QPageLayout;
class QPrinter;
class QWidget;

struct ReportPreviewServices {
    // The print dialog over a printer (copies, range, printer); false when cancelled.
    std::function<bool(QPrinter &printer, QWidget *parent)> printDialog;
    // The file an export goes to; empty when cancelled.
    std::function<QString(QWidget *parent, const QString &caption, const QString &proposedName, const QString &filter)>
        saveFileName;
    // The page setup over a layout; false when cancelled.
    std::function<bool(QPageLayout &layout, QWidget *parent)> pageSetup;
    // An error, such as an export that failed.
    std::function<void(QWidget *parent, const QString &message)> showError;
};

// Qt's dialogs.
ReportPreviewServices DefaultReportPreviewServices();
ReportPreviewServices &GetReportPreviewServices();
// Installs services (an empty function keeps the current one) and returns the previous ones.
ReportPreviewServices SetReportPreviewServices(const ReportPreviewServices &services);

// Installs services for a scope.
class ScopedReportPreviewServices {
public:
    explicit ScopedReportPreviewServices(const ReportPreviewServices &services)
        : m_previous(SetReportPreviewServices(services))
    {
    }
    ~ScopedReportPreviewServices() { GetReportPreviewServices() = m_previous; }
    ScopedReportPreviewServices(const ScopedReportPreviewServices &) = delete;
    ScopedReportPreviewServices &operator=(const ScopedReportPreviewServices &) = delete;

private:
    ReportPreviewServices m_previous;
};
