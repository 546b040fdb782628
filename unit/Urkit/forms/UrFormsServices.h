#pragma once
// What the record forms ask of the application shell, which is built above
// them: the main window that hosts lists on the pages of its pager, its
// registers and evidence tree, and its exit. The start-up's wiring
// (Pelvar/wiring) installs it; an empty member answers as a program without a
// main window would (noted at each), which is also how forms behave in tests.
// See LibraryServices.h.

#include "LibraryServices.h"
#include "SeznTiskPozadavek.h"

#include <QString>
#include <QStringList>
#include <functional>

class DataSet;
class QWidget;
class TZaznamClass;

// What an edit form keeps of the notification editor on its page.
struct TUpznEditPage {
    std::function<bool()> Modified;  // changed since it was built
    std::function<QString()> GetXml; // the "Upzn" text to store; empty when the text is empty
};

struct TUrFormsServices {
    // The main window. Empty or null: lists are neither cut to its size nor centred on it.
    std::function<QWidget *()> MainWindow;
    // Whether the list is shown on a page of the main window's pager. Empty: no.
    std::function<bool(const QWidget *list)> IsOnMainPage;
    // Whether the list's page is the only visible tab of the pager. Empty: no.
    std::function<bool(const QWidget *list)> IsOnlyVisiblePage;
    // Closes the main window; the program ends through its exit question. Empty: nothing.
    std::function<void()> CloseMainWindow;
    // A list shown on a page is being destroyed: the page leaves the pager,
    // a neighbouring visible tab becomes active and the main window learns
    // of it. Not called while the program terminates. Empty: nothing.
    std::function<void(QWidget *list)> ListPageClosed;
    // The text of a sub-register's node in the evidence tree; empty when not found. Empty: "".
    std::function<QString(int idEvidence, const QString &kodFiltru)> PodevidenceNazev;
    // The name of a register in the table of registers. Empty: "".
    std::function<QString(int idEvidence)> EvidenceNazev;
    // Builds the notification editor into an edit form's page (parent) for
    // the record class, the form's master dataset (a change puts it into
    // edit), the stored "Upzn" text and whether it takes its short layout.
    // Empty: the page stays empty.
    std::function<TUpznEditPage(QWidget *parent, const TZaznamClass &zaznamClass, DataSet *master,
                                const QString &upzn, bool zkracenaVerze)>
        CreateUpznEdit;
    // After a setting that open lists take only when opened: the main window
    // saves its list pages, every open list closes and the saved pages open
    // again. Empty: the open lists close and nothing reopens them.
    std::function<void()> ReopenLists;
    // Prints a list through the run-time list report; for the file exports
    // (Excel, Word) the file written, else empty. Empty: "Tisk seznamu není
    // v této instalaci k dispozici."
    std::function<QString(const TSeznTiskPozadavek &pozadavek)> TiskSeznamu;

    // Every member with its name and whether it is set.
    template <class F>
    void forEachMember(F &&f) const
    {
        f("MainWindow", bool(MainWindow));
        f("IsOnMainPage", bool(IsOnMainPage));
        f("IsOnlyVisiblePage", bool(IsOnlyVisiblePage));
        f("CloseMainWindow", bool(CloseMainWindow));
        f("ListPageClosed", bool(ListPageClosed));
        f("PodevidenceNazev", bool(PodevidenceNazev));
        f("EvidenceNazev", bool(EvidenceNazev));
        f("CreateUpznEdit", bool(CreateUpznEdit));
        f("ReopenLists", bool(ReopenLists));
        f("TiskSeznamu", bool(TiskSeznamu));
    }
};
static_assert(sizeof(TUrFormsServices) == 10 * sizeof(std::function<void()>), "list a new member in forEachMember");

inline const TUrFormsServices &UrFormsServices()
{
    return Services<TUrFormsServices>();
}

// Shortcuts with the empty answers.
QWidget *UrMainWindow();
bool UrIsOnMainPage(const QWidget *list);
