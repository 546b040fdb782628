#pragma once
// What the record forms ask of the application shell, which is built above
// them: the main window that hosts lists on the pages of its pager, its
// registers and evidence tree, and its exit. The start-up's wiring
// (Pelvar/wiring) installs it; an empty member answers as a program without a
// main window would (noted at each), which is also how forms behave in tests.
// See LibraryServices.h.

#include "LibraryServices.h"
#include "SeznTiskPozadavek.h"
#include "uClassMX.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class DataSet;
class Field;
class QWidget;
class TCisZaznamClass;
class TfFormUrSeznBase;
class TUpznNas;
class TZaznamBase;
class TZaznamClass;
struct TEvidenceIdentifikace;
struct TPripojeni;
struct TValueFind;
struct TVelikostOkna;
enum TTypTisk : uint8_t;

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
    // "Uživatelský tisk": the list's template list of user prints (rows of
    // the template class) on the template idCisPrint; a template printed
    // from it becomes idCisPrint. Empty: "Tisk seznamu není v této
    // instalaci k dispozici."
    std::function<void(TfFormUrSeznBase &list, const TCisZaznamClass &sablony, int &idCisPrint)> UzivatelskeSablony;
    // Prints the list with the template in data (a template row's "Data";
    // the row's settings decide which records). Empty: as above.
    std::function<void(TfFormUrSeznBase &list, Field &data)> UzivatelskyTisk;
    // Prints or exports the documents ids of the list's rows with the list's
    // document templates and print class; the user chooses output and
    // template when typTisk is the print question. Empty: "Tisk dokladu
    // není v této instalaci k dispozici."
    std::function<void(TfFormUrSeznBase &list, const IntegerArray &ids, TTypTisk typTisk, int pravo)> TiskDokladu;

    // --- Record lists: notifications, moves, e-mail, SMS and the find ---
    // Shows a record's notification in the main window's notification window
    // without taking the focus, in the window size given; the record class,
    // id and connection let the window edit the text. False (nothing shown)
    // when there is no such window. Empty: nothing is shown.
    std::function<bool(const TUpznNas &nas, const TVelikostOkna &velikost, const TZaznamClass &zaznamClass, int id,
                       const TPripojeni &pripojeni)>
        UpznShow;
    // Closes the notification window when it exists and is showing. Empty: nothing.
    std::function<void()> UpznClose;
    // Whether the notification window is showing. Empty: no.
    std::function<bool()> UpznShowing;
    // Whether the user closed the notification window for a while. Empty: no.
    std::function<bool()> UpznDocasneUzavren;
    // Whether the main window is restoring its pages. Empty: no.
    std::function<bool()> RestoringForm;
    // The list form on the main window's active page; null when none. Empty: null.
    std::function<QWidget *()> AktivniSeznam;
    // The main window's previous and active register identities; IdEvidence
    // -1 when it has none. Empty: -1.
    std::function<TEvidenceIdentifikace()> PredchoziEvidence;
    std::function<TEvidenceIdentifikace()> AktivniEvidence;
    // Opens the main window's previous register. Empty: nothing.
    std::function<void()> OpenSeznPredesla;
    // The e-mail composition about records ids (zdroj: the one record the
    // message is filled from, or null) with a template type; False when the
    // user refused. Empty: False.
    std::function<bool(const QList<int> &ids, const TZaznamBase *zdroj, int typEmailSablony)> VytvoritEmail;
    // The SMS composition about a record with a template type. Empty: False.
    std::function<bool(const TZaznamBase &zdroj, int typSmsSablony)> VytvoritSms;
    // The default template type of the registered SMS composition. Empty: 0.
    std::function<int()> TypSmsSablony;
    // The find dialog a list runs: it gets the list (its definitions and INI
    // file) and the visible fields, fills the request and answers False when
    // cancelled. Empty: the find does nothing.
    std::function<bool(TfFormUrSeznBase &list, const QStringList &visibleFieldNames, TValueFind &find)> FindDialog;
    // Opens a file or folder a list's export wrote in the desktop's program
    // for it; False when none opened it. Empty: the desktop's handler.
    std::function<bool(const QString &fileName)> OtevritSoubor;

    // --- Code lists ---
    // The manager access a protected change of a code list needs; raises an
    // abort when it is refused. Empty: the data module's manager access.
    std::function<void()> MngrPristup;

    // --- Edit forms ---
    // The shell's log-in dialog: another user takes over the program, and
    // must hold the right pravo when it is above 0; true when a user logged
    // in. Empty: nothing opens.
    std::function<bool(int pravo)> LoginUr;

    // --- Detail cards ---
    // Runs a designer on a card's file for the fields given; True when the
    // user saved it. Empty: Qt Designer, run and waited for.
    std::function<bool(const QString &fileName, const TFieldDefsMXArray &fieldDefs, QWidget *parent)>
        DetailCardDesigner;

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
        f("UzivatelskeSablony", bool(UzivatelskeSablony));
        f("UzivatelskyTisk", bool(UzivatelskyTisk));
        f("TiskDokladu", bool(TiskDokladu));
        // Record lists: notifications, moves, e-mail, SMS and the find.
        f("UpznShow", bool(UpznShow));
        f("UpznClose", bool(UpznClose));
        f("UpznShowing", bool(UpznShowing));
        f("UpznDocasneUzavren", bool(UpznDocasneUzavren));
        f("RestoringForm", bool(RestoringForm));
        f("AktivniSeznam", bool(AktivniSeznam));
        f("PredchoziEvidence", bool(PredchoziEvidence));
        f("AktivniEvidence", bool(AktivniEvidence));
        f("OpenSeznPredesla", bool(OpenSeznPredesla));
        f("VytvoritEmail", bool(VytvoritEmail));
        f("VytvoritSms", bool(VytvoritSms));
        f("TypSmsSablony", bool(TypSmsSablony));
        f("FindDialog", bool(FindDialog));
        f("OtevritSoubor", bool(OtevritSoubor));
        // Code lists.
        f("MngrPristup", bool(MngrPristup));
        // Edit forms.
        f("LoginUr", bool(LoginUr));
        // Detail cards.
        f("DetailCardDesigner", bool(DetailCardDesigner));
    }
};
static_assert(sizeof(TUrFormsServices) == (13 + 14 + 1 + 1 + 1) * sizeof(std::function<void()>), "list a new member in forEachMember");

inline const TUrFormsServices &UrFormsServices()
{
    return Services<TUrFormsServices>();
}

// Shortcuts with the empty answers.
QWidget *UrMainWindow();
bool UrIsOnMainPage(const QWidget *list);
