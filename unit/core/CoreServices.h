#pragma once
// What the non-visual core asks of the layers above it. The start-up's wiring
// (Pelvar/wiring) installs it; an empty member answers as a program without
// that layer would. See LibraryServices.h.

#include "LibraryServices.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class TDebugThreadMX;
class TProgressMX;
class TTransferInfoMX;
struct TProxyNas;
enum class TCipherPassphrase;  // CipherPassphrases.h
using TColor = std::int32_t;   // Colors.h

// A progress window: max, text above the gauge, window caption, whether the
// cancel button shows (ProgressHookMX.h).
using TProgressFactoryMX =
    std::function<std::unique_ptr<TProgressMX>(int max, const QString &text, const QString &caption, bool showStorno)>;

// An instance that has a database file open.
struct TJetRosterEntry {
    QString ComputerName;
    QString LoginName;
};

struct TCoreServices {
    // Before an error is raised: the autocomplete pop-ups hide and the
    // typed-ahead keys are dropped, so that a key pressed after the failing
    // action does not act on the message box.
    std::function<void()> hideAutocompletePopups;
    std::function<void()> flushKeyboardMessages;
    // Facts of the diagnostic report only the visual layer knows (zeros without it).
    std::function<void(int &width, int &height, int &pixelsPerInch, double &dpiFactor)> display;
    std::function<int()> screenColorDepth;
    std::function<QStringList()> printerNames; // the system's printers
    std::function<int()> currentPrinterIndex;  // -1 when none
    std::function<bool(const QObject *)> isForm; // where the control hierarchy ends
    // The RGB colour of a system colour index, as the application palette has it.
    std::function<TColor(int index)> sysColor;
    // The progress window of long operations; without it they run without one.
    TProgressFactoryMX progressWindow;
    // The information window of a network transfer, opened with its first text;
    // without it (or when it answers null) transfers run without one.
    std::function<std::unique_ptr<TTransferInfoMX>(const QString &text)> transferInfoWindow;
    // The proxy dialog: edits the four fields, True on confirmation.
    std::function<bool(TProxyNas &)> proxyDialog;
    // A configured passphrase; an empty answer keeps the default.
    std::function<QString(TCipherPassphrase kind)> cipherPassphrase;
    // Shows a logged text with a message-box icon (16, 48 or 64): the log its
    // first 200 characters, a repair's report all of it; runs on the writing
    // thread, so it marshals to the GUI thread.
    std::function<void(const QString &text, int icon)> logMessage;
    // The roster of a database file (absolute path): every instance that has it
    // open, this one included, in a stable order; the multi-user coordinator knows it.
    std::function<QList<TJetRosterEntry>(const QString &fileName)> jetUserRoster;
    // Receives a worker thread's exception on the main thread (the thread's
    // SyncException is set); without it the exception goes to standard error.
    std::function<void(TDebugThreadMX &thread)> threadException;

    // Every member with its name and whether it is set.
    template <class F>
    void forEachMember(F &&f) const
    {
        f("hideAutocompletePopups", bool(hideAutocompletePopups));
        f("flushKeyboardMessages", bool(flushKeyboardMessages));
        f("display", bool(display));
        f("screenColorDepth", bool(screenColorDepth));
        f("printerNames", bool(printerNames));
        f("currentPrinterIndex", bool(currentPrinterIndex));
        f("isForm", bool(isForm));
        f("sysColor", bool(sysColor));
        f("progressWindow", bool(progressWindow));
        f("transferInfoWindow", bool(transferInfoWindow));
        f("proxyDialog", bool(proxyDialog));
        f("cipherPassphrase", bool(cipherPassphrase));
        f("logMessage", bool(logMessage));
        f("jetUserRoster", bool(jetUserRoster));
        f("threadException", bool(threadException));
    }
};
static_assert(sizeof(TCoreServices) == 15 * sizeof(std::function<void()>), "list a new member in forEachMember");

inline const TCoreServices &CoreServices()
{
    return Services<TCoreServices>();
}
