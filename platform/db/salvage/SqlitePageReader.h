#pragma once
// A reader of the SQLite 3 database file format, written from the format's
// documentation, for what is left of a damaged file: the database header,
// the b-tree pages (table and index, interior and leaf) with their cells,
// varints and records, the overflow chains of long payloads, and the
// freelist. Nothing read is trusted: every page number, size and offset is
// checked against the file, no field of the header is taken without the
// pages agreeing, and what does not parse is refused, never guessed or
// filled up. Used by the salvage (LocalSalvage) only.

#include "LocalCompactResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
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

// What one cell of a table leaf gave. ReadOverZeros: the record reads, but
// an overflow page it runs through holds nothing but zeros, as a disk block
// that was lost reads back; its values may not be what was written.
enum class SqliteCellRead { Read, ReadOverZeros, RowidOnly, Unreadable };

// The layout of a file as its header gives it.
struct SqliteFileLayout {
    qsizetype pageSize = 0; // 512 to 65536; 0: unknown
    int reserved = -1;      // bytes unused at the end of each page; -1: unknown
    int encoding = 0;       // 1 UTF-8, 2 UTF-16le, 3 UTF-16be; 0: unknown
};

// A pointer to a b-tree page: the interior page holding it and which of its
// children it names (the right-most child last). A tree's root number has
// no page: parent 0, and the tree's own number as its slot.
struct SqlitePointer {
    quint32 parent = 0;
    int slot = 0;
    friend bool operator==(const SqlitePointer &a, const SqlitePointer &b) { return a.parent == b.parent && a.slot == b.slot; }
    friend bool operator<(const SqlitePointer &a, const SqlitePointer &b)
    {
        return a.parent != b.parent ? a.parent < b.parent : a.slot < b.slot;
    }
};

// A range of rowids: those in (after, upTo]; the keys a page's parent gives it.
struct SqliteKeySpan {
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 upTo = std::numeric_limits<qint64>::max();
    bool holds(qint64 id) const { return id > after && id <= upTo; }
    // The ids strictly between two.
    static SqliteKeySpan between(qint64 after, qint64 before)
    {
        return {after, before == std::numeric_limits<qint64>::min() ? before : before - 1};
    }
};

// One cell of a table interior page: the child it names and the key after
// it (the right-most child's is the largest qint64). Not read: its pointer
// names no place a cell can lie, or its key does not read.
struct SqliteInteriorCell {
    quint32 child = 0;
    qint64 key = 0;
    bool read = false;
};

// For each id of a page's cells (nullopt: it did not read) whether it lies
// in the page's order: on every longest rising run of the ids that read. An
// id read from damaged bytes falls out of it and takes no neighbour with it;
// of two ids that contradict each other (two runs as long), neither is trusted.
std::vector<bool> SqliteIdsInOrder(const std::vector<std::optional<qint64>> &ids);
// The same of an interior page's keys (the right-most child's left out),
// a key outside `within` taken as one that did not read.
std::vector<bool> SqliteKeysInOrder(const std::vector<SqliteInteriorCell> &cells, const SqliteKeySpan &within);

// A page a walk took, and the pointer that named it.
struct SqliteTreeVisit {
    quint32 page = 0;
    SqlitePointer pointer;
    int depth = 0; // the root's is 0
    bool leaf = false;
    // Its ids (keys) lie within the span its parent gives it; else only
    // within the keys one further out, where the key between is damaged.
    bool strict = true;
    SqliteKeySpan span;
    // The walk had taken the page before, through another of its pointers:
    // this one led to it again (and the walk went no further).
    bool again = false;
    // The freelist names the page.
    bool free = false;
};

