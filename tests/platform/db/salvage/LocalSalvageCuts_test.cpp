// A file cut short whose header's page count cannot be used (the magic
// string or the change counter damaged, the count itself too): the pages
// that are left still tell the cut and the free pages. A freelist trunk
// before the cut that names pages the cut took away is still the freelist,
// so the deleted rows its pages hold never come back; and where the pointers
// to the pages just past the end were lost with their page, those of a
// table whose pages lay further on, which the header's count reaches, name
// the cut.

#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LocalMaintenance.h"
#include "SqliteConnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

quint32 cutFileU32(const QByteArray &bytes, qint64 at)
{
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 | quint32(quint8(bytes[at + 2])) << 8 |
           quint8(bytes[at + 3]);
}

// Two tables: B's pages first, then A's, the pages of its ids 1001 to 1400
// before the others'. Those rows are deleted (their pages freed, the rows
// left on them, the next id's leaf far on); with `farFreed` also a run near
// the end of the file, whose freed pages the same freelist trunk names.
// Without rows: the template.
void buildCutTables(const QString &file, bool rows, bool farFreed)
{
    {
        SqliteConnection c;
        c.open({file});
        c.executeNative(QStringLiteral("BEGIN"));
        c.executeNative(QStringLiteral("CREATE TABLE A (Id INTEGER PRIMARY KEY AUTOINCREMENT, Nazev VARCHAR(50) COLLATE "
                                       "JETCI, Pozn LONGTEXT COLLATE JETCI)"));
        c.executeNative(QStringLiteral("CREATE TABLE B (Id INTEGER PRIMARY KEY AUTOINCREMENT, Kod VARCHAR(15) COLLATE "
                                       "JETCI, Castka DOUBLE)"));
        const auto each = [](int count) {
            return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                .arg(count);
        };
        if (rows) {
            c.executeNative(each(24000) +
                            QStringLiteral("INSERT INTO B (Kod, Castka) SELECT printf('B%d', i), i * 1.5 FROM n"));
            c.executeNative(each(5000) + QStringLiteral("INSERT INTO A (Id, Nazev, Pozn) SELECT i, printf('Řádek %d', i), "
                                                        "printf('Poznámka %d %.*c', i, 80, 'x') FROM n "
                                                        "ORDER BY i NOT BETWEEN 1001 AND 1400, i"));
        }
        c.executeNative(QStringLiteral("COMMIT"));
    }
    if (!rows) return;
    // Deleted once the rows are in the file, the freed pages keeping them
    // (as builds of the engine that do not clear freed pages leave them).
    SqliteConnection c;
    c.open({file});
    c.executeNative(QStringLiteral("PRAGMA secure_delete = OFF"));
    c.executeNative(QStringLiteral("DELETE FROM A WHERE Id BETWEEN 1001 AND 1400"));
    if (farFreed) c.executeNative(QStringLiteral("DELETE FROM A WHERE Id BETWEEN 4001 AND 4300"));
}

class SalvageOfACutFile : public testing::Test {
protected:
    struct Sound {
        QString file;
        QByteArray bytes;
        std::map<QString, QList<StoredRow>> stored;
        std::map<QString, QMap<qint64, QString>> rows;
    };
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        buildCutTables(reference(), false, false);
        for (const bool far : {false, true}) {
            Sound &s = sounds[far];
            s.file = dir.filePath(far ? QStringLiteral("zdrava2.mdb") : QStringLiteral("zdrava1.mdb"));
            buildCutTables(s.file, true, far);
            s.bytes = FileBytes(s.file);
            for (const char *name : {"A", "B"}) {
                s.stored[QLatin1String(name)] = StoredRows(s.file, QLatin1String(name));
                s.rows[QLatin1String(name)] = TableRows(s.file, QLatin1String(name));
            }
        }
        pageSize = DatabasePageSize(sounds[false].file);
    }
    QString reference() const { return dir.filePath(QStringLiteral("sablona.mdb")); }
    QString damaged() const { return dir.filePath(QStringLiteral("poskozena.mdb")); }
    QString copy() const { return dir.filePath(QStringLiteral("kopie.mdb")); }

    QTemporaryDir dir;
    std::map<bool, Sound> sounds;
    int pageSize = 0;
};

