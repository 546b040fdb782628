#pragma once
// What the main window needs of a list form it shows on a page of its
// pager, and of the list class of a register. The record list forms are
// built in a lower layer and know nothing of the main window: an adapter
// implements this interface over them (tests use a double).
//
// A hosted list is a window of its own whose "Panel1" the main window moves
// onto a page. The list owns its interface object and frees itself when it
// is closed; while it is being freed it tells the main window
// (TfUrHlavniZaklad::ListPageClosed), which takes the page away.

#include "uFormUrSeznList.h"

#include <QString>
#include <functional>

class QPushButton;
class QWidget;
class TFormMX;
class TZaznamClass;

class IHostedSezn {
public:
    virtual ~IHostedSezn() = default;

    // The list as the registry of open lists sees it (identity, name, caption).
    virtual IFormUrSezn &Sezn() = 0;
    // The list's window, the owner of Panel1.
    virtual TFormMX *Form() = 0;
    // The part of the window that is shown on a page.
    virtual QWidget *Panel1() = 0;
    // A record list (it has notifications, a default filter and a detail panel).
    virtual bool IsRecordList() const = 0;

    virtual void SetEvidenceIdentifikace(const TEvidenceIdentifikace &identity) = 0;
    // Prepares the list: definitions, controls, fonts.
    virtual void Init() = 0;
    // Opens the table with the register's default filter; a faulty default
    // filter is reported when asked, filter parameters are asked when allowed.
    virtual void OpenTableDefFiltr(bool hlasitChybnyFiltr, bool ptatSeNaParametry) = 0;
    // Opens the table with a saved filter (a sub-register).
    virtual void OpenTableFiltr(const QString &kodFiltru, bool ptatSeNaParametry) = 0;
    // The detail panel gives up its own database connection.
    virtual void CloseDetailConnection() = 0;

    // The floating notification window of the current record.
    virtual void ShowUpzn() = 0;
    virtual void CloseUpzn() = 0;
    // The user closed the notifications for now.
    virtual bool UpznDocasneZavreno() const = 0;

    // The list's grid and its keyboard.
    virtual QWidget *Grid() = 0;
    virtual bool GridInIncSearch() const = 0;
    virtual void StopIncSearch() = 0;
    // The list's handler of grid keys; it sets key to 0 when it used the key.
    virtual void GridKeyDown(int &key, Qt::KeyboardModifiers shift) = 0;

    // "Zavřít" of the list, captioned by the main window for a page.
    virtual QPushButton *CloseButton() = 0;
    // Closes the list; it frees itself.
    virtual void CloseSezn() = 0;
};

// The list class of a register.
struct THostedSeznClass {
    QString Name;
    // A record list form whose record class has a table identity.
    bool IsRecordList = true;
    // The list's record class (its saved filters serve the register's
    // sub-registers); null when the list has none.
    const TZaznamClass *ZaznamClass = nullptr;
    // Whether the list may open now; with showMessages it tells the user why not.
    std::function<bool(bool showMessages)> CanOpen;
    // A new list (owned by the application; the registry of open lists frees it).
    std::function<IHostedSezn *()> Create;
};
