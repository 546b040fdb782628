// One flipped bit in a page that is no table leaf: an interior page of a
// table (its header, cell pointers, child pointers, keys, right-most
// pointer), an index's pages, a freelist trunk, the schema's pages (the
// entries' type, name, table name and root number). Every table leaf stays
// intact, so every row stays in its own table, none is invented, and the
// account never says fewer rows were lost than were, nor "exact" where it
// is not. CI runs a fixed sample of the flips; scripts/salvage-sweep runs
// them all (PELVAR_SALVAGE_SWEEP=whole) and sums up what each flip did.

#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "LocalMaintenance.h"
#include "SoundDatabase.h"
#include "SqliteConnection.h"
#include "TwinTablesSchema.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sqlite3.h>

namespace {

quint32 sweepU16(const QByteArray &b, qint64 at) { return quint32(quint8(b[at])) << 8 | quint8(b[at + 1]); }
quint32 sweepU32(const QByteArray &b, qint64 at) { return sweepU16(b, at) << 16 | sweepU16(b, at + 2); }

// The length of the varint at `at`, at most nine bytes.
int sweepVarintLength(const QByteArray &b, qint64 at, quint64 *value = nullptr)
{
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        const quint8 byte = quint8(b[at + i]);
        if (i == 8) {
            v = v << 8 | byte;
            if (value) *value = v;
            return 9;
        }
        v = v << 7 | (byte & 0x7f);
        if (!(byte & 0x80)) {
            if (value) *value = v;
            return i + 1;
        }
    }
    return 9;
}

// One flipped bit: the byte's offset in the file, the bit, and what the byte is.
struct SweepFlip {
    qint64 at = 0;
    int bit = 0;
    QString role;
};

struct SweepFixture {
    QString name;
    QString sound, reference;
    QByteArray bytes;
    int pageSize = 0;
    std::map<QString, QMap<qint64, QString>> rows;
};

// Every row of a table as text; none where the table cannot be read.
QMap<qint64, QString> sweepRows(const QString &file, const QString &table, bool *readable)
{
    QMap<qint64, QString> rows;
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    *readable = false;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, QStringLiteral("SELECT rowid, * FROM \"%1\"").arg(table).toUtf8().constData(), -1, &st,
                           nullptr) == SQLITE_OK) {
        *readable = true;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList values;
            for (int i = 1; i < sqlite3_column_count(st); ++i)
                values << QString::number(sqlite3_column_type(st, i)) + u':' +
                              QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
            rows.insert(sqlite3_column_int64(st, 0), values.join(u'|'));
        }
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return rows;
}

// The bytes of a b-tree page that tell where its rows are: its header, its
// cell pointers, and of each cell what `cellBytes` picks.
// `picked` says which cells' pointers and bytes are flipped (a 4 KiB page
// has hundreds of cells, each read the same way).
void addBtreeBytes(QList<SweepFlip> &flips, const SweepFixture &f, int page, const QString &role,
                   const std::function<QList<qint64>(qint64 cell, quint8 kind)> &cellBytes,
                   const std::function<bool(int cell, int cells)> &picked)
{
    const qint64 base = qint64(page - 1) * f.pageSize;
    const qint64 h = base + (page == 1 ? 100 : 0);
    const quint8 kind = quint8(f.bytes[h]);
    const int header = kind == 2 || kind == 5 ? 12 : 8;
    const int cells = int(sweepU16(f.bytes, h + 3));
    QList<qint64> at;
    for (int i = 0; i < header; ++i) at << h + i;
    for (int i = 0; i < cells; ++i) {
        if (!picked(i, cells)) continue;
        at << h + header + 2 * i << h + header + 2 * i + 1;
        at += cellBytes(base + sweepU16(f.bytes, h + header + 2 * i), kind);
    }
    for (const qint64 a : at)
        for (int bit = 0; bit < 8; ++bit) flips.append({a, bit, role});
}

// A cell's child pointer and the varint or record header after it.
QList<qint64> interiorCellBytes(const QByteArray &b, qint64 cell, quint8 kind)
{
    QList<qint64> at;
    for (int i = 0; i < 4; ++i) at << cell + i;
    quint64 size = 0;
    const int n = sweepVarintLength(b, cell + 4, &size);
    for (int i = 0; i < n; ++i) at << cell + 4 + i;
    if (kind == 2) {
        // An index key: its record header and its values on the page.
        quint64 headerSize = 0;
        sweepVarintLength(b, cell + 4 + n, &headerSize);
        for (qint64 i = 0; i < qint64(std::min<quint64>(size, 40)); ++i) at << cell + 4 + n + i;
    }
    return at;
}