// A table b-tree as far as it can be walked down from its root.
struct SqliteTableTree {
    // The leaves reached, in key order.
    std::vector<quint32> leaves;
    // The highest key of its interior pages that agrees with the keys beside
    // it and the leaves on either side: a rowid the table once held.
    qint64 highestKey = 0;
    // Key ranges whose pages could not be read or were not believed: the
    // rowids the pointer that named the page gave it, the pointer and its depth.
    struct Gap {
        SqliteKeySpan span;
        SqlitePointer pointer;
        int depth = 0;
        // How many of the leaves lie before it.
        size_t leavesBefore = 0;
    };
    std::vector<Gap> gaps;
    // Every page taken, where the walk was asked to tell them.
    std::vector<SqliteTreeVisit> visits;
};

// How a walk judges the pages its pointers name, beyond their kind and keys.
struct SqliteWalkRules {
    // Whether a leaf's rows can be the tree's: 0 not, else how well they
    // fit, the higher the better (the caller ranks by it). Unset: all can.
    std::function<int(quint32 leaf)> fits;
    // Pointers shown to be damaged: the pages they name are not the tree's.
    const std::set<SqlitePointer> *denied = nullptr;
    // Pointers shown to be damaged, with the page evidence shows each names.
    const std::map<SqlitePointer, quint32> *replaced = nullptr;
    // The walk lists every page it takes (SqliteTableTree::visits), and
    // every page one of its pointers leads to again, as a gap.
    bool recordVisits = false;
    // Pages other walks have taken for good: never entered.
    const std::vector<bool> *taken = nullptr;
    // The freelist is the least trusted map: a page it names is entered
    // where the walk tries every page (`tryFree`, its visits marked free)
    // or the caller has found the freelist's entry damaged (`freeTaken`).
    bool tryFree = false;
    const std::set<quint32> *freeTaken = nullptr;
};

// An index b-tree as far as it can be walked: the rowids its entries name
// (the last value of each key), and whether every page of it was read.
struct SqliteIndexTree {
    std::vector<qint64> rowids;
    // The digest of each entry's values, the rowid included (SqliteValueDigest).
    std::vector<quint64> entries;
    bool complete = true;
    // Every page read holds entries of one index: each entry as many values
    // as the first, every leaf at one depth, the entries in key order as
    // the walk meets them (a pointer that names another index's page, or a
    // root number that names a page below the root, breaks one of these).
    bool sound = true;
    // How many values each entry holds (its key's and the rowid).
    size_t values = 0;
    // A pointer of the index names an index page the freelist names too:
    // one of the two is damaged, and the freelist is the less trusted.
    bool reachesFree = false;
};

// How an index's entries are ordered: texts by `compareText` (the index's
// collation; unset: their bytes), all else as the engine orders values.
struct SqliteIndexOrder {
    std::function<int(const QString &a, const QString &b)> compareText;
};

// A digest of a sequence of values as records hold them: a number by its
// value (an integral REAL as the integer a record may store it as), a text
// or blob by its bytes.
class SqliteValueDigest {
public:
    void add(const SqliteFileValue &value);
    void addInteger(qint64 value);
    quint64 value() const { return m_hash; }

private:
    void mix(quint8 kind, const char *bytes, size_t size);
    quint64 m_hash = 1469598103934665603ull;
};

class SqlitePageReader {
public:
    SqlitePageReader();
    ~SqlitePageReader();
    SqlitePageReader(const SqlitePageReader &) = delete;
    SqlitePageReader &operator=(const SqlitePageReader &) = delete;

    // The layout the header of a sound file gives; unknown where it cannot be read.
    static SqliteFileLayout headerLayout(const QString &fileName);

    // Maps the file, finds its layout and sorts its pages. The header's page
    // size, reserved bytes and text encoding are each checked against the
    // pages: the page size and reserved bytes under which the most cells read
    // whole win, and where as many read under another layout, those of
    // `reference` (asked for only then: the layout of a sound file of the
    // same structure); the encoding in which the most texts read, the
    // header's where as many do. The page count, auto-vacuum and
    // freelist fields are taken only where the pages bear them out. False,
    // with the reason, when neither the magic string nor the pages show a
    // database.
    bool open(const QString &fileName, QString *error, const std::function<SqliteFileLayout()> &reference = {});

