/*
 * Supplies the dialogs for printing, export, opening files and page setup: Qt's own are built as a
 * set of functions and then fill the gaps in the installed services. The result is a copy, so
 * changing it does not touch what is installed.
 */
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
    s.openFileName = [](QWidget *parent, const QString &caption, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    };
    // Qt's dialog works on a printer, so a temporary one carries the layout in and out. The layout
    // is written back only after acceptance; cancelling leaves the caller's value untouched.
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

ReportPreviewServices EffectiveReportPreviewServices()
{
    ReportPreviewServices s = Services<ReportPreviewServices>();
    // Gaps are filled one by one: with only saveFileName installed, that one is kept and the other
    // four come from Qt.
    if (!s.printDialog || !s.saveFileName || !s.openFileName || !s.pageSetup || !s.showError) {
        const ReportPreviewServices qt = DefaultReportPreviewServices();
        if (!s.printDialog) s.printDialog = qt.printDialog;
        if (!s.saveFileName) s.saveFileName = qt.saveFileName;
        if (!s.openFileName) s.openFileName = qt.openFileName;
        if (!s.pageSetup) s.pageSetup = qt.pageSetup;
        if (!s.showError) s.showError = qt.showError;
    }
    return s;
}
