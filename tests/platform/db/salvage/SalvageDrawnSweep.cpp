/*
 * Picks single bits to flip in the structural pages of a generated SQLite file and judges how well
 * a repair brings its rows back. DrawnFileFlips maps each page to its tree, gathers the flips of
 * each wanted page into a unit and cuts the units to the budget. JudgeDrawnRepair writes one set
 * of bytes to disk, runs the compact on it, reads the copy back and counts the differences as
 * named faults. The flips are only offsets into the undamaged bytes, so applying them is left to
 * the caller.
 */
#include "SalvageDrawnSweep.h"

#include "FileBytes.h"
#include "LocalMaintenance.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <random>
#include <sqlite3.h>

namespace {

// Big-endian, as SQLite stores page numbers, counts and cell pointers: 0x01 0x2c gives 300.
// Neither reader checks its range, so the bytes it takes must lie inside the array.
quint32 drawnU16(const QByteArray &b, qint64 at) { return quint32(quint8(b[at])) << 8 | quint8(b[at + 1]); }
quint32 drawnU32(const QByteArray &b, qint64 at) { return drawnU16(b, at) << 16 | drawnU16(b, at + 2); }

// Returns how many bytes an SQLite varint takes: seven bits a byte, the high bit set while more
// follow, and a ninth byte that gives all eight of its bits. 0x81 0x00 gives 1, then 1 << 7 | 0 =
// 128, and returns 2.
int drawnVarint(const QByteArray &b, qint64 at, quint64 *value = nullptr)
{
    quint64 v = 0;
    for (int i = 0; i < 9 && at + i < b.size(); ++i) {
        const quint8 byte = quint8(b[at + i]);
        if (i == 8) {
            if (value) *value = v << 8 | byte;
            return 9;
        }
        v = v << 7 | (byte & 0x7f);
        if (!(byte & 0x80)) {
            if (value) *value = v;
            return i + 1;
        }
    }
    if (value) *value = v;
    return 1;
}

// What the engine's page statistics say of a page of the undamaged file.
struct DrawnPage {
    QString name, type; // type: "internal", "leaf", "overflow"; empty for a page no tree uses
    int level = 0;      // 1 for a root
    bool index = false;
};

std::vector<DrawnPage> drawnPageMap(const QString &file, int pages)
{
    // Page numbers start at 1, so entry 0 stays unused. Where the file or dbstat cannot be read,
    // the entries keep their defaults and the caller knows only page 1, which it takes as the
    // schema's without asking the map.
    std::vector<DrawnPage> map(size_t(pages) + 1);
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    // The path of a root is "/" and gains a slash with each level, so "/" counts as 1 and "/000/"
    // as 2. The schema table has no entry for itself, hence the LEFT JOIN, whose NULL type reads
    // as 0, no index.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT d.pageno, d.name, d.pagetype, length(d.path) - length(replace(d.path, '/', '')), "
                           "s.type = 'index' FROM dbstat d LEFT JOIN sqlite_schema s ON s.name = d.name",
                           -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int page = sqlite3_column_int(st, 0);
            if (page < 1 || page > pages) continue;
            map[size_t(page)] = {QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))),
                                 QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2))),
                                 sqlite3_column_int(st, 3), sqlite3_column_int(st, 4) != 0};
        }
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return map;
}

// The flips of one page, which the budget takes or leaves as a whole.
struct DrawnPageFlips {
    int page = 0;
    bool always = false;
    QList<DrawnFlip> flips;
};

void drawnAddBits(QList<DrawnFlip> &flips, qint64 from, qint64 length, const QString &role)
{
    for (qint64 a = from; a < from + length; ++a)
        for (int bit = 0; bit < 8; ++bit) flips.append({a, bit, role});
}

void drawnAddSample(QList<DrawnFlip> &flips, std::mt19937 &dice, qint64 from, qint64 length, int count, const QString &role)
{
    // Drawn with replacement, so a short range can give the same flip twice. A length of zero adds
    // nothing and takes no number from the dice.
    for (int i = 0; i < count && length > 0; ++i) flips.append({from + qint64(dice() % quint64(length)), int(dice() % 8), role});
}

