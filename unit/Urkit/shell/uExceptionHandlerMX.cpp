/*
 * Routes exceptions from the application boundary and from worker threads to one object for as
 * long as it lives. The constructor swaps its own lambdas into two service slots and keeps the
 * former contents, which the destructor puts back. Both paths end in TerminateIfSet, which runs
 * the clean-up and ends the program when terminate-on-error is set.
 */
#include "uExceptionHandlerMX.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "ControlsServices.h"
#include "CoreServices.h"
#include "DebugThreadMX.h"
#include "Exception.h"
#include "ShellServices.h"
#include "uExceptDlgMX.h"

#include <QCoreApplication>
#include <utility>

namespace {
bool g_terminated = false;
} // namespace

void TerminateApplication()
{
    g_terminated = true;
    TfExceptDlgMX::SetApplicationTerminating(true);
    QCoreApplication::exit(1);
}

bool ApplicationTerminated()
{
    return g_terminated;
}

void ResetApplicationTerminated()
{
    g_terminated = false;
}

void WithThreadException(TDebugThreadMX &thread, const std::function<void(Exception &e)> &fn)
{
    const std::exception_ptr p = thread.SyncException();
    if (!p) return;
    // Rethrowing is the way to get at the object inside an exception_ptr. The Exception branch
    // passes on the original object, so fn can still recognise an EAbort by its dynamic type; the
    // other branches give fn a local wrapper that lives only during the call.
    try {
        std::rethrow_exception(p);
    } catch (Exception &e) {
        fn(e);
    } catch (const std::exception &e) {
        Exception wrapped(QString::fromLocal8Bit(e.what()));
        fn(wrapped);
    } catch (...) {
        Exception wrapped(QStringLiteral("Neznámá výjimka"));
        fn(wrapped);
    }
}

TExceptionHandlerMX::TExceptionHandlerMX(bool terminateOnError) : FTerminateOnError(terminateOnError)
{
    std::function<void(Exception &)> &boundary = ServicesSlot<TControlsServices>().appExceptionHandler;
    // The lambdas capture this, so the object must outlive its stay in the slots. Nested handlers
    // have to be destroyed in reverse order of creation, or a slot would get back a handler that
    // is already gone.
    FPreviousHandler = std::exchange(boundary, [this](Exception &e) { OnException(e); });
    FPreviousThreadHandler = std::exchange(ServicesSlot<TCoreServices>().threadException,
                                           [this](TDebugThreadMX &thread) { OnThreadException(thread); });
}

TExceptionHandlerMX::~TExceptionHandlerMX()
{
    ServicesSlot<TControlsServices>().appExceptionHandler = std::move(FPreviousHandler);
    ServicesSlot<TCoreServices>().threadException = std::move(FPreviousThreadHandler);
}

void TExceptionHandlerMX::TerminateIfSet(Exception &)
{
    if (!FTerminateOnError) return;
    if (CleanUpProc) {
        try {
            CleanUpProc();
        } catch (...) {
            // The program ends anyway; what the clean-up could not free, the system does.
        }
    }
    if (const auto &terminate = ShellServices().terminateApplication)
        terminate();
    else
        TerminateApplication();
}

void TExceptionHandlerMX::OnException(Exception &e)
{
    // An EAbort shows no message, yet it still reaches TerminateIfSet and ends the program when
    // terminate-on-error is set.
    if (!dynamic_cast<EAbort *>(&e)) MsgBox(e.message(), MB_ICONERROR, QString());
    TerminateIfSet(e);
}

void TExceptionHandlerMX::OnThreadException(TDebugThreadMX &thread)
{
    WithThreadException(thread, [this](Exception &e) {
        if (!dynamic_cast<EAbort *>(&e)) MsgBox(e.message(), MB_ICONERROR, QString());
        TerminateIfSet(e);
    });
}
