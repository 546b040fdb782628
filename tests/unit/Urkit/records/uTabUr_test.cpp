/*
 * Runs the application's database module through whole lives, from opening its database to its
 * end, and checks what it leaves in the database, the lock files, the log and the ini file.
 * start() builds the module and tabUr owns it; tabUr.reset() ends it, so a later start() in the
 * same test finds just what was stored. The visible side is replaced by hooks in services and by a
 * recording shell, whose calls, boxes and log text the tests compare. A hook or preset that
 * concerns the opening must be in place before start() gets that far.
 */
#include "TabUrFixture.h"

#include "FileUtilsMX.h"
#include "Format.h"
#include "IniFile.h"
#include "ScopeGuard.h"
#include "SysUtilsMX.h"
#include "uUrLockFiles.h"
#include "uUrRefreshEvent.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QRegularExpression>

namespace {

using namespace taburtest;

using TabUrModul = TabUrFixture;

// A file that cannot be opened yields a null string, which compares equal to an empty one, so
// callers cannot tell a missing file from an empty file.
QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Replaces whatever the file held. A failed ASSERT leaves just this function, not the calling
// test; the content is flushed and the file closed when f goes out of scope.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST_F(TabUrModul, StartOpensTheDatabaseAndMakesTheNewUsersSettingsRow)
{
    TTabUrTest &m = start();
    EXPECT_EQ(TabUr(), &m);
    EXPECT_TRUE(QFile::exists(pvrFile()));
    EXPECT_TRUE(m.GetPripojeni().FActive);
    EXPECT_TRUE(UrServiceWrapper()->HasLockFile());
    EXPECT_EQ(TTabZaklad::GetcVerDb(13, &m.dbServer), 1);
    EXPECT_TRUE(m.mdVyrobna->Active());
    EXPECT_EQ(m.GetIniApp(), root + QStringLiteral("ini/") + AplKod(aplPelvar) + QStringLiteral("App.ini"));
    // The new user's settings row, named after the user, saved; one empty parameter row.
    ASSERT_TRUE(m.mdCisUzivNasT->Locate(QStringLiteral("Kod"), Variant(QStringLiteral("adm"))));
    EXPECT_EQ(m.mdCisUzivNasT->FieldByName(QStringLiteral("Nazev"))->AsString(), qs("Správce"));
    // Read with SQL past the dataset, because a row that was appended but not written would
    // satisfy the checks above as well.
    EXPECT_EQ(VarToStr(urValue(QStringLiteral("SELECT Nazev FROM Cis WHERE TypAg = 2 AND Kod = 'adm'"))), qs("Správce"));
    EXPECT_EQ(m.mdParSys_User->RecordCount(), 1);
    EXPECT_EQ(m.mdParSys_Lokal->RecordCount(), 1);
    // A finished start leaves none of these flags set. LockEvent matters most: a row entered while
    // it is on gets no edit record and cannot be saved.
    EXPECT_FALSE(m.Initializing());
    EXPECT_FALSE(m.ApplicationStarting());
    EXPECT_FALSE(m.LockEvent());
    EXPECT_NE(VPClass(), nullptr);
    EXPECT_FALSE(m.AplNeniVIni());
    // Set after the start, so the result shows that the module asks the shell at the time of the
    // call. The recorded call carries database 1 and application 6, the same 6 that aplPelvar puts
    // at the front of series codes such as 6;12;3;0001.
    shell.datumPosledniZalohy = 45000;
    EXPECT_EQ(m.GetDatumPosledniZalohy(), 45000);
    EXPECT_EQ(shell.calls.last(), QStringLiteral("GetDatumPosledniZalohy 1 6 ") + root + QStringLiteral("Zaloha/"));

    // Settings saved in one run are there in the next.
    m.mdParSys_Lokal->Edit();
    m.mdParSys_Lokal->FieldByName(QStringLiteral("firma_ic"))->SetAsString(QStringLiteral("12345678"));
    m.mdParSys_Lokal->Post();
    tabUr.reset();
    EXPECT_EQ(TabUr(), nullptr);
    EXPECT_FALSE(UrServiceWrapper()->HasLockFile());
    TTabUrTest &again = start();
    EXPECT_EQ(again.mdParSys_Lokal->FieldByName(QStringLiteral("firma_ic"))->AsString(), QStringLiteral("12345678"));
    // One row, not two: the second start finds the settings row of the same user and adds no
    // other.
    EXPECT_EQ(again.mdCisUzivNasT->RecordCount(), 1);
}

TEST_F(TabUrModul, DatabaseHeldExclusivelyStopsTheStartNamingTheFile)
{
    startSpol();
    // The file has to exist before the exclusive connection can hold it. That connection stays
    // open to the end of the test, so the start meets a database it may not open.
    ASSERT_TRUE(ZalozitDatabaziZeSablony(pvrConnStr(), tdMSJet, aplPelvar));
    TAdoConnectionMX exclusive;
    exclusive.SetConnectionString(pvrConnStr() + QStringLiteral("Mode=Share Exclusive;"));
    exclusive.Open();
    EXPECT_EQ(errorOfInit(), UrTextNelzeSePrihlasit + QStringLiteral("\r\n\r\n") + pvrFile());
    // A failed start must not leave a lock file, as the next start would take it for the trace of
    // an ended instance.
    EXPECT_FALSE(UrServiceWrapper()->HasLockFile());
}

// The check runs before this instance's own lock file exists: that file
// would count as a live user of the database and forbid the repair.
TEST_F(TabUrModul, ALockFileLeftByAnEndedInstanceGetsTheDatabaseRepairedAtStart)
{
    startSpol();
    ASSERT_TRUE(ZalozitDatabaziZeSablony(pvrConnStr(), tdMSJet, aplPelvar));
    const QString stale = LockFileName(uloziste.LockDirOverride, 1, aplPelvar, 1, QStringLiteral("eva"));
    // writeFile closes the file again, so nothing holds it open, just as after an instance that
    // ended without removing its lock.
    writeFile(stale, QByteArray());
    TTabUrTest &m = start();
    EXPECT_TRUE(logText().contains(qs("Úspěšně proběhl repair databáze Pvr_01_0001.mdb"))) << logText().toStdString();
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_FALSE(UrServiceWrapper()->RepairSeNezdaril(false));
    EXPECT_TRUE(m.GetPripojeni().FActive);
    // A salvage there gets the template of the file's own database as its reference structure.
    const auto &options = UrServiceWrapper()->Hooks().RepairOptions;
    ASSERT_TRUE(options);
    // The flag picks the database: false asks for the product's options, true for the shared
    // database's. Mixing them up would give a salvage the wrong table structure.
    for (const TApl apl : {aplPelvar, aplSpol}) {
        const QString reference = options(apl == aplSpol).referenceDatabase();
        EXPECT_EQ(QFileInfo(reference).fileName(), UrServiceClass().GetAplDatabase(apl) + QStringLiteral(".mdb"));
        EXPECT_TRUE(QFileInfo::exists(reference)) << reference.toStdString();
    }
}

TEST_F(TabUrModul, FailingUpgradeIsReportedAndTheStartGoesOnWithoutTheDatabase)
{
    QStringList reported;
    (**services).showExceptionDialog = [&](Exception &e, uint64_t) {
        reported << e.message();
        return QString();
    };
    // The callback runs on the new module before it opens its database, so the upgrade already
    // finds the error to fail with.
    TTabUrTest &m = start([](TTabUrTest &t) { t.chybaUpravy = QStringLiteral("krok 3 selhal"); });
    EXPECT_EQ(reported, QStringList{QStringLiteral("krok 3 selhal")});
    EXPECT_TRUE(logText().contains(QStringLiteral("krok 3 selhal")));
    EXPECT_FALSE(m.GetPripojeni().FActive);
    EXPECT_FALSE(m.mdVyrobna->Active());
    EXPECT_EQ(UrServiceWrapper()->GetIdPoslZmeny(false), 0);
    // The settings still load from the database as it is.
    EXPECT_TRUE(m.mdCisNasT->Active());
    EXPECT_EQ(m.mdParSys_Lokal->RecordCount(), 1);
    // The failure path has to clear the flags too, or the module would stay in its starting state
    // for the rest of the run.
    EXPECT_FALSE(m.Initializing());
    EXPECT_FALSE(m.LockEvent());
}

TEST_F(TabUrModul, LittleFreeSpaceBesideTheDatabaseIsWarnedOf)
{
    // The two values sit on both sides of the limit: 99 MB free is warned of, 100 MB is not.
    for (const auto &[volno, varovani] : {std::pair{99, true}, std::pair{100, false}}) {
        boxes.clear();
        start([volno = volno](TTabUrTest &t) { t.volneMistoMB = volno; });
        EXPECT_EQ(boxes.contains(QStringLiteral("48:") + Format(UrTextMaloMista, {volno})), varovani) << volno;
        // Searching by a fragment as well catches a repeated warning at 99 MB, and at 100 MB one
        // with another number or prefix.
        EXPECT_EQ(boxes.filter(QStringLiteral("volného místa")).size(), varovani ? 1 : 0) << volno;
        tabUr.reset();
    }
}

TEST_F(TabUrModul, RefreshMessagesGoToTheDatabaseOfTheirApplication)
{
    start();
    TUrServiceWrapper &w = *UrServiceWrapper();
    std::vector<bool> polls;
    w.Hooks().Poll = [&](TUrPollArgs &args) { polls.push_back(args.Spol); };
    // wParam names the application and just its low byte counts: 0x100 + aplPelvar polls like
    // aplPelvar. aplSpol gives true, aplPelvar false, and 3 fits neither, so nothing is polled.
    // With automatic refresh off, lParam 0 is held back while lParam 1 forces the poll.
    const struct {
        int wParam, lParam;
        bool autoRefresh;
        std::vector<bool> polls;
    } cases[] = {
        {aplSpol, 0, true, {true}},        {aplPelvar, 0, true, {false}},  {3, 0, true, {}},
        {aplPelvar, 0, false, {}},         {aplPelvar, 1, false, {false}}, {0x100 + aplPelvar, 0, true, {false}},
    };
    for (const auto &c : cases) {
        polls.clear();
        shell.calls.clear();
        w.SetAutoRefresh(c.autoRefresh);
        // postEvent takes ownership of the event, so it is not deleted here; sendPostedEvents
        // delivers it before the checks without an event loop.
        QCoreApplication::postEvent(app.get(), new TUrMessageEvent(WM_UR_REFRESH, c.wParam, c.lParam));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(polls, c.polls) << c.wParam << ' ' << c.lParam;
        EXPECT_EQ(shell.calls, QStringList{QStringLiteral("PendingRefresh")}) << c.wParam;
    }
    // Of the six messages just the one with wParam 3 is foreign; one held back by the switched-off
    // automatic refresh must not be logged as such.
    EXPECT_EQ(logText().count(qs("Přišel refresh pro jinou aplikaci!")), 1);

    // The re-login message does nothing; locked application events are ignored.
    polls.clear();
    shell.calls.clear();
    // Automatic refresh is on and lParam is 1, so the lock on events is the one thing that can
    // keep the poll away.
    w.SetAutoRefresh(true);
    tabUr->SetLockApplicationEvents(true);
    for (const int msg : {WM_UR_RELOGIN, WM_UR_REFRESH})
        QCoreApplication::postEvent(app.get(), new TUrMessageEvent(msg, aplPelvar, 1));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(polls.empty());
    EXPECT_TRUE(shell.calls.isEmpty());
    // The refresh that came meanwhile is not lost.
    tabUr->SetLockApplicationEvents(false);
    QCoreApplication::sendPostedEvents();
    // Two messages were posted under the lock but a single poll follows, for the product's
    // database: the re-login adds none.
    EXPECT_EQ(polls, std::vector<bool>{false});
}

TEST_F(TabUrModul, ApplicationEventsReachTheVisualLayer)
{
    start();
    QStringList calls;
    TUrServices &s = **services;
    s.runCalculator = [&] { calls << QStringLiteral("calculator"); };
    s.hideAutocomplete = [&] { calls << QStringLiteral("autocomplete"); };
    s.hideBalloonHint = [&] { calls << QStringLiteral("hint"); };
    s.activeControlNames = [] { return QStringList{QStringLiteral("fHlavni"), QStringLiteral("edNazev"), QStringLiteral("TfHlavni")}; };
    const auto key = [this](int k, Qt::KeyboardModifiers m) {
        QKeyEvent e(QEvent::KeyPress, k, m);
        QCoreApplication::sendEvent(app.get(), &e);
    };
    key(Qt::Key_K, Qt::ControlModifier);
    key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    key(Qt::Key_K, Qt::NoModifier);
    key(Qt::Key_A, Qt::ControlModifier); // select all, as usual, without the admin switch
    SetProgramArguments({QStringLiteral("admin")});
    // The program arguments outlive the test, so the guard clears them however it ends; otherwise
    // later tests would run with the admin switch.
    auto restore = qScopeGuard([] { SetProgramArguments({}); });
    key(Qt::Key_A, Qt::ControlModifier);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(app.get(), &deactivate);
    QEvent unblocked(QEvent::WindowUnblocked);
    QCoreApplication::sendEvent(app.get(), &unblocked);
    // Ctrl+K and Ctrl with the keypad plus give the two calculator entries, plain K gives none.
    // The other two follow from the deactivation and from the window being unblocked.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("calculator"), QStringLiteral("calculator"), QStringLiteral("autocomplete"),
                                  QStringLiteral("hint")}));
    // Ctrl+A was pressed twice but there is one box: the first press came before the admin
    // argument was set.
    EXPECT_EQ(boxes, QStringList{qs("0:Aktivní prvek: fHlavni.edNazev\r\nAktivní class formuláře: TfHlavni")});
}

