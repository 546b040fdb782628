#include "LocalSchemaRebuild.h"

#include "LocalSchemaComparison.h"
#include "SqliteConnection.h"
#include "SqliteError.h"

#include <QHash>
#include <QStringList>
#include <sqlite3.h>

#include <algorithm>

namespace {

QString rebuildName(const QString &name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; }

// A table's columns as the engine defines them in `schema`, and the one
// that holds the rowid (-1: none).
struct RebuildColumns {
    QStringList names;
    int alias = -1;
};

RebuildColumns rebuildColumns(SqliteConnection &db, const QString &table, const char *schema)
{
    RebuildColumns columns;
    SqliteCursor cur = db.queryNative(
        QStringLiteral("SELECT name, type, pk FROM pragma_table_info(:t, '%1') ORDER BY cid").arg(QLatin1String(schema)));
    cur.bind(QStringLiteral("t"), table);
    int keys = 0, key = -1;
    QString keyType;
    while (cur.next()) {
        if (cur.value(2).toLongLong() > 0) {
            ++keys;
            key = int(columns.names.size());
            keyType = cur.value(1).toString();
        }
        columns.names << cur.value(0).toString();
    }
    if (keys == 1 && keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) columns.alias = key;
    return columns;
}

// Every row of the file's table `from` (as the engine names it) into the
// copy's `plan`, each value in the column the plan gives it.
void copyRows(SqliteConnection &dst, const SalvageTablePlan &plan, const QString &from, qsizetype valuesInPlan)
{
    const RebuildColumns source = rebuildColumns(dst, from, "src");
    // The plan placed the values of the statement as the program's parser
    // reads it: the engine must read the same columns.
    if (source.names.size() != valuesInPlan)
        throw ESqliteError(QStringLiteral("The table \"%1\" does not have the columns its definition lists").arg(from),
                           SQLITE_CORRUPT);
    const RebuildColumns copy = rebuildColumns(dst, plan.name, "main");
    // The engine reads as many values of a record as the file's statement
    // has columns: where it lists another number than the copy's table (a
    // comma read as part of a type joins two columns), the values past them
    // are read only from the file's pages.
    if (source.names.size() != copy.names.size())
        throw ESqliteError(QStringLiteral("The table \"%1\" does not list the columns its rows hold").arg(from),
                           SQLITE_CORRUPT);
    QString rowid;
    for (const char *candidate : {"rowid", "_rowid_", "oid"})
        if (rowid.isEmpty() && !source.names.contains(QLatin1String(candidate), Qt::CaseInsensitive))
            rowid = QLatin1String(candidate);
    if (rowid.isEmpty())
        throw ESqliteError(QStringLiteral("The rows of \"%1\" cannot be read by their ids").arg(from), SQLITE_CORRUPT);
    QStringList into{copy.alias >= 0 ? rebuildName(copy.names[copy.alias]) : QStringLiteral("rowid")};
    QStringList values{rowid};
    for (qsizetype i = 0; i < source.names.size(); ++i) {
        const int column = plan.columnOfValue.empty() ? int(i) : plan.columnOfValue[size_t(i)];
        if (column < 0 || column >= copy.names.size() || column == copy.alias) continue;
        into << rebuildName(copy.names[column]);
        values << rebuildName(source.names[i]);
    }
    dst.executeNative(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM src.%4")
                          .arg(rebuildName(plan.name), into.join(u','), values.join(u','), rebuildName(from)));
}

// The file's AutoNumber counters, by their names in the case the engine ignores.
QHash<QString, qint64> fileCounters(SqliteConnection &dst)
{
    QHash<QString, qint64> counters;
    SqliteCursor exists = dst.queryNative(
        QStringLiteral("SELECT 1 FROM src.sqlite_schema WHERE name = 'sqlite_sequence' COLLATE NOCASE"));
    if (!exists.next()) return counters;
    // By place: the statement of the counters' table may be what is damaged;
    // where it no longer lists two columns, the counters are read only from
    // the file's pages.
    SqliteCursor rows = dst.queryNative(QStringLiteral("SELECT * FROM src.sqlite_sequence"));
    if (rows.columnCount() != 2)
        throw ESqliteError(QStringLiteral("The AutoNumber counters cannot be read"), SQLITE_CORRUPT);
    while (rows.next()) {
        qint64 &c = counters[rows.value(0).toString().toLower()];
        c = std::max(c, rows.value(1).toLongLong());
    }
    return counters;
}

void raiseCounter(SqliteConnection &dst, const QString &table, qint64 value)
{
    for (const char *sql : {"UPDATE main.sqlite_sequence SET seq = max(seq, :v) WHERE name = :t",
                            "INSERT INTO main.sqlite_sequence (name, seq) SELECT :t, :v WHERE NOT EXISTS "
                            "(SELECT 1 FROM main.sqlite_sequence WHERE name = :t)"}) {
        SqliteCursor cur = dst.queryNative(QLatin1String(sql));
        cur.bind(QStringLiteral("t"), table);
        cur.bind(QStringLiteral("v"), value);
        cur.next();
    }
}

} // namespace

void RebuildWithProgramSchema(const QString &source, const QString &target, const LocalSchemaComparison &comparison)
{
    const SalvagePlan &plan = comparison.plan;
    SqliteConnection dst;
    dst.open({target});
    {
        SqliteCursor attach = dst.queryNative(QStringLiteral("ATTACH DATABASE :f AS src"));
        attach.bind(QStringLiteral("f"), source);
        attach.next();
    }
    dst.executeNative(QStringLiteral("BEGIN"));
    for (const SalvageTablePlan &t : plan.tables) dst.executeNative(t.sql);
    const QHash<QString, qint64> counters = fileCounters(dst);
    for (const SalvageTablePlan &t : plan.tables) {
        if (t.entry < 0) continue;
        const SalvageSchemaItem &entry = comparison.stored[t.entry];
        // The engine knows the table by the name its statement gives.
        const auto text = ParseSalvageCreateTable(entry.sql);
        if (!text)
            throw ESqliteError(QStringLiteral("The definition of the table \"%1\" cannot be read").arg(entry.name),
                               SQLITE_CORRUPT);
        copyRows(dst, t, text->name, qsizetype(text->columns.size()));
    }
    // A copy of no rows counted 0 where the file kept no counter: the same to the engine.
    if (SqliteCursor sequence = dst.queryNative(
            QStringLiteral("SELECT 1 FROM main.sqlite_schema WHERE name = 'sqlite_sequence'"));
        sequence.next())
        dst.executeNative(QStringLiteral("DELETE FROM main.sqlite_sequence WHERE seq = 0"));
    for (const SalvageTablePlan &t : plan.tables) {
        QStringList names{t.name};
        if (t.entry >= 0) {
            const SalvageSchemaItem &entry = comparison.stored[t.entry];
            names << entry.name << entry.table;
            if (const auto text = ParseSalvageCreateTable(entry.sql)) names << text->name;
        }
        // A counter found under any of the table's names: whichever the
        // engine wrote last, no id below the highest is given again.
        if (!t.sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive)) continue;
        qint64 counter = 0;
        for (const QString &name : names) counter = std::max(counter, counters.value(name.toLower()));
        if (counter > 0) raiseCounter(dst, t.name, counter);
    }
    for (const QList<SalvageSchemaItem> *items : {&plan.indexes, &plan.views, &plan.triggers})
        for (const SalvageSchemaItem &s : *items) dst.executeNative(s.sql);
    dst.executeNative(QStringLiteral("COMMIT"));
    dst.executeNative(QStringLiteral("DETACH DATABASE src"));
    dst.close();
}
