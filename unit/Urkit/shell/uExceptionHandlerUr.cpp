/*
 * Sends exceptions from both sources through one report method to HandleAppException, and keeps
 * the crash handler installed for the object's lifetime when there is a log.
 */
#include "uExceptionHandlerUr.h"

#include "CrashHandler.h"
#include "DebugThreadMX.h"
#include "Exception.h"
#include "LogMX.h"
#include "uUrSpolUtils.h"

TExceptionHandlerUr::TExceptionHandlerUr(bool terminateOnError, TLogMX *log)
    : TExceptionHandlerMX(terminateOnError), FLog(log)
{
    if (FLog) InstallCrashHandler(FLog->LogDir() + FLog->LogFile(), FLog->JmenoUziv());
}

TExceptionHandlerUr::~TExceptionHandlerUr()
{
    if (FLog) UninstallCrashHandler();
}

void TExceptionHandlerUr::report(Exception &e, uint64_t threadId)
{
    // Unlike in the base class, an EAbort returns before TerminateIfSet, so it does not end the
    // program even with terminate-on-error set.
    if (dynamic_cast<EAbort *>(&e)) return;
    HandleAppException(e, FTerminateOnError, FLog, threadId, FDisplayExceptions, FDisplayExceptions);
    TerminateIfSet(e);
}

void TExceptionHandlerUr::OnException(Exception &e)
{
    report(e, 0);
}

void TExceptionHandlerUr::OnThreadException(TDebugThreadMX &thread)
{
    WithThreadException(thread, [this, &thread](Exception &e) { report(e, thread.ThreadId()); });
}