TEST_F(TabUrModul, NamedTransactionsAreTimedAtTheDebugLevel)
{
    start();
    const QString file = root + QStringLiteral("tmp/UrLogTrans.txt");
    const auto run = [this](const QString &name, bool commit) {
        tabUr->dbServer.BeginTrans(name);
        if (commit)
            tabUr->dbServer.CommitTrans();
        else
            tabUr->dbServer.RollbackTrans();
        EXPECT_TRUE(tabUr->dbServer.NazevTrans().isEmpty());
    };
    run(QStringLiteral("Post TVyrobna"), true);
    // At the normal severity no file is made, so the two lines expected below come from the two
    // runs after the change to debug.
    EXPECT_FALSE(QFile::exists(file));

    TLogMX::instance().SetMinimumSeverity(lsDebug);
    run(QStringLiteral("Post TVyrobna"), true);
    run(QStringLiteral("TZaznam.Delete TVyrobna"), false);
    const QStringList lines = fileText(file).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << fileText(file).toStdString();
    EXPECT_TRUE(lines[2].isEmpty());
    // Accepts either decimal separator, up to three blanks of padding and exactly five decimals.
    const QString seconds = QStringLiteral(R"(\t {0,3}\d+[,.]\d{5}\t$)");
    // The columns have fixed widths. "Post TVyrobna" has 13 characters and 27 blanks,
    // "TZaznam.Delete TVyrobna" 23 and 17, both 40 together; the user "adm" with 7 blanks fills
    // 10; "Commit" gets two blanks to be as long as "RollBack".
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{8} \d{4}\tPost TVyrobna {27}\tadm {7}\tCommit  )") + seconds)
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{8} \d{4}\tTZaznam\.Delete TVyrobna {17}\tadm {7}\tRollBack)") + seconds)
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
}