// Of a schema entry: its varints, record header, type, name, table name and root number.
QList<qint64> schemaCellBytes(const QByteArray &b, qint64 cell)
{
    QList<qint64> at;
    const int n1 = sweepVarintLength(b, cell), n2 = sweepVarintLength(b, cell + n1);
    const qint64 record = cell + n1 + n2;
    for (qint64 i = cell; i < record; ++i) at << i;
    quint64 headerSize = 0;
    sweepVarintLength(b, record, &headerSize);
    qint64 body = record + qint64(headerSize), p = record + sweepVarintLength(b, record);
    for (qint64 i = record; i < body; ++i) at << i;
    for (int value = 0; value < 4 && p < record + qint64(headerSize); ++value) {
        quint64 type = 0;
        p += sweepVarintLength(b, p, &type);
        const qint64 length = type >= 12 ? qint64(type - 12) / 2 : type == 1 ? 1 : type == 2 ? 2 : type == 3 ? 3 : type == 4 ? 4 : 0;
        for (qint64 i = 0; i < length; ++i) at << body + i;
        body += length;
    }
    return at;
}

// Every flip the sweep makes in a fixture.
QList<SweepFlip> sweepFlips(const SweepFixture &f)
{
    QList<SweepFlip> flips;
    const QList<DatabasePageUse> uses = DatabasePageUses(f.sound);
    // Every cell of a small page; of a large one those at either end and every 32nd.
    const auto cellsOfPage = [&f](int i, int cells) { return f.pageSize <= 1024 || i < 6 || i >= cells - 6 || i % 32 == 0; };
    // Of an index leaf, which holds no pointer, the cells at either end.
    const auto endCells = [](int i, int cells) { return i < 3 || i >= cells - 3; };
    for (int page = 1; page < uses.size(); ++page) {
        const DatabasePageUse &u = uses[page];
        if (u.name == u"sqlite_schema" || page == 1) {
            addBtreeBytes(flips, f, page, QStringLiteral("schema"), [&f](qint64 cell, quint8 kind) {
                return kind == 13 ? schemaCellBytes(f.bytes, cell) : interiorCellBytes(f.bytes, cell, kind);
            }, [](int, int) { return true; });
        } else if (u.kind == u"internal") {
            addBtreeBytes(flips, f, page, u.index ? QStringLiteral("index-interior") : QStringLiteral("table-interior"),
                          [&f](qint64 cell, quint8 kind) { return interiorCellBytes(f.bytes, cell, kind); }, cellsOfPage);
        } else if (u.kind == u"leaf" && u.index) {
            addBtreeBytes(flips, f, page, QStringLiteral("index-leaf"), [](qint64, quint8) { return QList<qint64>(); }, endCells);
        }
    }
    // The freelist's trunks: the next trunk, the count and every entry.
    for (quint32 trunk = sweepU32(f.bytes, 32); trunk != 0 && qint64(trunk) * f.pageSize <= f.bytes.size();) {
        const qint64 base = qint64(trunk - 1) * f.pageSize;
        const qint64 count = sweepU32(f.bytes, base + 4);
        for (qint64 a = base; a < base + 8 + 4 * count; ++a)
            for (int bit = 0; bit < 8; ++bit) flips.append({a, bit, QStringLiteral("trunk")});
        trunk = sweepU32(f.bytes, base);
    }
    return flips;
}

// What one flip did.
struct SweepOutcome {
    qint64 lost = 0;       // rows of intact leaves not in their table in the copy
    qint64 invented = 0;   // rows in the copy that were not so in the file
    qint64 doubtful = 0;   // rows named doubtful
    bool understated = false; // the account says fewer rows lost than were, or "exact" where it is not
    bool raised = false;
    bool salvaged = false;
    QString detail;
    bool failed() const { return lost || invented || understated || raised; }
};

