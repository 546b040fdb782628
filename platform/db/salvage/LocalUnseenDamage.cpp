#include "LocalUnseenDamage.h"

#include "SqliteConnection.h"
#include "SqliteError.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

// The engine's checks read every page's structure and every index against
// its table, but never a value: a text holding NUL characters passes them,
// and so does an index entry whose row changed its id within its page's
// order where the index still holds the old one. Both are looked for in the
// compacted copy by SQL. A record whose overflow chain ends in a page of
// zeros is no such finding on its own: a blob may end in zeros as written
// (a bitmap's black band, a zero-filled attachment), and a text that does
// not shows them as NUL characters.

namespace {

QString unseenName(const QString &name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; }
QString unseenText(const QString &text) { return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\''; }

// The program's tables, in the order of the file.
QStringList userTables(SqliteConnection &db)
{
    QStringList tables;
    SqliteCursor cur = db.queryNative(QStringLiteral(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND rootpage > 0 "
        "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    while (cur.next()) tables << cur.value(0).toString();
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
    // The ids the index names that the table does not have: the index's
    // own (a covering scan), beside the table's.
    SqliteCursor missing = db.queryNative(
        QStringLiteral("SELECT DISTINCT r FROM (SELECT rowid AS r FROM %1 INDEXED BY %2 "
                       "EXCEPT SELECT rowid FROM %1 NOT INDEXED) ORDER BY r")
            .arg(t, unseenName(index)));
    while (missing.next()) result.missing << missing.value(0).toLongLong();
    return result;
}

QList<LocalTableSalvage> FindUnseenDamage(const QString &file, const QList<LocalIndexDisagreement> &disagreements)
{
    QList<LocalTableSalvage> result;
    SqliteConnection db;
    db.open({file, true});
    sqlite3_create_function_v2(db.handle(), "unseen_has_nul", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               unseenHasNul, nullptr, nullptr, nullptr);
    const QStringList tables = userTables(db);
    QHash<QString, QList<qint64>> doubtful;
    for (const QString &t : tables)
        if (QList<qint64> rows = rowsWithNul(db, t); !rows.isEmpty()) doubtful[t] << rows;
    for (const LocalIndexDisagreement &d : disagreements)
        for (const QString &t : tables)
            if (t.compare(d.table, Qt::CaseInsensitive) == 0) doubtful[t] << d.rowids;
    // In the order of the file, as a salvage's account.
    for (const QString &t : tables) {
        QList<qint64> ids = doubtful.value(t);
        if (ids.isEmpty()) continue;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        LocalTableSalvage account;
        account.table = t;
        account.doubtful = ids;
        SqliteCursor count = db.queryNative(QStringLiteral("SELECT count(*) FROM %1").arg(unseenName(t)));
        account.rowsKept = count.next() ? count.value(0).toLongLong() : 0;
        result.append(account);
    }
    return result;
}
