// One flipped bit of a child pointer: the page it names is believed only
// where that page agrees (its kind and depth, its ids within the range the
// parent gives, rows that fit the table), and never over another tree that
// reaches the page with a pointer that fits better. Every row of an intact
// leaf stays in its own table, judged by content: none is lost, none moves
// to another table, and the account counts nothing lost.

#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LocalMaintenance.h"
#include "SqliteConnection.h"
#include "TwinTablesSchema.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

quint32 pointerAt(const QByteArray &bytes, qint64 at)
{
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 | quint32(quint8(bytes[at + 2])) << 8 |
           quint8(bytes[at + 3]);
}

// Where in the file each child pointer of a table's interior page lies: its
// cells' first four bytes, then the right-most pointer of its header.
QList<qint64> childPointers(const QByteArray &bytes, int pageSize, int page)
{
    const qint64 base = qint64(page - 1) * pageSize;
    const int cells = int(quint8(bytes[base + 3])) << 8 | quint8(bytes[base + 4]);
    QList<qint64> at;
    for (int i = 0; i < cells; ++i)
        at << base + (int(quint8(bytes[base + 12 + 2 * i])) << 8 | quint8(bytes[base + 13 + 2 * i]));
    at << base + 8;
    return at;
}

const LocalTableSalvage *accountOf(const LocalCompactResult &r, const QString &table)
{
    for (const LocalTableSalvage &t : r.tables)
        if (t.table == table) return &t;
    return nullptr;
}

void buildPointerTables(const QString &file, const QStringList &schema, int rows, bool fill)
{
    SqliteConnection c;
    c.open({file});
    c.executeNative(QStringLiteral("BEGIN"));
    for (const QString &s : schema) c.executeNative(s);
    // In pairs, so that the two tables' leaves interleave in the file.
    for (int n = 1; fill && n <= rows; ++n)
        for (const char *name : {"A", "B"})
            c.executeNative(QStringLiteral("INSERT INTO %1 (Kod, Nazev, Castka, Pozn) VALUES ('%1%2', 'Řádek %2 tabulky "
                                           "%1', %2.5, 'Poznámka č. %2')")
                                .arg(QLatin1String(name))
                                .arg(n));
    c.executeNative(QStringLiteral("COMMIT"));
}

// Two tables of the same shape, their rows inserted in pairs so that their
// leaves interleave; with or without an index on each.
class SalvagePointers : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QStringList schema = TwinTablesSchema(GetParam());
        buildPointerTables(sound(), schema, 1500, true);
        buildPointerTables(reference(), schema, 0, false);
        bytes = FileBytes(sound());
        pageSize = DatabasePageSize(sound());
        for (const char *name : {"A", "B"}) rows[QLatin1String(name)] = TableRows(sound(), QLatin1String(name));
    }
    QString sound() const { return dir.filePath(QStringLiteral("zdrava.mdb")); }
    QString reference() const { return dir.filePath(QStringLiteral("sablona.mdb")); }
    QString damaged() const { return dir.filePath(QStringLiteral("poskozena.mdb")); }
    QString copy() const { return dir.filePath(QStringLiteral("kopie.mdb")); }

    // Each flip of one bit at `at` that makes the pointer name another page of
    // the file (or one past its end): salvaged, every row of each table in it
    // and no other, and nothing counted lost.
    void expectEveryFlipKeepsEachRowInItsTable(const QList<qint64> &pointers, const std::function<bool(quint32)> &wanted)
    {
        const quint32 pages = quint32(bytes.size() / pageSize);
        int flips = 0;
        for (const qint64 at : pointers)
            for (int bit = 0; bit < 32; ++bit) {
                const quint32 from = pointerAt(bytes, at), to = from ^ (1u << bit);
                if (to == 0 || to > pages + 2 || !wanted(to)) continue;
                SCOPED_TRACE(QStringLiteral("the pointer at %1 (page %2) set to page %3").arg(at).arg(from).arg(to).toStdString());
                ++flips;
                QByteArray damagedBytes = bytes;
                for (int i = 0; i < 4; ++i) damagedBytes[at + i] = char(to >> (24 - 8 * i));
                QFile::remove(copy());
                ASSERT_TRUE(WriteFileBytes(damaged(), damagedBytes));
                LocalSalvageOptions options;
                options.referenceDatabase = [this] { return reference(); };
                const LocalCompactResult result = CompactLocalDatabase(damaged(), copy(), options);
                for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
                    SCOPED_TRACE(it->first.toStdString());
                    EXPECT_EQ(RowsMissing(it->second, TableRows(copy(), it->first)), QString());
                    if (!result.salvaged) continue;
                    const LocalTableSalvage *account = accountOf(result, it->first);
                    ASSERT_NE(account, nullptr);
                    EXPECT_EQ(account->rowsLost, 0);
                    EXPECT_TRUE(account->lostExact);
                }
                if (HasFailure()) return;
            }
        EXPECT_GT(flips, 0);
    }

    QTemporaryDir dir;
    QByteArray bytes;
    int pageSize = 0;
    std::map<QString, QMap<qint64, QString>> rows;
};

