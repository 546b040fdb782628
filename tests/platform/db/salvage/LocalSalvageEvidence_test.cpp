// What the salvage believes of a damaged file, each piece by its evidence:
// one damaged cell of an interior page costs no other cell's subtree, the
// freelist is the least trusted map, an index counts only where it agrees
// with its schema entry and its table, a schema entry's type is read as the
// engine reads a name, and a table the program does not define is kept.

#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LeafCells.h"
#include "LocalMaintenance.h"
#include "LocalSalvage.h"
#include "SqliteConnection.h"
#include "TwinTablesSchema.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

quint32 evidenceU16(const QByteArray &b, qint64 at) { return quint32(quint8(b[at])) << 8 | quint8(b[at + 1]); }

void evidenceWriteU32(QByteArray &b, qint64 at, quint32 value)
{
    for (int i = 0; i < 4; ++i) b[at + i] = char(value >> (24 - 8 * i));
}

// The file offsets of a b-tree page's cells.
QList<qint64> evidenceCells(const QByteArray &b, int pageSize, int page)
{
    const qint64 base = qint64(page - 1) * pageSize;
    const quint8 kind = quint8(b[base]);
    const int header = kind == 2 || kind == 5 ? 12 : 8;
    QList<qint64> cells;
    for (int i = 0; i < int(evidenceU16(b, base + 3)); ++i) cells << base + evidenceU16(b, base + header + 2 * i);
    return cells;
}

// Two tables of one shape with an index each on 1 KiB pages (trees of three
// levels), their rows inserted in pairs so that their pages interleave,
// and rows deleted so that the freelist has a trunk; the template beside it.
class SalvageEvidence : public testing::Test {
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
            c.executeNative(QStringLiteral("BEGIN"));
            for (const QString &sql : TwinTablesSchema(true)) c.executeNative(sql);
            if (file == sound()) {
                for (const char *name : {"A", "B"})
                    c.executeNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                                   "INSERT INTO %1 (Kod, Nazev, Castka, Pozn) SELECT '%1' || i, 'Řádek ' || i, "
                                                   "i + 0.5, 'Poznámka č. ' || i || printf(' %.*c', 40, '.') FROM n")
                                        .arg(QLatin1String(name)));
                c.executeNative(QStringLiteral("DELETE FROM B WHERE Id BETWEEN 1201 AND 1400"));
            }
            c.executeNative(QStringLiteral("COMMIT"));
        }
        s_bytes = FileBytes(sound());
        s_pageSize = DatabasePageSize(sound());
        for (const char *name : {"A", "B"}) s_rows[QLatin1String(name)] = TableRows(sound(), QLatin1String(name));
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    static QString sound() { return s_dir->filePath(QStringLiteral("zdrava.mdb")); }
    static QString reference() { return s_dir->filePath(QStringLiteral("sablona.mdb")); }
    QString damaged() const { return s_dir->filePath(QStringLiteral("poskozena.mdb")); }
    QString copy() const { return s_dir->filePath(QStringLiteral("kopie.mdb")); }

    // The salvage of the sound file changed by `damage`, through the compact
    // the program runs (or the salvage itself, where the engine's checks
    // pass what only the salvage reads otherwise).
    LocalCompactResult salvaged(const std::function<void(QByteArray &)> &damage, bool throughCompact = true)
    {
        QByteArray bytes = s_bytes;
        damage(bytes);
        EXPECT_NE(bytes, s_bytes);
        QFile::remove(copy());
        EXPECT_TRUE(WriteFileBytes(damaged(), bytes));
        LocalSalvageOptions options;
        options.referenceDatabase = [] { return reference(); };
        return throughCompact ? CompactLocalDatabase(damaged(), copy(), options)
                              : SalvageLocalDatabase(damaged(), copy(), options);
    }
    // Every row in its own table, none other; nothing counted lost, exactly; no row doubtful.
    void expectEveryRowKept(const LocalCompactResult &result)
    {
        for (const auto &[table, rows] : s_rows) {
            SCOPED_TRACE(table.toStdString());
            EXPECT_EQ(RowsMissing(rows, TableRows(copy(), table)), QString());
            if (!result.salvaged) continue;
            const auto account = std::find_if(result.tables.begin(), result.tables.end(),
                                              [&table](const LocalTableSalvage &t) { return t.table == table; });
            ASSERT_NE(account, result.tables.end());
            EXPECT_EQ(account->rowsLost, 0);
            EXPECT_TRUE(account->lostExact) << "kept " << account->rowsKept << " lost " << account->rowsLost;
            EXPECT_TRUE(account->doubtful.isEmpty()) << account->doubtful.size() << " rows named doubtful";
        }
    }
    static QList<LeafValue> entryValues(const QString &name)
    {
        const auto cell = FindLeafCell(s_bytes, s_pageSize, SchemaPageOf(sound(), name), SchemaRowidOf(sound(), name));
        return cell ? LocalValues(s_bytes, *cell) : QList<LeafValue>();
    }
    // Writes a page number over a schema entry's root number.
    static void setRoot(QByteArray &bytes, const QString &name, quint32 page)
    {
        const LeafValue root = entryValues(name).value(3);
        ASSERT_GT(root.length, 0);
        ASSERT_LT(page, 1u << (8 * root.length - 1));
        for (qint64 i = 0; i < root.length; ++i) bytes[root.at + i] = char(page >> (8 * (root.length - 1 - i)));
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static QByteArray s_bytes;
    static int s_pageSize;
    static std::map<QString, QMap<qint64, QString>> s_rows;
};

