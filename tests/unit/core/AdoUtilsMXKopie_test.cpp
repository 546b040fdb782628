// Creating databases from templates and emptying tables in order.

#include "AdoUtilsMXKopie.h"
#include "AdoUtilsMXStruktura.h"
#include "CoreServices.h"
#include "Field.h"
#include "HotJournal.h"
#include "LocalDbFixture.h"
#include "ProgressHookMX.h"
#include "ScriptedServer.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Checks how a new database comes to be and how tables are emptied and filled, on real local files
// and, for the server dialect, on a list of recorded statements. Each local test starts from a
// template holding one parent row and one child row that points at it; a derived fixture adds a
// second, open database with rows of its own. Data goes from the template to the target either as
// a whole file or table by table, and the target is then queried. Table order matters throughout:
// lists name the parent first.
class Template : public LocalDb {
protected:
    void SetUp() override
    {
        LocalDb::SetUp();
        exec(QStringLiteral("CREATE TABLE Vyrobny (Id integer identity PRIMARY KEY, Kod VarChar(15))"));
        exec(QStringLiteral("CREATE TABLE Fak (Id integer identity PRIMARY KEY, IdVyrobny Integer REFERENCES "
                            "Vyrobny(Id))"));
        // Vyrobny is still empty here, so this row gets Id 1, the value the Fak row then refers
        // to.
        exec(QStringLiteral("INSERT INTO Vyrobny (Kod) VALUES ('A')"));
        exec(QStringLiteral("INSERT INTO Fak (IdVyrobny) VALUES (1)"));
    }
};

TEST_F(Template, JetDatabaseIsACopyOfTheTemplate)
{
    // From here on the template is used as a plain file, so the fixture's connection to it is
    // closed before its permissions change and it is copied.
    db.Close();
    const QString folder = dir.path() + QStringLiteral("/Data/");
    QDir().mkpath(folder);
    // A hot journal left where the new file goes, naming a file elsewhere, is
    // removed, never rolled back into the copy.
    QDir().mkpath(dir.path() + QStringLiteral("/jinde"));
    const HotJournal hot = MakeHotJournal(file(), QStringLiteral("INSERT INTO Vyrobny (Kod) VALUES ('B')"),
                                          dir.path() + QStringLiteral("/jinde/jina.db"), folder + QStringLiteral("Pvr_01_0002.mdb"));
    ASSERT_TRUE(QFile::remove(hot.database));
    // A plain file copy takes the permissions along, so a read-only template would give a
    // read-only database. The WriteOwner check below shows that the copy is made writable again.
    QFile::setPermissions(file(), QFileDevice::ReadOwner);
    // The result is the folder and the name joined as they are, so the folder has to end with its
    // slash.
    const QString made = TCopyDatabase::CreateDatabase(file(), QStringLiteral("Pvr_01_0002.mdb"), folder, tdMSJet);
    EXPECT_EQ(made, folder + QStringLiteral("Pvr_01_0002.mdb"));
    EXPECT_TRUE(QFile::permissions(made) & QFileDevice::WriteOwner);
    EXPECT_FALSE(QFile::exists(hot.journal));
    TAdoConnectionMX copy;
    copy.SetConnectionString(connStr(made));
    copy.Open();
    EXPECT_EQ(value(QStringLiteral("select Kod from Vyrobny"), &copy).toString(), QStringLiteral("A"));
    // Only the journal beside the new file goes. Deleting a super-journal counts as a commit for
    // every database whose journal names it, so this one has to survive.
    EXPECT_TRUE(QFile::exists(hot.superJournal));
    // The file made above is still there, and an existing target is refused by an assertion, not
    // overwritten.
    EXPECT_THROW(TCopyDatabase::CreateDatabase(file(), QStringLiteral("Pvr_01_0002.mdb"), folder, tdMSJet),
                 EAssertionFailed);
    EXPECT_THROW(TCopyDatabase::CreateDatabase(file(), QStringLiteral("x"), folder, tdNull), Exception);
}

