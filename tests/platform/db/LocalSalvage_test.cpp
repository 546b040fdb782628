// The salvage of a damaged file, on a product database made by the program's
// structure scripts: every row whose leaf and overflow pages are intact is
// kept, whatever else the damage hit; no row is invented or altered; the
// account names what was lost; and the counters never give an id twice.

#include "DamagedDatabase.h"
#include "LocalMaintenance.h"
#include "ScriptDatabase.h"
#include "SqliteConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const LocalTableSalvage *tableOf(const LocalCompactResult &r, const QString &table)
{
    for (const LocalTableSalvage &t : r.tables)
        if (t.table == table) return &t;
    return nullptr;
}

// Every overflow page of a table's rows.
QList<int> overflowPages(const QString &file, const QString &table)
{
    QList<int> pages;
    for (const StoredRow &r : StoredRows(file, table)) pages += r.overflow;
    return pages;
}

// Exchanges the first two cell pointers of a page: each cell still reads,
// but out of key order, which the engine's integrity check reports.
void swapFirstCells(const QString &file, int page)
{
    const int size = DatabasePageSize(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(page - 1) * size + 8));
    const QByteArray pointers = f.read(4);
    ASSERT_TRUE(f.seek(qint64(page - 1) * size + 8));
    f.write(pointers.mid(2, 2) + pointers.left(2));
}

// The first trunk page of the freelist, as the file's header names it.
int firstTrunk(const QString &file)
{
    const QByteArray header = fileBytes(file).left(100);
    return int(quint8(header[32])) << 24 | int(quint8(header[33])) << 16 | int(quint8(header[34])) << 8 |
           int(quint8(header[35]));
}

void cutFile(const QString &file, qint64 bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.resize(bytes));
}

const QStringList kTables{QStringLiteral("Fak"), QStringLiteral("Vyroba"), QStringLiteral("Cis"), QStringLiteral("Log"),
                          QStringLiteral("DPH"), QStringLiteral("Vyrobny")};

class Salvage : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        BuildScriptDatabase(sound());
        BuildScriptTemplate(reference());
        for (const QString &table : kTables) s_original[table] = {StoredRows(sound(), table), TableRows(sound(), table)};
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    static QString sound() { return s_dir->filePath(QStringLiteral("zdrava.mdb")); }
    static QString reference() { return s_dir->filePath(QStringLiteral("Pvr.mdb")); }
    QString damaged() const { return dir.filePath(QStringLiteral("Pvr_01_0001.mdb.tmp")); }
    QString copy() const { return dir.filePath(QStringLiteral("Pvr_01_0001.mdb")); }
    void fresh()
    {
        QFile::remove(copy());
        QFile::remove(damaged());
        ASSERT_TRUE(QFile::copy(sound(), damaged()));
        QFile::setPermissions(damaged(), QFile::ReadOwner | QFile::WriteOwner);
    }
    LocalCompactResult salvage()
    {
        LocalSalvageOptions options;
        options.referenceDatabase = [] { return reference(); };
        return CompactLocalDatabase(damaged(), copy(), options);
    }
    // The engine's integrity check of the copy: its first line.
    QString copyCheck() const
    {
        SqliteConnection check;
        check.open({copy()});
        SqliteCursor ok = check.queryNative(QStringLiteral("PRAGMA integrity_check"));
        return ok.next() ? ok.value(0).toString() : QString();
    }
    qint64 nextId(const QString &table)
    {
        SqliteConnection c;
        c.open({copy()});
        c.executeNative(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
        return c.lastInsertId();
    }

    // Every row of a table in the undamaged file, unchanged, and each row of
    // its intact pages in the copy; `exact`: every account counts its loss exactly.
    void expectIntactRowsKept(const LocalCompactResult &result, const QList<int> &damagedPages, qint64 cut,
                              bool exact = false)
    {
        const int pageSize = DatabasePageSize(sound());
        for (const QString &table : kTables) {
            SCOPED_TRACE(table.toStdString());
            const Original &o = s_original[table];
            const QMap<qint64, QString> kept = TableRows(copy(), table);
            EXPECT_EQ(RowsNotKeptOrAltered(RowsOnIntactPages(o.stored, o.rows, pageSize, damagedPages, cut), o.rows, kept),
                      QString());
            const LocalTableSalvage *account = tableOf(result, table);
            ASSERT_NE(account, nullptr);
            EXPECT_EQ(account->rowsKept, kept.size());
            if (exact) {
                EXPECT_TRUE(account->lostExact);
            }
            // What is missing is named: counted exactly, or at least as "unknown".
            if (account->lostExact) {
                EXPECT_EQ(account->rowsLost, o.rows.size() - kept.size());
            } else {
                EXPECT_LE(account->rowsLost, o.rows.size() - kept.size());
            }
        }
    }

    struct Original {
        QList<StoredRow> stored;
        QMap<qint64, QString> rows;
    };
    static std::unique_ptr<QTemporaryDir> s_dir;
    static std::map<QString, Original> s_original;
    QTemporaryDir dir;
};
std::unique_ptr<QTemporaryDir> Salvage::s_dir;
std::map<QString, Salvage::Original> Salvage::s_original;

