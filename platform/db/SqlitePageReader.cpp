#include "SqlitePageReader.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Deeper than any tree a file of 2^32 pages can hold: a deeper walk runs in a loop of damaged pointers.
constexpr int kMaxTreeDepth = 40;
// More columns than any table may have.
constexpr size_t kMaxRecordValues = 32767;

quint32 readU16(QByteArrayView v, qsizetype at)
{
    return quint32(quint8(v[at])) << 8 | quint8(v[at + 1]);
}

quint32 readU32(QByteArrayView v, qsizetype at)
{
    return quint32(quint8(v[at])) << 24 | quint32(quint8(v[at + 1])) << 16 | quint32(quint8(v[at + 2])) << 8 |
           quint8(v[at + 3]);
}

// A big-endian two's-complement integer of 1 to 8 bytes.
qint64 readSigned(QByteArrayView v, qsizetype at, int bytes)
{
    quint64 x = quint8(v[at]) & 0x80 ? ~quint64(0) : 0;
    for (int i = 0; i < bytes; ++i) x = x << 8 | quint8(v[at + i]);
    return qint64(x);
}

// A varint: big-endian, seven bits from each byte while its high bit is
// set, all eight bits of a ninth. Its length, or 0 when it runs past `end`.
int readVarint(QByteArrayView v, qsizetype at, qsizetype end, quint64 *value)
{
    quint64 x = 0;
    for (int i = 0; i < 9; ++i) {
        if (at + i >= end) return 0;
        const quint8 b = quint8(v[at + i]);
        if (i == 8) {
            *value = x << 8 | b;
            return 9;
        }
        x = x << 7 | (b & 0x7f);
        if (!(b & 0x80)) {
            *value = x;
            return i + 1;
        }
    }
    return 0;
}

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or values past U+10FFFF.
bool validUtf8(QByteArrayView v)
{
    const auto *p = reinterpret_cast<const quint8 *>(v.data());
    const qsizetype n = v.size();
    for (qsizetype i = 0; i < n;) {
        const quint8 c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        quint32 cp = 0;
        if ((c & 0xe0) == 0xc0) extra = 1, cp = c & 0x1f;
        else if ((c & 0xf0) == 0xe0) extra = 2, cp = c & 0x0f;
        else if ((c & 0xf8) == 0xf0) extra = 3, cp = c & 0x07;
        else return false;
        if (i + extra >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xc0) != 0x80) return false;
            cp = cp << 6 | (p[i + k] & 0x3f);
        }
        static constexpr quint32 kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += extra + 1;
    }
    return true;
}

bool isInteriorPage(SqlitePageKind k)
{
    return k == SqlitePageKind::TableInterior || k == SqlitePageKind::IndexInterior;
}

} // namespace

SqlitePageReader::SqlitePageReader() = default;
SqlitePageReader::~SqlitePageReader() = default;

