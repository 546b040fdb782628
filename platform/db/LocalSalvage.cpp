#include "LocalSalvage.h"

#include "JetCollator.h"
#include "JetFunctions.h"
#include "SqliteConnection.h"
#include "SqliteError.h"
#include "SqlitePageReader.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <unordered_set>

// How the salvage reads a damaged file. The library the program links has
// no recovery of its own, so the file's pages are read by SqlitePageReader.
// Each table's b-tree is walked down from its root; below a damaged interior
// page lies a gap, a range of rowids whose leaves the walk cannot reach. A
// table leaf that no tree reaches and that is not on the freelist (an
// "orphan") holds rows cut off by such a gap or by a lost schema page: it is
// given to the one table that has a gap its rowids fit, whose columns its
// records fit (count and value types), none of whose rows it repeats, and
// whose complete index, where it has one, names its rows. A page that fits
// no table, or several equally, is left out. So the rows of a freed page are
// never brought back: the freelist names the pages SQLite freed, a table
// whose tree is whole takes no orphans, and one whose tree has a gap takes
// only rows that fit the gap and are not already kept. Whatever of a row
// does not read (its cell, record or overflow chain) is a lost row, never a
// row filled up with nulls.
//
// The account: where a complete index names every row of a table, its rows
// lost are exactly those the index names that were not kept. Else they are
// the rowids of cells that could not be read or that the rebuilt table
// refused (where the rowid lies in its page's order; one out of it was
// read from changed bytes), plus the larger of the rows an index names
// beyond those and the cells whose id is unknown, so that no row is counted
// twice. It is exact when the table's tree was read whole or an index of it
// was; else more may be gone, and in a cut file how many is unknown.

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

bool isSqliteInternal(const QString &name) { return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); }