// A backup form that writes its archive and side file into the folder it is
// given, or fails as told, leaving the last backup as it was.
class ZalohaShell : public FakeUrShellServices {
public:
    QString Backup(int cDB, TApl apl, const QString &nazevDatabaze, const QString &dirDst, bool prepsatZalohu, int cVerDB,
                   bool autZaloha) override
    {
        // The base class records the call first, so a backup that then fails is counted in calls
        // too.
        FakeUrShellServices::Backup(cDB, apl, nazevDatabaze, dirDst, prepsatZalohu, cVerDB, autZaloha);
        // Thrown before anything is written, which is what leaves the earlier archive untouched.
        if (!chyba.isEmpty()) {
            if (chybaMX) throw EErrorMX(chyba);
            throw Exception(chyba);
        }
        const QString zip = dirDst + QStringLiteral("Pvr_01_0001.mdb.zip");
        writeFile(zip, "nova");
        writeFile(zip + QStringLiteral(".info"), "Date=nova");
        return zip;
    }
    // Text of the error to throw; while it is empty the backup succeeds. chybaMX chooses between
    // the two exception types.
    QString chyba;
    bool chybaMX = false;
};

// The backup at the module's end: a failure is logged, remembered and shown
// at the next start, then forgotten.
TEST_F(TabUrModul, ExitBackupFailureIsToldAtTheNextStart)
{
    ZalohaShell zaloha;
    // Declared after zaloha and so destroyed before it: the hook points back to the previous shell
    // before the object it returned is gone.
    const auto shellBack = OnScopeExit([this, previous = (**services).shell] { (**services).shell = previous; });
    (**services).shell = [&zaloha] { return &zaloha; };
    const QString dir = root + QStringLiteral("Zaloha/");
    const QString zip = dir + QStringLiteral("Pvr_01_0001.mdb.zip");
    const QString ini = root + QStringLiteral("ini/IniAppLoc_adm.ini");
    const auto chybaVIni = [&] { return IniFile(ini).ReadString(QStringLiteral("Ukonceni"), QStringLiteral("ChybaUkonceniSeZalohou"), QString()); };
    // Both exception types are remembered alike. An ini value has to fit on one line, so the line
    // break in the first text is stored as a comma and a blank. In the success case the new
    // archive replaces "stara" and nothing is written to the ini file.
    const struct {
        const char *chyba;
        bool chybaMX;
        const char *obsah;
        const char *zapsano;
    } cases[] = {
        {"Disk je plný\r\nZkuste jiný disk", false, "stara", "Disk je plný, Zkuste jiný disk"},
        {"Cílový adresář neexistuje: --", true, "stara", "Cílový adresář neexistuje: --"},
        {"", false, "nova", ""},
    };
    for (const auto &c : cases) {
        QDir().mkpath(dir);
        writeFile(zip, "stara");
        zaloha.chyba = qs(c.chyba);
        zaloha.chybaMX = c.chybaMX;
        boxes.clear();
        start();
        // This switch makes the end of the module take a backup; the reset on the next line is
        // where that happens.
        tabUr->SetUkoncitSeZalohou(true);
        tabUr.reset();
        EXPECT_EQ(fileText(zip), QString::fromLatin1(c.obsah)) << c.chyba;
        EXPECT_EQ(chybaVIni(), qs(c.zapsano));
        if (*c.chyba) {
            EXPECT_TRUE(logText().contains(qs("Ukončení se zálohou vrátilo chybu")));
            // Shown at the next start, then forgotten.
            start();
            EXPECT_EQ(boxes.filter(qs("Při posledním ukončení programu se zálohou")),
                      QStringList{qs("48:Při posledním ukončení programu se zálohou nastala následující chyba vytvoření "
                                     "zálohy:<br><color=$00A03D0>") +
                                  qs(c.zapsano) + QStringLiteral("</color>")});
            // The start that shows the message also empties the entry, so a second start would
            // have nothing to show.
            EXPECT_EQ(chybaVIni(), QString());
            tabUr.reset();
        } else {
            EXPECT_EQ(fileText(zip + QStringLiteral(".info")), QStringLiteral("Date=nova"));
            EXPECT_TRUE(logText().contains(qs("Ukončení se zálohou: ") + zip));
        }
    }
    EXPECT_TRUE(zaloha.calls.last().startsWith(QStringLiteral("Backup 1 6  ")));
    EXPECT_TRUE(zaloha.calls.last().endsWith(QStringLiteral(" 1 1 1")));
}

