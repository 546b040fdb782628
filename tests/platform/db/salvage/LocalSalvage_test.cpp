// The salvage of a damaged file, on a product database made by the program's
// structure scripts: every row whose leaf and overflow pages are intact is
// kept, whatever else the damage hit; no row is invented or altered; the
// account names what was lost; and the counters never give an id twice.

#include "ConnectionFactory.h"
#include "DamagedDatabase.h"
#include "LeafCells.h"
#include "LocalMaintenance.h"
#include "ScriptDatabase.h"
#include "SqliteConnection.h"
#include "Variant.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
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

// The engine's full check of a file: its findings, or the error that stopped it.
QString fullCheck(const QString &file)
{
    QStringList found;
    try {
        SqliteConnection check;
        check.open({file});
        SqliteCursor cur = check.queryNative(QStringLiteral("PRAGMA integrity_check"));
        while (cur.next()) found << cur.value(0).toString();
    } catch (const std::exception &e) {
        found << QString::fromUtf8(e.what());
    }
    return found.join(u'\n');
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

void patchFile(const QString &file, qint64 at, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Where in the file the cell of a row starts: the leaf's cell pointer, by
// the row's place among the rows of its leaf.
qint64 cellOffset(const QString &file, const QList<StoredRow> &rows, qint64 rowid)
{
    int leaf = 0, index = 0;
    for (const StoredRow &r : rows)
        if (r.rowid == rowid) leaf = r.leaf;
    for (const StoredRow &r : rows) {
        if (r.rowid == rowid) break;
        index += r.leaf == leaf;
    }
    EXPECT_GT(leaf, 1) << "no leaf holds row " << rowid;
    const int size = DatabasePageSize(file);
    const QByteArray page = fileBytes(file).mid(qint64(leaf - 1) * size, size);
    const int pointer = 8 + 2 * index;
    return qint64(leaf - 1) * size + (int(quint8(page[pointer])) << 8 | quint8(page[pointer + 1]));
}

// A row's values without its first column, the id.
QString withoutId(const QString &row) { return row.mid(row.indexOf(u'|') + 1); }

// Where in the file an index entry's rowid (its key's last value) lies, and
// how many bytes it takes, for the entry naming `rowid` on one of `pages`.
std::pair<qint64, int> indexEntryRowid(const QByteArray &bytes, int pageSize, const QList<int> &pages, qint64 rowid)
{
    const auto varint = [&bytes](qint64 at, quint64 *value) {
        *value = 0;
        for (int i = 0; i < 9; ++i) {
            const quint8 b = quint8(bytes[at + i]);
            *value = i == 8 ? *value << 8 | b : *value << 7 | (b & 0x7f);
            if (i == 8 || !(b & 0x80)) return i + 1;
        }
        return 9;
    };
    static constexpr int kSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    for (const int page : pages) {
        const qint64 base = qint64(page - 1) * pageSize;
        const int cells = int(quint8(bytes[base + 3])) << 8 | quint8(bytes[base + 4]);
        for (int i = 0; i < cells; ++i) {
            const bool interior = bytes[base] == 2;
            const qint64 pointer = base + (interior ? 12 : 8) + 2 * i;
            qint64 at = base + (int(quint8(bytes[pointer])) << 8 | quint8(bytes[pointer + 1])) + (interior ? 4 : 0);
            quint64 size = 0, header = 0, type = 0;
            at += varint(at, &size);
            const qint64 record = at;
            qint64 h = record + varint(record, &header), body = record + qint64(header);
            qint64 value = body;
            int length = 0;
            while (h < record + qint64(header)) {
                h += varint(h, &type);
                length = type < 10 ? kSizes[type] : int((type - 12) / 2);
                value = body;
                body += length;
            }
            if (type < 1 || type > 6) continue;
            qint64 id = qint8(bytes[value]);
            for (int k = 1; k < length; ++k) id = id << 8 | quint8(bytes[value + k]);
            if (id == rowid) return {value, length};
        }
    }
    return {-1, 0};
}

// Where the values of a schema entry lie in the file: its record's type,
// name, table name, root number and text.
QList<LeafValue> schemaEntryValues(const QString &file, const QString &name)
{
    const QByteArray bytes = fileBytes(file);
    const auto cell = FindLeafCell(bytes, DatabasePageSize(file), SchemaPageOf(file, name), SchemaRowidOf(file, name));
    return cell ? LocalValues(bytes, *cell) : QList<LeafValue>();
}

// The length of the varint at `at`.
int varintLength(const QByteArray &bytes, qint64 at)
{
    int n = 1;
    while (n < 9 && quint8(bytes[at + n - 1]) & 0x80) ++n;
    return n;
}

// A row added as the program adds one: Jet SQL over the local connection.
qint64 insertedByProgram(const QString &file, const QString &table)
{
    const std::unique_ptr<Connection> c =
        CreateConnection(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"%1\";").arg(file));
    c->open();
    c->execute(QStringLiteral("INSERT INTO %1 (Kod) VALUES ('Nový')").arg(table));
    return c->lastInsertId().toInt64();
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

    // Each row of the tables' intact pages in the copy, every row of the copy
    // as the undamaged file held it unless the account names it doubtful;
    // `exact`: every account counts its loss exactly.
    void expectIntactRowsKept(const LocalCompactResult &result, const QList<int> &damagedPages, qint64 cut,
                              bool exact = false)
    {
        const int pageSize = DatabasePageSize(sound());
        for (const QString &table : kTables) {
            SCOPED_TRACE(table.toStdString());
            const Original &o = s_original[table];
            const QMap<qint64, QString> kept = TableRows(copy(), table);
            const LocalTableSalvage *account = tableOf(result, table);
            ASSERT_NE(account, nullptr);
            // A doubtful row may differ from what was written, or be one under an id the table never held.
            QMap<qint64, QString> judged = kept;
            for (const qint64 id : account->doubtful) {
                if (o.rows.contains(id)) judged[id] = o.rows.value(id);
                else judged.remove(id);
            }
            EXPECT_EQ(RowsNotKeptOrAltered(RowsOnIntactPages(o.stored, o.rows, pageSize, damagedPages, cut), o.rows, judged),
                      QString());
            EXPECT_EQ(account->rowsKept, kept.size());
            if (exact) {
                EXPECT_TRUE(account->lostExact);
            }
            // A row kept under another id, named doubtful there, is in the copy.
            QSet<QString> keptElsewhere;
            for (const qint64 id : account->doubtful) keptElsewhere.insert(withoutId(kept.value(id)));
            qint64 lost = 0;
            for (auto it = o.rows.cbegin(); it != o.rows.cend(); ++it)
                lost += !kept.contains(it.key()) && !keptElsewhere.contains(withoutId(it.value()));
            // What is missing is named: counted exactly, at least, or as "unknown".
            if (account->lostExact) {
                EXPECT_EQ(account->rowsLost, lost);
            } else {
                EXPECT_LE(account->rowsLost, lost);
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

// A damaged header (page 1 is the page every transaction rewrites, so the
// likeliest to be torn): the pages show what it should say, every row of
// them is kept, and none is doubtful for the header's sake.
TEST_F(Salvage, AHeaderThePagesContradictCostsNoRow)
{
    struct Case {
        const char *what;
        qint64 at;        // where the header is overwritten
        QByteArray bytes; // empty: the whole first page is damaged
    };
    const Case cases[] = {
        {"reserved bytes 29", 20, QByteArray(1, char(29))},
        {"reserved bytes 8", 20, QByteArray(1, char(8))},
        {"the magic string garbled", 0, QByteArray(16, char(0xA5))},
        {"the page size garbled", 16, QByteArray(2, char(0xA5))},
        {"the page size halved", 16, QByteArray::fromHex("0800")},
        {"the page size doubled", 16, QByteArray::fromHex("2000")},
        {"the text encoding UTF-16", 56, QByteArray::fromHex("00000002")},
        {"auto-vacuum claimed", 52, QByteArray::fromHex("00000007")},
        {"the freelist starting at a leaf of production", 32, {}},
        {"all of the first 100 bytes garbled", 0, QByteArray(100, char(0xA5))},
        {"the whole first page", 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        QList<int> pages;
        int claimed = 0;
        if (c.at == 32) {
            claimed = DatabasePages(sound(), QStringLiteral("Vyroba"), QStringLiteral("leaf"))[5];
            patchFile(damaged(), 32, QByteArray::fromHex(QByteArray::number(claimed, 16).rightJustified(8, '0')));
        } else if (c.bytes.isEmpty()) {
            DamagePage(damaged(), 1);
            pages << 1;
        } else {
            patchFile(damaged(), c.at, c.bytes);
        }
        const LocalCompactResult result = salvage();
        ASSERT_TRUE(result.salvaged);
        expectIntactRowsKept(result, pages, -1, true);
        // The leaf the freelist claims is named by the check (a second
        // reference to it): its rows are kept as doubtful.
        for (const LocalTableSalvage &t : result.tables) {
            EXPECT_EQ(t.rowsLost, 0) << t.table.toStdString();
            QList<qint64> doubtful;
            if (const auto o = s_original.find(t.table); o != s_original.end())
                for (const StoredRow &r : o->second.stored)
                    if (r.leaf == claimed) doubtful << r.rowid;
            EXPECT_EQ(t.doubtful, doubtful) << t.table.toStdString();
        }
        EXPECT_EQ(result.headerDamaged, c.at != 32);
        EXPECT_FALSE(result.cut);
        EXPECT_FALSE(result.tablesMayBeMissing);
        EXPECT_EQ(copyCheck(), QStringLiteral("ok"));
    }
}

// A file that holds no database (no magic string, hardly a page that
// parses) is refused, and nothing is left in the copy's place.
TEST_F(Salvage, AFileOfOtherBytesIsRefused)
{
    QByteArray text;
    while (text.size() < 50000) text += "Výroba elektřiny za leden: 1234,5 kWh\r\n";
    QByteArray noise(65536, Qt::Uninitialized);
    QRandomGenerator random(86);
    for (char &b : noise) b = char(random.bounded(256));
    for (const QByteArray &bytes : {text, noise}) {
        SCOPED_TRACE(bytes.size());
        fresh();
        QFile f(damaged());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        EXPECT_THROW(salvage(), EDbError);
        EXPECT_FALSE(QFileInfo::exists(copy()));
    }
}

// Nothing of the plants' table is kept, and yet a new plant, added as the
// program adds one, gets an id no plant of the damaged file had: the
// counter is written under the table's own name, and the file's counter
// row or the table's index tells the highest id.
TEST_F(Salvage, ANewRowNeverGetsAnIdTheDamagedFileHeld)
{
    const QList<int> leaves = DatabasePages(sound(), QStringLiteral("Vyrobny"), QStringLiteral("leaf"));
    const QList<int> index = DatabasePages(sound(), QStringLiteral("VyrobnyKod"));
    const QList<int> counters = DatabasePages(sound(), QStringLiteral("sqlite_sequence"));
    const qint64 highest = s_original[QStringLiteral("Vyrobny")].rows.lastKey();
    ASSERT_EQ(highest, 1500);
    const struct {
        const char *what;
        QList<int> pages;
        bool counted; // the loss is known exactly
    } cases[] = {
        {"every leaf of the plants", leaves, true},
        {"every leaf and the index of the plants", leaves + index, false},
        {"every leaf of the plants and the counters' page", leaves + counters, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        for (const int page : c.pages) DamagePage(damaged(), page);
        const LocalCompactResult result = salvage();
        expectIntactRowsKept(result, c.pages, -1);
        const LocalTableSalvage *plants = tableOf(result, QStringLiteral("Vyrobny"));
        ASSERT_NE(plants, nullptr);
        EXPECT_EQ(plants->rowsKept, 0);
        EXPECT_EQ(plants->lostExact, c.counted);
        if (c.counted) {
            EXPECT_EQ(plants->rowsLost, highest);
        }
        EXPECT_GT(insertedByProgram(copy(), QStringLiteral("Vyrobny")), highest);
    }
}

// A file cut at a third of its pages, and one cut within a page: the
// account names the cut, counts exactly what a tree or an index read whole
// tells, and calls every other table's loss unknown, never "at least" a
// number far below it.
TEST_F(Salvage, ACutFileIsNamedAndWhatItCannotCountIsUnknown)
{
    const int pageSize = DatabasePageSize(sound());
    const qint64 pages = QFileInfo(sound()).size() / pageSize;
    const qint64 cuts[] = {pages / 3 * pageSize, pages * 2 / 3 * pageSize + 1000};
    for (const qint64 cut : cuts) {
        SCOPED_TRACE(cut);
        fresh();
        cutFile(damaged(), cut);
        const LocalCompactResult result = salvage();
        ASSERT_TRUE(result.salvaged);
        expectIntactRowsKept(result, {}, cut);
        EXPECT_TRUE(result.cut);
        EXPECT_EQ(result.pagesPresent, cut / pageSize);
        EXPECT_EQ(result.pagesExpected, pages);
        EXPECT_TRUE(result.pagesExpectedExact);
        bool unknown = false;
        for (const QString &table : kTables) {
            const LocalTableSalvage *account = tableOf(result, table);
            ASSERT_NE(account, nullptr);
            if (account->rowsKept < s_original[table].rows.size()) {
                EXPECT_TRUE(account->lostExact || account->lostUnknown) << table.toStdString();
            }
            unknown = unknown || account->lostUnknown;
        }
        EXPECT_TRUE(unknown);
    }
}

// Values that are not what was written: a long invoice whose overflow chain
// ends in a page of zeros (a lost disk block), or a text with a NUL
// character, which the program never stores (with a leaf of production
// damaged, for the quick check to find). The row is lost or doubtful, never
// quietly kept; a chain broken by zeros loses its row.
TEST_F(Salvage, ARowReadOverZerosOrWithANulIsDoubtful)
{
    const QList<StoredRow> &invoices = s_original[QStringLiteral("Fak")].stored;
    const auto rowOf = [&invoices](qint64 id) {
        for (const StoredRow &r : invoices)
            if (r.rowid == id) return r;
        return StoredRow{};
    };
    const int pageSize = DatabasePageSize(sound());
    const StoredRow shortChain = rowOf(300), longChain = rowOf(1428);
    ASSERT_GE(shortChain.overflow.size(), 2);
    ASSERT_GE(longChain.overflow.size(), 3);
    const QByteArray needle = QStringLiteral("Faktura č. 77 –").toUtf8();
    const qint64 nul = fileBytes(sound()).indexOf(needle) + needle.size() - 6;
    ASSERT_GT(nul, 0);
    const struct {
        const char *what;
        qint64 id;
        QList<int> pages;     // zeroed
        qint64 at = -1;       // a byte set to 0
        bool lost = false;
    } cases[] = {
        {"the last page of a chain zeroed", 300, {shortChain.overflow.last()}},
        {"the last page of a long chain zeroed", 1428, {longChain.overflow.last()}},
        // The check names the leaf of the broken chain: its other rows are doubtful too.
        {"a middle page of a chain zeroed", 1428, {longChain.overflow[1]}, -1, true},
        {"a NUL in a text", 77, {}, nul},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        for (const int page : c.pages) patchFile(damaged(), qint64(page - 1) * pageSize, QByteArray(pageSize, '\0'));
        if (c.at >= 0) patchFile(damaged(), c.at, QByteArray(1, '\0'));
        const int production = DatabasePages(sound(), QStringLiteral("Vyroba"), QStringLiteral("leaf"))[9];
        DamagePage(damaged(), production);
        const LocalCompactResult result = salvage();
        ASSERT_TRUE(result.salvaged);
        QList<int> hit = c.pages;
        hit << production;
        if (c.at >= 0) hit << int(c.at / pageSize + 1);
        expectIntactRowsKept(result, hit, -1, true);
        const LocalTableSalvage *fak = tableOf(result, QStringLiteral("Fak"));
        ASSERT_NE(fak, nullptr);
        const bool kept = TableRows(copy(), QStringLiteral("Fak")).contains(c.id);
        EXPECT_EQ(kept, !c.lost);
        QList<qint64> doubtful;
        for (const StoredRow &r : invoices)
            if (r.rowid == c.id ? kept : c.lost && r.leaf == rowOf(c.id).leaf) doubtful << r.rowid;
        EXPECT_EQ(fak->doubtful, doubtful);
        EXPECT_EQ(fak->rowsLost, c.lost ? 1 : 0);
    }
}

// A leaf of invoices destroyed and, elsewhere, one invoice whose overflow
// chain breaks (lost by its cell). Where the invoices' index still names
// the leaf's rows, they are counted: exactly. Where the index pages naming
// them are destroyed too, nothing counts the leaf's rows: the loss is of
// unknown size, never "at least" the one invoice lost by its cell.
TEST_F(Salvage, ALeafWhoseRowsNothingCountsMakesTheLossUnknown)
{
    const QList<StoredRow> &invoices = s_original[QStringLiteral("Fak")].stored;
    const int pageSize = DatabasePageSize(sound());
    const QByteArray bytes = fileBytes(sound());
    const QList<int> leaves = DatabasePages(sound(), QStringLiteral("Fak"), QStringLiteral("leaf"));
    ASSERT_GE(leaves.size(), 5);
    const int leaf = leaves[leaves.size() / 2];
    StoredRow broken;
    QList<int> indexPages;
    qint64 onLeaf = 0;
    for (const StoredRow &r : invoices) {
        if (r.leaf != leaf) {
            if (broken.overflow.size() < 3) broken = r;
            continue;
        }
        ++onLeaf;
        for (const int page : DatabasePages(sound(), QStringLiteral("FakCislo")))
            if (indexEntryRowid(bytes, pageSize, {page}, r.rowid).first > 0 && !indexPages.contains(page)) indexPages << page;
    }
    ASSERT_GE(broken.overflow.size(), 3);
    ASSERT_GT(onLeaf, 1);
    ASSERT_FALSE(indexPages.isEmpty());
    for (const bool indexDestroyed : {false, true}) {
        SCOPED_TRACE(indexDestroyed ? "the index pages naming the leaf's rows destroyed" : "the index whole");
        fresh();
        QList<int> hit{leaf, broken.overflow[1]};
        if (indexDestroyed) hit += indexPages;
        for (const int page : hit) DamagePage(damaged(), page);
        const LocalCompactResult result = salvage();
        ASSERT_TRUE(result.salvaged);
        expectIntactRowsKept(result, hit, -1);
        const LocalTableSalvage *fak = tableOf(result, QStringLiteral("Fak"));
        ASSERT_NE(fak, nullptr);
        EXPECT_EQ(fak->lostExact, !indexDestroyed);
        EXPECT_EQ(fak->rowsLost, indexDestroyed ? 0 : onLeaf + 1);
        EXPECT_FALSE(fak->lostUnknown);
    }
}

// The rows lost are counted by what the table's own pages show, never by
// an index entry that disagrees with them (a leaf of production damaged,
// for the quick check to find). A rowid changed in its cell to a deleted
// row's: the row is kept under it, doubtful, as the complete index does
// not name it, and counted as in the copy. A rowid that runs into the
// record: the cell is a row the file shows, lost once. An index entry's
// rowid garbled to an id no row has: every row kept (the one the entry no
// longer names doubtful), none counted lost. A cell whose rowid reads far
// above its page's and whose record does not read, before one whose record
// does not read either (its leaf no longer fits the range its parent gives
// and is read as a page no tree reaches): the garbled id takes its
// neighbour's out of the page's order neither, so each row is lost once.
TEST_F(Salvage, AChangedRowidCountsItsRowOnce)
{
    const QList<StoredRow> &log = s_original[QStringLiteral("Log")].stored;
    const QByteArray bytes = fileBytes(sound());
    const qint64 cell = cellOffset(sound(), log, 1231);
    const qint64 rowid = cell + varintLength(bytes, cell);
    ASSERT_EQ(varintLength(bytes, rowid), 2);
    ASSERT_FALSE(s_original[QStringLiteral("Log")].rows.contains(110)); // every tenth row was deleted
    const auto [entry, entryLength] = indexEntryRowid(bytes, DatabasePageSize(sound()),
                                                      DatabasePages(sound(), QStringLiteral("LogTypTabIdRec")), 501);
    ASSERT_GT(entry, 0);
    ASSERT_EQ(entryLength, 2);
    // The last byte of a cell's payload size, one bit changed: its record no longer fills the payload.
    const auto sizeChanged = [&bytes](qint64 at) -> std::pair<qint64, QByteArray> {
        const qint64 last = at + varintLength(bytes, at) - 1;
        return {last, QByteArray(1, char(bytes[last] ^ 1))};
    };
    const qint64 next = cellOffset(sound(), log, 1232);
    ASSERT_EQ(next / DatabasePageSize(sound()), cell / DatabasePageSize(sound()));
    const struct {
        const char *what;
        QList<std::pair<qint64, QByteArray>> patches;
        qint64 lost;
        QList<qint64> doubtful;
        bool keeps1231;
    } cases[] = {
        {"the rowid reads as a deleted row's", {{rowid + 1, QByteArray(1, char(bytes[rowid + 1] ^ 1))}}, 0, {1230}, false},
        {"the rowid runs into the record", {{rowid, QByteArray(1, '\0')}}, 1, {}, false},
        {"an index entry names an id no row has", {{entry, QByteArray::fromHex("006e")}}, 0, {501}, true},
        {"a rowid far above the page's, its record and the next one's cut",
         {{rowid, QByteArray::fromHex("ff7f")}, sizeChanged(cell), sizeChanged(next)},
         2,
         {},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        QList<int> hit;
        for (const auto &[at, value] : c.patches) {
            patchFile(damaged(), at, value);
            hit << int(at / DatabasePageSize(sound()) + 1);
        }
        const int production = DatabasePages(sound(), QStringLiteral("Vyroba"), QStringLiteral("leaf"))[9];
        DamagePage(damaged(), production);
        const LocalCompactResult result = salvage();
        ASSERT_TRUE(result.salvaged);
        expectIntactRowsKept(result, hit << production, -1, true);
        const LocalTableSalvage *account = tableOf(result, QStringLiteral("Log"));
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->rowsLost, c.lost);
        EXPECT_EQ(TableRows(copy(), QStringLiteral("Log")).contains(1231), c.keeps1231);
        for (const qint64 id : c.doubtful) EXPECT_TRUE(account->doubtful.contains(id)) << id;
    }
}

// Every row of a table, its values by their columns' names (whatever
// order the columns stand in).
QMap<qint64, QString> rowsByColumnName(const QString &file, const QString &table)
{
    SqliteConnection c;
    c.open({file, true});
    QStringList names;
    SqliteCursor columns = c.queryNative(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY name").arg(table));
    while (columns.next()) names << columns.value(0).toString();
    QStringList values;
    for (const QString &n : names) values << QStringLiteral("'%1=' || typeof(\"%1\") || ':' || coalesce(\"%1\", '')").arg(n);
    QMap<qint64, QString> rows;
    SqliteCursor all = c.queryNative(QStringLiteral("SELECT rowid, %1 FROM \"%2\"").arg(values.join(QStringLiteral(" || '|' || ")), table));
    while (all.next()) rows.insert(all.value(0).toLongLong(), all.value(1).toString());
    return rows;
}

// Files of an older structure version (the plants' and invoices' later
// columns not added yet), and of the current one whose columns an upgrade
// appended (the plants' cObj last), each with a leaf of production damaged.
// Their tables are made as that version had them, from the program's
// definitions of the columns the file has, so that the structure upgrade
// after the repair adds the rest as it would have; each value stays in its
// column, every row is kept. A sound file of a schema one of the program's
// versions wrote is compacted as it stands; one of no version's is copied by
// the program's definitions, every row kept, and such a copy is then only
// compacted: its tables are the program's own.
TEST_F(Salvage, AFileOfAnOlderStructureKeepsTheTablesThatVersionHad)
{
    const auto columnsOf = [](const QString &file, const QString &table) {
        SqliteConnection c;
        c.open({file, true});
        SqliteCursor columns = c.queryNative(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table));
        QStringList all;
        while (columns.next()) all << columns.value(0).toString() + u' ' + columns.value(1).toString();
        return all;
    };
    const struct {
        const char *what;
        QStringList statements;
        bool older;
    } cases[] = {
        {"an older structure version",
         {QStringLiteral("ALTER TABLE Vyrobny DROP COLUMN KonstantaElektromeru"),
          QStringLiteral("ALTER TABLE Vyrobny DROP COLUMN TransformacniZtrata"),
          QStringLiteral("ALTER TABLE Vyrobny DROP COLUMN PredavaciMisto"),
          QStringLiteral("ALTER TABLE Fak DROP COLUMN TransformacniZtrata")},
         true},
        {"a column an upgrade appended",
         {QStringLiteral("ALTER TABLE Vyrobny DROP COLUMN cObj"),
          QStringLiteral("ALTER TABLE Vyrobny ADD COLUMN cObj VARCHAR(15) COLLATE JETCI DEFAULT '' NOT NULL"),
          QStringLiteral("UPDATE Vyrobny SET cObj = 'O' || Id")},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        {
            SqliteConnection db;
            db.open({damaged()});
            for (const QString &sql : c.statements) db.executeNative(sql);
        }
        const QMap<qint64, QString> plants = rowsByColumnName(damaged(), QStringLiteral("Vyrobny"));
        const QMap<qint64, QString> invoices = rowsByColumnName(damaged(), QStringLiteral("Fak"));
        QStringList columns = columnsOf(damaged(), QStringLiteral("Vyrobny"));
        LocalCompactOptions options;
        options.referenceDatabase = [] { return reference(); };
        // The older version's schema is one the program wrote; the appended column's is not.
        options.programSchemas = [&c] {
            SqliteConnection older;
            older.open({QStringLiteral(":memory:")});
            SqliteConnection t;
            t.open({reference(), true});
            SqliteCursor entries = t.queryNative(QStringLiteral(
                "SELECT sql FROM sqlite_schema WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY "
                "type = 'trigger', type = 'index', rowid"));
            while (entries.next()) older.executeNative(entries.value(0).toString());
            if (c.older)
                for (const QString &sql : c.statements) older.executeNative(sql);
            LocalProgramSchema schema{1, {}};
            SqliteCursor made = older.queryNative(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE sql IS NOT NULL"));
            while (made.next())
                schema.entries.append({made.value(0).toString(), made.value(1).toString(), made.value(2).toString(),
                                       made.value(3).toString()});
            return QList<LocalProgramSchema>{schema};
        };
        const LocalCompactResult rebuilt = CompactLocalDatabase(damaged(), copy(), options);
        EXPECT_FALSE(rebuilt.salvaged);
        EXPECT_EQ(rebuilt.schemaRebuilt.contains(LocalSchemaEntry{QStringLiteral("table"), QStringLiteral("Vyrobny")}), !c.older);
        EXPECT_EQ(columnsOf(copy(), QStringLiteral("Vyrobny")),
                  c.older ? columns : columnsOf(reference(), QStringLiteral("Vyrobny")));
        EXPECT_EQ(RowsMissing(plants, rowsByColumnName(copy(), QStringLiteral("Vyrobny"))), QString());
        EXPECT_EQ(RowsMissing(invoices, rowsByColumnName(copy(), QStringLiteral("Fak"))), QString());
        const QString again = dir.filePath(QStringLiteral("znovu.mdb"));
        const LocalCompactResult compacted = CompactLocalDatabase(copy(), again, options);
        EXPECT_FALSE(compacted.salvaged);
        EXPECT_TRUE(compacted.schemaRebuilt.isEmpty());
        QFile::remove(again);
        QFile::remove(copy());
        DamagePage(damaged(), DatabasePages(damaged(), QStringLiteral("Vyroba"), QStringLiteral("leaf"))[5]);
        const LocalCompactResult result = salvage();
        ASSERT_TRUE(result.salvaged);
        if (c.older) {
            EXPECT_EQ(columnsOf(copy(), QStringLiteral("Vyrobny")), columns);
            EXPECT_FALSE(columnsOf(copy(), QStringLiteral("Fak")).contains(QStringLiteral("TransformacniZtrata CURRENCY")));
        } else {
            EXPECT_EQ(columnsOf(copy(), QStringLiteral("Vyrobny")), columnsOf(reference(), QStringLiteral("Vyrobny")));
        }
        EXPECT_EQ(RowsMissing(plants, rowsByColumnName(copy(), QStringLiteral("Vyrobny"))), QString());
        EXPECT_EQ(RowsMissing(invoices, rowsByColumnName(copy(), QStringLiteral("Fak"))), QString());
        for (const QString &table : {QStringLiteral("Vyrobny"), QStringLiteral("Fak")}) {
            const LocalTableSalvage *account = tableOf(result, table);
            ASSERT_NE(account, nullptr);
            EXPECT_EQ(account->rowsLost, 0);
            EXPECT_TRUE(account->lostExact);
        }
    }
}

// An entry of an index whose record no longer reads (the size of its
// header garbled, as a torn write leaves it): the quick check passes the file, the
// engine's compact copies the entry as it is, and the copy fails the full
// check, which stops at the entry instead of blaming the index. Such a copy
// is never the result: the file's pages are salvaged instead, every row
// kept, the indexes rebuilt from the rows, the copy sound.
TEST_F(Salvage, ACompactThatFailsTheFullCheckIsSalvagedInstead)
{
    fresh();
    const int leaf = DatabasePages(sound(), QStringLiteral("LogTypTabIdRec"), QStringLiteral("leaf"))[2];
    const int pageSize = DatabasePageSize(sound());
    const QByteArray page = fileBytes(sound()).mid(qint64(leaf - 1) * pageSize, pageSize);
    const int cell = int(quint8(page[8])) << 8 | quint8(page[9]);
    ASSERT_EQ(quint8(page[cell]), 9); // a payload of 9 bytes: a header of 4, TypTab, IdRec and the rowid
    // The header's size now reads as a varint of three bytes, far beyond the payload.
    patchFile(damaged(), qint64(leaf - 1) * pageSize + cell + 1, QByteArray::fromHex("9282"));
    {
        SqliteConnection check;
        check.open({damaged()});
        SqliteCursor quick = check.queryNative(QStringLiteral("PRAGMA quick_check"));
        ASSERT_TRUE(quick.next());
        ASSERT_EQ(quick.value(0).toString(), QStringLiteral("ok"));
    }
    const QByteArray before = fileBytes(damaged());
    const LocalCompactResult result = salvage();
    EXPECT_TRUE(result.salvaged);
    EXPECT_EQ(fileBytes(damaged()), before);
    expectIntactRowsKept(result, {leaf}, -1, true);
    for (const LocalTableSalvage &t : result.tables) {
        EXPECT_EQ(t.rowsLost, 0) << t.table.toStdString();
    }
    EXPECT_EQ(fullCheck(copy()), QStringLiteral("ok"));
}

// A database in which every table holds rows, as a user's file does: the
// product tables of the script database and, besides, addresses, attached
// documents and free fields. A page of an empty table no longer tells a
// wrong layout from the right one.
class SalvageOfAFullDatabase : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        BuildScriptDatabase(sound(), {600, 1200, 150, 1200, 300});
        BuildScriptTemplate(reference());
        {
            SqliteConnection c;
            c.open({sound()});
            const auto each = [](int count) {
                return QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) ")
                    .arg(count);
            };
            c.executeNative(QStringLiteral("BEGIN"));
            c.executeNative(each(400) + QStringLiteral(
                "INSERT INTO Adr (Kod, nazev, sUlice, sMesto, sPSC, PoznText, TypAg, del, Splatnost) "
                "SELECT printf('A%d', n), printf('Odběratel %d s.r.o.', n), printf('Nádražní %d', n), 'Třebíč', "
                "'67401', printf('%.*c', n % 7 * 300, 'ž'), 1, 0, 14 FROM c"));
            c.executeNative(each(250) + QStringLiteral(
                "INSERT INTO PripojeneDok (TypTab, IdRec, dZaloz, KodUziv, Nazev, Popis, NazevSouboru) "
                "SELECT 7, n, 45000 + n, 'adm', printf('Smlouva %d', n), printf('Příloha %d: ', n) || "
                "printf('%.*c', 1500 + n * 13 % 3000, 'š'), printf('smlouva_%d.pdf', n) FROM c"));
            c.executeNative(each(500) + QStringLiteral(
                "INSERT INTO VolnePozice (TypTab, TypAg, IdRec, Pole1, Pole2, Pole16, Pole26, Pole31, Pole39) "
                "SELECT 7, 0, n, printf('Pole %d', n), printf('Poznámka č. %d', n), n * 1.5, 45000 + n, n % 2, "
                "n * 10.25 FROM c"));
            c.executeNative(QStringLiteral("COMMIT"));
            SqliteCursor tables = c.queryNative(QStringLiteral(
                "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
            while (tables.next()) s_tables << tables.value(0).toString();
            SqliteCursor seq = c.queryNative(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
            while (seq.next()) s_counters[seq.value(0).toString()] = seq.value(1).toLongLong();
        }
        for (const QString &table : s_tables) {
            s_stored[table] = StoredRows(sound(), table);
            s_rows[table] = TableRows(sound(), table);
            ASSERT_FALSE(s_rows[table].isEmpty()) << table.toStdString();
        }
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    static QString sound() { return s_dir->filePath(QStringLiteral("plna.mdb")); }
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
    static qint64 pages() { return QFileInfo(sound()).size() / DatabasePageSize(sound()); }

    // Every row of the intact pages kept as it was, nothing else kept unless
    // named doubtful, the rows lost counted (exactly where the account says
    // so), and each counter at least the highest id kept, never above the
    // original's: a new row gets an id the file never held, which the
    // program reads as itself.
    void expectIntactRowsKept(const LocalCompactResult &result, const QList<int> &damagedPages, qint64 cut)
    {
        const int pageSize = DatabasePageSize(sound());
        const QMap<QString, qint64> counters = copyCounters();
        for (const QString &table : s_tables) {
            SCOPED_TRACE(table.toStdString());
            const QMap<qint64, QString> &original = s_rows[table];
            const QMap<qint64, QString> kept = TableRows(copy(), table);
            const LocalTableSalvage *account = tableOf(result, table);
            ASSERT_NE(account, nullptr);
            QMap<qint64, QString> judged = kept;
            for (const qint64 id : account->doubtful) {
                if (original.contains(id)) judged[id] = original.value(id);
                else judged.remove(id);
            }
            EXPECT_EQ(RowsNotKeptOrAltered(RowsOnIntactPages(s_stored[table], original, pageSize, damagedPages, cut),
                                           original, judged),
                      QString());
            EXPECT_EQ(account->rowsKept, kept.size());
            qint64 lost = 0;
            for (auto it = original.cbegin(); it != original.cend(); ++it) lost += !kept.contains(it.key());
            if (account->lostExact) {
                EXPECT_EQ(account->rowsLost, lost);
            } else {
                EXPECT_TRUE(account->lostUnknown || account->rowsLost <= lost);
            }
            if (s_counters.contains(table)) {
                EXPECT_GE(counters.value(table), kept.isEmpty() ? 0 : kept.lastKey());
                EXPECT_LE(counters.value(table), s_counters.value(table));
            }
        }
    }
    // The AutoNumber counters of the copy, by table.
    QMap<QString, qint64> copyCounters() const
    {
        SqliteConnection c;
        c.open({copy()});
        SqliteCursor seq = c.queryNative(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        QMap<QString, qint64> counters;
        while (seq.next()) counters[seq.value(0).toString()] = seq.value(1).toLongLong();
        return counters;
    }
    // Every row kept, none lost or doubtful, the counters the original's.
    void expectEveryRowKept(const LocalCompactResult &result, const QList<int> &damagedPages = {})
    {
        expectIntactRowsKept(result, damagedPages, -1);
        for (const LocalTableSalvage &t : result.tables) {
            SCOPED_TRACE(t.table.toStdString());
            EXPECT_EQ(t.rowsKept, s_rows[t.table].size());
            EXPECT_EQ(t.rowsLost, 0);
            EXPECT_TRUE(t.lostExact);
            EXPECT_EQ(t.doubtful, QList<qint64>());
        }
        EXPECT_EQ(copyCounters(), s_counters);
    }

    // Every table as the program defines it, each with every row of its own
    // as it was written and no other, nothing counted lost, the counters the
    // original's (rows may be doubtful where the check names their pages).
    void expectEveryRowInItsTable(const LocalCompactResult &result)
    {
        // Each table's columns: name, declared type, key, default, NOT NULL
        // (in either case, as the engine and the program read them).
        const auto definitions = [](const QString &file) {
            SqliteConnection c;
            c.open({file, true});
            SqliteCursor columns = c.queryNative(QStringLiteral(
                "SELECT t.name, c.name, c.type, c.pk, c.dflt_value, c.\"notnull\" FROM sqlite_schema t, "
                "pragma_table_info(t.name) c WHERE t.type = 'table' AND t.name NOT LIKE 'sqlite_%' ORDER BY t.name, c.cid"));
            QStringList all;
            while (columns.next()) {
                QStringList column;
                for (int i = 0; i < 6; ++i) column << columns.value(i).toString();
                all << column.join(u' ').toUpper();
            }
            return all;
        };
        const QStringList ours = definitions(reference()), copied = definitions(copy());
        QStringList differing;
        for (const QString &c : ours)
            if (!copied.contains(c)) differing << u'-' + c;
        for (const QString &c : copied)
            if (!ours.contains(c)) differing << u'+' + c;
        EXPECT_EQ(differing, QStringList());
        EXPECT_FALSE(result.tablesMayBeMissing);
        for (const QString &table : s_tables) {
            SCOPED_TRACE(table.toStdString());
            EXPECT_EQ(RowsMissing(s_rows[table], TableRows(copy(), table)), QString());
            // A flip the engine's checks pass (a keyword's case) is only compacted.
            if (!result.salvaged) continue;
            const LocalTableSalvage *account = tableOf(result, table);
            ASSERT_NE(account, nullptr);
            EXPECT_EQ(account->rowsLost, 0);
            EXPECT_TRUE(account->lostExact);
        }
        EXPECT_EQ(copyCounters(), s_counters);
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static QStringList s_tables;
    static std::map<QString, QList<StoredRow>> s_stored;
    static std::map<QString, QMap<qint64, QString>> s_rows;
    static QMap<QString, qint64> s_counters;
    QTemporaryDir dir;
};
std::unique_ptr<QTemporaryDir> SalvageOfAFullDatabase::s_dir;
QStringList SalvageOfAFullDatabase::s_tables;
std::map<QString, QList<StoredRow>> SalvageOfAFullDatabase::s_stored;
std::map<QString, QMap<qint64, QString>> SalvageOfAFullDatabase::s_rows;
QMap<QString, qint64> SalvageOfAFullDatabase::s_counters;

// One flipped bit of the header's reserved bytes: nearly every page still
// parses under 1 to 4 reserved bytes, but the cells at a page's end and
// every overflow chain do not. The layout under which the cells read wins,
// every row comes back as it was, and the account names the field.
TEST_F(SalvageOfAFullDatabase, AFlippedReservedBytesFieldCostsNoRow)
{
    for (const char reserved : {1, 2, 3, 4}) {
        SCOPED_TRACE(int(reserved));
        fresh();
        patchFile(damaged(), 20, QByteArray(1, reserved));
        const QByteArray before = fileBytes(damaged());
        const LocalCompactResult result = salvage();
        ASSERT_TRUE(result.salvaged);
        EXPECT_EQ(fileBytes(damaged()), before);
        expectEveryRowKept(result);
        EXPECT_TRUE(result.headerDamaged);
        EXPECT_EQ(result.headerFields, quint32(LocalHeaderField::ReservedBytes));
        EXPECT_FALSE(result.cut);
        EXPECT_FALSE(result.tablesMayBeMissing);
        EXPECT_EQ(fullCheck(copy()), QStringLiteral("ok"));
    }
}

// Five bytes garbled over the last key of a table's root so that it reads
// 2^31 + 5 and still rises: the right-most child's intact leaves read in
// order below it, so the key is the damaged byte. Every row is kept, and the
// counter stays the original's, never the garbled key; also where the
// right-most leaf is lost too and nothing contradicts the key.
TEST_F(SalvageOfAFullDatabase, AnInteriorKeyTheLeavesContradictIsTheDamagedByte)
{
    const int pageSize = DatabasePageSize(sound());
    for (const QString &table : {QStringLiteral("Vyroba"), QStringLiteral("Log")})
        for (const bool lastLeafLost : {false, true}) {
            SCOPED_TRACE(table.toStdString() + (lastLeafLost ? " and its last leaf" : ""));
            fresh();
            const int root = DatabasePages(sound(), table).first();
            const QByteArray page = fileBytes(sound()).mid(qint64(root - 1) * pageSize, pageSize);
            ASSERT_EQ(quint8(page[0]), 5); // a table's interior page
            const int cells = int(quint8(page[3])) << 8 | quint8(page[4]);
            ASSERT_GT(cells, 1);
            const int pointer = 12 + 2 * (cells - 1);
            const int cell = int(quint8(page[pointer])) << 8 | quint8(page[pointer + 1]);
            patchFile(damaged(), qint64(root - 1) * pageSize + cell + 4, QByteArray::fromHex("8880808005"));
            QList<int> hit{root};
            if (lastLeafLost) {
                hit << DatabasePages(sound(), table, QStringLiteral("leaf")).last();
                DamagePage(damaged(), hit.last());
            }
            const LocalCompactResult result = salvage();
            ASSERT_TRUE(result.salvaged);
            if (lastLeafLost) expectIntactRowsKept(result, hit, -1);
            else expectEveryRowKept(result, hit);
            EXPECT_FALSE(result.headerDamaged);
            EXPECT_FALSE(result.cut);
            EXPECT_EQ(fullCheck(copy()), QStringLiteral("ok"));
        }
}

// Every bit of every table's root number in the schema flipped, one at a
// time: a root number is believed only where the page it names holds that
// table's tree (another table's root or leaf, the counters' page, a page
// of its own tree, an index's or no page at all are not); the table's
// root is then found among the pages. Every row stays in its own table.
TEST_F(SalvageOfAFullDatabase, AFlippedBitOfARootNumberCostsNoRow)
{
    QStringList entries = s_tables;
    entries << QStringLiteral("sqlite_sequence");
    for (const QString &table : entries) {
        const auto values = schemaEntryValues(sound(), table);
        ASSERT_EQ(values.size(), 5);
        const qint64 at = values[3].at;
        ASSERT_GT(values[3].length, 0);
        for (int bit = 0; bit < 8 * values[3].length; ++bit) {
            SCOPED_TRACE(QStringLiteral("%1: bit %2 of its root number").arg(table).arg(bit).toStdString());
            fresh();
            const qint64 byte = at + bit / 8;
            patchFile(damaged(), byte, QByteArray(1, char(fileBytes(sound())[byte] ^ (1 << (bit % 8)))));
            const LocalCompactResult result = salvage();
            expectEveryRowInItsTable(result);
            if (HasFailure()) return;
        }
    }
}

// One bit flipped in a byte of a table's schema entry: its name, its
// table's name, the keywords, parentheses, column names and types of its
// text. The copy's tables are the program's own, each with its rows as
// they were written (a text stays a text), its counter and none missing.
TEST_F(SalvageOfAFullDatabase, AFlippedBitOfASchemaEntryCostsNoTable)
{
    for (const QString &table : {QStringLiteral("Log"), QStringLiteral("Fak")}) {
        const auto values = schemaEntryValues(sound(), table);
        ASSERT_EQ(values.size(), 5);
        const QByteArray bytes = fileBytes(sound());
        const QByteArray sql = bytes.mid(values[4].at, values[4].length);
        QList<qint64> sample{values[1].at, values[1].at + 1, values[2].at + values[2].length - 1};
        for (const char *word : {"CREATE", "TABLE", "(", "Id ", "INTEGER", "PRIMARY", "AUTOINCREMENT", "KodUziv",
                                 "VARCHAR(15)", "COLLATE", "DATETIME", "LONGTEXT", ",", ")"}) {
            const qint64 in = sql.indexOf(word);
            ASSERT_GE(in, 0) << word;
            sample << values[4].at + in << values[4].at + in + qint64(std::strlen(word)) - 1;
        }
        sample << values[4].at + sql.indexOf(QByteArray(" ") + table.toUtf8()) + 1;
        // The high bit of the line break and the space before a column's
        // name: a byte no text the program writes has, which the engine
        // reads as part of a name.
        const qsizetype highBits = sample.size();
        const qsizetype line = sql.indexOf("\n  KodUziv");
        ASSERT_GE(line, 0);
        sample << values[4].at + line << values[4].at + line + 1;
        for (int i = 0; i < sample.size(); ++i) {
            const qint64 at = sample[i];
            const char flipped = char(bytes[at] ^ (1 << (i < highBits ? i % 7 : 7)));
            SCOPED_TRACE(QStringLiteral("%1: byte %2 '%3' set to '%4'")
                             .arg(table)
                             .arg(at - values[4].at)
                             .arg(QLatin1Char(bytes[at]))
                             .arg(QLatin1Char(flipped))
                             .toStdString());
            fresh();
            patchFile(damaged(), at, QByteArray(1, flipped));
            const LocalCompactResult result = salvage();
            expectEveryRowInItsTable(result);
            if (HasFailure()) return;
        }
    }
}

// A file cut at a page boundary, where the header's page count cannot be
// used (the magic string or the change counter garbled) or one child
// pointer far past the end stands among those that name the missing pages,
// and a file cut within a page: the cut is named, with the pages the
// pointers read name as the least the file had, every row of the pages
// left is kept, and each table whose loss no complete tree or index counts
// is of unknown loss.
TEST_F(SalvageOfAFullDatabase, ACutIsNamedWheneverThePagesShowIt)
{
    const int pageSize = DatabasePageSize(sound());
    const qint64 all = pages();
    const qint64 half = all / 2;
    const QList<DatabasePageUse> uses = DatabasePageUses(sound());
    // An interior page in the part left, whose right-most child pointer is set far past the end.
    int interior = 0;
    for (int p = 2; p <= half && !interior; ++p)
        if (uses[p].kind == u"internal" && !uses[p].index) interior = p;
    ASSERT_GT(interior, 0);
    ASSERT_LT(all, 0x1000); // the stray pointer names page 4096, past every page
    const struct {
        const char *what;
        qint64 cut;
        qint64 at;
        QByteArray bytes;
        bool exact; // the header's count is the pages expected
    } cases[] = {
        {"at a page boundary, the magic string garbled", half * pageSize, 0, QByteArray(16, char(0xA5)), false},
        {"at a page boundary, the change counter garbled", half * pageSize, 24, QByteArray::fromHex("5a5a5a5a"), false},
        {"at a page boundary, one child pointer far past the end", half * pageSize,
         qint64(interior - 1) * pageSize + 8, QByteArray::fromHex("00001000"), true},
        {"within a page, the change counter garbled", half * pageSize + 1000, 24, QByteArray::fromHex("5a5a5a5a"),
         false},
        {"at a page boundary, the change counter garbled and one child pointer far past the end", half * pageSize,
         -2, {}, false},
        {"within a page", half * pageSize + 1000, -1, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        if (c.at >= 0) patchFile(damaged(), c.at, c.bytes);
        if (c.at == -2) {
            patchFile(damaged(), 24, QByteArray::fromHex("5a5a5a5a"));
            patchFile(damaged(), qint64(interior - 1) * pageSize + 8, QByteArray::fromHex("00001000"));
        }
        cutFile(damaged(), c.cut);
        const LocalCompactResult result = salvage();
        ASSERT_TRUE(result.salvaged);
        const QList<int> hit = c.at >= 100 ? QList<int>{int(c.at / pageSize + 1)}
                               : c.at == -2 ? QList<int>{interior}
                                            : QList<int>{};
        expectIntactRowsKept(result, hit, c.cut);
        EXPECT_TRUE(result.cut);
        EXPECT_EQ(result.pagesPresent, half);
        EXPECT_EQ(result.pagesExpectedExact, c.exact);
        if (c.exact) {
            EXPECT_EQ(result.pagesExpected, all);
        } else {
            EXPECT_GT(result.pagesExpected, half + 1);
            EXPECT_LE(result.pagesExpected, all);
        }
        for (const LocalTableSalvage &t : result.tables) {
            if (t.rowsKept < s_rows[t.table].size()) {
                EXPECT_TRUE(t.lostUnknown || t.lostExact) << t.table.toStdString();
            }
        }
        EXPECT_EQ(result.headerDamaged, c.at == 0);
        EXPECT_EQ(fullCheck(copy()), QStringLiteral("ok"));
    }
}

// A file a few pages short whose header's page count cannot be used (the
// magic string or the change counter damaged too): the one or two pointers
// that name the missing pages are believed where the header's count, read
// anyway, reaches them. And a cut file whose header counts 0xFFFFFFFF
// pages, far beyond every page a pointer names: the count is not believed,
// the pages the pointers name are the least the file had.
TEST_F(SalvageOfAFullDatabase, AShortCutIsNamedAndACountFarBeyondEveryPointerIsNot)
{
    const int pageSize = DatabasePageSize(sound());
    const qint64 all = pages();
    const struct {
        const char *what;
        qint64 pagesCut;
        qint64 at;
        QByteArray bytes;
    } cases[] = {
        {"one page short, the magic string garbled", 1, 0, QByteArray(16, char(0xA5))},
        {"two pages short, the change counter garbled", 2, 24, QByteArray::fromHex("5a5a5a5a")},
        {"four pages short, the magic string garbled", 4, 3, QByteArray(1, 'X')},
        {"three pages short, the change counter garbled", 3, 27, QByteArray(1, char(0x7f))},
        {"cut in half, the page count 0xFFFFFFFF", all / 2, 28, QByteArray::fromHex("ffffffff")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        patchFile(damaged(), c.at, c.bytes);
        const qint64 cut = (all - c.pagesCut) * pageSize;
        cutFile(damaged(), cut);
        const LocalCompactResult result = salvage();
        ASSERT_TRUE(result.salvaged);
        expectIntactRowsKept(result, {}, cut);
        EXPECT_TRUE(result.cut);
        EXPECT_EQ(result.pagesPresent, all - c.pagesCut);
        EXPECT_FALSE(result.pagesExpectedExact);
        EXPECT_GT(result.pagesExpected, all - c.pagesCut);
        EXPECT_LE(result.pagesExpected, all);
    }
}

// A torn header saying the file is read through a write-ahead log (bytes 18
// and 19 = 2), with a leaf whose cell pointers are swapped: the engine's
// check of the pages still runs (on an image under a sound header, the file
// itself untouched), and the leaf's rows are kept as doubtful. Where the
// check cannot run at all (the schema's own page is damaged), that is said,
// and a leaf whose ids do not rise is doubtful all the same.
TEST_F(SalvageOfAFullDatabase, TheCheckOfATornHeadersPagesRuns)
{
    const int leaf = DatabasePages(sound(), QStringLiteral("Vyroba"), QStringLiteral("leaf"))[7];
    QList<qint64> onLeaf;
    for (const StoredRow &r : s_stored[QStringLiteral("Vyroba")])
        if (r.leaf == leaf) onLeaf << r.rowid;
    const struct {
        const char *what;
        QByteArray header; // from byte 18; empty: the whole first page damaged
        bool checked;
    } cases[] = {
        {"write-ahead log", QByteArray::fromHex("0202"), true},
        {"write-ahead log and reserved bytes 29", QByteArray::fromHex("02021d"), true},
        {"the whole first page", {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        swapFirstCells(damaged(), leaf);
        if (c.header.isEmpty()) DamagePage(damaged(), 1);
        else patchFile(damaged(), 18, c.header);
        const QByteArray before = fileBytes(damaged());
        const LocalCompactResult result = salvage();
        ASSERT_TRUE(result.salvaged);
        EXPECT_EQ(fileBytes(damaged()), before);
        EXPECT_FALSE(QFileInfo::exists(damaged() + QStringLiteral("-wal")));
        expectIntactRowsKept(result, c.header.isEmpty() ? QList<int>{1, leaf} : QList<int>{leaf}, -1);
        const LocalTableSalvage *vyroba = tableOf(result, QStringLiteral("Vyroba"));
        ASSERT_NE(vyroba, nullptr);
        EXPECT_EQ(vyroba->doubtful, onLeaf);
        EXPECT_EQ(vyroba->rowsLost, 0);
        EXPECT_EQ(TableRows(copy(), QStringLiteral("Vyroba")), s_rows[QStringLiteral("Vyroba")]);
        EXPECT_EQ(result.pagesChecked, c.checked);
        if (c.header.size() == 2) {
            EXPECT_FALSE(result.headerDamaged);
        } else if (c.header.size() == 3) {
            EXPECT_EQ(result.headerFields, quint32(LocalHeaderField::ReservedBytes));
        }
    }
}

// A file of two pages whose header's auto-vacuum field is set: too few
// pointer-map entries to judge page 2 by, which is the table's only page.
TEST(SalvageOfASmallFile, AutoVacuumClaimedOnTwoPagesLosesNoRow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("mala.mdb"));
    {
        SqliteConnection c;
        c.open({file});
        c.executeNative(QStringLiteral("CREATE TABLE Kod (Id INTEGER PRIMARY KEY, Kod TEXT, Nazev TEXT)"));
        for (int i = 1; i <= 20; ++i)
            c.executeNative(QStringLiteral("INSERT INTO Kod (Kod, Nazev) VALUES ('K%1', 'Číselník %1')").arg(i));
    }
    const QMap<qint64, QString> rows = TableRows(file, QStringLiteral("Kod"));
    ASSERT_EQ(rows.size(), 20);
    ASSERT_EQ(QFileInfo(file).size(), 2 * DatabasePageSize(file));
    patchFile(file, 52, QByteArray::fromHex("00000002"));
    const QString copy = dir.filePath(QStringLiteral("kopie.mdb"));
    const LocalCompactResult result = CompactLocalDatabase(file, copy);
    ASSERT_TRUE(result.salvaged);
    EXPECT_EQ(TableRows(copy, QStringLiteral("Kod")), rows);
    ASSERT_EQ(result.tables.size(), 1);
    EXPECT_EQ(result.tables[0].rowsLost, 0);
    EXPECT_EQ(result.headerFields, quint32(LocalHeaderField::AutoVacuum));
}

} // namespace
