#pragma once
// The one exception boundary: no exception crosses Qt's event loop. Events are
// delivered through TApplicationMX::notify, modal dialogs through RunModal;
// both pass what escapes to the application's exception handler.
// The default handler ignores EAbort, shows EErrorMX (and descendants) as a
// message with its icon and sends anything else to the exception dialog and
// the log. The framework's error reporter takes its place through the
// controls' services (ControlsServices.h).

#include <QApplication>
#include <exception>
#include <functional>

class Exception;

class TApplicationMX : public QApplication {
public:
    TApplicationMX(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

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

struct TCoreServices;
struct TWidgetsServices;
// The members of the lower layers' services that the visual layer answers:
// the key flush and the pop-up hiding before an error is raised, the display
// facts of the diagnostic report, the progress and transfer windows, the
// network layer's proxy dialog, the widgets' exception boundary.
// The start-up's wiring installs them (and widget tests).
void ProvideVisualServices(TCoreServices &core, TWidgetsServices &widgets);

// Qt's own Czech texts ("qtbase_cs" from Qt's translations folder) for the
// standard dialogs and context menus; false when the file is not installed.
bool InstallQtTranslations();
