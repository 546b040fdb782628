#include "SqlitePageReader.h"

#include <QFile>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>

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

void SqliteValueDigest::mix(quint8 kind, const char *bytes, size_t size)
{
    // FNV-1a over the kind, the length and the bytes.
    const auto byte = [this](quint8 b) { m_hash = (m_hash ^ b) * 1099511628211ull; };
    byte(kind);
    for (int i = 0; i < 8; ++i) byte(quint8(quint64(size) >> (8 * i)));
    for (size_t i = 0; i < size; ++i) byte(quint8(bytes[i]));
}

void SqliteValueDigest::addInteger(qint64 value)
{
    char bytes[8];
    std::memcpy(bytes, &value, sizeof bytes);
    mix(1, bytes, sizeof bytes);
}

void SqliteValueDigest::add(const SqliteFileValue &value)
{
    switch (value.type) {
    case SqliteFileValue::Null: mix(0, nullptr, 0); break;
    case SqliteFileValue::Integer: addInteger(value.integer); break;
    case SqliteFileValue::Real:
        if (value.real == std::floor(value.real) && std::abs(value.real) < 9.0e18) {
            addInteger(qint64(value.real));
        } else {
            char bytes[8];
            std::memcpy(bytes, &value.real, sizeof bytes);
            mix(2, bytes, sizeof bytes);
        }
        break;
    case SqliteFileValue::Text: mix(3, value.bytes.constData(), size_t(value.bytes.size())); break;
    case SqliteFileValue::Blob: mix(4, value.bytes.constData(), size_t(value.bytes.size())); break;
    }
}

SqlitePageReader::SqlitePageReader() = default;
SqlitePageReader::~SqlitePageReader() = default;

namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";
constexpr qsizetype kMinUsable = 480;
// About how many pages the cells of a layout are judged by.
constexpr quint32 kVoteSamplePages = 4096;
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

quint64 SqlitePageReader::cellsReadWhole() const
{
    quint64 n = 0;
    QByteArray buffer;
    SqliteFileRecord record;
    // Pages spread over the whole file, enough of them to tell layouts apart
    // (nearly every page's cells differ), at a cost that does not grow with
    // it; the count is of the whole file, as each page stands for `stride`.
    const quint32 stride = std::max<quint32>(1, m_pageCount / kVoteSamplePages);
    for (quint32 p = 1; p <= m_pageCount; p += stride) {
        const SqlitePageKind k = m_kinds[p];
        if (k == SqlitePageKind::Other) continue;
        const QByteArrayView v = page(p);
        const qsizetype end = std::min(v.size(), m_usable);
        const int cells = cellCount(p);
        for (int i = 0; i < cells; ++i) {
            qsizetype at = cellAt(p, i);
            if (at < 0) continue;
            quint64 size = 0, key = 0;
            if (k == SqlitePageKind::TableInterior) {
                n += at + 4 <= end && readVarint(v, at + 4, end, &key) != 0;
                continue;
            }
            if (k == SqlitePageKind::IndexInterior) at += 4;
            const int n1 = readVarint(v, at, end, &size);
            const int n2 = n1 && k == SqlitePageKind::TableLeaf ? readVarint(v, at + n1, end, &key) : 0;
            if (!n1 || (k == SqlitePageKind::TableLeaf && !n2)) continue;
            QByteArrayView bytes;
            n += payload(p, at + n1 + n2, size, k == SqlitePageKind::TableLeaf, &buffer, &bytes) &&
                 parseRecord(bytes, &record, 0);
        }
    }
    return n * stride;
}

SqliteFileLayout SqlitePageReader::voteGeometry(const SqliteFileLayout &header, const SqliteFileLayout &reference,
                                                bool *tied)
{
    // Every page size with the header's, the reference's and no reserved
    // bytes. Those under which more than half as many pages parse as b-tree
    // pages as under the best (under twice the page size, every other page
    // does) are then judged by their cells: a wrong count
    // of reserved bytes still lets nearly every page parse, but cuts off the
    // cells at a page's end and misreads every overflow chain. Where as many
    // cells read, the reference's layout wins, then the header's.
    std::vector<SqliteFileLayout> candidates;
    const auto add = [&candidates](qsizetype size, int reserved) {
        if (!validPageSize(size) || reserved < 0 || size - reserved < kMinUsable) return;
        for (const SqliteFileLayout &c : candidates)
            if (c.pageSize == size && c.reserved == reserved) return;
        candidates.push_back({size, reserved, 0});
    };
    add(reference.pageSize, reference.reserved);
    add(header.pageSize, header.reserved);
    std::vector<int> reserves{0};
    for (const int r : {reference.reserved, header.reserved})
        if (r > 0 && std::find(reserves.begin(), reserves.end(), r) == reserves.end()) reserves.push_back(r);
    for (const qsizetype s : {reference.pageSize, header.pageSize})
        for (const int r : reserves) add(s, r);
    for (qsizetype s = 512; s <= 65536; s *= 2)
        for (const int r : reserves) add(s, r);

    std::vector<quint64> pages(candidates.size());
    quint64 mostPages = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        setGeometry(candidates[i].pageSize, candidates[i].reserved);
        pages[i] = btreePages();
        mostPages = std::max(mostPages, pages[i]);
    }
    *tied = false;
    if (mostPages == 0) return {};
    std::vector<size_t> close;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (pages[i] * 2 > mostPages) close.push_back(i);
    if (close.size() == 1) return candidates[close.front()];

    m_voting = true;
    SqliteFileLayout best;
    std::pair<quint64, quint64> bestScore{0, 0};
    bool first = true;
    for (const size_t i : close) {
        setGeometry(candidates[i].pageSize, candidates[i].reserved);
        m_free.assign(size_t(m_pageCount) + 1, false);
        m_chained.assign(size_t(m_pageCount) + 1, false);
        sortPages();
        // Where as many cells read (a file of empty pages), the pages that parse.
        const std::pair<quint64, quint64> score{cellsReadWhole(), pages[i]};
        if (first || score > bestScore) {
            best = candidates[i];
            bestScore = score;
            *tied = false;
            first = false;
        } else if (score == bestScore) {
            *tied = true;
        }
    }
    m_voting = false;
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
    // page after it: its type 1 to 5 and its parent. It is believed only
    // where enough entries name the parents the pages really have: a b-tree
    // root (1) has none, a b-tree page below a root (5) is a child of the
    // interior page named. A page 2 that is itself a b-tree page is none.
    const QByteArrayView v = page(2);
    if (v.size() < m_usable || m_kinds[2] != SqlitePageKind::Other) return false;
    const quint64 entries = std::min<quint64>(quint64(m_usable / 5), m_pageCount > 2 ? m_pageCount - 2 : 0);
    quint64 judged = 0, matching = 0;
    for (quint64 i = 0; i < entries; ++i) {
        const quint8 type = quint8(v[qsizetype(i * 5)]);
        if (type < 1 || type > 5) return false;
        const quint32 pageNumber = quint32(3 + i);
        if (m_kinds[pageNumber] == SqlitePageKind::Other) continue;
        const quint32 parent = readU32(v, qsizetype(i * 5 + 1));
        ++judged;
        if (type == 1) matching += parent == 0;
        else if (type == 5) matching += parent >= 1 && parent <= m_pageCount && isChildOf(pageNumber, parent);
    }
    return matching >= 1 && matching * 4 >= judged * 3;
}