QString salvageFileText(const SqliteFileValue &v, int encoding)
{
    switch (encoding) {
    case 2: return QStringDecoder(QStringDecoder::Utf16LE).decode(v.bytes);
    case 3: return QStringDecoder(QStringDecoder::Utf16BE).decode(v.bytes);
    default: return QString::fromUtf8(v.bytes);
    }
}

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
using SalvageFindings = std::optional<std::unordered_set<quint32>>;
SalvageFindings pagesTheCheckNames(sqlite3 *db)
{
    std::unordered_set<quint32> pages;
    // A schema that does not parse whole still lets the check run.
    sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    // Without its schema the check knows no tree to check.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) return std::nullopt;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(10000)", -1, &st, nullptr) != SQLITE_OK) return std::nullopt;
    static const QRegularExpression pageNumber(QStringLiteral("\\bpage (\\d+)"), QRegularExpression::CaseInsensitiveOption);
    int rc = SQLITE_ROW;
    bool found = false;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        found = true;
        // The b-tree findings come as one row, a line each: only the lines
        // of unused pages are left out, never the row.
        const QString row = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        for (const QStringView finding : QStringView(row).split(u'\n')) {
            if (finding.contains(QLatin1String("never used"))) continue;
            for (auto it = pageNumber.globalMatch(finding); it.hasNext();) pages.insert(it.next().captured(1).toUInt());
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && !found) return std::nullopt;
    return pages;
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

struct SalvageSchemaItem {
    QString type, name, table, sql;
    quint32 root = 0;
};

bool isUserTable(const SalvageSchemaItem &s)
{
    return s.type == u"table" && !isSqliteInternal(s.name) && !s.sql.isEmpty();
}

std::optional<SalvageSchemaItem> schemaItem(const SqliteFileRecord &r, int encoding)
{
    if (r.size() != 5 || r[0].type != SqliteFileValue::Text || r[1].type != SqliteFileValue::Text ||
        r[2].type != SqliteFileValue::Text || (r[3].type != SqliteFileValue::Integer && r[3].type != SqliteFileValue::Null) ||
        (r[4].type != SqliteFileValue::Text && r[4].type != SqliteFileValue::Null))
        return std::nullopt;
    SalvageSchemaItem s{salvageFileText(r[0], encoding), salvageFileText(r[1], encoding), salvageFileText(r[2], encoding),
                        r[4].type == SqliteFileValue::Text ? salvageFileText(r[4], encoding) : QString()};
    static const QStringList kTypes{QStringLiteral("table"), QStringLiteral("index"), QStringLiteral("view"),
                                    QStringLiteral("trigger")};
    if (!kTypes.contains(s.type)) return std::nullopt;
    if (r[3].type == SqliteFileValue::Integer && r[3].integer > 0 && r[3].integer <= 0xffffffffll)
        s.root = quint32(r[3].integer);
    return s;
}

struct SalvageSchema {
    QList<SalvageSchemaItem> items;
    // Every page of the schema's tree and every entry on them read.
    bool complete = true;
    // The damaged pages below the schema's tree: its gaps.
    qsizetype gaps = 0;
    // Every entry on the pages read could be read.
    bool entriesRead = true;
};

void addSchemaItem(SalvageSchema &schema, const SalvageSchemaItem &item)
{
    for (const SalvageSchemaItem &s : schema.items)
        if (s.name.compare(item.name, Qt::CaseInsensitive) == 0) return;
    schema.items.append(item);
}

// The schema's tree from the first page; where it is damaged, also the
// orphan leaves whose every row is a schema entry.
SalvageSchema readSalvageSchema(const SqlitePageReader &file, std::vector<bool> &reached)
{
    SalvageSchema schema;
    const SqliteTableTree tree = file.tableTree(1, reached);
    schema.gaps = qsizetype(tree.gaps.size());
    qint64 rowid = 0;
    SqliteFileRecord record;
    for (const quint32 leaf : tree.leaves)
        for (int i = 0; i < file.cellCount(leaf); ++i) {
            const auto item = file.tableCell(leaf, i, &rowid, &record) == SqliteCellRead::Read
                                  ? schemaItem(record, file.textEncoding())
                                  : std::nullopt;
            if (item) addSchemaItem(schema, *item);
            else schema.entriesRead = false;
        }
    schema.complete = schema.gaps == 0 && schema.entriesRead;
    if (schema.complete) return schema;
    for (quint32 page = 2; page <= file.pageCount(); ++page) {
        if (file.kind(page) != SqlitePageKind::TableLeaf || reached[page] || file.isFree(page)) continue;
        QList<SalvageSchemaItem> items;
        bool all = file.cellCount(page) > 0;
        for (int i = 0; all && i < file.cellCount(page); ++i) {
            const auto item = file.tableCell(page, i, &rowid, &record) == SqliteCellRead::Read
                                  ? schemaItem(record, file.textEncoding())
                                  : std::nullopt;
            if (item) items.append(*item);
            else all = false;
        }
        if (!all) continue;
        reached[page] = true;
        for (const SalvageSchemaItem &s : items) addSchemaItem(schema, s);
    }
    return schema;
}

// The schema of the reference database: every entry with SQL of its own.
QList<SalvageSchemaItem> readReferenceSchema(const QString &fileName)
{
    QList<SalvageSchemaItem> items;
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_open_v2(fileName.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE sql IS NOT NULL", -1, &st,
                           nullptr) == SQLITE_OK) {
        const auto text = [st](int column) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, column)));
        };
        while (sqlite3_step(st) == SQLITE_ROW) items.append({text(0), text(1), text(2), text(3)});
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return items;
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

