/*
 * Tests the main window base class through a small subclass whose product hooks return fixed data
 * or write a line to a journal. The fixture first installs the shell services and a table of list
 * classes that create fake lists, then builds a window over eight made-up registers and fills its
 * tree. A test then opens registers, sends keys or clicks and compares the shared journal, the
 * pager's pages and the user's ini with what is expected. Settings that a window takes up when it
 * is made have to be changed before newWindow is called again.
 */
#include "ApplicationMX.h"
#include "FakeHostedSezn.h"
#include "IniFile.h"
#include "MenuPath.h"
#include "ScriptedDialogService.h"
#include "FrameworkTables.h"
#include "JetTestDb.h"
#include "UrTestClasses.h"
#include "uInputPanelMX.h"
#include "uNasPodevidenci.h"
#include "uUrServices.h"
#include "ShellImages.h"
#include "Screenshot.h"
#include "ShellServices.h"
#include "ShownWhole.h"
#include "SysUtilsMX.h"
#include "uAdvOfficePagerMX.h"
#include "uToolBarMX.h"
#include "uUrHlavniZaklad.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {
// The registers of a small product: invoices and production under "Doklady",
// plants and distributors under "Adresář", the plants' price list under the plants.
TEvidenceArray registers()
{
    // An entry is enabled, has no master and gives no reason unless told otherwise. The id also
    // serves as the picture index, so it has to have a place in the list StromImages returns.
    auto ev = [](int id, int skupina, const char *nazev, TTypEvidence typ, bool enabled = true, int master = 0,
                 const char *duvod = "") {
        TEvidence e;
        e.IdEvidence = id;
        e.SkupinaEvidence = skupina;
        e.Nazev = QString::fromUtf8(nazev);
        e.TypEvidence = typ;
        e.Enabled = enabled;
        e.IdEvidenceMaster = master;
        e.DuvodZnepristupneni = QString::fromUtf8(duvod);
        e.ImageIndex = id;
        return e;
    };
    // The odd entries carry the edge cases: 5 is disabled with its own reason and hangs under 4, 6
    // is disabled without a reason and is no list, and 7 names master 99, which does not exist.
    // Changing them shifts the item counts and texts expected in several tests.
    return {ev(0, 0, "", teNull),
            ev(1, 1, "Faktury vydané", teSezn),
            ev(2, 1, "Výroba", teSezn),
            ev(3, 2, "Distributoři", teSezn),
            ev(4, 2, "Výrobny", teSezn),
            ev(5, 2, "Ceník výkupu", teSezn, false, 4, "Ceník zatím není k dispozici."),
            ev(6, 1, "Tisky", teNull, false),
            ev(7, 2, "Bez předka", teSezn, true, 99)};
}

class THlavniTest : public TfUrHlavniZaklad {
public:
    // Path handed out by IniAppLoc; newWindow sets it before FormCreate runs.
    QString ini;
    // Not owned. It points to the fixture's journal, which lives longer than the window.
    QStringList *journal = nullptr;

    // The object name is the start of the ini section names: the tests look for the sections
    // fHlavniTest and fHlavniTest_1_2.
    THlavniTest() { setObjectName(QStringLiteral("fHlavniTest")); }
    QString IniAppLoc() const override { return ini; }
    // This 1 and the 2 of CisloDatabaze are the numbers at the end of the section fHlavniTest_1_2,
    // which keeps the saved pages of different databases apart.
    int CisloUloziste() const override { return 1; }
    int CisloDatabaze() const override { return 2; }
    void OnRestoreNoConnection() override { note(QStringLiteral("OnRestoreNoConnection")); }
    // Besides the note it really opens register 1, so a restore with nothing saved ends with one
    // page, ts_fFakVydSezn.
    void OpenDefaultSezn() override
    {
        note(QStringLiteral("OpenDefaultSezn"));
        OpenSezn(1);
    }
    void ShortcutCtrlN() override { note(QStringLiteral("Ctrl+N")); }
    void OpenEvidenceTyp1(int) override {}
    // Opening a group node arrives here with id 0, which the journal shows as "Other 0".
    void OpenEvidenceOther(int id) override { note(QStringLiteral("Other %1").arg(id)); }
    QStringList GetSkupiny() const override
    {
        // SkupinaEvidence is the index into this list, so a register with 1 lands under Doklady
        // and one with 2 under Adresář. The blank entry holds place 0 and gives no node in the
        // tree.
        return {QString(), QStringLiteral("Doklady"), QStringLiteral("Adresář")};
    }
    TEvidenceArray GetEvidence() const override { return registers(); }
    int GetSkupinaImageIndex() const override { return 0; }
    QList<QIcon> StromImages() const override
    {
        QList<QIcon> images;
        // The order is the ImageIndex of the registers: place 0 is also the picture of the groups,
        // place 4 belongs to Výrobny. There are eight names for ids 0 to 7, so a new register
        // needs a name here too.
        for (const char *name : {"folderOrange_16", "fakvyd_16", "vyroba_16", "odberatel_16", "vyrobna_16",
                                 "TISK_16", "TISK_16", "zaznam_16"})
            images << LoadShellImage(QLatin1String(name), 16);
        return images;
    }

private:
    void note(const QString &what)
    {
        // The pointer is null until newWindow sets it, and a hook called before that leaves no
        // trace.
        if (journal) *journal << what;
    }
};

// The service functions and list classes capture this fixture, so they read its members at the
// moment of the call. Members are destroyed in reverse order, which takes the window and the
// services away before the journal and the class table they refer to.
struct MainWindow : ::testing::Test {
    QTemporaryDir dir;
    QStringList journal;
    // Asked again at each call of ProduktPripojen, so a test can drop the connection in the middle
    // without making a new window.
    bool connected = true;
    QStringList opened; // names of the lists made, in order
    // SeznClass hands out pointers into this map. A std::map does not move its elements when
    // others are added, so the pointers hold, and a test may replace Create in an entry in place.
    std::map<int, THostedSeznClass> classes;
    std::unique_ptr<ScopedServices<TShellServices>> services;
    std::unique_ptr<THlavniTest> w;

