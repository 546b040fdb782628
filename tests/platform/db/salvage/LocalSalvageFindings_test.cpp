// What the engine's integrity check says of a damaged file, as the salvage
// reads it: the b-tree findings come as one row, a line each, and a line of
// pages no tree uses among them never hides the pages the other lines name.

#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LocalMaintenance.h"
#include "SqliteConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList checkRows(const QString &file)
{
    SqliteConnection c;
    c.open({file, true});
    SqliteCursor cur = c.queryNative(QStringLiteral("PRAGMA integrity_check"));
    QStringList rows;
    while (cur.next()) rows << cur.value(0).toString();
    return rows;
}

// The freelist forgotten by the header (its pages are then never used) and
// a leaf's count of fragmented bytes changed (its rows read as they were):
// the check names the leaf in the same row as the unused pages, and the
// leaf's rows are kept as doubtful.
TEST(LocalSalvageFindings, APageNamedBesideUnusedPagesMakesItsRowsDoubtful)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.mdb"));
    {
        SqliteConnection c;
        c.open({file});
        c.executeNative(QStringLiteral(
            "CREATE TABLE t (Id INTEGER PRIMARY KEY, v TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO t SELECT i, printf('řádek %d %.*c', i, 40, 'x') FROM n;"
            "DELETE FROM t WHERE Id BETWEEN 1000 AND 1600"));
    }
    const int pageSize = DatabasePageSize(file);
    const QList<StoredRow> stored = StoredRows(file, QStringLiteral("t"));
    const QMap<qint64, QString> rows = TableRows(file, QStringLiteral("t"));
    const int leaf = DatabasePages(file, QStringLiteral("t"), QStringLiteral("leaf")).value(5);
    QList<qint64> onLeaf;
    for (const StoredRow &r : stored)
        if (r.leaf == leaf) onLeaf << r.rowid;
    ASSERT_FALSE(onLeaf.isEmpty());

    QByteArray bytes = FileBytes(file);
    ASSERT_NE(bytes.mid(32, 8), QByteArray(8, '\0')) << "no free pages";
    bytes.replace(32, 8, QByteArray(8, '\0'));
    bytes[qint64(leaf - 1) * pageSize + 7] = char(5);
    ASSERT_TRUE(WriteFileBytes(file, bytes));
    const QStringList found = checkRows(file);
    const QStringList both = found.filter(QStringLiteral("never used"));
    ASSERT_EQ(both.size(), 1) << found.join(u'\n').toStdString();
    ASSERT_TRUE(both[0].contains(QStringLiteral("reported as 5 on page %1").arg(leaf))) << both[0].toStdString();

    const QString copy = dir.filePath(QStringLiteral("b.mdb"));
    const LocalCompactResult result = CompactLocalDatabase(file, copy);
    ASSERT_TRUE(result.salvaged);
    ASSERT_EQ(result.tables.size(), 1);
    EXPECT_EQ(result.tables[0].doubtful, onLeaf);
    EXPECT_EQ(result.tables[0].rowsLost, 0);
    EXPECT_EQ(RowsMissing(rows, TableRows(copy, QStringLiteral("t"))), QString());
}

} // namespace