bool SqlitePageReader::open(const QString &fileName, QString *error)
{
    m_file = std::make_unique<QFile>(fileName);
    if (!m_file->open(QIODevice::ReadOnly)) {
        *error = m_file->errorString();
        return false;
    }
    const qint64 size = m_file->size();
    if (uchar *mapped = size > 0 ? m_file->map(0, size) : nullptr) {
        m_data = QByteArrayView(mapped, size);
    } else {
        m_copy = m_file->readAll();
        m_data = m_copy;
    }
    static const char kMagic[] = "SQLite format 3";
    if (m_data.size() < 100 || std::memcmp(m_data.data(), kMagic, sizeof kMagic) != 0) {
        *error = QStringLiteral("file is not a database");
        return false;
    }
    const quint32 rawSize = readU16(m_data, 16);
    m_pageSize = rawSize == 1 ? 65536 : rawSize;
    const int reserved = quint8(m_data[20]);
    m_usable = m_pageSize - reserved;
    if (m_pageSize < 512 || (m_pageSize & (m_pageSize - 1)) != 0 || m_usable < 480) {
        *error = QStringLiteral("file is not a database: page size %1").arg(m_pageSize);
        return false;
    }
    const quint32 encoding = readU32(m_data, 56);
    m_encoding = encoding >= 1 && encoding <= 3 ? int(encoding) : 1;

    // The header's page count holds where the file says it was written by a
    // library that keeps it; pages past it are no part of the database, and
    // a cut file holds fewer.
    const quint64 filePages = (quint64(m_data.size()) + m_pageSize - 1) / m_pageSize;
    const quint32 inHeader = readU32(m_data, 28);
    const bool headerCountValid = inHeader != 0 && readU32(m_data, 24) == readU32(m_data, 92);
    m_pageCount = quint32(std::min<quint64>(headerCountValid ? std::min<quint64>(inHeader, filePages) : filePages,
                                            0xfffffffeu));

    m_wholeFile = headerCountValid && inHeader == filePages && m_data.size() % m_pageSize == 0;
    m_kinds.assign(size_t(m_pageCount) + 1, SqlitePageKind::Other);
    m_free.assign(size_t(m_pageCount) + 1, false);
    m_chained.assign(size_t(m_pageCount) + 1, false);
    for (quint32 p = 1; p <= m_pageCount; ++p) m_kinds[p] = readKind(p);

    // Pointer-map pages of an auto-vacuum file: the second page, then one
    // after every run of the pages one of them describes.
    if (readU32(m_data, 52) != 0) {
        const quint64 run = quint64(m_usable / 5) + 1;
        for (quint64 p = 2; p <= m_pageCount; p += run) m_free[p] = true;
    }
    // The page holding the byte range the file locks is never used.
    const quint64 lockPage = 1073741824ull / quint64(m_pageSize) + 1;
    if (lockPage <= m_pageCount) m_free[lockPage] = true;
    readFreelist(readU32(m_data, 32), readU32(m_data, 36));
    return true;
}

QByteArrayView SqlitePageReader::page(quint32 page) const
{
    const qint64 at = qint64(page - 1) * m_pageSize;
    if (page < 1 || at >= m_data.size()) return {};
    return m_data.sliced(at, std::min<qint64>(m_pageSize, m_data.size() - at));
}

SqlitePageKind SqlitePageReader::readKind(quint32 number) const
{
    const QByteArrayView v = page(number);
    const qsizetype h = number == 1 ? 100 : 0;
    if (v.size() < h + 8) return SqlitePageKind::Other;
    const auto kind = SqlitePageKind(quint8(v[h]));
    qsizetype headerSize = 8;
    switch (kind) {
    case SqlitePageKind::IndexInterior:
    case SqlitePageKind::TableInterior: headerSize = 12; break;
    case SqlitePageKind::IndexLeaf:
    case SqlitePageKind::TableLeaf: break;
    default: return SqlitePageKind::Other;
    }
    if (v.size() < h + headerSize) return SqlitePageKind::Other;
    const quint32 cells = readU16(v, h + 3);
    const quint32 rawContent = readU16(v, h + 5);
    const qsizetype content = rawContent == 0 ? 65536 : rawContent;
    const qsizetype pointersEnd = h + headerSize + 2 * qsizetype(cells);
    if (pointersEnd > m_usable || content < pointersEnd || content > m_usable) return SqlitePageKind::Other;
    const quint32 freeblock = readU16(v, h + 1);
    if (freeblock != 0 && (qsizetype(freeblock) < content || qsizetype(freeblock) > m_usable - 4))
        return SqlitePageKind::Other;
    // Every cell lies in the content area. A pointer past a cut end is
    // checked when its cell is read.
    for (quint32 i = 0; i < cells; ++i) {
        const qsizetype at = h + headerSize + 2 * qsizetype(i);
        if (at + 2 > v.size()) break;
        const qsizetype cell = readU16(v, at);
        if (cell < content || cell >= m_usable) return SqlitePageKind::Other;
    }
    return kind;
}

