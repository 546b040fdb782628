/*
 * Tests how template databases are built from scripts and how a missing local database is started
 * from a template. The fixture lays out a program folder in a temporary directory; a template is
 * then asked for by name and read back through a connection. A local database is a copy of such a
 * template, made only when neither a database nor a leftover of one is in its place. Failures are
 * checked for their message and for the files they leave behind.
 */
#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXStruktura.h"
#include "Field.h"
#include "HotJournal.h"
#include "LocalMaintenance.h"
#include "ProgramFolder.h"
#include "QueryDataSet.h"
#include "TestPaths.h"
#include "uSablonaDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Sablony : ::testing::Test {
    QTemporaryDir dir;
    QString root;
    void SetUp() override
    {
        // The root ends with a slash, because the tests build paths by appending to it.
        root = dir.path() + QStringLiteral("/");
        ProgramFolder::create(root, TestResourcesDir());
    }
    // The program folder is global state, and it is reset here before the member dir removes the
    // directory it points to.
    void TearDown() override { ProgramFolder::reset(); }
    // The connection lives only for this call, so each table is read from the file afresh.
    QStringList columns(const QString &file, const QString &table)
    {
        TAdoConnectionMX db;
        db.SetConnectionString(JetConnectionString(file, QString()));
        db.Open();
        QStringList names;
        for (const ColumnEntry &c : db.Engine().columns(table)) names << c.name;
        return names;
    }
};

TEST(SablonaScript, SplitsStatementsOutsideTextAndNames)
{
    // The semicolons in the comment, in the quoted text and in the bracketed name must not split,
    // and the doubled quote does not end the text. The empty statements of ";;" are dropped, which
    // leaves three.
    const QStringList s = SplitSablonaScript(QStringLiteral("-- a comment; not a statement\n"
                                                            "CREATE TABLE T (A INTEGER); -- trailing\n"
                                                            "INSERT INTO T VALUES ('a;b''c;');\n"
                                                            "SELECT [x;y] FROM T\n"
                                                            ";;\n"));
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0], QStringLiteral("CREATE TABLE T (A INTEGER)"));
    EXPECT_EQ(s[1], QStringLiteral("INSERT INTO T VALUES ('a;b''c;')"));
    EXPECT_EQ(s[2], QStringLiteral("SELECT [x;y] FROM T"));
}

// The framework reads and writes these columns; the scripts must give every one.
TEST_F(Sablony, ShippedScriptsGiveTheFrameworkTables)
{
    const QStringList cis{"Id", "Kod", "TypAg", "KodUziv", "Nazev", "Pozn", "PoznText", "Data", "Data1",
                          "DataBool", "IdMaster", "EditMode", "cProvozovny", "Upzn"};
    const QStringList log{"Id", "KodUziv", "dZapisu", "tZapisu", "TypTab", "TypAg", "IdApl", "IdRec", "TypOperace",
                          "Zmena", "Cislo", "cProvozovny", "IdMaster"};
    const QStringList uziv{"Id", "IdSkupiny", "Skupina", "Jmeno", "Zkratka", "Heslo", "Tel", "Email", "Fax",
                           "Pozn", "Prava", "del", "PravaEx"};
    const QStringList dph{"Id", "yy", "mm", "PlatceDPH", "DPHs", "DPHz", "LimitZDD", "ZapocitatSlevuDoDPH",
                          "ZaokDPH", "ZaokDPHMaloobchod"};
    const QStringList dok{"Id", "TypTab", "IdRec", "dZaloz", "tZaloz", "KodUziv", "Nazev", "Popis", "KodTyp",
                          "TypUmisteni", "NazevSouboru", "KodUloziste", "Cesta", "cProvozovny", "cProvozovny2", "Rozprac"};
    // Seven named columns and Pole1 to Pole43 make 50 expected columns.
    QStringList vp{"Id", "TypTab", "TypAg", "IdRec", "cProvozovny", "cProvozovny2", "Rozprac"};
    for (int i = 1; i <= 43; ++i) vp << QStringLiteral("Pole%1").arg(i);

    const struct {
        const char *db;
        std::vector<std::pair<const char *, QStringList>> tables;
    } cases[] = {
        {"Pvr", {{"Cis", cis}, {"Log", log}, {"DPH", dph}, {"PripojeneDok", dok}, {"VolnePozice", vp}}},
        {"PvrSpol", {{"Cis", cis}, {"Log", log}, {"Uziv", uziv}}},
    };
    for (const auto &c : cases) {
        // The path returned has to point to a finished database, as columns() opens it right away.
        const QString file = SablonaDbFile(QString::fromLatin1(c.db));
        EXPECT_EQ(file, root + QStringLiteral("Sablony/") + QString::fromLatin1(c.db) + QStringLiteral(".mdb"));
        for (const auto &[table, expected] : c.tables) {
            const QStringList got = columns(file, QString::fromLatin1(table));
            // Only a missing column fails. Extra columns pass, and the case of the names does not
            // matter.
            for (const QString &column : expected)
                EXPECT_TRUE(got.contains(column, Qt::CaseInsensitive)) << c.db << "." << table << "." << column.toStdString();
        }
    }
    // The shared database starts with the administrator, without password.
    TAdoConnectionMX db;
    db.SetConnectionString(JetConnectionString(SablonaDbFile(QStringLiteral("PvrSpol")), QString()));
    db.Open();
    // The conditions are part of the check: with a password or a deletion mark no row would match,
    // and the name would not come back.
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT Jmeno FROM Uziv WHERE Zkratka = 'adm' AND Skupina = 0 AND Del = 0 "
                                              "AND Heslo = ''"),
                               &db)
                  .toString(),
              QString::fromUtf8("Správce"));
}

