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

namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";
constexpr qsizetype kMinUsable = 480;
// How many table leaves the encoding is judged by.
constexpr int kEncodingSampleLeaves = 64;

bool validPageSize(qsizetype size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// Whether a text reads whole in an encoding, without the NUL character.
bool readsAsText(QByteArrayView bytes, int encoding)
{
    if (encoding == 1) return validUtf8(bytes) && !bytes.contains('\0');
    if (bytes.size() % 2 != 0) return false;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const quint32 unit = encoding == 2 ? quint32(quint8(bytes[i])) | quint32(quint8(bytes[i + 1])) << 8
                                           : quint32(quint8(bytes[i])) << 8 | quint32(quint8(bytes[i + 1]));
        if (unit == 0) return false;
        if (unit >= 0xdc00 && unit <= 0xdfff) return false;
        if (unit >= 0xd800 && unit <= 0xdbff) {
            if (i + 3 >= bytes.size()) return false;
            const quint32 low = encoding == 2 ? quint32(quint8(bytes[i + 2])) | quint32(quint8(bytes[i + 3])) << 8
                                              : quint32(quint8(bytes[i + 2])) << 8 | quint32(quint8(bytes[i + 3]));
            if (low < 0xdc00 || low > 0xdfff) return false;
            i += 2;
        }
    }
    return true;
}

void writeU32(char *at, quint32 value)
{
    at[0] = char(value >> 24);
    at[1] = char(value >> 16);
    at[2] = char(value >> 8);
    at[3] = char(value);
}

// What the 100 bytes of a database header say of the pages' layout, each
// field only where it holds a value the format allows.
SqliteFileLayout layoutOfHeader(QByteArrayView h)
{
    SqliteFileLayout layout;
    const quint32 raw = readU16(h, 16);
    if (validPageSize(raw == 1 ? 65536 : raw)) layout.pageSize = raw == 1 ? 65536 : raw;
    layout.reserved = quint8(h[20]);
    const quint32 encoding = readU32(h, 56);
    if (encoding >= 1 && encoding <= 3) layout.encoding = int(encoding);
    return layout;
}

} // namespace

SqliteFileLayout SqlitePageReader::headerLayout(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray h = f.read(100);
    if (h.size() < 100 || std::memcmp(h.constData(), kSqliteMagic, sizeof kSqliteMagic) != 0) return {};
    return layoutOfHeader(h);
}

void SqlitePageReader::setGeometry(qsizetype pageSize, int reserved)
{
    m_pageSize = pageSize;
    m_usable = pageSize - reserved;
    m_pageCount = quint32(std::min<quint64>((quint64(m_data.size()) + quint64(pageSize) - 1) / quint64(pageSize),
                                            0xfffffffeu));
}

quint64 SqlitePageReader::btreePages() const
{
    quint64 n = 0;
    for (quint32 p = 1; p <= m_pageCount; ++p) n += readKind(p) != SqlitePageKind::Other;
    return n;
}

SqliteFileLayout SqlitePageReader::voteGeometry(const SqliteFileLayout &header, const SqliteFileLayout &reference)
{
    // The header's page size first, then the reference's, so that they win
    // where as many pages parse; with each, the most reserved bytes under
    // which as many pages parse (every page that parses with more reserved
    // bytes parses with fewer).
    std::vector<qsizetype> sizes;
    for (const qsizetype s : {header.pageSize, reference.pageSize})
        if (validPageSize(s) && std::find(sizes.begin(), sizes.end(), s) == sizes.end()) sizes.push_back(s);
    for (qsizetype s = 512; s <= 65536; s *= 2)
        if (std::find(sizes.begin(), sizes.end(), s) == sizes.end()) sizes.push_back(s);
    std::vector<int> reserves{0};
    for (const int r : {header.reserved, reference.reserved})
        if (r > 0 && std::find(reserves.begin(), reserves.end(), r) == reserves.end()) reserves.push_back(r);
    std::sort(reserves.rbegin(), reserves.rend());

    SqliteFileLayout best;
    quint64 bestPages = 0;
    for (const qsizetype size : sizes)
        for (const int reserved : reserves) {
            if (size - reserved < kMinUsable) continue;
            setGeometry(size, reserved);
            const quint64 pages = btreePages();
            if (pages > bestPages) {
                bestPages = pages;
                best.pageSize = size;
                best.reserved = reserved;
            }
        }
    return best;
}

