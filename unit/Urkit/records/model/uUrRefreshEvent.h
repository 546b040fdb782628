#pragma once
// The coordinator's messages to its own application: 5121 says that another
// instance changed a database (WParam: the ordinal of the application whose
// database changed, aplSpol for the shared one; LParam: 1 for a refresh asked
// for by hand), 5122 asks for a re-login and is never posted.

#include <QEvent>

constexpr int WM_UR_REFRESH = 5121;
constexpr int WM_UR_RELOGIN = 5122;

class TUrMessageEvent : public QEvent {
public:
    static constexpr QEvent::Type RefreshType = QEvent::Type(QEvent::User + WM_UR_REFRESH);
    static constexpr QEvent::Type ReloginType = QEvent::Type(QEvent::User + WM_UR_RELOGIN);

    TUrMessageEvent(int msg, int wParam, int lParam)
        : QEvent(QEvent::Type(QEvent::User + msg)), Msg(msg), WParam(wParam), LParam(lParam)
    {
    }
    const int Msg;
    const int WParam;
    const int LParam;
};
