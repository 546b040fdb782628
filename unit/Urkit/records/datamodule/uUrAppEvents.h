#pragma once
// The application's events as the data modules see them. The coordinator's
// messages (5121 refresh, 5122 re-login) are TUrMessageEvent events posted
// to the application object; this dispatcher watches the application and
// hands each message to the handler its table holds for the message number.
// It also passes on key presses before any window sees them (a handler may
// consume them), the application's deactivation and the end of a modal
// dialog.

#include "uUrRefreshEvent.h"

#include <QObject>
#include <functional>
#include <map>

class QKeyEvent;

class TUrAppEvents : public QObject {
public:
    using MessageHandler = std::function<void(const TUrMessageEvent &message)>;

    // Watches the application object when there is one.
    TUrAppEvents();
    ~TUrAppEvents() override;
    TUrAppEvents(const TUrAppEvents &) = delete;
    TUrAppEvents &operator=(const TUrAppEvents &) = delete;

    // The dispatch table; an empty handler removes the entry.
    void SetMessageHandler(int msg, MessageHandler handler);
    bool HasMessageHandler(int msg) const { return FHandlers.count(msg) > 0; }
    // Runs the message's handler; false when the table has none.
    bool Dispatch(const TUrMessageEvent &message) const;

    // A key press anywhere in the application; true consumes it. It is not
    // entered again while it runs (a box it shows is open), and what it
    // raises goes to the application's exception boundary.
    std::function<bool(const QKeyEvent &key)> OnShortCut;
    std::function<void()> OnDeactivate;
    std::function<void()> OnModalEnd;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ShortCut(const QKeyEvent &key);

    std::map<int, MessageHandler> FHandlers;
    bool FInShortCut = false;
};
