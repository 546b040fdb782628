// Compacting local files: an interrupted transaction is rolled back, not
// copied. Files from outside: read as they stand, whatever lies beside them.

#include "DamagedDatabase.h"
#include "HotJournal.h"
#include "IndexDisagreement.h"
#include "LocalConnection.h"
#include "LocalMaintenance.h"
#include "SqliteConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

qint64 count(const QString &file)
{
    SqliteConnection c;
    c.open({file});
    SqliteCursor cur = c.queryNative(QStringLiteral("SELECT count(*) FROM t"));
    cur.next();
    return cur.value(0).toLongLong();
}

TEST(LocalMaintenance, InterruptedTransactionTravelsWithItsFileAndIsRolledBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.mdb"));
    {
        SqliteConnection c;
        c.open({file});
        c.executeNative(QStringLiteral("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('kept')"));
    }
    // A writer dies in the middle of a transaction whose pages already reached the file.
    const pid_t child = fork();
    if (child == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; "
                         "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5000) "
                         "INSERT INTO t SELECT printf('%.200c', 'x') FROM c",
                     nullptr, nullptr, nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral("-journal")));

    const QString tmp = file + QStringLiteral(".tmp");
    ASSERT_TRUE(RenameLocalDatabaseFile(file, tmp));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    CompactLocalDatabase(tmp, file);
    EXPECT_EQ(count(file), 1);
    SqliteConnection c;
    c.open({file});
    SqliteCursor check = c.queryNative(QStringLiteral("PRAGMA quick_check"));
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
}

QStringList rows(Connection &c)
{
    QStringList out;
    const auto cur = c.query(QStringLiteral("SELECT x FROM t ORDER BY rowid"));
    while (cur->next()) out << cur->value(0, ftString).toString();
    return out;
}

QByteArray bytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stale journal goes before the compact (the start's test of it is in
// StartDatabaseFiles); the journal of another connection's live
// transaction stays, and that transaction commits.
TEST(LocalMaintenance, ALiveTransactionsJournalIsLeftAlone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.mdb"));
    SqliteConnection writer;
    writer.open({file});
    writer.executeNative(QStringLiteral("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('kept')"));
    writer.executeNative(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO t VALUES ('later')"));
    const QString journal = file + QStringLiteral("-journal");
    ASSERT_TRUE(QFileInfo::exists(journal));
    const QByteArray live = bytes(journal);

    CompactLocalDatabase(file, dir.filePath(QStringLiteral("b.mdb")));
    EXPECT_EQ(bytes(journal), live);
    EXPECT_EQ(count(dir.filePath(QStringLiteral("b.mdb"))), 1);
    writer.executeNative(QStringLiteral("COMMIT"));
    EXPECT_EQ(count(file), 2);
}

// A hot journal that SQLite left beside a file from outside is neither rolled
// back nor allowed to delete the file it names; the file is only read.
TEST(LocalMaintenance, AFileFromOutsideIsReadAsItStands)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("zdroj.mdb"));
    {
        SqliteConnection c;
        c.open({source});
        c.executeNative(QStringLiteral("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('kept')"));
    }
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("jinde"))));
    const HotJournal hot = MakeHotJournal(source, QStringLiteral("INSERT INTO t VALUES ('interrupted')"),
                                          dir.filePath(QStringLiteral("jinde/scratch.db")),
                                          dir.filePath(QStringLiteral("prijata.mdb")));
    ASSERT_TRUE(QFileInfo::exists(hot.journal));
    ASSERT_TRUE(QFileInfo::exists(hot.superJournal));
    const QByteArray database = bytes(hot.database), journal = bytes(hot.journal);

    {
        LocalConnection c;
        c.setConnectionString(OutsideDatabaseConnectionString(hot.database));
        c.open();
        EXPECT_TRUE(CheckLocalDatabase(c).isEmpty());
        EXPECT_EQ(rows(c), (QStringList{QStringLiteral("kept"), QStringLiteral("interrupted")}));
        EXPECT_THROW(c.execute(QStringLiteral("DELETE FROM t")), EDbError);
        int defensive = 0;
        sqlite3_db_config(c.sqlite().handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
        EXPECT_EQ(defensive, 1);
    }
    EXPECT_EQ(bytes(hot.database), database);
    EXPECT_EQ(bytes(hot.journal), journal);
    EXPECT_TRUE(QFileInfo::exists(hot.superJournal));

    // What an ordinary open does with the same files: the journal is rolled
    // back and the file it names is deleted.
    {
        LocalConnection c;
        c.setConnectionString(QStringLiteral("Data Source=\"%1\";").arg(hot.database));
        c.open();
        EXPECT_EQ(rows(c), QStringList{QStringLiteral("kept")});
    }
    EXPECT_FALSE(QFileInfo::exists(hot.superJournal));
}

