/*
 * These tests check how storage profiles are read from an INI file, checked, completed and written
 * back. Each test writes INI text into a temporary folder, loads one section with ReadUloziste and
 * compares the resulting TUloziste, or the exact error message, with what is expected. Tests that
 * change a profile load it again from disk, so they prove what was stored and not just what the
 * object in memory holds. The program folder has to be set before a profile is read, because a
 * bare Jet file name is resolved against it.
 */
#include "AdoUtilsMX.h"
#include "CipherPassphrases.h"
#include "FileUtilsMX.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "SysUtilsMX.h"
#include "uCryptMX.h"
#include "uUloziste.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Gives each test its own temporary folder, which doubles as the program folder. The folder
// setting outlives the fixture object, so TearDown resets it.
class StorageProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The slash is added because expected paths are built as GetAppDir() + "Data/...", with no
        // separator between the two.
        ProgramFolder::create(dir.path() + QStringLiteral("/"));
        iniPath = dir.filePath(QStringLiteral("PvrLogin.ini"));
    }
    void TearDown() override { ProgramFolder::reset(); }
    // Opening with WriteOnly truncates the file, so each call replaces all earlier profiles. A
    // failed ASSERT here leaves only this helper, not the calling test.
    void write(const QByteArray &text)
    {
        QFile f(iniPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Builds a new IniFile on each call, so the result reflects what is on disk now. Exceptions
    // from ReadUloziste pass through to the test.
    TUloziste read(const QString &section)
    {
        TUloziste u;
        ReadUloziste(u, IniFile(iniPath), section);
        return u;
    }
    QTemporaryDir dir;
    QString iniPath;
};

TEST_F(StorageProfile, DefaultsAndKeyRules)
{
    // The two sections cover accepted and rejected spellings. For switches, "1", "2" and "True"
    // count as on, while "yes" and "maybe" end up off. A port of "x" falls back to -1, and the
    // country is accepted in lower case ("sk") but "DE" falls back to zCZ.
    write("[connect_1]\nTypDb=2\nconnect=Provider=Microsoft.Jet.OLEDB.4.0;Data source=%0:s_01%1:s.mdb\n"
          "UrSrvEnabled=yes\nUrSrvPort=99\nZeme=sk\n"
          "[connect_2]\nTypDb=1\nconnect=Provider=SQLOLEDB;Data Source=srv;Initial catalog=%0:s_02%1:s\n"
          "UrSrvEnabled=1\nUrSrvPort=x\nAutoRefresh=false\nDetailMultiThread=True\nZakazatUpravuStruktury=2\n"
          "cProvozovny=3\nEnableReplikace=maybe\nZeme=DE\nPrvniSpusteniUloziste=1\n");
    const TUloziste a = read(QStringLiteral("connect_1"));
    EXPECT_EQ(a.IniSection, QStringLiteral("connect_1"));
    EXPECT_EQ(a.IniFile, iniPath);
    EXPECT_EQ(a.TypDB, tdMSJet);
    EXPECT_TRUE(a.AutoRefresh);
    EXPECT_EQ(a.cProv, 1);
    EXPECT_FALSE(a.UrSrvEnabled);
    EXPECT_EQ(a.UrSrvPort, -1); // not read while server mode is off
    EXPECT_EQ(a.Zeme, zSK);
    EXPECT_EQ(a.PrvniSpusteniUloziste, -1);
    // A data source without a folder is placed under Data/ in the program folder. The %0:s and
    // %1:s placeholders must survive reading unchanged.
    EXPECT_EQ(GetConnStrValue(a.ConnectString, QStringLiteral("Data source")),
              GetAppDir() + QStringLiteral("Data/%0:s_01%1:s.mdb"));

    const TUloziste b = read(QStringLiteral("connect_2"));
    EXPECT_EQ(b.TypDB, tdMSSQL);
    EXPECT_TRUE(b.UrSrvEnabled);
    EXPECT_EQ(b.UrSrvPort, -1);
    EXPECT_EQ(b.UrSrvReconnectInterval, 60);
    EXPECT_FALSE(b.AutoRefresh);
    EXPECT_TRUE(b.DetailMultiThread);
    EXPECT_TRUE(b.ZakazatUpravuStruktury);
    EXPECT_FALSE(b.EnableReplikace);
    EXPECT_EQ(b.cProv, 3);
    EXPECT_EQ(b.Zeme, zCZ);
    EXPECT_EQ(GetConnStrValue(b.ConnectString, QStringLiteral("Data Source")), QStringLiteral("srv"));

    // Reading a section that does not exist does not throw; it yields defaults with tdNull and an
    // empty connection string.
    const TUloziste missing = read(QStringLiteral("connect_9"));
    EXPECT_EQ(missing.TypDB, tdNull);
    EXPECT_TRUE(missing.ConnectString.isEmpty());
    EXPECT_TRUE(missing.AutoRefresh);
}

// A profile that does not say which database it opens stops the start with
// a message naming the profile and the file, not an internal error later.
TEST_F(StorageProfile, AProfileWithoutItsDatabaseIsNamedAsDamaged)
{
    // What counts as a database depends on the type: "sql" passes with a server and no catalog,
    // while "sql_bez_serveru" has a catalog but no server and fails. A connect value of only a
    // blank counts as absent.
    write("[jet]\nTypDb=2\nconnect=Data source=%0:s_01%1:s.mdb\n"
          "[sql]\nTypDb=1\nconnect=Provider=SQLOLEDB;Data Source=srv\n"
          "[bez_typu]\nconnect=Data source=%0:s_01%1:s.mdb\n"
          "[neznamy_typ]\nTypDb=7\nconnect=Data source=%0:s_01%1:s.mdb\n"
          "[bez_pripojeni]\nTypDb=2\nconnect= \n"
          "[sql_bez_serveru]\nTypDb=1\nconnect=Provider=SQLOLEDB;Initial catalog=Pvr\n");
    struct Case {
        const char *section;
        const char *chyba; // empty: the profile is sound
    };
    const Case cases[] = {
        {"jet", ""},
        {"sql", ""},
        {"bez_typu", "chybí v něm typ databáze (klíč TypDb), nebo je neplatný"},
        {"neznamy_typ", "chybí v něm typ databáze (klíč TypDb), nebo je neplatný"},
        {"bez_pripojeni", "chybí v něm databáze, ke které se připojit (klíč connect)"},
        {"sql_bez_serveru", "chybí v něm databáze, ke které se připojit (klíč connect)"},
    };
    for (const Case &c : cases) {
        const TUloziste u = read(QString::fromLatin1(c.section));
        const QString chyba = QString::fromUtf8(c.chyba);
        if (chyba.isEmpty()) {
            EXPECT_NO_THROW(KontrolaUloziste(u)) << c.section;
            continue;
        }
        try {
            KontrolaUloziste(u);
            ADD_FAILURE() << c.section;
        } catch (const EErrorMX &e) {
            // The three-argument arg() substitutes in a single pass, so a percent sequence inside
            // an inserted path or name is not expanded again.
            EXPECT_EQ(e.message(), QStringLiteral("Záznam o uložišti \"%1\" je poškozený: %2. Opravte soubor \"%3\".")
                                       .arg(QString::fromLatin1(c.section), chyba, iniPath));
        }
    }
}

TEST_F(StorageProfile, JetDataSourceWithFolderStaysAsWritten)
{
    write("[connect_1]\nTypDb=2\nconnect=Data source=/srv/pelvar/%0:s_01%1:s.mdb\n");
    EXPECT_EQ(GetConnStrValue(read(QStringLiteral("connect_1")).ConnectString, QStringLiteral("Data source")),
              QStringLiteral("/srv/pelvar/%0:s_01%1:s.mdb"));
}

TEST_F(StorageProfile, FirstStartCompletesAJetProfileOnce)
{
    // Completion replaces even a full path: C:\Old\x.mdb in section connect_2 becomes
    // Data/%0:s_02%1:s.mdb under the program folder, the 02 matching the section's number.
    write("[connect_2]\nTypDb=2\nconnect=Provider=Microsoft.Jet.OLEDB.4.0;Data source=C:\\Old\\x.mdb\n");
    TUloziste u = read(QStringLiteral("connect_2"));
    ASSERT_TRUE(CompleteUlozisteOnFirstStart(u));
    const TUloziste back = read(QStringLiteral("connect_2"));
    EXPECT_EQ(back.PrvniSpusteniUloziste, 1);
    EXPECT_EQ(GetConnStrValue(back.ConnectString, QStringLiteral("Data source")),
              GetAppDir() + QStringLiteral("Data/%0:s_02%1:s.mdb"));
    // The caller's object must be updated along with the file, so start-up can go on with it
    // without reading again.
    EXPECT_EQ(back.ConnectString, u.ConnectString);

    const QDateTime before = QFileInfo(iniPath).lastModified();
    const QByteArray content = [&] {
        QFile f(iniPath);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // PrvniSpusteniUloziste is already 1 in this copy, so the second call must return false and
    // leave the file alone. The timestamp is compared too, since a rewrite with identical bytes
    // would pass the content check.
    TUloziste again = back;
    EXPECT_FALSE(CompleteUlozisteOnFirstStart(again));
    QFile f(iniPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content);
    EXPECT_EQ(QFileInfo(iniPath).lastModified(), before);
}

TEST_F(StorageProfile, SqlServerProfileStoresTheLoginEnciphered)
{
    write("[connect_1]\nTypDb=1\nconnect=Provider=SQLOLEDB;Data Source=old;Initial catalog=%0:s_01%1:s\n");
    TUloziste u = read(QStringLiteral("connect_1"));
    EXPECT_FALSE(CompleteUlozisteOnFirstStart(u)); // no server or login at start-up
    WriteUloziste(u, QStringLiteral("sa"), QStringLiteral("Heslo čž"), QStringLiteral("srv\\SQL"));
    // Reads the raw key, because ReadUloziste would hand back the password already deciphered.
    const IniFile ini(iniPath);
    const QString stored = ini.ReadString(QStringLiteral("connect_1"), QStringLiteral("Password"), QString());
    EXPECT_FALSE(stored.contains(QStringLiteral("Heslo")));
    EXPECT_EQ(DecryptStr(stored, CipherPassphrase(TCipherPassphrase::Profile)), QStringLiteral("Heslo čž"));
    const TUloziste back = read(QStringLiteral("connect_1"));
    EXPECT_EQ(back.Password, QStringLiteral("Heslo čž"));
    EXPECT_EQ(back.UserName, QStringLiteral("sa"));
    EXPECT_EQ(GetConnStrValue(back.ConnectString, QStringLiteral("data source")), QStringLiteral("srv\\SQL"));
}

TEST_F(StorageProfile, APasswordThatDoesNotDecipherNamesTheProfileNeverTheValue)
{
    // The message names the profile by its caption when there is one, otherwise by its section
    // name. Comparing the whole text also proves that the stored password value does not appear in
    // it.
    const struct {
        const char *ini;
        const char *profil;
    } cases[] = {
        {"[connect_1]\nTypDb=1\ncaption=Server uctarny\nPassword=tajne*heslo!\n", "Server uctarny"},
        {"[connect_1]\nTypDb=1\nPassword=QUJD$RA\n", "connect_1"},
    };
    for (const auto &c : cases) {
        write(c.ini);
        try {
            // The error comes from reading itself, so a profile with an undecipherable password
            // yields no TUloziste at all.
            read(QStringLiteral("connect_1"));
            ADD_FAILURE() << c.ini;
        } catch (const EUrError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Uložené heslo profilu úložiště \"%1\" nelze rozšifrovat. Zadejte heslo "
                                                  "znovu.")
                                       .arg(QString::fromUtf8(c.profil)));
        }
    }
}
} // namespace
