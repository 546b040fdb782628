#include "LocalUnseenDamage.h"

#include "SqliteConnection.h"
#include "SqliteError.h"
#include "SqlitePageReader.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <vector>

// The engine's checks read every page's structure and every index against
// its table, but never a value: a text holding NUL characters or a record
// whose last overflow page came back as zeros passes them. Both are looked
// for in the compacted copy: a text by SQL, an overflow chain only where the
// copy has a page of nothing but zeros. A copy made by the engine has no
// such page (no free pages, every b-tree page has its header, every
// overflow page but a chain's last a pointer on), so the file's pages are
// read (SqlitePageReader, as the salvage reads them) only where one is found.

namespace {

QString unseenName(const QString &name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; }
QString unseenText(const QString &text) { return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\''; }

struct UnseenTable {
    QString name;
    quint32 root = 0;
};

QList<UnseenTable> userTables(SqliteConnection &db)
{
    QList<UnseenTable> tables;
    SqliteCursor cur = db.queryNative(QStringLiteral(
        "SELECT name, rootpage FROM sqlite_schema WHERE type = 'table' AND rootpage > 0 "
        "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    while (cur.next()) tables.append({cur.value(0).toString(), quint32(cur.value(1).toLongLong())});
    return tables;
}

// has_nul(value, ...): whether a text among the values holds the NUL
// character; one call per row, where a test per column would cost a call per value.
void unseenHasNul(sqlite3_context *context, int count, sqlite3_value **values)
{
    for (int i = 0; i < count; ++i) {
        if (sqlite3_value_type(values[i]) != SQLITE_TEXT) continue;
        const void *text = sqlite3_value_text(values[i]);
        const int bytes = sqlite3_value_bytes(values[i]);
        if (text && bytes > 0 && std::memchr(text, 0, size_t(bytes))) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, 0);
}

// The rows of a table with a text that holds NUL; a blob may hold any byte.
QList<qint64> rowsWithNul(SqliteConnection &db, const QString &table)
{
    QStringList tests;
    SqliteCursor columns = db.queryNative(
        QStringLiteral("SELECT name, type, pk FROM pragma_table_info(%1)").arg(unseenText(table)));
    int keys = 0;
    QString keyColumn;
    QStringList names;
    while (columns.next()) {
        const QString name = columns.value(0).toString();
        if (columns.value(2).toLongLong() > 0) {
            ++keys;
            if (columns.value(1).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) keyColumn = name;
        }
        names << name;
    }
    // A function takes at most 127 arguments.
    constexpr qsizetype kPerCall = 100;
    QStringList columnsOfCall;
    for (const QString &name : names) {
        // The rowid itself is a number.
        if (keys == 1 && name == keyColumn) continue;
        columnsOfCall << unseenName(name);
        if (columnsOfCall.size() == kPerCall) {
            tests << QStringLiteral("unseen_has_nul(%1)").arg(columnsOfCall.join(u','));
            columnsOfCall.clear();
        }
    }
    if (!columnsOfCall.isEmpty()) tests << QStringLiteral("unseen_has_nul(%1)").arg(columnsOfCall.join(u','));
    QList<qint64> rows;
    if (tests.isEmpty()) return rows;
    SqliteCursor cur = db.queryNative(QStringLiteral("SELECT rowid FROM %1 WHERE %2")
                                          .arg(unseenName(table), tests.join(QLatin1String(" OR "))));
    while (cur.next()) rows << cur.value(0).toLongLong();
    return rows;
}

// Whether a page of the file past the first holds nothing but zeros.
bool hasZeroPage(const QString &file)
{
    const qsizetype pageSize = SqlitePageReader::headerLayout(file).pageSize;
    QFile f(file);
    if (pageSize <= 0 || !f.open(QIODevice::ReadOnly)) return false;
    const qint64 size = f.size();
    QByteArray copy;
    const uchar *data = size > 0 ? f.map(0, size) : nullptr;
    if (!data) {
        copy = f.readAll();
        data = reinterpret_cast<const uchar *>(copy.constData());
    }
    const std::vector<uchar> zeros(size_t(pageSize), 0);
    for (qint64 at = pageSize; at + pageSize <= size; at += pageSize)
        // Most pages differ in their first bytes, so the comparison ends at once.
        if (data[at] == 0 && std::memcmp(data + at, zeros.data(), size_t(pageSize)) == 0) return true;
    return false;
}

// The rows of each table whose record reads over an overflow page of zeros.
QHash<QString, QList<qint64>> rowsOverZeros(const QString &file, const QList<UnseenTable> &tables)
{
    QHash<QString, QList<qint64>> found;
    SqlitePageReader reader;
    QString error;
    if (!reader.open(file, &error)) throw ESqliteError(error, SQLITE_NOTADB);
    std::vector<bool> reached(size_t(reader.pageCount()) + 1, false);
    SqliteFileRecord record;
    for (const UnseenTable &t : tables) {
        const SqliteTableTree tree = reader.tableTree(t.root, reached);
        for (const quint32 leaf : tree.leaves)
            for (int i = 0; i < reader.cellCount(leaf); ++i)
                if (qint64 rowid = 0; reader.tableCell(leaf, i, &rowid, &record) == SqliteCellRead::ReadOverZeros)
                    found[t.name] << rowid;
    }
    return found;
}

} // namespace

LocalIndexDisagreement IndexDisagreement(SqliteConnection &db, const QString &index)
{
    LocalIndexDisagreement result;
    result.index = index;
    SqliteCursor entry = db.queryNative(
        QStringLiteral("SELECT tbl_name FROM sqlite_schema WHERE type = 'index' AND name = %1").arg(unseenText(index)));
    if (!entry.next()) {
        result.compared = false;
        return result;
    }
    result.table = entry.value(0).toString();
    // A partial index leaves rows out by its condition; an automatic one
    // stands for a UNIQUE or PRIMARY KEY constraint and compares as any other.
    SqliteCursor partial = db.queryNative(QStringLiteral("SELECT partial FROM pragma_index_list(%1) WHERE name = %2")
                                              .arg(unseenText(result.table), unseenText(index)));
    QStringList values;
    bool comparable = partial.next() && partial.value(0).toLongLong() == 0;
    SqliteCursor columns = db.queryNative(
        QStringLiteral("SELECT cid, name FROM pragma_index_info(%1) ORDER BY seqno").arg(unseenText(index)));
    while (columns.next()) {
        // An expression (cid -2) cannot be named in a query.
        if (columns.value(0).toLongLong() < 0 || columns.isNull(1)) comparable = false;
        else values << QStringLiteral("quote(%1)").arg(unseenName(columns.value(1).toString()));
    }
    if (!comparable || values.isEmpty()) {
        result.compared = false;
        return result;
    }
    // The entries as the index holds them (a covering scan reads only the
    // index), beside the rows as the table holds them; values are compared
    // quoted, so that byte for byte, whatever the columns' collation.
    const QString t = unseenName(result.table);
    const QString cols = values.join(u',');
    SqliteCursor rows = db.queryNative(
        QStringLiteral("SELECT DISTINCT r FROM (SELECT rowid AS r, %1 FROM %2 NOT INDEXED "
                       "EXCEPT SELECT rowid, %1 FROM %2 INDEXED BY %3) ORDER BY r")
            .arg(cols, t, unseenName(index)));
    while (rows.next()) result.rowids << rows.value(0).toLongLong();
    return result;
}

QList<LocalTableSalvage> FindUnseenDamage(const QString &file, const QList<LocalIndexDisagreement> &disagreements)
{
    QList<LocalTableSalvage> result;
    SqliteConnection db;
    db.open({file, true});
    sqlite3_create_function_v2(db.handle(), "unseen_has_nul", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               unseenHasNul, nullptr, nullptr, nullptr);
    const QList<UnseenTable> tables = userTables(db);
    QHash<QString, QList<qint64>> doubtful;
    for (const UnseenTable &t : tables)
        if (QList<qint64> rows = rowsWithNul(db, t.name); !rows.isEmpty()) doubtful[t.name] << rows;
    if (hasZeroPage(file)) {
        const QHash<QString, QList<qint64>> zeros = rowsOverZeros(file, tables);
        for (auto it = zeros.cbegin(); it != zeros.cend(); ++it) doubtful[it.key()] << it.value();
    }
    for (const LocalIndexDisagreement &d : disagreements)
        for (const UnseenTable &t : tables)
            if (t.name.compare(d.table, Qt::CaseInsensitive) == 0) doubtful[t.name] << d.rowids;
    // In the order of the file, as a salvage's account.
    for (const UnseenTable &t : tables) {
        QList<qint64> ids = doubtful.value(t.name);
        if (ids.isEmpty()) continue;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        LocalTableSalvage account;
        account.table = t.name;
        account.doubtful = ids;
        SqliteCursor count = db.queryNative(QStringLiteral("SELECT count(*) FROM %1").arg(unseenName(t.name)));
        account.rowsKept = count.next() ? count.value(0).toLongLong() : 0;
        result.append(account);
    }
    return result;
}