// The backup made at the exit question is not made again when the module
// ends, unless the database was written since; one that failed there is
// told there and not remembered for the next start.
TEST_F(TabUrModul, TheExitQuestionsBackupIsMadeAgainOnlyAfterAChange)
{
    ZalohaShell zaloha;
    const auto shellBack = OnScopeExit([this, previous = (**services).shell] { (**services).shell = previous; });
    (**services).shell = [&zaloha] { return &zaloha; };
    const QString ini = root + QStringLiteral("ini/IniAppLoc_adm.ini");
    const auto chybaVIni = [&] { return IniFile(ini).ReadString(QStringLiteral("Ukonceni"), QStringLiteral("ChybaUkonceniSeZalohou"), QString()); };
    // Unchanged, the count stays at 1; after the insert the end of the module makes a second
    // backup. The unchanged pass goes first, so the log cannot yet hold the line whose absence it
    // checks.
    for (const bool zmena : {false, true}) {
        SCOPED_TRACE(zmena ? "written since" : "unchanged");
        zaloha.calls.clear();
        start();
        EXPECT_EQ(tabUr->ZalohaPredUkoncenim(), QString());
        EXPECT_EQ(zaloha.calls.size(), 1);
        if (zmena) ExecSQL(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev) VALUES (99, 'Z', 'pozdeji')"), &tabUr->dbServer);
        tabUr->SetUkoncitSeZalohou(true);
        tabUr.reset();
        EXPECT_EQ(zaloha.calls.size(), zmena ? 2 : 1);
        EXPECT_EQ(logText().contains(qs("Databáze se od zálohy při ukončení změnila")), zmena);
    }
    zaloha.chyba = qs("Na disku není dost místa");
    zaloha.chybaMX = true;
    start();
    // The failure comes back as the returned text instead of an exception, and an empty text means
    // success, as in the loop above.
    EXPECT_EQ(tabUr->ZalohaPredUkoncenim(), qs("Na disku není dost místa"));
    tabUr.reset();
    EXPECT_EQ(chybaVIni(), QString());
}

