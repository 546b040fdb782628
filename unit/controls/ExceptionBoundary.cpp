/*
 * Turns exceptions that reach the edge of the program's code into log entries and dialogs instead
 * of letting them travel on. HandleBoundaryException() rethrows the captured exception to find its
 * type, then passes it to the installed handler or, without one, to DefaultAppExceptionHandler().
 * A busy flag shared through inBoundaryHandler() keeps a second error from opening another dialog.
 */
#include "ExceptionBoundary.h"

#include "AppUtilsMX.h"
#include "ControlsServices.h"
#include "LogMX.h"
#include "SysUtilsMX.h"
#include "uExceptDlgMX.h"

#include <QDialog>

namespace {
bool &inBoundaryHandler()
{
    static bool busy = false;
    return busy;
}
} // namespace

void DefaultAppExceptionHandler(Exception &e)
{
    // EAbort ends an operation silently: no log, no dialog.
    if (dynamic_cast<EAbort *>(&e)) return;
    if (auto *err = dynamic_cast<EErrorMX *>(&e)) {
        // An EErrorMX is shown as a plain message with its own icon, and logged only if it asks
        // for that.
        if (err->ZapsatWarning()) WriteLog(lsWarning, err->message());
        MsgBox(err->message(), err->Ikona(), QString());
        return;
    }
    WriteLog(lsError, QStringLiteral("Výjimka %1: %2").arg(e.className(), e.message()));
    QString report;
    TfExceptDlgMX::ShowException(e, 0, &report);
    if (!report.isEmpty()) WriteLog(lsError, report, true);
}

void HandleBoundaryException(std::exception_ptr p) noexcept
{
    try {
        try {
            // Needs a non-null pointer; rethrowing a null exception_ptr is undefined.
            std::rethrow_exception(p);
        } catch (Exception &e) {
            if (dynamic_cast<EAbort *>(&e)) return;
            if (inBoundaryHandler()) {
                // An error while an error is being shown: log it, show nothing more.
                WriteLog(lsError, QStringLiteral("Výjimka %1: %2").arg(e.className(), e.message()));
                return;
            }
            inBoundaryHandler() = true;
            // The destructor resets the flag even when the handler throws; otherwise later errors
            // would only be logged.
            struct Clear {
                ~Clear() { inBoundaryHandler() = false; }
            } clear;
            if (const auto &handler = ControlsServices().appExceptionHandler) handler(e);
            else DefaultAppExceptionHandler(e);
        } catch (const std::exception &e) {
            // Wrapped as an Exception and sent through again, it takes the first branch, so
            // foreign types get the same guard and handler.
            HandleBoundaryException(std::make_exception_ptr(Exception(QString::fromLocal8Bit(e.what()))));
        } catch (...) {
            HandleBoundaryException(std::make_exception_ptr(Exception(QStringLiteral("Neznámá výjimka"))));
        }
    } catch (...) {
        // The handler itself failed, or the exception is of no known type.
    }
}

int RunModal(QDialog &dialog)
{
    try {
        return dialog.exec();
    } catch (...) {
        HandleBoundaryException(std::current_exception());
        return 0;
    }
}
