// A counter of the salvage's copy is its own table's: from its row in the
// counters' table or its own table's highest id, never from pages another
// tree owns. A root number of the schema (a table's, an index's, the
// counters') that names another tree's page gives no table the other's ids.

#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LeafCells.h"
#include "LocalMaintenance.h"
#include "SoundDatabase.h"
#include "SqliteConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

QMap<QString, qint64> sequenceOfCountersTest(const QString &file)
{
    SqliteConnection c;
    c.open({file, true});
    SqliteCursor seq = c.queryNative(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
    QMap<QString, qint64> counters;
    while (seq.next()) counters[seq.value(0).toString()] = seq.value(1).toLongLong();
    return counters;
}

// Where a schema entry's root number lies in the file.
LeafValue rootNumberOfCountersTest(const SoundDatabase &db, const QString &name)
{
    const auto cell = FindLeafCell(db.bytes(), db.pageSize(), SchemaPageOf(db.path(), name), SchemaRowidOf(db.path(), name));
    return cell ? LocalValues(db.bytes(), *cell).value(3) : LeafValue();
}

// Every bit of the root number of every index and of the counters' table,
// one at a time, on the program's database with every table holding rows:
// every row stays in its table, and each counter stays its own table's,
// never lower than the highest id kept nor above the file's own.
TEST(SalvageCounters, EveryBitOfTheRootNumbersLeavesEachTableItsOwnCounter)
{
    const SoundDatabase db;
    ASSERT_TRUE(db.valid());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QMap<QString, qint64> original = sequenceOfCountersTest(db.path());
    std::map<QString, QMap<qint64, QString>> rows;
    for (const QString &table : db.tables()) rows[table] = TableRows(db.path(), table);
    QStringList entries;
    {
        SqliteConnection c;
        c.open({db.path(), true});
        // The tables' own root numbers are flipped by SalvageOfAFullDatabase.
        SqliteCursor names = c.queryNative(QStringLiteral(
            "SELECT name FROM sqlite_schema WHERE rootpage > 0 AND (type = 'index' OR name = 'sqlite_sequence') ORDER BY name"));
        while (names.next()) entries << names.value(0).toString();
    }
    ASSERT_GE(entries.size(), 5);
    const QString damaged = dir.filePath(QStringLiteral("Pvr.mdb.tmp")), copy = dir.filePath(QStringLiteral("Pvr.mdb"));
    int flips = 0;
    QStringList failing;
    for (const QString &entry : entries) {
        const LeafValue root = rootNumberOfCountersTest(db, entry);
        ASSERT_GT(root.length, 0) << entry.toStdString();
        for (int bit = 0; bit < 8 * root.length; ++bit) {
            QByteArray bytes = db.bytes();
            const qint64 at = root.at + bit / 8;
            bytes[at] = char(quint8(bytes[at]) ^ (1u << (bit % 8)));
            QFile::remove(copy);
            ASSERT_TRUE(WriteFileBytes(damaged, bytes));
            LocalSalvageOptions options;
            options.referenceDatabase = [&db] { return db.reference(); };
            const LocalCompactResult result = CompactLocalDatabase(damaged, copy, options);
            ++flips;
            const QMap<QString, qint64> counters = sequenceOfCountersTest(copy);
            QStringList wrong;
            for (const QString &table : db.tables()) {
                const QMap<qint64, QString> kept = TableRows(copy, table);
                const QString missing = RowsMissing(rows[table], kept);
                if (!missing.isEmpty()) wrong << table + QStringLiteral(": ") + missing;
                if (!original.contains(table)) continue;
                const qint64 counter = counters.value(table), highest = kept.isEmpty() ? 0 : kept.lastKey();
                if (counter > original.value(table) || counter < highest)
                    wrong << QStringLiteral("%1: counter %2, the file's %3, the highest id kept %4")
                                 .arg(table)
                                 .arg(counter)
                                 .arg(original.value(table))
                                 .arg(highest);
            }
            if (!wrong.isEmpty()) failing << QStringLiteral("%1 bit %2 (%3): %4").arg(entry).arg(bit).arg(result.salvaged).arg(wrong.join(QStringLiteral("; ")));
        }
    }
    EXPECT_EQ(failing.join(u'\n').toStdString(), "") << failing.size() << " of " << flips << " flips";
}

} // namespace
