/*
 * Tests the module behind the shared database, from its first start through rights, exclusive
 * access, stored parameters and proxy settings to progress and code texts. A test that needs
 * certain users or rows passes SQL to prepareSpol, then startSpol logs a user in, and from there
 * the run is reached through TabSpolUr() and UrServiceWrapper(), both null again once the run has
 * ended. What a user would see or answer goes through the fixture: message boxes land in boxes,
 * the log in logText(), and dialogs or scripts are callbacks a test may set. Some tests end the
 * run and start another to tell stored values from those merely held in memory.
 */
#include "TabModulFixture.h"

#include "CipherPassphrases.h"
#include "CoreServices.h"
#include "IniFile.h"
#include "ProgressHookMX.h"
#include "StrUtilsMX.h"
#include "SynaUtilsMX.h"
#include "uCryptMX.h"
#include "uUrJetRoster.h"

#include <QDir>
#include <QScopeGuard>
#include <QSysInfo>

namespace {

using namespace tabtest;

// Gives the INSERT for one row of Uziv with an empty password. A nonzero skupina makes the row a
// group, and idSkupiny points a user at such a group. The name is read as UTF-8 but code and
// rights as Latin-1, so keep those two plain ASCII.
QString novyUzivatelSql(const char *kod, const char *jmeno, const char *prava, int skupina = 0, int idSkupiny = 0,
             const char *pravaEx = "")
{
    // The two numbers fill %1 and %2 first; the four texts then go in with a single arg call,
    // which replaces in one pass, so a name containing something like "%5" is not taken for a
    // placeholder.
    return QStringLiteral("INSERT INTO Uziv (IdSkupiny, Skupina, Jmeno, Zkratka, Heslo, Prava, PravaEx, del) "
                          "VALUES (%1, %2, %3, %4, '', %5, %6, False)")
        .arg(idSkupiny)
        .arg(skupina)
        .arg(QuotedStr(QString::fromUtf8(jmeno)), QuotedStr(QString::fromLatin1(kod)), QuotedStr(QString::fromLatin1(prava)),
             QuotedStr(QString::fromLatin1(pravaEx)));
}

struct Spol : TabFixture {
    // Turns a refused start into its message, so that a table of cases can compare texts. A start
    // that succeeds leaves the module running and gives a marker that matches none of the expected
    // errors.
    QString errorOfStart(const QString &kod)
    {
        try {
            startSpol(kod);
        } catch (const Exception &e) {
            // Cleared before returning, so that the next start in the same test does not meet a
            // module left over from this one.
            ResetTabSpolUr();
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
    // The host name turns up in the computer's ini file name, in the Jet roster entries and as the
    // code of the computer's parameter row, so the expectations have to be built from it at run
    // time.
    QString computer() const { return QSysInfo::machineHostName(); }
};

// Nothing is prepared here, so the start has to create the database file, the lock folder and the
// default user "adm" by itself, and to bring the new structure up to version 2.
TEST_F(Spol, FirstStartMakesTheSharedDatabaseAndLogsTheUserIn)
{
    startSpol();
    ASSERT_TRUE(QFile::exists(spolFile()));
    TTabSpolUr &m = *TabSpolUr();
    EXPECT_EQ(UrServiceWrapper()->KodUziv(), QStringLiteral("adm"));
    EXPECT_EQ(UrServiceWrapper()->JmenoUziv(), QString::fromUtf8("Správce"));
    EXPECT_EQ(m.CisloDbSpol(), 1);
    EXPECT_EQ(m.NazevUloziste(), QStringLiteral("Test"));
    EXPECT_EQ(m.IniAppLoc(), root + QStringLiteral("ini/IniAppLoc_adm.ini"));
    EXPECT_EQ(m.IniAppComp(), root + QStringLiteral("ini/IniAppComp_") + computer() + QStringLiteral(".ini"));
    EXPECT_EQ(IniAppSpol(), root + QStringLiteral("ini/Tqr32App.ini"));
    EXPECT_TRUE(QDir(root + QStringLiteral("lock")).exists());
    // The shared upgrade ran and wrote its version; a first start shows no notice.
    EXPECT_EQ(TTabZaklad::GetcVerDb(1, &m.dbServer), 2);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logText().contains(QString::fromUtf8("Nyní proběhne úprava struktury databáze z verze -1 na verzi 2")));
    // Tables open, the users table on the novyUzivatelSql, parameter tables with their defaults.
    EXPECT_TRUE(m.mdUziv->Active());
    EXPECT_EQ(m.mdUziv->FieldByName(QStringLiteral("Zkratka"))->AsString(), QStringLiteral("adm"));
    EXPECT_TRUE(m.ScrollToUziv());
    const MemTable &u = *m.mdParSys_User;
    EXPECT_EQ(u.RecordCount(), 1);
    EXPECT_EQ(u.FieldByName(QStringLiteral("LogData_Interval"))->AsInteger(), 10);
    EXPECT_EQ(u.FieldByName(QStringLiteral("ColorNeaktivniText"))->AsString(), QStringLiteral("clGray"));
    EXPECT_EQ(u.FieldByName(QStringLiteral("VelikostFontGridSezn"))->AsInteger(), 8);
    const MemTable &a = *m.mdParSys_Apl;
    EXPECT_EQ(a.FieldByName(QStringLiteral("ZalohaMSJet_Dir"))->AsString(), root + QStringLiteral("Zaloha/"));
    EXPECT_TRUE(a.FieldByName(QStringLiteral("OdesilatChybyHTTP"))->AsBoolean());
    EXPECT_TRUE(a.FieldByName(QStringLiteral("ZalohaMSJet_PrepisovatPosledni"))->AsBoolean());
    EXPECT_EQ(m.mdParSys_Comp->RecordCount(), 1);
    EXPECT_FALSE(m.LockEvent());
    // The parameter row holds the colour as the text "clGray"; the module's getter has to resolve
    // it to the number 0x808080.
    EXPECT_EQ(m.ColorNeaktivniText(), TColor(0x808080));
}

TEST_F(Spol, StartRefusesWhatItCannotWorkWith)
{
    // "Pvr=0" refuses eva the first right, the one for using the program at all, while "grp" is a
    // group row (skupina 1) and so must be reported like a user who does not exist.
    prepareSpol({novyUzivatelSql("eva", "Eva", "Pvr=0"), novyUzivatelSql("grp", "Skupina", "", 1)});
    const struct {
        const char *kod;
        const char *connect;
        const char *error;
    } cases[] = {
        {"adm", "", "Není zadaný ConnectionString. Opravte soubor PvrLogin.ini"},
        {"nikdo", nullptr, "Uživatel nikdo neexistuje!"},
        {"grp", nullptr, "Uživatel grp neexistuje!"},
        {"eva", nullptr, "K aplikaci \"Pelvar\" nemáte potřebné oprávnění."},
        {"../adm", nullptr, "Kód uživatele"},
    };
    // In the cases a null connect means the working string and "" means a really empty one. The
    // working string is kept here because the first case overwrites it, and the later ones could
    // not reach the database without it.
    const QString connect = uloziste.ConnectString;
    for (const auto &c : cases) {
        uloziste.ConnectString = c.connect ? QString::fromLatin1(c.connect) : connect;
        // Compared with contains, since a case may give just a part of the message, as "../adm"
        // does. The user code becomes part of file names such as IniAppLoc_adm.ini, hence a code
        // with a path in it has to be refused.
        EXPECT_TRUE(errorOfStart(QString::fromLatin1(c.kod)).contains(QString::fromUtf8(c.error))) << c.error;
        EXPECT_EQ(TabSpolUr(), nullptr);
        EXPECT_EQ(UrServiceWrapper(), nullptr);
    }
}

TEST_F(Spol, LogLevelComesFromTheSharedSettings)
{
    // Written before the start, because the level is taken from the ini file while the module
    // starts. Level 5 gives lsDebug; once the key is deleted, the second start falls back to
    // lsInfo.
    IniFile(root + QStringLiteral("ini/Tqr32App.ini")).WriteInteger(QStringLiteral("debug"), QStringLiteral("Level"), 5);
    startSpol();
    EXPECT_EQ(TLogMX::instance().MinimumSeverity(), lsDebug);
    EXPECT_TRUE(logText().contains(QStringLiteral("Debug level")));
    // The logger is a singleton that outlives the module, so the second start must set its level
    // again and not just keep lsDebug from the first.
    ResetTabSpolUr();
    IniFile(root + QStringLiteral("ini/Tqr32App.ini")).DeleteKey(QStringLiteral("debug"), QStringLiteral("Level"));
    startSpol();
    EXPECT_EQ(TLogMX::instance().MinimumSeverity(), lsInfo);
}

TEST_F(Spol, EndOfRunReleasesTheLockFileAndStartsOnlyAVerifiedUpdate)
{
    startSpol();
    openPvr(false);
    // The program's own module is closed before the shared one, whose connection and lock file are
    // released last.
    pvr.reset();
    // The name has to be fetched now: FreeTabSpol also removes the service wrapper, and afterwards
    // nobody could say which file to look for.
    const QString lockFile = UrServiceWrapper()->OwnLockFileName();
    ASSERT_TRUE(QFile::exists(lockFile));
    const QString bat = root + QStringLiteral("Aktualizace.sh");
    // Creates an empty script; the temporary QFile closes it at the end of the statement. The file
    // therefore exists, and the refusal logged below is not about a missing one.
    QFile(bat).open(QIODevice::WriteOnly);
    TabSpolUr()->SetFileNameAktualizaceBat(bat);
    TTabSpolUr::FreeTabSpol();
    EXPECT_EQ(TabSpolUr(), nullptr);
    EXPECT_EQ(UrServiceWrapper(), nullptr);
    EXPECT_FALSE(QFile::exists(lockFile));
    EXPECT_TRUE(logText().contains(QString::fromUtf8("Program končí")));
    EXPECT_TRUE(logText().contains(QString::fromUtf8("Aktualizační skript nebyl spuštěn: ") + bat));

    // With the callback set, the end of the run hands the script over to it, and the list shows
    // that this happened exactly once and with the same path.
    QStringList run;
    (*services)->runUpdateScript = [&](const QString &file) { run << file; };
    startSpol();
    // The path was held by the module freed above, so the new run must be told about it again.
    TabSpolUr()->SetFileNameAktualizaceBat(bat);
    TTabSpolUr::FreeTabSpol();
    EXPECT_EQ(run, QStringList{bat});
}

TEST_F(Spol, UserCodesBecomeNames)
{
    prepareSpol({novyUzivatelSql("jan", "Jan Novák", ""), novyUzivatelSql("eva", "Eva", ""), novyUzivatelSql("petr", "Petr", "")});
    startSpol();
    const TTabSpolUr &m = *TabSpolUr();
    // Codes match without regard to case, the last two names are joined by "a" and earlier ones by
    // a comma. An unknown code stays in the text as it is, so {"neznamy", "eva"} gives "neznamy a
    // Eva" and nobody drops out of a message.
    const struct {
        QStringList kody;
        const char *jmena;
    } cases[] = {
        {{}, ""},
        {{"JAN"}, "Jan Novák"},
        {{"jan", "eva"}, "Jan Novák a Eva"},
        {{"jan", "eva", "petr"}, "Jan Novák, Eva a Petr"},
        {{"neznamy", "eva"}, "neznamy a Eva"},
    };
    for (const auto &c : cases) EXPECT_EQ(m.StringArrayUzivToJmena(c.kody), QString::fromUtf8(c.jmena));
    EXPECT_EQ(m.StringArrayUzivToJmena(QStringLiteral("eva")), QStringLiteral("Eva"));
    // Keeps what stands before the first backslash: "pc1\Admin" gives "pc1" and "a\b\c" gives "a".
    // An entry without a backslash gives an empty text but keeps its place in the list.
    EXPECT_EQ(TTabSpolUr::OdrbejUziv({QStringLiteral("pc1\\Admin"), QStringLiteral("jan"), QStringLiteral("a\\b\\c")}),
              (QStringList{QStringLiteral("pc1"), QString(), QStringLiteral("a")}));
}

// Adds users with differing rights and one right limited in time. In a rights text the n-th
// character after "Pvr=" belongs to right n, with 1 for granted and 0 for refused.
struct SpolPrava : Spol {
    TPrava puvodni;
    void SetUp() override
    {
        Spol::SetUp();
        // GPrava() is shared by the whole process, so the list is saved here and put back in
        // TearDown; otherwise tests that run later would see right 4 as limited in time.
        puvodni = GPrava();
        TPravo casove;
        casove.Pravo = 4;
        casove.Nazev = QStringLiteral("Časově omezené");
        casove.MaCasoveOmezeni = true;
        GPrava() = SetPrava({TPravo(), casove});
        // Like the rights, the grants are kept per application.
        const char *pravaEx = "Pvr=<PravaEx><pravoEx apl=\"6\" pravo=\"4\"><casoveOmezeni typ=\"3\" pocet=\"2\"/></pravoEx>"
                              "</PravaEx>";
        // By position, jan's "1101" refuses just right 3, petr's "01" refuses right 1 but grants
        // right 2, and ota's "1111111110" refuses right 10. Ota also carries the XML grant that
        // limits right 4.
        prepareSpol({novyUzivatelSql("jan", "Jan", "Spol=0;Pvr=1101", 0, 0, ""), novyUzivatelSql("petr", "Petr", "Pvr=01"),
                     novyUzivatelSql("g", "Skupina", "Pvr=0", 1), novyUzivatelSql("eva", "Eva", "Pvr=1", 0, 0),
                     novyUzivatelSql("ota", "Ota", "Pvr=1111111110", 0, 0, pravaEx)});
        // Eva belongs to the group whose rights then hold for her.
        TAdoConnectionMX db;
        // A second step over a separate connection, since the group's Id is assigned by the INSERT
        // and is not known while the rows are being written. It must happen before the start,
        // which the tests do themselves.
        db.SetConnectionString(JetConnectionString(spolFile(), QString()));
        db.Open();
        ExecSQL(QStringLiteral("UPDATE Uziv SET IdSkupiny = (SELECT Id FROM Uziv WHERE Zkratka = 'g') WHERE Zkratka = 'eva'"),
                &db);
    }
    void TearDown() override
    {
        // Restored ahead of the base class, while the fixture is still whole.
        GPrava() = puvodni;
        Spol::TearDown();
    }
};

TEST_F(SpolPrava, RightsOfUsersAndGroups)
{
    startSpol(QStringLiteral("jan"));
    TTabSpolUr &m = *TabSpolUr();
    // Taken once, so that the dates in the table and in the grant check below count from the same
    // moment.
    const TDateTime ted = Now();
    // A chain holds when none of its rights is refused. The text covers as many rights as it has
    // characters, and a right beyond its end counts as granted: ota's ten characters refuse right
    // 10, yet right 11 passes. Right 4 is granted for two days, so a date one day back still
    // passes and one five days back has expired.
    const struct {
        const char *kod;
        IntegerArray chain;
        TApl apl;
        TDateTime datum;
        TPristup expected;
    } cases[] = {
        {"jan", {1}, aplPelvar, 0, prOK},
        {"jan", {3}, aplPelvar, 0, prNe},
        {"jan", {5}, aplPelvar, 0, prOK}, // a right newer than the novyUzivatelSql's text
        {"", {3}, aplPelvar, 0, prNe},    // the current novyUzivatelSql
        {"jan", {1}, aplNull, 0, prNe},   // the shared database's own text: "0"
        {"petr", {2, 1}, aplPelvar, 0, prNe}, // the right granted, its parent refused
        {"petr", {2}, aplPelvar, 0, prOK},
        {"eva", {1}, aplPelvar, 0, prNe},     // the group's rights hold
        {"g", {1}, aplPelvar, 0, prNe},       // a group is no novyUzivatelSql
        {"nikdo", {1}, aplPelvar, 0, prNe},
        {"ota", {10}, aplPelvar, 0, prNe},    // the last character of the text counts too
        {"ota", {11}, aplPelvar, 0, prOK},
        {"ota", {4}, aplPelvar, ted - 1, prOK},
        {"ota", {4}, aplPelvar, ted - 5, prCasVyprsel},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m.MaPristup(c.chain, c.apl, c.datum, QString::fromLatin1(c.kod)), c.expected)
            << c.kod << " " << c.chain.value(0);

    // This overload also hands out the grant that decided, here typ 3 and pocet 2 from the XML,
    // read as two days.
    TPravoEx grant;
    m.MaPristup({4}, aplPelvar, ted - 1, QStringLiteral("ota"), grant);
    EXPECT_EQ(grant.Pravo, 4);
    EXPECT_EQ(grant.CasoveOmezeni.Typ, coDny);
    EXPECT_EQ(grant.CasoveOmezeni.Pocet, 2);

    // A right granted for the rest of the run holds for the current novyUzivatelSql only.
    m.SetPristupDocasne(3);
    // The same right granted a second time must do no harm. Jan's own text has 0 at position 3, so
    // the prOK below can come from the temporary grant alone.
    m.SetPristupDocasne(3);
    EXPECT_EQ(m.MaPristup({3}, aplPelvar, 0, QString()), prOK);
    EXPECT_EQ(m.MaPristup({3}, aplPelvar, 0, QStringLiteral("jan")), prOK);
    // Petr's text "01" ends before right 3, which would pass by itself, but right 1 is refused and
    // so refuses the chain; jan's temporary grant does not help him.
    EXPECT_EQ(m.MaPristup({3, 1}, aplPelvar, 0, QStringLiteral("petr")), prNe);
}

TEST_F(Spol, ExclusiveAccessSeesTheOtherInstances)
{
    prepareSpol({novyUzivatelSql("jan", "Jan Novák", "")});
    startSpol();
    openPvr(false);
    TTabSpolUr &m = *TabSpolUr();
    // The form in which the Jet roster names a connection: the computer, a backslash and the
    // database login.
    const QString ja = computer() + QStringLiteral("\\Admin");
    // Runs one check and returns "ok" or the list of users that follows the heading in the message
    // box. The boxes are emptied first so that value(0) belongs to this call. The fixed false
    // makes a refusal come back as a result; with true in its place CheckExclusive throws EAbort,
    // as tested further down.
    auto check = [&](bool connection, int cDB, TApl apl, bool meToo, bool prevod) {
        boxes.clear();
        const bool ok = m.CheckExclusive(connection, cDB, apl, meToo, false, prevod);
        return ok ? QStringLiteral("ok") : boxes.value(0).section(QStringLiteral("<br><br>\r\n"), 1);
    };
    EXPECT_EQ(check(true, 1, aplPelvar, false, false), QStringLiteral("ok"));
    // The program's own connection is left out unless meToo asks for it, otherwise the instance
    // would be blocking itself.
    EXPECT_EQ(check(true, 1, aplPelvar, true, false), ja + QLatin1Char('.'));
    EXPECT_EQ(check(false, 1, aplPelvar, false, false), QStringLiteral("ok"));
    EXPECT_EQ(check(true, 0, aplSpol, false, false), QStringLiteral("ok"));

    auto jan = otherInstance(QStringLiteral("jan"));
    EXPECT_EQ(check(true, 1, aplPelvar, false, false), QStringLiteral("jan\\Admin."));
    EXPECT_EQ(check(true, 0, aplSpol, false, false), QStringLiteral("jan\\Admin."));
    EXPECT_EQ(check(true, 2, aplPelvar, false, false), QStringLiteral("ok")); // another database
    // Checked without connection, the other instance is listed by its user code. The last argument
    // turns the code into the person's name, so "jan" becomes "Jan Novák".
    EXPECT_EQ(check(false, 1, aplPelvar, false, true), QString::fromUtf8("Jan Novák."));
    EXPECT_EQ(check(false, 1, aplPelvar, false, false), QStringLiteral("jan."));
    EXPECT_TRUE(boxes.value(0).startsWith(QString::fromUtf8(
        "64:<b>Prováděná operace vyžaduje výhradní přístup otevření aplikace.</b><br>Ukončete program u následujících "
        "uživatelů:<br><br>\r\n")));
    EXPECT_THROW(m.CheckExclusive(true, 1, aplPelvar, false, true, false), EAbort);

    // A lock file its instance left behind holds nobody.
    jan.reset();
    // Just a file with the right kind of name for eva, closed at once, so no running instance
    // stands behind it. The roster below must list this computer alone.
    QFile(root + QStringLiteral("lock/LockFile_1_Pvr_1_eva")).open(QIODevice::WriteOnly);
    EXPECT_EQ(check(true, 1, aplPelvar, false, false), QStringLiteral("ok"));
    EXPECT_EQ(UrJetRosterUsers(*UrServiceWrapper(), pvrFile()), QStringList{ja});
}

TEST_F(Spol, SharedParameterTablesAreStoredInTheirRows)
{
    startSpol();
    TTabSpolUr &m = *TabSpolUr();
    // Collects, in order, which group of settings was reported as changed, so that both a missing
    // and a superfluous report would show.
    QList<TUrNasSkupina> marks;
    (*services)->markNasModified = [&](TUrNasSkupina s) { marks << s; };

    // Nothing is stored by setting the field; Post is what writes the row and reports the change,
    // once for each of the three tables.
    m.mdParSys_User->Edit();
    m.mdParSys_User->FieldByName(QStringLiteral("FontNameGridSezn"))->SetAsString(QStringLiteral("Arial"));
    m.mdParSys_User->Post();
    m.mdParSys_Apl->Edit();
    m.mdParSys_Apl->FieldByName(QStringLiteral("ZalohaMSJet_Dir"))->SetAsString(QStringLiteral("/zalohy/"));
    m.mdParSys_Apl->Post();
    m.mdParSys_Comp->Edit();
    m.mdParSys_Comp->FieldByName(QStringLiteral("FileSrv_RefreshInterval"))->SetAsInteger(2500);
    m.mdParSys_Comp->Post();
    EXPECT_EQ(marks, (QList<TUrNasSkupina>{TUrNasSkupina::UserSpol, TUrNasSkupina::Apl, TUrNasSkupina::Computer}));
    EXPECT_EQ(UrServiceWrapper()->RefreshInterval(), 2500);

    // The novyUzivatelSql's and the computer's rows are made when they are first stored.
    EXPECT_EQ(spolValue(QStringLiteral("SELECT Nazev FROM Cis WHERE TypAg = 3 AND Kod = 'adm'")).toString(),
              QString::fromUtf8("Správce"));
    EXPECT_TRUE(spolValue(QStringLiteral("SELECT Data FROM Cis WHERE TypAg = 3")).toString().contains(QStringLiteral("Arial")));
    EXPECT_TRUE(spolValue(QStringLiteral("SELECT Data FROM Cis WHERE TypAg = 3")).toString().contains(QStringLiteral("#Null")));
    EXPECT_EQ(spolValue(QStringLiteral("SELECT Kod FROM Cis WHERE TypAg = 4")).toString(), computer());
    EXPECT_EQ(spolValue(QStringLiteral("SELECT Kod FROM Cis WHERE TypAg = 2")).toString(), QStringLiteral("AplNas"));

    // The user's row exists by now, so this Post has to update it. A second INSERT would make the
    // count below 2.
    m.mdParSys_User->Edit();
    m.mdParSys_User->FieldByName(QStringLiteral("VelikostFontGridSezn"))->SetAsInteger(11);
    m.mdParSys_User->Post();
    EXPECT_EQ(spolValue(QStringLiteral("SELECT COUNT(*) FROM Cis WHERE TypAg = 3")).toInt(), 1);

    // A reconnect keeps them, and so does the next run.
    m.Reconnect(m.dbServer);
    EXPECT_EQ(m.mdParSys_Apl->FieldByName(QStringLiteral("ZalohaMSJet_Dir"))->AsString(), QStringLiteral("/zalohy/"));
    EXPECT_EQ(m.mdParSys_User->FieldByName(QStringLiteral("VelikostFontGridSezn"))->AsInteger(), 11);
    EXPECT_TRUE(m.mdUziv->Active());
    TTabSpolUr::FreeTabSpol();
    startSpol();
    // FreeTabSpol destroyed the object behind m, so the new run needs a reference of its own and m
    // must not be used from here on.
    TTabSpolUr &n = *TabSpolUr();
    EXPECT_EQ(n.mdParSys_User->FieldByName(QStringLiteral("FontNameGridSezn"))->AsString(), QStringLiteral("Arial"));
    EXPECT_EQ(n.mdParSys_User->FieldByName(QStringLiteral("VelikostFontGridSezn"))->AsInteger(), 11);
    // Never changed in this test, so it shows that storing the row keeps the defaults of the
    // fields nobody touched.
    EXPECT_EQ(n.mdParSys_User->FieldByName(QStringLiteral("LogData_Interval"))->AsInteger(), 10);
    EXPECT_EQ(n.mdParSys_Apl->FieldByName(QStringLiteral("ZalohaMSJet_Dir"))->AsString(), QStringLiteral("/zalohy/"));
    EXPECT_EQ(UrServiceWrapper()->RefreshInterval(), 2500);
    // Three first posts and the later one of the user table make four; the reconnect and the
    // second start added none.
    EXPECT_EQ(marks.size(), 4); // loading marks nothing
}

TEST_F(Spol, ProxyPasswordIsNeverStoredInClear)
{
    startSpol();
    TTabSpolUr &m = *TabSpolUr();
    // The environment belongs to the whole process, and a failed ASSERT leaves the test early. The
    // guard removes the proxy and reads the settings anew on either way out.
    const auto restoreProxy = qScopeGuard([] {
        qunsetenv("http_proxy");
        InitSystemProxy();
    });
    // Both spellings are cleared so that a proxy set on the machine cannot decide the result.
    // InitSystemProxy has to follow each change, as it is the step that takes the variables over.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    InitSystemProxy();
    TProxyNas proxy;
    // A value put in beforehand, to prove that a direct connection empties the structure and does
    // not just leave it alone.
    proxy.ProxyHost = QStringLiteral("x");
    EXPECT_TRUE(m.GetProxyNas(true, proxy));
    EXPECT_TRUE(proxy.ProxyHost.isEmpty()); // no system proxy: direct

    qputenv("http_proxy", "http://proxy.local:3128");
    InitSystemProxy();
    int dialogs = 0;
    (*coreServices)->proxyDialog = [&](TProxyNas &p) {
        ++dialogs;
        p = {QStringLiteral("proxy.local"), QStringLiteral("3128"), QStringLiteral("jan"), QString::fromUtf8("tajné heslo")};
        return true;
    };
    // With false the user must not be asked, so without stored settings the call fails. With true
    // the dialog appears once and its answer is stored for the next call.
    EXPECT_FALSE(m.GetProxyNas(false, proxy));
    EXPECT_EQ(dialogs, 0);
    ASSERT_TRUE(m.GetProxyNas(true, proxy));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(m.GetProxy().ProxyPass, QString::fromUtf8("tajné heslo"));
    EXPECT_EQ(m.GetProxy().ProxyHost, QStringLiteral("proxy.local"));
    ASSERT_TRUE(m.GetProxyNas(true, proxy)); // stored: no dialog
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(proxy.ProxyUser, QStringLiteral("jan"));

    // The search is for "tajn", the part of the password before its first accented letter, so the
    // way accents are encoded cannot hide a match. The check for an empty text matters as much,
    // because a missing row would pass the search too.
    const QString stored = spolValue(QStringLiteral("SELECT Data FROM Cis WHERE TypAg = 3")).toString();
    EXPECT_FALSE(stored.contains(QStringLiteral("tajn")));
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(logText().contains(QStringLiteral("tajn")));
    // Changes are also recorded in the Log table, which is read over a separate connection to make
    // sure the password did not slip in there.
    TAdoConnectionMX db;
    db.SetConnectionString(JetConnectionString(spolFile(), QString()));
    db.Open();
    EXPECT_FALSE(SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Log WHERE Zmena LIKE '%tajn%'"), &db).toInt());

    // A password stored before it was enciphered is used as it stands.
    m.mdParSys_User->Edit();
    // Put straight into the field, past the enciphering that the dialog's answer goes through.
    m.mdParSys_User->FieldByName(QStringLiteral("ProxyPass"))->SetAsString(QStringLiteral("stare!heslo"));
    m.mdParSys_User->Post();
    EXPECT_EQ(m.GetProxy().ProxyPass, QStringLiteral("stare!heslo"));
}

TEST_F(Spol, OtherInstancesHearOfChangesWhenTheOutermostTransactionEnds)
{
    startSpol();
    openPvr(false);
    TUrServiceWrapper &w = *UrServiceWrapper();
    TAdoConnectionMX &db = TabSpolUr()->dbServer;
    // The counter has to be read again from its source before each comparison, otherwise the value
    // from the last reading would be returned.
    auto counter = [&] {
        w.ReadIdRefreshe(true);
        return w.IdRefreshu(true);
    };
    const int start = counter();
    db.BeginTrans(QStringLiteral("vnější"));
    db.BeginTrans(QStringLiteral("vnitřní"));
    // Requested inside the inner transaction. Its commit must not yet tell anybody, since the
    // outer one could still be rolled back; the outer commit then raises the counter by one.
    w.SendRefresh(true, true);
    db.CommitTrans();
    EXPECT_EQ(counter(), start);
    db.CommitTrans();
    EXPECT_EQ(counter(), start + 1);
    db.BeginTrans(QStringLiteral("zrušená"));
    w.SendRefresh(true, true);
    // A rollback ends the outermost transaction as well, so the waiting request goes out and the
    // counter stands at start + 2.
    db.RollbackTrans();
    EXPECT_EQ(counter(), start + 2);
}

TEST_F(Spol, UpdateRequestCarriesTheEncipheredUserInformation)
{
    // Set before the start so that the version is in place when the request is put together; it
    // comes back as lines[5].
    SetAppVersion(QStringLiteral("1.2.3.4"));
    startSpol();
    const QString hex = TabSpolUr()->GetUserInfoSifruj(aplPelvar, QStringLiteral("Aktualizace"));
    ASSERT_FALSE(hex.isEmpty());
    // Undoes the packing in reverse order: hexadecimal text to bytes, then deciphering with the
    // passphrase meant for update requests.
    const QString text = DecryptStr(QString::fromLatin1(HexToStr(hex.toLatin1())),
                                    CipherPassphrase(TCipherPassphrase::UpdateRequest));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // The receiver tells the items apart by position, so their number and order are fixed. The
    // text passed to the call comes back as lines[4].
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Pelvar"));
    EXPECT_FALSE(lines[1].isEmpty());
    EXPECT_EQ(lines[4], QStringLiteral("Aktualizace"));
    EXPECT_EQ(lines[5], QStringLiteral("1.2.3.4"));
    EXPECT_EQ(lines[6], QStringLiteral("Pelvar"));
}

TEST_F(Spol, ExportFolderFallsBackToTransfers)
{
    startSpol();
    TTabSpolUr &m = *TabSpolUr();
    EXPECT_EQ(m.GetDirExport(), root + QStringLiteral("Prenosy/"));
    EXPECT_TRUE(QDir(root + QStringLiteral("Prenosy")).exists());
    // The folder is set before it exists and still accepted afterwards, so existence is judged
    // when the path is asked for. A folder that is missing at that moment gives way to Prenosy/.
    m.SetDirExport(root + QStringLiteral("tmp/"));
    QDir().mkpath(root + QStringLiteral("tmp"));
    EXPECT_EQ(m.GetDirExport(), root + QStringLiteral("tmp/"));
    m.SetDirExport(root + QStringLiteral("neni/"));
    EXPECT_EQ(m.GetDirExport(), root + QStringLiteral("Prenosy/"));
}

TEST_F(Spol, ProgressWindowStepsAndCancels)
{
    // Writes down what the module asks of the window. It keeps references to log and remaining, so
    // both must outlive the window.
    struct Recorder : TProgressMX {
        QStringList &log;
        int &remaining;
        Recorder(QStringList &l, int &r) : log(l), remaining(r) {}
        void SetMax(int max) override { log << QStringLiteral("max %1").arg(max); }
        void SetText(const QString &text) override { log << text; }
        bool Step() override
        {
            log << QStringLiteral("step");
            // False means that the user cancelled. With remaining at 1 the very next step cancels,
            // while the starting 100 lets the first steps pass.
            return --remaining > 0;
        }
    };
    QStringList log;
    int remaining = 100;
    (*coreServices)->progressWindow = [&](int max, const QString &text, const QString &caption,
                                          bool storno) -> std::unique_ptr<TProgressMX> {
        log << QStringLiteral("%1|%2|%3|%4").arg(max).arg(text, caption).arg(storno);
        return std::make_unique<Recorder>(log, remaining);
    };
    startSpol();
    TTabSpolUr &m = *TabSpolUr();
    EXPECT_FALSE(m.ProgressBarVisible());
    m.ProgressBarSetMax(10, QStringLiteral("Kopíruji"), QString(), true);
    EXPECT_TRUE(m.ProgressBarVisible());
    EXPECT_TRUE(m.ProgressBarStep(false, QStringLiteral("Tabulka Fak")));
    // The number is a position to reach and not a count to add: one step was made above, so 4
    // brings three more and the log holds four. The empty text leaves the window's text alone.
    EXPECT_TRUE(m.ProgressBarStep(false, QString(), 4));
    EXPECT_EQ(log, (QStringList{QString::fromUtf8("10|Kopíruji|Čekejte prosím|1"), QStringLiteral("Tabulka Fak"),
                                QStringLiteral("step"), QStringLiteral("step"), QStringLiteral("step"), QStringLiteral("step")}));
    remaining = 1;
    // The first argument chooses how a cancel arrives: false returns it to the caller, true throws
    // EAbort.
    EXPECT_FALSE(m.ProgressBarStep(false));
    remaining = 1;
    EXPECT_THROW(m.ProgressBarStep(true), EAbort);
    m.ProgressBarClose();
    EXPECT_FALSE(m.ProgressBarVisible());
    // With no window open a step always lets the work go on. By now remaining is 0, so a step that
    // still reached the recorder would cancel.
    EXPECT_TRUE(m.ProgressBarStep(true));
}

TEST_F(Spol, BranchOfficeWorksOnlyWhereAllowed)
{
    // Has to be set before the start. Offices 0 and 1 count as the head office and 2 as a branch;
    // JeCentrala() without a number asks about the office set here.
    uloziste.cProv = 2;
    startSpol();
    TTabSpolUr &m = *TabSpolUr();
    EXPECT_FALSE(m.JeCentrala());
    EXPECT_TRUE(m.JeCentrala(0));
    EXPECT_TRUE(m.JeCentrala(1));
    EXPECT_FALSE(m.SmiUpravovatStrukturu());
    try {
        m.CheckPobocka();
        // Reached when CheckPobocka lets the branch through. The try block is used in place of
        // EXPECT_THROW because the text of the message is checked as well.
        FAIL() << "no error";
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Přístup k této evidenci je možný pouze na centrále."));
    }
}

TEST_F(Spol, TextsShowTheirCodeWithTwoDigits)
{
    // One numeric and one letter code: "7" is padded to "07", while "A" has to stay as it is.
    prepareSpol({QStringLiteral("INSERT INTO Cis (Kod, TypAg, Nazev) VALUES ('7', 5, 'Text')"),
                 QStringLiteral("INSERT INTO Cis (Kod, TypAg, Nazev) VALUES ('A', 5, 'Jiný')")});
    startSpol();
    TAdoMD &t = *TabSpolUr()->mdCisTexty;
    t.Open();
    QStringList kody;
    for (t.First(); !t.Eof(); t.Next()) kody << t.FieldByName(QStringLiteral("_KodStr"))->AsString();
    EXPECT_EQ(kody, (QStringList{QStringLiteral("07"), QStringLiteral("A")}));
}

} // namespace