TEST_F(TabUrModul, ChangeNoticesReloadOnlyTheirParameterTable)
{
    TTabUrTest &m = start();
    // Posting stores each table in its own Cis row, the local settings under "ZaklNas" and the
    // others under "NasAg", so the markers L1 and A1 tell which of them was reloaded.
    for (auto [table, value] : {std::pair{m.mdParSys_Lokal, "L1"}, std::pair{m.mdParSys_NasAg, "A1"}}) {
        table->Edit();
        table->GetFields()[0]->SetAsString(QString::fromLatin1(value));
        table->Post();
    }
    const auto idOf = [&](const char *kod) {
        return VarToIntDef(urValue(QStringLiteral("SELECT Id FROM Cis WHERE TypAg = 1 AND Kod = '%1'").arg(QString::fromLatin1(kod))), 0);
    };
    // Another instance changed both rows.
    ExecSQL(QStringLiteral("UPDATE Cis SET Data = REPLACE(REPLACE(Data, 'L1', 'L2'), 'A1', 'A2') WHERE TypAg = 1"), &m.dbServer);
    // Brings the new data into the settings dataset without a notice. The parameter tables still
    // hold L1 and A1, so a change seen below can come from OnAktualizujData alone.
    for (const char *kod : {"ZaklNas", "NasAg"})
        m.mdCisNasT->RefreshRecord(QStringLiteral("Id = %1").arg(idOf(kod)));

    // Neither an update of an unknown id nor a delete of the right one may reload the table; the
    // update of that id then does, and leaves the other table at L1.
    m.OnAktualizujData(sqlUpdate, &TCisNasClass::Instance(), 99999);
    m.OnAktualizujData(sqlDelete, &TCisNasClass::Instance(), idOf("NasAg"));
    EXPECT_EQ(m.mdParSys_NasAg->GetFields()[0]->AsString(), QStringLiteral("A1"));
    m.OnAktualizujData(sqlUpdate, &TCisNasClass::Instance(), idOf("NasAg"));
    EXPECT_EQ(m.mdParSys_NasAg->GetFields()[0]->AsString(), QStringLiteral("A2"));
    EXPECT_EQ(m.mdParSys_Lokal->GetFields()[0]->AsString(), QStringLiteral("L1"));
    m.OnAktualizujData(sqlUpdate, &TCisNasClass::Instance(), idOf("ZaklNas"));
    EXPECT_EQ(m.mdParSys_Lokal->GetFields()[0]->AsString(), QStringLiteral("L2"));

    // An open settings screen hears of edits of the agenda's and the user's settings.
    std::vector<TUrNasSkupina> marks;
    (**services).markNasModified = [&](TUrNasSkupina skupina) { marks.push_back(skupina); };
    // Entering edit is enough to send the mark, even though the edit is cancelled. mdParSys_NasAg
    // is edited as well but sends none.
    for (DataSet *t : {m.mdParSys_Lokal, m.mdParSys_User, m.mdParSys_NasAg}) {
        t->Edit();
        t->Cancel();
    }
    EXPECT_EQ(marks, (std::vector<TUrNasSkupina>{TUrNasSkupina::Local, TUrNasSkupina::User}));
}

