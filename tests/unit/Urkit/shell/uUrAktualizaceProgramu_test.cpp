/*
 * Takes the program's update through its whole course against a local HTTP server: reading the
 * offered version, downloading the package, verifying its signature, closing the databases, making
 * the safety copy and writing the shell script that installs the package. The signature check, the
 * quoting, the script and the version parser are also tested alone, the script by really running
 * it. In the tests of the whole course the script is only handed over, never started. Calls to the
 * database module and to the update's hooks are recorded in lists, so the order of the steps can
 * be compared.
 */
#include "ControlsServices.h"
#include "AppUtilsMX.h"
#include "LocalTestServer.h"
#include "QtTestText.h"
#include "ShellServices.h"
#include "ProgramFolder.h"
#include "ScriptedDialogService.h"
#include "SysUtilsMX.h"
#include "TestSigningKey.h"
#include "ZipUtilsMX.h"
#include "uUrAktualizaceProgramu.h"
#include "uUrModulDb.h"
#include "uUrPodpisBalicku.h"
#include "uUrVyrobce.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/time.h>

namespace {

// Makes the missing folders and replaces an existing file, so a test can call it again to change
// or restore the contents. A failed ASSERT_TRUE leaves only this helper; the test is marked as
// failed but goes on.
void writeFile(const QString &fileName, const QByteArray &data, bool executable = false)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

QByteArray readFile(const QString &fileName)
{
    QFile f(fileName);
    // A missing file and an empty one both give an empty array; where the difference matters, the
    // tests ask QFile::exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A gzipped tar archive of the folder's contents.
QByteArray tarGz(const QString &dir)
{
    QProcess tar;
    // Packing "." from inside the folder keeps the paths in the archive relative, so it can be
    // unpacked into any folder.
    tar.setWorkingDirectory(dir);
    tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), QStringLiteral("-"), QStringLiteral(".")});
    tar.waitForFinished(20000);
    return tar.readAllStandardOutput();
}

void setAge(const QString &path, int days)
{
    // Sets the time of access and of change to the same whole second. For a folder it must be
    // called after its files are written, since adding a file renews the folder's time.
    const QDateTime t = QDateTime::currentDateTime().addDays(-days);
    timeval tv[2] = {{time_t(t.toSecsSinceEpoch()), 0}, {time_t(t.toSecsSinceEpoch()), 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), tv), 0);
}

// The new version of the program: its executable records how it was started.
QByteArray package(QTemporaryDir &dir, const char *verze)
{
    // The folder is shared by all packages made in one dir: a second call overwrites both files,
    // so the archive holds just the version asked for last.
    const QString src = dir.path() + QStringLiteral("/balik");
    writeFile(src + QStringLiteral("/Pelvar"),
              "#!/bin/sh\nprintf '%s\\n' \"started in $(pwd)\" \"$@\" > \"$(dirname \"$0\")/spusteno.txt\"\n", true);
    writeFile(src + QStringLiteral("/verze.txt"), verze);
    return tarGz(src);
}

// A database module without a database: it keeps only whether it is open and the order of the
// calls made to it.
class TModul : public TUrModulDb {
public:
    TPripojeni Pripojeni() const override
    {
        TPripojeni p;
        p.TypDB = tdMSJet;
        // Follows ZavritDb and OtevritDb, so the update sees the connection as closed once it has
        // closed it.
        p.FActive = otevrena;
        return p;
    }
    int CisloDb() const override { return 1; }
    void ZavritDb() override { kroky << QStringLiteral("zavrit"), otevrena = false; }
    void OtevritDb() override { kroky << QStringLiteral("otevrit"), otevrena = true; }
    void Pristup(int pravo) override { kroky << QStringLiteral("pristup %1").arg(pravo); }
    bool otevrena = true;
    QStringList kroky;
};