// Whether the rowid of a page's cell `i` lies between those of its nearest
// readable neighbours, as every rowid of a leaf does; one that does not was
// read from damaged bytes.
bool salvageIdInOrder(const std::vector<std::optional<qint64>> &ids, int i)
{
    const qint64 id = *ids[size_t(i)];
    for (int j = i - 1; j >= 0; --j)
        if (ids[size_t(j)]) {
            if (*ids[size_t(j)] >= id) return false;
            break;
        }
    for (size_t j = size_t(i) + 1; j < ids.size(); ++j)
        if (ids[j]) return *ids[j] > id;
    return true;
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

// Whether a value can lie in a column of that affinity: a text column
// never holds a number, a numeric one never a text.
bool fitsAffinity(const SqliteFileValue &v, SalvageAffinity a)
{
    switch (v.type) {
    case SqliteFileValue::Null:
    case SqliteFileValue::Blob: return true;
    case SqliteFileValue::Text: return a == SalvageAffinity::Text || a == SalvageAffinity::Blob;
    case SqliteFileValue::Integer:
    case SqliteFileValue::Real: return a != SalvageAffinity::Text;
    }
    return false;
}

// The readable rows of a page no tree reached.
struct SalvageOrphan {
    quint32 page = 0;
    std::vector<std::pair<qint64, SqliteFileRecord>> rows;
};

struct SalvageTable {
    QString name;
    quint32 root = 0; // 0: its schema entry is lost
    bool created = false;
    bool autoNumbered = false;
    bool withRowid = true;
    QStringList columnNames;
    std::vector<SalvageAffinity> columns;
    int alias = -1; // the column that is the rowid
    SqliteTableTree tree;
    std::vector<quint32> orphans;
    // The rowids on every page taken for the table.
    std::unordered_set<qint64> rowids;
    std::vector<SqliteIndexTree> indexes;
    const SqliteIndexTree *completeIndex = nullptr;

    bool takesOrphans() const { return created && withRowid && !columns.empty() && (root == 0 || !tree.gaps.empty()); }

    // 2 when every row of the page fits the table with all its columns, 1
    // when some rows have fewer (written before columns were added), 0 when
    // the page is not one of the table's.
    int fit(const SalvageOrphan &page) const
    {
        bool whole = true;
        for (const auto &[rowid, record] : page.rows) {
            if (record.empty() || record.size() > columns.size()) return 0;
            for (size_t i = 0; i < record.size(); ++i) {
                if (int(i) == alias ? record[i].type != SqliteFileValue::Null : !fitsAffinity(record[i], columns[i]))
                    return 0;
            }
            whole = whole && record.size() == columns.size();
            if (rowids.count(rowid)) return 0;
            if (completeIndex && !std::binary_search(completeIndex->rowids.begin(), completeIndex->rowids.end(), rowid))
                return 0;
        }
        if (root != 0) {
            const qint64 first = page.rows.front().first;
            const auto gap = std::find_if(tree.gaps.begin(), tree.gaps.end(),
                                          [first](const SqliteTableTree::Gap &g) { return first > g.after && first <= g.upTo; });
            if (gap == tree.gaps.end()) return 0;
            for (const auto &row : page.rows)
                if (row.first <= gap->after || row.first > gap->upTo) return 0;
        }
        return whole ? 2 : 1;
    }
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
    if (sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info(?1)", -1, &st, nullptr) == SQLITE_OK) {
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
        }
    }
    sqlite3_finalize(st);
    if (t.withRowid && keys == 1 && keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) t.alias = key;
}

// Writes a table's rows into the copy under their own rowids.
class SalvageInsert {
public:
    SalvageInsert(sqlite3 *db, const SalvageTable &t, int encoding) : m_db(db), m_table(t), m_encoding(encoding)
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

    // False when the table refuses the row (a constraint); anything else (a full disk) raises.
    bool insert(qint64 rowid, const SqliteFileRecord &record)
    {
        sqlite3_stmt *st = statement(record.size());
        sqlite3_reset(st);
        int n = 1;
        if (!m_rowidName.isEmpty()) sqlite3_bind_int64(st, n++, rowid);
        for (size_t i = 0; i < record.size(); ++i)
            if (int(i) != m_table.alias) bind(st, n++, record[i]);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) return true;
        const int code = sqlite3_extended_errcode(m_db);
        if ((code & 0xff) == SQLITE_CONSTRAINT) return false;
        throw ESqliteError(QString::fromUtf8(sqlite3_errmsg(m_db)), code);
    }

