#pragma once
// The one exception boundary: no exception crosses Qt's event loop. Events
// (TApplicationMX::notify), modal dialogs (RunModal, TFormMX::ShowModal through
// the widgets' services) and code started outside the event loop (RunGuarded)
// pass what escapes to the application's exception handler.
// The default handler ignores EAbort, shows EErrorMX (and descendants) as a
// message with its icon and sends anything else to the exception dialog and
// the log. The framework's error reporter takes its place through the
// controls' services (ControlsServices.h).

#include <exception>

class Exception;
class QDialog;

// The handler when the controls' services give none.
void DefaultAppExceptionHandler(Exception &e);

// Hands the exception to the handler; anything else than Exception is wrapped
// in one first. Never throws: a failure of the handler itself is dropped.
void HandleBoundaryException(std::exception_ptr e) noexcept;

// Runs `f` inside the boundary (code started outside the event loop).
template <class F>
void RunGuarded(F &&f) noexcept
{
    try {
        f();
    } catch (...) {
        HandleBoundaryException(std::current_exception());
    }
}

// Runs one step of a window's close inside the boundary: when it aborts or
// fails (the failure shown), the close is refused and false returned, so the
// window stays open with its data.
template <class Event, class F>
bool RunCloseStep(Event &closeEvent, F &&f) noexcept
{
    try {
        f();
        return true;
    } catch (...) {
        closeEvent.ignore();
        HandleBoundaryException(std::current_exception());
        return false;
    }
}

// Runs a modal dialog with the exception boundary around it: an exception that
// escapes goes to the application's exception handler and the result is 0.
int RunModal(QDialog &dialog);