// A schema entry's record: its header and root number whole, its type,
// name and table name whole or (`sampleNames`) a sample, a sample of its text.
void drawnSchemaCell(QList<DrawnFlip> &flips, std::mt19937 &dice, const QByteArray &b, qint64 cell, qint64 pageEnd,
                     bool sampleNames)
{
    // The cell is the payload size and the rowid, both varints, then the record: header size, one
    // serial type per column, and the values. Below, p walks the types and body the values in
    // step, through type, name, tbl_name, rootpage and sql, so value 3 is the root number.
    quint64 payload = 0;
    const int n1 = drawnVarint(b, cell, &payload), n2 = drawnVarint(b, cell + n1);
    const qint64 record = cell + n1 + n2;
    drawnAddBits(flips, cell, n1 + n2, QStringLiteral("schema"));
    quint64 headerSize = 0;
    drawnVarint(b, record, &headerSize);
    if (headerSize > 64 || record + qint64(headerSize) > pageEnd) return;
    drawnAddBits(flips, record, qint64(headerSize), QStringLiteral("schema"));
    qint64 p = record + drawnVarint(b, record), body = record + qint64(headerSize);
    for (int value = 0; value < 5 && p < record + qint64(headerSize); ++value) {
        quint64 type = 0;
        p += drawnVarint(b, p, &type);
        // Bytes taken by the serial types below 12: type 5 is a six-byte integer, 8 and 9 are the
        // constants 0 and 1 and take none. From 12 on the type holds the length: 23 is a text of
        // (23 - 12) / 2 = 5 bytes, such as "table".
        static const int sizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
        const qint64 length = type >= 12 ? qint64(type - 12) / 2 : sizes[type];
        if (body + length > pageEnd) return;
        if (value == 3) drawnAddBits(flips, body, length, QStringLiteral("schema-root"));
        else if (value < 3 && !sampleNames) drawnAddBits(flips, body, length, QStringLiteral("schema"));
        else drawnAddSample(flips, dice, body, length, value < 3 ? 6 : 8, QStringLiteral("schema-text"));
        body += length;
    }
}

DrawnPageFlips drawnBtreePageFlips(const DrawnFile &f, int page, const DrawnPage &use, std::mt19937 &dice, bool sampleNames)
{
    DrawnPageFlips out;
    out.page = page;
    const QByteArray &b = f.bytes;
    // Page 1 begins with the file's 100-byte header, so its tree header sits at 100, yet its cell
    // pointers still count from the page's start. That is why base and h are kept apart.
    const qint64 base = qint64(page - 1) * f.pageSize, h = base + (page == 1 ? 100 : 0), end = base + f.pageSize;
    const quint8 kind = quint8(b[h]);
    // Kinds 2 and 5 are the interior pages of an index and a table, 10 and 13 their leaves. An
    // interior header has four bytes more, for the rightmost child.
    const bool interior = kind == 2 || kind == 5;
    const int header = interior ? 12 : 8;
    const int cells = int(drawnU16(b, h + 3));
    const bool schema = use.name == u"sqlite_schema" || page == 1;
    const QString role = schema ? QStringLiteral("schema")
                         : use.index ? (interior ? QStringLiteral("index-interior") : QStringLiteral("index-leaf"))
                                     : QStringLiteral("table-interior");
    const QString keyRole = schema ? QStringLiteral("schema") : use.index ? QStringLiteral("index-key") : QStringLiteral("table-key");
    drawnAddBits(out.flips, h, header, role);
    drawnAddBits(out.flips, h + header, 2 * qint64(cells), role);
    for (int i = 0; i < cells; ++i) {
        const qint64 cell = base + drawnU16(b, h + header + 2 * i);
        // A pointer into the page header or to the last four bytes of the page is passed over, so
        // a child pointer and the first byte of the key after it stay on the page.
        if (cell < h + header || cell >= end - 4) continue;
        qint64 key = cell;
        if (interior) {
            drawnAddBits(out.flips, cell, 4, role);
            key = cell + 4;
        }
        if (schema && kind == 13) {
            drawnSchemaCell(out.flips, dice, b, cell, end, sampleNames);
        } else if (kind == 5) {
            drawnAddSample(out.flips, dice, key, drawnVarint(b, key), 1, keyRole);
        } else {
            // An index key: its payload size, record header and values on the page.
            quint64 size = 0;
            const int n = drawnVarint(b, key, &size);
            // The size is the whole key's, even where part of it lies on overflow pages, so the
            // range is cut at the page's end: 2 + 300 bytes starting 250 before the end give a
            // range of 250.
            drawnAddSample(out.flips, dice, key, std::min<qint64>(n + qint64(size), end - key), interior ? 2 : 1, keyRole);
        }
    }
    return out;
}

} // namespace

