// A table of three levels beside a table of the same columns: one flipped
// bit of an interior page's cell count cuts subtrees off above (intact
// interior pages and leaves that no believed pointer reaches). They are
// read as subtrees and go to the table whose ids, indexes and tree they
// fit, not to the twin, and not to nobody; the account never says fewer
// rows were lost than were.

#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LocalMaintenance.h"
#include "SqliteConnection.h"
#include "TwinTablesSchema.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

quint32 subtreeU16(const QByteArray &b, qint64 at) { return quint32(quint8(b[at])) << 8 | quint8(b[at + 1]); }

// Whether A has an index (B has none): the rows an index names are counted when missing.
class SalvageSubtrees : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const QString &file : {sound(), reference()}) {
            SqliteConnection c;
            c.open({file});
            c.executeNative(QStringLiteral("PRAGMA page_size = 1024"));
            c.executeNative(QStringLiteral("BEGIN"));
            for (const QString &sql : TwinTablesSchema(true))
                if (!sql.contains(QLatin1String("BKod")) && (GetParam() || !sql.contains(QLatin1String("AKod")))) c.executeNative(sql);
            if (file == sound())
                for (const auto &[name, rows] : {std::pair{"A", 8000}, std::pair{"B", 2000}})
                    c.executeNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                                   "INSERT INTO %1 (Kod, Nazev, Castka, Pozn) SELECT '%1' || i, 'Řádek ' || i, "
                                                   "i + 0.5, printf('%.*c', 150, 'x') FROM n")
                                        .arg(QLatin1String(name))
                                        .arg(rows));
            c.executeNative(QStringLiteral("COMMIT"));
        }
        bytes = FileBytes(sound());
        pageSize = DatabasePageSize(sound());
        for (const char *name : {"A", "B"}) rows[QLatin1String(name)] = TableRows(sound(), QLatin1String(name));
    }
    QString sound() const { return dir.filePath(QStringLiteral("zdrava.mdb")); }
    QString reference() const { return dir.filePath(QStringLiteral("sablona.mdb")); }

    QTemporaryDir dir;
    QByteArray bytes;
    int pageSize = 0;
    std::map<QString, QMap<qint64, QString>> rows;
};

TEST_P(SalvageSubtrees, AnInteriorPagesCellCountCutsOffNoRow)
{
    const QList<int> interior = DatabasePages(sound(), QStringLiteral("A"), QStringLiteral("internal"));
    ASSERT_GT(interior.size(), 3); // a root, and pages below it
    const qint64 root = qint64(interior.first() - 1) * pageSize;
    ASSERT_GT(subtreeU16(bytes, root + 3), 4u);
    const QString damaged = dir.filePath(QStringLiteral("poskozena.mdb")), copy = dir.filePath(QStringLiteral("kopie.mdb"));
    int flips = 0;
    // Every bit of the cell counts of the root and of a page below it.
    for (const int page : {interior.first(), interior[interior.size() / 2]})
        for (const qint64 at : {qint64(page - 1) * pageSize + 3, qint64(page - 1) * pageSize + 4})
            for (int bit = 0; bit < 8; ++bit) {
                SCOPED_TRACE(QStringLiteral("page %1, bit %2 of byte %3").arg(page).arg(bit).arg(at % pageSize).toStdString());
                QByteArray b = bytes;
                b[at] = char(quint8(b[at]) ^ (1u << bit));
                ++flips;
                QFile::remove(copy);
                ASSERT_TRUE(WriteFileBytes(damaged, b));
                LocalSalvageOptions options;
                options.referenceDatabase = [this] { return reference(); };
                const LocalCompactResult result = CompactLocalDatabase(damaged, copy, options);
                for (const auto &[table, expected] : rows) {
                    SCOPED_TRACE(table.toStdString());
                    EXPECT_EQ(RowsMissing(expected, TableRows(copy, table)).toStdString(), "");
                    const auto account = std::find_if(result.tables.begin(), result.tables.end(),
                                                      [&](const LocalTableSalvage &t) { return t.table == table; });
                    if (result.salvaged && account != result.tables.end()) {
                        EXPECT_EQ(account->rowsLost, 0);
                    }
                }
                if (HasFailure()) return;
            }
    EXPECT_EQ(flips, 32);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAnIndex, SalvageSubtrees, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "AIndexed" : "NoIndexes"; });

} // namespace