    void SetUp() override
    {
        // Registers 5 and 6 have no entry on purpose: for them SeznClass returns null. Register 7
        // has one, but its CanOpen refuses.
        const struct {
            int id;
            const char *name;
            const char *caption;
        } lists[] = {{1, "fFakVydSezn", "Faktury vydané"}, {2, "fVyrobaSezn", "Výroba"},
                     {3, "fDistributorSezn", "Distributoři"}, {4, "fVyrobnaSezn", "Výrobny"},
                     {7, "fJinySezn", "Jiný"}};
        for (const auto &l : lists) {
            THostedSeznClass cls;
            cls.Name = QLatin1String(l.name);
            // The id is captured by value because the loop variable is gone when the window asks.
            // The flag is written as 1 or 0: a plain OpenSezn(1) gives "CanOpen 1 1", while pages
            // being restored end in 0.
            cls.CanOpen = [this, id = l.id](bool show) {
                journal << QStringLiteral("CanOpen %1 %2").arg(id).arg(show);
                return id != 7;
            };
            // Name and caption are copied into the function, as the table they come from is local
            // to SetUp. Each call makes a new list and adds its name to opened, so the size of
            // opened tells a reused page from a new one.
            cls.Create = [this, name = QString::fromLatin1(l.name), caption = QString::fromUtf8(l.caption)] {
                opened << name;
                return new FakeHostedSezn(name, caption, &journal, {QStringLiteral("Číslo"), QStringLiteral("Název")},
                                          {{QStringLiteral("1"), QStringLiteral("Řádek")}});
            };
            classes[l.id] = cls;
        }
        TShellServices s;
        // The return type is spelled out because the two branches, a null pointer and an address,
        // would not give a lambda one deduced type through separate returns, and it fixes the
        // pointer as const.
        s.SeznClass = [this](int id) -> const THostedSeznClass * {
            const auto it = classes.find(id);
            return it == classes.end() ? nullptr : &it->second;
        };
        s.ProduktPripojen = [this] { return connected; };
        // The services have to be installed before newWindow, since the window is built with them
        // in force.
        services = std::make_unique<ScopedServices<TShellServices>>(std::move(s));
        newWindow();
    }
    void TearDown() override
    {
        freeWindow();
        // The name is global and would otherwise carry the menu item of one test into the next,
        // where Esc acts on it.
        LastMenuName.clear();
    }
    // Replaces the window but keeps the ini path, the journal and the opened names. A test can
    // therefore save with one window and read with the next, and has to clear the journal itself
    // where old lines would disturb it.
    void newWindow()
    {
        freeWindow();
        w = std::make_unique<THlavniTest>();
        w->ini = dir.path() + QStringLiteral("/IniAppLoc_adm.ini");
        w->journal = &journal;
        w->FormCreate();
        // False asks for the whole tree; true, used for the sub-register settings, leaves out
        // registers that are not lists.
        w->VytvoritStrom(w->jvStrom, false);
    }
    // Does nothing without a window, so it can run before the first one is made and again in
    // TearDown.
    void freeWindow()
    {
        if (!w) return;
        // The lists outlive the window, as at the program's end; they are freed after it.
        std::vector<FakeHostedSezn *> lists;
        // The pointers must be collected while the pager still exists, because the pages are the
        // one way to reach the lists. The cast is unchecked, so whatever a test's Create returns
        // has to be a FakeHostedSezn.
        for (int i = 0; i < w->AdvOfficePager1->count(); ++i)
            lists.push_back(static_cast<FakeHostedSezn *>(w->AdvOfficePager1->Page(i)->GetFormUrSezn()));
        w.reset();
        for (FakeHostedSezn *l : lists) delete l;
    }
    // Describes each page as its object name, a bar and its tab text, in tab order, for example
    // "ts_fVyrobaSezn|VÝROBA". The text after the bar is empty for a filter that has no named
    // sub-register.
    QStringList pages() const
    {
        QStringList result;
        for (int i = 0; i < w->AdvOfficePager1->count(); ++i)
            result << w->AdvOfficePager1->Page(i)->objectName() + QLatin1Char('|') + w->AdvOfficePager1->tabText(i);
        return result;
    }
    QString ini(const QString &section, const QString &key) const
    {
        return IniFile(w->ini).ReadString(section, key, QStringLiteral("<none>"));
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // To the focused control, as the keyboard would; to the window when nothing has the focus.
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QWidget *focus = w->focusWidget();
        // sendEvent delivers the key before it returns, so the effects can be checked on the next
        // line. The event may live on the stack because sendEvent does not take ownership of it.
        RunGuarded([&] { QCoreApplication::sendEvent(focus ? focus : w.get(), &e); });
    }
};
} // namespace

TEST(MainWindowRoutines, APageCaptionBreaksAfterTheFirstWordOfALongCaption)
{
    // In the last case the break comes after the first word, and the runs of two and three spaces
    // shrink: the result is CENÍK, a line break, then VÝKUPU ELEKTŘINY with one space. Later words
    // never start a third line there.
    const struct {
        const char *caption;
        const char *expected;
    } cases[] = {{"FAKTURY VYDANÉ", "FAKTURY\nVYDANÉ"},
                 {"VÝROBA", "VÝROBA"},
                 {"ABC DEF GH", "ABC DEF GH"},     // ten characters stay on one line
                 {"DISTRIBUTOŘI", "DISTRIBUTOŘI"}, // one word
                 {"CENÍK  VÝKUPU   ELEKTŘINY", "CENÍK\nVÝKUPU ELEKTŘINY"}};
    for (const auto &c : cases) EXPECT_EQ(PageCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.expected));
}