DrawnFlips DrawnFileFlips(const DrawnFile &f, qint64 budget, bool sampleNames)
{
    const int pages = int(f.bytes.size() / f.pageSize);
    const std::vector<DrawnPage> map = drawnPageMap(f.path, pages);
    // Seeded from the file's own seed, so the same file and arguments repeat the same samples. The
    // shuffle below goes on with the same dice, so one sample more or less also changes which
    // pages the budget takes.
    std::mt19937 dice(f.seed * 7919u + 17u);
    std::vector<DrawnPageFlips> units;
    for (int page = 1; page <= pages; ++page) {
        const DrawnPage &use = map[size_t(page)];
        const bool schema = use.name == u"sqlite_schema" || page == 1;
        const bool tableInterior = !use.index && use.type == u"internal";
        const bool indexPage = use.index && (use.type == u"internal" || use.type == u"leaf");
        // Leaves of ordinary tables and pages of no tree drop out here. A table that is a single
        // leaf thus adds no page, while an index of one leaf does, as a root.
        if (!schema && !tableInterior && !indexPage) continue;
        DrawnPageFlips unit = drawnBtreePageFlips(f, page, use, dice, sampleNames);
        unit.always = schema || use.level <= 1;
        units.push_back(std::move(unit));
    }
    // The freelist's trunks: the next trunk, the count and every entry; the first always.
    QSet<quint32> seen;
    // The file header keeps the first trunk's number at offset 32, and each trunk begins with the
    // number of the next. Zero ends the chain; a number past the file or one already seen ends it
    // too, so a ring of trunks cannot hold the loop.
    for (quint32 trunk = drawnU32(f.bytes, 32); trunk != 0 && int(trunk) <= pages && !seen.contains(trunk);) {
        seen.insert(trunk);
        const qint64 base = qint64(trunk - 1) * f.pageSize;
        DrawnPageFlips unit;
        unit.page = int(trunk);
        unit.always = seen.size() == 1;
        drawnAddBits(unit.flips, base, 8 + 4 * qint64(drawnU32(f.bytes, base + 4)), QStringLiteral("trunk"));
        units.push_back(std::move(unit));
        trunk = drawnU32(f.bytes, base);
    }
    DrawnFlips out;
    for (const DrawnPageFlips &u : units) out.all += u.flips.size();
    // Each flip costs a repair of the whole file, so its price is the file's size, at least 1.
    // With 300 KiB and 40000 flips the cost is 12000000; a budget of 6000000 leaves room for
    // 20000.
    const qint64 kib = std::max<qint64>(1, f.bytes.size() / 1024);
    if (budget <= 0 || out.all * kib <= budget) {
        for (const DrawnPageFlips &u : units) out.flips += u.flips;
        return out;
    }
    std::vector<size_t> others;
    qint64 room = budget / kib;
    for (size_t i = 0; i < units.size(); ++i) {
        if (!units[i].always) {
            others.push_back(i);
            continue;
        }
        out.flips += units[i].flips;
        // The pages always taken may need more than there is. The room then falls below zero and
        // no other page gets in.
        room -= units[i].flips.size();
    }
    std::shuffle(others.begin(), others.end(), dice);
    for (const size_t i : others) {
        // A page too big for what is left does not end the loop, since a smaller one may still
        // fit.
        if (units[i].flips.size() > room) continue;
        out.flips += units[i].flips;
        room -= units[i].flips.size();
    }
    return out;
}

