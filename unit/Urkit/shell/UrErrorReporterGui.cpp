#include "UrErrorReporterGui.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "ControlsServices.h"
#include "LogMX.h"
#include "uExceptDlgUr.h"
#include "uUrServices.h"
#include "uUrSpolUtils.h"
#include "uUvod.h"

#include <QCoreApplication>
#include <QLabel>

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

void AddUvodText(TfUvod *splash, const QString &text)
{
    splash->label1->setText(splash->label1->text() + QLatin1Char('\n') + text);
    splash->label1->repaint();
    QCoreApplication::processEvents();
}