SweepOutcome runSweepFlip(const SweepFixture &f, const SweepFlip &flip, const QString &dir)
{
    SweepOutcome out;
    QByteArray damaged = f.bytes;
    damaged[flip.at] = char(quint8(damaged[flip.at]) ^ (1u << flip.bit));
    const QString source = dir + QStringLiteral("/poskozena.mdb"), copy = dir + QStringLiteral("/kopie.mdb");
    QFile::remove(copy);
    QFile::remove(source + QStringLiteral("-journal"));
    if (!WriteFileBytes(source, damaged)) {
        out.raised = true;
        out.detail = QStringLiteral("the damaged file could not be written");
        return out;
    }
    LocalCompactResult result;
    try {
        LocalSalvageOptions options;
        options.referenceDatabase = [&f] { return f.reference; };
        result = CompactLocalDatabase(source, copy, options);
    } catch (const std::exception &e) {
        out.raised = true;
        out.detail = QString::fromUtf8(e.what()).left(200);
        return out;
    }
    out.salvaged = result.salvaged;
    for (const auto &[table, expected] : f.rows) {
        bool readable = false;
        const QMap<qint64, QString> actual = sweepRows(copy, table, &readable);
        qint64 lost = 0, invented = 0;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const auto found = actual.constFind(it.key());
            if (found == actual.cend()) ++lost;
            else if (*found != *it) ++lost, ++invented;
        }
        for (auto it = actual.cbegin(); it != actual.cend(); ++it)
            if (!expected.contains(it.key())) ++invented;
        out.lost += lost;
        out.invented += invented;
        const LocalTableSalvage *account = nullptr;
        for (const LocalTableSalvage &t : result.tables)
            if (t.table.compare(table, Qt::CaseInsensitive) == 0) account = &t;
        if (account) out.doubtful += account->doubtful.size();
        // A loss the account does not name at all, names as exact but too
        // low, or names as exact where the count is not.
        bool under = false;
        if (lost > 0 && (!account || (account->lostExact && !account->lostUnknown && account->rowsLost != lost)))
            under = true;
        if (account && account->lostExact && !account->lostUnknown && account->rowsLost != lost) under = true;
        if (!readable && !expected.isEmpty()) under = true;
        if (lost || invented || under)
            out.detail += QStringLiteral("%1: lost %2, invented %3, account %4%5; ")
                              .arg(table)
                              .arg(lost)
                              .arg(invented)
                              .arg(account ? account->rowsLost : -1)
                              .arg(account && account->lostExact ? QStringLiteral(" exact") : QString());
        out.understated = out.understated || under;
    }
    return out;
}

// Two tables of one shape with an index each, their rows inserted in pairs
// so that their pages interleave, on 1 KiB pages (trees of three levels),
// some rows deleted so that the freelist has a trunk and leaves that keep
// their old rows.
SweepFixture twinTablesFixture(const QString &dir)
{
    SweepFixture f;
    f.name = QStringLiteral("twins");
    f.sound = dir + QStringLiteral("/dvojice.mdb");
    f.reference = dir + QStringLiteral("/dvojice-sablona.mdb");
    for (const QString &file : {f.sound, f.reference}) {
        SqliteConnection c;
        c.open({file});
        c.executeNative(QStringLiteral("PRAGMA page_size = 1024"));
        c.executeNative(QStringLiteral("PRAGMA secure_delete = OFF"));
        c.executeNative(QStringLiteral("BEGIN"));
        for (const QString &sql : TwinTablesSchema(true)) c.executeNative(sql);
        if (file == f.sound) {
            for (int n = 1; n <= 2000; ++n)
                for (const char *name : {"A", "B"})
                    c.executeNative(QStringLiteral("INSERT INTO %1 (Kod, Nazev, Castka, Pozn) VALUES ('%1%2', 'Řádek %2 "
                                                   "tabulky %1', %2.5, 'Poznámka č. %2')")
                                        .arg(QLatin1String(name))
                                        .arg(n));
            c.executeNative(QStringLiteral("DELETE FROM A WHERE Id BETWEEN 1401 AND 1600"));
            c.executeNative(QStringLiteral("DELETE FROM B WHERE Id % 7 = 0 AND Id > 1800"));
        }
        c.executeNative(QStringLiteral("COMMIT"));
    }
    f.bytes = FileBytes(f.sound);
    f.pageSize = DatabasePageSize(f.sound);
    for (const char *name : {"A", "B"}) f.rows[QLatin1String(name)] = TableRows(f.sound, QLatin1String(name));
    return f;
}

// The program's database with every table holding rows.
SweepFixture programFixture(const SoundDatabase &db)
{
    SweepFixture f;
    f.name = QStringLiteral("program");
    f.sound = db.path();
    f.reference = db.reference();
    f.bytes = db.bytes();
    f.pageSize = db.pageSize();
    for (const QString &table : db.tables()) f.rows[table] = TableRows(f.sound, table);
    return f;
}