TEST_F(Salvage, EveryRowOfAnIntactPageIsKeptAndNothingElse)
{
    struct Case {
        const char *what;
        std::function<QList<int>(const QString &file)> pages; // the pages to damage
        // Where the file is cut (its size given), -1: not cut.
        std::function<qint64(qint64 size)> cut = [](qint64) { return -1; };
    };
    const auto pages = [](const char *name, const char *kind, std::initializer_list<int> nth) {
        return [name, kind, wanted = QList<int>(nth)](const QString &f) {
            const QList<int> all = DatabasePages(f, QLatin1String(name), QLatin1String(kind));
            QList<int> out;
            for (const int n : wanted) out << all.at(n < 0 ? all.size() + n : n);
            return out;
        };
    };
    const auto none = [](const QString &) { return QList<int>{}; };
    const Case cases[] = {
        {"a leaf of production", pages("Vyroba", "leaf", {10})},
        {"the root of the three-level change log", pages("Log", "internal", {0})},
        {"an interior page below the change log's root", pages("Log", "internal", {1})},
        {"the schema page with the invoices' entry",
         [](const QString &f) { return QList<int>{SchemaPageOf(f, QStringLiteral("Fak"))}; }},
        {"the schema page with the code list's entry",
         [](const QString &f) { return QList<int>{SchemaPageOf(f, QStringLiteral("Cis"))}; }},
        {"the first leaf of the invoices' index", pages("FakCislo", "leaf", {0})},
        {"overflow pages of invoices",
         [](const QString &f) {
             const QList<int> o = overflowPages(f, QStringLiteral("Fak"));
             return QList<int>{o.first(), o[o.size() / 2], o.last()};
         }},
        {"two damaged stretches around an intact leaf", pages("Vyroba", "leaf", {20, 21, 22, 24, 25, 26})},
        {"leaves of several tables and an interior page",
         pages("Log", "", {5, 40, 41, -1})},
        {"the file cut in the middle of a page", none, [](qint64 size) { return size / 2 + 1000; }},
        {"the file cut late in a page", none, [](qint64 size) { return size * 3 / 4 + 3900; }},
        {"the file cut within its last page", none, [](qint64 size) { return size - 700; }},
        {"the file cut and a leaf damaged", pages("Vyroba", "leaf", {3}), [](qint64 size) { return size - 20000; }},
        {"the freelist's first trunk page damaged", [](const QString &f) { return QList<int>{firstTrunk(f)}; }},
        // The freed pages of the deleted invoices are no longer known as free,
        // and the invoices' tree has lost its root: their rows must not come back.
        {"the freelist's trunk and the invoices' root",
         [&](const QString &f) { return QList<int>{firstTrunk(f), pages("Fak", "internal", {0})(f).first()}; }},
    };
    const qint64 size = QFileInfo(sound()).size();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        const QList<int> hit = c.pages(sound());
        for (const int page : hit) DamagePage(damaged(), page);
        const qint64 cut = c.cut(size);
        if (cut >= 0) cutFile(damaged(), cut);
        const QByteArray before = fileBytes(damaged());
        const LocalCompactResult result = salvage();

        EXPECT_TRUE(result.salvaged);
        EXPECT_EQ(fileBytes(damaged()), before); // the damaged file is read, never changed
        // Damaged pages of a whole file: each table's tree, an index or the
        // accounting of every page tells exactly what was lost.
        expectIntactRowsKept(result, hit, cut, cut < 0);
        EXPECT_FALSE(result.tablesMayBeMissing);
        EXPECT_EQ(copyCheck(), QStringLiteral("ok"));
    }
}

// A file cut anywhere: the salvage ends, with every row of the pages left whole.
TEST_F(Salvage, AFileCutAnywhereKeepsTheRowsOfItsWholePages)
{
    const qint64 size = QFileInfo(sound()).size();
    const int pageSize = DatabasePageSize(sound());
    for (int k = 1; k < 12; ++k) {
        const qint64 cut = size * k / 12 + (k * 977) % pageSize;
        SCOPED_TRACE(cut);
        fresh();
        cutFile(damaged(), cut);
        const LocalCompactResult result = salvage();
        EXPECT_TRUE(result.salvaged);
        expectIntactRowsKept(result, {}, cut);
    }
}

