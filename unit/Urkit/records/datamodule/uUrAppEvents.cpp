#include "uUrAppEvents.h"

#include "SignalGuard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScopeGuard>

TUrAppEvents::TUrAppEvents()
{
    if (QCoreApplication *app = QCoreApplication::instance()) app->installEventFilter(this);
}

TUrAppEvents::~TUrAppEvents()
{
    if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void TUrAppEvents::SetMessageHandler(int msg, MessageHandler handler)
{
    if (handler)
        FHandlers[msg] = std::move(handler);
    else
        FHandlers.erase(msg);
}

bool TUrAppEvents::Dispatch(const TUrMessageEvent &message) const
{
    const auto it = FHandlers.find(message.Msg);
    if (it == FHandlers.end()) return false;
    it->second(message);
    return true;
}

bool TUrAppEvents::eventFilter(QObject *watched, QEvent *event)
{
    const int type = int(event->type());
    if (type > QEvent::User && type <= QEvent::MaxUser && watched == QCoreApplication::instance()) {
        if (const auto *m = dynamic_cast<const TUrMessageEvent *>(event)) return Dispatch(*m);
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress: return ShortCut(static_cast<const QKeyEvent &>(*event));
    case QEvent::ApplicationDeactivate:
        if (OnDeactivate) OnDeactivate();
        return false;
    case QEvent::WindowUnblocked:
        if (OnModalEnd) OnModalEnd();
        return false;
    default: return false;
    }
}

bool TUrAppEvents::ShortCut(const QKeyEvent &key)
{
    // A handler that opens a modal window sees the keys typed into that
    // window too: while it runs, the keys go where they were typed.
    if (!OnShortCut || FInShortCut) return false;
    FInShortCut = true;
    const auto done = qScopeGuard([this] { FInShortCut = false; });
    // Qt's key delivery is not made to be unwound: an error is reported here,
    // still inside the handler's run, and the key is used up.
    try {
        return OnShortCut(key);
    } catch (...) {
        HandleSignalException(std::current_exception());
        return true;
    }
}
