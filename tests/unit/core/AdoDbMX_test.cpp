// The ADO connection and dataset classes and the query runners over a local
// database file.

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "DebugInfoMX.h"
#include "Field.h"
#include "LogMX.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own directory and database file holding two rows, V1 with Id 1 and V2 with Id
// 2, so the row counts in the tests start from 2.
class AdoTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs without its
        // directory.
        ASSERT_TRUE(dir.isValid());
        // The debug lines belong to no object here, so they are cleared before and after each
        // test. Otherwise the exact list compared in the failure test would depend on which tests
        // ran earlier.
        ClearDebugInfo();
        conn.SetConnectionString(connStr());
        conn.Open();
        ExecSQL(QStringLiteral("CREATE TABLE Vyrobny (Id COUNTER PRIMARY KEY, Kod VarChar(15), Nazev VarChar(50))"),
                &conn);
        ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev) VALUES ('V1', 'Mlýn')"), &conn);
        ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev) VALUES ('V2', 'Pila')"), &conn);
        log.SetLogDir(dir.path() + u'/');
        log.SetLogFile(QStringLiteral("PvrLog.txt"));
    }
    void TearDown() override
    {
        ClearDebugInfo();
        ResetErrorLogged();
    }
    QString connStr() const
    {
        // The path is put in quotes, so a character such as a semicolon in the temporary
        // directory's name cannot end the value early.
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=654321;Data source=\"%1\";")
            .arg(dir.filePath(QStringLiteral("Pvr.mdb")));
    }
    QString logText() const
    {
        QFile f(dir.filePath(QStringLiteral("PvrLog.txt")));
        // A log that cannot be opened reads as empty text, so a missing log shows up as a wrong
        // line count.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // It reads through the fixture's own connection and therefore counts rows of a transaction
    // that is still open as well.
    int count() { return SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Vyrobny"), &conn).toInt(); }

    // Members are destroyed in reverse order: the log and the connection go before the directory,
    // which removes its files when it is destroyed.
    QTemporaryDir dir;
    TAdoConnectionMX conn;
    TLogMX log;
};

} // namespace

TEST_F(AdoTest, RunnersReadAndWrite)
{
    // The result is the number of rows changed, and both rows satisfy the condition.
    EXPECT_EQ(ExecSQL(QStringLiteral("UPDATE Vyrobny SET Nazev = 'x' WHERE Id > 0"), &conn), 2);
    // The column is found by name without regard to case, "kod" for Kod, and need not be the first
    // one. The value comes from the first row in Id order.
    EXPECT_EQ(SelectValue(QStringLiteral("SELECT Id, Kod FROM Vyrobny ORDER BY Id"), QStringLiteral("kod"), &conn)
                  .toString(),
              QStringLiteral("V1"));
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT Id FROM Vyrobny ORDER BY Id DESC"), &conn).type(), varInteger);
    // No row gives a Null value and no exception.
    EXPECT_TRUE(SelectFirstValue(QStringLiteral("SELECT Id FROM Vyrobny WHERE Id = -1"), &conn).isNull());
    try {
        // The column name is checked even when the query returns no row, so an unknown name is not
        // mistaken for an empty result.
        SelectValue(QStringLiteral("SELECT Id FROM Vyrobny WHERE Id = -1"), QStringLiteral("Nic"), &conn);
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'Nic' not found"));
    }

    // A command on a connection string of its own.
    EXPECT_EQ(ExecSQL(QStringLiteral("DELETE FROM Vyrobny WHERE Kod = 'V2'"), nullptr, 0, connStr()), 1);
    // Two rows less the one deleted over the other connection; the fixture's connection sees that
    // change.
    EXPECT_EQ(count(), 1);

    // The first flag opens the dataset and the second makes it read-only, which is why Edit is
    // refused below.
    std::unique_ptr<TADODataSetMX> ds = OpenQuery(QStringLiteral("SELECT * FROM Vyrobny"), true, true, &conn);
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->LockType(), ltReadOnly);
    EXPECT_THROW(ds->Edit(), EDatabaseError);
    std::unique_ptr<TADODataSetMX> closed = OpenQuery(QStringLiteral("SELECT * FROM Vyrobny"), false, false, &conn);
    EXPECT_FALSE(closed->Active());
}