void SqlitePageReader::readFreelist(quint32 firstTrunk, quint32 expected)
{
    quint64 found = 0;
    const quint64 maxLeaves = quint64(m_usable / 4 - 2);
    for (quint32 trunk = firstTrunk; trunk != 0;) {
        const QByteArrayView v = page(trunk);
        // A trunk out of the file, seen before, or cut short: the rest of the list is unknown.
        if (trunk > m_pageCount || m_free[trunk] || v.size() < 8) {
            m_freelistComplete = false;
            return;
        }
        const quint32 leaves = readU32(v, 4);
        if (leaves > maxLeaves || 8 + 4 * qsizetype(leaves) > v.size()) {
            m_freelistComplete = false;
            return;
        }
        m_free[trunk] = true;
        ++found;
        for (quint32 i = 0; i < leaves; ++i) {
            const quint32 leaf = readU32(v, 8 + 4 * qsizetype(i));
            if (leaf < 2 || leaf > m_pageCount) {
                m_freelistComplete = false;
                continue;
            }
            if (!m_free[leaf]) ++found;
            m_free[leaf] = true;
        }
        trunk = readU32(v, 0);
    }
    if (found != expected) m_freelistComplete = false;
}

int SqlitePageReader::cellCount(quint32 number) const
{
    if (kind(number) == SqlitePageKind::Other) return 0;
    return int(readU16(page(number), (number == 1 ? 100 : 0) + 3));
}

bool SqlitePageReader::tableRowid(quint32 number, int cell, qint64 *rowid) const
{
    if (kind(number) != SqlitePageKind::TableLeaf || cell < 0 || cell >= cellCount(number)) return false;
    const QByteArrayView v = page(number);
    const qsizetype pointer = (number == 1 ? 100 : 0) + 8 + 2 * qsizetype(cell);
    if (pointer + 2 > v.size()) return false;
    const qsizetype at = readU16(v, pointer);
    const qsizetype end = std::min(v.size(), m_usable);
    quint64 size = 0, key = 0;
    const int n = readVarint(v, at, end, &size);
    if (n == 0 || readVarint(v, at + n, end, &key) == 0) return false;
    *rowid = qint64(key);
    return true;
}

SqliteCellRead SqlitePageReader::tableCell(quint32 number, int cell, qint64 *rowid, SqliteFileRecord *record) const
{
    if (!tableRowid(number, cell, rowid)) return SqliteCellRead::Unreadable;
    const QByteArrayView v = page(number);
    const qsizetype at = readU16(v, (number == 1 ? 100 : 0) + 8 + 2 * qsizetype(cell));
    const qsizetype end = std::min(v.size(), m_usable);
    quint64 size = 0, key = 0;
    const int n1 = readVarint(v, at, end, &size);
    const int n2 = readVarint(v, at + n1, end, &key);
    QByteArray buffer;
    QByteArrayView bytes;
    if (!payload(number, at + n1 + n2, size, true, &buffer, &bytes) || !parseRecord(bytes, record))
        return SqliteCellRead::RowidOnly;
    return SqliteCellRead::Read;
}