// Replaces the addresses, folders, key and hooks that the real program would supply. The server is
// held by reference and must outlive the object; the fixture ensures this by declaring the server
// earlier.
class TTestAktualizace : public TUrAktualizaceProgramu {
public:
    TTestAktualizace(const LocalTestServer &server, const QString &program, const QString &stazeni, QByteArray klic)
        : m_server(server), m_program(program), m_stazeni(stazeni), m_klic(std::move(klic))
    {
    }
    QString GetSetupName() const override { return QStringLiteral("SetupPelvar.tar.gz"); }
    QString GetUrlName() const override { return m_server.url(QStringLiteral("Pelvar/download/SetupPelvar.tar.gz")); }
    QString GetSpousteciExe() const override { return QStringLiteral("Pelvar"); }
    QString GetVyrobceEmailInfo() const override { return QStringLiteral("podpora@example.cz"); }
    void AktualizaceChyba() override { kroky << QStringLiteral("AktualizaceChyba"); }
    void PredUzavrenim() override { kroky << QStringLiteral("PredUzavrenim"); }
    int GetPristupAutAktualizace() const override { return pravo; }
    QString GetUrlInfo() const override { return m_server.url(QStringLiteral("Pelvar/download/info.txt")); }
    QByteArray GetVerejnyKlic() const override { return m_klic; }
    QString GetAdresarProgramu() const override { return m_program; }
    QString GetAdresarStazeni() const override { return m_stazeni; }
    // An empty proxy together with true means: go on, connecting directly.
    bool GetProxy(TProxyNas &proxy) override { return proxy = TProxyNas(), true; }
    bool VyhradniPristup() override { return kroky << QStringLiteral("VyhradniPristup"), true; }
    // Only remembers the script, so the test process neither ends nor starts it. An empty skript
    // afterwards means that the update did not get that far.
    void NastavSkript(const QString &fileName) override { skript = fileName; }
    QString GetUpdateInfoBlok() const override { return QStringLiteral("ABC"); }

    int pravo = -1;
    QStringList kroky;
    QString skript;

private:
    const LocalTestServer &m_server;
    QString m_program;
    QString m_stazeni;
    QByteArray m_klic;
};

// The order of the members matters. They are destroyed from the last to the first, so the update
// and the services, which refer to modul and server, go before them.
struct Aktualizace : ::testing::Test {
    QTemporaryDir tmp;
    LocalTestServer server{LocalTestServer::Kind::Http};
    TestSigningKey key{"ED25519"};
    QString program;
    QString stazeni;
    TModul modul;
    std::unique_ptr<ScopedServices<TShellServices>> modulScope;
    std::unique_ptr<TTestAktualizace> aktualizace;

    void SetUp() override
    {
        // A space, an apostrophe, quotes and a dollar sign in the folder's name: every path the
        // update writes into the script has to cope with them.
        program = tmp.path() + qs("/Pro gram's \"x\" $HOME/");
        stazeni = tmp.path() + QStringLiteral("/stazeni/");
        writeFile(program + QStringLiteral("Pelvar"), "old", true);
        writeFile(program + QStringLiteral("sestavy/Fak.fr3"), "template");
        writeFile(program + QStringLiteral("tmp/PvrLog.txt"), "log");
        writeFile(program + QStringLiteral("Zaloha_0.8.0.0/Apl.zip"), "older copy");
        writeFile(program + QStringLiteral("Zaloha_0.9.0.0/Apl.zip"), "old copy");
        // One copy on each side of the limit: 60 days may stay, 61 may not.
        setAge(program + QStringLiteral("Zaloha_0.8.0.0"), 60);
        setAge(program + QStringLiteral("Zaloha_0.9.0.0"), 61);
        SetAppVersion(QStringLiteral("1.0.0.0"));
        // Newer than the version set above, so by default an update is on offer; a test that needs
        // something else calls serve again.
        serve("ver=1.0.1.0\r\n", package(tmp, "1.0.1.0"));
        modulScope = std::make_unique<ScopedServices<TShellServices>>();
        (*modulScope)->modulDb = [this] { return &modul; };
        // The update notice goes to the local server too, never to the maker's.
        (*modulScope)->vyrobce = [this] {
            TUrVyrobce v;
            // Drops the slash at the end of the address.
            v.PodporaServer = server.url().chopped(1);
            return v;
        };
        aktualizace = std::make_unique<TTestAktualizace>(server, program, stazeni, key.publicPem());
    }
    // One test pretends that Shift is held; without this the tests after it would see the key as
    // pressed too.
    void TearDown() override { SetModifierKeyQuery({}); }