TEST(MainWindowRoutines, TheMenuPathWalksLikeAKeyboardUser)
{
    QMenuBar bar;
    // The text and the object name are the same here, but the search goes by the object name, as
    // the item with the text Skrytá and the name mSkrytaPolozka shows.
    auto leaf = [](QMenu *m, const char *name) { m->addAction(QLatin1String(name))->setObjectName(QLatin1String(name)); };
    QMenu *system = bar.addMenu(QStringLiteral("Systém"));
    leaf(system, "mZaloha");
    system->addSeparator();
    leaf(system, "mKonec");
    QMenu *hidden = bar.addMenu(QStringLiteral("Skryté"));
    leaf(hidden, "mSkryta");
    // The menu stays among the bar's actions and is just invisible, so the walk itself has to pass
    // over it.
    hidden->menuAction()->setVisible(false);
    QMenu *tisky = bar.addMenu(QStringLiteral("Tisky"));
    tisky->addSeparator(); // a leading separator
    leaf(tisky, "mMesicni");
    QMenu *ote = tisky->addMenu(QStringLiteral("OTE"));
    leaf(ote, "mOteVykaz");
    leaf(ote, "mOteExport");
    QAction *skryta = tisky->addAction(QStringLiteral("Skrytá"));
    skryta->setObjectName(QStringLiteral("mSkrytaPolozka"));
    skryta->setVisible(false);
    leaf(tisky, "mRocni");

    const int R = Qt::Key_Right, D = Qt::Key_Down;
    // An empty path means the item cannot be reached. For mOteExport the path is Right to Tisky,
    // as the hidden menu does not count, three Downs to OTE, Right into the submenu onto mOteVykaz
    // and Down to the item. The first item of Tisky, which begins with a separator, takes two
    // Downs, where the first item of Systém takes one.
    const struct {
        const char *item;
        QList<int> path;
    } cases[] = {
        {"mZaloha", {D}},
        {"mKonec", {D, D}},
        {"mMesicni", {R, D, D}},
        {"mOteExport", {R, D, D, D, R, D}},
        {"mRocni", {R, D, D, D, D}},
        {"mSkryta", {}},        // in a hidden menu
        {"mSkrytaPolozka", {}}, // a hidden item is skipped by the keys
        {"neni", {}},
        {"", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(MenuPathToItem(bar.actions(), QLatin1String(c.item)), c.path) << c.item;
}

TEST_F(MainWindow, TheTreeHoldsTheGroupsWithTheirRegisters)
{
    QTreeWidget &t = *w->jvStrom;
    ASSERT_EQ(t.topLevelItemCount(), 3); // two groups and the register whose master is missing
    EXPECT_EQ(t.topLevelItem(0)->text(0), QStringLiteral("Doklady"));
    EXPECT_TRUE(t.topLevelItem(0)->font(0).bold());
    // Registers 1, 2 and 6. Being disabled does not keep Tisky out of the tree.
    ASSERT_EQ(t.topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(t.topLevelItem(0)->child(2)->text(0), QStringLiteral("Tisky"));
    QTreeWidgetItem *vyrobny = w->FindStromIdEvidence(&t, 4, QString(), tnEvidence);
    ASSERT_TRUE(vyrobny);
    // Register 5 belongs to group 2 as well, but its master 4 decides the place, so it sits under
    // Výrobny and not directly under Adresář.
    ASSERT_EQ(vyrobny->childCount(), 1);
    EXPECT_EQ(vyrobny->child(0)->text(0), QStringLiteral("Ceník výkupu"));
    EXPECT_EQ(t.topLevelItem(2)->text(0), QStringLiteral("Bez předka"));
    EXPECT_EQ(TfUrHlavniZaklad::NodeData(t.topLevelItem(1)).TypNode, tnSkupina);
    EXPECT_FALSE(w->PanelNasPodevidence->isVisibleTo(w.get())); // no sub-registers in this program

    // Only the list registers, for the sub-register settings.
    QTreeWidget lists;
    w->VytvoritStrom(&lists, true);
    // Register 6 is of type teNull and drops out, while 3 is a list and stays.
    EXPECT_FALSE(w->FindStromIdEvidence(&lists, 6, QString(), tnEvidence));
    EXPECT_TRUE(w->FindStromIdEvidence(&lists, 3, QString(), tnEvidence));
}

TEST_F(MainWindow, ARegisterThatMayNotOpenSaysWhy)
{
    ScopedScriptedDialogs dialogs;
    // The answers are queued before the calls, because each message is answered while OpenEvidence
    // is still running. They are used up in order, one for each of the two registers.
    dialogs->push(ScriptedAnswer::Press(0));
    dialogs->push(ScriptedAnswer::Press(0));
    RunGuarded([&] { w->OpenEvidence(w->FindStromIdEvidence(w->jvStrom, 5, QString(), tnEvidence)); });
    RunGuarded([&] { w->OpenEvidence(w->FindStromIdEvidence(w->jvStrom, 6, QString(), tnEvidence)); });
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[0].text, QStringLiteral("Ceník zatím není k dispozici."));
    EXPECT_EQ(dialogs->requests()[0].icon, MB_ICONERROR);
    // Register 6 has no reason of its own and gets the general sentence, unlike register 5 above.
    EXPECT_EQ(dialogs->requests()[1].text, QStringLiteral("Evidence není přístupná"));
    EXPECT_TRUE(opened.isEmpty());

    // A group node runs the product's other registers with 0.
    w->OpenEvidence(w->jvStrom->topLevelItem(0));
    EXPECT_EQ(journal, QStringList{QStringLiteral("Other 0")});

    // Without the product database nothing opens.
    connected = false;
    // The connection is checked before the kind of node matters: the same group node that ran the
    // hook a moment ago now throws.
    EXPECT_THROW(w->OpenEvidence(w->jvStrom->topLevelItem(0)), EErrorMX);
    try {
        w->OpenSezn(1);
        FAIL();
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Žádná databáze není aktivní."));
    }
}

TEST_F(MainWindow, TheSameIdentityReusesItsPageAndAnotherFilterOpensAnother)
{
    // An id of -1 stands for no active register; it comes back when the last page is closed.
    EXPECT_EQ(w->AktivniEvidence().IdEvidence, -1);
    IHostedSezn *faktury = w->OpenSezn(1);
    ASSERT_TRUE(faktury);
    // The order is part of the test: the class is asked first, then the new list is initialised,
    // and its table is opened last.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("CanOpen 1 1"), QStringLiteral("fFakVydSezn Init"),
                                    QStringLiteral("fFakVydSezn OpenTableDefFiltr 0 1")}));
    EXPECT_EQ(faktury->CloseButton()->text(), QStringLiteral("Zavřít evidenci faktury vydané"));
    // The first page: no previous register yet.
    w->OpenSeznPredesla();
    EXPECT_EQ(opened, QStringList{QStringLiteral("fFakVydSezn")});

    IHostedSezn *vyroba = w->OpenSezn(2);
    // Asking for register 1 again returns the same list and makes it active, with register 2 as
    // the one before. OpenSeznPredesla therefore goes back to 2, and opened still holds two names.
    EXPECT_EQ(w->OpenSezn(1), faktury);
    EXPECT_EQ(w->AktivniSeznam(), faktury);
    w->OpenSeznPredesla();
    EXPECT_EQ(w->AktivniSeznam(), vyroba);
    EXPECT_EQ(opened.size(), 2);

    journal.clear();
    // A page is identified by the register together with the filter code, so register 1 with a
    // code is a different page from register 1 without one.
    IHostedSezn *podevidence = w->OpenSezn(TEvidenceIdentifikace{1, QStringLiteral("NEZAPL.")});
    EXPECT_NE(podevidence, faktury);
    EXPECT_TRUE(journal.contains(QStringLiteral("fFakVydSezn OpenTableFiltr NEZAPL. 1")));
    // The dot of the code NEZAPL. becomes an underscore in the page's object name, hence
    // ts_fFakVydSezn_NEZAPL_.
    EXPECT_EQ(pages(), (QStringList{QStringLiteral("ts_fFakVydSezn|FAKTURY\nVYDANÉ"), QStringLiteral("ts_fVyrobaSezn|VÝROBA"),
                                    QStringLiteral("ts_fFakVydSezn_NEZAPL_|")}));
    // A code of digits keeps them in the page's name.
    w->OpenSezn(TEvidenceIdentifikace{1, QStringLiteral("0001")});
    EXPECT_EQ(pages().last(), QStringLiteral("ts_fFakVydSezn_0001|"));
    // A list that refuses to open, and a register without a list.
    EXPECT_EQ(w->OpenSezn(7), nullptr);
    EXPECT_EQ(w->OpenSezn(6), nullptr);
    // Registers 1 and 2 and the two filtered pages of register 1. The refused register 7 and
    // register 6 without a class have added nothing.
    EXPECT_EQ(w->AdvOfficePager1->count(), 4);
}

