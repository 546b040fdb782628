// A table whose every other block of rows was deleted by an engine that
// does not zero freed pages: the freelist names leaves that still hold the
// deleted rows. One flipped bit of a trunk entry that makes it name a page
// the table's tree reaches costs no row of it (the tree's pointer outweighs
// the entry), and one of a child pointer that makes it name a freed page
// brings no deleted row back. Either way every live row is kept and the
// account is never below the truth.

#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LocalMaintenance.h"
#include "SqliteConnection.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

quint32 freedU32(const QByteArray &b, qint64 at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8 | quint8(b[at + 3]);
}

class SalvageFreedBlocks : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        for (const QString &file : {sound(), reference()}) {
            SqliteConnection c;
            c.open({file});
            c.executeNative(QStringLiteral("PRAGMA page_size = 1024"));
            c.executeNative(QStringLiteral("PRAGMA secure_delete = OFF"));
            c.execute(QStringLiteral("CREATE TABLE T (Id COUNTER PRIMARY KEY, Kod TEXT(15), Nazev TEXT(50), Castka CURRENCY)"));
            if (file != sound()) continue;
            // Three levels on 1 KiB pages; every other block of 100 rows deleted.
            c.executeNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                                           "INSERT INTO T (Kod, Nazev, Castka) SELECT 'K' || i, 'Řádek číslo ' || i, i + 0.5 FROM n"));
            c.executeNative(QStringLiteral("DELETE FROM T WHERE ((Id - 1) / 100) % 2 = 1"));
        }
        s_bytes = FileBytes(sound());
        s_pageSize = DatabasePageSize(sound());
        s_rows = TableRows(sound(), QStringLiteral("T"));
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    static QString sound() { return s_dir->filePath(QStringLiteral("zdrava.mdb")); }
    static QString reference() { return s_dir->filePath(QStringLiteral("sablona.mdb")); }

    // Each single-bit flip of the four bytes at each of `at` that makes them
    // name a page `wanted` accepts: every row of T kept, none deleted back,
    // the account not below the truth. Returns how many flips there were.
    int expectEveryFlipKeepsTheLiveRows(const QList<qint64> &at, const std::function<bool(quint32 page)> &wanted)
    {
        const QString damaged = s_dir->filePath(QStringLiteral("poskozena.mdb")), copy = s_dir->filePath(QStringLiteral("kopie.mdb"));
        int flips = 0;
        for (const qint64 pointer : at)
            for (int bit = 0; bit < 32; ++bit) {
                const quint32 from = freedU32(s_bytes, pointer), to = from ^ (1u << bit);
                if (!wanted(to)) continue;
                ++flips;
                SCOPED_TRACE(QStringLiteral("the number at %1 set from page %2 to %3").arg(pointer).arg(from).arg(to).toStdString());
                QByteArray bytes = s_bytes;
                for (int i = 0; i < 4; ++i) bytes[pointer + i] = char(to >> (24 - 8 * i));
                QFile::remove(copy);
                EXPECT_TRUE(WriteFileBytes(damaged, bytes));
                LocalSalvageOptions options;
                options.referenceDatabase = [] { return reference(); };
                const LocalCompactResult result = CompactLocalDatabase(damaged, copy, options);
                EXPECT_EQ(RowsMissing(s_rows, TableRows(copy, QStringLiteral("T"))).toStdString(), "");
                if (result.salvaged) {
                    EXPECT_EQ(result.tables.size(), 1);
                    if (!result.tables.isEmpty()) {
                        EXPECT_EQ(result.tables[0].rowsLost, 0);
                    }
                }
                if (HasFailure()) return flips;
            }
        return flips;
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static QByteArray s_bytes;
    static int s_pageSize;
    static QMap<qint64, QString> s_rows;
};

std::unique_ptr<QTemporaryDir> SalvageFreedBlocks::s_dir;
QByteArray SalvageFreedBlocks::s_bytes;
int SalvageFreedBlocks::s_pageSize = 0;
QMap<qint64, QString> SalvageFreedBlocks::s_rows;

// Every entry of the trunk, each bit that makes it name a leaf or an
// interior page of T.
TEST_F(SalvageFreedBlocks, ATrunkEntryNamingAPageOfTheTreeCostsNoRow)
{
    const QList<int> live = DatabasePages(sound(), QStringLiteral("T"));
    ASSERT_GT(DatabasePages(sound(), QStringLiteral("T"), QStringLiteral("internal")).size(), 2); // three levels
    const quint32 trunk = freedU32(s_bytes, 32);
    ASSERT_GT(trunk, 0u);
    const qint64 base = qint64(trunk - 1) * s_pageSize;
    const int entries = int(freedU32(s_bytes, base + 4));
    ASSERT_GT(entries, 50);
    QList<qint64> at;
    for (int i = 0; i < entries; ++i) at << base + 8 + 4 * i;
    const QSet<int> livePages(live.begin(), live.end());
    EXPECT_GT(expectEveryFlipKeepsTheLiveRows(at, [&](quint32 page) { return livePages.contains(int(page)); }), 30);
}

// Every child pointer of T's interior pages, each bit that makes it name a
// page the freelist names.
TEST_F(SalvageFreedBlocks, AChildPointerNamingAFreedPageBringsNoDeletedRowBack)
{
    const QList<DatabasePageUse> uses = DatabasePageUses(sound());
    QList<qint64> at;
    for (const int page : DatabasePages(sound(), QStringLiteral("T"), QStringLiteral("internal"))) {
        const qint64 base = qint64(page - 1) * s_pageSize;
        const int cells = int(quint8(s_bytes[base + 3])) << 8 | quint8(s_bytes[base + 4]);
        for (int i = 0; i < cells; ++i)
            at << base + (int(quint8(s_bytes[base + 12 + 2 * i])) << 8 | quint8(s_bytes[base + 13 + 2 * i]));
        at << base + 8;
    }
    EXPECT_GT(expectEveryFlipKeepsTheLiveRows(at, [&](quint32 page) { return page < quint32(uses.size()) && uses[int(page)].kind == u"free"; }), 20);
}

} // namespace