bool SqlitePageReader::isChildOf(quint32 child, quint32 parent) const
{
    const SqlitePageKind k = m_kinds[parent];
    if (!isInteriorPage(k)) return false;
    const QByteArrayView v = page(parent);
    const qsizetype h = parent == 1 ? 100 : 0;
    const qsizetype end = std::min(v.size(), m_usable);
    if (readU32(v, h + 8) == child) return true;
    for (int i = 0; i < cellCount(parent); ++i) {
        const qsizetype at = cellAt(parent, i);
        if (at >= 0 && at + 4 <= end && readU32(v, at) == child) return true;
    }
    return false;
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
    bool tied = false;
    SqliteFileLayout chosen = voteGeometry(header, ref, &tied);
    // Where another layout reads as well, the reference's wins, never the
    // header's on its own: the header is what is in doubt.
    if ((chosen.pageSize != header.pageSize || chosen.reserved != header.reserved || tied) && !referenceAsked) {
        askReference();
        chosen = voteGeometry(header, ref, &tied);
    }
    if (!chosen.pageSize) {
        *error = QStringLiteral("file is not a database");
        return false;
    }
    setGeometry(chosen.pageSize, chosen.reserved);
    m_free.assign(size_t(m_pageCount) + 1, false);
    m_chained.assign(size_t(m_pageCount) + 1, false);
    sortPages();
    quint64 btree = 0;
    for (quint32 p = 1; p <= m_pageCount; ++p) btree += m_kinds[p] != SqlitePageKind::Other;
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
    if (!h.isEmpty()) m_rawHeaderPages = readU32(h, 28);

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

    using F = LocalHeaderField;
    const auto overruled = [this](F field, bool yes) {
        if (yes) m_headerFields |= quint32(field);
    };
    overruled(F::MagicString, !magic);
    overruled(F::PageSize, h.isEmpty() || chosen.pageSize != header.pageSize);
    overruled(F::ReservedBytes, h.isEmpty() || chosen.reserved != quint8(h[20]));
    if (!h.isEmpty()) {
        overruled(F::FormatVersions, quint8(h[18]) < 1 || quint8(h[18]) > 2 || quint8(h[19]) < 1 || quint8(h[19]) > 2);
        overruled(F::PayloadFractions, quint8(h[21]) != 64 || quint8(h[22]) != 32 || quint8(h[23]) != 32);
        overruled(F::SchemaFormat, readU32(h, 44) < 1 || readU32(h, 44) > 4);
        overruled(F::AutoVacuum, readU32(h, 52) != 0 && !m_autoVacuum);
    }
    overruled(F::TextEncoding, m_encoding != header.encoding);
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
    // A file read through the rollback journal: with 2 (write-ahead log) the
    // engine would look for a log beside an image that has none.
    h[18] = 1;
    h[19] = 1;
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
    return m_data.size() % m_pageSize == 0 && m_highestNamed <= m_pageCount &&
           (!headerCountBelieved() || m_headerPages <= m_pageCount);
}

quint32 SqlitePageReader::togetherStep() const
{
    return std::max<quint32>(64, m_pageCount / 4);
}

template <typename Pages>
std::pair<quint32, int> SqlitePageReader::pagesTogetherPastEnd(Pages from, Pages to) const
{
    // The pages a cut took away are named by pointers lying together past
    // the end; a damaged pointer names one page far off.
    const quint32 step = togetherStep();
    quint32 last = m_pageCount;
    int together = 0;
    for (; from != to; ++from) {
        if (*from <= m_pageCount) continue;
        if (*from - last > step) break;
        last = *from;
        ++together;
    }
    return {last, together};
}

std::pair<quint32, int> SqlitePageReader::namedTogetherPastEnd() const
{
    return pagesTogetherPastEnd(m_namedPastEnd.begin(), m_namedPastEnd.end());
}

bool SqlitePageReader::headerCountBelieved() const
{
    if (m_headerPages == 0) return false;
    if (m_headerPages <= m_pageCount) return true;
    // A count past the end says the file is cut. It is believed while the
    // file holds a good part of what it counts (a quarter, as far as the
    // pointers read name pages past the end): a damaged count names any number.
    const quint64 known = std::max(m_pageCount, namedTogetherPastEnd().first);
    return quint64(m_headerPages) <= 4 * known + 64;
}

quint32 SqlitePageReader::highestTrustedPastEnd() const
{
    // The header's count, where it is valid, says which pages the file
    // should hold: a pointer to one of those is believed, one past it is not.
    if (headerCountBelieved() && m_headerPages >= m_pageCount) {
        const auto beyond = m_namedPastEnd.upper_bound(m_headerPages);
        return beyond == m_namedPastEnd.begin() ? 0 : *std::prev(beyond);
    }
    const auto [last, together] = namedTogetherPastEnd();
    if (together >= 2) return last;
    // A file a few pages short: one pointer names a page just past the end,
    // and the header's page count, which cannot be used alone where the
    // magic string or the change counter is damaged, counts that far too.
    const quint32 step = togetherStep();
    if (together == 1 && m_rawHeaderPages >= last && m_rawHeaderPages - last <= step) return last;
    // The pointers to the pages just past the end may be lost with their
    // own page (an interior page damaged too): pages named further on, at
    // least two lying together, are the cut's where the header's count,
    // read anyway, ends with them.
    quint32 runEnd = 0;
    int run = 0;
    for (const quint32 p : m_namedPastEnd) {
        if (p > m_rawHeaderPages) break;
        run = run > 0 && p - runEnd <= step ? run + 1 : 1;
        runEnd = p;
    }
    if (run >= 2 && m_rawHeaderPages - runEnd <= step) return runEnd;
    return 0;
}

bool SqlitePageReader::cut() const
{
    return m_data.size() % m_pageSize != 0 || highestTrustedPastEnd() > 0;
}