TEST_F(TabUrModul, ParameterFieldsPendingEditsSortingAndFolders)
{
    TTabUrTest &m = start();
    // A parameter by kind and name; a kind the product places no table for is refused.
    EXPECT_EQ(m.ParSysUr(tpsLokal, QStringLiteral("firma_ic")), m.mdParSys_Lokal->FieldByName(QStringLiteral("firma_ic")));
    EXPECT_EQ(m.ParSysUr(tpsUser, QStringLiteral("Barva")), m.mdParSys_User->FieldByName(QStringLiteral("Barva")));
    EXPECT_EQ(m.ParSysUr(tpsNasAg, QStringLiteral("Agenda")), m.mdParSys_NasAg->FieldByName(QStringLiteral("Agenda")));
    for (const TTypParSys kind : {tpsProg, tpsNull})
        EXPECT_THROW(m.ParSysUr(kind, QStringLiteral("Agenda")), Exception) << int(kind);
    EXPECT_THROW(m.ParSysUr(tpsLokal, QStringLiteral("NeniTakovy")), Exception);

    // Pending edits of the parameter tables are dropped, stored values stay.
    m.mdParSys_Lokal->Edit();
    m.mdParSys_Lokal->FieldByName(QStringLiteral("firma_ic"))->SetAsString(QStringLiteral("999"));
    m.mdParSys_User->Edit();
    // One table has a changed value and the other was just put into edit; both must return to
    // browsing, with firma_ic empty as stored.
    m.Cancel_Tbls();
    EXPECT_EQ(m.mdParSys_Lokal->State(), dsBrowse);
    EXPECT_EQ(m.mdParSys_User->State(), dsBrowse);
    EXPECT_TRUE(m.mdParSys_Lokal->FieldByName(QStringLiteral("firma_ic"))->AsString().isEmpty());

    // Tables of registered classes sort by code.
    for (const char *kod : {"C", "A", "B"})
        ExecSQL(QStringLiteral("INSERT INTO Vyrobna (Kod, Nazev) VALUES ('%1', 'V')").arg(QString::fromLatin1(kod)), &m.dbServer);
    const auto kody = [&] {
        QString result;
        for (m.mdVyrobna->First(); !m.mdVyrobna->Eof(); m.mdVyrobna->Next())
            result += m.mdVyrobna->FieldByName(QStringLiteral("Kod"))->AsString();
        return result;
    };
    // The rows were inserted by SQL, so the table must be reopened to see them; it then shows them
    // in the order of insertion, CAB.
    m.mdVyrobna->Close();
    m.mdVyrobna->Open();
    EXPECT_EQ(kody(), QStringLiteral("CAB"));
    m.mdVyrobna->SetTag(5);
    m.SetridCisTabulky();
    EXPECT_EQ(kody(), QStringLiteral("ABC"));

    // Folders of the module, made when first asked for.
    EXPECT_EQ(m.TiskExportDir(), GetAppDir());
    EXPECT_THROW(m.SetTiskExportDir(root), Exception);
    // Asking for the folder is what creates it, so the existence check needs no other preparation.
    for (const QString &dir : {TTabUr::DirZaloha(), TTabUr::DirEmailPriloha()}) EXPECT_TRUE(QDir(dir).exists()) << dir.toStdString();
    EXPECT_EQ(TTabUr::DirEmailPriloha(), TTabUr::DirTmp() + QStringLiteral("EmailPriloha/"));
}