std::unique_ptr<QTemporaryDir> SalvageEvidence::s_dir;
QByteArray SalvageEvidence::s_bytes;
int SalvageEvidence::s_pageSize = 0;
std::map<QString, QMap<qint64, QString>> SalvageEvidence::s_rows;

TEST_F(SalvageEvidence, OneDamagedPlaceCostsNoRowOfAnIntactLeaf)
{
    const QList<int> aInterior = DatabasePages(sound(), QStringLiteral("A"), QStringLiteral("internal"));
    ASSERT_GT(aInterior.size(), 2); // three levels
    // The interior page of A with the most cells (a root of three levels has few).
    int aRoot = aInterior.first();
    for (const int page : aInterior)
        if (evidenceU16(s_bytes, qint64(page - 1) * s_pageSize + 3) > evidenceU16(s_bytes, qint64(aRoot - 1) * s_pageSize + 3))
            aRoot = page;
    const QList<int> aLeaves = DatabasePages(sound(), QStringLiteral("A"), QStringLiteral("leaf"));
    const QList<int> aKod = DatabasePages(sound(), QStringLiteral("AKod")), bKod = DatabasePages(sound(), QStringLiteral("BKod"));
    const QList<int> bKodLeaves = DatabasePages(sound(), QStringLiteral("BKod"), QStringLiteral("leaf"));
    const qint64 rootBase = qint64(aRoot - 1) * s_pageSize;
    const int rootCells = int(evidenceU16(s_bytes, rootBase + 3));
    ASSERT_GT(rootCells, 1);
    const quint32 trunk = quint32(evidenceU16(s_bytes, 32)) << 16 | evidenceU16(s_bytes, 34);
    ASSERT_GT(trunk, 0u);
    const qint64 trunkBase = qint64(trunk - 1) * s_pageSize;
    ASSERT_GT(evidenceU16(s_bytes, trunkBase + 6), 0u); // leaves on the trunk
    const struct {
        const char *what;
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"the low byte of a cell pointer of an interior page of A",
         [&](QByteArray &b) { b[rootBase + 12 + 2 * (rootCells / 2) + 1] = char(quint8(b[rootBase + 12 + 2 * (rootCells / 2) + 1]) ^ 0x02); }},
        {"the cell count of an interior page of A one lower", [&](QByteArray &b) { b[rootBase + 4] = char(quint8(b[rootBase + 4]) ^ 0x01); }},
        {"the key of a cell of an interior page of A",
         [&](QByteArray &b) {
             const qint64 cell = evidenceCells(b, s_pageSize, aRoot)[rootCells / 2];
             b[cell + 4] = char(quint8(b[cell + 4]) ^ 0x40);
         }},
        {"a freelist trunk's entry names an intact leaf of A",
         [&](QByteArray &b) { evidenceWriteU32(b, trunkBase + 8, quint32(aLeaves[aLeaves.size() / 2])); }},
        {"AKod's root number names its own first leaf",
         [&](QByteArray &b) { setRoot(b, QStringLiteral("AKod"), quint32(DatabasePages(sound(), QStringLiteral("AKod"), QStringLiteral("leaf")).first())); }},
        {"AKod's root number names BKod's root", [&](QByteArray &b) { setRoot(b, QStringLiteral("AKod"), quint32(bKod.first())); }},
        {"a child pointer of AKod's root names a leaf of BKod",
         [&](QByteArray &b) {
             const QList<qint64> cells = evidenceCells(b, s_pageSize, aKod.first());
             ASSERT_GT(cells.size(), 2);
             evidenceWriteU32(b, cells[cells.size() / 2], quint32(bKodLeaves[bKodLeaves.size() / 2]));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectEveryRowKept(salvaged(c.damage));
        if (HasFailure()) return;
    }
}

// A schema entry's type is read as the engine reads a name: "Table",
// "tablE" or the type stored as a blob still define A, and the copy holds
// every table, index and trigger of the template.
TEST_F(SalvageEvidence, AnEntrysTypeIsReadAsTheEngineReadsAName)
{
    const LeafValue type = entryValues(QStringLiteral("A")).value(0);
    ASSERT_EQ(type.length, 5);
    const auto cell = FindLeafCell(s_bytes, s_pageSize, SchemaPageOf(sound(), QStringLiteral("A")), SchemaRowidOf(sound(), QStringLiteral("A")));
    ASSERT_TRUE(cell.has_value());
    const struct {
        const char *what;
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"Table", [&](QByteArray &b) { b[type.at] = 'T'; }},
        {"tablE", [&](QByteArray &b) { b[type.at + 4] = 'E'; }},
        {"a blob", [&](QByteArray &b) { b[cell->recordAt + 1] = char(quint8(b[cell->recordAt + 1]) ^ 0x01); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectEveryRowKept(salvaged(c.damage, false));
        SqliteConnection check;
        check.open({copy(), true});
        SqliteCursor items = check.queryNative(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name IN ('A', 'B', 'AKod', 'BKod')"));
        ASSERT_TRUE(items.next());
        EXPECT_EQ(items.value(0).toInt(), 4);
    }
}

// A table the file has and the program does not define is kept under its
// own name, with every row, and the account names it.
TEST_F(SalvageEvidence, ATableTheProgramDoesNotDefineIsKept)
{
    const QString withOwn = s_dir->filePath(QStringLiteral("vlastni.mdb"));
    ASSERT_TRUE(WriteFileBytes(withOwn, s_bytes));
    {
        SqliteConnection c;
        c.open({withOwn});
        c.executeNative(QStringLiteral("CREATE TABLE Vlastni (Id INTEGER PRIMARY KEY, Popis TEXT, Hodnota DOUBLE)"));
        c.executeNative(QStringLiteral("CREATE INDEX VlastniPopis ON Vlastni (Popis)"));
        c.executeNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
                                       "INSERT INTO Vlastni SELECT i, 'Záznam ' || i, i * 1.5 FROM n"));
    }
    const QMap<qint64, QString> own = TableRows(withOwn, QStringLiteral("Vlastni"));
    // A's root page overwritten: the file must be salvaged.
    DamagePage(withOwn, DatabasePages(withOwn, QStringLiteral("A")).first());
    QFile::remove(copy());
    LocalSalvageOptions options;
    options.referenceDatabase = [] { return reference(); };
    const LocalCompactResult result = CompactLocalDatabase(withOwn, copy(), options);
    ASSERT_TRUE(result.salvaged);
    EXPECT_EQ(RowsMissing(own, TableRows(copy(), QStringLiteral("Vlastni"))), QString());
    EXPECT_EQ(RowsMissing(s_rows.at(QStringLiteral("B")), TableRows(copy(), QStringLiteral("B"))), QString());
    const auto account = std::find_if(result.tables.begin(), result.tables.end(),
                                      [](const LocalTableSalvage &t) { return t.table == u"Vlastni"; });
    ASSERT_NE(account, result.tables.end());
    EXPECT_TRUE(account->notInProgram);
    EXPECT_EQ(account->rowsKept, own.size());
    for (const LocalTableSalvage &t : result.tables) {
        if (t.table != u"Vlastni") {
            EXPECT_FALSE(t.notInProgram) << t.table.toStdString();
        }
    }
}

} // namespace
