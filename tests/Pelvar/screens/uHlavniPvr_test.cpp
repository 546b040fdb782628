/*
 * Tests the main window on a started application, from its menus, tree and caption to the
 * first-start wizard and the program update. The base fixture starts the application and opens the
 * window, with a counter put in the place of the real wizard unless a test asks for that one. A
 * second fixture adds a local HTTP server, a signing key and a program folder, so the update runs
 * from the version check to the script it leaves. Dialogs are modal, so their scripted answers
 * have to be queued before the action that opens them.
 */
#include "ControlsServices.h"
#include "StartFixture.h"

#include "Screenshot.h"
#include "uHlavniPvr.h"
#include "uListClassDataset.h"
#include "uUrClassDictionary.h"
#include "uPrvniSpusteni.h"
#include "uPvrAktualizaceProgramu.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uTabSpolUr.h"
#include "uTabZaklad.h"
#include "uUrVyrobce.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "Field.h"
#include "PvrSettingsFile.h"
#include "LocalTestServer.h"
#include "MemTable.h"
#include "TestSigningKey.h"
#include "uToolBarMX.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

// Starts the application for each test and owns the window. A test saves its plants first and
// calls otevrit afterwards, because the wizard's decision is made while the window is opening.
struct HlavniPvr : StartFixture {
    std::unique_ptr<TfHlavniPvr> hlavni;
    int pruvodce = 0;

    void SetUp() override
    {
        StartFixture::SetUp();
        // A failed start leaves TabPvr() null, which the next line turns into a fatal failure
        // before a test body can use it.
        InitAplikace(nullptr);
        ASSERT_NE(TabPvr(), nullptr);
    }
    void TearDown() override
    {
        // The window goes before the base fixture takes down what it was opened on. Resetting is
        // harmless when a test has already done it or never opened a window.
        hlavni.reset();
        StartFixture::TearDown();
    }
    // Stores one plant through its record class. The defaults are set first so that the code, name
    // and billing period written after them are kept, and Post writes the row.
    void ulozVyrobnu(const QString &kod, TVyuctovaciObdobi obdobi)
    {
        auto v = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), TabPvr()->GetPripojeni());
        v->SetDefaultValues();
        v->SetCislo(kod);
        v->SetStringValue(TVyrobna::iNazev, QStringLiteral("Výrobna ") + kod);
        v->SetIntegerValue(TVyrobna::iVyuctovaciObdobi, obdobi);
        v->Post();
    }
    // The window as the start-up makes it, shown, with its posted messages handled.
    TfHlavniPvr &otevrit(bool skutecnyPruvodce = false)
    {
        // The plants as a new start reads them.
        PvrModul()->mdVyrobny->SetActive(false);
        // Closing and opening the table reads the plants again, so those a test has just saved are
        // counted when the window decides about the wizard.
        PvrModul()->mdVyrobny->SetActive(true);
        hlavni = std::make_unique<TfHlavniPvr>();
        hlavni->FormCreate();
        hlavni->Init();
        if (!skutecnyPruvodce) hlavni->PrvniSpusteniWizard = [this] { ++pruvodce; };
        hlavni->show();
        // Two rounds, so that messages posted while the first one is handled are handled as well.
        QApplication::processEvents();
        QApplication::processEvents();
        return *hlavni;
    }
    void exec(const QString &sql) { ExecSQL(sql, TabPvr()->GetPripojeni().dbServer); }
};

TEST_F(HlavniPvr, TheWindowShowsTheRegistersMenusAndVersion)
{
    TfHlavniPvr &w = otevrit();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Pelvar"));
    EXPECT_EQ(w.jvStrom->topLevelItemCount(), 4);
    EXPECT_NE(w.FindStromIdEvidence(w.jvStrom, 4, QString(), tnEvidence), nullptr); // "Výrobny"
    QStringList menus;
    for (QAction *a : w.MainMenu1->actions()) menus << a->text();
    EXPECT_TRUE(menus.contains(QStringLiteral("Nastavení")));
    EXPECT_TRUE(menus.contains(QStringLiteral("Systém")));
    EXPECT_EQ(w.StatusVerze->text(), QStringLiteral("Verze: ") + GetAppVersion() + QLatin1Char(' '));
    EXPECT_EQ(pruvodce, 0); // no plant yet
}