    // Without a signature the package is signed with the fixture's key, whose public half the
    // update knows. A test of a refused package therefore has to pass a signature of its own.
    void serve(const QByteArray &info, const QByteArray &balik, QByteArray podpis = {})
    {
        server.put(QStringLiteral("Pelvar/download/info.txt"), info);
        server.put(QStringLiteral("Pelvar/download/SetupPelvar.tar.gz"), balik);
        server.put(QStringLiteral("Pelvar/download/SetupPelvar.tar.gz.sig"), podpis.isEmpty() ? key.sign(balik) : podpis);
    }
    // Turns the error into its text so that a test can compare it; the fixed text for success
    // matches no expected message.
    QString chyba()
    {
        try {
            aktualizace->ProvestAktualizaci();
        } catch (const EErrorMX &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
};

} // namespace

TEST(PodpisBalicku, OnlyTheMakersSignatureOfTheWholeFileVerifies)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("SetupPelvar.tar.gz"));
    const QByteArray obsah(100000, 'p');
    writeFile(file, obsah);
    const TestSigningKey ed("ED25519");
    const TestSigningKey rsa("RSA");
    const TestSigningKey cizi("ED25519");
    // A copy that differs in one byte of 100000. The file on disk keeps the original contents, so
    // a signature of this copy must fail although the key is right.
    QByteArray zmeneny = obsah;
    zmeneny[5000] = 'q';
    struct Case {
        const char *name;
        QByteArray podpis;
        QByteArray klic;
        bool plati;
    };
    // The first two rows show both kinds of key working. In each of the others one thing is wrong:
    // the signed content, the signing key, the kind of key, or a signature or public key that is
    // missing or damaged.
    const Case cases[] = {
        {"Ed25519", ed.sign(obsah), ed.publicPem(), true},
        {"RSA over SHA-256", rsa.sign(obsah), rsa.publicPem(), true},
        {"signature of other content", ed.sign(zmeneny), ed.publicPem(), false},
        {"another key", cizi.sign(obsah), ed.publicPem(), false},
        {"RSA signature, Ed25519 key", rsa.sign(obsah), ed.publicPem(), false},
        {"no signature", QByteArray(), ed.publicPem(), false},
        {"no key", ed.sign(obsah), QByteArray(), false},
        {"damaged key", ed.sign(obsah), QByteArray("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString duvod;
        EXPECT_EQ(OveritPodpisSouboru(file, c.podpis, c.klic, &duvod), c.plati);
        // The reason is filled exactly when the signature does not hold, so a caller can show it
        // without asking further.
        EXPECT_EQ(duvod.isEmpty(), c.plati);
    }
    QString duvod;
    // A file that cannot be read counts as not verified; it must not pass for want of contents.
    EXPECT_FALSE(OveritPodpisSouboru(dir.filePath(QStringLiteral("chybi")), ed.sign(obsah), ed.publicPem(), &duvod));
}

TEST(AktualizacniSkript, QuotedWordsStandForTheirTextExactly)
{
    const QStringList texts{QStringLiteral("plain"), qs("s mezerou"), QStringLiteral("it's"), QStringLiteral("\"dvojité\""),
                            QStringLiteral("$HOME `id` $(id) ; rm -rf /"), QStringLiteral("a\nb"), QString()};
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        QProcess sh;
        // printf '%s' adds no line end, so the output must equal the text byte for byte. It also
        // joins several words without a gap: if "s mezerou" were split in two, the output would be
        // "smezerou" and the check would fail.
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s' ") + ShellQuote(t)});
        ASSERT_TRUE(sh.waitForFinished(5000));
        EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()), t);
    }
}

