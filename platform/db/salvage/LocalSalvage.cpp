#include "LocalSalvage.h"

#include "JetCollator.h"
#include "JetFunctions.h"
#include "LocalSalvageSchema.h"
#include "LocalUntypedTables.h"
#include "LocalSalvageTrees.h"
#include "SalvagePageOwners.h"
#include "SqliteConnection.h"
#include "SqliteError.h"
#include "SqlitePageReader.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <unordered_map>
#include <unordered_set>

// How the salvage reads a damaged file. The library the program links has
// no recovery of its own, so the file's pages are read by SqlitePageReader.
// The copy's tables are the program's (LocalSalvageSchema): the file's
// schema gives only where each table's tree starts. Each tree is walked
// down from its root, each page taken by the one pointer it agrees with
// (LocalSalvageTrees); below a damaged interior page lies a gap, a range of
// rowids whose leaves the walk cannot reach. A table leaf that no tree
// reaches and that is not on the freelist (an "orphan") holds rows cut off
// by such a gap or by a lost root: it is given to the one table that has a
// gap its rowids fit, whose columns its records fit (count and value
// types), none of whose rows it repeats, and whose complete index, where it
// has one, names its rows. A page that fits no table, or several equally,
// is left out. So the rows of a freed page are never brought back: the
// freelist names the pages SQLite freed, a table whose tree is whole takes
// no orphans, and one whose tree has a gap takes only rows that fit the gap
// and are not already kept. Whatever of a row does not read (its cell,
// record or overflow chain) is a lost row, never a row filled up with nulls.
//
// The account counts the rows the file shows existed: the rowids of cells
// that could not be read or that the rebuilt table refused (where the rowid
// lies in its page's order; one out of it was read from changed bytes), the
// cells whose id is unknown, and the rows an index names where the tree
// could not be read, each counted once. An index entry the table's pages
// read whole contradict counts nothing. It is exact when the table's tree
// was read whole or an index of it was; else more may be gone, and in a
// cut file how many is unknown.

namespace {

// The highest id the program reads as itself (its ids are 32-bit): a
// higher one in the file was read from damaged bytes.
constexpr qint64 kHighestSalvageId = 2147483647;

// The highest of the ids the program can have given, 0 for none.
qint64 highestGivenId(std::initializer_list<qint64> ids)
{
    qint64 highest = 0;
    for (const qint64 id : ids)
        if (id <= kHighestSalvageId) highest = std::max(highest, id);
    return highest;
}

QString salvageName(const QString &name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; }

// Reports each percentage once, rising.
class SalvageProgress {
public:
    explicit SalvageProgress(const std::function<void(int)> &report) : m_report(report) {}
    void operator()(int percent)
    {
        if (!m_report || percent <= m_last) return;
        m_last = percent;
        m_report(percent);
    }

private:
    const std::function<void(int)> &m_report;
    int m_last = -1;
};

// The pages the engine's integrity check of an open file names as damaged;
// a page it finds no tree uses is not damaged. None when the check could
// not run: that is no finding. (A check that names pages and then stops, as
// it does where it compares an index with a damaged table, has checked
// every tree's pages first.)
struct SalvagePagesNamed {
    std::unordered_set<quint32> pages;
    // Pages named only as reached twice (by a tree and the freelist, or by
    // two pointers): their own bytes are not what the check found wrong.
    // With each, the other pages its lines name (the page whose pointer
    // reached it again).
    std::unordered_map<quint32, std::vector<quint32>> twice;
};
using SalvageFindings = std::optional<SalvagePagesNamed>;
SalvageFindings pagesTheCheckNames(sqlite3 *db)
{
    SalvagePagesNamed named;
    std::unordered_set<quint32> &pages = named.pages;
    // A schema that does not parse whole still lets the check run.
    sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    // Without its schema the check knows no tree to check.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) return std::nullopt;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(10000)", -1, &st, nullptr) != SQLITE_OK) return std::nullopt;
    static const QRegularExpression pageNumber(QStringLiteral("\\bpage (\\d+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression referencedTwice(QStringLiteral("2nd reference to page (\\d+)"),
                                                    QRegularExpression::CaseInsensitiveOption);
    int rc = SQLITE_ROW;
    bool found = false;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        found = true;
        // The b-tree findings come as one row, a line each: only the lines
        // of unused pages are left out, never the row.
        const QString row = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        for (const QStringView finding : QStringView(row).split(u'\n')) {
            if (finding.contains(QLatin1String("never used"))) continue;
            const QRegularExpressionMatch again = referencedTwice.match(finding);
            std::vector<quint32> others;
            for (auto it = pageNumber.globalMatch(finding); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (!again.hasMatch()) pages.insert(m.captured(1).toUInt());
                else if (m.capturedStart(1) != again.capturedStart(1)) others.push_back(m.captured(1).toUInt());
            }
            if (again.hasMatch()) {
                std::vector<quint32> &with = named.twice[again.captured(1).toUInt()];
                with.insert(with.end(), others.begin(), others.end());
            }
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && !found) return std::nullopt;
    return named;
}

// The pages the engine's integrity check names as damaged. Opening the file
// for writing first rolls back the journal of an interrupted transaction, so
// the pages read are committed ones.
SalvageFindings integrityFindings(const QString &source)
{
    SalvageFindings pages;
    JetCollator collator;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(source.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // The collation of text indexes, for checking their order.
        RegisterJetFunctions(db, &collator);
        pages = pagesTheCheckNames(db);
    }
    sqlite3_close_v2(db);
    return pages;
}

// The same for the file's pages under a header the salvage mended: the
// engine checks what its own header would have hidden or misread.
SalvageFindings integrityFindingsOfImage(QByteArray &image)
{
    SalvageFindings pages;
    JetCollator collator;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_deserialize(db, "main", reinterpret_cast<unsigned char *>(image.data()), image.size(), image.size(),
                            SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
        RegisterJetFunctions(db, &collator);
        pages = pagesTheCheckNames(db);
    }
    sqlite3_close_v2(db);
    return pages;
}

// Whether the ids of a leaf's cells rise, as the engine's check requires.
bool salvageIdsRise(const std::vector<std::optional<qint64>> &ids)
{
    std::optional<qint64> previous;
    for (const std::optional<qint64> &id : ids) {
        if (!id) continue;
        if (previous && *id <= *previous) return false;
        previous = id;
    }
    return true;
}

// Whether a record holds a text with the NUL character, which no text the
// program writes has.
bool salvageHasNul(const SqliteFileRecord &record, int encoding)
{
    for (const SqliteFileValue &v : record) {
        if (v.type != SqliteFileValue::Text) continue;
        if (encoding == 1) {
            if (v.bytes.contains('\0')) return true;
            continue;
        }
        for (qsizetype i = 0; i + 1 < v.bytes.size(); i += 2)
            if (v.bytes[i] == 0 && v.bytes[i + 1] == 0) return true;
    }
    return false;
}

// The ids the cells in a page's order show on either side of cell `i`,
// which its own id lies strictly between, open at a page's end.
SqliteKeySpan salvageIdsAround(const std::vector<std::optional<qint64>> &ids, const std::vector<bool> &inOrder, int i)
{
    qint64 after = std::numeric_limits<qint64>::min(), before = std::numeric_limits<qint64>::max();
    for (int j = i - 1; j >= 0; --j)
        if (inOrder[size_t(j)]) {
            after = *ids[size_t(j)];
            break;
        }
    for (size_t j = size_t(i) + 1; j < ids.size(); ++j)
        if (inOrder[j]) {
            before = *ids[j];
            break;
        }
    return SqliteKeySpan::between(after, before);
}

// SQLite's rules for the affinity of a declared column type.
enum class SalvageAffinity { Integer, Text, Blob, Real, Numeric };

SalvageAffinity affinityOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT"))) return SalvageAffinity::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return SalvageAffinity::Text;
    if (t.contains(QLatin1String("BLOB")) || t.isEmpty()) return SalvageAffinity::Blob;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return SalvageAffinity::Real;
    return SalvageAffinity::Numeric;
}

// How a value's storage class fits a column of that affinity: 2 as the
// engine stores a value there, 1 a text in a numeric column (the engine
// keeps a text that is no number as written: '' or '12,5' in a CURRENCY
// column), 0 a number in a text column, which the engine makes a text.
int salvageClassFit(SqliteFileValue::Type type, SalvageAffinity a)
{
    switch (type) {
    case SqliteFileValue::Null:
    case SqliteFileValue::Blob: return 2;
    case SqliteFileValue::Text: return a == SalvageAffinity::Text || a == SalvageAffinity::Blob ? 2 : 1;
    case SqliteFileValue::Integer:
    case SqliteFileValue::Real: return a == SalvageAffinity::Text ? 0 : 2;
    }
    return 0;
}

// The readable rows of the leaves no tree reached that belong together:
// one leaf, or the leaves of a subtree cut off above (an intact interior
// page no believed pointer reaches), which go to one table as a whole.
struct SalvageOrphan {
    std::vector<quint32> pages;
    std::vector<std::pair<qint64, SqliteFileRecord>> rows;
};

struct SalvageTable {
    QString name;
    quint32 root = 0; // 0: no root known (its schema entry lost, or its root number names none of its pages)
    bool entryInFile = false;
    // A table the program does not define, kept from the file's own entry.
    bool notInProgram = false;
    bool created = false;
    bool autoNumbered = false;
    bool withRowid = true;
    QStringList columnNames;
    std::vector<SalvageAffinity> columns;
    // Of each column, whether the copy's definition says NOT NULL without a default.
    std::vector<bool> notNull, noDefault;
    // Columns the program does not define, kept from the file's entry.
    QStringList columnsNotInProgram;
    // NOT NULL columns the copy's definition let NULL stand in, as rows of the file held it.
    QStringList nullsAgainstNotNull;
    // Columns whose values the copy's declaration stored in another class than the file's rows held them.
    QStringList columnsConverted;
    int alias = -1; // the column that is the rowid
    // The column of each stored value where the file orders them otherwise (SalvageTablePlan).
    std::vector<int> columnOfValue;
    // No entry tells its columns: a row may hold values past them (SalvageTablePlan::columnsUnknown).
    bool columnsUnknown = false;
    // Every table of the copy, this one among them.
    const std::vector<SalvageTable> *tables = nullptr;
    SqliteTableTree tree;
    // Another tree claimed one of its pages as well as it did: some rows may be nobody's.
    bool ambiguous = false;
    // Its tree was walked from the root its schema entry names.
    bool rootFromEntry = false;
    // A table leaf no tree reached and no table took holds rows of its shape:
    // some may be the table's.
    bool strays = false;
    std::vector<quint32> orphans;
    // The rowids on every page taken for the table.
    std::unordered_set<qint64> rowids;
    std::vector<SqliteIndexTree> indexes;
    const SqliteIndexTree *completeIndex = nullptr;
    // Of each index, whether it agrees with the table (judgeIndexes).
    std::vector<bool> indexAgrees;
    // The ids on leaves no tree reached and no table took whose rows have
    // the table's shape: an id the table's complete index names there is a
    // row of it lost.
    std::unordered_set<qint64> strayIds;
    // Of each index read, where its key's values lie in a stored record (-2: the rowid).
    std::vector<std::pair<const SqliteIndexTree *, std::vector<int>>> indexKeys;

