/*
 * Fills callback slots in three service structures, so that code below the visual layer can reach
 * message boxes, the exception dialog and HandleAppException through plain function objects. The
 * two splash helpers look up the active window on each call and report by their result whether
 * there was one.
 */
#include "UrErrorReporterGui.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "ControlsServices.h"
#include "CoreServices.h"
#include "DebugThreadMX.h"
#include "Exception.h"
#include "LogMX.h"
#include "uExceptDlgUr.h"
#include "uExceptionHandlerMX.h"
#include "uUrServices.h"
#include "uUrSpolUtils.h"
#include "uUvod.h"


void ProvideErrorReporter(TCoreServices &core, TUrServices &records, TControlsServices &controls)
{
    records.msgBox = [](const QString &text, int flags) { return MsgBox(text, flags, QString()); };
    records.showExceptionDialog = [](Exception &e, uint64_t threadId) {
        QString report;
        TfExceptDlgUr::ShowExceptionUr(e, threadId, &report);
        return report;
    };
    controls.appExceptionHandler = [](Exception &e) { HandleAppException(e, false, ProgramLog(), 0, true, true); };
    // The lambda may hold the thread by reference because WithThreadException calls it before
    // returning. An EAbort from a worker ends here without a report; other exceptions are reported
    // with the worker's thread id, where the application boundary passes 0.
    core.threadException = [](TDebugThreadMX &thread) {
        WithThreadException(thread, [&thread](Exception &e) {
            if (!dynamic_cast<EAbort *>(&e)) HandleAppException(e, false, ProgramLog(), thread.ThreadId(), true, true);
        });
    };
}

bool AddUvodText(const QString &text)
{
    TfUvod *splash = TfUvod::Aktivni();
    if (!splash) return false;
    splash->SetText(text);
    return true;
}

bool ShowUvodProgress(const QString &text)
{
    TfUvod *splash = TfUvod::Aktivni();
    if (!splash) return false;
    splash->SetProgress(text);
    return true;
}
