// Compacting local files: an interrupted transaction is rolled back, not copied.

#include "LocalMaintenance.h"
#include "SqliteConnection.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Counts the rows of t through a connection of its own, closed again on return, so the result
// comes from the file and not from another connection's state.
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
        // Committed at once, as no transaction is open. The block then closes the connection
        // before fork(), because an SQLite connection must not be carried into a child process.
        c.executeNative(QStringLiteral("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('kept')"));
    }
    // A writer dies in the middle of a transaction whose pages already reached the file.
    const pid_t child = fork();
    if (child == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        // A cache of one page cannot hold about 1 MB of new rows (5000 of 200 characters), so
        // SQLite writes changed pages to the file before any commit, having saved the old ones in
        // the journal.
        sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; "
                         "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5000) "
                         "INSERT INTO t SELECT printf('%.200c', 'x') FROM c",
                     nullptr, nullptr, nullptr);
        // Leaves without closing the database, so nothing commits or rolls back and the journal
        // stays behind.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral("-journal")));

    const QString tmp = file + QStringLiteral(".tmp");
    // SQLite looks for the journal under the database's own name, so both must be renamed together
    // or the rollback is lost.
    ASSERT_TRUE(RenameLocalDatabaseFile(file, tmp));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    CompactLocalDatabase(tmp, file);
    // Only 'kept' remains; with the unfinished insert it could be up to 5001.
    EXPECT_EQ(count(file), 1);
    SqliteConnection c;
    c.open({file});
    SqliteCursor check = c.queryNative(QStringLiteral("PRAGMA quick_check"));
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
}

} // namespace