TEST_F(Template, TablesEmptiedInReverseOrder)
{
    // Takes the place of the progress window and writes each call into the test's own list. It
    // holds a reference, so that list has to outlive it.
    struct Recorder : TProgressMX {
        explicit Recorder(QStringList &l) : log(l) {}
        // No "max" entry appears in the expected list: the maximum arrives through the
        // progressWindow factory, and SetMax is not called on top of it.
        void SetMax(int max) override { log << QStringLiteral("max %1").arg(max); }
        void SetText(const QString &text) override { log << text; }
        bool Step() override
        {
            log << QStringLiteral("step");
            return false; // cancelled, yet the deletion goes on
        }
        QStringList &log;
    };
    QStringList shown;
    // The replacement services have to be in place before DeleteTables runs, because that call
    // opens its progress window through them.
    ScopedServices<TCoreServices> services;
    services->progressWindow = [&](int max, const QString &, const QString &caption, bool storno) {
        shown << QStringLiteral("%1 %2 %3").arg(caption).arg(max).arg(storno);
        return std::make_unique<Recorder>(shown);
    };
    TCopyDatabase copier(tdMSJet, tdMSJet);
    // The parent comes first in the list, and deletion runs from the end: Fak is emptied before
    // Vyrobny, so no row is left pointing at a deleted one in between.
    copier.DeleteTables({QStringLiteral("Vyrobny"), QStringLiteral("Fak")}, true, &db);
    // "Mazání 2 1" is the caption, the maximum of 2 for two tables, and storno as 1. Each table
    // then gives its text and one step, and the second table follows although the first step
    // returned false.
    EXPECT_EQ(shown, (QStringList{"Mazání 2 1", "Mažu tabulku: Fak", "step", "Mažu tabulku: Vyrobny", "step"}));
    EXPECT_EQ(value(QStringLiteral("select count(*) from Vyrobny")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Fak")).toInt(), 0);
}

TEST(CreateServerDatabase, StatementsOfANewCatalog)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("Pvr.sql"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // GO is a separator for client tools, not a statement the server knows, so the script has
        // to be cut there and sent as two statements without it.
        f.write("CREATE TABLE Cis (Id int)\r\nGO\r\nCREATE TABLE Log (Id int)\r\nGO\r\n");
    }
    ScriptedServer server;
    server.answer(QStringLiteral("sysdatabases"), {QStringLiteral("CATALOG_NAME")},
                  {{Variant(QStringLiteral("master"))}, {Variant(QStringLiteral("PVR_01_0001"))}});
    const QString srv = QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;");
    // The name differs from the listed PVR_01_0001 only in case and still counts as existing. The
    // caller gets a usable connection string either way.
    EXPECT_EQ(TCopyDatabase::CreateDatabase(script, QStringLiteral("Pvr_01_0001"), srv, tdMSSQL),
              srv + QStringLiteral("Initial Catalog=Pvr_01_0001;"));
    EXPECT_EQ(server.statements.size(), 1); // exists already: nothing made
    server.statements.clear();
    TCopyDatabase::CreateDatabase(script, QStringLiteral("Pvr_01_0002"), srv, tdMSSQL);
    // The script's tables come after the database and its file growth are set, and the database
    // options follow last. MODIFY FILE can use the database name because the data file's logical
    // name defaults to it.
    EXPECT_EQ(server.statements,
              (QStringList{"SELECT name AS CATALOG_NAME FROM master..sysdatabases", "CREATE DATABASE [Pvr_01_0002]",
                           "ALTER DATABASE [Pvr_01_0002] MODIFY FILE (NAME = [Pvr_01_0002], FILEGROWTH = 10%)",
                           "CREATE TABLE Cis (Id int)", "CREATE TABLE Log (Id int)", "SET QUOTED_IDENTIFIER ON",
                           "Alter database [Pvr_01_0002] SET AUTO_SHRINK ON",
                           "ALTER DATABASE [Pvr_01_0002] COLLATE SQL_Latin1_General_CP1250_CI_AS"}));
}

} // namespace