// One plant and an empty Fak table are the condition for the wizard. The counter at exactly 1 also
// shows that opening does not start it twice.
TEST_F(HlavniPvr, FirstStartWizardRunsForOnePlantWithNothingBilled)
{
    ulozVyrobnu(QStringLiteral("01"), voMesicni);
    otevrit();
    EXPECT_EQ(pruvodce, 1);
}

TEST_F(HlavniPvr, TheFirstStartIsTheRealWizardAndTheAdminMenuRunsItAgain)
{
    ulozVyrobnu(QStringLiteral("01"), voMesicni);
    QString shown;
    // Queued before the window opens, because the real wizard comes up inside otevrit and would
    // wait there for an answer.
    dialogs->push(ScriptedAnswer::Do([&shown](QDialog &d) {
        // A cast to a reference throws if some other dialog comes first, so a wrong dialog cannot
        // pass for the wizard.
        auto &w = dynamic_cast<TfPrvniSpusteni &>(d);
        shown = w.labAktualniFazeQueloVer02->text();
        // Cancelling ends the wizard on its first page, so it leaves the producer unnamed for the
        // caption check below.
        w.btnStorno->click();
    }));
    TfHlavniPvr &w = otevrit(true);
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(shown, QStringLiteral("Úvod"));

    // From the menu, and the caption follows a producer renamed inside.
    MemTable &lokal = *PvrModul()->mdParSys_Lokal;
    // Replaces the real wizard by one that renames the producer, as a user could do inside it. The
    // counter was not touched by the opening above, so the menu's call brings it to 1.
    w.PrvniSpusteniWizard = [&] {
        ++pruvodce;
        lokal.Edit();
        lokal.FieldByName(QStringLiteral("firma_nazev"))->SetValue(Variant(QStringLiteral("Mlýn Pod Skalou")));
        lokal.Post();
    };
    w.mPruvodce->trigger();
    EXPECT_EQ(pruvodce, 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Pelvar Mlýn Pod Skalou"));
}

TEST_F(HlavniPvr, TheAdminMenuListsTheRecordClassesWithTheirTables)
{
    // Set before the window is made, because the admin menu item is enabled according to the
    // program's arguments.
    SetProgramArguments({QStringLiteral("admin")});
    TfHlavniPvr &w = otevrit();
    ASSERT_TRUE(w.mAdminListClassDataSet->isEnabled());
    QStringList radky;
    dialogs->push(ScriptedAnswer::Do([&radky](QDialog &d) {
        auto &list = dynamic_cast<TfListClassDataset &>(d);
        EXPECT_EQ(list.windowTitle(), QStringLiteral("UrClassDataSets"));
        SaveScreenshot(list, QStringLiteral("seznam_trid_zaznamu"));
        TAdoMD &md = *list.AdoMd();
        // Collects each row as class/table/owner, for example TVyrobna/mdVyrobny/TabUr, so that
        // one string comparison checks the three columns together.
        for (md.First(); !md.Eof(); md.Next())
            radky << md.FieldByName(QStringLiteral("ClassName"))->AsString() + QLatin1Char('/') +
                         md.FieldByName(QStringLiteral("DataSetName"))->AsString() + QLatin1Char('/') +
                         md.FieldByName(QStringLiteral("DataSetOwner"))->AsString();
        list.close();
    }));
    w.mAdminListClassDataSet->trigger();
    // Fatal, because first() below must not be called on an empty list if the dialog never opened.
    ASSERT_TRUE(dialogs->allAnswered()) << otazky();
    // One row per class bound to a memory table, in the order the tables were
    // bound: the shared data module, made first at start, before the product's.
    EXPECT_EQ(radky.size(), UrClassDictionary()->Count());
    EXPECT_TRUE(radky.first().endsWith(QStringLiteral("/TabSpolUr"))) << radky.join(u',').toStdString();
    EXPECT_TRUE(radky.contains(QStringLiteral("TUziv/mdUziv/TabSpolUr"))) << radky.join(u',').toStdString();
    EXPECT_TRUE(radky.contains(QStringLiteral("TVyrobna/mdVyrobny/TabUr"))) << radky.join(u',').toStdString();
    EXPECT_TRUE(radky.contains(QStringLiteral("TCisRadaPvr/mdCisRady/TabUr"))) << radky.join(u',').toStdString();
}

// Checks the two reasons against the wizard one at a time: first one plant with an invoice, then
// two plants without any.
TEST_F(HlavniPvr, FirstStartWizardStaysAwayOnceBilledOrWithTwoPlants)
{
    ulozVyrobnu(QStringLiteral("01"), voMesicni);
    exec(QStringLiteral("INSERT INTO Fak (Cislo, KodVyrobny) VALUES ('2024/0001', '01')"));
    otevrit();
    EXPECT_EQ(pruvodce, 0);
    // The first window is closed before the data changes, so the second opening decides afresh.
    hlavni.reset();

    ulozVyrobnu(QStringLiteral("02"), voRocni);
    // With the invoice gone, the second plant is the one reason left for the wizard to stay away.
    exec(QStringLiteral("DELETE FROM Fak"));
    otevrit();
    EXPECT_EQ(pruvodce, 0);
}

TEST_F(HlavniPvr, PrintedRegistersOnlyTellWhereToPrint)
{
    TfHlavniPvr &w = otevrit();
    dialogs->push(ScriptedAnswer::Press(0));
    // Node 5 is a register that has no list of its own to open; the user gets a message saying
    // where to print instead.
    w.OpenEvidence(w.FindStromIdEvidence(w.jvStrom, 5, QString(), tnEvidence));
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_TRUE(dialogs->requests()[0].text.contains(QStringLiteral("Fakturu vytiskněte v seznamu faktur.")));
}

TEST_F(HlavniPvr, AFolderThatCannotBeWrittenIsNamedInTheWarning)
{
    EXPECT_TRUE(TfHlavniPvr::VarovaniAdresare(root).isEmpty());
    // A plain file now has the name that the path below uses as a folder. Nothing can be created
    // under it, whatever rights the user running the test has.
    QFile soubor(root + QStringLiteral("soubor"));
    ASSERT_TRUE(soubor.open(QIODevice::WriteOnly));
    soubor.close();
    const QString jinam = root + QStringLiteral("soubor/Pelvar/");
    const QString text = TfHlavniPvr::VarovaniAdresare(jinam);
    EXPECT_TRUE(text.contains(jinam)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("nelze zapisovat")));
}