TEST_F(AdoTest, FailingStatementsAreLoggedAttachedAndReraised)
{
    const QString badExec = QStringLiteral("UPDATE Nikde SET a = 1");
    EXPECT_THROW(ExecSQL(badExec, &conn, 0, {}, &log), EDbError);
    const QString badQuery = QStringLiteral("SELECT * FROM Chybi WHERE x = 'y'");
    EXPECT_THROW(OpenQuery(badQuery, true, false, &conn, &log), EDbError);
    // The failed statements are kept word for word in the order in which they failed.
    EXPECT_EQ(DebugInfoLines(), (QStringList{badExec, badQuery}));
    // Log lines end with CRLF. Skipping empty parts drops the piece after the last one, leaving
    // one part per entry.
    const QStringList lines = logText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The level differs by runner: a failed ExecSQL is logged as DEBUG, a failed OpenQuery as
    // ERROR.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\tDEBUG\t")) && lines[0].contains(badExec)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\tERROR\t")) && lines[1].contains(badQuery)) << lines[1].toStdString();
    // No log given: still attached and re-raised.
    EXPECT_THROW(ExecSQL(badExec, &conn), EDbError);
    // The repeated statement is added again and not merged with its first entry: 2 + 1 = 3.
    EXPECT_EQ(DebugInfoLines().size(), 3);
}

TEST_F(AdoTest, NestedNamedTransactions)
{
    EXPECT_FALSE(conn.InTransaction());
    // BeginTrans returns the nesting level it has just reached, 1 for the outermost.
    EXPECT_EQ(conn.BeginTrans(QStringLiteral("Post TVyrobny")), 1);
    EXPECT_EQ(conn.NazevTrans(), QStringLiteral("Post TVyrobny"));
    ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Kod) VALUES ('V3')"), &conn);

    // An inner level rolled back undoes only its own work.
    EXPECT_EQ(conn.BeginTrans(QStringLiteral("DoLog")), 2);
    ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Kod) VALUES ('V4')"), &conn);
    conn.RollbackTrans();
    // Two rows from SetUp plus V3; V4 went with the inner level.
    EXPECT_EQ(count(), 3);
    // A committed inner level joins the outer one.
    conn.BeginTrans(QStringLiteral("DoLog"));
    ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Kod) VALUES ('V5')"), &conn);
    conn.CommitTrans();
    EXPECT_TRUE(conn.InTransaction());
    EXPECT_EQ(conn.TransactionLevel(), 1);
    // V5 was committed only into level 1, so this rollback takes both V3 and V5 and the count
    // returns to 2.
    conn.RollbackTrans();
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(count(), 2);
    // The name stays until its owner clears it.
    EXPECT_EQ(conn.NazevTrans(), QStringLiteral("DoLog"));

    int commits = 0;
    // Only commits reported with level 0 are counted, meaning those that leave no transaction
    // open.
    conn.OnCommitTransComplete = [&](TAdoConnectionMX &, int level) { commits += level == 0; };
    conn.BeginTrans(QStringLiteral("Post TVyrobny"));
    ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Kod) VALUES ('V6')"), &conn);
    conn.CommitTrans();
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(count(), 3);

    // A second connection sees only committed work.
    TAdoConnectionMX other;
    other.SetConnectionString(connStr());
    other.Open();
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Vyrobny"), &other).toInt(), 3);
}

TEST_F(AdoTest, OwnTransactionOnlyWhenTheCallerRunsNone)
{
    // Kod has no unique index, so the same code can be inserted repeatedly and the row count alone
    // tells which inserts survived.
    auto insert = [this] { ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Kod) VALUES ('V3')"), &conn); };
    {
        // The inner block makes the destructor run before the checks that follow it.
        OwnTransaction t(&conn, QStringLiteral("Zapis"));
        EXPECT_TRUE(t.Own());
        EXPECT_EQ(conn.NazevTrans(), QStringLiteral("Zapis"));
        insert();
        t.Commit();
    }
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(count(), 3);
    // Left without Commit, by an exception or not: rolled back.
    EXPECT_THROW(
        {
            OwnTransaction t(&conn, QStringLiteral("Zapis"));
            insert();
            throw EAbort(QString());
        },
        EAbort);
    {
        OwnTransaction t(&conn, QStringLiteral("Zapis"));
        insert();
    }
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(count(), 3);
    // Inside the caller's transaction the work joins it: the caller decides.
    conn.BeginTrans(QStringLiteral("Volajici"));
    {
        // A transaction already runs, so this object starts none and its destructor must leave
        // both the level and the new row alone. The count is 4 until the caller rolls back to 3.
        OwnTransaction t(&conn, QStringLiteral("Zapis"));
        EXPECT_FALSE(t.Own());
        insert();
    }
    EXPECT_EQ(conn.TransactionLevel(), 1);
    EXPECT_EQ(count(), 4);
    conn.RollbackTrans();
    EXPECT_EQ(count(), 3);
    {
        OwnTransaction t(&conn, QStringLiteral("Zapis"), false); // not needed: none at all
        EXPECT_FALSE(t.Own());
        EXPECT_FALSE(conn.InTransaction());
    }
}

