#pragma once
// The one exception boundary: no exception crosses Qt's event loop. Events are
// delivered through TApplicationMX::notify, modal dialogs through RunModal;
// both pass what escapes to the application's exception handler.
// The default handler ignores EAbort, shows EErrorMX (and descendants) as a
// message with its icon and sends anything else to the exception dialog and
// the log. The framework replaces it with its error reporter at start-up.

#include <QApplication>
#include <exception>
#include <functional>

class Exception;

class TApplicationMX : public QApplication {
public:
    TApplicationMX(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

using AppExceptionHandler = std::function<void(Exception &)>;
// An empty handler restores the default one.
void SetAppExceptionHandler(AppExceptionHandler handler);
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

// Fills the lower layers' hooks the visual layer serves: the key flush and the
// pop-up hiding before an error is raised, the base form's questions about
// autocomplete pop-ups, the display facts of the diagnostic report, the
// progress and transfer windows and the proxy dialog of the network layer.
// Called once by the start-up (and by widget tests).
void InstallControlsHooks();