private:
    // A record shorter than the table leaves the later columns to their defaults, as reading it would.
    sqlite3_stmt *statement(size_t values)
    {
        sqlite3_stmt *&st = m_statements[values];
        if (st) return st;
        QStringList names, marks;
        if (!m_rowidName.isEmpty()) names << m_rowidName;
        for (size_t i = 0; i < values; ++i)
            if (int(i) != m_table.alias) names << salvageName(m_table.columnNames[qsizetype(i)]);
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
    const SalvageTable &m_table;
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

bool isPartialIndex(const SalvageSchemaItem &s)
{
    static const QRegularExpression where(QStringLiteral("\\bWHERE\\b"), QRegularExpression::CaseInsensitiveOption);
    return where.match(s.sql).hasMatch();
}

// Runs a schema statement of the damaged file or the reference; one the
// damage garbled is left out.
bool createSalvageItem(SqliteConnection &dst, const SalvageSchemaItem &s)
{
    try {
        dst.executeNative(s.sql);
        return true;
    } catch (const ESqliteError &) {
        return false;
    }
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
    const std::unordered_set<quint32> damaged = findings.value_or(std::unordered_set<quint32>());
    const int encoding = file.textEncoding();
    std::vector<bool> reached(size_t(file.pageCount()) + 1, false);

    SalvageSchema schema = readSalvageSchema(file, reached);
    bool referenceRead = false;
    if (!schema.complete && options.referenceDatabase) {
        const QString referencePath = reference();
        const QList<SalvageSchemaItem> referenceItems =
            referencePath.isEmpty() ? QList<SalvageSchemaItem>() : readReferenceSchema(referencePath);
        for (const SalvageSchemaItem &s : referenceItems) addSchemaItem(schema, s);
        referenceRead = !referenceItems.isEmpty();
    }
    if (schema.items.isEmpty() && !schema.complete)
        throw ESqliteError(QStringLiteral("The schema of \"%1\" cannot be read").arg(source), SQLITE_CORRUPT);
    const QList<SalvageSchemaItem> &items = schema.items;

    SqliteConnection dst;
    dst.open({target});
    dst.executeNative(QStringLiteral("BEGIN"));
    std::vector<SalvageTable> tables;
    for (const SalvageSchemaItem &s : items) {
        if (!isUserTable(s)) continue;
        SalvageTable t;
        t.name = s.name;
        t.root = s.root;
        t.autoNumbered = s.sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
        t.created = createSalvageItem(dst, s);
        if (t.created) readSalvageShape(dst.handle(), t);
        tables.push_back(std::move(t));
    }
    const auto tableOf = [&tables](const QString &name) -> SalvageTable * {
        for (SalvageTable &t : tables)
            if (t.created && t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
        return nullptr;
    };
    // A unique index refuses the rows that would break it before they are in.
    for (const SalvageSchemaItem &s : items)
        if (isUniqueIndex(s) && tableOf(s.table)) createSalvageItem(dst, s);

    // The trees: the tables', the counters', then the indexes' (an index
    // that names every row counts what was lost).
    for (SalvageTable &t : tables)
        if (t.created && t.root != 0) t.tree = file.tableTree(t.root, reached);
    QHash<QString, qint64> counters;
    // A counter row: the table's name and its last id.
    const auto isCounter = [](const SqliteFileRecord &r) {
        return r.size() == 2 && r[0].type == SqliteFileValue::Text && r[1].type == SqliteFileValue::Integer;
    };
    bool countersRead = false;
    for (const SalvageSchemaItem &s : items) {
        if (s.type != u"table" || s.name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) != 0 || !s.root)
            continue;
        qint64 rowid = 0;
        SqliteFileRecord r;
        const SqliteTableTree tree = file.tableTree(s.root, reached);
        countersRead = tree.gaps.empty();
        for (const quint32 leaf : tree.leaves)
            for (int i = 0; i < file.cellCount(leaf); ++i)
                if (file.tableCell(leaf, i, &rowid, &r) == SqliteCellRead::Read && isCounter(r)) {
                    qint64 &c = counters[salvageFileText(r[0], encoding).toLower()];
                    c = highestGivenId({c, r[1].integer});
                }
    }
    for (const SalvageSchemaItem &s : items) {
        SalvageTable *t = s.type == u"index" && s.root && !isPartialIndex(s) ? tableOf(s.table) : nullptr;
        if (!t || !t->withRowid) continue;
        t->indexes.push_back(file.indexTree(s.root, reached));
        std::sort(t->indexes.back().rowids.begin(), t->indexes.back().rowids.end());
    }
    for (SalvageTable &t : tables) {
        for (const SqliteIndexTree &index : t.indexes)
            if (index.complete) t.completeIndex = &index;
        qint64 rowid = 0;
        for (const quint32 leaf : t.tree.leaves)
            for (int i = 0; i < file.cellCount(leaf); ++i)
                if (file.tableRowid(leaf, i, &rowid)) t.rowids.insert(rowid);
    }
    progress(10);

    // The orphan leaves, each to the one table it fits best.
    std::vector<SalvageTable *> takers;
    for (SalvageTable &t : tables)
        if (t.takesOrphans()) takers.push_back(&t);
    for (quint32 page = 2; !takers.empty() && page <= file.pageCount(); ++page) {
        if (file.kind(page) != SqlitePageKind::TableLeaf || reached[page] || file.isFree(page)) continue;
        SalvageOrphan orphan{page, {}};
        for (int i = 0; i < file.cellCount(page); ++i) {
            qint64 rowid = 0;
            SqliteFileRecord r;
            const SqliteCellRead read = file.tableCell(page, i, &rowid, &r);
            if (read == SqliteCellRead::Read || read == SqliteCellRead::ReadOverZeros)
                orphan.rows.emplace_back(rowid, std::move(r));
        }
        if (orphan.rows.empty()) continue;
        SalvageTable *best = nullptr;
        int bestFit = 0;
        bool tie = false;
        for (SalvageTable *t : takers) {
            const int f = t->fit(orphan);
            if (f > bestFit) best = t, bestFit = f, tie = false;
            else if (f > 0 && f == bestFit) tie = true;
        }
        if (!best || tie) continue;
        reached[page] = true;
        best->orphans.push_back(page);
        for (const auto &row : orphan.rows) best->rowids.insert(row.first);
    }
    // Counters whose tree is lost are looked for among the leaves no table
    // took: a page of counter rows, each naming a table. A stale one counts
    // lower than the file did, and the highest count stands.
    for (quint32 page = 2; !countersRead && page <= file.pageCount(); ++page) {
        if (file.kind(page) != SqlitePageKind::TableLeaf || reached[page] || file.isFree(page)) continue;
        QHash<QString, qint64> found;
        bool all = file.cellCount(page) > 0;
        for (int i = 0; all && i < file.cellCount(page); ++i) {
            qint64 rowid = 0;
            SqliteFileRecord r;
            all = file.tableCell(page, i, &rowid, &r) == SqliteCellRead::Read && isCounter(r) &&
                  tableOf(salvageFileText(r[0], encoding));
            if (all) found[salvageFileText(r[0], encoding).toLower()] = r[1].integer;
        }
        if (!all) continue;
        reached[page] = true;
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            counters[it.key()] = highestGivenId({counters[it.key()], it.value()});
    }

    // A table whose schema entry is lost may still have its tree: an interior
    // page no tree reached whose walk gives exactly the leaves the table
    // took, with no gap, is its root, and then nothing of it is missing.
    for (SalvageTable &t : tables) {
        if (t.root != 0 || t.orphans.size() < 2) continue;
        const std::unordered_set<quint32> taken(t.orphans.begin(), t.orphans.end());
        for (quint32 page = 2; page <= file.pageCount(); ++page) {
            if (file.kind(page) != SqlitePageKind::TableInterior || reached[page] || file.isFree(page)) continue;
            std::vector<bool> scratch = reached;
            for (const quint32 leaf : t.orphans) scratch[leaf] = false;
            SqliteTableTree tree = file.tableTree(page, scratch);
            if (!tree.gaps.empty() || tree.leaves.size() != taken.size() ||
                !std::all_of(tree.leaves.begin(), tree.leaves.end(), [&taken](quint32 p) { return taken.count(p) > 0; }))
                continue;
            reached.swap(scratch);
            t.root = page;
            t.tree = std::move(tree);
            t.orphans.clear();
            break;
        }
    }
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
        SalvageInsert insert(dst.handle(), t, encoding);
        // The rows that did not come into the copy: by their ids where these
        // can be trusted, else only counted (a cell whose rowid did not read,
        // or reads out of its page's order, is a row whose id is unknown).
        std::unordered_set<qint64> kept, lost;
        qint64 lostWithoutId = 0;
        SqliteFileRecord record;
        std::vector<std::optional<qint64>> ids;
        for (const auto &[first, leaf] : leaves) {
            const int cells = file.cellCount(leaf);
            ids.assign(size_t(cells), std::nullopt);
            for (int i = 0; i < cells; ++i)
                if (qint64 rowid = 0; file.tableRowid(leaf, i, &rowid)) ids[size_t(i)] = rowid;
            const bool pageDoubtful = damaged.count(leaf) > 0 || !salvageIdsRise(ids);
            for (int i = 0; i < cells; ++i) {
                qint64 rowid = 0;
                const SqliteCellRead read = file.tableCell(leaf, i, &rowid, &record);
                const auto notKept = [&] {
                    if (salvageIdInOrder(ids, i)) lost.insert(rowid);
                    else ++lostWithoutId;
                };
                switch (read) {
                case SqliteCellRead::Unreadable: ++lostWithoutId; break;
                case SqliteCellRead::RowidOnly: notKept(); break;
                case SqliteCellRead::Read:
                case SqliteCellRead::ReadOverZeros:
                    // An id the program cannot have given: the cell's id is damaged.
                    if (t.autoNumbered && rowid > kHighestSalvageId) {
                        ++lostWithoutId;
                        break;
                    }
                    // More values than the table has columns: not a row of it as it stands.
                    if (record.size() > t.columns.size() || kept.count(rowid) || !insert.insert(rowid, record)) {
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
        // The rows the indexes name that were not read; each counted once.
        // An id the program cannot have given is a damaged index entry, not a row.
        const auto givenId = [&](qint64 rowid) { return !t.autoNumbered || (rowid > 0 && rowid <= kHighestSalvageId); };
        std::unordered_set<qint64> named;
        qint64 highestNamed = 0;
        for (const SqliteIndexTree &index : t.indexes)
            for (const qint64 rowid : index.rowids) {
                highestNamed = highestGivenId({highestNamed, rowid});
                if (givenId(rowid) && !kept.count(rowid) && !lost.count(rowid)) named.insert(rowid);
            }
        account.rowsKept = qint64(kept.size());
        if (t.completeIndex) {
            // Every row the table held, by the index: exactly those not kept
            // are lost, whatever their cells read as.
            account.rowsLost = 0;
            for (const qint64 rowid : t.completeIndex->rowids) account.rowsLost += givenId(rowid) && !kept.count(rowid);
        } else {
            // A cell whose id is unknown may be a row an index names: it
            // adds to the count only beyond those.
            account.rowsLost = qint64(lost.size()) + std::max<qint64>(qint64(named.size()), lostWithoutId);
        }
        account.lostExact = t.completeIndex || (t.root != 0 && t.tree.gaps.empty());
        std::sort(account.doubtful.begin(), account.doubtful.end());
        account.doubtful.erase(std::unique(account.doubtful.begin(), account.doubtful.end()), account.doubtful.end());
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
    if (!schema.complete && schema.entriesRead && file.wholeFile()) {
        qsizetype unexplained = 0, emptyLeaves = 0, pageless = 0;
        bool tablePages = false;
        for (quint32 page = 1; page <= file.pageCount(); ++page) {
            if (reached[page] || file.isFree(page) || file.isChained(page)) continue;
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
                if (tables[i].created && tables[i].withRowid && tables[i].root == 0) result.tables[qsizetype(i)].lostExact = true;
    }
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
    salvageSequences(dst, tables, counters);
    progress(90);

    for (const char *type : {"index", "view", "trigger"})
        for (const SalvageSchemaItem &s : items) {
            if (s.type != QLatin1String(type) || s.sql.isEmpty() || isUniqueIndex(s)) continue;
            // An index or trigger of a table that could not be made goes with it.
            if (s.type != u"view" && !tableOf(s.table)) continue;
            createSalvageItem(dst, s);
        }
    dst.executeNative(QStringLiteral("COMMIT"));
    dst.close();
    progress(100);
    return result;
}