// Damage inside pages (bytes of cells, headers and pointers changed, as a
// torn write leaves them): the salvage ends with a sound copy, or refuses
// the file with an error; a value changed inside a readable record cannot be
// told from one stored so, so only the copy's soundness is checked.
TEST_F(Salvage, GarbleWithinPagesEndsWithASoundCopy)
{
    const int pageSize = DatabasePageSize(sound());
    const qint64 pages = QFileInfo(sound()).size() / pageSize;
    QRandomGenerator random(82);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        fresh();
        {
            QFile f(damaged());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            for (int patch = 0; patch < 40; ++patch) {
                const qint64 page = 2 + random.bounded(pages - 1);
                const int offset = int(random.bounded(pageSize - 16));
                QByteArray bytes(1 + int(random.bounded(16)), Qt::Uninitialized);
                for (char &b : bytes) b = char(random.bounded(256));
                ASSERT_TRUE(f.seek((page - 1) * pageSize + offset));
                f.write(bytes);
            }
        }
        try {
            salvage();
        } catch (const EDbError &) {
            EXPECT_FALSE(QFileInfo::exists(copy()));
            continue;
        }
        EXPECT_EQ(copyCheck(), QStringLiteral("ok"));
    }
}

// Rows of a page the engine's check names as damaged are kept, and their
// ids are named as doubtful.
TEST_F(Salvage, RowsOfAPageTheCheckNamesAreDoubtful)
{
    fresh();
    const int leaf = DatabasePages(sound(), QStringLiteral("Vyroba"), QStringLiteral("leaf"))[7];
    swapFirstCells(damaged(), leaf);
    const LocalCompactResult result = salvage();
    ASSERT_TRUE(result.salvaged);
    QList<qint64> onPage;
    for (const StoredRow &r : StoredRows(sound(), QStringLiteral("Vyroba")))
        if (r.leaf == leaf) onPage << r.rowid;
    const LocalTableSalvage *vyroba = tableOf(result, QStringLiteral("Vyroba"));
    ASSERT_NE(vyroba, nullptr);
    EXPECT_EQ(vyroba->doubtful, onPage);
    EXPECT_EQ(vyroba->rowsLost, 0);
    EXPECT_EQ(TableRows(copy(), QStringLiteral("Vyroba")), TableRows(sound(), QStringLiteral("Vyroba")));
    for (const LocalTableSalvage &t : result.tables)
        if (t.table != vyroba->table) {
            EXPECT_TRUE(t.doubtful.isEmpty()) << t.table.toStdString();
        }
}

// Without the file's own counters (their page is gone) the ids known from
// what was read still keep the counters up: those of rows that could not be
// read included.
TEST_F(Salvage, CountersLostWithTheirPageStayAboveEveryIdKnown)
{
    fresh();
    DamagePage(damaged(), DatabasePages(sound(), QStringLiteral("sqlite_sequence")).first());
    DamagePage(damaged(), DatabasePages(sound(), QStringLiteral("Log"), QStringLiteral("leaf")).last());
    const LocalCompactResult result = salvage();
    ASSERT_TRUE(result.salvaged);
    const LocalTableSalvage *log = tableOf(result, QStringLiteral("Log"));
    ASSERT_NE(log, nullptr);
    EXPECT_GT(log->rowsLost, 0);
    EXPECT_TRUE(log->lostExact);
    // Log rows up to 2999 exist; those of the lost last page are known from its index.
    EXPECT_EQ(nextId(QStringLiteral("Log")), 3000);
    // Invoices up to 1500 were given; the rows left end at 1450, and nothing tells of the others.
    EXPECT_EQ(nextId(QStringLiteral("Fak")), 1451);
}

// With the counters' rows readable, no id given before is given again: also
// when the schema's entry of their table is lost.
TEST_F(Salvage, CountersReadFromTheFileAreKept)
{
    const struct {
        const char *what;
        int page;
    } cases[] = {
        {"a leaf of invoices", DatabasePages(sound(), QStringLiteral("Fak"), QStringLiteral("leaf"))[4]},
        {"the schema page with the counters' entry", SchemaPageOf(sound(), QStringLiteral("sqlite_sequence"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        DamagePage(damaged(), c.page);
        salvage();
        EXPECT_EQ(nextId(QStringLiteral("Fak")), 1501);
        EXPECT_EQ(nextId(QStringLiteral("Cis")), 402); // the template's own row and 400
        EXPECT_EQ(nextId(QStringLiteral("Log")), 3001);
    }
}

// A file of which nothing at all can be read is refused, and nothing is left
// in the copy's place.
TEST_F(Salvage, AFileWithoutItsFirstPageIsRefused)
{
    fresh();
    DamagePage(damaged(), 1);
    EXPECT_THROW(salvage(), EDbError);
    EXPECT_FALSE(QFileInfo::exists(copy()));
}

} // namespace