// The update as the product makes it, with a program folder of the test's own.
class TTestPvrAktualizace : public TPvrAktualizaceProgramu {
public:
    // Redirects the update to the given folder, so the backup and the script are written there and
    // not beside the running test program.
    explicit TTestPvrAktualizace(QString program) : m_program(std::move(program)) {}
    QString GetAdresarProgramu() const override { return m_program; }

private:
    QString m_program;
};

// The maker's server on 127.0.0.1 with a newer version and a package signed by
// a key the settings name; the script the update leaves is recorded, not run.
struct HlavniPvrAktualizace : HlavniPvr {
    LocalTestServer server{LocalTestServer::Kind::Http};
    TestSigningKey key;
    QString program;
    QStringList spustene;
    // Both the uploaded package and its signature are made from these bytes, so they match until a
    // test replaces one of them.
    const QByteArray balik = "the new version";

    void SetUp() override
    {
        HlavniPvr::SetUp();
        program = root + QStringLiteral("program/");
        QDir().mkpath(program);
        // Stands for the installed program, so the update has a file in the folder to back up.
        QFile exe(program + QStringLiteral("Pelvar"));
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.write("the installed version");
        exe.close();
        // The settings name the public half of the key that signs the package below, which makes
        // the signature valid by default.
        WritePvrSettings({{"AktualizaceKlic", key.publicBase64()}, {"WebServer", server.url()}});
        server.put(QStringLiteral("Pelvar/download/info.txt"), "ver=99.0.0.0\r\n");
        server.put(QStringLiteral("Pelvar/download/SetupPelvar.tar.gz"), balik);
        server.put(QStringLiteral("Pelvar/download/SetupPelvar.tar.gz.sig"), key.sign(balik));
        shell->vyrobce = [this] {
            TUrVyrobce v;
            // The last character of the server's address is cut off here, while the WebServer
            // setting above keeps the address whole.
            v.PodporaServer = server.url().chopped(1);
            return v;
        };
        // The script's name is noted instead of the script being run, so a test can compare what
        // would have been started.
        records->runUpdateScript = [this](const QString &fileName) { spustene << fileName; };
    }
    void TearDown() override
    {
        HlavniPvr::TearDown();
        // The flag outlives the window, and a finished update leaves it false. Setting it back
        // keeps that from reaching the next test.
        SetNormalniUkonceni(true);
    }
    TfHlavniPvr &otevritOkno()
    {
        TfHlavniPvr &w = otevrit();
        // The window asks this factory for an update object when the update is started, so
        // replacing it after the window has opened is early enough.
        w.AktualizaceProgramuClass = [this] { return std::make_unique<TTestPvrAktualizace>(program); };
        return w;
    }
    // Finds the side button by its caption. The result is null when there is none, so the caller
    // checks it before use.
    QPushButton *tlacitko(TfHlavniPvr &w)
    {
        for (QPushButton *b : w.SideButtons)
            if (b->text() == QStringLiteral("Aktualizace programu")) return b;
        return nullptr;
    }
};

