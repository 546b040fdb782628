#pragma once
// What the visual foundation asks of the layers above it. The start-up's
// wiring (Pelvar/wiring) installs it; an empty member answers as a program
// without that layer would. See LibraryServices.h.

#include "LibraryServices.h"

#include <QString>
#include <QStringList>
#include <functional>

class Exception;
class QUrl;
class QWidget;

struct TControlsServices {
    // The application's exception handler (the framework's error reporter);
    // empty: DefaultAppExceptionHandler.
    std::function<void(Exception &)> appExceptionHandler;
    // The manager access that administrator tools ask for on top of the
    // "admin" switch: the manager password is asked for; true when it was
    // given (a refusal has been shown). Empty: refused.
    std::function<bool()> mngrPristup;
    // The logged-in user's name for the log.
    std::function<QString()> userName;
    // Help: whether the help file exists, and showing a help context.
    std::function<bool()> helpFileExists;
    std::function<void(int helpContext)> showHelp;
    // The desktop: opens a URL (a web page, a "mailto:" link, a file the
    // program wrote), and hands a message to the mail client as xdg-email's
    // arguments. True when the desktop took it. Empty: nothing is opened.
    std::function<bool(const QUrl &url)> openUrl;
    std::function<bool(const QStringList &xdgEmailArgs)> runMailClient;

    // Every member with its name and whether it is set.
    template <class F>
    void forEachMember(F &&f) const
    {
        f("appExceptionHandler", bool(appExceptionHandler));
        f("mngrPristup", bool(mngrPristup));
        f("userName", bool(userName));
        f("helpFileExists", bool(helpFileExists));
        f("showHelp", bool(showHelp));
        f("openUrl", bool(openUrl));
        f("runMailClient", bool(runMailClient));
    }
};
static_assert(sizeof(TControlsServices) == 7 * sizeof(std::function<void()>), "list a new member in forEachMember");

inline const TControlsServices &ControlsServices()
{
    return Services<TControlsServices>();
}

// The manager access through the services; refused when none is installed.
inline bool ControlsMngrPristup()
{
    const auto &pristup = ControlsServices().mngrPristup;
    return pristup && pristup();
}