quint32 SqlitePageReader::pagesExpected(bool *exact) const
{
    const quint32 named = highestTrustedPastEnd();
    *exact = headerCountBelieved() && m_headerPages >= m_pageCount && m_headerPages >= named;
    return *exact ? m_headerPages : std::max(m_pageCount, named);
}

QByteArrayView SqlitePageReader::page(quint32 page) const
{
    const qint64 at = qint64(page - 1) * m_pageSize;
    if (page < 1 || at >= m_data.size()) return {};
    return m_data.sliced(at, std::min<qint64>(m_pageSize, m_data.size() - at));
}

SqlitePageKind SqlitePageReader::readKind(quint32 number, int *cellsRead, SqlitePageKind assumed) const
{
    if (cellsRead) *cellsRead = 0;
    const QByteArrayView v = page(number);
    const qsizetype h = number == 1 ? 100 : 0;
    if (v.size() < h + 8) return SqlitePageKind::Other;
    const auto kind = assumed != SqlitePageKind::Other ? assumed : SqlitePageKind(quint8(v[h]));
    qsizetype headerSize = 8;
    switch (kind) {
    case SqlitePageKind::IndexInterior:
    case SqlitePageKind::TableInterior: headerSize = 12; break;
    case SqlitePageKind::IndexLeaf:
    case SqlitePageKind::TableLeaf: break;
    default: return SqlitePageKind::Other;
    }
    if (v.size() < h + headerSize) return SqlitePageKind::Other;
    int cells = int(readU16(v, h + 3));
    const quint32 rawContent = readU16(v, h + 5);
    const qsizetype content = rawContent == 0 ? 65536 : rawContent;
    if (cells == 0) {
        // An empty page: its header alone tells it.
        const quint32 freeblock = readU16(v, h + 1);
        if (content < h + headerSize || content > m_usable ||
            (freeblock != 0 && (qsizetype(freeblock) < content || qsizetype(freeblock) > m_usable - 4)))
            return SqlitePageKind::Other;
        return kind;
    }
    // Each cell is judged on its own: a pointer that names no place a cell
    // can lie (a flipped bit) costs that cell, never the page. The page is
    // a b-tree page where most of its pointers lie after the array. A count
    // a flipped bit raised names pointers in the unused space after the
    // array (zeros there, or what an earlier layout of the page left) or
    // in the cells themselves: of the header's count and the count that
    // ends before the content its header gives, the one under which more
    // pointers name a place a cell can lie stands.
    const auto judged = [&](int count, int *sound) {
        while (count > 0) {
            const qsizetype at = h + headerSize + 2 * qsizetype(count - 1);
            if (at + 2 <= std::min(v.size(), m_usable) && readU16(v, at) != 0) break;
            --count;
        }
        const qsizetype pointersEnd = h + headerSize + 2 * qsizetype(count);
        *sound = 0;
        int read = 0;
        if (count == 0 || pointersEnd > m_usable) return 0;
        for (int i = 0; i < count; ++i) {
            const qsizetype at = h + headerSize + 2 * qsizetype(i);
            if (at + 2 > v.size()) break;
            ++read;
            const qsizetype cell = readU16(v, at);
            *sound += cell >= pointersEnd && cell < m_usable;
        }
        return *sound == 0 || (read > 0 && *sound * 2 <= read) ? 0 : count;
    };
    int sound = 0, soundBefore = 0;
    int counted = judged(cells, &sound);
    if (content > h + headerSize && h + headerSize + 2 * qsizetype(cells) > content) {
        const int before = judged(int((content - h - headerSize) / 2), &soundBefore);
        if (before > 0 && (counted == 0 || soundBefore > sound)) counted = before;
    }
    // A count a flipped bit raised past the array the engine left: the
    // first pointers, as many as the count without that bit, name cells in
    // the content its header gives, and none of the rest does (they name
    // places in the unused space before it, where an earlier layout of the
    // page left pointers and cells that may read whole and in order), and
    // the content starts at the lowest of its cells.
    if (counted > 0 && counted <= cells && content >= h + headerSize + 2 * qsizetype(cells) && content <= m_usable)
        for (int bit = 15; bit >= 0; --bit) {
            const int fewer = cells & ~(1 << bit);
            if (fewer == cells || fewer == 0 || fewer >= counted) continue;
            bool split = true;
            qsizetype lowest = m_usable;
            for (int i = 0; i < counted && split; ++i) {
                const qsizetype cell = readU16(v, h + headerSize + 2 * qsizetype(i));
                split = (cell >= content && cell < m_usable) == (i < fewer);
                if (i < fewer) lowest = std::min(lowest, cell);
            }
            // The content starts at the lowest of those cells, as the
            // engine keeps it: else the content start is the damaged field.
            if (split && lowest == content) {
                counted = fewer;
                break;
            }
        }
    if (counted == 0) return SqlitePageKind::Other;
    if (cellsRead) *cellsRead = counted;
    return kind;
}

void SqlitePageReader::sortPages()
{
    m_kinds.assign(size_t(m_pageCount) + 1, SqlitePageKind::Other);
    m_cells.assign(size_t(m_pageCount) + 1, 0);
    for (quint32 p = 1; p <= m_pageCount; ++p) {
        int cells = 0;
        m_kinds[p] = readKind(p, &cells);
        m_cells[p] = quint16(cells);
    }
    for (quint32 p = 2; p <= m_pageCount; ++p) settleTableKind(p);
    // Page 1 is the schema's root, a table page: where its kind byte is
    // damaged (no kind, or one under which its cells do not read: a leaf's
    // byte with one bit flipped names an interior page), it is read as the
    // table kind under which they read whole.
    if (m_pageCount < 1) return;
    const auto readsWhole = [this](SqlitePageKind k) {
        int cells = 0;
        if (readKind(1, &cells, k) == SqlitePageKind::Other) return false;
        m_kinds[1] = k;
        m_cells[1] = quint16(cells);
        bool whole = true;
        if (k == SqlitePageKind::TableLeaf)
            for (int i = 0; i < cells && whole; ++i) {
                qint64 rowid = 0;
                SqliteFileRecord record;
                whole = tableCell(1, i, &rowid, &record) == SqliteCellRead::Read && record.size() == 5;
            }
        else
            for (const SqliteInteriorCell &c : interiorCells(1)) whole = whole && c.read && c.child >= 2 && c.child <= m_pageCount;
        return whole;
    };
    const SqlitePageKind byByte = m_kinds[1];
    const quint16 cellsByByte = m_cells[1];
    if ((byByte == SqlitePageKind::TableLeaf || byByte == SqlitePageKind::TableInterior) && readsWhole(byByte)) return;
    for (const SqlitePageKind k : {SqlitePageKind::TableLeaf, SqlitePageKind::TableInterior})
        if (k != byByte && readsWhole(k)) return;
    m_kinds[1] = byByte;
    m_cells[1] = cellsByByte;
}

