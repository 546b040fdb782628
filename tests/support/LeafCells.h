#pragma once
// Where the bytes of a row lie in a database file, for tests that change
// one value or one id of a row in place, as a torn write or a flipped bit
// does: the cell of a table leaf, its rowid and its record's values.

#include <QByteArray>
#include <QList>
#include <optional>

// A table leaf's cell; offsets count from the start of the file.
struct LeafCell {
    qint64 rowidAt = 0;
    int rowidLength = 0;
    qint64 recordAt = 0;
    qint64 payloadSize = 0;
    // The payload's bytes on the leaf itself: all of it unless it runs on overflow pages.
    qint64 localSize = 0;
};
// The cell of `rowid` on the table leaf `page` (numbered from 1).
std::optional<LeafCell> FindLeafCell(const QByteArray &file, int pageSize, int page, qint64 rowid);

// A value of a record that lies whole on the leaf: where, how long, and
// its serial type.
struct LeafValue {
    qint64 at = 0;
    qint64 length = 0;
    quint64 type = 0;
};
// Every value of a cell's record, in order, as far as they lie on the leaf.
QList<LeafValue> LocalValues(const QByteArray &file, const LeafCell &cell);

// A text value of a record that lies whole on the leaf: where and how long.
struct LeafText {
    qint64 at = 0;
    qint64 length = 0;
};
QList<LeafText> LocalTexts(const QByteArray &file, const LeafCell &cell);

// A varint as the file format writes it.
QByteArray SqliteVarint(quint64 value);