int SqlitePageReader::voteEncoding(int header, int reference) const
{
    // Every text of the first table leaves (the schema's among them) is
    // tried in each encoding: one written in another rarely reads whole, and
    // never without NUL characters where it holds Latin letters.
    quint64 score[4] = {};
    int leaves = 0;
    QByteArray buffer;
    SqliteFileRecord record;
    for (quint32 p = 1; p <= m_pageCount && leaves < kEncodingSampleLeaves; ++p) {
        if (m_kinds[p] != SqlitePageKind::TableLeaf || m_free[p]) continue;
        ++leaves;
        const QByteArrayView v = page(p);
        const qsizetype end = std::min(v.size(), m_usable);
        for (int i = 0; i < cellCount(p); ++i) {
            const qsizetype pointer = (p == 1 ? 100 : 0) + 8 + 2 * qsizetype(i);
            if (pointer + 2 > v.size()) break;
            const qsizetype at = readU16(v, pointer);
            quint64 size = 0, key = 0;
            const int n1 = readVarint(v, at, end, &size);
            const int n2 = n1 ? readVarint(v, at + n1, end, &key) : 0;
            QByteArrayView bytes;
            if (!n2 || !payload(p, at + n1 + n2, size, true, &buffer, &bytes) || !parseRecord(bytes, &record, 0))
                continue;
            for (const SqliteFileValue &value : record)
                if (value.type == SqliteFileValue::Text && !value.bytes.isEmpty())
                    for (int e = 1; e <= 3; ++e) score[e] += readsAsText(value.bytes, e);
        }
    }
    int best = 0;
    for (const int e : {header, reference, 1, 2, 3})
        if (e >= 1 && e <= 3 && (best == 0 || score[e] > score[best])) best = e;
    return best;
}

bool SqlitePageReader::pointerMapsConfirmed() const
{
    // The first pointer-map page (page 2) holds a five-byte entry for each
    // page after it, its type 1 to 5 first.
    const QByteArrayView v = page(2);
    if (v.size() < m_usable) return false;
    const quint64 entries = std::min<quint64>(quint64(m_usable / 5), m_pageCount > 2 ? m_pageCount - 2 : 0);
    for (quint64 i = 0; i < entries; ++i) {
        const quint8 type = quint8(v[qsizetype(i * 5)]);
        if (type < 1 || type > 5) return false;
    }
    return true;
}