// A table page's kind byte differs from the other table kind's in one bit
// (0x0D leaf, 0x05 interior). Where the byte's kind leaves the cells
// unreadable and the other kind reads every cell whole (an interior page's
// children all pages of the file, its keys rising; a leaf's records whole),
// the byte is the damaged place and the page is read as the other kind.
void SqlitePageReader::settleTableKind(quint32 number)
{
    const SqlitePageKind byByte = m_kinds[number];
    if (byByte != SqlitePageKind::TableLeaf && byByte != SqlitePageKind::TableInterior) return;
    const quint16 cellsByByte = m_cells[number];
    const auto interiorWhole = [&] {
        const QByteArrayView v = page(number);
        const quint32 rightMost = v.size() >= 12 ? readU32(v, 8) : 0;
        if (rightMost < 2 || rightMost > m_pageCount || rightMost == number) return false;
        const std::vector<SqliteInteriorCell> cells = interiorCells(number);
        std::optional<qint64> previous;
        for (size_t i = 0; i < cells.size(); ++i) {
            const SqliteInteriorCell &c = cells[i];
            if (!c.read || c.child < 2 || c.child > m_pageCount || c.child == number) return false;
            if (i + 1 == cells.size()) break;
            if (previous && c.key <= *previous) return false;
            previous = c.key;
        }
        return true;
    };
    const auto leafWhole = [&] {
        for (int i = 0; i < cellCount(number); ++i) {
            qint64 rowid = 0;
            SqliteFileRecord record;
            if (tableCell(number, i, &rowid, &record) != SqliteCellRead::Read) return false;
        }
        return true;
    };
    const auto readAs = [&](SqlitePageKind k) {
        int cells = 0;
        if (readKind(number, &cells, k) == SqlitePageKind::Other) return false;
        m_kinds[number] = k;
        m_cells[number] = quint16(cells);
        return true;
    };
    // The cheap test first: a leaf's first cell pointers read as an
    // interior page's right-most child name no page of the file.
    if (byByte == SqlitePageKind::TableLeaf) {
        if (!readAs(SqlitePageKind::TableInterior) || !interiorWhole()) {
            m_kinds[number] = byByte, m_cells[number] = cellsByByte;
            return;
        }
        m_kinds[number] = byByte, m_cells[number] = cellsByByte;
        if (leafWhole()) return;
        readAs(SqlitePageKind::TableInterior);
        return;
    }
    if (interiorWhole()) return;
    if (readAs(SqlitePageKind::TableLeaf) && cellCount(number) > 0 && leafWhole()) return;
    m_kinds[number] = byByte, m_cells[number] = cellsByByte;
}

qsizetype SqlitePageReader::cellAt(quint32 number, int cell) const
{
    if (cell < 0 || cell >= cellCount(number)) return -1;
    const QByteArrayView v = page(number);
    const qsizetype h = number == 1 ? 100 : 0;
    const qsizetype headerSize = isInteriorPage(m_kinds[number]) ? 12 : 8;
    const qsizetype pointer = h + headerSize + 2 * qsizetype(cell);
    if (pointer + 2 > v.size()) return -1;
    const qsizetype at = readU16(v, pointer);
    return at >= h + headerSize + 2 * qsizetype(cellCount(number)) && at < m_usable ? at : -1;
}

void SqlitePageReader::readFreelist(quint32 firstTrunk, quint32 expected)
{
    quint64 found = 0;
    const quint64 maxLeaves = quint64(m_usable / 4 - 2);
    m_freeLeaf.assign(size_t(m_pageCount) + 1, false);
    m_freeEntryAt.clear();
    // Page numbers past the file are those a cut took away: as far as the
    // header counts (its count read anyway where the magic string or the
    // change counter is damaged, while the file holds a quarter of it), or
    // lying together past the end, as the pages a cut took away lie.
    const quint32 counted = quint64(m_rawHeaderPages) <= 4 * quint64(m_pageCount) + 64 ? m_rawHeaderPages : 0;
    const quint32 lastPage = std::max({m_pageCount, m_headerPages, counted});
    std::vector<quint32> pastEnd;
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
        quint32 leaves = readU32(v, 4);
        // The last trunk holds as many leaves as the header's count of free
        // pages leaves for it: where its own count differs from that in one
        // bit and that many entries all name pages of the file, the bit is
        // the damaged one.
        if (readU32(v, 0) == 0 && expected > found + 1 && expected - found - 1 != leaves) {
            const quint64 want = expected - found - 1;
            const quint64 differs = want ^ leaves;
            const auto page = [&](quint64 i) {
                const quint32 leaf = readU32(v, 8 + 4 * qsizetype(i));
                return leaf >= 2 && leaf != trunk && leaf <= lastPage;
            };
            bool flipped = want <= maxLeaves && 8 + 4 * qsizetype(want) <= v.size() && (differs & (differs - 1)) == 0;
            for (quint64 i = 0; flipped && i < want; ++i) flipped = page(i);
            if (flipped) leaves = quint32(want);
        }
        if (leaves > maxLeaves || 8 + 4 * qsizetype(leaves) > v.size()) {
            m_freelistComplete = false;
            return;
        }
        // A page whose numbers are not nearly all pages of the file is no
        // trunk (a damaged pointer led to another page): none of them is
        // taken for free. On a trunk of many entries, one or two that name
        // no page (a flipped bit) are the damaged bytes: the others still
        // name freed pages, and the list is no longer complete.
        pastEnd.clear();
        std::set<quint32> damagedEntries;
        for (quint32 i = 0; i < leaves; ++i) {
            const quint32 leaf = readU32(v, 8 + 4 * qsizetype(i));
            if (leaf < 2 || leaf == trunk) damagedEntries.insert(i);
            else if (leaf > m_pageCount) pastEnd.push_back(leaf);
        }
        std::sort(pastEnd.begin(), pastEnd.end());
        quint32 farthest = lastPage;
        if (!pastEnd.empty() && pastEnd.back() > lastPage) farthest = std::max(lastPage, pagesTogetherPastEnd(pastEnd.begin(), pastEnd.end()).first);
        for (quint32 i = 0; i < leaves; ++i)
            if (readU32(v, 8 + 4 * qsizetype(i)) > farthest) damagedEntries.insert(i);
        const size_t tolerated = leaves >= 16 ? leaves / 16 : 0;
        if (damagedEntries.size() > tolerated) {
            m_freelistComplete = false;
            return;
        }
        if (!damagedEntries.empty()) m_freelistComplete = false;
        m_free[trunk] = true;
        ++found;
        for (quint32 i = 0; i < leaves; ++i) {
            if (damagedEntries.count(i)) continue;
            const quint32 leaf = readU32(v, 8 + 4 * qsizetype(i));
            named(leaf);
            if (leaf > m_pageCount) {
                m_freelistComplete = false;
                continue;
            }
            if (!m_free[leaf]) ++found;
            m_free[leaf] = true;
            m_freeLeaf[leaf] = true;
            m_freeEntryAt.emplace(leaf, std::make_pair(trunk, i));
            m_hasFreeLeaves = true;
        }
        trunk = readU32(v, 0);
    }
    if (found != expected) m_freelistComplete = false;
}

