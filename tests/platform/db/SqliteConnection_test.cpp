/*
 * Exercises the SQLite connection layer against a database file on disk, using SQL in the Jet
 * dialect, and checks both the results and the errors raised. Most tests run on the fixture's open
 * connection `db`; the locking, read-only and schema-change tests open a second connection to the
 * same path, so the two meet only through the file. Statements go in through `execute` and results
 * come back through `query`, the catalog calls or the fixture's `value`. The connection string
 * tests need no fixture, and one of them makes its own junk file to provoke open errors.
 */
#include "TempDatabase.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Gives these tests their own suite name; `db`, `path()` and `value()` come from the base fixture.
class SqliteDb : public TempDatabase {};

TEST_F(SqliteDb, NestedTransactionsJoinTheOuterOne)
{
    db.execute(QStringLiteral("CREATE TABLE T (Id COUNTER PRIMARY KEY, a Integer)"));
    db.beginTransaction(QStringLiteral("Post TVyroba"));
    db.execute(QStringLiteral("INSERT INTO T (a) VALUES (1)"));
    db.beginTransaction(QStringLiteral("DoLog"));
    // A second begin nests instead of failing: the depth counts the open levels, here "Post
    // TVyroba" and "DoLog".
    EXPECT_EQ(db.transactionDepth(), 2);
    db.execute(QStringLiteral("INSERT INTO T (a) VALUES (2)"));
    db.rollback(); // undoes only the inner work
    db.beginTransaction(QStringLiteral("DoLog"));
    db.execute(QStringLiteral("INSERT INTO T (a) VALUES (3)"));
    db.commit(); // joins the outer transaction
    EXPECT_TRUE(db.inTransaction());
    // The inner commit removed only its own name, so the outer transaction is still open and
    // nothing is final yet.
    EXPECT_EQ(db.transactionNames(), QStringList{QStringLiteral("Post TVyroba")});
    db.commit();
    EXPECT_FALSE(db.inTransaction());
    // Rows 1 and 3 remain, since 2 went with the inner rollback: 1 + 3 = 4.
    EXPECT_EQ(value(QStringLiteral("SELECT Sum(a) FROM T")).toInt(), 4);

    db.beginTransaction(QStringLiteral("outer"));
    db.execute(QStringLiteral("INSERT INTO T (a) VALUES (10)"));
    db.beginTransaction(QStringLiteral("inner"));
    db.execute(QStringLiteral("INSERT INTO T (a) VALUES (20)"));
    db.commit();
    db.rollback(); // the outer rollback takes the committed inner work with it
    EXPECT_EQ(value(QStringLiteral("SELECT Sum(a) FROM T")).toInt(), 4);
    // With no transaction open, a commit is an error and not a silent no-op.
    EXPECT_THROW(db.commit(), ESqliteError);
}

TEST_F(SqliteDb, SecondConnectionWaitsWhileTheFirstWrites)
{
    db.execute(QStringLiteral("CREATE TABLE T (Id COUNTER PRIMARY KEY, a Integer)"));
    SqliteConnection other;
    // Only the path is given, so the default busy timeout applies; it has to outlast the 300 ms
    // pause below, or the second insert would fail instead of waiting.
    other.open({path()});
    db.beginTransaction(QStringLiteral("writer"));
    db.execute(QStringLiteral("INSERT INTO T (a) VALUES (1)"));
    // Both flags are atomic because the two threads share them without any other lock.
    std::atomic<bool> committed{false};
    std::atomic<bool> sawCommitted{false};
    std::thread second([&] {
        other.execute(QStringLiteral("INSERT INTO T (a) VALUES (2)")); // blocks until the writer commits
        sawCommitted = committed.load();
    });
    // Gives the second thread time to reach its insert while the write lock is held. If it starts
    // later than that, the test still passes but no longer shows the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Set before the commit, not after: the commit releases the waiting insert, and that thread
    // may read the flag before this one runs its next line.
    committed = true;
    db.commit();
    // The join comes before the checks, so that `sawCommitted` is final and the second row is in
    // the table when they run.
    second.join();
    EXPECT_TRUE(sawCommitted);
    EXPECT_EQ(value(QStringLiteral("SELECT Count(*) FROM T")).toInt(), 2);
}

