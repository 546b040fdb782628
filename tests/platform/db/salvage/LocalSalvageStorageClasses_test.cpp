// A leaf its table's tree reaches is the table's whatever storage classes
// its values have: the engine keeps a text that is no number as written in
// a numeric column ('' or '12,5' in a CURRENCY column, '2012-05-10' in a
// DATETIME one), as the program's Jet SQL writes it, and a number in a
// column of no affinity. Where no tree reaches a leaf, such a text fits too.

#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LeafCells.h"
#include "LocalMaintenance.h"
#include "SoundDatabase.h"
#include "SqliteConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

const LocalTableSalvage *classesAccountOf(const LocalCompactResult &r, const QString &table)
{
    for (const LocalTableSalvage &t : r.tables)
        if (t.table == table) return &t;
    return nullptr;
}

// Where a schema entry's root number lies in a file's bytes.
LeafValue classesRootNumber(const QString &file, const QByteArray &bytes, const QString &name)
{
    const auto cell = FindLeafCell(bytes, DatabasePageSize(file), SchemaPageOf(file, name), SchemaRowidOf(file, name));
    return cell ? LocalValues(bytes, *cell).value(3) : LeafValue();
}

// Each bit of an entry's root number flipped, one file each.
QList<std::pair<QString, std::function<void(QByteArray &)>>> rootNumberFlips(const QString &file, const QByteArray &bytes,
                                                                              const QString &entry)
{
    const LeafValue root = classesRootNumber(file, bytes, entry);
    QList<std::pair<QString, std::function<void(QByteArray &)>>> flips;
    for (int bit = 0; bit < 8 * root.length; ++bit)
        flips.append({QStringLiteral("bit %1 of %2's root number").arg(bit).arg(entry), [root, bit](QByteArray &b) {
                          b[root.at + bit / 8] = char(quint8(b[root.at + bit / 8]) ^ (1u << (bit % 8)));
                      }});
    return flips;
}

// Table F of 3 000 rows: '' in a CURRENCY column on every third, '12,5' in
// another on every second, a date as text on every fifth, a number in a
// BLOB column on every fourth; table G beside it with an index.
TEST(SalvageStorageClasses, TextsInNumericColumnsCostNoRow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sound = dir.filePath(QStringLiteral("f.mdb")), reference = dir.filePath(QStringLiteral("sablona.mdb"));
    for (const QString &file : {sound, reference}) {
        SqliteConnection c;
        c.open({file});
        c.executeNative(QStringLiteral("BEGIN"));
        c.executeNative(QStringLiteral("CREATE TABLE G (Id INTEGER PRIMARY KEY AUTOINCREMENT, Kod VARCHAR(15) COLLATE JETCI, "
                                       "Nazev VARCHAR(50) COLLATE JETCI)"));
        c.executeNative(QStringLiteral("CREATE INDEX GKod ON G (Kod)"));
        c.executeNative(QStringLiteral("CREATE TABLE F (Id INTEGER PRIMARY KEY AUTOINCREMENT, Cislo VARCHAR(20) COLLATE JETCI, "
                                       "Castka CURRENCY, Cena CURRENCY, Datum DATETIME, Obr BLOB, Pozn LONGTEXT COLLATE JETCI)"));
        if (file == sound) {
            c.executeNative(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                "INSERT INTO G (Kod, Nazev) SELECT 'G' || i, 'Položka ' || i FROM n"));
            c.executeNative(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                "INSERT INTO F (Cislo, Castka, Cena, Datum, Obr, Pozn) SELECT printf('%08d', i), "
                "CASE WHEN i % 3 = 0 THEN '' ELSE i * 1.25 END, CASE WHEN i % 2 = 0 THEN '12,5' ELSE i END, "
                "CASE WHEN i % 5 = 0 THEN '2012-05-10' ELSE 41000 + i / 7.0 END, CASE WHEN i % 4 = 0 THEN i END, "
                "'Faktura č. ' || i FROM n"));
        }
        c.executeNative(QStringLiteral("COMMIT"));
    }
    const QByteArray bytes = FileBytes(sound);
    std::map<QString, QMap<qint64, QString>> rows;
    for (const char *table : {"F", "G"}) rows[QLatin1String(table)] = TableRows(sound, QLatin1String(table));
    ASSERT_EQ(rows[QStringLiteral("F")].size(), 3000);

    auto cases = rootNumberFlips(sound, bytes, QStringLiteral("GKod"));
    ASSERT_EQ(cases.size(), 8);
    // No tree reaches F's leaves: each is taken by its rows, texts in numeric columns and all.
    cases.append({QStringLiteral("F's root page overwritten"), [&](QByteArray &b) {
                      const int root = DatabasePages(sound, QStringLiteral("F")).first();
                      const qint64 size = DatabasePageSize(sound);
                      for (qint64 i = 0; i < size; ++i) b[(root - 1) * size + i] = char(0xA5);
                  }});
    const QString damaged = dir.filePath(QStringLiteral("poskozena.mdb")), copy = dir.filePath(QStringLiteral("kopie.mdb"));
    for (const auto &[what, damage] : cases) {
        SCOPED_TRACE(what.toStdString());
        QByteArray b = bytes;
        damage(b);
        ASSERT_TRUE(WriteFileBytes(damaged, b));
        QFile::remove(copy);
        LocalSalvageOptions options;
        options.referenceDatabase = [&reference] { return reference; };
        const LocalCompactResult result = CompactLocalDatabase(damaged, copy, options);
        if (!result.salvaged) continue; // a flip the engine reads as the same number's page
        for (const auto &[table, expected] : rows) {
            SCOPED_TRACE(table.toStdString());
            EXPECT_EQ(RowsMissing(expected, TableRows(copy, table)).toStdString(), "");
            const LocalTableSalvage *account = classesAccountOf(result, table);
            ASSERT_NE(account, nullptr);
            EXPECT_EQ(account->rowsLost, 0);
        }
    }
}