TEST(AktualizacniSkript, InstallsTheCheckedPackageAndStartsTheProgramAcrossAwkwardPaths)
{
    QTemporaryDir dir;
    // If the shell ran the command in this name, it would leave a file "pwned" behind; the end of
    // the test looks for it.
    const QString program = dir.path() + qs("/Můj program's \"x\" $(touch pwned)/");
    writeFile(program + QStringLiteral("verze.txt"), "1.0.0.0");
    const QByteArray balik = package(dir, "1.0.1.0");
    const QString stazeni = dir.path() + qs("/stažení `id`/");
    writeFile(stazeni + QStringLiteral("SetupPelvar.tar.gz"), balik);

    TUrAktualizaceSkript s;
    s.NazevApl = QStringLiteral("Pelvar");
    s.Balik = stazeni + QStringLiteral("SetupPelvar.tar.gz");
    // The hash is taken from the package as it is now and written into the script, which compares
    // it again just before installing.
    s.BalikSha256 = Sha256Souboru(s.Balik);
    s.AdresarProgramu = program;
    s.AdresarRozbaleni = stazeni + QStringLiteral("instalace/");
    s.Exe = program + QStringLiteral("Pelvar");
    s.Argumenty = {QStringLiteral("Uloziste=connect_1"), qs("KodUziv=jan nový"), QStringLiteral("$(id)")};
    s.LogSoubor = stazeni + QStringLiteral("Aktualizace.log");
    const QString skript = dir.path() + QStringLiteral("/Aktualizace.sh");
    ZapsatAktualizacniSkript(skript, s);

    // Changed after its check: nothing is installed.
    writeFile(s.Balik, balik + "x");
    QProcess::execute(QStringLiteral("/bin/sh"), {skript});
    EXPECT_EQ(readFile(program + QStringLiteral("verze.txt")), "1.0.0.0");
    EXPECT_TRUE(readFile(s.LogSoubor).contains("se zmenil"));

    // With the same bytes back, the same script succeeds; the refusal before must not have used it
    // up.
    writeFile(s.Balik, balik);
    EXPECT_EQ(QProcess::execute(QStringLiteral("/bin/sh"), {skript}), 0) << readFile(s.LogSoubor).toStdString();
    EXPECT_EQ(readFile(program + QStringLiteral("verze.txt")), "1.0.1.0");
    // The working folder is reported without its closing slash. Each argument keeps its own line,
    // and "$(id)" arrives as text, not as the output of a command.
    EXPECT_EQ(QString::fromUtf8(readFile(program + QStringLiteral("spusteno.txt"))),
              QStringLiteral("started in ") + program.chopped(1) + QStringLiteral("\nUloziste=connect_1\n") +
                  qs("KodUziv=jan nový\n$(id)\n"));
    // After a success the script clears away both the unpacked files and the package.
    EXPECT_FALSE(QFile::exists(s.AdresarRozbaleni));
    EXPECT_FALSE(QFile::exists(s.Balik));
    // The command would write into whichever folder was current at that moment, so both candidates
    // are searched.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("pwned")}).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
}

TEST(AktualizacniSkript, OnlyTheScriptThisRunWroteAndLeftAloneIsStarted)
{
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/program/");
    const QByteArray balik = package(dir, "2.0.0.0");
    TUrAktualizaceSkript s;
    s.NazevApl = QStringLiteral("Pelvar");
    s.Balik = dir.path() + QStringLiteral("/SetupPelvar.tar.gz");
    writeFile(s.Balik, balik);
    s.BalikSha256 = Sha256Souboru(s.Balik);
    s.AdresarProgramu = program;
    s.AdresarRozbaleni = dir.path() + QStringLiteral("/instalace/");
    s.Exe = program + QStringLiteral("Pelvar");
    s.LogSoubor = dir.path() + QStringLiteral("/Aktualizace.log");
    const QString skript = dir.path() + QStringLiteral("/Aktualizace.sh");
    ZapsatAktualizacniSkript(skript, s);

    // The exact bytes are kept so that they can be put back below; the start depends on the
    // contents being those that were written.
    const QByteArray text = readFile(skript);
    // The added line would create the file "vlozeno", so its absence at the end shows that the
    // changed script did not run.
    writeFile(skript, text + "touch " + dir.path().toUtf8() + "/vlozeno\n");
    EXPECT_FALSE(SpustitAktualizacniSkript(skript));
    EXPECT_FALSE(SpustitAktualizacniSkript(dir.path() + QStringLiteral("/jiny.sh")));

    // The refusals above must not be final: once the contents agree again, the script is accepted.
    writeFile(skript, text);
    ASSERT_TRUE(SpustitAktualizacniSkript(skript));
    // The start returns before the script has finished, so the test looks every 50 ms for the file
    // the new program writes, for 20 seconds at most. The version is read only afterwards, because
    // the program is started last.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(program + QStringLiteral("spusteno.txt")) && t.elapsed() < 20000) QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(program + QStringLiteral("spusteno.txt"))) << readFile(s.LogSoubor).toStdString();
    EXPECT_EQ(readFile(program + QStringLiteral("verze.txt")), "2.0.0.0");
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/vlozeno")));
}