bool SqlitePageReader::open(const QString &fileName, QString *error, const std::function<SqliteFileLayout()> &reference)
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
    const QByteArrayView h = m_data.size() >= 100 ? m_data.first(100) : QByteArrayView();
    const bool magic = !h.isEmpty() && std::memcmp(h.data(), kSqliteMagic, sizeof kSqliteMagic) == 0;
    SqliteFileLayout header;
    if (!h.isEmpty()) {
        header = layoutOfHeader(h);
        if (header.pageSize && header.pageSize - header.reserved < kMinUsable) header.reserved = -1;
    }
    if (m_data.isEmpty()) {
        *error = QStringLiteral("file is not a database");
        return false;
    }

    // The page size and reserved bytes: the header's unless more pages parse
    // under others. The reference is asked for only where the header is in doubt.
    SqliteFileLayout ref;
    bool referenceAsked = false;
    const auto askReference = [&] {
        if (!referenceAsked && reference) ref = reference();
        referenceAsked = true;
    };
    if (!magic || !header.pageSize || header.reserved < 0 || !header.encoding) askReference();
    SqliteFileLayout chosen = voteGeometry(header, ref);
    if ((chosen.pageSize != header.pageSize || chosen.reserved != header.reserved) && !referenceAsked) {
        askReference();
        chosen = voteGeometry(header, ref);
    }
    if (!chosen.pageSize) {
        *error = QStringLiteral("file is not a database");
        return false;
    }
    setGeometry(chosen.pageSize, chosen.reserved);
    m_kinds.assign(size_t(m_pageCount) + 1, SqlitePageKind::Other);
    m_free.assign(size_t(m_pageCount) + 1, false);
    m_chained.assign(size_t(m_pageCount) + 1, false);
    quint64 btree = 0;
    for (quint32 p = 1; p <= m_pageCount; ++p) {
        m_kinds[p] = readKind(p);
        btree += m_kinds[p] != SqlitePageKind::Other;
    }
    // Without the magic string, a file is taken for a database only when
    // its first page, or an eighth of its pages, parse as b-tree pages: a
    // file of other bytes has hardly one.
    if (!magic && m_kinds[1] == SqlitePageKind::Other && (btree == 0 || btree * 8 < m_pageCount)) {
        *error = QStringLiteral("file is not a database");
        return false;
    }

    // The header's page count holds where the file says it was written by a
    // library that keeps it; pages past it are no part of the database
    // (unless a page read names one: then the count is what is damaged), and
    // a cut file holds fewer.
    // A header whose magic string is damaged has no count to go by.
    if (magic && readU32(h, 28) != 0 && readU32(h, 24) == readU32(h, 92)) m_headerPages = readU32(h, 28);

    // Pointer-map pages of an auto-vacuum file: the second page, then one
    // after every run of the pages one of them describes. The header's field
    // alone would take the rows of every such page for no data.
    if (!h.isEmpty() && readU32(h, 52) != 0) {
        m_autoVacuum = pointerMapsConfirmed();
        if (m_autoVacuum) {
            const quint64 run = quint64(m_usable / 5) + 1;
            for (quint64 p = 2; p <= m_pageCount; p += run) m_free[p] = true;
        }
    }
    // The page holding the byte range the file locks is never used.
    const quint64 lockPage = 1073741824ull / quint64(m_pageSize) + 1;
    if (lockPage <= m_pageCount) m_free[lockPage] = true;
    if (!h.isEmpty()) readFreelist(readU32(h, 32), readU32(h, 36));

    if (header.encoding) m_encoding = header.encoding;
    const int voted = voteEncoding(header.encoding, 0);
    if (voted != header.encoding) {
        askReference();
        m_encoding = voteEncoding(header.encoding, ref.encoding);
    }

    m_headerDamaged = h.isEmpty() || !magic || chosen.pageSize != header.pageSize || chosen.reserved != quint8(h[20]) ||
                      m_encoding != header.encoding || quint8(h[21]) != 64 || quint8(h[22]) != 32 ||
                      quint8(h[23]) != 32 || quint8(h[18]) < 1 || quint8(h[18]) > 2 || quint8(h[19]) < 1 ||
                      quint8(h[19]) > 2 || readU32(h, 44) < 1 || readU32(h, 44) > 4 ||
                      (readU32(h, 52) != 0 && !m_autoVacuum);
    return true;
}

QByteArray SqlitePageReader::imageWithSoundHeader() const
{
    QByteArray image(qsizetype(m_pageCount) * m_pageSize, '\0');
    std::memcpy(image.data(), m_data.data(), size_t(std::min<qsizetype>(image.size(), m_data.size())));
    if (image.size() < 100) return image;
    char *h = image.data();
    std::memcpy(h, kSqliteMagic, sizeof kSqliteMagic);
    h[16] = char(m_pageSize == 65536 ? 0 : m_pageSize >> 8);
    h[17] = char(m_pageSize == 65536 ? 1 : m_pageSize & 0xff);
    for (const int at : {18, 19})
        if (h[at] != 1 && h[at] != 2) h[at] = 1;
    h[20] = char(m_pageSize - m_usable);
    h[21] = 64;
    h[22] = 32;
    h[23] = 32;
    writeU32(h + 28, m_pageCount);
    std::memcpy(h + 92, h + 24, 4);
    if (readU32(image, 44) < 1 || readU32(image, 44) > 4) writeU32(h + 44, 4);
    if (!m_autoVacuum) {
        writeU32(h + 52, 0);
        writeU32(h + 64, 0);
    }
    writeU32(h + 56, quint32(m_encoding));
    return image;
}

bool SqlitePageReader::wholeFile() const
{
    return m_data.size() % m_pageSize == 0 && m_highestNamed <= m_pageCount && m_headerPages <= m_pageCount;
}