TEST_F(Sablony, FailingStatementIsNamedAndLeavesNoFile)
{
    const QString file = root + QStringLiteral("bad.mdb");
    try {
        // The second statement repeats the name A, so it fails after the first one has already
        // succeeded. That is the point at which a partly built file could be left.
        VytvoritDatabaziZeSkriptu(QStringLiteral("CREATE TABLE A (X INTEGER);\nCREATE TABLE A (Y INTEGER);"), file);
        FAIL() << "no error";
    } catch (const EUrError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("CREATE TABLE A (Y INTEGER)"))) << e.what();
    }
    // The pattern also catches files with something added after ".mdb", such as a journal.
    EXPECT_TRUE(QDir(root).entryList({QStringLiteral("bad.mdb*")}, QDir::Files).isEmpty());

    VytvoritDatabaziZeSkriptu(QStringLiteral("CREATE TABLE A (X INTEGER);"), file);
    // The file exists now, so another script is refused instead of being run into it.
    EXPECT_THROW(VytvoritDatabaziZeSkriptu(QStringLiteral("CREATE TABLE B (X INTEGER);"), file), EUrError);
}

TEST_F(Sablony, MissingScriptIsNamed)
{
    try {
        SablonaDbFile(QStringLiteral("Neni"));
        FAIL() << "no error";
    } catch (const EUrError &e) {
        EXPECT_TRUE(e.message().contains(root + QStringLiteral("Sablony/Neni.mdb"))) << e.what();
    }
}