    // The pages of the file, a last partial one included (numbered from 1).
    quint32 pageCount() const { return m_pageCount; }
    // 1 UTF-8, 2 UTF-16le, 3 UTF-16be.
    int textEncoding() const { return m_encoding; }
    // A field of the header that the pages contradict or that no database
    // can have (the magic string, the page size, the reserved bytes, the
    // payload fractions, the format versions, the text encoding, auto-vacuum).
    bool headerDamaged() const { return m_headerFields != 0; }
    // Which fields, as LocalHeaderField bits.
    quint32 headerFieldsOverruled() const { return m_headerFields; }
    // The file's pages, the last padded to a whole page, under a header as
    // the pages show it: what the engine itself can check where the file's
    // own header stops it.
    QByteArray imageWithSoundHeader() const;

    // The kind of a page whose b-tree header and cell pointers are sound;
    // Other for every other page (overflow, freelist, damaged, past the end).
    SqlitePageKind kind(quint32 page) const { return page >= 1 && page <= m_pageCount ? m_kinds[page] : SqlitePageKind::Other; }
    // On the freelist as far as it can be read, a pointer-map page, the
    // lock-byte page, or past the header's page count (while nothing read
    // names a page there): no live data.
    bool isFree(quint32 page) const
    {
        return page >= 1 && page <= m_pageCount &&
               (m_free[page] || (m_headerPages && page > m_headerPages && m_highestNamed <= m_headerPages));
    }
    // Whether the freelist was read to its end and held as many pages as the header says.
    bool freelistComplete() const { return m_freelistComplete; }
    // The entries on either side of the trunk entry that names `page` as
    // free (0 where there is none on that side); false where no trunk
    // entry names it.
    bool freeEntryNeighbours(quint32 page, quint32 *before, quint32 *after) const;
    // An overflow page of a payload read whole so far.
    bool isChained(quint32 page) const { return page >= 1 && page <= m_pageCount && m_chained[page]; }
    // Follows the overflow chains of a live leaf's cells. A chain that reads
    // whole through a page the freelist names (a live cell's pointer, the
    // page's kind, the payload's length and the chain's end all agree) holds
    // that page: the freelist's entry for it is the damaged byte.
    void followChains(quint32 leaf) const;
    // The pages the freelist names that a chain read whole holds.
    const std::set<quint32> &freeChained() const { return m_freeChained; }
    // As far as the pages read so far show: the file holds every page its
    // header counts and every page named, whole.
    bool wholeFile() const;
    // The file ends early: its last page is cut short, or it has fewer pages
    // than the header counts and pages read so far name some of the missing.
    bool cut() const;
    // The whole pages the file holds.
    quint32 wholePages() const { return quint32(m_data.size() / m_pageSize); }
    // The pages a cut file should have: the header's count where it is
    // valid and no lower than the file's, else at least the file's own
    // (`exact` says which).
    quint32 pagesExpected(bool *exact) const;

    int cellCount(quint32 page) const;
    // One cell of a table leaf: its rowid and record, with the overflow chain
    // followed. RowidOnly when the rowid reads and the rest does not.
    SqliteCellRead tableCell(quint32 page, int cell, qint64 *rowid, SqliteFileRecord *record) const;
    // A cell of a table leaf whose pointer lies past the page's cell count,
    // in the slot `slot` (from the count on) of the pointer array, read as
    // tableCell does: what a count a flipped bit lowered cut off. Unreadable
    // where the slot reaches the page's content or names no place past the
    // pointer array.
    SqliteCellRead tableCellPastCount(quint32 page, int slot, qint64 *rowid, SqliteFileRecord *record) const;
    // A table leaf cell read at a place on its page (`at`, from the page's
    // start) that no pointer need name, as tableCell reads one: a cell whose
    // pointer a flipped bit changed still lies there.
    SqliteCellRead tableCellOnPage(quint32 page, qsizetype at, qint64 *rowid, SqliteFileRecord *record) const;
    // The bytes of a page the file holds (fewer than a page at a cut end).
    QByteArrayView pageBytes(quint32 page) const { return this->page(page); }
    // A page whose kind byte differs in one bit from a table leaf's, read as
    // one: its cell count (0 where it does not read so), and its cells.
    int cellCountAsTableLeaf(quint32 page) const;
    SqliteCellRead tableCellAsLeaf(quint32 page, int cell, qint64 *rowid, SqliteFileRecord *record) const;
    // Only the rowid of a table leaf's cell; false when even that does not read.
    bool tableRowid(quint32 page, int cell, qint64 *rowid) const;
    // The kinds of a table leaf cell's values, from its record's header alone
    // (the whole record only where that header runs onto overflow pages);
    // false when they do not read or do not fill the payload.
    bool tableCellTypes(quint32 page, int cell, std::vector<SqliteFileValue::Type> *types) const;
    // The rowids of a table leaf's cells that read, in cell order.
    std::vector<qint64> leafRowids(quint32 page) const;
    // The cells of a table interior page in cell order, the right-most
    // child last; empty for any other page.
    std::vector<SqliteInteriorCell> interiorCells(quint32 page) const;