// The flips of this run: every one where the whole sweep is asked for (in
// the share PELVAR_SALVAGE_SWEEP_SHARD "i/n" names), else a fixed sample.
QList<SweepFlip> flipsOfThisRun(const QList<SweepFlip> &all, int sample, const QString &fixture)
{
    if (qEnvironmentVariable("PELVAR_SALVAGE_SWEEP") != u"whole") {
        QList<SweepFlip> picked = all;
        QRandomGenerator random(102);
        std::shuffle(picked.begin(), picked.end(), random);
        picked.resize(std::min<qsizetype>(sample, picked.size()));
        return picked;
    }
    // PELVAR_SALVAGE_SWEEP_LIMIT_<fixture> takes that many of a fixture's
    // flips, evenly spread, where the whole would take too long.
    QList<SweepFlip> chosen = all;
    const qsizetype limit = qEnvironmentVariableIntValue(qPrintable(QStringLiteral("PELVAR_SALVAGE_SWEEP_LIMIT_") + fixture));
    if (limit > 0 && limit < all.size()) {
        chosen.clear();
        for (qsizetype i = 0; i < limit; ++i) chosen << all[i * all.size() / limit];
    }
    const QStringList shard = qEnvironmentVariable("PELVAR_SALVAGE_SWEEP_SHARD", QStringLiteral("0/1")).split(u'/');
    const int index = shard.value(0).toInt(), count = std::max(1, shard.value(1).toInt());
    QList<SweepFlip> mine;
    for (qsizetype i = index; i < chosen.size(); i += count) mine << chosen[i];
    return mine;
}

void runSweep(const SweepFixture &f, int sample)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QList<SweepFlip> all = sweepFlips(f);
    ASSERT_GT(all.size(), sample);
    const QList<SweepFlip> flips = flipsOfThisRun(all, sample, f.name);
    std::printf("%s: %lld flips of %lld\n", qPrintable(f.name), qlonglong(flips.size()), qlonglong(all.size()));
    if (qEnvironmentVariableIsSet("PELVAR_SALVAGE_SWEEP_COUNT")) {
        std::map<QString, std::pair<int, std::set<qint64>>> roles;
        for (const SweepFlip &flip : all) ++roles[flip.role].first, roles[flip.role].second.insert(flip.at / f.pageSize);
        for (const auto &[role, n] : roles) std::printf("  %s: %d flips on %d pages\n", qPrintable(role), n.first, int(n.second.size()));
        return;
    }
    // One line a flip where the whole sweep writes its figures.
    std::unique_ptr<QFile> out;
    std::unique_ptr<QTextStream> lines;
    if (const QString path = qEnvironmentVariable("PELVAR_SALVAGE_SWEEP_OUT"); !path.isEmpty()) {
        out = std::make_unique<QFile>(path);
        ASSERT_TRUE(out->open(QIODevice::Append | QIODevice::Text));
        lines = std::make_unique<QTextStream>(out.get());
    }
    int failed = 0;
    for (const SweepFlip &flip : flips) {
        const SweepOutcome o = runSweepFlip(f, flip, work.path());
        if (lines)
            *lines << f.name << ',' << flip.role << ',' << (flip.at / f.pageSize + 1) << ',' << flip.at << ',' << flip.bit << ','
                   << o.lost << ',' << o.invented << ',' << int(o.understated) << ',' << int(o.raised) << ','
                   << int(o.salvaged) << ',' << o.doubtful << ",\"" << QString(o.detail).replace(u'"', u'\'') << "\"\n";
        if (!o.failed()) continue;
        ++failed;
        ADD_FAILURE() << f.name.toStdString() << ": bit " << flip.bit << " of byte " << flip.at << " (" << flip.role.toStdString()
                      << ", page " << flip.at / f.pageSize + 1 << "): " << o.detail.toStdString();
        if (!lines && failed >= 5) return;
    }
}

// Each flip of a freelist trunk's entries that turns the number of a free
// page into that of a live overflow page: the chain that reads whole
// through it is the live cell's, and the trunk's entry the damaged byte.
QList<SweepFlip> trunkFlipsNaming(const SweepFixture &f, const std::function<bool(const DatabasePageUse &)> &named);

QList<SweepFlip> trunkFlipsNamingOverflowPages(const SweepFixture &f)
{
    return trunkFlipsNaming(f, [](const DatabasePageUse &use) { return use.kind == u"overflow"; });
}