// Follows a successful update to its end. Exactly two dialogs are expected, the offer and the
// notice, so a question about leaving the program would show as a third.
TEST_F(HlavniPvrAktualizace, APreparedUpdateEndsTheProgramWithoutTheExitQuestion)
{
    TfHlavniPvr &w = otevritOkno();
    QPushButton *b = tlacitko(w);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled());
    dialogs->push(ScriptedAnswer::Press(0)); // install the newer version
    dialogs->push(ScriptedAnswer::Press(0)); // the program ends
    b->click();
    QApplication::processEvents();

    // Fatal, because the two requests are read by index right below.
    ASSERT_EQ(dialogs->requests().size(), 2) << otazky();
    EXPECT_TRUE(dialogs->requests()[0].text.startsWith(QStringLiteral("Chcete nainstalovat novější verzi číslo 99.0.0.0.")));
    EXPECT_EQ(dialogs->requests()[1].text, QStringLiteral("Nyní bude provedena aktualizace. Program se ukončí."));
    EXPECT_FALSE(w.isVisible());
    // The exit is marked as not normal and the database is already closed, although the
    // application itself has not been ended yet.
    EXPECT_FALSE(NormalniUkonceni());
    EXPECT_FALSE(TabPvr()->GetPripojeni().FActive);
    const QString skript = program + QStringLiteral("Aktualizace.sh");
    EXPECT_EQ(TabSpolUr()->FileNameAktualizaceBat(), skript);
    EXPECT_TRUE(QFile::exists(program + QStringLiteral("Zaloha_") + GetAppVersion() + QStringLiteral("/Apl.zip")));

    // The end of the program runs the script.
    hlavni.reset();
    // The script runs here and not at the click: its name is kept in the shared module until the
    // application ends.
    UkonciAplikaci();
    EXPECT_EQ(spustene, QStringList{skript});
}