namespace {

// What a row lost or changed is put down to: its table's oddity, else the damage.
QString drawnWhy(const DrawnTable &t) { return t.oddity.isEmpty() ? QStringLiteral("structure") : t.oddity; }

// The rows of a table of the copy by the original's column names; a column
// the copy lacks reads "missing". A user's column the copy keeps in its place
// under a name the account names (`keptAs`: no entry told its name) is read
// there. False where the copy has no such table.
bool drawnCopyRows(sqlite3 *db, const DrawnTable &t, const QStringList &keptAs, QMap<qint64, QStringList> &rows)
{
    QSet<QString> present;
    QStringList inOrder;
    sqlite3_stmt *st = nullptr;
    const QByteArray name = t.name.toUtf8();
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            inOrder << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    for (const QString &c : inOrder) present.insert(c.toLower());
    if (present.isEmpty()) return false;
    // The rowid comes first, so column k is read at k + 1. An absent column is selected as a
    // constant, which keeps the positions in step with t.columns.
    QStringList select{QStringLiteral("rowid")}, columns = t.columns;
    // Only the copy's column at the same position can stand in, and only if the account lists it,
    // so a lost column is not matched with another that happens to be there.
    for (qsizetype k = 0; k < columns.size(); ++k)
        if (!present.contains(columns[k].toLower()) && !t.programTypes.contains(columns[k].toLower()) && k < inOrder.size() &&
            keptAs.contains(inOrder[k], Qt::CaseInsensitive))
            columns[k] = inOrder[k];
    for (const QString &c : columns)
        select << (present.contains(c.toLower()) ? u'"' + c + u'"' : QStringLiteral("'missing'"));
    const QByteArray sql = QStringLiteral("SELECT %1 FROM \"%2\"").arg(select.join(u','), t.name).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList values;
        for (qsizetype k = 0; k < columns.size(); ++k) {
            if (present.contains(columns[k].toLower())) {
                // The same tagged text as drawnStored writes for the original, so whole rows can
                // be compared. An integer 1 is i:1 and a real 1 is r:1, which makes a change of
                // class count as a change. Seventeen digits tell any two doubles apart.
                switch (sqlite3_column_type(st, int(k) + 1)) {
                case SQLITE_INTEGER: values << QStringLiteral("i:%1").arg(sqlite3_column_int64(st, int(k) + 1)); break;
                case SQLITE_FLOAT: values << QStringLiteral("r:") + QString::number(sqlite3_column_double(st, int(k) + 1), 'g', 17); break;
                case SQLITE_TEXT:
                    values << QStringLiteral("t:") + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, int(k) + 1)),
                                                                       sqlite3_column_bytes(st, int(k) + 1));
                    break;
                case SQLITE_BLOB:
                    values << QStringLiteral("b:") + QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(sqlite3_column_blob(st, int(k) + 1)),
                                                                                    sqlite3_column_bytes(st, int(k) + 1))
                                                                             .toHex());
                    break;
                default: values << QStringLiteral("n"); break;
                }
            } else {
                values << QStringLiteral("missing");
            }
        }
        rows.insert(sqlite3_column_int64(st, 0), values);
    }
    sqlite3_finalize(st);
    return true;
}

qint64 drawnCounter(sqlite3 *db, const QString &table)
{
    // Stays 0 where the table has no counter row or the copy has no sqlite_sequence; the caller
    // then counts it as lowered if the original's was above zero.
    sqlite3_stmt *st = nullptr;
    qint64 seq = 0;
    const QByteArray name = table.toUtf8();
    if (sqlite3_prepare_v2(db, "SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) seq = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    return seq;
}

bool drawnHasEntry(sqlite3 *db, const QString &name)
{
    sqlite3_stmt *st = nullptr;
    bool found = false;
    const QByteArray n = name.toUtf8();
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, n.constData(), -1, SQLITE_TRANSIENT);
        found = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return found;
}

} // namespace

qint64 DrawnOutcome::rowsLost() const
{
    qint64 lost = 0;
    for (const auto &[kind, count] : faults)
        if (kind.startsWith(QLatin1String("lost."))) lost += count;
    return lost;
}

bool DrawnOutcome::failed(const std::set<QString> &tolerated) const
{
    // Kinds are matched in full: tolerating lost.class still leaves lost.structure a failure.
    return std::any_of(faults.begin(), faults.end(), [&](const auto &f) { return f.second > 0 && !tolerated.count(f.first); });
}

QString DrawnOutcome::faultText() const
{
    QStringList parts;
    for (const auto &[kind, count] : faults) parts << QStringLiteral("%1=%2").arg(kind).arg(count);
    return parts.join(u';');
}