TEST_F(Sablony, MissingLocalDatabaseIsCopiedFromTemplateOnce)
{
    const QString file = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    const QString cs = JetConnectionString(file, QString());
    // Only the Jet type starts from a template; for the SQL Server type the call returns false and
    // makes nothing, so the next call still finds the place empty.
    EXPECT_FALSE(ZalozitDatabaziZeSablony(cs, tdMSSQL, aplPelvar));
    ASSERT_TRUE(ZalozitDatabaziZeSablony(cs, tdMSJet, aplPelvar));
    {
        // The row X marks this very file. A later count of 1 shows that it was kept, while a fresh
        // copy of the template would give 0. The block ends the connection before the next call.
        TAdoConnectionMX db;
        db.SetConnectionString(cs);
        db.Open();
        ExecSQL(QStringLiteral("INSERT INTO Cis (Kod, TypAg) VALUES ('X', 1)"), &db);
    }
    // An existing database is never replaced.
    EXPECT_FALSE(ZalozitDatabaziZeSablony(cs, tdMSJet, aplPelvar));
    TAdoConnectionMX db;
    db.SetConnectionString(cs);
    db.Open();
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Cis WHERE Kod = 'X'"), &db).toInt(), 1);
    // The connection is closed before the file is renamed under it.
    db.Close();

    // A database an interrupted compact left under another name is brought back, not replaced.
    QFile::rename(file, file + QStringLiteral(".tmp"));
    // False means that no new database was made, even though this call has put the old file back
    // under its name.
    EXPECT_FALSE(ZalozitDatabaziZeSablony(cs, tdMSJet, aplPelvar));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".tmp")));
    db.Open();
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Cis WHERE Kod = 'X'"), &db).toInt(), 1);
    db.Close();
    // An incomplete copy alone is no database: nothing is made in its place, and it stays.
    QFile::rename(file, file + QStringLiteral(".kopie-neuplna"));
    // False is returned here with no database in place at all, so a caller cannot take it as proof
    // that the file exists.
    EXPECT_FALSE(ZalozitDatabaziZeSablony(cs, tdMSJet, aplPelvar));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".kopie-neuplna")));
}

// A template is taken as it stands: a hot journal beside it, or one left
// where the new database goes, is never rolled back into the new database,
// and the file such a journal names stays. A damaged template is refused.
TEST_F(Sablony, TheTemplateIsCopiedAsItStands)
{
    const QString sablona = SablonaDbFile(QStringLiteral("Pvr"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("jinde")));
    // The statement puts the row S into the template while its journal stays beside it. Rolling
    // that journal back would remove S, so finding S in the new database later shows that it was
    // not applied.
    const HotJournal hot = MakeHotJournal(sablona, QStringLiteral("INSERT INTO Cis (Kod, TypAg) VALUES ('S', 1)"),
                                          root + QStringLiteral("jinde/jina.db"), sablona);
    const QString file = root + QStringLiteral("Data/Pvr_01_0001.mdb");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("Data")));
    // The same journal is laid under the name that belongs to the new database, where opening the
    // database would pick it up. It has to be gone before the first opening.
    ASSERT_TRUE(QFile::copy(hot.journal, file + QStringLiteral("-journal")));
    const QString cs = JetConnectionString(file, QString());

    ASSERT_TRUE(ZalozitDatabaziZeSablony(cs, tdMSJet, aplPelvar));
    EXPECT_TRUE(QFile::exists(hot.superJournal));
    EXPECT_TRUE(QFile::exists(hot.journal));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));
    TAdoConnectionMX db;
    db.SetConnectionString(cs);
    db.Open();
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT Kod FROM Cis WHERE TypAg = 1"), &db).toString(), QStringLiteral("S"));
    // An empty result means that the check of the copied file found nothing to report.
    EXPECT_TRUE(CheckLocalDatabase(db.Engine()).isEmpty());
    db.Close();
    // Checked again after the database was opened and closed, since opening is when a journal
    // would be played back and the file it names removed.
    EXPECT_TRUE(QFile::exists(hot.superJournal));

    // A damaged template makes no database.
    QFile::remove(file);
    // The new database was removed first, because an existing one would end the call before the
    // template is read. The template is then overwritten with 8192 bytes that form no database,
    // and closed so that they are on disk.
    QFile poskozena(sablona);
    ASSERT_TRUE(poskozena.open(QIODevice::WriteOnly | QIODevice::Truncate));
    poskozena.write(QByteArray(8192, 'x'));
    poskozena.close();
    try {
        ZalozitDatabaziZeSablony(cs, tdMSJet, aplPelvar);
        ADD_FAILURE() << "no error";
    } catch (const EUrError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Šablona databáze \"") + sablona + QStringLiteral("\" je poškozená:")))
            << e.message().toStdString();
    }
    // A file left here would be taken for an existing database by the next call, and the template
    // would not be tried again.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(hot.superJournal));
}

} // namespace