TEST_F(SqliteDb, BusyTimeOutReportsLocked)
{
    db.execute(QStringLiteral("CREATE TABLE T (a Integer)"));
    SqliteConnection other;
    SqliteOpenOptions o{path()};
    o.busyTimeoutMs = 50;
    other.open(o);
    // No statement follows inside this transaction, so the lock that `other` runs into must come
    // from the begin itself.
    db.beginTransaction();
    try {
        other.execute(QStringLiteral("INSERT INTO T (a) VALUES (1)"));
        // `FAIL()` returns from the test and doesn't throw, so the catch below sees only errors of
        // the connection.
        FAIL();
    } catch (const ESqliteError &e) {
        EXPECT_EQ(e.kind(), SqliteErrorKind::Locked);
    }
    db.rollback();
}

TEST_F(SqliteDb, ExclusiveOpenKeepsOthersOut)
{
    // The fixture's own connection has to let go of the file first, or it would stand in the way
    // of the exclusive open.
    db.close();
    SqliteConnection exclusive;
    exclusive.open(SqliteOpenOptions::fromConnectionString(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data source=\"%1\";Mode=Share Exclusive").arg(path())));
    SqliteConnection other;
    SqliteOpenOptions o{path()};
    // A short timeout keeps the test quick, as the exclusive connection stays open to the end and
    // waiting longer would not help.
    o.busyTimeoutMs = 50;
    // The open and the first query share one try, so the refusal may come from either of them.
    try {
        other.open(o);
        other.query(QStringLiteral("SELECT 1+1")).next();
        FAIL();
    } catch (const ESqliteError &e) {
        EXPECT_EQ(e.kind(), SqliteErrorKind::Locked);
    }
}

TEST_F(SqliteDb, ReadOnlyRefusesWrites)
{
    db.execute(QStringLiteral("CREATE TABLE T (a Integer)"));
    SqliteConnection reader;
    reader.open(SqliteOpenOptions::fromConnectionString(QStringLiteral("Data Source=%1;Mode=Read").arg(path())));
    // Reading works while `db` still has the same file open; only the write below is refused.
    EXPECT_EQ(reader.query(QStringLiteral("SELECT Count(*) FROM T")).next(), true);
    EXPECT_THROW(reader.execute(QStringLiteral("INSERT INTO T (a) VALUES (1)")), ESqliteError);
}

TEST(ConnectionString, TakesFileAndModeAndDropsThePassword)
{
    // The quoted path holds a semicolon, which must not end the value, and its backslashes come
    // out as forward slashes. There is no Mode entry, so both flags stay false.
    const SqliteOpenOptions o = SqliteOpenOptions::fromConnectionString(QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=123456;Data source=\"C:\\Pelvar\\Data\\a;b.mdb\";"
        "Persist Security Info=False;"));
    EXPECT_EQ(o.fileName, QStringLiteral("C:/Pelvar/Data/a;b.mdb"));
    EXPECT_FALSE(o.exclusive);
    EXPECT_FALSE(o.readOnly);
}

TEST(ConnectionString, PasswordNeverReachesAnError)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("junk.mdb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' carry no SQLite header, so the file exists but can't be read as a
    // database.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // Two ways to fail: a file that is no database, and a path whose directory doesn't exist. Both
    // must be reported as ConnectionLost, with the file named in the message.
    for (const QString &file : {junk.fileName(), dir.filePath(QStringLiteral("missing/x.mdb"))}) {
        SqliteConnection c;
        try {
            c.open(SqliteOpenOptions::fromConnectionString(
                QStringLiteral("Jet OLEDB:Database Password=s3cr3t;Data Source=%1;Mode=Read").arg(file)));
            FAIL() << file.toStdString();
        } catch (const ESqliteError &e) {
            EXPECT_FALSE(e.message().contains(QLatin1String("s3cr3t")));
            EXPECT_TRUE(e.message().contains(file));
            EXPECT_EQ(e.kind(), SqliteErrorKind::ConnectionLost) << e.message().toStdString();
        }
    }
}