    // Walks a table b-tree from its root. Pages marked in `reached` count as
    // another tree's and are not entered again; those taken are marked.
    // `root` is the pointer the root is named by (its number in the schema).
    SqliteTableTree tableTree(quint32 root, std::vector<bool> &reached, const SqliteWalkRules &rules = {},
                              SqlitePointer rootPointer = {}) const;
    SqliteIndexTree indexTree(quint32 root, std::vector<bool> &reached, const SqliteIndexOrder &order = {}) const;

private:
    // The bytes of a page that the file holds: fewer than a page at a cut end.
    QByteArrayView page(quint32 page) const;
    // A table leaf cell's rowid, and where its payload starts on the page
    // and how long it is; false when the cell's header does not read.
    bool tableCellPayload(quint32 page, int cell, qint64 *rowid, qsizetype *start, quint64 *size) const;
    bool tableCellPayloadAt(quint32 page, qsizetype at, qint64 *rowid, qsizetype *start, quint64 *size) const;
    SqliteCellRead tableCellAt(quint32 page, qsizetype at, qint64 *rowid, SqliteFileRecord *record) const;
    // The kind of a page and how many cells it holds (a count a flipped bit
    // raised ends at the first pointer that reads as zeros).
    // `assumed`: the kind to read it as, whatever its first byte says.
    SqlitePageKind readKind(quint32 page, int *cells = nullptr, SqlitePageKind assumed = SqlitePageKind::Other) const;
    // The kinds and cell counts of every page under the current geometry.
    void sortPages();
    void settleTableKind(quint32 number);
    // Where a cell lies on its page; -1 where its pointer names no place a
    // cell can lie (before the end of the pointer array, or past the
    // usable part of the page).
    qsizetype cellAt(quint32 page, int cell) const;
    // Takes a page size and reserved bytes: the pages to read by them.
    void setGeometry(qsizetype pageSize, int reserved);
    // The pages that parse as b-tree pages under the current geometry.
    quint64 btreePages() const;
    // The cells of b-tree pages that read whole under the current geometry:
    // table leaf records with their overflow chains, interior keys, index keys.
    quint64 cellsReadWhole() const;
    // The page size and reserved bytes under which the most cells read
    // whole; `tied` when another geometry reads as many.
    SqliteFileLayout voteGeometry(const SqliteFileLayout &header, const SqliteFileLayout &reference, bool *tied);
    // The encoding under which the most texts of the first table leaves read.
    int voteEncoding(int header, int reference) const;
    bool pointerMapsConfirmed() const;
    // Whether an interior page names `child` among its children.
    bool isChildOf(quint32 child, quint32 parent) const;
    void readFreelist(quint32 firstTrunk, quint32 expected);
    // How many bytes of a payload of `size` bytes lie on its own page.
    qint64 localPayload(quint64 size, bool tableLeaf) const;
    // The payload of a cell: `size` bytes from `offset` on, its overflow
    // chain followed; `zeros` is set when a page of the chain holds only zeros.
    bool payload(quint32 page, qsizetype offset, quint64 size, bool tableLeaf, QByteArray *buffer,
                 QByteArrayView *out, bool *zeros = nullptr) const;
    // A record; its texts checked against `encoding` (0: not checked).
    bool parseRecord(QByteArrayView payload, SqliteFileRecord *record, int encoding) const;
    // A page number a pointer read names, for telling a cut file.
    void named(quint32 page) const
    {
        if (m_voting) return;
        m_highestNamed = std::max(m_highestNamed, page);
        if (page > m_pageCount) m_namedPastEnd.insert(page);
    }
    // The pages past the file's end that pointers name and that lie together
    // with the others (a stray pointer names one far away): the highest, or 0.
    quint32 highestTrustedPastEnd() const;
    // How far apart pages past the end may lie to be taken together.
    quint32 togetherStep() const;
    // Of rising page numbers, those past the end lying together, each
    // within a step of the one before (the end first): the highest of them
    // (the end where none) and how many.
    template <typename Pages> std::pair<quint32, int> pagesTogetherPastEnd(Pages from, Pages to) const;
    // The same of the pages pointers read name.
    std::pair<quint32, int> namedTogetherPastEnd() const;
    // Whether the header's page count (valid by its fields) is borne out:
    // not past the file's end, or not far beyond what pointers name.
    bool headerCountBelieved() const;
    // What a table b-tree page is judged against: the key range its parent
    // gives it, `span`, and the wider one of the keys one further out on
    // either side, `wide`: a page whose ids read in order
    // within the wider range is kept whatever the one key between says,
    // unless another pointer names it with a range it fits (the caller's
    // rules settle that). `relaxable`: the parent names the page once (a page
    // named twice is a damaged child pointer, not a damaged key).
    struct KeyRange {
        SqliteKeySpan span, wide;
        bool relaxable;
    };
    struct TableWalk {
        std::vector<bool> &reached;
        const SqliteWalkRules &rules;
        SqliteTableTree &tree;
        qint64 lastRowid;
    };
    void walkTable(quint32 page, SqlitePointer pointer, const KeyRange &range, int depth, TableWalk &walk) const;
    struct IndexWalk {
        std::vector<bool> &reached;
        const SqliteIndexOrder &order;
        SqliteIndexTree &tree;
        SqliteFileRecord previous;
        int leafDepth = -1;
    };
    void walkIndex(quint32 page, int depth, IndexWalk &walk) const;
    // Whether an index entry follows `previous` in key order.
    bool followsInIndex(const SqliteFileRecord &previous, const SqliteFileRecord &entry, const SqliteIndexOrder &order) const;