// Each flip of a freelist trunk's entries that turns the number of a free
// page into that of a page `named` accepts.
QList<SweepFlip> trunkFlipsNaming(const SweepFixture &f, const std::function<bool(const DatabasePageUse &)> &named)
{
    const QList<DatabasePageUse> uses = DatabasePageUses(f.sound);
    QList<SweepFlip> flips;
    for (const SweepFlip &flip : sweepFlips(f)) {
        const qint64 base = flip.at / f.pageSize * f.pageSize, entry = (flip.at - base - 8) / 4;
        if (flip.role != u"trunk" || flip.at - base < 8) continue;
        QByteArray damaged = f.bytes.mid(base + 8 + 4 * entry, 4);
        damaged[flip.at - base - 8 - 4 * entry] = char(quint8(damaged[flip.at - base - 8 - 4 * entry]) ^ (1u << flip.bit));
        const quint32 page = sweepU32(damaged, 0);
        if (page < quint32(uses.size()) && named(uses[page])) flips << flip;
    }
    return flips;
}

// `noneDoubtful`: the damaged byte lies where no row is, and the check's
// finding of a page reached twice names none of them doubtful.
void expectNoFlipFails(const SweepFixture &f, const QList<SweepFlip> &flips, bool noneDoubtful = false)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    for (const SweepFlip &flip : flips) {
        const SweepOutcome o = runSweepFlip(f, flip, work.path());
        EXPECT_FALSE(o.failed()) << f.name.toStdString() << ": bit " << flip.bit << " of byte " << flip.at << " ("
                                 << flip.role.toStdString() << "): " << o.detail.toStdString();
        if (noneDoubtful) {
            EXPECT_EQ(o.doubtful, 0) << f.name.toStdString() << ": bit " << flip.bit << " of byte " << flip.at;
        }
    }
}

// Flips that once lost rows of intact leaves, beside the random sample.
TEST(SalvageSweep, PageOnesKindByteReadAsAnInteriorPageLosesNoRow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SweepFixture f = twinTablesFixture(dir.path());
    // 13 (a table leaf) with bit 3 flipped reads 5, a table's interior page;
    // bit 1 reads 15, no kind at all.
    expectNoFlipFails(f, {{100, 3, QStringLiteral("schema")}, {100, 1, QStringLiteral("schema")}});
}

TEST(SalvageSweep, ATrunkEntryNamingALiveOverflowPageLosesNoRow)
{
    const SoundDatabase db;
    ASSERT_TRUE(db.valid());
    const SweepFixture f = programFixture(db);
    const QList<SweepFlip> flips = trunkFlipsNamingOverflowPages(f);
    ASSERT_FALSE(flips.isEmpty()) << "the fixture's freelist names no page a flip turns into an overflow page";
    expectNoFlipFails(f, flips, true);
}

// Bit 3 of a table interior page's kind byte turns 5 into 13, a leaf's:
// the page is read as the kind under which its cells read whole.
QList<SweepFlip> interiorKindByteFlips(const SweepFixture &f)
{
    QList<SweepFlip> flips;
    for (qint64 base = f.pageSize; base < f.bytes.size(); base += f.pageSize)
        if (f.bytes[base] == 0x05) flips << SweepFlip{base, 3, QStringLiteral("table-interior")};
    return flips;
}

TEST(SalvageSweep, AnInteriorPagesKindByteReadAsALeafsLosesNoRow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SweepFixture twins = twinTablesFixture(dir.path());
    const SoundDatabase db;
    ASSERT_TRUE(db.valid());
    const SweepFixture program = programFixture(db);
    for (const SweepFixture *f : {&twins, &program}) {
        const QList<SweepFlip> flips = interiorKindByteFlips(*f);
        ASSERT_FALSE(flips.isEmpty()) << f->name.toStdString() << " has no table interior page";
        expectNoFlipFails(*f, flips);
    }
}

// The free page the entry named, a leaf of rows deleted since, is no
// longer named free: where a live index page took its place in the list,
// the list is damaged and no longer tells which unnamed leaf is live.
TEST(SalvageSweep, ATrunkEntryNamingALiveIndexPageBringsNoDeletedRowBack)
{
    const SoundDatabase db;
    ASSERT_TRUE(db.valid());
    const SweepFixture f = programFixture(db);
    const QList<SweepFlip> flips =
        trunkFlipsNaming(f, [](const DatabasePageUse &use) { return use.index && use.kind != u"free"; });
    ASSERT_FALSE(flips.isEmpty()) << "the fixture's freelist names no page a flip turns into an index page";
    expectNoFlipFails(f, flips);
}

TEST(SalvageSweep, TwoTablesOfOneShapeKeepEveryRowOfTheirIntactLeaves)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SweepFixture f = twinTablesFixture(dir.path());
    runSweep(f, 200);
}

TEST(SalvageSweep, TheProgramsDatabaseKeepsEveryRowOfItsIntactLeaves)
{
    const SoundDatabase db;
    ASSERT_TRUE(db.valid());
    runSweep(programFixture(db), 120);
}

} // namespace