TEST_F(SqliteDb, CatalogAndFieldTypes)
{
    db.execute(QStringLiteral(
        "CREATE TABLE Fak (Id COUNTER PRIMARY KEY, Cislo VarChar(15) NOT NULL, Jmeno nVarChar(30), TextFak memo, "
        "Mesic SmallInt, Rok Integer, Stav Byte, Zaplaceno bit, Kurz Double, Castka Currency, dVystav DateTime, "
        "Obr longbinary, Guid GUID)"));
    db.execute(QStringLiteral("CREATE TABLE Pol (Id COUNTER PRIMARY KEY, IdFak Integer REFERENCES Fak (Id))"));
    db.execute(QStringLiteral("CREATE VIEW Prehled AS SELECT Cislo FROM Fak"));
    db.execute(QStringLiteral("CREATE INDEX Cislo ON Fak (Cislo, Rok)"));

    // In the order of the columns in Fak, because the loop below uses one index for this array,
    // the cursor and the catalog list. Byte maps to ftWord, and both VarChar and nVarChar to
    // ftWideString.
    const TFieldType want[] = {ftAutoInc,  ftWideString, ftWideString, ftWideMemo,
                              ftSmallint, ftInteger,    ftWord,       ftBoolean,
                              ftFloat,    ftCurrency,   ftDateTime,   ftBlob,
                              ftGuid};
    // The column probe works on an empty table.
    SqliteCursor probe = db.query(QStringLiteral("select top 1 * from Fak "));
    ASSERT_EQ(probe.columnCount(), 13);
    // Asked for in lower case although the table was created as "Fak": table names are matched
    // without regard to case.
    const QList<SqliteColumnInfo> cols = db.columns(QStringLiteral("fak"));
    ASSERT_EQ(cols.size(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(probe.fieldType(i), want[i]) << probe.columnName(i).toStdString();
        EXPECT_EQ(cols[i].fieldType, want[i]) << cols[i].name.toStdString();
    }
    EXPECT_EQ(probe.fieldSize(1), 15);
    EXPECT_EQ(probe.baseTable(1), QStringLiteral("Fak"));
    EXPECT_EQ(cols[1].size, 15);
    EXPECT_TRUE(cols[1].notNull);
    EXPECT_TRUE(cols[0].autoIncrement);

    QStringList tables;
    for (const SqliteTableInfo &t : db.tables()) tables << t.name + u':' + t.type;
    EXPECT_TRUE(tables.contains(QStringLiteral("Fak:TABLE")));
    EXPECT_TRUE(tables.contains(QStringLiteral("Prehled:VIEW")));
    // System tables are listed too, under a type of their own. SQLite itself adds sqlite_sequence
    // once a table has an AUTOINCREMENT column.
    EXPECT_TRUE(tables.contains(QStringLiteral("MSysRelationships:SYSTEM TABLE")));
    EXPECT_TRUE(tables.contains(QStringLiteral("sqlite_sequence:SYSTEM TABLE")));
    EXPECT_TRUE(db.tableExists(QStringLiteral("FAK")));
    EXPECT_FALSE(db.tableExists(QStringLiteral("Vyroba")));

    const QList<SqliteIndexInfo> idx = db.indexes(QStringLiteral("Fak"));
    // Only the index created above is listed; the primary key on Id adds no entry.
    ASSERT_EQ(idx.size(), 1);
    EXPECT_EQ(idx[0].columns, (QStringList{QStringLiteral("Cislo"), QStringLiteral("Rok")}));
    const QList<SqliteForeignKeyInfo> fks = db.foreignKeys(QStringLiteral("Pol"));
    ASSERT_EQ(fks.size(), 1);
    EXPECT_EQ(fks[0].referencedTable, QStringLiteral("Fak"));
    EXPECT_EQ(fks[0].referencedColumn, QStringLiteral("Id"));
}

TEST_F(SqliteDb, IndexNamesAreMadeUniqueInTheFile)
{
    db.execute(QStringLiteral("CREATE TABLE Fak (Id COUNTER PRIMARY KEY, Mesic Integer, Rok Integer, KodVyrobny VarChar(15))"));
    db.execute(QStringLiteral("CREATE TABLE Vyroba (Id COUNTER PRIMARY KEY, Mesic Integer, Rok Integer, KodVyrobny VarChar(15))"));
    db.execute(QStringLiteral("CREATE INDEX CisloFixCisloVar ON Fak (Mesic,Rok)"));
    // SQLite keeps index names unique across the whole file, so this second CisloFixCisloVar, on
    // another table, is stored with the table name in front. "with Primary" makes it a unique
    // index.
    db.execute(QStringLiteral("CREATE  INDEX CisloFixCisloVar ON Vyroba (Mesic,Rok,KodVyrobny) with Primary"));
    const QList<SqliteIndexInfo> idx = db.indexes(QStringLiteral("Vyroba"));
    ASSERT_EQ(idx.size(), 1);
    EXPECT_EQ(idx[0].name, QStringLiteral("VyrobaCisloFixCisloVar"));
    EXPECT_TRUE(idx[0].unique);
    db.execute(QStringLiteral("INSERT INTO Vyroba (Mesic, Rok, KodVyrobny) VALUES (1, 2013, 'a')"));
    // 'a' and 'A' count as the same key, so the unique index refuses the second row.
    EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO Vyroba (Mesic, Rok, KodVyrobny) VALUES (1, 2013, 'A')")),
                 ESqliteError);
    // Dropped under the name the program knows, on the table it names.
    db.execute(QStringLiteral("DROP INDEX CisloFixCisloVar ON Vyroba"));
    EXPECT_TRUE(db.indexes(QStringLiteral("Vyroba")).isEmpty());
    // Fak's index of the same name is untouched: the ON clause decides which of the two goes.
    EXPECT_EQ(db.indexes(QStringLiteral("Fak")).size(), 1);
}