bool SqlitePageReader::payload(quint32 number, qsizetype offset, quint64 size, bool tableLeaf, QByteArray *buffer,
                               QByteArrayView *out) const
{
    // How much of a payload stays on its page: all of it up to X bytes;
    // else at least M, plus what leaves the overflow pages filled whole as
    // long as that does not pass X.
    const qint64 u = m_usable;
    const qint64 x = tableLeaf ? u - 35 : (u - 12) * 64 / 255 - 23;
    const qint64 m = (u - 12) * 32 / 255 - 23;
    if (size > quint64(m_pageCount) * quint64(u)) return false;
    qint64 local = qint64(size);
    if (local > x) {
        const qint64 k = m + (qint64(size) - m) % (u - 4);
        local = k <= x ? k : m;
    }
    const QByteArrayView v = page(number);
    const qsizetype end = std::min(v.size(), m_usable);
    if (offset < 0 || offset + local > end) return false;
    if (quint64(local) == size) {
        *out = v.sliced(offset, local);
        return true;
    }
    if (offset + local + 4 > end) return false;
    buffer->clear();
    buffer->reserve(qsizetype(size));
    buffer->append(v.sliced(offset, local));
    quint64 remaining = size - quint64(local);
    quint32 next = readU32(v, offset + local);
    std::vector<quint32> chain;
    // Each page takes at least one byte, so the chain ends; a page that is a
    // b-tree page, free, missing or cut short breaks it, and so does a last
    // page that points on.
    while (remaining > 0) {
        if (next < 2 || next > m_pageCount || m_kinds[next] != SqlitePageKind::Other || m_free[next]) return false;
        const QByteArrayView o = page(next);
        const qsizetype take = qsizetype(std::min<quint64>(remaining, quint64(u - 4)));
        if (o.size() < 4 + take) return false;
        buffer->append(o.sliced(4, take));
        remaining -= quint64(take);
        chain.push_back(next);
        next = readU32(o, 0);
        if (remaining == 0 && next != 0) return false;
    }
    for (const quint32 p : chain) m_chained[p] = true;
    *out = *buffer;
    return true;
}

bool SqlitePageReader::parseRecord(QByteArrayView v, SqliteFileRecord *record) const
{
    record->clear();
    quint64 headerSize = 0;
    const int n = readVarint(v, 0, v.size(), &headerSize);
    if (n == 0 || headerSize < quint64(n) || headerSize > quint64(v.size())) return false;
    qsizetype at = n;
    qsizetype body = qsizetype(headerSize);
    while (at < qsizetype(headerSize)) {
        quint64 type = 0;
        const int k = readVarint(v, at, qsizetype(headerSize), &type);
        if (k == 0 || record->size() >= kMaxRecordValues) return false;
        at += k;
        static constexpr int kIntegerBytes[] = {0, 1, 2, 3, 4, 6, 8};
        SqliteFileValue value;
        qsizetype length = 0;
        if (type == 0) {
            value.type = SqliteFileValue::Null;
        } else if (type <= 6) {
            length = kIntegerBytes[type];
            if (length > v.size() - body) return false;
            value.type = SqliteFileValue::Integer;
            value.integer = readSigned(v, body, int(length));
        } else if (type == 7) {
            length = 8;
            if (length > v.size() - body) return false;
            const quint64 bits = quint64(readSigned(v, body, 8));
            value.type = SqliteFileValue::Real;
            std::memcpy(&value.real, &bits, sizeof bits);
        } else if (type == 8 || type == 9) {
            value.type = SqliteFileValue::Integer;
            value.integer = qint64(type - 8);
        } else if (type >= 12) {
            if ((type - 12) / 2 > quint64(v.size() - body)) return false;
            length = qsizetype((type - 12) / 2);
            value.type = type % 2 == 0 ? SqliteFileValue::Blob : SqliteFileValue::Text;
            const QByteArrayView bytes = v.sliced(body, length);
            // A text the program wrote is always whole in the file's encoding.
            if (value.type == SqliteFileValue::Text && (m_encoding == 1 ? !validUtf8(bytes) : length % 2 != 0))
                return false;
            value.bytes = bytes.toByteArray();
        } else {
            return false; // 10 and 11 are reserved
        }
        body += length;
        record->push_back(std::move(value));
    }
    return at == qsizetype(headerSize) && body == v.size();
}

SqliteTableTree SqlitePageReader::tableTree(quint32 root, std::vector<bool> &reached) const
{
    SqliteTableTree tree;
    walkTable(root, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 0, reached, tree);
    return tree;
}