bool SqlitePageReader::cut() const
{
    return m_data.size() % m_pageSize != 0 ||
           (m_headerPages > m_pageCount && m_highestNamed > m_pageCount && m_highestNamed <= m_headerPages);
}

quint32 SqlitePageReader::pagesExpected(bool *exact) const
{
    *exact = m_headerPages >= m_pageCount;
    return *exact ? m_headerPages : m_pageCount;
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
    // Page numbers past the file are those a cut took away, never more than the header counted.
    const quint32 lastPage = std::max(m_pageCount, m_headerPages);
    for (quint32 trunk = firstTrunk; trunk != 0;) {
        // The header's pointer to the first trunk names no page of its own accord.
        if (trunk != firstTrunk) named(trunk);
        const QByteArrayView v = page(trunk);
        // A trunk out of the file, seen before, cut short, or a b-tree page
        // (a damaged pointer): the rest of the list is unknown.
        if (trunk < 2 || trunk > m_pageCount || m_free[trunk] || v.size() < 8 ||
            m_kinds[trunk] != SqlitePageKind::Other) {
            m_freelistComplete = false;
            return;
        }
        const quint32 leaves = readU32(v, 4);
        if (leaves > maxLeaves || 8 + 4 * qsizetype(leaves) > v.size()) {
            m_freelistComplete = false;
            return;
        }
        // A page whose numbers are not all pages of the file is no trunk (a
        // damaged pointer led to another page): none of them is taken for free.
        for (quint32 i = 0; i < leaves; ++i) {
            const quint32 leaf = readU32(v, 8 + 4 * qsizetype(i));
            if (leaf < 2 || leaf > lastPage || leaf == trunk) {
                m_freelistComplete = false;
                return;
            }
        }
        m_free[trunk] = true;
        ++found;
        for (quint32 i = 0; i < leaves; ++i) {
            const quint32 leaf = readU32(v, 8 + 4 * qsizetype(i));
            named(leaf);
            if (leaf > m_pageCount) {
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
    bool zeros = false;
    if (!payload(number, at + n1 + n2, size, true, &buffer, &bytes, &zeros) || !parseRecord(bytes, record, m_encoding))
        return SqliteCellRead::RowidOnly;
    return zeros ? SqliteCellRead::ReadOverZeros : SqliteCellRead::Read;
}

bool SqlitePageReader::payload(quint32 number, qsizetype offset, quint64 size, bool tableLeaf, QByteArray *buffer,
                               QByteArrayView *out, bool *zeros) const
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
    bool zeroPage = false;
    while (remaining > 0) {
        named(next);
        if (next < 2 || next > m_pageCount || m_kinds[next] != SqlitePageKind::Other || m_free[next]) return false;
        const QByteArrayView o = page(next);
        const qsizetype take = qsizetype(std::min<quint64>(remaining, quint64(u - 4)));
        if (o.size() < 4 + take) return false;
        buffer->append(o.sliced(4, take));
        // A last page that reads as nothing but zeros (its pointer to no next page included) is a lost block.
        if (remaining == quint64(take) && std::all_of(o.begin(), o.end(), [](char c) { return c == 0; }))
            zeroPage = true;
        remaining -= quint64(take);
        chain.push_back(next);
        next = readU32(o, 0);
        if (remaining == 0 && next != 0) return false;
    }
    for (const quint32 p : chain) m_chained[p] = true;
    if (zeros) *zeros = zeroPage;
    *out = *buffer;
    return true;
}

bool SqlitePageReader::parseRecord(QByteArrayView v, SqliteFileRecord *record, int encoding) const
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
            if (value.type == SqliteFileValue::Text && encoding != 0 &&
                (encoding == 1 ? !validUtf8(bytes) : length % 2 != 0))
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
    named(number);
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
    if (!children.empty()) tree.highestKey = std::max(tree.highestKey, children.back().second);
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
    named(number);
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
        if (n == 0 || !payload(number, at + n, size, false, &buffer, &bytes) || !parseRecord(bytes, &record, m_encoding) ||
            record.empty() || record.back().type != SqliteFileValue::Integer) {
            tree.complete = false;
            continue;
        }
        tree.rowids.push_back(record.back().integer);
    }
    if (isInteriorPage(k)) walkIndex(readU32(v, h + 8), depth + 1, reached, tree);
}