namespace {
class CopyFromTemplate : public Template {
protected:
    void SetUp() override
    {
        Template::SetUp();
        // Ids with gaps in the template, a date column to filter by.
        exec(QStringLiteral("INSERT INTO Vyrobny (Id, Kod) VALUES (7, 'B')"));
        // The rows get Id 1 for 31 January and Id 2 for 29 February, which the date filter test
        // relies on.
        exec(QStringLiteral("CREATE TABLE Vyroba (Id integer identity PRIMARY KEY, Datum DateTime)"));
        exec(QStringLiteral("INSERT INTO Vyroba (Datum) VALUES (#2024-01-31#)"));
        exec(QStringLiteral("INSERT INTO Vyroba (Datum) VALUES (#2024-02-29#)"));
        target.SetConnectionString(connStr(file(QStringLiteral("Pvr_01_0002.mdb"))));
        target.Open();
        exec(QStringLiteral("CREATE TABLE Vyrobny (Id integer identity PRIMARY KEY, Kod VarChar(15))"), &target);
        exec(QStringLiteral("CREATE TABLE Fak (Id integer identity PRIMARY KEY, IdVyrobny Integer REFERENCES "
                            "Vyrobny(Id))"),
             &target);
        exec(QStringLiteral("CREATE TABLE Vyroba (Id integer identity PRIMARY KEY, Datum DateTime)"), &target);
        // This row takes Id 1, the same as 'A' in the template, so copying without emptying the
        // target first would collide.
        exec(QStringLiteral("INSERT INTO Vyrobny (Kod) VALUES ('stará')"), &target);
        exec(QStringLiteral("INSERT INTO Fak (IdVyrobny) VALUES (1)"), &target);
    }
    // Gives the rows as Id:Kod pairs in id order, such as "1:A,7:B", so ids and contents are
    // compared in one string. An empty table gives an empty string.
    QString kody(TAdoConnectionMX *c)
    {
        QStringList out;
        auto q = OpenQuery(QStringLiteral("select Id, Kod from Vyrobny order by Id"), true, true, c, nullptr);
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName(QStringLiteral("Id"))->AsString() + QLatin1Char(':') +
                       q->FieldByName(QStringLiteral("Kod"))->AsString();
        return out.join(QLatin1Char(','));
    }
    TAdoConnectionMX target;
};

TEST_F(CopyFromTemplate, EmptiesTheTargetAndKeepsEveryId)
{
    const StringArray order = {QStringLiteral("Vyrobny"), QStringLiteral("Fak")};
    TCopyDatabase::CopyTablesFromSablona(order, connStr(file()), &target, tdMSJet);
    // The gap between 1 and 7 has to survive: rows numbered afresh would read "1:A,2:B", and
    // references to Id 7 would lose their row.
    EXPECT_EQ(kody(&target), QStringLiteral("1:A,7:B"));
    EXPECT_EQ(value(QStringLiteral("select IdVyrobny from Fak"), &target).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Fak"), &target).toInt(), 1);
    // A new row continues after the copied ids.
    exec(QStringLiteral("INSERT INTO Vyrobny (Kod) VALUES ('C')"), &target);
    // The highest copied id is 7, so the next identity value is 8.
    EXPECT_EQ(value(QStringLiteral("select max(Id) from Vyrobny"), &target).toInt(), 8);
}

TEST_F(CopyFromTemplate, DateFilterAndTableNamesInErrors)
{
    TCopyDatabase copy(tdMSJet, tdMSJet);
    // JenCil exists in the target alone. Copying has to pass over it and still go on to Vyroba.
    exec(QStringLiteral("CREATE TABLE JenCil (Id integer identity PRIMARY KEY)"), &target);
    // The three lists run in parallel: table, name for the user, filter. "where Datum" is only the
    // start of a condition, completed with the date given: row 2 of 29 February is copied, row 1
    // of 31 January is not.
    copy.CopyTables({QStringLiteral("JenCil"), QStringLiteral("Vyroba")}, {QStringLiteral("Jen cíl"), QStringLiteral("Výroba")},
                    {QString(), QStringLiteral("where Datum")}, EncodeDate(2024, 2, 29), &db, &target);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Vyroba"), &target).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select Id from Vyroba"), &target).toInt(), 2);
    try {
        // CopyTables does not empty the target, unlike CopyTablesFromSablona, so Id 1 of 'A' meets
        // Id 1 of 'stará' and the insert fails.
        copy.CopyTables({QStringLiteral("Vyrobny")}, {QStringLiteral("Výrobny")}, {}, 0, &db, &target);
        FAIL() << "the copied ids exist already";
    } catch (const Exception &e) {
        // The message ends with the name from the second list, "Výrobny", not with the table's own
        // name.
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" Tabulka: Výrobny"))) << e.message().toStdString();
    }
}
} // namespace
