// Creating databases from templates and emptying tables in order.

#include "AdoUtilsMXKopie.h"
#include "AdoUtilsMXStruktura.h"
#include "LocalDbFixture.h"
#include "ProgressHookMX.h"
#include "ScriptedServer.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class Template : public LocalDb {
protected:
    void SetUp() override
    {
        LocalDb::SetUp();
        exec(QStringLiteral("CREATE TABLE Vyrobny (Id integer identity PRIMARY KEY, Kod VarChar(15))"));
        exec(QStringLiteral("CREATE TABLE Fak (Id integer identity PRIMARY KEY, IdVyrobny Integer REFERENCES "
                            "Vyrobny(Id))"));
        exec(QStringLiteral("INSERT INTO Vyrobny (Kod) VALUES ('A')"));
        exec(QStringLiteral("INSERT INTO Fak (IdVyrobny) VALUES (1)"));
    }
};

TEST_F(Template, JetDatabaseIsACopyOfTheTemplate)
{
    db.Close();
    QFile::setPermissions(file(), QFileDevice::ReadOwner);
    const QString folder = dir.path() + QStringLiteral("/Data/");
    QDir().mkpath(folder);
    const QString made = TCopyDatabase::CreateDatabase(file(), QStringLiteral("Pvr_01_0002.mdb"), folder, tdMSJet);
    EXPECT_EQ(made, folder + QStringLiteral("Pvr_01_0002.mdb"));
    EXPECT_TRUE(QFile::permissions(made) & QFileDevice::WriteOwner);
    TAdoConnectionMX copy;
    copy.SetConnectionString(connStr(made));
    copy.Open();
    EXPECT_EQ(value(QStringLiteral("select Kod from Vyrobny"), &copy).toString(), QStringLiteral("A"));
    EXPECT_THROW(TCopyDatabase::CreateDatabase(file(), QStringLiteral("Pvr_01_0002.mdb"), folder, tdMSJet),
                 EAssertionFailed);
    EXPECT_THROW(TCopyDatabase::CreateDatabase(file(), QStringLiteral("x"), folder, tdNull), Exception);
}

TEST_F(Template, TablesEmptiedInReverseOrder)
{
    struct Recorder : TProgressMX {
        explicit Recorder(QStringList &l) : log(l) {}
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
    SetProgressFactoryMX([&](int max, const QString &, const QString &caption, bool storno) {
        shown << QStringLiteral("%1 %2 %3").arg(caption).arg(max).arg(storno);
        return std::make_unique<Recorder>(shown);
    });
    TCopyDatabase copier(tdMSJet, tdMSJet);
    copier.DeleteTables({QStringLiteral("Vyrobny"), QStringLiteral("Fak")}, true, &db);
    SetProgressFactoryMX({});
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
        f.write("CREATE TABLE Cis (Id int)\r\nGO\r\nCREATE TABLE Log (Id int)\r\nGO\r\n");
    }
    ScriptedServer server;
    server.answer(QStringLiteral("sysdatabases"), {QStringLiteral("CATALOG_NAME")},
                  {{Variant(QStringLiteral("master"))}, {Variant(QStringLiteral("PVR_01_0001"))}});
    const QString srv = QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;");
    EXPECT_EQ(TCopyDatabase::CreateDatabase(script, QStringLiteral("Pvr_01_0001"), srv, tdMSSQL),
              srv + QStringLiteral("Initial Catalog=Pvr_01_0001;"));
    EXPECT_EQ(server.statements.size(), 1); // exists already: nothing made
    server.statements.clear();
    TCopyDatabase::CreateDatabase(script, QStringLiteral("Pvr_01_0002"), srv, tdMSSQL);
    EXPECT_EQ(server.statements,
              (QStringList{"SELECT name AS CATALOG_NAME FROM master..sysdatabases", "CREATE DATABASE [Pvr_01_0002]",
                           "ALTER DATABASE [Pvr_01_0002] MODIFY FILE (NAME = 'Pvr_01_0002', FILEGROWTH = 10%)",
                           "CREATE TABLE Cis (Id int)", "CREATE TABLE Log (Id int)", "SET QUOTED_IDENTIFIER ON",
                           "Alter database [Pvr_01_0002] SET AUTO_SHRINK ON",
                           "ALTER DATABASE [Pvr_01_0002] COLLATE SQL_Latin1_General_CP1250_CI_AS"}));
}

} // namespace