TEST_F(MainWindow, AListThatFailsToOpenNamesItself)
{
    classes[3].Create = [this] {
        auto *l = new FakeHostedSezn(QStringLiteral("fDistributorSezn"), QStringLiteral("Distributoři"), &journal);
        // The function runs when the list opens its table, so the list already exists and has its
        // page when the error comes.
        l->openError = [] { throw Exception(QStringLiteral("Tabulka Distributor neexistuje")); };
        return l;
    };
    try {
        w->OpenSezn(3);
        FAIL();
    } catch (const Exception &e) {
        // The caption of the list is put before the original message, which stays whole on the
        // second line.
        EXPECT_EQ(e.message(), QStringLiteral("Chyba otevření evidence: Distributoři\r\nTabulka Distributor neexistuje"));
    }
    // A cancelled filter question leaves the page quietly.
    classes[4].Create = [this] {
        auto *l = new FakeHostedSezn(QStringLiteral("fVyrobnaSezn"), QStringLiteral("Výrobny"), &journal);
        l->openError = [] { Abort(); };
        return l;
    };
    // Abort raises the silent exception, and OpenSezn returns the list instead of passing the
    // exception on.
    EXPECT_NE(w->OpenSezn(4), nullptr);
    // Both pages are still there, the one of the list that failed and the one of the list that was
    // cancelled.
    EXPECT_EQ(w->AdvOfficePager1->count(), 2);
}

TEST_F(MainWindow, ClosingAListTakesItsPageAway)
{
    w->OpenSezn(1);
    IHostedSezn *vyroba = w->OpenSezn(2);
    EXPECT_TRUE(w->IsOnPage(vyroba->Form()));
    EXPECT_FALSE(w->IsOnlyVisiblePage(vyroba->Form()));
    // The index is the position of the tab, so 1 closes register 2.
    emit w->AdvOfficePager1->tabCloseRequested(1); // the tab's close button
    EXPECT_EQ(pages(), QStringList{QStringLiteral("ts_fFakVydSezn|FAKTURY\nVYDANÉ")});
    // The closed list has been freed by the window, and its page is gone with it. That is why
    // freeWindow deletes just the lists still found on pages.
    EXPECT_TRUE(journal.contains(QStringLiteral("fVyrobaSezn freed")));
    IHostedSezn *faktury = w->AktivniSeznam();
    ASSERT_TRUE(faktury);
    EXPECT_TRUE(w->IsOnlyVisiblePage(faktury->Form()));
    faktury->CloseButton()->click(); // the list's own close button
    EXPECT_EQ(w->AdvOfficePager1->count(), 0);
    EXPECT_EQ(w->AktivniEvidence().IdEvidence, -1);
}

