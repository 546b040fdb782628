/*
 * Fills a ReportPreviewServices with callbacks that put each question to the user through
 * Dialogs().exec or MsgBox. The four dialog callbacks build their Qt dialog on the stack, run it
 * together with a short description of the question, and take a result other than
 * QDialog::Accepted as a refusal. No callback captures anything, so the returned value depends on
 * no object's lifetime.
 */
#include "ReportDialogServices.h"

#include "AppUtilsMX.h"
#include "DialogService.h"
#include "SysUtilsMX.h"

#include <QFileDialog>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

ReportPreviewServices ReportPreviewDialogServices()
{
    ReportPreviewServices s;
    s.printDialog = [](QPrinter &printer, QWidget *parent) {
        QPrintDialog dialog(&printer, parent);
        return Dialogs().exec(dialog, {QStringLiteral("PrintDialog"), dialog.windowTitle(), printer.printerName(), {}, 0})
            == QDialog::Accepted;
    };
    s.saveFileName = [](QWidget *parent, const QString &caption, const QString &proposedName, const QString &filter) {
        QFileDialog dialog(parent, caption, proposedName, filter);
        // Keeps the dialog a Qt widget instead of the platform's own window, so code that receives
        // the QFileDialog can reach its controls.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(proposedName);
        // A refusal and an empty selection both give an empty string, so the caller has one value
        // to test.
        if (Dialogs().exec(dialog, {QStringLiteral("SaveFile"), caption, proposedName, {}, 0}) != QDialog::Accepted
            || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    s.openFileName = [](QWidget *parent, const QString &caption, const QString &filter) {
        QFileDialog dialog(parent, caption, QString(), filter);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (Dialogs().exec(dialog, {QStringLiteral("OpenFile"), caption, QString(), {}, 0}) != QDialog::Accepted
            || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    s.pageSetup = [](QPageLayout &layout, QWidget *parent) {
        // This printer only carries the layout into the dialog and back. The caller's layout is
        // written after acceptance alone, so cancelling leaves it as it was.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(layout);
        QPageSetupDialog dialog(&printer, parent);
        if (Dialogs().exec(dialog, {QStringLiteral("PageSetup"), dialog.windowTitle(), QString(), {}, 0})
            != QDialog::Accepted)
            return false;
        layout = printer.pageLayout();
        return true;
    };
    s.showError = [](QWidget *, const QString &message) { MsgBox(message, MB_ICONERROR); };
    return s;
}
