// What the engine's checks pass over, found in a file they pass: a text with
// NUL (a long text's last overflow page lost to zeros among them), and the
// rows an index holds otherwise than its table; never a blob ending in zeros.

#include "DamagedDatabase.h"
#include "LocalMaintenance.h"
#include "LocalUnseenDamage.h"
#include "SqliteConnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Overflow pages of row `rowid`, in chain order.
QList<int> overflowOf(const QString &file, const QString &table, qint64 rowid)
{
    for (const StoredRow &r : StoredRows(file, table))
        if (r.rowid == rowid) return r.overflow;
    return {};
}

void zeroPage(const QString &file, int page, int pageSize)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(page - 1) * pageSize));
    ASSERT_EQ(f.write(QByteArray(pageSize, '\0')), pageSize);
}

TEST(LocalUnseenDamage, RowsTheChecksPassAreFound)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.mdb"));
    {
        SqliteConnection c;
        c.open({file});
        c.executeNative(QStringLiteral(
            "CREATE TABLE t (Id INTEGER PRIMARY KEY, k TEXT, b BLOB, n REAL, m TEXT); CREATE INDEX tk ON t (k); "
            "CREATE TABLE u (Id INTEGER PRIMARY KEY, x TEXT)"));
        // Rows 1-20: a blob over three overflow pages of random bytes, then a
        // long text; row 30: a blob of zero bytes; row 31: random bytes
        // ending in 5000 zeros (a bitmap's black band).
        c.executeNative(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
            "INSERT INTO t SELECT i, 'k' || i, randomblob(10000), i * 1.5, NULL FROM n"));
        c.executeNative(QStringLiteral("UPDATE t SET b = NULL, m = printf('%.*c', 9000, 'm') WHERE Id = 9"));
        c.executeNative(QStringLiteral("INSERT INTO t VALUES (30, 'k30', zeroblob(10000), 0, NULL), "
                                       "(31, 'k31', CAST(randomblob(3000) || zeroblob(5000) AS BLOB), 1, NULL)"));
        c.executeNative(QStringLiteral("INSERT INTO u VALUES (1, 'a'), (2, 'b' || char(0) || 'c'), (3, 'd')"));
    }
    // Blobs ending in zeros as written are content: only row 2's NUL is found.
    const QList<LocalTableSalvage> sound = FindUnseenDamage(file, {});
    ASSERT_EQ(sound.size(), 1);
    EXPECT_EQ(sound[0].table, QStringLiteral("u"));
    EXPECT_EQ(sound[0].doubtful, QList<qint64>{2});
    EXPECT_EQ(sound[0].rowsKept, 3);

    // The last overflow page of row 7's blob and of row 9's text come back
    // as zeros: the blob's end cannot be told from one written so, the
    // text shows NUL characters.
    for (const qint64 id : {7, 9}) {
        const QList<int> chain = overflowOf(file, QStringLiteral("t"), id);
        ASSERT_GE(chain.size(), 2);
        zeroPage(file, chain.last(), DatabasePageSize(file));
    }
    ASSERT_TRUE(CheckLocalDatabaseIntegrity(file).problems.isEmpty());
    const QList<LocalTableSalvage> found = FindUnseenDamage(file, {});
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].table, QStringLiteral("t"));
    EXPECT_EQ(found[0].doubtful, QList<qint64>{9});
    EXPECT_EQ(found[1].doubtful, QList<qint64>{2});

    // The rows an index disagreed on join them, by table.
    LocalIndexDisagreement d;
    d.index = QStringLiteral("tk");
    d.table = QStringLiteral("T");
    d.rowids = {3, 7};
    EXPECT_EQ(FindUnseenDamage(file, {d})[0].doubtful, (QList<qint64>{3, 7, 9}));
}

TEST(LocalUnseenDamage, AnIndexNamesTheRowsItHoldsOtherwise)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.mdb"));
    SqliteConnection c;
    c.open({file});
    c.executeNative(QStringLiteral("CREATE TABLE t (Id INTEGER PRIMARY KEY, k TEXT, m INTEGER); CREATE INDEX tk ON t (k, m); "
                                   "CREATE INDEX tp ON t (m) WHERE m > 5"));
    c.executeNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                                   "INSERT INTO t SELECT i, 'k' || i, i FROM n"));
    EXPECT_TRUE(IndexDisagreement(c, QStringLiteral("tk")).rowids.isEmpty());
    EXPECT_TRUE(IndexDisagreement(c, QStringLiteral("tk")).compared);
    EXPECT_FALSE(IndexDisagreement(c, QStringLiteral("tp")).compared);
    // The index's entries stay as they were while the table's rows change (the index is left out of the writes).
    c.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
    c.executeNative(QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE INDEX tk ON t (k, m) WHERE 0' WHERE name = 'tk'"));
    c.close();
    c.open({file});
    c.executeNative(QStringLiteral("UPDATE t SET k = 'K12' WHERE Id = 12"));
    c.executeNative(QStringLiteral("UPDATE t SET Id = 51 WHERE Id = 40"));
    c.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
    c.executeNative(QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE INDEX tk ON t (k, m)' WHERE name = 'tk'"));
    c.close();
    c.open({file});
    const LocalIndexDisagreement d = IndexDisagreement(c, QStringLiteral("tk"));
    EXPECT_EQ(d.table, QStringLiteral("t"));
    EXPECT_EQ(d.rowids, (QList<qint64>{12, 51}));
    // Row 40 is no more: the index names its id still.
    EXPECT_EQ(d.missing, QList<qint64>{40});
    c.close();
    const LocalIntegrity checked = CheckLocalDatabaseIntegrity(file);
    EXPECT_TRUE(checked.problems.isEmpty()) << checked.problems.join(u'\n').toStdString();
    ASSERT_EQ(checked.disagreements.size(), 1);
    EXPECT_EQ(checked.disagreements[0].index, QStringLiteral("tk"));
    EXPECT_EQ(checked.disagreements[0].rowids, (QList<qint64>{12, 51}));
    EXPECT_EQ(checked.disagreements[0].missing, QList<qint64>{40});
}

} // namespace