TEST_F(MainWindow, PagesAreSavedAndRestoredInTheUsersIni)
{
    const QString sekce = QStringLiteral("fHlavniTest_1_2");
    EXPECT_EQ(w->SekceFormSezn(), sekce);
    // The fields novy and aktivni go to the section of this database, stary to the older section
    // named by the window alone. A null string means the key is not written at all, which differs
    // from writing an empty value.
    const struct {
        const char *name;
        QString novy;
        QString aktivni;
        QString stary;
        QStringList pages;
        QString active;
        bool defaults;
    } cases[] = {
        {"saved pages, duplicates and blanks dropped", QStringLiteral("2,; 3, ;2,;;"), QStringLiteral("3,"),
         QString(), {QStringLiteral("ts_fVyrobaSezn"), QStringLiteral("ts_fDistributorSezn")},
         QStringLiteral("ts_fDistributorSezn"), false},
        {"the old section", QString(), QString(), QStringLiteral("4,;1,"),
         {QStringLiteral("ts_fVyrobnaSezn"), QStringLiteral("ts_fFakVydSezn")}, QStringLiteral("ts_fFakVydSezn"), false},
        {"nothing saved", QStringLiteral(";;"), QString(), QStringLiteral("   "), {QStringLiteral("ts_fFakVydSezn")},
         QStringLiteral("ts_fFakVydSezn"), true},
    };
    // A saved page is the register's id, a comma and the filter code, closed by a semicolon. In
    // the first case "2,; 3, ;2,;;" gives 2 and 3: the spaces are trimmed, the second 2 is a
    // duplicate and the empty piece is dropped. The second case has no active page saved, and the
    // last one opened, register 1, stays active.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        newWindow();
        // The file is removed after the change of windows, so nothing written up to that point
        // reaches this case.
        QFile::remove(w->ini);
        {
            // The block ends this IniFile before the window reads the same file. Inside it the
            // name hides the fixture's function ini, which is used again further down.
            IniFile ini(w->ini);
            if (!c.novy.isNull()) ini.WriteString(sekce, QStringLiteral("FormSezn"), c.novy);
            if (!c.aktivni.isNull()) ini.WriteString(sekce, QStringLiteral("FormSezn_Aktivni"), c.aktivni);
            if (!c.stary.isNull()) ini.WriteString(QStringLiteral("fHlavniTest"), QStringLiteral("FormSezn"), c.stary);
        }
        journal.clear();
        w->RestoreFormSezn();
        QStringList names;
        for (int i = 0; i < w->AdvOfficePager1->count(); ++i) names << w->AdvOfficePager1->Page(i)->objectName();
        EXPECT_EQ(names, c.pages);
        EXPECT_EQ(w->AdvOfficePager1->ActivePage()->objectName(), c.active);
        EXPECT_EQ(journal.contains(QStringLiteral("OpenDefaultSezn")), c.defaults);
        // While restoring, lists ask no questions.
        for (const QString &line : journal)
            if (line.startsWith(QStringLiteral("CanOpen"))) {
                EXPECT_TRUE(line.endsWith(QStringLiteral(" 0"))) << line.toStdString();
            }
        EXPECT_FALSE(w->RestoringForm());
        if (!c.stary.isNull()) {
            EXPECT_EQ(ini(QStringLiteral("fHlavniTest"), QStringLiteral("FormSezn")), QString());
        }
    }

    // Saving writes the visible pages in their order and the active one.
    newWindow();
    w->OpenSezn(3);
    w->OpenSezn(TEvidenceIdentifikace{1, QStringLiteral("K;1")});
    // Opening register 3 again makes its page active but does not move it, so it is saved first in
    // the order and also as the active one.
    w->OpenSezn(3);
    w->SaveFormSettings();
    EXPECT_EQ(ini(sekce, QStringLiteral("FormSezn")), QStringLiteral("3,;1,K;1;"));
    EXPECT_EQ(ini(sekce, QStringLiteral("FormSezn_Aktivni")), QStringLiteral("3,"));
    // The window's state goes to the section without the database numbers, apart from the pages.
    EXPECT_NE(ini(QStringLiteral("fHlavniTest"), QStringLiteral("WindowState")), QStringLiteral("<none>"));

    // Without the product database the pages are neither restored nor saved.
    connected = false;
    // With the file gone, a missing key proves that this save wrote no pages.
    QFile::remove(w->ini);
    w->SaveFormSettings();
    EXPECT_EQ(ini(sekce, QStringLiteral("FormSezn")), QStringLiteral("<none>"));
    journal.clear();
    w->RestoreFormSezn();
    EXPECT_EQ(journal, QStringList{QStringLiteral("OnRestoreNoConnection")});
}

