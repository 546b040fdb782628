#include "ReportPreviewServices.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

ReportPreviewServices DefaultReportPreviewServices()
{
    ReportPreviewServices s;
    s.printDialog = [](QPrinter &printer, QWidget *parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    s.saveFileName = [](QWidget *parent, const QString &caption, const QString &proposedName, const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, proposedName, filter);
    };
    s.pageSetup = [](QPageLayout &layout, QWidget *parent) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(layout);
        QPageSetupDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        layout = printer.pageLayout();
        return true;
    };
    s.showError = [](QWidget *parent, const QString &message) { QMessageBox::critical(parent, QString(), message); };
    return s;
}

ReportPreviewServices &GetReportPreviewServices()
{
    static ReportPreviewServices services = DefaultReportPreviewServices();
    return services;
}

ReportPreviewServices SetReportPreviewServices(const ReportPreviewServices &services)
{
    ReportPreviewServices &current = GetReportPreviewServices();
    const ReportPreviewServices previous = current;
    if (services.printDialog)
        current.printDialog = services.printDialog;
    if (services.saveFileName)
        current.saveFileName = services.saveFileName;
    if (services.pageSetup)
        current.pageSetup = services.pageSetup;
    if (services.showError)
        current.showError = services.showError;
    return previous;
}