// Cut after the freelist's trunk, the free pages before it holding deleted
// rows whose ids fall where A's pages past the end lay (the trunk naming
// free pages past the end beside the end, or far from it too), or cut in
// B's pages with B's root zeroed (no pointer left names the pages just past
// the end; A's root names its pages further on). Each with the header's
// count unusable: the cut is named, its pages expected no more than the
// file had; every row of the pages left is kept, and none of the deleted.
TEST_F(SalvageOfACutFile, TheCutAndTheFreePagesAreToldByThePagesLeft)
{
    const Sound &near = sounds[false];
    const quint32 trunk = cutFileU32(near.bytes, 32);
    ASSERT_EQ(cutFileU32(sounds[true].bytes, 32), trunk);
    ASSERT_GT(trunk, 1u) << "no free pages";
    // Free pages of deleted rows before the trunk, and some past it.
    const qint64 trunkAt = qint64(trunk - 1) * pageSize;
    bool rowsBefore = false, pagesAfter = false;
    for (quint32 i = 0; i < cutFileU32(near.bytes, trunkAt + 4); ++i) {
        const quint32 free = cutFileU32(near.bytes, trunkAt + 8 + 4 * i);
        rowsBefore = rowsBefore || (free < trunk && near.bytes[qint64(free - 1) * pageSize] == 13);
        pagesAfter = pagesAfter || free > trunk;
    }
    ASSERT_TRUE(rowsBefore && pagesAfter);
    const int rootB = DatabasePages(near.file, QStringLiteral("B")).value(0);
    const int firstOfA = DatabasePages(near.file, QStringLiteral("A"), QStringLiteral("leaf")).value(0);
    const qint64 inB = firstOfA / 3;
    // No pointer left names a page within the step the cut's pages are told by.
    ASSERT_GT(firstOfA - inB, std::max<qint64>(64, inB / 4));

    const QByteArray counter = QByteArray::fromHex("5a5a5a5a"), magic(1, 'X'), zeroed(pageSize, '\0');
    const struct {
        const char *what;
        bool farFreed;
        qint64 keptPages;
        QList<std::pair<qint64, QByteArray>> patches;
    } cases[] = {
        {"cut after the trunk, the change counter garbled", false, trunk, {{24, counter}}},
        {"cut after the trunk, the change counter and the page count garbled", false, trunk, {{24, counter + counter}}},
        {"cut after the trunk naming pages far past the end, the change counter garbled", true, trunk, {{24, counter}}},
        {"cut after the trunk naming pages far past the end, the magic string garbled", true, trunk, {{3, magic}}},
        {"cut in B's pages, B's root zeroed, the change counter garbled", false, inB,
         {{24, counter}, {qint64(rootB - 1) * pageSize, zeroed}}},
        {"cut in B's pages, B's root zeroed, the magic string garbled", false, inB,
         {{3, magic}, {qint64(rootB - 1) * pageSize, zeroed}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Sound &sound = sounds[c.farFreed];
        QByteArray damagedBytes = sound.bytes;
        QList<int> hit;
        for (const auto &[at, patch] : c.patches) {
            damagedBytes.replace(at, patch.size(), patch);
            if (at >= pageSize) hit << int(at / pageSize + 1);
        }
        const qint64 cut = c.keptPages * pageSize;
        damagedBytes.truncate(cut);
        QFile::remove(copy());
        ASSERT_TRUE(WriteFileBytes(damaged(), damagedBytes));
        LocalSalvageOptions options;
        options.referenceDatabase = [this] { return reference(); };
        const LocalCompactResult result = CompactLocalDatabase(damaged(), copy(), options);
        ASSERT_TRUE(result.salvaged);
        EXPECT_TRUE(result.cut);
        EXPECT_EQ(result.pagesPresent, c.keptPages);
        EXPECT_FALSE(result.pagesExpectedExact);
        EXPECT_GT(result.pagesExpected, c.keptPages);
        EXPECT_LE(result.pagesExpected, sound.bytes.size() / pageSize);
        for (const char *name : {"A", "B"}) {
            const QString table = QLatin1String(name);
            SCOPED_TRACE(name);
            const QMap<qint64, QString> &original = sound.rows.at(table);
            EXPECT_EQ(RowsNotKeptOrAltered(RowsOnIntactPages(sound.stored.at(table), original, pageSize, hit, cut), original,
                                           TableRows(copy(), table)),
                      QString());
        }
    }
}

} // namespace
