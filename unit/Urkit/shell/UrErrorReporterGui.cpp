#include "UrErrorReporterGui.h"

#include "AppLog.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "uExceptDlgUr.h"
#include "uUrSpolUtils.h"
#include "uUvod.h"

#include <QCoreApplication>
#include <QLabel>

void ConnectUrErrorReporter()
{
    UrReporterHooks &hooks = GetUrReporterHooks();
    hooks.msgBox = [](const QString &text, int flags) { return MsgBox(text, flags, QString()); };
    hooks.showExceptionDialog = [](Exception &e, uint64_t threadId) {
        QString report;
        TfExceptDlgUr::ShowExceptionUr(e, threadId, &report);
        return report;
    };
    SetAppExceptionHandler([](Exception &e) {
        const AppLogWriter &log = AppLogHook();
        HandleAppException(e, false, log ? &log : nullptr, 0, true, true);
    });
}

void AddUvodText(TfUvod *splash, const QString &text)
{
    splash->label1->setText(splash->label1->text() + QLatin1Char('\n') + text);
    splash->label1->repaint();
    QCoreApplication::processEvents();
}