bool SqlitePageReader::freeEntryNeighbours(quint32 page, quint32 *before, quint32 *after) const
{
    const auto it = m_freeEntryAt.find(page);
    if (it == m_freeEntryAt.end()) return false;
    const auto [trunk, slot] = it->second;
    const QByteArrayView v = this->page(trunk);
    const quint32 leaves = readU32(v, 4);
    *before = slot > 0 ? readU32(v, 8 + 4 * qsizetype(slot - 1)) : 0;
    *after = slot + 1 < leaves ? readU32(v, 8 + 4 * qsizetype(slot + 1)) : 0;
    return true;
}

int SqlitePageReader::cellCount(quint32 number) const
{
    return number >= 1 && number <= m_pageCount ? m_cells[number] : 0;
}

bool SqlitePageReader::tableCellPayload(quint32 number, int cell, qint64 *rowid, qsizetype *start, quint64 *size) const
{
    if (kind(number) != SqlitePageKind::TableLeaf) return false;
    return tableCellPayloadAt(number, cellAt(number, cell), rowid, start, size);
}

bool SqlitePageReader::tableCellPayloadAt(quint32 number, qsizetype at, qint64 *rowid, qsizetype *start, quint64 *size) const
{
    if (at < 0) return false;
    const QByteArrayView v = page(number);
    const qsizetype end = std::min(v.size(), m_usable);
    quint64 key = 0;
    const int n1 = readVarint(v, at, end, size);
    const int n2 = n1 ? readVarint(v, at + n1, end, &key) : 0;
    if (n2 == 0) return false;
    *rowid = qint64(key);
    *start = at + n1 + n2;
    return true;
}

bool SqlitePageReader::tableRowid(quint32 number, int cell, qint64 *rowid) const
{
    qsizetype start = 0;
    quint64 size = 0;
    return tableCellPayload(number, cell, rowid, &start, &size);
}

void SqlitePageReader::followChains(quint32 leaf) const
{
    if (!m_hasFreeLeaves) return;
    QByteArray buffer;
    for (int i = 0; i < cellCount(leaf); ++i) {
        qint64 rowid = 0;
        qsizetype start = 0;
        quint64 size = 0;
        QByteArrayView bytes;
        if (tableCellPayload(leaf, i, &rowid, &start, &size) && qint64(size) > localPayload(size, true))
            payload(leaf, start, size, true, &buffer, &bytes);
    }
}

SqliteCellRead SqlitePageReader::tableCell(quint32 number, int cell, qint64 *rowid, SqliteFileRecord *record) const
{
    if (kind(number) != SqlitePageKind::TableLeaf) return SqliteCellRead::Unreadable;
    return tableCellAt(number, cellAt(number, cell), rowid, record);
}

SqliteCellRead SqlitePageReader::tableCellPastCount(quint32 number, int slot, qint64 *rowid, SqliteFileRecord *record) const
{
    if (kind(number) != SqlitePageKind::TableLeaf || slot < cellCount(number)) return SqliteCellRead::Unreadable;
    const QByteArrayView v = page(number);
    const qsizetype h = number == 1 ? 100 : 0;
    const qsizetype pointer = h + 8 + 2 * qsizetype(slot);
    if (h + 7 > v.size() || pointer + 2 > v.size()) return SqliteCellRead::Unreadable;
    // The pointer array ends before the content the header gives (0 there is 65536).
    const qsizetype contentStart = readU16(v, h + 5) == 0 ? 65536 : readU16(v, h + 5);
    if (pointer + 2 > contentStart) return SqliteCellRead::Unreadable;
    const qsizetype at = readU16(v, pointer);
    if (at < contentStart || at >= m_usable) return SqliteCellRead::Unreadable;
    return tableCellAt(number, at, rowid, record);
}

SqliteCellRead SqlitePageReader::tableCellOnPage(quint32 number, qsizetype at, qint64 *rowid, SqliteFileRecord *record) const
{
    const qsizetype h = number == 1 ? 100 : 0;
    if (number == 0 || number > m_pageCount || at < h + 8 || at >= std::min(page(number).size(), m_usable))
        return SqliteCellRead::Unreadable;
    return tableCellAt(number, at, rowid, record);
}

int SqlitePageReader::cellCountAsTableLeaf(quint32 number) const
{
    const QByteArrayView v = page(number);
    const qsizetype h = number == 1 ? 100 : 0;
    if (v.size() < h + 8 || std::popcount(quint8(quint8(v[h]) ^ quint8(SqlitePageKind::TableLeaf))) != 1) return 0;
    int cells = 0;
    return readKind(number, &cells, SqlitePageKind::TableLeaf) == SqlitePageKind::TableLeaf ? cells : 0;
}

SqliteCellRead SqlitePageReader::tableCellAsLeaf(quint32 number, int cell, qint64 *rowid, SqliteFileRecord *record) const
{
    const int count = cellCountAsTableLeaf(number);
    if (cell < 0 || cell >= count) return SqliteCellRead::Unreadable;
    const QByteArrayView v = page(number);
    const qsizetype h = number == 1 ? 100 : 0;
    const qsizetype pointer = h + 8 + 2 * qsizetype(cell);
    if (pointer + 2 > v.size()) return SqliteCellRead::Unreadable;
    const qsizetype at = readU16(v, pointer);
    if (at < pointer + 2 * qsizetype(count - cell) || at >= m_usable) return SqliteCellRead::Unreadable;
    return tableCellAt(number, at, rowid, record);
}