TEST_F(SqliteDb, StructureUpgradeAddsDropsAndChangesColumns)
{
    db.execute(QStringLiteral("CREATE TABLE Vyrobny (Id COUNTER PRIMARY KEY, Kod VarChar(15), Aktivni bit, "
                              "KonstantaElektromeru Integer, Pozn memo)"));
    db.execute(QStringLiteral("CREATE INDEX Kod ON Vyrobny (Kod)"));
    db.execute(QStringLiteral("INSERT INTO Vyrobny (Kod, Aktivni, KonstantaElektromeru, Pozn) VALUES ('a', 1, 3, '007')"));
    db.execute(QStringLiteral("INSERT INTO Vyrobny (Kod, Aktivni, KonstantaElektromeru) VALUES ('b', 0, 5)"));
    // Deleting 'b' leaves 1 as the highest Id while the AutoNumber has already given out 2. The
    // insert further down relies on this gap.
    db.execute(QStringLiteral("DELETE FROM Vyrobny WHERE Kod = 'b'"));

    // Added NOT NULL with a default: existing rows get it.
    db.execute(QStringLiteral("ALTER TABLE Vyrobny ADD TarifniSazba Integer NOT NULL DEFAULT 1"));
    db.execute(QStringLiteral("ALTER TABLE Vyrobny ADD cObj VarChar(15) NOT NULL DEFAULT \"\""));
    // Matches no row here, since the default has already filled the column; the statement only has
    // to be accepted.
    db.execute(QStringLiteral("UPDATE Vyrobny SET cObj = \"\" WHERE cObj IS NULL"));
    db.execute(QStringLiteral("ALTER TABLE Vyrobny ADD Archiv bit"));
    EXPECT_EQ(value(QStringLiteral("SELECT TarifniSazba FROM Vyrobny")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT Count(*) FROM Vyrobny WHERE cObj = ''")).toInt(), 1);
    // The Boolean rule covers the added column too.
    db.execute(QStringLiteral("UPDATE Vyrobny SET Archiv = 1"));
    // A Boolean column stores true as -1, the Jet value, whatever nonzero number was written.
    EXPECT_EQ(value(QStringLiteral("SELECT Archiv FROM Vyrobny")).toInt(), -1);

    // Integer to Currency (Double on Jet): drop and add, then the column type changes in place.
    db.execute(QStringLiteral("ALTER TABLE Vyrobny ALTER COLUMN KonstantaElektromeru Double"));
    // Still at position 3, after Id, Kod and Aktivni: the type change keeps the order of the
    // columns.
    EXPECT_EQ(db.columns(QStringLiteral("Vyrobny"))[3].fieldType, ftFloat);
    EXPECT_EQ(value(QStringLiteral("SELECT KonstantaElektromeru FROM Vyrobny")).toDouble(), 3.0);
    // A text value that looks like a number must come through the rebuild as text; "007" would
    // otherwise turn into 7.
    EXPECT_EQ(value(QStringLiteral("SELECT Pozn FROM Vyrobny")).toString(), QStringLiteral("007"));
    EXPECT_EQ(db.indexes(QStringLiteral("Vyrobny")).size(), 1);
    db.execute(QStringLiteral("INSERT INTO Vyrobny (Kod, Aktivni) VALUES ('c', 5)"));
    EXPECT_EQ(db.lastInsertId(), 3); // the AutoNumber seed survives the rebuild
    EXPECT_EQ(value(QStringLiteral("SELECT Aktivni FROM Vyrobny WHERE Kod = 'c'")).toInt(), -1);

    // A Boolean column can be dropped although the Boolean rule uses it.
    db.execute(QStringLiteral("alter table Vyrobny drop column Aktivni"));
    db.execute(QStringLiteral("UPDATE Vyrobny SET Archiv = 2"));
    // Rows 'a' and 'c' were both set to 2, stored as -1, and so equal True.
    EXPECT_EQ(value(QStringLiteral("SELECT Count(*) FROM Vyrobny WHERE Archiv = True")).toInt(), 2);
    // Five columns at the start, three added and Aktivni dropped: 5 + 3 - 1 = 7.
    EXPECT_EQ(db.columns(QStringLiteral("Vyrobny")).size(), 7);
    db.execute(QStringLiteral("DROP TABLE Vyrobny"));
    EXPECT_FALSE(db.tableExists(QStringLiteral("Vyrobny")));
}

TEST_F(SqliteDb, UnsupportedConstructFailsBeforeSqliteSeesIt)
{
    db.execute(QStringLiteral("CREATE TABLE T (a Integer)"));
    try {
        db.execute(QStringLiteral("SET IDENTITY_INSERT T ON"));
        FAIL();
    } catch (const EJetUnsupported &e) {
        // The exception names the construct by its keywords alone, without the table or the ON.
        EXPECT_EQ(e.construct(), QStringLiteral("SET IDENTITY_INSERT"));
    }
}

TEST_F(SqliteDb, SqliteErrorsCarryTheNativeCode)
{
    try {
        db.execute(QStringLiteral("SELECT * FROM Chybi"));
        FAIL();
    } catch (const ESqliteError &e) {
        EXPECT_EQ(e.primaryCode(), 1); // SQLITE_ERROR
        EXPECT_TRUE(e.message().contains(QLatin1String("Chybi")));
        // A missing table is neither a lock nor a lost connection, so the kind falls to Other.
        EXPECT_EQ(e.kind(), SqliteErrorKind::Other);
    }
    // "..." is a name to SQLite, never a string by fallback.
    EXPECT_THROW(db.queryNative(QStringLiteral("SELECT \"nosuch\"")), ESqliteError);
}

} // namespace

TEST_F(SqliteDb, ColumnListsFollowSchemaChangesOfAnyConnection)
{
    db.execute(QStringLiteral("CREATE TABLE T (Id COUNTER PRIMARY KEY, a Integer)"));
    // Reads the list before the first change, so a list remembered from here would show up as
    // stale in the checks below.
    EXPECT_EQ(db.columns(QStringLiteral("t")).size(), 2);
    db.execute(QStringLiteral("ALTER TABLE T ADD b TEXT(10)"));
    EXPECT_EQ(db.columns(QStringLiteral("T")).size(), 3);
    SqliteConnection other;
    other.open({path()});
    // This change doesn't pass through `db`, which must still notice it at the next call: Id, a, b
    // and now c make four.
    other.execute(QStringLiteral("ALTER TABLE T ADD c Integer"));
    const auto cols = db.columns(QStringLiteral("T"));
    ASSERT_EQ(cols.size(), 4);
    EXPECT_EQ(cols[3].name, QStringLiteral("c"));
}