// The program's database with every table holding rows, after the
// program's Jet SQL set an invoice column to '' (UPDATE Fak SET Odber = ''):
// one bit of an index's root number sends it to the salvage, and every
// invoice comes back with its text.
TEST(SalvageStorageClasses, AnEmptyTextTheProgramWroteCostsNoInvoice)
{
    const SoundDatabase db;
    ASSERT_TRUE(db.valid());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sound = dir.filePath(QStringLiteral("Pvr.mdb.zdrava"));
    ASSERT_TRUE(QFile::copy(db.path(), sound));
    QFile::setPermissions(sound, QFile::ReadOwner | QFile::WriteOwner);
    {
        SqliteConnection c;
        c.open({sound});
        c.executeNative(QStringLiteral("UPDATE Fak SET Odber = ''"));
    }
    const QByteArray bytes = FileBytes(sound);
    std::map<QString, QMap<qint64, QString>> rows;
    for (const QString &table : db.tables()) rows[table] = TableRows(sound, table);
    ASSERT_FALSE(rows[QStringLiteral("Fak")].isEmpty());
    ASSERT_TRUE(rows[QStringLiteral("Fak")].first().contains(QStringLiteral("|3:|")));
    const QString damaged = dir.filePath(QStringLiteral("Pvr.mdb.tmp")), copy = dir.filePath(QStringLiteral("Pvr.mdb"));
    const auto flips = rootNumberFlips(sound, bytes, QStringLiteral("AdrKod"));
    ASSERT_FALSE(flips.isEmpty());
    int salvaged = 0;
    for (const auto &[what, damage] : flips) {
        SCOPED_TRACE(what.toStdString());
        QByteArray b = bytes;
        damage(b);
        ASSERT_TRUE(WriteFileBytes(damaged, b));
        QFile::remove(copy);
        LocalSalvageOptions options;
        options.referenceDatabase = [&db] { return db.reference(); };
        const LocalCompactResult result = CompactLocalDatabase(damaged, copy, options);
        salvaged += result.salvaged;
        for (const auto &[table, expected] : rows) {
            SCOPED_TRACE(table.toStdString());
            EXPECT_EQ(RowsMissing(expected, TableRows(copy, table)).toStdString(), "");
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(salvaged, 0);
}

} // namespace