    bool takesOrphans() const { return created && withRowid && !columns.empty(); }

    // Whether an index is evidence of the table's rows: it holds entries
    // of one index, and it agrees with the table's pages: read whole, it
    // names the rows read (all but a changed id or two), and, once the
    // orphan leaves are taken (`settled`), the ids it names are rows read,
    // but for those in the tree's gaps or on leaves no table took (again
    // but a changed id or two). One that does not (a root number or pointer
    // that names part of it, or another index) names no row doubtful,
    // counts none lost and gives the counter no id.
    bool agrees(const SqlitePageReader &file, const SqliteIndexTree &index, bool settled) const
    {
        if (!index.sound) return false;
        const qint64 tolerance = 2 + qint64(rowids.size()) / 1000;
        if (index.complete) {
            qint64 unnamed = 0;
            for (const qint64 id : rowids) unnamed += !std::binary_search(index.rowids.begin(), index.rowids.end(), id);
            if (unnamed > tolerance) return false;
        }
        if (!settled) return true;
        const std::vector<SqliteKeySpan> unread = unreadSpans(file);
        qint64 extra = 0;
        for (const qint64 id : index.rowids)
            extra += !rowids.count(id) && !strayIds.count(id) &&
                     std::none_of(unread.begin(), unread.end(), [id](const SqliteKeySpan &s) { return s.holds(id); });
        return extra <= tolerance;
    }
    // The index read whole that agrees with the table, where one does; with
    // `settled`, which of its indexes agree (indexAgrees).
    void judgeIndexes(const SqlitePageReader &file, bool settled)
    {
        completeIndex = nullptr;
        indexAgrees.assign(indexes.size(), false);
        for (size_t i = 0; i < indexes.size(); ++i) {
            if (!agrees(file, indexes[i], settled)) continue;
            indexAgrees[i] = true;
            if (indexes[i].complete) completeIndex = &indexes[i];
        }
    }

    // Whether another table of the copy has every column of a row of these kinds.
    bool anotherTablesShape(const std::vector<SqliteFileValue::Type> &types) const
    {
        return tables && std::any_of(tables->begin(), tables->end(), [&](const SalvageTable &o) {
                   return &o != this && o.created && o.withRowid && o.valueCount() == types.size() && o.rowFit(types) == 2;
               });
    }
    // How many values a stored row of the table has at most.
    size_t valueCount() const { return columnOfValue.empty() ? columns.size() : columnOfValue.size(); }
    // The column of a stored value; -1: none.
    int columnOf(size_t value) const
    {
        if (columnOfValue.empty()) return value < columns.size() ? int(value) : -1;
        return value < columnOfValue.size() ? columnOfValue[value] : -1;
    }
    // Whether values of these kinds can be a row of the table: 0 not (too
    // many, the rowid column not NULL), 1 where later columns are missing
    // (a row written before they were added) or, where no entry tells the
    // columns, values follow them (a user's columns, where no other table
    // has the row's shape), 2 where every column has its value. `classes`:
    // how the values' storage classes fit their columns, the least of
    // salvageClassFit.
    int rowFit(const std::vector<SqliteFileValue::Type> &types, int *classes = nullptr) const
    {
        if (types.empty() || (types.size() > valueCount() && (!columnsUnknown || anotherTablesShape(types)))) return 0;
        int least = 2;
        for (size_t i = 0; i < types.size(); ++i) {
            const int c = columnOf(i);
            if (c < 0) continue;
            if (c == alias) {
                if (types[i] != SqliteFileValue::Null) return 0;
            } else {
                least = std::min(least, salvageClassFit(types[i], columns[size_t(c)]));
            }
        }
        if (classes) *classes = least;
        return types.size() == valueCount() ? 2 : 1;
    }
    // Whether the rows of a leaf are the table's, by their shape: 0 where
    // as many rows do not fit as do (a cell or two garbled leave the rest).
    // A leaf a tree reaches is the table's whatever storage classes its
    // values have; they only rank it (1 to 6: every row with all the
    // columns above some without, then the least salvageClassFit of its rows)
    // where two trees' pointers name it. Of a leaf no tree reaches, where
    // `classesDecide`, a row with a number in a text column does not fit.
    int leafFit(const SqlitePageReader &file, quint32 page, bool classesDecide = false) const
    {
        if (!created || !withRowid || columns.empty()) return 0;
        std::vector<SqliteFileValue::Type> types;
        int fitting = 0, other = 0, least = 2;
        bool whole = true;
        for (int i = 0; i < file.cellCount(page); ++i) {
            if (!file.tableCellTypes(page, i, &types)) continue;
            int classes = 2;
            const int f = rowFit(types, &classes);
            const bool fits = f > 0 && (!classesDecide || classes > 0);
            ++(fits ? fitting : other);
            if (!fits) continue;
            whole = whole && f != 1;
            least = std::min(least, classes);
        }
        if (other > 0 && other >= fitting) return 0;
        return 1 + (whole ? 3 : 0) + least;
    }
    // Whether the complete index, where the table has one, names every row of a leaf.
    bool indexNames(const SqlitePageReader &file, quint32 page) const
    {
        if (!completeIndex) return true;
        const std::vector<qint64> ids = file.leafRowids(page);
        return std::all_of(ids.begin(), ids.end(), [this](qint64 id) {
            return std::binary_search(completeIndex->rowids.begin(), completeIndex->rowids.end(), id);
        });
    }
    // How many rows of a leaf an index of the table names with their values.
    int indexedRows(const SqlitePageReader &file, quint32 page) const
    {
        int named = 0;
        qint64 rowid = 0;
        SqliteFileRecord record;
        for (int i = 0; i < file.cellCount(page) && !indexKeys.empty(); ++i) {
            const SqliteCellRead read = file.tableCell(page, i, &rowid, &record);
            if (read != SqliteCellRead::Read && read != SqliteCellRead::ReadOverZeros) continue;
            for (const auto &[index, values] : indexKeys) {
                SqliteValueDigest digest;
                bool whole = true;
                for (const int v : values) {
                    if (v == -2) digest.addInteger(rowid);
                    else if (v >= 0 && size_t(v) < record.size()) digest.add(record[size_t(v)]);
                    else whole = false;
                }
                digest.addInteger(rowid);
                if (whole && std::binary_search(index->entries.begin(), index->entries.end(), digest.value())) {
                    ++named;
                    break;
                }
            }
        }
        return named;
    }
    // Where the table's tree could not be read: the ids between those of
    // the leaves read on either side of each gap (a key beside it may be
    // the damaged byte), open at both ends; everything where no root is known.
    std::vector<SqliteKeySpan> unreadSpans(const SqlitePageReader &file) const
    {
        constexpr qint64 lowest = std::numeric_limits<qint64>::min(), highest = std::numeric_limits<qint64>::max();
        if (root == 0) return {SqliteKeySpan::between(lowest, highest)};
        std::vector<SqliteKeySpan> spans;
        for (const SqliteTableTree::Gap &g : tree.gaps) {
            qint64 after = lowest, before = highest;
            for (size_t i = g.leavesBefore; i-- > 0 && after == lowest;) {
                const std::vector<qint64> ids = file.leafRowids(tree.leaves[i]);
                if (!ids.empty()) after = *std::max_element(ids.begin(), ids.end());
            }
            for (size_t i = g.leavesBefore; i < tree.leaves.size() && before == highest; ++i) {
                const std::vector<qint64> ids = file.leafRowids(tree.leaves[i]);
                if (!ids.empty()) before = *std::min_element(ids.begin(), ids.end());
            }
            spans.push_back(SqliteKeySpan::between(after, before));
        }
        return spans;
    }

