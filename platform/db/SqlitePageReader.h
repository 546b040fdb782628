#pragma once
// A reader of the SQLite 3 database file format, written from the format's
// documentation, for what is left of a damaged file: the database header,
// the b-tree pages (table and index, interior and leaf) with their cells,
// varints and records, the overflow chains of long payloads, and the
// freelist. Nothing read is trusted: every page number, size and offset is
// checked against the file, and what does not parse is refused, never
// guessed or filled up. Used by the salvage (LocalSalvage) only.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

class QFile;

// One value of a record as the file stores it; a text stays in the file's
// encoding.
struct SqliteFileValue {
    enum Type : quint8 { Null, Integer, Real, Text, Blob };
    Type type = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};
using SqliteFileRecord = std::vector<SqliteFileValue>;

// The b-tree page types of the format, by their first header byte.
enum class SqlitePageKind : quint8 { Other = 0, IndexInterior = 2, TableInterior = 5, IndexLeaf = 10, TableLeaf = 13 };

// What one cell of a table leaf gave.
enum class SqliteCellRead { Read, RowidOnly, Unreadable };

// A table b-tree as far as it can be walked down from its root.
struct SqliteTableTree {
    // The leaves reached, in key order.
    std::vector<quint32> leaves;
    // Key ranges whose pages could not be read: rowids in (after, upTo].
    struct Gap {
        qint64 after;
        qint64 upTo;
    };
    std::vector<Gap> gaps;
};

// An index b-tree as far as it can be walked: the rowids its entries name
// (the last value of each key), and whether every page of it was read.
struct SqliteIndexTree {
    std::vector<qint64> rowids;
    bool complete = true;
};

class SqlitePageReader {
public:
    SqlitePageReader();
    ~SqlitePageReader();
    SqlitePageReader(const SqlitePageReader &) = delete;
    SqlitePageReader &operator=(const SqlitePageReader &) = delete;

    // Maps the file, reads its header and sorts its pages. False, with the
    // reason, when the file has no readable database header.
    bool open(const QString &fileName, QString *error);

    // The pages of the file, a last partial one included (numbered from 1).
    quint32 pageCount() const { return m_pageCount; }
    // 1 UTF-8, 2 UTF-16le, 3 UTF-16be.
    int textEncoding() const { return m_encoding; }

    // The kind of a page whose b-tree header and cell pointers are sound;
    // Other for every other page (overflow, freelist, damaged, past the end).
    SqlitePageKind kind(quint32 page) const { return page >= 1 && page <= m_pageCount ? m_kinds[page] : SqlitePageKind::Other; }
    // On the freelist as far as it can be read, a pointer-map page or the lock-byte page: no live data.
    bool isFree(quint32 page) const { return page >= 1 && page <= m_pageCount && m_free[page]; }
    // Whether the freelist was read to its end and held as many pages as the header says.
    bool freelistComplete() const { return m_freelistComplete; }
    // An overflow page of a payload read whole so far.
    bool isChained(quint32 page) const { return page >= 1 && page <= m_pageCount && m_chained[page]; }
    // The file holds every page its header counts, whole, and no more.
    bool wholeFile() const { return m_wholeFile; }

    int cellCount(quint32 page) const;
    // One cell of a table leaf: its rowid and record, with the overflow chain
    // followed. RowidOnly when the rowid reads and the rest does not.
    SqliteCellRead tableCell(quint32 page, int cell, qint64 *rowid, SqliteFileRecord *record) const;
    // Only the rowid of a table leaf's cell; false when even that does not read.
    bool tableRowid(quint32 page, int cell, qint64 *rowid) const;

    // Walks a table b-tree from its root. Pages marked in `reached` count as
    // another tree's and are not entered again; those taken are marked.
    SqliteTableTree tableTree(quint32 root, std::vector<bool> &reached) const;
    SqliteIndexTree indexTree(quint32 root, std::vector<bool> &reached) const;

private:
    // The bytes of a page that the file holds: fewer than a page at a cut end.
    QByteArrayView page(quint32 page) const;
    SqlitePageKind readKind(quint32 page) const;
    void readFreelist(quint32 firstTrunk, quint32 expected);
    // The payload of a cell: `size` bytes from `offset` on, its overflow chain followed.
    bool payload(quint32 page, qsizetype offset, quint64 size, bool tableLeaf, QByteArray *buffer,
                 QByteArrayView *out) const;
    bool parseRecord(QByteArrayView payload, SqliteFileRecord *record) const;
    void walkTable(quint32 page, qint64 after, qint64 upTo, int depth, std::vector<bool> &reached,
                   SqliteTableTree &tree) const;
    void walkIndex(quint32 page, int depth, std::vector<bool> &reached, SqliteIndexTree &tree) const;

    std::unique_ptr<QFile> m_file;
    QByteArrayView m_data;
    QByteArray m_copy; // the file's bytes where it cannot be mapped
    qsizetype m_pageSize = 0;
    qsizetype m_usable = 0;
    quint32 m_pageCount = 0;
    int m_encoding = 1;
    std::vector<SqlitePageKind> m_kinds;
    std::vector<bool> m_free;
    mutable std::vector<bool> m_chained;
    bool m_freelistComplete = true;
    bool m_wholeFile = false;
};