TEST_F(MainWindow, TheKeyboardMovesBetweenPagesAndReachesTheList)
{
    w->show();
    w->OpenSezn(1);
    w->OpenSezn(2);
    w->OpenSezn(3);
    journal.clear();
    // The third page is active, so Ctrl+Tab wraps round to index 0, and the step back wraps again
    // to index 2.
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w->AdvOfficePager1->currentIndex(), 0);
    // Qt reports Shift+Tab as Key_Backtab, so the way back has a key code of its own.
    key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->AdvOfficePager1->currentIndex(), 2);
    // A user's change of page moves the notification and remembers the page left.
    EXPECT_TRUE(journal.contains(QStringLiteral("fFakVydSezn CloseUpzn")));
    EXPECT_TRUE(journal.contains(QStringLiteral("fDistributorSezn ShowUpzn")));
    // The page left last was index 0, which shows register 1.
    EXPECT_EQ(w->PredchoziEvidence().IdEvidence, 1);

    journal.clear();
    key(Qt::Key_N, Qt::ControlModifier);
    key(Qt::Key_F2);
    key(Qt::Key_Left);
    // Esc with no menu item chosen yet only reaches the list.
    key(Qt::Key_Escape);
    // Ctrl+N runs the window's shortcut and still reaches the list's grid afterwards. Left has no
    // line here, so it is not passed to the grid in this way.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("Ctrl+N"), QStringLiteral("fDistributorSezn GridKey %1").arg(Qt::Key_N),
                                    QStringLiteral("fDistributorSezn GridKey %1").arg(Qt::Key_F2),
                                    QStringLiteral("fDistributorSezn GridKey %1").arg(Qt::Key_Escape)}));

    // Esc during the grid's incremental search only stops the search.
    LastMenuName = QStringLiteral("mKonec");
    static_cast<FakeHostedSezn *>(w->AktivniSeznam())->incSearch = true;
    journal.clear();
    key(Qt::Key_Escape);
    EXPECT_EQ(journal, QStringList{QStringLiteral("fDistributorSezn StopIncSearch")});
}

TEST_F(MainWindow, EscReopensTheMenuOnTheItemChosenLast)
{
    QMenu *system = w->MainMenu1->addMenu(QStringLiteral("Systém"));
    system->addAction(QStringLiteral("Záloha"))->setObjectName(QStringLiteral("mZaloha"));
    QMenu *tisky = w->MainMenu1->addMenu(QStringLiteral("Tisky"));
    tisky->addAction(QStringLiteral("Měsíční výkaz"))->setObjectName(QStringLiteral("mMesicni"));
    QMenu *ote = tisky->addMenu(QStringLiteral("OTE"));
    ote->addAction(QStringLiteral("Výkaz"))->setObjectName(QStringLiteral("mOteVykaz"));
    ote->addAction(QStringLiteral("Export"))->setObjectName(QStringLiteral("mOteExport"));
    w->ToolBarMX1->SetMenu(nullptr); // the menu grew after the window was made
    w->ToolBarMX1->SetMenu(w->MainMenu1);
    w->show();
    w->OpenSezn(1);
    LastMenuName = QStringLiteral("mOteExport");

    QString highlighted;
    // Looks at the open menu until the replayed keys have reached the item (a
    // busy machine replays slowly; five seconds at most), then closes it.
    QTimer poll;
    QElapsedTimer since;
    since.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Starts afresh at each tick, so the name of an item passed on the way is not kept; with
        // no menu open or no item chosen it is empty.
        highlighted = menu && menu->activeAction() ? menu->activeAction()->objectName() : QString();
        if (highlighted != QStringLiteral("mOteExport") && since.elapsed() < 5000) return;
        poll.stop();
        // Closing the popups one by one takes the submenu and the menu that opened it, so that the
        // handling of the key can end.
        w->ToolBarMX1->CancelMenu();
        while (QWidget *popup = QApplication::activePopupWidget()) popup->close();
    });
    poll.start(20);
    key(Qt::Key_Escape);
    EXPECT_EQ(highlighted, QStringLiteral("mOteExport"));
}

TEST_F(MainWindow, TheAdministratorsActiveRecordsText)
{
    // Three shapes of the text are covered: without records a sentence stands in for the table,
    // with records each line is the name, a tab and the count, and an error message takes the
    // place of both. The FormUrSeznList part appears where open lists are passed in.
    EXPECT_EQ(AktivniZaznamyText({}, QString(), {}), QStringLiteral("Aktivni zaznamy:\r\nNejsou žádné aktivní záznamy\r\n\r\n"));
    EXPECT_EQ(AktivniZaznamyText({{QStringLiteral("Výrobna"), 12}, {QStringLiteral("Faktura"), 7}}, QString(),
                                 {QStringLiteral("fVyrobnaSezn  Výrobny")}),
              QStringLiteral("Aktivni zaznamy:\r\nVýrobna\t12\r\nFaktura\t7\r\n\r\n\r\nFormUrSeznList:\r\nfVyrobnaSezn  Výrobny\r\n"));
    EXPECT_EQ(AktivniZaznamyText({}, QStringLiteral("Přístup odepřen"), {}), QStringLiteral("Aktivni zaznamy:\r\n\r\nPřístup odepřen"));
    // The menu shows only with the administrator switch and an administrator.
    EXPECT_FALSE(w->Admin1->menuAction()->isVisible());
}