DrawnOutcome JudgeDrawnRepair(const DrawnFile &f, const QByteArray &bytes, const QString &workDir, bool damaged)
{
    DrawnOutcome out;
    const QString source = workDir + QStringLiteral("/poskozena.mdb"), copy = workDir + QStringLiteral("/kopie.mdb");
    // SQLite could take a journal left by an earlier run for a hot one and roll it back into the
    // new bytes, so it goes before they are written.
    for (const QString &file : {copy, source + QStringLiteral("-journal"), copy + QStringLiteral("-journal")}) QFile::remove(file);
    if (!WriteFileBytes(source, bytes)) {
        out.faults[QStringLiteral("raised")] = 1;
        out.detail = QStringLiteral("the file could not be written");
        return out;
    }
    LocalCompactResult result;
    try {
        LocalSalvageOptions options;
        options.referenceDatabase = [&f] { return f.reference; };
        result = CompactLocalDatabase(source, copy, options);
    } catch (const std::exception &e) {
        out.faults[QStringLiteral("raised")] = 1;
        out.detail = QString::fromUtf8(e.what()).left(200);
        return out;
    }
    out.salvaged = result.salvaged;
    if (!damaged && result.salvaged) out.faults[QStringLiteral("salvagedWhole")] = 1;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        out.faults[QStringLiteral("raised")] = 1;
        out.detail = QStringLiteral("the copy does not open");
        return out;
    }
    for (const DrawnTable &t : f.tables) {
        const LocalTableSalvage *account = nullptr;
        for (const LocalTableSalvage &a : result.tables)
            if (a.table.compare(t.name, Qt::CaseInsensitive) == 0) account = &a;
        // Stays empty where the copy has no such table, and each of its rows then counts as lost.
        QMap<qint64, QStringList> actual;
        drawnCopyRows(db, t, account ? account->columnsNotInProgram : QStringList(), actual);
        std::map<QString, qint64> lostWhy;
        qint64 missing = 0;
        for (auto it = t.rows.cbegin(); it != t.rows.cend(); ++it) {
            const auto found = actual.constFind(it.key());
            if (found == actual.cend()) {
                ++missing;
                ++lostWhy[drawnWhy(t)];
                ++out.faults[QStringLiteral("lost.") + drawnWhy(t)];
            } else if (*found != *it) {
                // A column the program does not define, missing from the copy, is what changed.
                QString why = drawnWhy(t);
                for (qsizetype k = 0; k < found->size(); ++k)
                    if (found->at(k) == u"missing" && !t.programTypes.contains(t.columns[k].toLower()) && t.inProgram)
                        why = QStringLiteral("ownColumn");
                ++out.faults[QStringLiteral("changed.") + why];
                if (!out.detail.contains(t.name + QStringLiteral(" row ")))
                    out.detail += QStringLiteral("%1 row %2 %3 -> %4; ").arg(t.name).arg(it.key()).arg(it->join(u'|').left(120),
                                                                                                     found->join(u'|').left(120));
            }
        }
        qint64 invented = 0, back = 0;
        // An id the original does not hold was either deleted from it or never there. With ids 1
        // to 5 written and 3 deleted, a 3 in the copy is back and a 6 is invented.
        for (auto it = actual.cbegin(); it != actual.cend(); ++it)
            if (!t.rows.contains(it.key())) ++(t.deleted.contains(it.key()) ? back : invented);
        if (invented) out.faults[QStringLiteral("invented")] += invented;
        if (back) out.faults[QStringLiteral("deletedBack")] += back;
        // Only an account that calls itself exact is held to its number. With 5 rows missing, an
        // exact 4 or 6 is a fault and an inexact 4 is not; having no account is a fault as soon as
        // one row is missing.
        const bool exact = account && account->lostExact && !account->lostUnknown;
        const bool under = (missing > 0 && (!account || (exact && account->rowsLost < missing))) ||
                           (exact && account->rowsLost != missing);
        if (under) {
            // With no row missing there is no cause to look up, so an exact account that claims
            // losses comes out as understated.structure.
            QString why = QStringLiteral("structure");
            qint64 most = 0;
            for (const auto &[w, n] : lostWhy)
                if (n > most) why = w, most = n;
            ++out.faults[QStringLiteral("understated.") + why];
        }
        if (missing || invented || back || under)
            out.detail += QStringLiteral("%1: lost %2, invented %3, back %4, account %5%6; ")
                              .arg(t.name)
                              .arg(missing)
                              .arg(invented)
                              .arg(back)
                              .arg(account ? account->rowsLost : -1)
                              .arg(exact ? QStringLiteral(" exact") : QString());
        if (t.autoNumbered) {
            const qint64 counter = drawnCounter(db, t.name);
            if (counter < t.counter) ++out.faults[QStringLiteral("counterLowered")];
            if (counter > t.counter) ++out.faults[QStringLiteral("counterRaised")];
            if (counter != t.counter) out.detail += QStringLiteral("%1 counter %2 not %3; ").arg(t.name).arg(counter).arg(t.counter);
        }
        if (!t.inProgram)
            for (const QString &index : t.indexes)
                if (!drawnHasEntry(db, index)) ++out.faults[QStringLiteral("indexDropped")];
    }
    sqlite3_close_v2(db);
    return out;
}