    // How well leaves no tree reached fit the table: 0 not at all; 7 or 8
    // where their ids fit a gap of the tree (its span, or reaching past it
    // up to the leaves read beside it) or the table's root is unknown;
    // where the tree has no gap they fit but the freelist is
    // trusted (every page it does not name is live, so they were cut off by
    // a damaged pointer, key or cell count the walk could not tell), 5 or 6
    // where their ids lie among those the tree reached (a subtree cut off
    // from among its own), 3 or 4 where they lie below them all (the
    // subtrees before a root's last child, its cell count lowered to
    // nothing), 1 or 2 where they lie above; the higher of each
    // pair where every row has all the table's columns; all of it doubled,
    // and one more where no row holds a number in a text column. The
    // values' classes only rank: a table's rows may have been written under
    // another declaration, so they refuse no group that fits by its ids and
    // values' count. Never where a row repeats one the table holds, its
    // complete index does not name a row, or an id lies above the table's
    // counter (`counter`, 0: unknown).
    int fit(const SqlitePageReader &file, const SalvageOrphan &orphan, bool freelistTrusted, qint64 counter) const
    {
        bool whole = true, classesFit = true;
        std::vector<SqliteFileValue::Type> types;
        qint64 lowest = std::numeric_limits<qint64>::max(), highest = std::numeric_limits<qint64>::min();
        for (const auto &[rowid, record] : orphan.rows) {
            types.clear();
            for (const SqliteFileValue &v : record) types.push_back(v.type);
            // A value's class is evidence here, where no tree reaches the
            // page; a text in a numeric column fits.
            int classes = 2;
            const int f = rowFit(types, &classes);
            if (f == 0) return 0;
            classesFit = classesFit && classes > 0;
            whole = whole && f == 2;
            if (rowids.count(rowid)) return 0;
            if (completeIndex && !std::binary_search(completeIndex->rowids.begin(), completeIndex->rowids.end(), rowid))
                return 0;
            if (counter > 0 && rowid > counter) return 0;
            lowest = std::min(lowest, rowid);
            highest = std::max(highest, rowid);
        }
        if (orphan.rows.empty()) return 0;
        if (root != 0) {
            // Within a gap's span, or reaching past it only as far as the
            // leaves read on either side (a key beside the gap may be the
            // damaged byte).
            const std::vector<SqliteKeySpan> unread = unreadSpans(file);
            bool inGap = false;
            for (size_t i = 0; i < tree.gaps.size() && !inGap; ++i) {
                const SqliteKeySpan &span = tree.gaps[i].span;
                inGap = (span.holds(lowest) && span.holds(highest)) ||
                        (i < unread.size() && unread[i].holds(lowest) && unread[i].holds(highest) &&
                         (span.holds(lowest) || span.holds(highest)));
            }
            if (!inGap) {
                if (!freelistTrusted) return 0;
                const int where = lowest > lowestRead && highest < highestRead ? 5 : highest < lowestRead ? 3 : 1;
                return 2 * (where + (whole ? 1 : 0)) + (classesFit ? 1 : 0);
            }
        }
        return 2 * (whole ? 8 : 7) + (classesFit ? 1 : 0);
    }
    // The lowest and highest id on the leaves the tree reached.
    qint64 lowestRead = std::numeric_limits<qint64>::max(), highestRead = std::numeric_limits<qint64>::min();
};

// The columns of a table the copy made, for recognising its pages and for its insert.
void readSalvageShape(sqlite3 *db, SalvageTable &t)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray name = t.name.toUtf8();
    if (sqlite3_prepare_v2(db, "SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1", -1, &st,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) t.withRowid = sqlite3_column_int(st, 0) == 0;
    }
    sqlite3_finalize(st);
    st = nullptr;
    int keys = 0, key = -1;
    QString keyType;
    if (sqlite3_prepare_v2(db, "SELECT name, type, pk, \"notnull\", dflt_value IS NULL FROM pragma_table_info(?1)", -1, &st,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            if (sqlite3_column_int(st, 2) > 0) {
                ++keys;
                key = int(t.columns.size());
                keyType = type;
            }
            t.columnNames << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            t.columns.push_back(affinityOf(type));
            t.notNull.push_back(sqlite3_column_int(st, 3) != 0);
            t.noDefault.push_back(sqlite3_column_int(st, 4) != 0);
        }
    }
    sqlite3_finalize(st);
    if (t.withRowid && keys == 1 && keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) t.alias = key;
}

// Where no entry of the file tells a table's columns and rows of its
// leaves hold values past the program's (columns a user added, which the
// engine appends), the copy's table gets a column for each, of no declared
// type, so no value is converted, under a name made of its place; they are
// named in the account. `typed` gets them too (RestoreDeclaredTypes).
void addSalvageValueColumns(sqlite3 *db, const SqlitePageReader &file, SalvageTable &t,
                            const std::vector<std::pair<qint64, quint32>> &leaves, QHash<QString, QString> &typed)
{
    if (!t.columnsUnknown || !t.created || !t.withRowid) return;
    size_t most = 0;
    std::vector<SqliteFileValue::Type> types;
    for (const auto &[first, leaf] : leaves)
        for (int i = 0; i < file.cellCount(leaf); ++i)
            if (file.tableCellTypes(leaf, i, &types)) most = std::max(most, types.size());
    QStringList added;
    for (size_t value = t.valueCount(); value < most; ++value) {
        QString name = QStringLiteral("ZachranenySloupec%1").arg(value + 1);
        while (t.columnNames.contains(name, Qt::CaseInsensitive)) name += u'_';
        const QByteArray sql = QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2").arg(salvageName(t.name), salvageName(name)).toUtf8();
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw ESqliteError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db), QString::fromUtf8(sql));
        if (!t.columnOfValue.empty()) t.columnOfValue.push_back(int(t.columns.size()));
        t.columnNames << name;
        t.columns.push_back(SalvageAffinity::Blob);
        t.notNull.push_back(false);
        t.noDefault.push_back(true);
        t.columnsNotInProgram << name;
        added << salvageName(name);
    }
    const auto statement = typed.find(t.name);
    if (added.isEmpty() || statement == typed.end()) return;
    const auto text = ParseSalvageCreateTable(*statement);
    if (!text) throw ESqliteError(QStringLiteral("The definition of \"%1\" cannot be extended").arg(t.name), SQLITE_ERROR);
    QStringList definitions;
    for (const SalvageColumnText &c : text->columns) definitions << c.definition;
    definitions += added;
    definitions += text->constraints;
    *statement = text->head + QStringLiteral("(\n  ") + definitions.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)") + text->tail;
}