TEST_F(HlavniPvrAktualizace, AFailedUpdateLeavesTheProgramRunning)
{
    TfHlavniPvr &w = otevritOkno();
    // A second key whose public half the settings never name. Its signatures are well formed but
    // belong to somebody else.
    const TestSigningKey cizi;
    struct Case {
        const char *name;
        std::function<void()> priprava;
        QString chyba;
    };
    // The changes add up, since the server and settings are not restored between cases. The
    // foreign signature is still there when the key is removed, and both are still wrong when the
    // package disappears, so the expected texts also show which check comes first.
    const Case cases[] = {
        {"a package signed by another key",
         [&] { server.put(QStringLiteral("Pelvar/download/SetupPelvar.tar.gz.sig"), cizi.sign(balik)); },
         QStringLiteral("nemá platný podpis výrobce")},
        {"no signing key in the settings", [] { WritePvrSettings({{"AktualizaceKlic", QString()}}); },
         QStringLiteral("Program nemá klíč k ověření podpisu.")},
        {"the package is missing on the server",
         [&] { QFile::remove(server.root() + QStringLiteral("/Pelvar/download/SetupPelvar.tar.gz")); },
         QStringLiteral("Odkaz na data neexistuje")},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.priprava();
        dialogs->push(ScriptedAnswer::Press(0)); // install the newer version
        // The capture is evaluated when the answer is made, once per case, so the pictures are
        // numbered 1 to 3.
        dialogs->push(ScriptedAnswer::Do(
            [n = ++i](QDialog &d) { SaveScreenshot(d, QStringLiteral("rucni_aktualizace_%1").arg(n)); }));
        dialogs->push(ScriptedAnswer::Esc()); // no manual download
        w.mAktualizace->trigger();
        QApplication::processEvents();

        EXPECT_TRUE(dialogs->allAnswered()) << otazky();
        ASSERT_FALSE(dialogs->requests().isEmpty());
        EXPECT_EQ(dialogs->requests().last().title, QStringLiteral("Ruční aktualizace"));
        EXPECT_TRUE(dialogs->requests().last().text.contains(c.chyba)) << dialogs->requests().last().text.toStdString();
        // After a failure the program has to be fully usable: window shown, toolbar enabled,
        // database open, and no script waiting for the end of the program.
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.ToolBarMX1->isEnabled());
        EXPECT_TRUE(NormalniUkonceni());
        EXPECT_TRUE(TabPvr()->GetPripojeni().FActive);
        EXPECT_TRUE(TabSpolUr()->FileNameAktualizaceBat().isEmpty());
    }
}

TEST_F(HlavniPvrAktualizace, TheChosenManualDownloadAlsoEndsTheProgram)
{
    TfHlavniPvr &w = otevritOkno();
    // A temporary key signs the package, so the check fails and the manual download is offered.
    server.put(QStringLiteral("Pelvar/download/SetupPelvar.tar.gz.sig"), TestSigningKey().sign(balik));
    QList<QUrl> otevrene;
    // Replaces the desktop services for this test, so the address is recorded and no browser
    // opens.
    ScopedServices<TControlsServices> plocha;
    // The comma expression notes the address and then returns true, telling the caller that it was
    // opened.
    plocha->openUrl = [&](const QUrl &u) { return otevrene << u, true; };
    for (int i = 0; i < 4; ++i) dialogs->push(ScriptedAnswer::Press(0)); // yes, "Stažení balíčku", two notices
    w.mAktualizace->trigger();
    QApplication::processEvents();

    ASSERT_EQ(dialogs->requests().size(), 4) << otazky();
    EXPECT_EQ(dialogs->requests()[3].text, QStringLiteral("Program se ukončí"));
    EXPECT_EQ(otevrene, QList<QUrl>{QUrl(server.url(QStringLiteral("Pelvar/download/SetupPelvar.tar.gz")))});
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(NormalniUkonceni());
    // The program ends for the manual installation, but no script is left behind, because the
    // package was never accepted.
    EXPECT_TRUE(TabSpolUr()->FileNameAktualizaceBat().isEmpty());
}

} // namespace