TEST(AktualizacniSkript, TheVersionFileNamesTheNewestVersion)
{
    // The key is found among other lines, in capitals and with spaces around it, and the value is
    // returned as it stands, even with a comma. "verze" is a different key from "ver", and without
    // the key the result is empty.
    EXPECT_EQ(VerzeZInfoSouboru(QStringLiteral("nazev=Pelvar\r\nver=2.1.2.5\r\n")), QStringLiteral("2.1.2.5"));
    EXPECT_EQ(VerzeZInfoSouboru(QStringLiteral(" VER = 2,1 \n")), QStringLiteral("2,1"));
    EXPECT_EQ(VerzeZInfoSouboru(QStringLiteral("verze=3\n")), QString());
    EXPECT_EQ(VerzeZInfoSouboru(QString()), QString());
}

TEST_F(Aktualizace, ANewerSignedPackageIsPreparedForTheEndOfTheProgram)
{
    aktualizace->pravo = 7;
    ScopedScriptedDialogs dialogs;
    // The answers must keep this order: the first agrees to the installation, the second confirms
    // the notice that the program will end.
    dialogs->push(ScriptedAnswer::Press(0)); // install the newer version
    dialogs->push(ScriptedAnswer::Press(0)); // the program ends
    EXPECT_TRUE(aktualizace->AktualizaceProgramu());
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[0].text, qs("Chcete nainstalovat novější verzi číslo 1.0.1.0. Vaše aktuální verze je 1.0.0.0"));
    EXPECT_EQ(dialogs->requests()[1].text, qs("Nyní bude provedena aktualizace. Program se ukončí."));
    // The right is checked before the databases are closed. They are not opened again, since the
    // program is about to end.
    EXPECT_EQ(modul.kroky, (QStringList{QStringLiteral("pristup 7"), QStringLiteral("zavrit")}));
    EXPECT_EQ(aktualizace->kroky, (QStringList{QStringLiteral("VyhradniPristup"), QStringLiteral("PredUzavrenim")}));

    // The script is handed over; it names the verified package.
    EXPECT_EQ(aktualizace->skript, program + QStringLiteral("Aktualizace.sh"));
    const QByteArray skript = readFile(aktualizace->skript);
    // The path is looked for in its quoted form, as that is how the script has to hold it; the
    // hash ties the script to the very package that was verified.
    EXPECT_TRUE(skript.contains(ShellQuote(stazeni + QStringLiteral("SetupPelvar.tar.gz")).toUtf8()));
    EXPECT_TRUE(skript.contains(Sha256Souboru(stazeni + QStringLiteral("SetupPelvar.tar.gz")).toUtf8()));
    EXPECT_TRUE(QFile::permissions(aktualizace->skript) & QFileDevice::ExeOwner);

    // The safety copy leaves out the older copies and the temporary folder.
    const QString kopie = program + QStringLiteral("Zaloha_1.0.0.0/Apl.zip");
    QTemporaryDir out;
    QStringList names;
    ASSERT_TRUE(UnZipFiles(kopie, out.path(), names));
    // The order inside the archive is not part of the promise, so the names are sorted before they
    // are compared. The list is exact: an extra file would fail the test as well.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Pelvar"), QStringLiteral("sestavy/Fak.fr3")}));
    // Copies older than 60 days go, the one of exactly 60 days stays.
    EXPECT_TRUE(QFile::exists(program + QStringLiteral("Zaloha_0.8.0.0/Apl.zip")));
    EXPECT_FALSE(QFile::exists(program + QStringLiteral("Zaloha_0.9.0.0")));
}

TEST_F(Aktualizace, APackageTheMakerDidNotSignIsRefusedAndDeleted)
{
    const QByteArray balik = package(tmp, "6.6.6.6");
    // The signature fits the package but comes from a key made just for this line, so only the
    // comparison with the known public key can refuse it.
    serve("ver=1.0.1.0\r\n", balik, TestSigningKey("ED25519").sign(balik));
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0));
    const QString text = chyba();
    EXPECT_TRUE(text.startsWith(qs("Instalační balík \"") + stazeni + qs("SetupPelvar.tar.gz\" nemá platný podpis výrobce")))
        << text.toStdString();
    EXPECT_FALSE(QFile::exists(stazeni + QStringLiteral("SetupPelvar.tar.gz")));
    EXPECT_FALSE(QFile::exists(stazeni + QStringLiteral("SetupPelvar.tar.gz.sig")));
    // The refusal comes before the databases are closed, so there is nothing to reopen and the
    // program can carry on.
    EXPECT_TRUE(modul.kroky.isEmpty());
    EXPECT_TRUE(aktualizace->skript.isEmpty());
    EXPECT_FALSE(QFile::exists(program + QStringLiteral("Aktualizace.sh")));
}