SqliteCellRead SqlitePageReader::tableCellAt(quint32 number, qsizetype at, qint64 *rowid, SqliteFileRecord *record) const
{
    qsizetype start = 0;
    quint64 size = 0;
    if (!tableCellPayloadAt(number, at, rowid, &start, &size)) return SqliteCellRead::Unreadable;
    QByteArray buffer;
    QByteArrayView bytes;
    bool zeros = false;
    if (!payload(number, start, size, true, &buffer, &bytes, &zeros) || !parseRecord(bytes, record, m_encoding))
        return SqliteCellRead::RowidOnly;
    return zeros ? SqliteCellRead::ReadOverZeros : SqliteCellRead::Read;
}

bool SqlitePageReader::tableCellTypes(quint32 number, int cell, std::vector<SqliteFileValue::Type> *types) const
{
    types->clear();
    qint64 rowid = 0;
    qsizetype start = 0;
    quint64 size = 0;
    if (!tableCellPayload(number, cell, &rowid, &start, &size)) return false;
    const QByteArrayView v = page(number);
    const qsizetype end = std::min(v.size(), m_usable);
    const qsizetype local = std::min<qsizetype>(localPayload(size, true), end - start);
    quint64 headerSize = 0;
    const int n = readVarint(v, start, start + local, &headerSize);
    // A header that runs onto overflow pages (a table of thousands of columns): the whole record.
    if (n == 0 || headerSize > size || qsizetype(headerSize) > local) {
        SqliteFileRecord record;
        const SqliteCellRead read = tableCell(number, cell, &rowid, &record);
        if ((read != SqliteCellRead::Read && read != SqliteCellRead::ReadOverZeros) || record.empty()) return false;
        for (const SqliteFileValue &value : record) types->push_back(value.type);
        return true;
    }
    static constexpr int kIntegerBytes[] = {0, 1, 2, 3, 4, 6, 8};
    quint64 body = 0;
    for (qsizetype i = start + n; i < start + qsizetype(headerSize);) {
        quint64 type = 0;
        const int k = readVarint(v, i, start + qsizetype(headerSize), &type);
        if (k == 0 || type == 10 || type == 11 || types->size() >= kMaxRecordValues) return false;
        i += k;
        if (type == 0) types->push_back(SqliteFileValue::Null);
        else if (type <= 6) types->push_back(SqliteFileValue::Integer), body += quint64(kIntegerBytes[type]);
        else if (type == 7) types->push_back(SqliteFileValue::Real), body += 8;
        else if (type <= 9) types->push_back(SqliteFileValue::Integer);
        else types->push_back(type % 2 == 0 ? SqliteFileValue::Blob : SqliteFileValue::Text), body += (type - 12) / 2;
        if (body > size) return false;
    }
    // A record fills its payload exactly.
    return headerSize + body == size;
}

qint64 SqlitePageReader::localPayload(quint64 size, bool tableLeaf) const
{
    // How much of a payload stays on its page: all of it up to X bytes;
    // else at least M, plus what leaves the overflow pages filled whole as
    // long as that does not pass X.
    const qint64 u = m_usable;
    const qint64 x = tableLeaf ? u - 35 : (u - 12) * 64 / 255 - 23;
    const qint64 m = (u - 12) * 32 / 255 - 23;
    if (size <= quint64(x)) return qint64(size);
    const qint64 k = m + qint64((size - quint64(m)) % quint64(u - 4));
    return k <= x ? k : m;
}

bool SqlitePageReader::payload(quint32 number, qsizetype offset, quint64 size, bool tableLeaf, QByteArray *buffer,
                               QByteArrayView *out, bool *zeros) const
{
    const qint64 u = m_usable;
    if (size > quint64(m_pageCount) * quint64(u)) return false;
    const qint64 local = localPayload(size, tableLeaf);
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
    std::vector<quint32> freed;
    while (remaining > 0) {
        named(next);
        if (next < 2 || next > m_pageCount || m_kinds[next] != SqlitePageKind::Other) return false;
        // A page the freelist names is free unless the chain reads whole through it.
        if (m_free[next]) {
            if (next >= m_freeLeaf.size() || !m_freeLeaf[next]) return false;
            freed.push_back(next);
        }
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
    if (!m_voting) m_freeChained.insert(freed.begin(), freed.end());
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

std::vector<qint64> SqlitePageReader::leafRowids(quint32 number) const
{
    std::vector<qint64> ids;
    const int cells = cellCount(number);
    ids.reserve(size_t(cells));
    for (int i = 0; i < cells; ++i)
        if (qint64 rowid = 0; tableRowid(number, i, &rowid)) ids.push_back(rowid);
    return ids;
}

std::vector<SqliteInteriorCell> SqlitePageReader::interiorCells(quint32 number) const
{
    std::vector<SqliteInteriorCell> cells;
    if (kind(number) != SqlitePageKind::TableInterior) return cells;
    const QByteArrayView v = page(number);
    const qsizetype h = number == 1 ? 100 : 0;
    const qsizetype end = std::min(v.size(), m_usable);
    const int count = cellCount(number);
    cells.reserve(size_t(count) + 1);
    for (int i = 0; i < count; ++i) {
        SqliteInteriorCell cell;
        const qsizetype at = cellAt(number, i);
        quint64 key = 0;
        if (at >= 0 && at + 4 <= end && readVarint(v, at + 4, end, &key) != 0) {
            cell.child = readU32(v, at);
            cell.key = qint64(key);
            cell.read = true;
        }
        cells.push_back(cell);
    }
    cells.push_back({readU32(v, h + 8), std::numeric_limits<qint64>::max(), true});
    return cells;
}

std::vector<bool> SqliteIdsInOrder(const std::vector<std::optional<qint64>> &ids)
{
    std::vector<bool> inOrder(ids.size(), false);
    std::vector<size_t> readable;
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i]) readable.push_back(i), inOrder[i] = true;
    std::optional<qint64> previous;
    bool rising = true;
    for (const size_t i : readable) {
        if (previous && *ids[i] <= *previous) rising = false;
        previous = ids[i];
    }
    if (rising) return inOrder;
    // The longest rising run ending at each id, and starting at each (the
    // ids reversed and turned over, ~x keeping every value's order).
    const auto runLengths = [](const std::vector<qint64> &values) {
        std::vector<qint64> tails;
        std::vector<int> lengths(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const auto it = std::lower_bound(tails.begin(), tails.end(), values[i]);
            lengths[i] = int(it - tails.begin()) + 1;
            if (it == tails.end()) tails.push_back(values[i]);
            else *it = values[i];
        }
        return lengths;
    };
    const size_t n = readable.size();
    std::vector<qint64> forward(n), backward(n);
    for (size_t k = 0; k < n; ++k) {
        forward[k] = *ids[readable[k]];
        backward[n - 1 - k] = ~forward[k];
    }
    const std::vector<int> ending = runLengths(forward), fromEnd = runLengths(backward);
    int longest = 0;
    for (size_t k = 0; k < n; ++k) longest = std::max(longest, ending[k]);
    // An id is on every longest run where it is on one and no other id on one takes its place in it.
    std::map<int, int> atPlace;
    const auto onARun = [&](size_t k) { return ending[k] + fromEnd[n - 1 - k] - 1 == longest; };
    for (size_t k = 0; k < n; ++k)
        if (onARun(k)) ++atPlace[ending[k]];
    for (size_t k = 0; k < n; ++k) inOrder[readable[k]] = onARun(k) && atPlace[ending[k]] == 1;
    return inOrder;
}