// With two lists open the window shows both tabs, the open list's rows and
// the tree's registers whole, and the toolbar's captions fit.
TEST_F(MainWindow, TwoOpenListsShowWhole)
{
    // These lists get no journal, as this test looks at the screen and not at the calls. The
    // longer texts with diacritics give the column check something to measure.
    classes[1].Create = [] {
        return new FakeHostedSezn(QStringLiteral("fFakVydSezn"), QStringLiteral("Faktury vydané"), nullptr,
                                  {QStringLiteral("Číslo"), QStringLiteral("Výrobna"), QStringLiteral("Období"),
                                   QStringLiteral("Částka s DPH")},
                                  {{QStringLiteral("2024001"), QStringLiteral("FVE Dolní Věstonice"), QStringLiteral("leden 2024"), QStringLiteral("48 512,00 Kč")},
                                   {QStringLiteral("2024002"), QStringLiteral("MVE Žďár nad Sázavou"), QStringLiteral("leden 2024"), QStringLiteral("12 087,50 Kč")},
                                   {QStringLiteral("2024003"), QStringLiteral("FVE Dolní Věstonice"), QStringLiteral("únor 2024"), QStringLiteral("51 230,00 Kč")}});
    };
    classes[4].Create = [] {
        return new FakeHostedSezn(QStringLiteral("fVyrobnaSezn"), QStringLiteral("Výrobny"), nullptr,
                                  {QStringLiteral("Kód"), QStringLiteral("Název"), QStringLiteral("Druh"), QStringLiteral("Výkon kW")},
                                  {{QStringLiteral("01"), QStringLiteral("FVE Dolní Věstonice"), QStringLiteral("fotovoltaická"), QStringLiteral("49,5")},
                                   {QStringLiteral("02"), QStringLiteral("MVE Žďár nad Sázavou"), QStringLiteral("vodní"), QStringLiteral("120")}});
    };
    QMenu *system = w->MainMenu1->addMenu(QStringLiteral("&Systém"));
    system->addAction(QStringLiteral("Záloha"));
    w->MainMenu1->addMenu(QStringLiteral("&Tisky"));
    w->ToolBarMX1->SetMenu(nullptr); // the menu grew after the window was made
    w->ToolBarMX1->SetMenu(w->MainMenu1);
    w->setWindowTitle(QStringLiteral("PELVAR"));
    // A maximized window would not keep the size set on the next line, and the widths checked
    // below depend on that size.
    w->setWindowState(Qt::WindowNoState);
    w->resize(1100, 600);
    w->show();
    w->OpenSezn(1);
    w->OpenSezn(4);
    // Items under a collapsed node have an empty rectangle, which would spoil the measurements of
    // the tree.
    w->jvStrom->expandAll();
    // Lets the pending layout and paint events run before positions and sizes are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(pages(), (QStringList{QStringLiteral("ts_fFakVydSezn|FAKTURY\nVYDANÉ"), QStringLiteral("ts_fVyrobnaSezn|VÝROBNY")}));
    EXPECT_EQ(w->AdvOfficePager1->ActivePage()->objectName(), QStringLiteral("ts_fVyrobnaSezn"));
    // Each tab's caption, of one line or two, stands whole in its tab.
    const QTabBar &tabs = *w->AdvOfficePager1->tabBar();
    for (int i = 0; i < tabs.count(); ++i) {
        const QStringList lines = tabs.tabText(i).split(QLatin1Char('\n'));
        int widest = 0;
        // A caption of two lines needs the width of its longer line, but the height of both, which
        // is checked separately below.
        for (const QString &line : lines) widest = std::max(widest, tabs.fontMetrics().horizontalAdvance(line));
        const QRect tab = tabs.tabRect(i);
        EXPECT_LE(widest, tab.width()) << tabs.tabText(i).toStdString();
        EXPECT_LE(int(lines.size()) * tabs.fontMetrics().lineSpacing(), tab.height()) << tabs.tabText(i).toStdString();
        // A tab may be large enough and still be scrolled partly out of the bar, so its place is
        // checked as well.
        EXPECT_TRUE(tabs.rect().contains(tab)) << tabs.tabText(i).toStdString();
    }

    auto *list = static_cast<FakeHostedSezn *>(w->AdvOfficePager1->ActivePage()->GetFormUrSezn());
    auto *grid = qobject_cast<QTableView *>(list->Grid());
    ASSERT_TRUE(grid);
    EXPECT_TRUE(InsideWindow(*grid));
    for (int column = 0; column < grid->model()->columnCount(); ++column) EXPECT_TRUE(ColumnShownWhole(*grid, column));
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("MVE Žďár nad Sázavou"));

    // Every register of the tree on screen, its name whole beside its picture.
    QTreeWidget &tree = *w->jvStrom;
    EXPECT_TRUE(InsideWindow(tree));
    // The style leaves its focus margin plus one pixel on both sides of an item's text, hence the
    // factor of two.
    const int margin = 2 * (tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1);
    int items = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++items) {
        const QTreeWidgetItem &item = **it;
        const QRect rect = tree.visualItemRect(&item);
        EXPECT_TRUE(tree.viewport()->rect().contains(rect)) << item.text(0).toStdString();
        // Group nodes carry a bold font of their own, which is wider. Where an item has no font
        // set, the tree's font is the one it is drawn with.
        const QFont font = item.data(0, Qt::FontRole).isValid() ? item.font(0) : tree.font();
        const int icon = item.icon(0).isNull() ? 0 : tree.iconSize().width() + 4;
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(item.text(0)) + icon + margin, rect.width())
            << item.text(0).toStdString();
    }
    // Keeps the loop above from passing on a tree that has nothing in it.
    EXPECT_GT(items, 3);
    EXPECT_TRUE(CaptionsShownWhole(*w->ToolBarMX1));
    SaveScreenshot(*w, "main-window");
}