TEST(LocalMaintenance, JournalFilesOfAFileFromOutsideAreRemoved)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.mdb"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    for (const QString &f : {file, file + QStringLiteral("-journal"), file + QStringLiteral("-wal"), elsewhere}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    // A link leads outside; only the link goes.
    ASSERT_TRUE(QFile::link(elsewhere, file + QStringLiteral("-shm")));
    EXPECT_TRUE(RemoveLocalJournalFiles(file));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System, QDir::Name),
              (QStringList{QStringLiteral("a.mdb"), QStringLiteral("elsewhere")}));
    // A link that leads nowhere goes as well.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("none")), file + QStringLiteral("-wal")));
    EXPECT_TRUE(RemoveLocalJournalFiles(file));
    EXPECT_FALSE(QFileInfo(file + QStringLiteral("-wal")).isSymLink());
}

// An index that no longer agrees with its table passes the quick check and
// misses rows in a lookup; the full check finds it and rebuilds it. Damage
// beyond the indexes is left to a repair.
TEST(LocalMaintenance, TheFullCheckRebuildsAnIndexThatDisagreesWithItsTable)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.mdb"));
    {
        SqliteConnection c;
        c.open({file});
        c.executeNative(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, k TEXT, x TEXT); CREATE INDEX tk ON t (k); "
                                       "CREATE UNIQUE INDEX tx ON t (x)"));
        c.executeNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                                       "INSERT INTO t (k, x) SELECT 'k' || i, 'x' || i FROM n"));
    }
    const auto lookup = [&file](const QString &sql) {
        SqliteConnection c;
        c.open({file});
        SqliteCursor cur = c.queryNative(sql);
        return cur.next() ? cur.value(0).toLongLong() : 0;
    };
    const QString byIndex = QStringLiteral("SELECT id FROM t INDEXED BY tk WHERE k = 'k250'");
    EXPECT_EQ(lookup(byIndex), 250);
    EXPECT_TRUE(CheckLocalDatabaseIntegrity(file).rebuiltIndexes.isEmpty());

    HideRowsFromIndex(file, QStringLiteral("t"), QStringLiteral("tk"), QStringLiteral("k"), QStringLiteral("k250"));
    EXPECT_EQ(lookup(byIndex), 0);
    {
        LocalConnection c;
        c.setConnectionString(QStringLiteral("Data Source=\"%1\";").arg(file));
        c.open();
        EXPECT_TRUE(CheckLocalDatabase(c).isEmpty()); // the quick check does not see it
    }
    const LocalIntegrity found = CheckLocalDatabaseIntegrity(file);
    EXPECT_EQ(found.rebuiltIndexes, QStringList{QStringLiteral("tk")});
    EXPECT_TRUE(found.problems.isEmpty()) << found.problems.join(u'\n').toStdString();
    EXPECT_EQ(lookup(byIndex), 250);
    EXPECT_EQ(lookup(QStringLiteral("SELECT count(*) FROM t")), 500);

    // A damaged page of the table: nothing is rebuilt, the findings go to whoever repairs the file.
    const QByteArray before = bytes(file);
    DamagePage(file, DatabasePages(file, QStringLiteral("t"), QStringLiteral("leaf")).value(1));
    const LocalIntegrity damaged = CheckLocalDatabaseIntegrity(file);
    EXPECT_TRUE(damaged.rebuiltIndexes.isEmpty());
    EXPECT_FALSE(damaged.problems.isEmpty());
    EXPECT_NE(bytes(file), before);
}

} // namespace