TEST_F(AdoTest, TableNamesLeaveOutChybyOnJet)
{
    ExecSQL(QStringLiteral("CREATE TABLE Chyby (Id COUNTER PRIMARY KEY)"), &conn);
    ExecSQL(QStringLiteral("CREATE VIEW Prehled AS SELECT Kod FROM Vyrobny"), &conn);
    // The list is asked for on a closed connection to check that GetTableNames opens it by itself.
    conn.Close();
    QStringList names;
    conn.GetTableNames(names, tdMSJet, false, false);
    EXPECT_TRUE(conn.Connected());
    // With both flags off, the view and the system tables are missing from the list too.
    EXPECT_EQ(names, QStringList{QStringLiteral("Vyrobny")});
    conn.GetTableNames(names, tdMSJet, true, true);
    EXPECT_FALSE(names.contains(QStringLiteral("Chyby")));
    EXPECT_TRUE(names.contains(QStringLiteral("Prehled")));
    EXPECT_TRUE(names.contains(QStringLiteral("MSysRelationships")));
    // The kind passed in decides about Chyby, not the database behind the connection: the same
    // file lists it here.
    conn.GetTableNames(names, tdMSSQL, false, false);
    EXPECT_TRUE(names.contains(QStringLiteral("Chyby")));
}

TEST_F(AdoTest, DataSetCountersAreIntegersAndKeyNamesAreChecked)
{
    // The condition matches no row, yet the dataset still has its columns and can be appended to.
    std::unique_ptr<TADODataSetMX> ds =
        OpenQuery(QStringLiteral("SELECT * FROM Vyrobny WHERE Id = -1"), true, false, &conn);
    Field *id = ds->FieldByName(QStringLiteral("Id"));
    EXPECT_EQ(id->DataType(), ftInteger);
    EXPECT_FALSE(id->ReadOnly());
    try {
        // Names are checked before any row is searched: the dataset is empty, and still the
        // unknown second name is reported.
        ds->Locate(QStringLiteral("Id;Bogus"), std::vector<Variant>{Variant(1), Variant(2)});
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("'Bogus'"))) << e.message().toStdString();
    }
    EXPECT_THROW(ds->Lookup(QStringLiteral("Bogus"), Variant(1), QStringLiteral("Kod")), EDatabaseError);

    // An explicit id is written like any other value.
    ds->Append();
    id->SetAsInteger(40);
    ds->FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("V40"));
    ds->Post();
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT Kod FROM Vyrobny WHERE Id = 40"), &conn).toString(),
              QStringLiteral("V40"));
    // A generated id comes back into the field.
    ds->Append();
    ds->FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("V41"));
    ds->Post();
    // The explicit 40 moved the counter on, so the next generated id is 41 and not 3.
    EXPECT_EQ(id->AsInteger(), 41);
    // Both appended rows stay in the dataset although its own condition would not select them.
    EXPECT_TRUE(ds->Locate(QStringLiteral("Kod"), Variant(QStringLiteral("v40")), loCaseInsensitive));
}

TEST_F(AdoTest, ConnectionLostIsToldByNativeNumber)
{
    // A syntax error is no lost connection.
    try {
        ExecSQL(QStringLiteral("SELEKT"), &conn);
    } catch (const Exception &e) {
        EXPECT_FALSE(IsConnectionLostError(&conn, tdMSJet, e));
    }
    // A file that stopped being a database.
    const QString junk = dir.filePath(QStringLiteral("junk.mdb"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists and has content, but no database header, so Open has to fail on what it
    // reads.
    f.write(QByteArray(4096, 'x'));
    f.close();
    TAdoConnectionMX broken;
    broken.SetConnectionString(QStringLiteral("Data Source=%1").arg(junk));
    try {
        broken.Open();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(IsConnectionLostError(&broken, tdMSJet, e));
        // The same exception counts as a lost connection only for the right database kind, because
        // native numbers are judged per kind.
        EXPECT_FALSE(IsConnectionLostError(&broken, tdNull, e));
    }
    // A server that does not answer.
    TAdoConnectionMX server;
    server.SetConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;User ID=sa;Password=x;Initial Catalog=Pvr;Data Source=127.0.0.1,1"));
    // The short timeout bounds how long the test waits for a server that never answers.
    server.SetConnectionTimeout(3);
    try {
        server.Open();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(IsConnectionLostError(&server, tdMSSQL, e));
    }
}