void SqlitePageReader::walkTable(quint32 number, qint64 after, qint64 upTo, int depth, std::vector<bool> &reached,
                                 SqliteTableTree &tree) const
{
    const SqlitePageKind k = kind(number);
    const auto gap = [&] { tree.gaps.push_back({after, upTo}); };
    if (depth > kMaxTreeDepth || (k != SqlitePageKind::TableLeaf && k != SqlitePageKind::TableInterior) ||
        reached[number] || m_free[number])
        return gap();
    const int cells = cellCount(number);
    if (k == SqlitePageKind::TableLeaf) {
        // A leaf whose keys lie outside the range its parent gives it is no leaf of this tree.
        for (int i = 0; i < cells; ++i) {
            qint64 rowid = 0;
            if (tableRowid(number, i, &rowid) && (rowid <= after || rowid > upTo)) return gap();
        }
        reached[number] = true;
        tree.leaves.push_back(number);
        return;
    }
    // An interior page is taken only whole: every key read, rising within the range.
    const QByteArrayView v = page(number);
    const qsizetype h = number == 1 ? 100 : 0;
    const qsizetype end = std::min(v.size(), m_usable);
    std::vector<std::pair<quint32, qint64>> children;
    qint64 previous = after;
    for (int i = 0; i < cells; ++i) {
        const qsizetype pointer = h + 12 + 2 * qsizetype(i);
        if (pointer + 2 > v.size()) return gap();
        const qsizetype at = readU16(v, pointer);
        quint64 key = 0;
        if (at + 4 > end || readVarint(v, at + 4, end, &key) == 0) return gap();
        if (qint64(key) <= previous || qint64(key) > upTo) return gap();
        children.emplace_back(readU32(v, at), qint64(key));
        previous = qint64(key);
    }
    reached[number] = true;
    previous = after;
    for (const auto &[child, key] : children) {
        walkTable(child, previous, key, depth + 1, reached, tree);
        previous = key;
    }
    walkTable(readU32(v, h + 8), previous, upTo, depth + 1, reached, tree);
}

SqliteIndexTree SqlitePageReader::indexTree(quint32 root, std::vector<bool> &reached) const
{
    SqliteIndexTree tree;
    walkIndex(root, 0, reached, tree);
    return tree;
}

void SqlitePageReader::walkIndex(quint32 number, int depth, std::vector<bool> &reached, SqliteIndexTree &tree) const
{
    const SqlitePageKind k = kind(number);
    if (depth > kMaxTreeDepth || (k != SqlitePageKind::IndexLeaf && k != SqlitePageKind::IndexInterior) ||
        reached[number] || m_free[number]) {
        tree.complete = false;
        return;
    }
    reached[number] = true;
    const QByteArrayView v = page(number);
    const qsizetype h = number == 1 ? 100 : 0;
    const qsizetype headerSize = isInteriorPage(k) ? 12 : 8;
    const qsizetype end = std::min(v.size(), m_usable);
    const int cells = cellCount(number);
    QByteArray buffer;
    SqliteFileRecord record;
    for (int i = 0; i < cells; ++i) {
        const qsizetype pointer = h + headerSize + 2 * qsizetype(i);
        if (pointer + 2 > v.size()) {
            tree.complete = false;
            break;
        }
        qsizetype at = readU16(v, pointer);
        if (isInteriorPage(k)) {
            if (at + 4 > end) {
                tree.complete = false;
                continue;
            }
            walkIndex(readU32(v, at), depth + 1, reached, tree);
            at += 4;
        }
        // Every entry names its row by the rowid at the end of its key, in interior cells too.
        quint64 size = 0;
        const int n = readVarint(v, at, end, &size);
        QByteArrayView bytes;
        if (n == 0 || !payload(number, at + n, size, false, &buffer, &bytes) || !parseRecord(bytes, &record) ||
            record.empty() || record.back().type != SqliteFileValue::Integer) {
            tree.complete = false;
            continue;
        }
        tree.rowids.push_back(record.back().integer);
    }
    if (isInteriorPage(k)) walkIndex(readU32(v, h + 8), depth + 1, reached, tree);
}