std::vector<bool> SqliteKeysInOrder(const std::vector<SqliteInteriorCell> &cells, const SqliteKeySpan &within)
{
    std::vector<std::optional<qint64>> keys;
    for (size_t i = 0; i + 1 < cells.size(); ++i)
        keys.push_back(cells[i].read && within.holds(cells[i].key) ? std::optional<qint64>(cells[i].key) : std::nullopt);
    return SqliteIdsInOrder(keys);
}

SqliteTableTree SqlitePageReader::tableTree(quint32 root, std::vector<bool> &reached, const SqliteWalkRules &rules,
                                            SqlitePointer rootPointer) const
{
    SqliteTableTree tree;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min(), highest = std::numeric_limits<qint64>::max();
    if (rules.replaced)
        if (const auto it = rules.replaced->find(rootPointer); it != rules.replaced->end()) root = it->second;
    TableWalk walk{reached, rules, tree, lowest};
    walkTable(root, rootPointer, {{lowest, highest}, {lowest, highest}, false}, 0, walk);
    return tree;
}

void SqlitePageReader::walkTable(quint32 number, SqlitePointer pointer, const KeyRange &range, int depth,
                                 TableWalk &walk) const
{
    named(number);
    SqliteTableTree &tree = walk.tree;
    const SqlitePageKind k = kind(number);
    const auto gap = [&] { tree.gaps.push_back({range.span, pointer, depth, tree.leaves.size()}); };
    const bool free = number >= 1 && number <= m_pageCount && m_free[number];
    if (depth > kMaxTreeDepth || (k != SqlitePageKind::TableLeaf && k != SqlitePageKind::TableInterior) ||
        (free && !walk.rules.tryFree && !(walk.rules.freeTaken && walk.rules.freeTaken->count(number))) ||
        (walk.rules.denied && walk.rules.denied->count(pointer)) ||
        (walk.rules.taken && (*walk.rules.taken)[number]))
        return gap();
    // A page this walk has taken already: where pages are listed, the pointer
    // that leads to it again is listed too, as the caller judges between them.
    const bool again = walk.reached[number];
    if (again && !walk.rules.recordVisits) return gap();
    // False where the page was taken before.
    const auto visited = [&](bool leaf, bool strict) {
        if (walk.rules.recordVisits)
            tree.visits.push_back({number, pointer, depth, leaf, strict, range.span, again, free});
        if (again) return gap(), false;
        walk.reached[number] = true;
        return true;
    };
    if (k == SqlitePageKind::TableLeaf) {
        // A leaf whose keys lie outside the range its parent gives it is no
        // leaf of this tree, unless its cells read in order, after every row
        // before them and within the keys one further out: then the one key
        // between is the damaged byte, and the intact leaf is believed over it.
        const std::vector<qint64> ids = leafRowids(number);
        const bool inRange =
            std::all_of(ids.begin(), ids.end(), [&](qint64 id) { return range.span.holds(id); });
        if (!inRange) {
            const bool inOrder = std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<qint64>()) == ids.end();
            if (!range.relaxable || !inOrder || ids.front() <= walk.lastRowid ||
                !range.wide.holds(ids.front()) || !range.wide.holds(ids.back()))
                return gap();
        }
        // Rows of another shape are another tree's: the pointer is the damaged byte.
        if (walk.rules.fits && walk.rules.fits(number) == 0) return gap();
        if (!visited(true, inRange)) return;
        tree.leaves.push_back(number);
        if (!ids.empty()) walk.lastRowid = std::max(walk.lastRowid, *std::max_element(ids.begin(), ids.end()));
        return;
    }
    // Each cell of an interior page is judged on its own: a key on no
    // longest rising run of the page's keys within the wider range, or a
    // cell that does not read, is the damaged byte and costs at most the
    // child it names; the other children are walked between the keys that
    // agree. A page most of whose keys lie outside is another tree's (or
    // another part's of this one).
    std::vector<SqliteInteriorCell> cells = interiorCells(number);
    const size_t n = cells.size();
    if (n == 0) return gap();
    const std::vector<bool> trusted = SqliteKeysInOrder(cells, range.wide);
    std::vector<size_t> good;
    for (size_t i = 0; i + 1 < n; ++i)
        if (trusted[i]) good.push_back(i);
    // Of a page of one key, that key damaged costs its child alone: the
    // right-most child still tells whether the page is the tree's.
    if (n > 2 && (good.empty() || good.size() * 2 < n - 1)) return gap();
    bool inRange = true;
    for (const size_t i : good) inRange = inRange && range.span.holds(cells[i].key);
    if (!inRange && (!range.relaxable || cells[good.front()].key <= walk.lastRowid)) return gap();
    if (!visited(false, inRange)) return;
    // The children's bounds: the keys that agree, between the page's own
    // range (or the wider one where a key lies outside it).
    const qint64 low = good.empty() || cells[good.front()].key > range.span.after ? range.span.after : range.wide.after;
    const qint64 high = good.empty() || cells[good.back()].key <= range.span.upTo ? range.span.upTo : range.wide.upTo;
    if (walk.rules.replaced)
        for (size_t i = 0; i < n; ++i)
            if (const auto it = walk.rules.replaced->find({number, int(i)}); it != walk.rules.replaced->end())
                cells[i].child = it->second, cells[i].read = true;
    std::vector<quint32> childPages;
    for (const SqliteInteriorCell &c : cells)
        if (c.read) childPages.push_back(c.child);
    std::sort(childPages.begin(), childPages.end());
    std::vector<qint64> first(n, 0), last(n, 0);
    std::vector<bool> added(n, false);
    for (size_t i = 0; i < n; ++i) {
        // The agreeing keys before and after the child: the one before it,
        // its own (or the next that agrees), and one further out each way.
        const auto after = std::lower_bound(good.begin(), good.end(), i), before = after;
        const bool hasBefore = before != good.begin(), hasAfter = after != good.end();
        const KeyRange childRange{
            .span = {.after = hasBefore ? cells[*(before - 1)].key : low, .upTo = hasAfter ? cells[*after].key : high},
            .wide = {.after = !hasBefore ? range.wide.after : before - 1 != good.begin() ? cells[*(before - 2)].key : low,
                     .upTo = !hasAfter ? range.wide.upTo : after + 1 != good.end() ? cells[*(after + 1)].key : high},
            .relaxable = cells[i].read && std::count(childPages.begin(), childPages.end(), cells[i].child) == 1,
        };
        const size_t leavesBefore = tree.leaves.size();
        const qint64 lastBefore = walk.lastRowid;
        walkTable(cells[i].read ? cells[i].child : 0, {number, int(i)}, childRange, depth + 1, walk);
        if (tree.leaves.size() > leavesBefore && walk.lastRowid != lastBefore) {
            added[i] = true;
            const std::vector<qint64> ids = leafRowids(tree.leaves[leavesBefore]);
            first[i] = ids.empty() ? walk.lastRowid : ids.front();
            last[i] = walk.lastRowid;
        }
    }
    // A key is a rowid the table held where it agrees with the leaves on
    // either side; one they contradict was read from damaged bytes.
    for (const size_t i : good) {
        const qint64 key = cells[i].key;
        if ((added[i] && last[i] > key) || (added[i + 1] && first[i + 1] <= key)) continue;
        tree.highestKey = std::max(tree.highestKey, key);
    }
}

