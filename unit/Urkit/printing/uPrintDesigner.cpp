/*
 * Opens one of two modal editors on the report held by a print wrapper and tells whether the user
 * changed it. The options choose between the result editor, which works on the template alone, and
 * the template designer, which also gets the wrapper's data sources and variables. Both receive
 * callbacks that lead back to the wrapper, so a preview is prepared by the same object that
 * prints, and their dialogs pass through one helper. Saving is left to the caller, which acts on
 * the returned flag.
 */
#include "uPrintDesigner.h"

#include "DialogService.h"
#include "ReportDesignerWindow.h"
#include "ReportResultEditor.h"
#include "uPrintUr.h"
#include "uPrintUrServices.h"
#include "uRtfEdit.h"
#include "uTiskMX.h"

namespace {

int runThroughDialogs(QDialog &dialog, const QString &kind, const QString &title = QString())
{
    DialogRequest request;
    request.kind = kind;
    request.title = title.isEmpty() ? dialog.windowTitle() : title;
    return Dialogs().exec(dialog, request);
}

std::function<std::shared_ptr<const PreparedReport>()> preparing(TTiskMX &tisk)
{
    // The wrapper is captured by reference, so the callback must not outlive it; the editors that
    // hold it are locals of OtevritNavrhar. The result is a new PreparedReport constructed from
    // the wrapper's current one.
    return [&tisk] {
        tisk.PrepareReport(true);
        return std::make_shared<const PreparedReport>(tisk.Prepared());
    };
}

} // namespace

bool OtevritNavrhar(TTiskMX &tisk, const TReportDesignerOptions &options)
{
    if (options.UpravaVysledku) {
        ReportResultEditor editor(tisk.Report());
        editor.prepare = preparing(tisk);
        editor.beforePrint = [&tisk] { tisk.PrintReport(); };
        editor.runDialog = [](QDialog &d, const QString &kind) { return runThroughDialogs(d, kind); };
        editor.exportOptions().pdf.title = tisk.NazevSestavy().isEmpty() ? tisk.Report().name : tisk.NazevSestavy();
        editor.exportOptions().pdf.creator = tisk.GetNazevApl();
        editor.printOptions().documentName = editor.exportOptions().pdf.title;
        runThroughDialogs(editor, QStringLiteral("ReportResultEditor"));
        return editor.modified();
    }
    ReportDesignerWindow designer(tisk.Report(), tisk.DataSources(), tisk.Variables());
    designer.prepare = preparing(tisk);
    designer.runDialog = [](QDialog &d, const QString &kind) { return runThroughDialogs(d, kind); };
    designer.setFilesAllowed(options.PovolitSoubory);
    designer.requiredTexts = tisk.PovinneTexty();
    designer.editRichText = [](QString &rtf) {
        Variant value(rtf);
        if (!EditRtfText(value, QStringLiteral("Formátovaný text"), false))
            return false;
        // The text is written back only after the editor returned true; on false the caller's rtf
        // keeps its old content.
        rtf = value.toString();
        return true;
    };
    // Only a TPrintUr carries its own memo editor. For another wrapper, or with the callback
    // empty, editMemo is left unset.
    if (auto *print = dynamic_cast<TPrintUr *>(&tisk); print && print->frxEditMemoClass)
        designer.editMemo = [print, &designer](ReportMemo &memo) {
            return print->frxEditMemoClass(memo, print, &designer);
        };
    if (options.NovaSestava || tisk.Report().isEmpty()) designer.newReport();
    designer.refreshPreview();
    runThroughDialogs(designer, QStringLiteral("ReportDesigner"));
    return designer.modified();
}
