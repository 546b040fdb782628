#pragma once
// What the data modules and the message composition ask of the visual layer,
// which is built above them: user dialogs, yes/no questions, the information
// window, the splash window's progress text, value-input dialogs and message
// boxes. They go through the framework's services (uUrServices.h); the
// shortcuts here answer as a program without windows would when a member is
// empty.

#include <QString>
#include <QStringList>
#include <vector>

// One row of a value-input dialog.
struct TUrInputValue {
    QString Label;
    QString Value;
    int MaxLength = 0;   // 0: no limit
    QChar PasswordChar;  // null: shown as typed
    bool AllowEmpty = true;
    // A choice instead of a text: the keys (Value is one of them) and the
    // texts shown for them, in the same order.
    QStringList ChoiceKeys;
    QStringList ChoiceTexts;
    // A remark shown with the row; empty for none.
    QString Note;
};

// The setting groups a settings screen marks modified.
enum class TUrNasSkupina { User, UserSpol, Computer, Local, Prog, Apl };

// Shortcuts over the services with their empty answers: nothing shown, -1, no.
void UrMsgBox(const QString &text, int icon);
int UrUserDialog(const QString &caption, int icon, const QString &text, const QStringList &buttons);
bool UrAskYesNo(const QString &text, int icon);
void UrShowInfo(const QString &text);
void UrHideInfo();
bool UrAddUvodText(const QString &text);
// The splash window's progress line of a long step; false without one.
bool UrUvodProgress(const QString &text);
// The value-input dialog; false (cancelled) without one.
bool UrInputValues(const QString &caption, std::vector<TUrInputValue> &values);