SqliteIndexTree SqlitePageReader::indexTree(quint32 root, std::vector<bool> &reached, const SqliteIndexOrder &order) const
{
    SqliteIndexTree tree;
    IndexWalk walk{reached, order, tree, {}, -1};
    walkIndex(root, 0, walk);
    return tree;
}

namespace {

// The engine's order of value kinds: NULL, numbers, texts, blobs.
int indexValueRank(SqliteFileValue::Type type)
{
    switch (type) {
    case SqliteFileValue::Null: return 0;
    case SqliteFileValue::Integer:
    case SqliteFileValue::Real: return 1;
    case SqliteFileValue::Text: return 2;
    case SqliteFileValue::Blob: return 3;
    }
    return 4;
}

// Texts by their bytes with ASCII letters folded: quick, and only a first
// look (the collation decides where this finds them out of order).
int foldedBytesCompare(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return quint8(x) < quint8(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

} // namespace

bool SqlitePageReader::followsInIndex(const SqliteFileRecord &previous, const SqliteFileRecord &entry,
                                      const SqliteIndexOrder &order) const
{
    const size_t keys = std::min(previous.size(), entry.size());
    for (size_t i = 0; i < keys; ++i) {
        const SqliteFileValue &a = previous[i], &b = entry[i];
        // The rowid last: entries equal in every key value rise by it.
        if (i + 1 == keys) return a.type != SqliteFileValue::Integer || b.type != SqliteFileValue::Integer || a.integer < b.integer;
        const int ra = indexValueRank(a.type), rb = indexValueRank(b.type);
        if (ra != rb) return ra < rb;
        int c = 0;
        switch (a.type) {
        case SqliteFileValue::Null: break;
        case SqliteFileValue::Integer:
        case SqliteFileValue::Real: {
            const double x = a.type == SqliteFileValue::Integer ? double(a.integer) : a.real;
            const double y = b.type == SqliteFileValue::Integer ? double(b.integer) : b.real;
            if (a.type == SqliteFileValue::Integer && b.type == SqliteFileValue::Integer)
                c = a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
            else c = x < y ? -1 : x > y ? 1 : 0;
            break;
        }
        case SqliteFileValue::Text:
            c = m_encoding == 1 ? foldedBytesCompare(a.bytes, b.bytes) : 1;
            if (c > 0 && order.compareText) {
                const auto text = [this](const QByteArray &bytes) {
                    switch (m_encoding) {
                    case 2: return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
                    case 3: {
                        QByteArray swapped = bytes;
                        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
                        return QString::fromUtf16(reinterpret_cast<const char16_t *>(swapped.constData()), swapped.size() / 2);
                    }
                    default: return QString::fromUtf8(bytes);
                    }
                };
                c = order.compareText(text(a.bytes), text(b.bytes));
            } else if (c > 0) {
                c = a.bytes == b.bytes ? 0 : a.bytes < b.bytes ? -1 : 1;
            }
            break;
        case SqliteFileValue::Blob: c = a.bytes == b.bytes ? 0 : a.bytes < b.bytes ? -1 : 1; break;
        }
        if (c != 0) return c < 0;
    }
    return true;
}

void SqlitePageReader::walkIndex(quint32 number, int depth, IndexWalk &walk) const
{
    SqliteIndexTree &tree = walk.tree;
    named(number);
    const SqlitePageKind k = kind(number);
    const bool indexPage = k == SqlitePageKind::IndexLeaf || k == SqlitePageKind::IndexInterior;
    if (indexPage && m_free[number] && !walk.reached[number] && depth <= kMaxTreeDepth) tree.reachesFree = true;
    if (depth > kMaxTreeDepth || !indexPage || walk.reached[number] || m_free[number]) {
        tree.complete = false;
        return;
    }
    walk.reached[number] = true;
    if (k == SqlitePageKind::IndexLeaf) {
        if (walk.leafDepth < 0) walk.leafDepth = depth;
        else if (walk.leafDepth != depth) tree.sound = false;
    }
    const QByteArrayView v = page(number);
    const qsizetype h = number == 1 ? 100 : 0;
    const qsizetype end = std::min(v.size(), m_usable);
    const int cells = cellCount(number);
    QByteArray buffer;
    SqliteFileRecord record;
    for (int i = 0; i < cells; ++i) {
        qsizetype at = cellAt(number, i);
        if (at < 0) {
            tree.complete = false;
            continue;
        }
        if (isInteriorPage(k)) {
            if (at + 4 > end) {
                tree.complete = false;
                continue;
            }
            walkIndex(readU32(v, at), depth + 1, walk);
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
        if (!walk.previous.empty() &&
            (record.size() != walk.previous.size() || !followsInIndex(walk.previous, record, walk.order)))
            tree.sound = false;
        if (tree.values == 0) tree.values = record.size();
        tree.rowids.push_back(record.back().integer);
        SqliteValueDigest digest;
        for (const SqliteFileValue &value : record) digest.add(value);
        tree.entries.push_back(digest.value());
        walk.previous = std::move(record);
        record = {};
    }
    if (isInteriorPage(k)) walkIndex(readU32(v, h + 8), depth + 1, walk);
}