TEST_F(Aktualizace, TheSameVersionGoesOnlyWithShift)
{
    serve("ver=1.0.0.0\r\n", package(tmp, "1.0.0.0"));
    {
        ScopedScriptedDialogs dialogs;
        dialogs->push(ScriptedAnswer::Press(0));
        // EAbort follows a message the user has already seen, so it carries no further text to
        // check here.
        EXPECT_THROW(aktualizace->ProvestAktualizaci(), EAbort);
        ASSERT_EQ(dialogs->requests().size(), 1);
        EXPECT_EQ(dialogs->requests()[0].text, qs("Na serveru není novější verze než aktuálně nainstalovaná 1.0.0.0"));
        EXPECT_EQ(dialogs->requests()[0].icon, MB_ICONERROR);
    }
    // Stands in for the keyboard; the same version is now offered like a newer one, with the same
    // two questions.
    SetModifierKeyQuery([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0));
    dialogs->push(ScriptedAnswer::Press(0));
    EXPECT_TRUE(aktualizace->ProvestAktualizaci());
    EXPECT_EQ(aktualizace->skript, program + QStringLiteral("Aktualizace.sh"));
}

TEST_F(Aktualizace, AnUnavailableServiceLeadsToTheManualWay)
{
    // The file is there but has no "ver" line, which counts as a service that is out of order. The
    // error comes before the first question, so no answers need to be queued yet.
    serve("nazev=Pelvar\r\n", package(tmp, "1.0.1.0"));
    EXPECT_EQ(chyba(), qs("Momentálně není služba aktualizace k dispozici. Pravděpodobně se připravuje nová verze.<br>"
                          "Zkuste provést aktualizaci později. Případně nás kontaktujte na podpora@example.cz"));

    QList<QUrl> opened;
    ScopedServices<TControlsServices> desktop;
    // Catches the address instead of opening a browser.
    desktop->openUrl = [&](const QUrl &u) { return opened << u, true; };
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0)); // "Stažení balíčku"
    dialogs->push(ScriptedAnswer::Press(0));
    dialogs->push(ScriptedAnswer::Press(0));
    // Here the same failure does not reach the caller: AktualizaceProgramu moves on to the manual
    // way, and true means that the program is to end.
    EXPECT_TRUE(aktualizace->AktualizaceProgramu());
    ASSERT_EQ(dialogs->requests().size(), 3);
    EXPECT_EQ(dialogs->requests()[0].title, qs("Ruční aktualizace"));
    EXPECT_TRUE(dialogs->requests()[0].text.contains(qs("<link>") + aktualizace->GetUrlName() + qs("</link>")));
    EXPECT_TRUE(dialogs->requests()[1].text.contains(qs("<b>Zadejte tento adresář: ") + program + qs("</b>")));
    EXPECT_EQ(dialogs->requests()[2].text, qs("Program se ukončí"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), aktualizace->GetUrlName());

    // Storno of the manual way cancels.
    dialogs->push(ScriptedAnswer::Esc());
    EXPECT_THROW(aktualizace->AktualizaceProgramu(), EAbort);
}

TEST_F(Aktualizace, AFailureAfterTheDatabasesClosedOpensThemAgain)
{
    // A file where the safety copy's folder belongs.
    writeFile(program + QStringLiteral("Zaloha_1.0.0.0"), "in the way");
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0));
    EXPECT_THROW(aktualizace->ProvestAktualizaci(), EErrorMX);
    // The closing must be undone on failure, or the user would be left in a running program
    // without its data. No script may be handed over either.
    EXPECT_EQ(modul.kroky, (QStringList{QStringLiteral("zavrit"), QStringLiteral("otevrit")}));
    EXPECT_TRUE(aktualizace->kroky.contains(QStringLiteral("AktualizaceChyba")));
    EXPECT_TRUE(aktualizace->skript.isEmpty());
}
