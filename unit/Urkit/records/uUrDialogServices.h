#pragma once
// What the data modules and the message composition ask of the visual layer,
// which is built above them: user dialogs, yes/no questions, the information
// window, the splash window's progress text, value-input dialogs, the marks
// of an open settings screen, the proxy dialog and the start of a verified
// update script. The start-up fills the hooks; an empty hook answers as a
// program without windows would (noted at each). Message boxes go through the
// error reporter's msgBox hook (uUrSpolUtils.h).

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class DataSource;
class Variant;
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

struct TUrDialogServices {
    // A user dialog; the index of the pressed button, -1 when it was closed
    // otherwise. Empty: -1.
    std::function<int(const QString &caption, int icon, const QString &text, const QStringList &buttons)> UserDialog;
    // A yes/no question; true for yes. Empty: no.
    std::function<bool(const QString &text, int icon)> AskYesNo;
    // The information window: shown with the text (replacing an earlier
    // one), and hidden.
    std::function<void(const QString &text)> ShowInfo;
    std::function<void()> HideInfo;
    // Appends a line to the splash window; false when there is none.
    std::function<bool(const QString &text)> AddUvodText;
    // The value-input dialog; values are written back on confirmation.
    // Empty: cancelled.
    std::function<bool(const QString &caption, std::vector<TUrInputValue> &values)> InputValues;
    // A row chosen from a data source: the caption, the label, the source,
    // the key field, the list fields (";"), the shown field; the key is the
    // preset and, on confirmation, the choice. Empty: cancelled.
    std::function<bool(const QString &caption, const QString &label, DataSource &source, const QString &keyField,
                       const QString &listFields, const QString &textField, Variant &key)>
        InputLookup;
    // One of several lines; the index is the preset and, on confirmation,
    // the choice. Empty: cancelled.
    std::function<bool(const QString &caption, const QStringList &items, int &index)> InputRadioIndex;
    // Marks the group modified on the settings screen when one is open.
    std::function<void(TUrNasSkupina skupina)> MarkNasModified;
    // Starts a program-update script that the update verified. Empty: not started.
    std::function<void(const QString &fileName)> RunUpdateScript;
    // Brings an open edit or code-list form to the front; false when none is
    // open. Empty: none is open.
    std::function<bool()> ActivateOpenEditForm;
    // Application events: the active form's name, its active control's name
    // and the form's class name (empty texts when none); the calculator;
    // hiding autocomplete pop-ups (the application was deactivated) and the
    // balloon hint (a modal dialog ended).
    std::function<QStringList()> ActiveControlNames;
    std::function<void()> RunCalculator;
    std::function<void()> HideAutocomplete;
    std::function<void()> HideBalloonHint;
};

TUrDialogServices &GetUrDialogServices();

// Installs services for a scope (tests) and restores the previous ones.
class TUrDialogServicesScope {
public:
    explicit TUrDialogServicesScope(TUrDialogServices services);
    ~TUrDialogServicesScope();
    TUrDialogServicesScope(const TUrDialogServicesScope &) = delete;
    TUrDialogServicesScope &operator=(const TUrDialogServicesScope &) = delete;

private:
    TUrDialogServices m_previous;
};

// Shortcuts over the hooks with their empty answers.
void UrMsgBox(const QString &text, int icon);
int UrUserDialog(const QString &caption, int icon, const QString &text, const QStringList &buttons);
bool UrAskYesNo(const QString &text, int icon);
void UrShowInfo(const QString &text);
void UrHideInfo();
bool UrAddUvodText(const QString &text);