TEST_F(MainWindow, SubRegistersComeFromTheirSettings)
{
    // The invoices' saved filters (as the plants', agenda 42) in a real database.
    JetTestDb db;
    CreateFrameworkTables(db.db, "Pvr", {"Cis"});
    db.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev) VALUES (42, '0001', 'Nezaplacené')"));
    db.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev) VALUES (42, '0002', 'Zahraniční')"));
    ScopedServices<TUrServices> ur;
    // Any application asking for its default connection gets the test database, which is declared
    // earlier and so outlives this service override.
    ur->defaultPripojeni = [&db](TApl) { return db.pripojeni; };
    classes[1].ZaznamClass = &urtest::TVyrobnaFiltrClass::Instance();
    classes[3].IsRecordList = false; // not a record list: it has no sub-registers

    // The first star reaches through the unique_ptr and the second through the scoped holder, so
    // this changes the services already installed by SetUp. The window made there does not count;
    // newWindow below builds one that takes up the settings.
    TPodEvidenceNastaveni &nas = (**services).PodEvidence;
    QString stored;
    QStringList systemFilters{QStringLiteral("1:0001")};
    // Stands in for the stored settings: LoadXml reads it and SaveXml overwrites it, so the test
    // can see whether anything was saved.
    nas.LoadXml = [&] { return stored; };
    nas.SaveXml = [&](const QString &xml) { stored = xml; };
    nas.Defaults = {{1, QStringLiteral("Nezaplacené"), QStringLiteral("0001")}};
    nas.IsSystemFilter = [&](int id, const QString &kod) {
        // Register and code are joined with a colon, so the default of register 1 with the code
        // 0001 is looked up as "1:0001".
        return systemFilters.contains(QStringLiteral("%1:%2").arg(id).arg(kod));
    };
    // Nothing stored and every default filter is a system filter: the defaults.
    newWindow();
    EXPECT_TRUE(w->PanelNasPodevidence->isVisibleTo(w.get()));
    EXPECT_EQ(w->PodevidenceNazev(1, QStringLiteral("0001")), QStringLiteral("Nezaplacené"));
    // A default whose filter is gone: the stored (empty) list holds.
    systemFilters.clear();
    newWindow();
    EXPECT_TRUE(w->PodEvidence().empty());

    systemFilters = QStringList{QStringLiteral("1:0001")};
    newWindow();
    w->OpenSezn(TEvidenceIdentifikace{1, QStringLiteral("0001")});
    w->OpenSezn(2);
    const auto captions = [this] {
        QStringList out;
        for (int i = 0; i < w->AdvOfficePager1->count(); ++i) out << w->AdvOfficePager1->tabText(i);
        return out;
    };
    // A named sub-register shows its name as it was typed, while the page of a plain register has
    // its caption in capitals.
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Nezaplacené"), QStringLiteral("VÝROBA")}));

    // The dialog shows the list registers with their sub-registers; a new
    // sub-register of the invoices takes one of their saved filters.
    ScopedScriptedDialogs dialogs;
    // Filled by the first answer and used by the second, which runs while the settings dialog is
    // still open: Pridat opens the input panel from inside the first answer.
    TfNasPodevidenci *dlg = nullptr;
    QStringList tree, filtry;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        dlg = &dynamic_cast<TfNasPodevidenci &>(d);
        for (QTreeWidgetItemIterator it(dlg->tvEvidence); *it; ++it) {
            QString indent;
            // One space for each ancestor, so a sub-register two levels below its group starts
            // with two spaces in the expected list.
            for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent()) indent += QLatin1Char(' ');
            tree << indent + (*it)->text(0);
            // Pridat works from the current item, so the invoices have to be selected before it is
            // called.
            if ((*it)->text(0) == QStringLiteral("Faktury vydané")) dlg->tvEvidence->setCurrentItem(*it);
        }
        dlg->Pridat();
        dlg->btnUlozit->click();
    }));
    dialogs->push(ScriptedAnswer::Do([&](QDialog &panel) {
        for (int i = 0; i < dlg->cbFiltr->count(); ++i) filtry << dlg->cbFiltr->itemText(i);
        dlg->editNazev->setText(QStringLiteral("Zahraniční odběratelé"));
        // The filter is chosen by its code and not by its position, so the order of the saved
        // filters does not matter here.
        dlg->cbFiltr->setCurrentIndex(dlg->cbFiltr->findData(QStringLiteral("0002")));
        static_cast<TfInputPanelMX &>(panel).BtnOK->click();
    }));
    w->sbNasPodevidene->click();
    EXPECT_TRUE(dialogs->allAnswered());
    // Register 3 is missing because its class is not a record list, and 6 because it is no list at
    // all. Register 5, disabled and without a list class, is not offered either.
    EXPECT_EQ(tree, (QStringList{QStringLiteral("Doklady"), QStringLiteral(" Faktury vydané"),
                                 QStringLiteral("  Nezaplacené"), QStringLiteral(" Výroba"), QStringLiteral("Adresář"),
                                 QStringLiteral(" Výrobny"), QStringLiteral("Bez předka")}));
    EXPECT_EQ(filtry, (QStringList{QStringLiteral("<-->"), QStringLiteral("Nezaplacené"), QStringLiteral("Zahraniční")}));

    // Stored, shown in the tree; pages of sub-registers close.
    EXPECT_TRUE(stored.contains(QStringLiteral("KodFiltru=\"0002\""))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("KodFiltru=\"0001\""))) << stored.toStdString();
    EXPECT_EQ(w->PodEvidence().size(), 2u);
    EXPECT_EQ(w->PodevidenceNazev(1, QStringLiteral("0002")), QStringLiteral("Zahraniční odběratelé"));
    // Saving closed the page of the sub-register 0001 although that sub-register was kept; the
    // page of the plain register stays open.
    EXPECT_EQ(captions(), QStringList{QStringLiteral("VÝROBA")});

    // Closed without a change: nothing is stored again.
    w->OpenSezn(TEvidenceIdentifikace{1, QStringLiteral("0001")});
    // Emptied so that any new save would show. The count of two checked below also means that the
    // window kept its sub-registers and did not load this empty text.
    stored.clear();
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { dynamic_cast<TfNasPodevidenci &>(d).btnZavrit->click(); }));
    w->sbNasPodevidene->click();
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(w->PodEvidence().size(), 2u);
    // The sub-register was opened again after its page had been closed, so it now comes last, and
    // leaving the dialog without saving has not closed it.
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("VÝROBA"), QStringLiteral("Nezaplacené")}));
}