// Every bit of every child pointer of A's root (the tree read first) that
// names a page of the file: a leaf of B (the ids of A's own leaf or its
// neighbour's), the counters' page, A's own leaves, an index's page.
TEST_P(SalvagePointers, AFlippedChildPointerOfARootLosesAndMovesNoRow)
{
    const QList<int> aPages = DatabasePages(sound(), QStringLiteral("A"));
    ASSERT_GT(aPages.size(), 15);
    const QList<DatabasePageUse> uses = DatabasePageUses(sound());
    expectEveryFlipKeepsEachRowInItsTable(childPointers(bytes, pageSize, aPages.first()), [&uses](quint32 page) {
        return page >= uses.size() || uses[int(page)].kind != u"free";
    });
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutIndexes, SalvagePointers, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "WithIndexes" : "NoIndexes"; });

// A table of three levels: flips of the child pointers below its root that
// name a leaf of the same table, the neighbouring one under another interior
// page among them.
TEST(SalvageOfAThreeLevelTable, AFlippedPointerBelowTheRootLosesNoRow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sound = dir.filePath(QStringLiteral("zdrava.mdb")), reference = dir.filePath(QStringLiteral("sablona.mdb"));
    const QString schema = QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY AUTOINCREMENT, Kod VARCHAR(15) COLLATE "
                                          "JETCI, Castka DOUBLE, Pozn LONGTEXT COLLATE JETCI)");
    for (const QString &file : {sound, reference}) {
        SqliteConnection c;
        c.open({file});
        c.executeNative(schema);
        if (file == sound)
            c.executeNative(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 20000) "
                                           "INSERT INTO T (Kod, Castka, Pozn) SELECT printf('K%d', n), n * 0.25, "
                                           "printf('Poznámka %d: %.*c', n, 150, 'x') FROM c"));
    }
    const QList<int> interior = DatabasePages(sound, QStringLiteral("T"), QStringLiteral("internal"));
    ASSERT_GT(interior.size(), 2); // a root and the pages below it
    const QList<int> leaves = DatabasePages(sound, QStringLiteral("T"), QStringLiteral("leaf"));
    const QByteArray bytes = FileBytes(sound);
    const int pageSize = DatabasePageSize(sound);
    const QMap<qint64, QString> rows = TableRows(sound, QStringLiteral("T"));
    const QString damaged = dir.filePath(QStringLiteral("poskozena.mdb")), copy = dir.filePath(QStringLiteral("kopie.mdb"));
    // The children of each page below the root.
    QMap<int, QList<int>> below;
    for (const int page : interior.mid(1))
        for (const qint64 at : childPointers(bytes, pageSize, page)) below[page] << int(pointerAt(bytes, at));
    int flips = 0;
    for (const int page : interior.mid(1)) {
        // The first and the right-most pointer of each page, next to the neighbouring interior pages.
        const QList<qint64> all = childPointers(bytes, pageSize, page);
        for (const qint64 at : {all.first(), all.last()})
            for (int bit = 0; bit < 32; ++bit) {
                const quint32 to = pointerAt(bytes, at) ^ (1u << bit);
                // A leaf of the table under another interior page.
                if (!leaves.contains(int(to)) || below[page].contains(int(to))) continue;
                SCOPED_TRACE(QStringLiteral("page %1: the pointer at %2 set to leaf %3").arg(page).arg(at).arg(to).toStdString());
                ++flips;
                QByteArray damagedBytes = bytes;
                for (int i = 0; i < 4; ++i) damagedBytes[at + i] = char(to >> (24 - 8 * i));
                QFile::remove(copy);
                ASSERT_TRUE(WriteFileBytes(damaged, damagedBytes));
                LocalSalvageOptions options;
                options.referenceDatabase = [&reference] { return reference; };
                const LocalCompactResult result = CompactLocalDatabase(damaged, copy, options);
                EXPECT_EQ(RowsMissing(rows, TableRows(copy, QStringLiteral("T"))), QString());
                if (result.salvaged) {
                    ASSERT_EQ(result.tables.size(), 1);
                    EXPECT_EQ(result.tables[0].rowsLost, 0);
                    EXPECT_TRUE(result.tables[0].lostExact);
                }
                if (testing::Test::HasFailure()) return;
            }
    }
    EXPECT_GT(flips, 3);
}

} // namespace