// Lets NULL stand in NOT NULL columns of a table of the copy, as rows of
// the file hold it there (written under a definition without the
// constraint): the table's statement without those constraints, changed in
// place, the way the engine's documentation gives for a constraint that
// does not change how rows are stored. False where it cannot be changed so.
bool letSalvageNullsStand(sqlite3 *db, const QString &table, const QStringList &columns)
{
    const auto single = [db](const char *sql, const QString &bound, QString *text, qint64 *number) {
        sqlite3_stmt *st = nullptr;
        bool read = false;
        const QByteArray b = bound.toUtf8();
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            if (!bound.isNull()) sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) {
                read = true;
                if (text) *text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
                if (number) *number = sqlite3_column_int64(st, 0);
            }
        }
        sqlite3_finalize(st);
        return read;
    };
    QString sql;
    qint64 version = 0;
    if (!single("SELECT sql FROM main.sqlite_schema WHERE type = 'table' AND name = ?1", table, &sql, nullptr) ||
        !single("PRAGMA main.schema_version", QString(), nullptr, &version))
        return false;
    const QString relaxed = StatementLettingNulls(db, sql, columns);
    if (relaxed.isEmpty()) return false;
    sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    sqlite3_stmt *update = nullptr;
    const QByteArray r = relaxed.toUtf8(), n = table.toUtf8();
    bool changed = sqlite3_prepare_v2(db, "UPDATE main.sqlite_schema SET sql = ?1 WHERE type = 'table' AND name = ?2", -1,
                                      &update, nullptr) == SQLITE_OK;
    if (changed) {
        sqlite3_bind_text(update, 1, r.constData(), int(r.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        changed = sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(db) == 1;
    }
    sqlite3_finalize(update);
    const QByteArray bump = QStringLiteral("PRAGMA main.schema_version = %1").arg(version + 1).toUtf8();
    changed = changed && sqlite3_exec(db, bump.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_exec(db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
    return changed;
}

// Writes a table's rows into the copy under their own rowids.
class SalvageInsert {
public:
    SalvageInsert(sqlite3 *db, SalvageTable &t, int encoding) : m_db(db), m_table(t), m_encoding(encoding)
    {
        if (t.alias >= 0) {
            m_rowidName = salvageName(t.columnNames[t.alias]);
            return;
        }
        for (const char *candidate : {"rowid", "_rowid_", "oid"})
            if (!t.columnNames.contains(QLatin1String(candidate), Qt::CaseInsensitive)) {
                m_rowidName = QLatin1String(candidate);
                break;
            }
    }
    ~SalvageInsert()
    {
        for (const auto &entry : m_statements) sqlite3_finalize(entry.second);
    }
    SalvageInsert(const SalvageInsert &) = delete;
    SalvageInsert &operator=(const SalvageInsert &) = delete;

    // False when the table refuses the row (a constraint); anything else (a
    // full disk) raises. A NULL where the copy's definition says NOT NULL
    // stands, as the file held it: the definition lets it.
    bool insert(qint64 rowid, const SqliteFileRecord &record)
    {
        sqlite3_stmt *st = statement(record.size());
        sqlite3_reset(st);
        int n = 1;
        if (!m_rowidName.isEmpty()) sqlite3_bind_int64(st, n++, rowid);
        for (size_t i = 0; i < record.size(); ++i)
            if (const int c = m_table.columnOf(i); c >= 0 && c != m_table.alias) bind(st, n++, record[i]);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) {
            noteConversions(rowid, record);
            return true;
        }
        const int code = sqlite3_extended_errcode(m_db);
        sqlite3_reset(st);
        if (code == SQLITE_CONSTRAINT_NOTNULL && letNullsStand(record)) return insert(rowid, record);
        if ((code & 0xff) == SQLITE_CONSTRAINT) return false;
        throw ESqliteError(QString::fromUtf8(sqlite3_errmsg(m_db)), code);
    }

private:
    // Whether the copy's column may store a value otherwise than the file
    // did, its affinity converting it (a file written under another
    // declaration): a text that may read as a number in a numeric column, a
    // number in a text column, a whole real in an integer or numeric one.
    bool mayConvert(const SqliteFileValue &v, SalvageAffinity a) const
    {
        switch (v.type) {
        case SqliteFileValue::Text: {
            if (a == SalvageAffinity::Text || a == SalvageAffinity::Blob) return false;
            if (m_encoding != 1) return true;
            const QByteArray t = v.bytes.trimmed();
            return !t.isEmpty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '+' || t[0] == '-' || t[0] == '.');
        }
        case SqliteFileValue::Integer: return a == SalvageAffinity::Text;
        case SqliteFileValue::Real:
            return a == SalvageAffinity::Text ||
                   ((a == SalvageAffinity::Integer || a == SalvageAffinity::Numeric) && std::floor(v.real) == v.real);
        case SqliteFileValue::Null:
        case SqliteFileValue::Blob: return false;
        }
        return false;
    }
    // The columns whose values the copy stored in another class than the
    // record holds them: named in the account, never converted in silence.
    void noteConversions(qint64 rowid, const SqliteFileRecord &record)
    {
        std::vector<std::pair<int, SqliteFileValue::Type>> risky;
        for (size_t i = 0; i < record.size(); ++i)
            if (const int c = m_table.columnOf(i); c >= 0 && c != m_table.alias && mayConvert(record[i], m_table.columns[size_t(c)]))
                risky.emplace_back(c, record[i].type);
        if (risky.empty() || m_rowidName.isEmpty()) return;
        QStringList classes;
        for (const auto &[c, type] : risky) classes << QStringLiteral("typeof(%1)").arg(salvageName(m_table.columnNames[c]));
        const QByteArray sql = QStringLiteral("SELECT %1 FROM main.%2 WHERE %3 = ?1")
                                   .arg(classes.join(u','), salvageName(m_table.name), m_rowidName)
                                   .toUtf8();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(st, 1, rowid);
            if (sqlite3_step(st) == SQLITE_ROW)
                for (size_t k = 0; k < risky.size(); ++k) {
                    static const char *const kClasses[] = {"null", "integer", "real", "text", "blob"};
                    const char *stored = reinterpret_cast<const char *>(sqlite3_column_text(st, int(k)));
                    const QString &name = m_table.columnNames[risky[k].first];
                    if (stored && std::strcmp(stored, kClasses[int(risky[k].second)]) != 0 &&
                        !m_table.columnsConverted.contains(name))
                        m_table.columnsConverted << name;
                }
        }
        sqlite3_finalize(st);
    }
    // The NOT NULL columns where the record holds NULL, or leaves one
    // without a default unset, made to let NULL stand; false where there
    // are none left to change, or the definition cannot be changed so.
    bool letNullsStand(const SqliteFileRecord &record)
    {
        std::vector<bool> given(m_table.columns.size(), false);
        QStringList columns;
        for (size_t i = 0; i < record.size(); ++i) {
            const int c = m_table.columnOf(i);
            if (c < 0) continue;
            given[size_t(c)] = true;
            if (c != m_table.alias && record[i].type == SqliteFileValue::Null && m_table.notNull[size_t(c)])
                columns << m_table.columnNames[c];
        }
        for (size_t c = 0; c < given.size(); ++c)
            if (!given[c] && int(c) != m_table.alias && m_table.notNull[c] && m_table.noDefault[c])
                columns << m_table.columnNames[qsizetype(c)];
        if (columns.isEmpty() || !letSalvageNullsStand(m_db, m_table.name, columns)) return false;
        for (const QString &column : columns) {
            m_table.notNull[size_t(m_table.columnNames.indexOf(column))] = false;
            m_table.nullsAgainstNotNull << column;
        }
        return true;
    }
    // A record shorter than the table leaves the later columns to their defaults, as reading it would.
    sqlite3_stmt *statement(size_t values)
    {
        sqlite3_stmt *&st = m_statements[values];
        if (st) return st;
        QStringList names, marks;
        if (!m_rowidName.isEmpty()) names << m_rowidName;
        for (size_t i = 0; i < values; ++i)
            if (const int c = m_table.columnOf(i); c >= 0 && c != m_table.alias)
                names << salvageName(m_table.columnNames[qsizetype(c)]);
        for (qsizetype i = 1; i <= names.size(); ++i) marks << QStringLiteral("?%1").arg(i);
        const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO main.%1 DEFAULT VALUES").arg(salvageName(m_table.name))
                                            : QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                                                  .arg(salvageName(m_table.name), names.join(u','), marks.join(u','));
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
            throw ESqliteError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db), sql);
        return st;
    }
    void bind(sqlite3_stmt *st, int n, const SqliteFileValue &v) const
    {
        switch (v.type) {
        case SqliteFileValue::Null: sqlite3_bind_null(st, n); break;
        case SqliteFileValue::Integer: sqlite3_bind_int64(st, n, v.integer); break;
        case SqliteFileValue::Real: sqlite3_bind_double(st, n, v.real); break;
        case SqliteFileValue::Text:
            sqlite3_bind_text64(st, n, v.bytes.constData(), sqlite3_uint64(v.bytes.size()), SQLITE_TRANSIENT,
                                m_encoding == 2   ? SQLITE_UTF16LE
                                : m_encoding == 3 ? SQLITE_UTF16BE
                                                  : SQLITE_UTF8);
            break;
        case SqliteFileValue::Blob:
            sqlite3_bind_blob64(st, n, v.bytes.constData(), sqlite3_uint64(v.bytes.size()), SQLITE_TRANSIENT);
            break;
        }
    }

    sqlite3 *m_db;
    SalvageTable &m_table;
    int m_encoding;
    QString m_rowidName;
    std::map<size_t, sqlite3_stmt *> m_statements;
};

