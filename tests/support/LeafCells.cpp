/*
 * Locates a row's cell in the raw bytes of an SQLite table leaf and walks its record to give the
 * file offsets of its values. The cell found feeds the value walk, whose result the text list
 * filters. A separate function encodes varints.
 */
#include "LeafCells.h"

namespace {

quint32 leafU16(const QByteArray &b, qint64 at) { return quint32(quint8(b[at])) << 8 | quint8(b[at + 1]); }

// A varint at `at`: its value and length (0 when it runs past the end).
int leafVarint(const QByteArray &b, qint64 at, quint64 *value)
{
    quint64 x = 0;
    // Eight bytes give 7 bits each and a ninth gives all 8: the bytes 81 00 read as 1 << 7 | 0 =
    // 128.
    for (int i = 0; i < 9 && at + i < b.size(); ++i) {
        const quint8 c = quint8(b[at + i]);
        if (i == 8) {
            *value = x << 8 | c;
            return 9;
        }
        x = x << 7 | (c & 0x7f);
        if (!(c & 0x80)) {
            *value = x;
            return i + 1;
        }
    }
    return 0;
}

} // namespace

std::optional<LeafCell> FindLeafCell(const QByteArray &file, int pageSize, int page, qint64 rowid)
{
    const qint64 base = qint64(page - 1) * pageSize;
    const qint64 header = base + (page == 1 ? 100 : 0);
    if (header + 8 > file.size() || quint8(file[header]) != 13) return std::nullopt;
    const int cells = int(leafU16(file, header + 3));
    for (int i = 0; i < cells; ++i) {
        // Cell pointers count from the page's start, not from its header, so page 1 adds no 100
        // here.
        const qint64 cellAt = base + leafU16(file, header + 8 + 2 * i);
        quint64 size = 0, id = 0;
        const int n1 = leafVarint(file, cellAt, &size);
        const int n2 = n1 ? leafVarint(file, cellAt + n1, &id) : 0;
        if (!n2 || qint64(id) != rowid) continue;
        LeafCell cell;
        cell.rowidAt = cellAt + n1;
        cell.rowidLength = n2;
        cell.recordAt = cellAt + n1 + n2;
        cell.payloadSize = qint64(size);
        // The local part of a table leaf's payload, as the format gives it.
        const qint64 u = pageSize, x = u - 35, m = (u - 12) * 32 / 255 - 23;
        // With 4096-byte pages x is 4061 and m is 489: a payload of 5000 gives k = 489 + 4511 %
        // 4092 = 908 local bytes, and the rest overflows.
        const qint64 k = m + (cell.payloadSize - m) % (u - 4);
        cell.localSize = cell.payloadSize <= x ? cell.payloadSize : k <= x ? k : m;
        return cell;
    }
    return std::nullopt;
}

QList<LeafValue> LocalValues(const QByteArray &file, const LeafCell &cell)
{
    QList<LeafValue> values;
    quint64 headerSize = 0;
    const int n = leafVarint(file, cell.recordAt, &headerSize);
    qint64 typeAt = cell.recordAt + n;
    qint64 valueAt = cell.recordAt + qint64(headerSize);
    while (n && typeAt < cell.recordAt + qint64(headerSize)) {
        quint64 type = 0;
        const int t = leafVarint(file, typeAt, &type);
        if (!t) break;
        typeAt += t;
        static const int kFixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
        // Even types from 12 are blobs, odd ones from 13 texts: type 23 is a text of (23 - 12 - 1)
        // / 2 = 5 bytes.
        const qint64 length = type < 10 ? kFixed[type] : type >= 12 ? qint64(type - 12 - (type & 1)) / 2 : 0;
        // Values follow one another, so the first that runs past the local part ends the walk.
        if (valueAt + length > cell.recordAt + cell.localSize) break;
        values.append({valueAt, length, type});
        valueAt += length;
    }
    return values;
}

QList<LeafText> LocalTexts(const QByteArray &file, const LeafCell &cell)
{
    QList<LeafText> texts;
    for (const LeafValue &v : LocalValues(file, cell))
        if (v.type >= 13 && v.type % 2 == 1) texts.append({v.at, v.length});
    return texts;
}

QByteArray SqliteVarint(quint64 value)
{
    if (value > 0x00ffffffffffffffull) {
        QByteArray out(9, '\0');
        out[8] = char(value & 0xff);
        value >>= 8;
        for (int i = 7; i >= 0; --i, value >>= 7) out[i] = char((value & 0x7f) | 0x80);
        return out;
    }
    QByteArray out;
    out.prepend(char(value & 0x7f));
    // Groups of 7 bits go in front, lowest first: 300 leaves 2C as the last byte and 82 before it.
    for (value >>= 7; value; value >>= 7) out.prepend(char((value & 0x7f) | 0x80));
    return out;
}
