#include "LocalSchemaRebuild.h"

#include "LocalSchemaComparison.h"
#include "LocalUntypedTables.h"
#include "SqliteConnection.h"
#include "SqliteError.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <sqlite3.h>

#include <algorithm>
#include <bit>

namespace {

QString rebuildName(const QString &name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; }

// A table's columns as the engine defines them in `schema`, with their
// declared types, and the one that holds the rowid (-1: none).
struct RebuildColumns {
    QStringList names;
    QStringList types;
    int alias = -1;
    bool hidden = false;
};

RebuildColumns rebuildColumns(SqliteConnection &db, const QString &table, const char *schema)
{
    RebuildColumns columns;
    SqliteCursor cur = db.queryNative(
        QStringLiteral("SELECT name, type, pk, hidden FROM pragma_table_xinfo(:t, '%1') ORDER BY cid").arg(QLatin1String(schema)));
    cur.bind(QStringLiteral("t"), table);
    int keys = 0, key = -1;
    QString keyType;
    while (cur.next()) {
        if (cur.value(2).toLongLong() > 0) {
            ++keys;
            key = int(columns.names.size());
            keyType = cur.value(1).toString();
        }
        columns.hidden = columns.hidden || cur.value(3).toLongLong() != 0;
        columns.names << cur.value(0).toString();
        columns.types << cur.value(1).toString();
    }
    if (keys == 1 && keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) columns.alias = key;
    return columns;
}

bool sameColumnName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Names a flipped bit or two could have made of each other.
bool damagedName(const QString &a, const QString &b)
{
    if (a.size() != b.size()) return false;
    int other = 0;
    for (qsizetype i = 0; i < a.size(); ++i) other += a.at(i).toLower() != b.at(i).toLower();
    return other > 0 && other <= 2;
}

// Whether a file's column is the program's `name` of the declared type
// `type` whose separator a flipped bit made part of the name: its name is
// the program's, one character that differs from white space in one bit,
// and the type's first word, and its own type is the rest of the program's.
bool typeInName(const QString &fileName, const QString &fileType, const QString &name, const QString &type)
{
    const qsizetype split = type.indexOf(QRegularExpression(QStringLiteral("[ (]")));
    const QString word = split < 0 ? type : type.left(split);
    const QString rest = split < 0 ? QString() : type.mid(split).trimmed();
    if (word.isEmpty() || fileName.size() != name.size() + 1 + word.size() ||
        !fileName.startsWith(name, Qt::CaseInsensitive) || !fileName.endsWith(word, Qt::CaseInsensitive) ||
        fileType.simplified().compare(rest.simplified(), Qt::CaseInsensitive) != 0)
        return false;
    const char16_t joined = fileName.at(name.size()).unicode();
    for (const char16_t space : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r'})
        if (std::popcount(unsigned(joined ^ space)) == 1) return true;
    return false;
}

// Whether a declared type holds a word: a separator a flipped bit garbled
// makes a column's type swallow the next column's name.
bool typeNames(const QString &type, const QString &name)
{
    for (const QString &word : QString(type).replace(u'(', u' ').replace(u')', u' ').split(u' ', Qt::SkipEmptyParts))
        if (sameColumnName(word, name)) return true;
    return false;
}

// The copy of one table's rows: the file's table as the engine names it,
// and each value's column in the copy.
struct RowCopy {
    QString table;
    QString from;
    QStringList into, values;
};

// Where each column of the file's table `from` goes in the copy's table
// `plan`: by its name; a name a flipped bit changed, to the program's
// column of no file's column it stands for; any other, a column the user
// added, to a column of its own made in the copy by its definition.
RowCopy planRows(SqliteConnection &dst, const SalvageTablePlan &plan, const SalvageTableText &text)
{
    const RebuildColumns source = rebuildColumns(dst, text.name, "src");
    // The definitions as the program's parser reads them must be the
    // columns the engine reads.
    if (source.names.size() != qsizetype(text.columns.size()))
        throw ESqliteError(QStringLiteral("The table \"%1\" does not have the columns its definition lists").arg(text.name),
                           SQLITE_CORRUPT);
    RebuildColumns copy = rebuildColumns(dst, plan.name, "main");
    std::vector<int> columnOf(size_t(source.names.size()), -1);
    std::vector<bool> taken(size_t(copy.names.size()), false);
    for (qsizetype i = 0; i < source.names.size(); ++i)
        for (qsizetype j = 0; j < copy.names.size(); ++j)
            if (!taken[size_t(j)] && sameColumnName(source.names[i], copy.names[j])) {
                columnOf[size_t(i)] = int(j);
                taken[size_t(j)] = true;
                break;
            }
    const auto namedInFile = [&source](const QString &name) {
        return std::any_of(source.names.begin(), source.names.end(), [&name](const QString &s) { return sameColumnName(s, name); });
    };
    for (qsizetype i = 0; i < source.names.size(); ++i) {
        if (columnOf[size_t(i)] >= 0) continue;
        for (qsizetype j = 0; j < copy.names.size(); ++j)
            if (!taken[size_t(j)] && !namedInFile(copy.names[j]) && damagedName(source.names[i], copy.names[j])) {
                columnOf[size_t(i)] = int(j);
                taken[size_t(j)] = true;
                break;
            }
    }
    // A name that swallowed its type, a flipped bit having made the space
    // between them part of it, is the program's column of that name and type.
    for (qsizetype i = 0; i < source.names.size(); ++i) {
        if (columnOf[size_t(i)] >= 0) continue;
        for (qsizetype j = 0; j < copy.names.size(); ++j)
            if (!taken[size_t(j)] && !namedInFile(copy.names[j]) &&
                typeInName(source.names[i], source.types[i], copy.names[j], copy.types[j])) {
                columnOf[size_t(i)] = int(j);
                taken[size_t(j)] = true;
                break;
            }
    }
    // A column of the program's no column of the file stands for: where a
    // column's type swallowed its name, the engine reads the rows short.
    for (qsizetype j = 0; j < copy.names.size(); ++j)
        if (!taken[size_t(j)] && j != copy.alias)
            for (const QString &type : source.types)
                if (typeNames(type, copy.names[j]))
                    throw ESqliteError(QStringLiteral("The table \"%1\" does not list the columns its rows hold").arg(text.name),
                                       SQLITE_CORRUPT);
    // The user's own columns, as the file defines them.
    for (qsizetype i = 0; i < source.names.size(); ++i) {
        if (columnOf[size_t(i)] >= 0) continue;
        const QString definition = text.columns[size_t(i)].definition;
        try {
            dst.executeNative(QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2").arg(rebuildName(plan.name), definition));
        } catch (const ESqliteError &) {
            // A constraint a column added later cannot have: the column with its type.
            dst.executeNative(QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2 %3")
                                  .arg(rebuildName(plan.name), rebuildName(source.names[i]), source.types[i]));
        }
        copy.names << source.names[i];
        columnOf[size_t(i)] = int(copy.names.size() - 1);
    }
    QString rowid;
    for (const char *candidate : {"rowid", "_rowid_", "oid"})
        if (rowid.isEmpty() && !source.names.contains(QLatin1String(candidate), Qt::CaseInsensitive))
            rowid = QLatin1String(candidate);
    if (rowid.isEmpty())
        throw ESqliteError(QStringLiteral("The rows of \"%1\" cannot be read by their ids").arg(text.name), SQLITE_CORRUPT);
    RowCopy rows{plan.name, text.name, {copy.alias >= 0 ? rebuildName(copy.names[copy.alias]) : QStringLiteral("rowid")},
                 {rowid}};
    for (qsizetype i = 0; i < source.names.size(); ++i) {
        const int column = columnOf[size_t(i)];
        if (column == copy.alias) continue;
        rows.into << rebuildName(copy.names[column]);
        rows.values << rebuildName(source.names[i]);
    }
    return rows;
}

// The file's AutoNumber counters, by their names in the case the engine ignores.
QHash<QString, qint64> fileCounters(SqliteConnection &dst)
{
    QHash<QString, qint64> counters;
    // An entry's name stored as a blob (a flipped bit of its record's type)
    // is still the text of its bytes to the engine, which reads the table.
    SqliteCursor exists = dst.queryNative(QStringLiteral(
        "SELECT 1 FROM src.sqlite_schema WHERE CAST(name AS TEXT) = 'sqlite_sequence' COLLATE NOCASE"));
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

qint64 pragmaValue(SqliteConnection &db, const QString &pragma)
{
    SqliteCursor cur = db.queryNative(QStringLiteral("PRAGMA ") + pragma);
    return cur.next() ? cur.value(0).toLongLong() : 0;
}

} // namespace

QList<LocalSchemaEntry> RebuildWithProgramSchema(const QString &source, const QString &target,
                                                 const LocalSchemaComparison &comparison,
                                                 QHash<QString, QStringList> *nullsKept)
{
    const SalvagePlan &plan = comparison.plan;
    SqliteConnection dst;
    dst.open({target});
    {
        SqliteCursor attach = dst.queryNative(QStringLiteral("ATTACH DATABASE :f AS src"));
        attach.bind(QStringLiteral("f"), source);
        attach.next();
    }
    const qint64 structureVersion = pragmaValue(dst, QStringLiteral("src.user_version"));
    dst.executeNative(QStringLiteral("BEGIN"));
    for (const SalvageTablePlan &t : plan.tables) dst.executeNative(t.sql);
    const QHash<QString, qint64> counters = fileCounters(dst);
    std::vector<RowCopy> copies;
    for (const SalvageTablePlan &t : plan.tables) {
        if (t.entry < 0) continue;
        const SalvageSchemaItem &entry = comparison.stored[t.entry];
        // The engine knows the table by the name its statement gives.
        const auto text = ParseSalvageCreateTable(entry.sql);
        if (!text)
            throw ESqliteError(QStringLiteral("The definition of the table \"%1\" cannot be read").arg(entry.name),
                               SQLITE_CORRUPT);
        copies.push_back(planRows(dst, t, *text));
    }
    // The values go in as stored: the tables take no declared type meanwhile.
    QStringList tables;
    for (const SalvageTablePlan &t : plan.tables) tables << t.name;
    const QHash<QString, QString> typed = DropDeclaredTypes(dst.handle(), tables);
    for (const RowCopy &c : copies)
        dst.executeNative(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM src.%4")
                              .arg(rebuildName(c.table), c.into.join(u','), c.values.join(u','), rebuildName(c.from)));
    const QHash<QString, QStringList> nulls = RestoreDeclaredTypes(dst.handle(), typed);
    if (nullsKept) *nullsKept = nulls;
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
    // The user's own indexes, views and triggers, where they still apply.
    QList<LocalSchemaEntry> left;
    for (const char *kind : {"index", "view", "trigger"})
        for (const SalvageSchemaItem &s : comparison.own) {
            if (s.type != QLatin1String(kind)) continue;
            dst.executeNative(QStringLiteral("SAVEPOINT own"));
            try {
                dst.executeNative(s.sql);
                dst.executeNative(QStringLiteral("RELEASE own"));
            } catch (const ESqliteError &) {
                dst.executeNative(QStringLiteral("ROLLBACK TO own"));
                dst.executeNative(QStringLiteral("RELEASE own"));
                left.append({s.type, s.name});
            }
        }
    dst.executeNative(QStringLiteral("PRAGMA main.user_version = %1").arg(structureVersion));
    dst.executeNative(QStringLiteral("COMMIT"));
    dst.executeNative(QStringLiteral("DETACH DATABASE src"));
    dst.close();
    return left;
}