// The AutoNumber counters: never below what the file counted, nor below an
// id known to have been given, so that no id is given twice. `counters` are
// keyed by the tables' names in lower case, as table names match; each is
// written under its table's own name, which is the one the engine looks up.
void salvageSequences(SqliteConnection &dst, const std::vector<SalvageTable> &tables,
                      const QHash<QString, qint64> &counters)
{
    const char *const statements[] = {
        "UPDATE main.sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1",
        "INSERT INTO main.sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
        "(SELECT 1 FROM main.sqlite_sequence WHERE name = ?1)"};
    for (const SalvageTable &t : tables) {
        if (!t.created || !t.autoNumbered) continue;
        const QString &name = t.name;
        const qint64 value = counters.value(name.toLower());
        if (value <= 0) continue;
        for (const char *sql : statements) {
            sqlite3_stmt *st = nullptr;
            const QByteArray n = name.toUtf8();
            if (sqlite3_prepare_v2(dst.handle(), sql, -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(st, 2, value);
                sqlite3_step(st);
            }
            const int rc = sqlite3_finalize(st);
            if (rc != SQLITE_OK) throw ESqliteError(QString::fromUtf8(sqlite3_errmsg(dst.handle())), rc, QLatin1String(sql));
        }
    }
}

bool isUniqueIndex(const SalvageSchemaItem &s)
{
    static const QRegularExpression unique(QStringLiteral("^\\s*CREATE\\s+UNIQUE\\b"), QRegularExpression::CaseInsensitiveOption);
    return s.type == u"index" && unique.match(s.sql).hasMatch();
}

// The columns an index's key holds before the rowid, by name; none where
// one of them is an expression.
QStringList salvageIndexColumns(const SalvageSchemaItem &s)
{
    const qsizetype open = s.sql.indexOf(u'('), close = s.sql.lastIndexOf(u')');
    if (open < 0 || close <= open) return {};
    QStringList names;
    for (QString part : s.sql.mid(open + 1, close - open - 1).split(u',')) {
        part = part.trimmed();
        static const QRegularExpression name(QStringLiteral(R"re(^(?:\[([^\]]+)\]|"([^"]+)"|`([^`]+)`|(\w+))(?:\s|$))re"));
        const QRegularExpressionMatch m = name.match(part + u' ');
        if (!m.hasMatch()) return {};
        for (int g = 1; g <= 4; ++g)
            if (!m.captured(g).isEmpty()) names << m.captured(g);
    }
    return names;
}

bool isPartialIndex(const SalvageSchemaItem &s)
{
    static const QRegularExpression where(QStringLiteral("\\bWHERE\\b"), QRegularExpression::CaseInsensitiveOption);
    return where.match(s.sql).hasMatch();
}

// Runs a schema statement of the program's (or, without its definitions,
// the damaged file's own, where one the damage garbled is left out).
bool createSalvageItem(SqliteConnection &dst, const SalvageSchemaItem &s)
{
    try {
        dst.executeNative(s.sql);
        return true;
    } catch (const ESqliteError &) {
        return false;
    }
}

// The leaves no pass before took and the freelist does not name, in the
// groups that belong together: the leaves below each interior page no pass
// took that no other such page names (a subtree cut off above, at any
// depth, or a tree whose root number was lost), then each leaf left.
std::vector<SalvageOrphan> orphanGroups(const SqlitePageReader &file, const SalvagePageOwners &owners)
{
    const auto loose = [&](quint32 page) { return !owners.owned(page) && !file.isFree(page); };
    std::vector<quint32> interior;
    std::set<quint32> named;
    for (quint32 page = 2; page <= file.pageCount(); ++page) {
        if (file.kind(page) != SqlitePageKind::TableInterior || !loose(page)) continue;
        interior.push_back(page);
        for (const SqliteInteriorCell &c : file.interiorCells(page))
            if (c.read && c.child != page) named.insert(c.child);
    }
    std::vector<SalvageOrphan> groups;
    std::vector<bool> grouped(size_t(file.pageCount()) + 1, false);
    const auto rowsOf = [&file](SalvageOrphan &orphan, quint32 page) {
        for (int i = 0; i < file.cellCount(page); ++i) {
            qint64 rowid = 0;
            SqliteFileRecord r;
            const SqliteCellRead read = file.tableCell(page, i, &rowid, &r);
            if (read == SqliteCellRead::Read || read == SqliteCellRead::ReadOverZeros)
                orphan.rows.emplace_back(rowid, std::move(r));
        }
    };
    for (const quint32 top : interior) {
        if (named.count(top)) continue;
        std::vector<bool> walked = owners.taken();
        SqliteWalkRules rules;
        rules.taken = &owners.taken();
        SalvageOrphan orphan;
        for (const quint32 leaf : file.tableTree(top, walked, rules).leaves) {
            if (grouped[leaf] || !loose(leaf)) continue;
            grouped[leaf] = true;
            orphan.pages.push_back(leaf);
            rowsOf(orphan, leaf);
        }
        if (!orphan.rows.empty()) groups.push_back(std::move(orphan));
    }
    for (quint32 page = 2; page <= file.pageCount(); ++page) {
        if (file.kind(page) != SqlitePageKind::TableLeaf || grouped[page] || !loose(page)) continue;
        SalvageOrphan orphan{{page}, {}};
        rowsOf(orphan, page);
        if (!orphan.rows.empty()) groups.push_back(std::move(orphan));
    }
    return groups;
}

// The orphan leaves, each group to the one table it fits best (where two
// fit as well, the one whose indexes name more of its rows with their
// values); a group one table took may repeat another's rows no longer, so
// the rest are judged again. The tables note their orphans and rows.
// `counters`: each table's counter, by its name in lower case, where the
// counters' tree was read whole. `schemaLost`: the schema is incomplete or
// has an entry that defines nothing, so a leaf no tree reaches may be the
// table's whose entry was lost or garbled: it goes
// to no table whose tree its entry's root gave without a gap. Returns the
// pages taken, with their table's place in `tables`.
std::vector<std::pair<quint32, size_t>> takeOrphanLeaves(const SqlitePageReader &file, std::vector<SalvageTable> &tables,
                                                         const SalvagePageOwners &owners, bool freelistTrusted,
                                                         const QHash<QString, qint64> &counters, bool schemaLost)
{
    std::vector<std::pair<quint32, size_t>> taken;
    std::vector<SalvageTable *> takers;
    for (SalvageTable &t : tables)
        if (t.takesOrphans()) takers.push_back(&t);
    if (takers.empty()) return taken;
    std::vector<SalvageOrphan> groups = orphanGroups(file, owners);
    std::vector<bool> settled(groups.size(), false);
    // Each round settles what the rounds before left open (a twin's group
    // once the other twin took its own); a few rounds settle all that can be.
    bool changed = true;
    for (int round = 0; changed && round < 6; ++round) {
        changed = false;
        for (size_t g = 0; g < groups.size(); ++g) {
            if (settled[g]) continue;
            const SalvageOrphan &orphan = groups[g];
            SalvageTable *best = nullptr;
            int bestFit = 0, bestIndexed = -1;
            bool tie = false;
            for (SalvageTable *t : takers) {
                const bool trusted = freelistTrusted && !(schemaLost && t->rootFromEntry);
                const int f = t->fit(file, orphan, trusted, t->autoNumbered ? counters.value(t->name.toLower()) : 0);
                if (f == 0 || f < bestFit) continue;
                int indexed = 0;
                for (const quint32 page : orphan.pages) indexed += t->indexedRows(file, page);
                if (f > bestFit || indexed > bestIndexed) best = t, bestFit = f, bestIndexed = indexed, tie = false;
                else if (indexed == bestIndexed) tie = true;
            }
            if (!best || tie) continue;
            settled[g] = true;
            changed = true;
            for (const quint32 page : orphan.pages) {
                taken.emplace_back(page, size_t(best - tables.data()));
                best->orphans.push_back(page);
            }
            for (const auto &row : orphan.rows) best->rowids.insert(row.first);
        }
    }
    return taken;
}

// The leaves no pass before took that hold nothing but counter rows, each
// naming a table of the copy (`names`): with the counts they give, by the
// table's name in lower case.
std::vector<std::pair<quint32, QHash<QString, qint64>>>
findCounterPages(const SqlitePageReader &file, const SalvagePageOwners &owners,
                 const std::function<bool(const SqliteFileRecord &)> &isCounter,
                 const std::function<bool(const SqliteFileValue &)> &names)
{
    std::vector<std::pair<quint32, QHash<QString, qint64>>> pages;
    const int encoding = file.textEncoding();
    for (quint32 page = 2; page <= file.pageCount(); ++page) {
        if (file.kind(page) != SqlitePageKind::TableLeaf || owners.owned(page) || file.isFree(page)) continue;
        QHash<QString, qint64> found;
        bool all = file.cellCount(page) > 0;
        for (int i = 0; all && i < file.cellCount(page); ++i) {
            qint64 rowid = 0;
            SqliteFileRecord r;
            all = file.tableCell(page, i, &rowid, &r) == SqliteCellRead::Read && isCounter(r) && names(r[0]);
            if (all) found[SalvageFileText(r[0], encoding).toLower()] = r[1].integer;
        }
        if (all) pages.emplace_back(page, std::move(found));
    }
    return pages;
}

} // namespace

LocalCompactResult SalvageLocalDatabase(const QString &source, const QString &target, const LocalSalvageOptions &options)
{
    SalvageProgress progress(options.progress);
    progress(0);
    SalvageFindings findings = integrityFindings(source);
    progress(5);
    // The reference is asked for once, and only where the file's own header or schema leaves a doubt.
    std::optional<QString> referenceFile;
    const auto reference = [&]() -> QString {
        if (!referenceFile) referenceFile = options.referenceDatabase ? options.referenceDatabase() : QString();
        return *referenceFile;
    };
    SqlitePageReader file;
    QString error;
    if (!file.open(source, &error, [&] {
            const QString r = reference();
            return r.isEmpty() ? SqliteFileLayout() : SqlitePageReader::headerLayout(r);
        }))
        throw ESqliteError(error, SQLITE_NOTADB);
    // The engine read the file by its damaged header: its findings are of
    // pages it misread. Where it could not check the file, it checks the
    // pages under a sound header.
    if (file.headerDamaged() || !findings) {
        QByteArray image = file.imageWithSoundHeader();
        findings = integrityFindingsOfImage(image);
    }
    // Where even that cannot run (the schema's own page is damaged), nothing
    // is known sound by it. A leaf whose cells do not read in rising order is
    // what it names, and is named here too.
    std::unordered_set<quint32> damaged;
    if (findings) damaged = findings->pages;
    const int encoding = file.textEncoding();
    // Which pass took each page: the schema's, then the indexes', the
    // tables' trees, the orphan leaves and the counters' rows, each walking
    // with the pages the passes before it took.
    SalvagePageOwners owners(file.pageCount());

    std::vector<bool> schemaWalked = owners.taken();
    SalvageSchema schema = ReadSalvageSchema(file, schemaWalked);
    owners.settleWalked(schemaWalked, {SalvageOwnerKind::Schema, 0, SalvagePageEvidence::Pointer});
    // The program's own definitions (its template): the tables the copy
    // gets, whatever the file's entries say of them.
    QList<SalvageSchemaItem> programItems;
    if (options.referenceDatabase) {
        const QString referencePath = reference();
        if (!referencePath.isEmpty()) programItems = ReadReferenceSchema(referencePath);
    }
    const bool referenceRead = !programItems.isEmpty();
    if (schema.items.isEmpty() && !schema.complete && !referenceRead)
        throw ESqliteError(QStringLiteral("The schema of \"%1\" cannot be read").arg(source), SQLITE_CORRUPT);
    SqliteConnection dst;
    dst.open({target});
    dst.executeNative(QStringLiteral("BEGIN"));
    // Whether the engine reads a text of the file's schema as one
    // statement: prepared in the empty copy, never run.
    const auto engineParses = [&dst](const QString &sql) {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt *st = nullptr;
        const char *tail = nullptr;
        const bool parsed = sqlite3_prepare_v2(dst.handle(), utf8.constData(), int(utf8.size()), &st, &tail) == SQLITE_OK &&
                            st && QByteArray(tail).trimmed().isEmpty();
        sqlite3_finalize(st);
        return parsed;
    };
    const SalvagePlan plan = PlanSalvageSchema(schema.items, programItems, engineParses);
    std::vector<SalvageTable> tables;
    for (const SalvageTablePlan &p : plan.tables) {
        SalvageTable t;
        t.name = p.name;
        t.root = p.root;
        t.entryInFile = p.entryInFile;
        t.autoNumbered = p.sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
        t.created = createSalvageItem(dst, {QStringLiteral("table"), p.name, p.name, p.sql});
        t.columnOfValue = p.columnOfValue;
        t.notInProgram = p.fromFile && referenceRead;
        t.columnsNotInProgram = p.columnsNotInProgram;
        t.columnsUnknown = p.columnsUnknown;
        if (t.created) readSalvageShape(dst.handle(), t);
        tables.push_back(std::move(t));
    }
    for (SalvageTable &t : tables) t.tables = &tables;
    const auto tableOf = [&tables](const QString &name) -> SalvageTable * {
        for (SalvageTable &t : tables)
            if (t.created && t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
        return nullptr;
    };
    // A unique index refuses the rows that would break it before they are in.
    for (const SalvageSchemaItem &s : plan.indexes)
        if (isUniqueIndex(s) && tableOf(s.table)) createSalvageItem(dst, s);
    // Each value goes in as the file stored it: no declared type converts it.
    QStringList created;
    for (const SalvageTable &t : tables)
        if (t.created) created << t.name;
    QHash<QString, QString> typed = DropDeclaredTypes(dst.handle(), created);

    // The indexes' trees first (an index that names every row counts what
    // was lost and keeps a freed page out of its table), then the tables'
    // and the counters', each page for the one tree it fits best.
    // An index's texts are in the order of the program's collation.
    JetCollator collator;
    SqliteIndexOrder order;
    order.compareText = [&collator](const QString &a, const QString &b) { return collator.compare(a, b); };
    for (qsizetype i = 0; i < plan.indexes.size(); ++i) {
        const SalvageSchemaItem &s = plan.indexes.at(i);
        SalvageTable *t = s.root && !isPartialIndex(s) ? tableOf(s.table) : nullptr;
        if (!t || !t->withRowid) continue;
        std::vector<bool> walked = owners.taken();
        t->indexes.push_back(file.indexTree(s.root, walked, order));
        owners.settleWalked(walked, {SalvageOwnerKind::Index, int(i), SalvagePageEvidence::Pointer});
        SqliteIndexTree &index = t->indexes.back();
        // Entries of another number of values are another index's.
        const QStringList keyColumns = salvageIndexColumns(s);
        if (!keyColumns.isEmpty() && index.values != 0 && index.values != size_t(keyColumns.size()) + 1) index.sound = false;
        std::sort(index.rowids.begin(), index.rowids.end());
    }
    for (const SalvageSchemaItem &s : plan.indexes) {
        SalvageTable *t = s.root && !isPartialIndex(s) ? tableOf(s.table) : nullptr;
        if (!t || !t->withRowid) continue;
        // The values of its key in a stored record: a value's column by name.
        const SqliteIndexTree &index = t->indexes[t->indexKeys.size()];
        std::vector<int> values;
        for (const QString &name : salvageIndexColumns(s)) {
            int column = -1;
            for (qsizetype c = 0; c < t->columnNames.size() && column < 0; ++c)
                if (t->columnNames[c].compare(name, Qt::CaseInsensitive) == 0) column = int(c);
            int value = column >= 0 && column == t->alias ? -2 : -1;
            for (size_t v = 0; value == -1 && column >= 0 && v < t->valueCount(); ++v)
                if (t->columnOf(v) == column) value = int(v);
            values.push_back(value);
        }
        if (values.empty()) values.push_back(-1);
        t->indexKeys.emplace_back(&index, values);
    }
    for (SalvageTable &t : tables) {
        for (SqliteIndexTree &index : t.indexes) std::sort(index.entries.begin(), index.entries.end());
        for (const SqliteIndexTree &index : t.indexes)
            if (index.complete && index.sound) t.completeIndex = &index;
    }
    // A counter row: the table's name and its last id.
    const auto isCounter = [](const SqliteFileRecord &r) {
        return r.size() == 2 && r[0].type == SqliteFileValue::Text && r[1].type == SqliteFileValue::Integer;
    };
    std::vector<SalvageTreeSpec> specs;
    for (const SalvageTable &t : tables) {
        SalvageTreeSpec spec;
        spec.root = t.created && t.withRowid ? t.root : 0;
        spec.fits = [&file, &t](quint32 leaf) { return t.leafFit(file, leaf, true); };
        spec.reached = [&file, &t](quint32 leaf) { return t.leafFit(file, leaf, false); };
        spec.admits = [&file, &t](quint32 leaf) { return t.indexNames(file, leaf); };
        spec.indexed = [&file, &t](quint32 leaf) { return t.indexedRows(file, leaf); };
        specs.push_back(spec);
    }
    {
        SalvageTreeSpec counters;
        counters.root = plan.countersRoot;
        counters.fits = [&file](quint32 leaf) {
            std::vector<SqliteFileValue::Type> types;
            int fitting = 0, other = 0;
            for (int i = 0; i < file.cellCount(leaf); ++i)
                if (file.tableCellTypes(leaf, i, &types))
                    ++(types.size() == 2 && types[0] == SqliteFileValue::Text && types[1] == SqliteFileValue::Integer
                           ? fitting
                           : other);
            return other > 0 && other >= fitting ? 0 : 2;
        };
        specs.push_back(counters);
    }
    const SalvageTrees read = ReadSalvageTrees(file, specs, owners);
    const std::vector<SalvageTree> &trees = read.trees;
    for (size_t i = 0; i < trees.size(); ++i) {
        const SalvagePageOwner owner{i < tables.size() ? SalvageOwnerKind::Table : SalvageOwnerKind::Counters, int(i),
                                     trees[i].rootFound ? SalvagePageEvidence::FoundRoot : SalvagePageEvidence::Pointer};
        for (const quint32 page : trees[i].pages) owners.settle(page, owner);
    }
    for (size_t i = 0; i < tables.size(); ++i) {
        tables[i].tree = trees[i].tree;
        tables[i].root = trees[i].root;
        tables[i].ambiguous = trees[i].ambiguous;
        tables[i].rootFromEntry = trees[i].root != 0 && !trees[i].rootFound;
    }
    // The trees' overflow chains, which outweigh the freelist as their pointers do.
    for (const SalvageTree &tree : trees)
        for (const quint32 leaf : tree.tree.leaves) file.followChains(leaf);
    // Every page the freelist does not name is live only while its entries
    // are: one that names a page a tree or a live chain reaches is damaged,
    // and a page it should have named may lie among those no tree reaches.
    const bool indexReachesFree = std::any_of(tables.begin(), tables.end(), [](const SalvageTable &t) {
        return std::any_of(t.indexes.begin(), t.indexes.end(), [](const SqliteIndexTree &i) { return i.reachesFree; });
    });
    const bool freelistTrusted = file.freelistComplete() && read.freeTaken.empty() && file.freeChained().empty() &&
                                 !schema.freeTaken && !indexReachesFree;
    // A page named twice is damaged, with the page that reached it again,
    // where it is not one a tree or chain took back from the freelist (whose
    // entry for it was the damaged byte).
    if (findings)
        for (const auto &[page, with] : findings->twice)
            if (!read.freeTaken.count(page) && !file.freeChained().count(page)) {
                damaged.insert(page);
                damaged.insert(with.begin(), with.end());
            }
    QHash<QString, qint64> counters;
    bool countersRead = false;
    {
        const SalvageTree &tree = trees.back();
        countersRead = tree.root != 0 && tree.tree.gaps.empty();
        qint64 rowid = 0;
        SqliteFileRecord r;
        for (const quint32 leaf : tree.tree.leaves)
            for (int i = 0; i < file.cellCount(leaf); ++i)
                if (file.tableCell(leaf, i, &rowid, &r) == SqliteCellRead::Read && isCounter(r)) {
                    qint64 &c = counters[SalvageFileText(r[0], encoding).toLower()];
                    c = highestGivenId({c, r[1].integer});
                }
    }
    for (SalvageTable &t : tables) {
        qint64 rowid = 0;
        for (const quint32 leaf : t.tree.leaves)
            for (int i = 0; i < file.cellCount(leaf); ++i)
                if (file.tableRowid(leaf, i, &rowid)) {
                    t.rowids.insert(rowid);
                    t.lowestRead = std::min(t.lowestRead, rowid);
                    t.highestRead = std::max(t.highestRead, rowid);
                }
        t.judgeIndexes(file, false);
    }
    progress(10);

    // The orphan leaves, each group to the one table it fits best; a
    // counter read whole bounds the ids its table can have.
    for (const auto &[page, table] :
         takeOrphanLeaves(file, tables, owners, freelistTrusted, countersRead ? counters : QHash<QString, qint64>(),
                          !schema.complete || plan.entriesUnmatched))
        owners.settle(page, {SalvageOwnerKind::Table, int(table), SalvagePageEvidence::Rows});
    // Counters whose tree is lost are looked for among the leaves no table
    // took. A stale one counts lower than the file did, and the highest
    // count stands.
    if (!countersRead)
        for (const auto &[page, found] : findCounterPages(file, owners, isCounter, [&](const SqliteFileValue &name) {
                 return tableOf(SalvageFileText(name, encoding)) != nullptr;
             })) {
            owners.settle(page, {SalvageOwnerKind::Counters, int(tables.size()), SalvagePageEvidence::Rows});
            for (auto it = found.cbegin(); it != found.cend(); ++it)
                counters[it.key()] = highestGivenId({counters[it.key()], it.value()});
        }
    // A leaf no tree reached and no table took, of rows a table's shape
    // fits: that table's loss is no longer known from its tree alone.
    for (quint32 page = 2; page <= file.pageCount(); ++page) {
        if (file.kind(page) != SqlitePageKind::TableLeaf || owners.owned(page) || file.isFree(page) || file.cellCount(page) == 0)
            continue;
        for (SalvageTable &t : tables)
            if (t.leafFit(file, page, false) > 0) {
                t.strays = true;
                for (const qint64 id : file.leafRowids(page)) t.strayIds.insert(id);
            }
    }
    for (SalvageTable &t : tables) t.judgeIndexes(file, true);
    progress(15);

    // The rows, table by table, in rowid order.
    qint64 leavesTotal = 0, leavesDone = 0;
    for (const SalvageTable &t : tables) leavesTotal += qint64(t.tree.leaves.size() + t.orphans.size());
    LocalCompactResult result;
    result.salvaged = true;
    result.tablesMayBeMissing = !schema.complete && !referenceRead;
    for (SalvageTable &t : tables) {
        LocalTableSalvage account;
        account.table = t.name;
        account.notInProgram = t.notInProgram;
        account.columnsNotInProgram = t.columnsNotInProgram;
        if (!t.created || !t.withRowid) {
            // A definition the damage garbled, or a table this reader cannot read: nothing of it can be told.
            account.lostExact = false;
            result.tables.append(account);
            continue;
        }
        std::vector<std::pair<qint64, quint32>> leaves;
        for (const auto *list : {&t.tree.leaves, &t.orphans})
            for (const quint32 leaf : *list) {
                qint64 first = 0;
                for (int i = 0; i < file.cellCount(leaf) && !file.tableRowid(leaf, i, &first); ++i) {
                }
                leaves.emplace_back(first, leaf);
            }
        std::sort(leaves.begin(), leaves.end());
        addSalvageValueColumns(dst.handle(), file, t, leaves, typed);
        account.columnsNotInProgram = t.columnsNotInProgram;
        SalvageInsert insert(dst.handle(), t, encoding);
        // The rows that did not come into the copy: by their ids where these
        // can be trusted, else only counted (a cell whose rowid did not read,
        // or reads out of its page's order, is a row whose id is unknown).
        std::unordered_set<qint64> kept, lost;
        // The cells whose id is unknown, each by the ids its page shows on
        // either side of it: where the row an index names there may be it.
        std::vector<SqliteKeySpan> unknown;
        SqliteFileRecord record;
        std::vector<std::optional<qint64>> ids;
        for (const auto &[first, leaf] : leaves) {
            const int cells = file.cellCount(leaf);
            ids.assign(size_t(cells), std::nullopt);
            for (int i = 0; i < cells; ++i)
                if (qint64 rowid = 0; file.tableRowid(leaf, i, &rowid)) ids[size_t(i)] = rowid;
            const bool pageDoubtful = damaged.count(leaf) > 0 || !salvageIdsRise(ids);
            const std::vector<bool> inOrder = SqliteIdsInOrder(ids);
            for (int i = 0; i < cells; ++i) {
                qint64 rowid = 0;
                const SqliteCellRead read = file.tableCell(leaf, i, &rowid, &record);
                const auto withoutId = [&] { unknown.push_back(salvageIdsAround(ids, inOrder, i)); };
                const auto notKept = [&] {
                    if (inOrder[size_t(i)]) lost.insert(rowid);
                    else withoutId();
                };
                switch (read) {
                case SqliteCellRead::Unreadable: withoutId(); break;
                case SqliteCellRead::RowidOnly: notKept(); break;
                case SqliteCellRead::Read:
                case SqliteCellRead::ReadOverZeros:
                    // An id the program cannot have given: the cell's id is damaged.
                    if (t.autoNumbered && rowid > kHighestSalvageId) {
                        withoutId();
                        break;
                    }
                    // More values than the table has columns: not a row of it as it stands.
                    if (record.size() > t.valueCount() || kept.count(rowid) || !insert.insert(rowid, record)) {
                        notKept();
                        break;
                    }
                    kept.insert(rowid);
                    // Values that may not be what was written: from a page the
                    // engine finds damaged, over a lost block, a text with a
                    // NUL character (which the program never stores), or an
                    // id that the table's complete index does not know.
                    if (pageDoubtful || read == SqliteCellRead::ReadOverZeros || salvageHasNul(record, encoding) ||
                        (t.completeIndex && !std::binary_search(t.completeIndex->rowids.begin(),
                                                                t.completeIndex->rowids.end(), rowid)))
                        account.doubtful.append(rowid);
                    break;
                }
            }
            progress(int(15 + 75 * ++leavesDone / std::max<qint64>(leavesTotal, 1)));
        }
        for (const qint64 rowid : kept) lost.erase(rowid);
        // The rows the file shows existed and that were not read: cells (by
        // their ids, or only counted where an id is unknown), and the rows
        // an index names where the tree could not be read. An index entry
        // that names an id the table's own pages do not show where they were
        // read disagrees with its table: it counts no row. Nor does an id
        // the program cannot have given.
        const auto givenId = [&](qint64 rowid) { return !t.autoNumbered || (rowid > 0 && rowid <= kHighestSalvageId); };
        const std::vector<SqliteKeySpan> unread = t.unreadSpans(file);
        const auto inGap = [&unread](qint64 id) {
            return std::any_of(unread.begin(), unread.end(), [id](const SqliteKeySpan &s) { return s.holds(id); });
        };
        const auto nearUnknown = [&unknown](qint64 id) {
            return std::any_of(unknown.begin(), unknown.end(), [id](const SqliteKeySpan &u) { return u.holds(id); });
        };
        std::set<qint64> named;
        qint64 highestNamed = 0;
        for (size_t k = 0; k < t.indexes.size(); ++k) {
            // Only an index that agrees with the table counts: the one read
            // whole, else one cut short whose pages are all its own.
            const SqliteIndexTree &index = t.indexes[k];
            if (!t.indexAgrees[k]) continue;
            for (const qint64 rowid : index.rowids) highestNamed = highestGivenId({highestNamed, rowid});
            if (t.completeIndex && &index != t.completeIndex) continue;
            for (const qint64 rowid : index.rowids)
                if (givenId(rowid) && !kept.count(rowid) && !lost.count(rowid) &&
                    (inGap(rowid) || nearUnknown(rowid) || t.strayIds.count(rowid)))
                    named.insert(rowid);
        }
        // A gap in which nothing shows a row (none kept or lost there, no
        // index naming one) held rows nothing counts (a leaf is never
        // empty): the rows counted elsewhere are no bound worth naming.
        bool uncounted = false;
        if (!unread.empty()) {
            std::vector<qint64> shown(kept.begin(), kept.end());
            shown.insert(shown.end(), lost.begin(), lost.end());
            shown.insert(shown.end(), named.begin(), named.end());
            std::sort(shown.begin(), shown.end());
            uncounted = std::any_of(unread.begin(), unread.end(), [&shown](const SqliteKeySpan &span) {
                const auto it = std::upper_bound(shown.begin(), shown.end(), span.after);
                return it == shown.end() || *it > span.upTo;
            });
        }
        // A row an index names where a cell of unknown id may be it is that
        // cell, counted once: each such cell takes the first of them it can.
        std::sort(unknown.begin(), unknown.end(), [](const SqliteKeySpan &a, const SqliteKeySpan &b) { return a.upTo < b.upTo; });
        for (const SqliteKeySpan &cell : unknown) {
            const auto it = named.upper_bound(cell.after);
            if (it != named.end() && *it <= cell.upTo) named.erase(it);
        }
        qint64 namedInGaps = 0;
        for (const qint64 rowid : named) namedInGaps += inGap(rowid) || t.strayIds.count(rowid);
        account.rowsKept = qint64(kept.size());
        account.rowsLost = qint64(lost.size()) + qint64(unknown.size()) + namedInGaps;
        // Exact where the tree was read whole, or an index names every row
        // of the gaps; never where a page it may have held went to nobody.
        // (A root found among the pages that was only part of the tree
        // leaves the rest no tree reached: strays, or orphans it took.)
        account.lostExact = !t.ambiguous && (t.completeIndex || (t.root != 0 && !t.strays && t.tree.gaps.empty()));
        if (!account.lostExact && uncounted) account.rowsLost = 0;
        std::sort(account.doubtful.begin(), account.doubtful.end());
        account.doubtful.erase(std::unique(account.doubtful.begin(), account.doubtful.end()), account.doubtful.end());
        account.nullsAgainstNotNull = t.nullsAgainstNotNull;
        account.columnsConverted = t.columnsConverted;
        result.tables.append(account);
        // Every id the file shows was given: the counter stays above them.
        qint64 &c = counters[t.name.toLower()];
        for (const qint64 rowid : lost) c = highestGivenId({c, rowid});
        c = highestGivenId({c, highestNamed, t.tree.highestKey});
    }
    // The tables whose schema entries are lost may have lost rows nobody can
    // count, unless every page of the file is accounted for: reached by a
    // tree, taken as a table's leaf, free, part of an overflow chain read
    // whole, an index's (no rows), or one of the schema's own damaged pages.
    // Then nothing else held rows: a table that found no page was empty, as
    // an empty table's only page is an empty leaf, and there must be as many
    // of these as there are such tables.
    if ((!schema.complete || std::any_of(tables.begin(), tables.end(), [](const SalvageTable &t) { return t.root == 0; })) &&
        (schema.entriesRead || referenceRead) && file.wholeFile()) {
        qsizetype unexplained = 0, emptyLeaves = 0, pageless = 0;
        bool tablePages = false;
        for (quint32 page = 1; page <= file.pageCount(); ++page) {
            if (owners.owned(page) || file.isFree(page) || file.isChained(page)) continue;
            switch (file.kind(page)) {
            case SqlitePageKind::TableLeaf:
                if (file.cellCount(page) == 0) ++emptyLeaves;
                else tablePages = true;
                break;
            case SqlitePageKind::TableInterior: tablePages = true; break;
            case SqlitePageKind::IndexLeaf:
            case SqlitePageKind::IndexInterior: break;
            case SqlitePageKind::Other: ++unexplained; break;
            }
        }
        for (const SalvageTable &t : tables)
            if (t.created && t.withRowid && t.root == 0 && t.orphans.empty()) ++pageless;
        if (!tablePages && unexplained <= schema.gaps && emptyLeaves == pageless)
            for (size_t i = 0; i < tables.size(); ++i)
                if (tables[i].created && tables[i].withRowid && tables[i].root == 0 && !tables[i].ambiguous)
                    result.tables[qsizetype(i)].lostExact = true;
    }
    // A table of the program's that a schema read whole does not name, and
    // whose pages none of the pages show: the file never had it (an older
    // structure version), so none of its rows is lost.
    for (size_t i = 0; i < tables.size(); ++i)
        if (referenceRead && schema.complete && !plan.entriesUnmatched && !tables[i].entryInFile && tables[i].root == 0 &&
            tables[i].orphans.empty() && tables[i].created)
            result.tables[qsizetype(i)].lostExact = !tables[i].ambiguous;
    // A cut file may have held pages of any table whose loss is not known
    // exactly: only a complete index or tree could have counted it.
    if (file.cut()) {
        result.cut = true;
        result.pagesPresent = file.wholePages();
        result.pagesExpected = file.pagesExpected(&result.pagesExpectedExact);
        for (LocalTableSalvage &account : result.tables)
            if (!account.lostExact) account.lostUnknown = true;
    }
    result.headerDamaged = file.headerDamaged();
    result.headerFields = file.headerFieldsOverruled();
    result.pagesChecked = findings.has_value();
    // A NULL the untyped table took against a NOT NULL is kept, and named.
    const QHash<QString, QStringList> nullsKept = RestoreDeclaredTypes(dst.handle(), typed);
    for (LocalTableSalvage &account : result.tables)
        for (const QString &column : nullsKept.value(account.table))
            if (!account.nullsAgainstNotNull.contains(column)) account.nullsAgainstNotNull << column;
    salvageSequences(dst, tables, counters);
    progress(90);

    // An index or trigger of a table that could not be made goes with it.
    for (const SalvageSchemaItem &s : plan.indexes)
        if (!isUniqueIndex(s) && tableOf(s.table)) createSalvageItem(dst, s);
    for (const SalvageSchemaItem &s : plan.views) createSalvageItem(dst, s);
    for (const SalvageSchemaItem &s : plan.triggers)
        if (tableOf(s.table)) createSalvageItem(dst, s);
    dst.executeNative(QStringLiteral("COMMIT"));
    dst.close();
    progress(100);
    return result;
}