    std::unique_ptr<QFile> m_file;
    QByteArrayView m_data;
    QByteArray m_copy; // the file's bytes where it cannot be mapped
    qsizetype m_pageSize = 0;
    qsizetype m_usable = 0;
    quint32 m_pageCount = 0;
    // The header's page count where it is valid, else 0; pages past it are
    // no part of the database as long as nothing read names one of them.
    quint32 m_headerPages = 0;
    // The header's page count whatever its other fields say; 0: no header.
    quint32 m_rawHeaderPages = 0;
    int m_encoding = 1;
    bool m_autoVacuum = false;
    std::vector<SqlitePageKind> m_kinds;
    std::vector<quint16> m_cells;
    std::vector<bool> m_free;
    mutable std::vector<bool> m_chained;
    // The freelist's leaf entries, which a live chain outweighs.
    std::vector<bool> m_freeLeaf;
    // Where each leaf entry lies: its trunk and place there.
    std::map<quint32, std::pair<quint32, quint32>> m_freeEntryAt;
    bool m_hasFreeLeaves = false;
    mutable std::set<quint32> m_freeChained;
    mutable quint32 m_highestNamed = 0;
    mutable std::set<quint32> m_namedPastEnd;
    // While the geometry is voted on: the pointers read name nothing.
    bool m_voting = false;
    quint32 m_headerFields = 0;
    bool m_freelistComplete = true;
};
