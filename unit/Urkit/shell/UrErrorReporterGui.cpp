#include "UrErrorReporterGui.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "ControlsServices.h"
#include "LogMX.h"
#include "uExceptDlgUr.h"
#include "uUrServices.h"
#include "uUrSpolUtils.h"
#include "uUvod.h"


void ProvideErrorReporter(TUrServices &records, TControlsServices &controls)
{
    records.msgBox = [](const QString &text, int flags) { return MsgBox(text, flags, QString()); };
    records.showExceptionDialog = [](Exception &e, uint64_t threadId) {
        QString report;
        TfExceptDlgUr::ShowExceptionUr(e, threadId, &report);
        return report;
    };
    controls.appExceptionHandler = [](Exception &e) { HandleAppException(e, false, ProgramLog(), 0, true, true); };
}

bool AddUvodText(const QString &text)
{
    TfUvod *splash = TfUvod::Aktivni();
    if (!splash) return false;
    splash->SetText(text);
    return true;
}