TEST_F(TabUrModul, TheConnectionOpensOnlyOnceTheModuleOpensItsDatabase)
{
    startSpol();
    tabUr = std::make_unique<TTabUrTest>();
    ASSERT_TRUE(ZalozitDatabaziZeSablony(pvrConnStr(), tdMSJet, aplPelvar));
    tabUr->dbServer.SetConnectionString(pvrConnStr());
    // A module that was constructed but has not opened its database refuses the connection
    // silently with EAbort, even though the file and the connection string are valid.
    EXPECT_THROW(tabUr->dbServer.Open(), EAbort);
    EXPECT_FALSE(tabUr->dbServer.Connected());
    tabUr.reset();

    TTabUrTest &m = start();
    ASSERT_TRUE(m.dbServer.Connected());
    // Closing must undo all of the opening: the connection, the record of it, the service and its
    // lock file, which would otherwise announce a user who is gone.
    m.CloseDb(false);
    EXPECT_FALSE(m.dbServer.Connected());
    EXPECT_FALSE(m.GetPripojeni().FActive);
    EXPECT_FALSE(UrServiceWrapper()->Enabled());
    EXPECT_FALSE(UrServiceWrapper()->HasLockFile());
}

TEST_F(TabUrModul, NewSeriesGetTheNextCodeAndTheBasicSeriesCannotBeDeleted)
{
    TTabUrTest &m = start();
    // The last number of each row is EditMode, 1 for the basic series and 0 for the others; TypAg
    // 6 and the settings text are the same for all three.
    for (const char *row : {"'6;12;3;0001', 'Základní', 1", "'6;12;3;0002', 'Druhá', 0", "'6;12;4;0009', 'Jiná', 0"})
        ExecSQL(QStringLiteral("INSERT INTO Cis (Kod, Nazev, EditMode, TypAg, Data) VALUES (%1, 6, %2)")
                    .arg(qs(row), QuotedStr(TCisRadaClass::NastaveniToData(1, 9999, QStringLiteral("@@@@"), QString(), 0, 0))),
                &m.dbServer);
    TAdoMD &rady = *m.mdCisRadyT;
    rady.Close();
    rady.Open();

    // The new code continues the filtered group: 6;12;3 holds 0001 and 0002, so the next is 0003.
    // The 0009 belongs to 6;12;4 and must not push the number to 0010.
    m.SetFilterCisRady(MakeTypTabAg(aplPelvar, 12, 3), 0, 0, {}, {});
    rady.Append();
    EXPECT_EQ(rady.FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("6;12;3;0003"));
    EXPECT_EQ(rady.FieldByName(QStringLiteral("TypAg"))->AsInteger(), 6);
    EXPECT_EQ(rady.FieldByName(QStringLiteral("_CisloOd"))->AsInteger(), 1);
    EXPECT_EQ(rady.FieldByName(QStringLiteral("_CisloDo"))->AsInteger(), 999999999);
    rady.Cancel();
    // A filter has to be cleared before another can be set, since SetFilterCisRady asserts while
    // one is standing.
    m.ClearFilterCisRady();

    ASSERT_TRUE(rady.Locate(QStringLiteral("Kod"), Variant(QStringLiteral("6;12;3;0001"))));
    try {
        rady.Delete();
        FAIL() << "deleted";
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), qs("Základní číselnou řadu nelze smazat."));
    }
    EXPECT_EQ(VarToIntDef(urValue(QStringLiteral("SELECT COUNT(*) FROM Cis WHERE TypAg = 6")), 0), 3);

    // Resetting the counters saves every series and tells the other instances once.
    ExecSQL(QStringLiteral("UPDATE Cis SET Data1 = '2024=15' WHERE TypAg = 6"), &m.dbServer);
    // Loads the counters just written by SQL, so that the reset finds something to clear.
    rady.Close();
    rady.Open();
    const int counter = UrServiceWrapper()->IdRefreshu(false);
    m.VynulujCisRady();
    EXPECT_EQ(VarToIntDef(urValue(QStringLiteral("SELECT COUNT(*) FROM Cis WHERE TypAg = 6 AND Data1 <> ''")), -1), 0);
    // Three series are saved but the refresh number rises by one. For that the notices are held
    // back during the loop, and the flag that does it must be off again at the end.
    EXPECT_EQ(UrServiceWrapper()->IdRefreshu(false), counter + 1);
    EXPECT_FALSE(m.GlobalDontSendRefresh());
}

} // namespace
