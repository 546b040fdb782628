/*
 * Rewrites the table statements stored in a database's schema so that rows can be loaded without
 * column affinity, then puts the real statements back. DropDeclaredTypes builds a bare statement
 * for each table that qualifies and hands back the originals; once the rows are in,
 * RestoreDeclaredTypes takes those originals and drops NOT NULL where the loaded rows contradict
 * it. Both write through replaceTableStatements, which edits the schema table directly and raises
 * the schema version. Constraint text is cut by pattern, and the result is compiled before it is
 * accepted.
 */
#include "LocalUntypedTables.h"

#include "LocalSalvageSchema.h"
#include "SqliteError.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include <vector>

namespace {

// Takes in an optional constraint name before NOT NULL and a conflict clause after it, since
// either left behind would break the statement: "a TEXT CONSTRAINT c NOT NULL ON CONFLICT FAIL
// DEFAULT 1" becomes "a TEXT DEFAULT 1".
const QRegularExpression &untypedNotNull()
{
    static const QRegularExpression notNull(
        QStringLiteral(R"re((\s+CONSTRAINT\s+("[^"]*"|\[[^\]]*\]|`[^`]*`|\w+))?\s+NOT\s+NULL(\s+ON\s+CONFLICT\s+\w+)?\b)re"),
        QRegularExpression::CaseInsensitiveOption);
    return notNull;
}

// Quotes inside the name are doubled: a"b becomes "a""b".
QString untypedName(const QString &name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; }

// The message comes from the connection's last error, so call this before anything else runs on
// it.
void untypedCheck(sqlite3 *db, int rc, const QString &what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw ESqliteError(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
}

// The rows of a query with one bound text, each as its columns' texts.
std::vector<QStringList> untypedRows(sqlite3 *db, const char *sql, const QString &bound)
{
    std::vector<QStringList> rows;
    sqlite3_stmt *st = nullptr;
    untypedCheck(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr), QLatin1String(sql));
    const QByteArray b = bound.toUtf8();
    // A statement without a parameter refuses this binding; the result is ignored, so such queries
    // run through here as well.
    sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList row;
        // A NULL column comes out as an empty text.
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
        rows.push_back(row);
    }
    // Released before the check, which may throw.
    sqlite3_finalize(st);
    untypedCheck(db, rc, QLatin1String(sql));
    return rows;
}

// Puts statements in place of the tables' own.
void replaceTableStatements(sqlite3 *db, const QHash<QString, QString> &statements)
{
    // With nothing to replace, the schema version stays as it is.
    if (statements.isEmpty()) return;
    const std::vector<QStringList> version = untypedRows(db, "PRAGMA main.schema_version", QString());
    untypedCheck(db, sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr), QStringLiteral("writable_schema"));
    sqlite3_stmt *st = nullptr;
    untypedCheck(db, sqlite3_prepare_v2(db, "UPDATE main.sqlite_schema SET sql = ?1 WHERE type = 'table' AND name = ?2", -1, &st,
                                        nullptr),
                 QStringLiteral("sqlite_schema"));
    for (auto it = statements.cbegin(); it != statements.cend(); ++it) {
        const QByteArray sql = it.value().toUtf8(), name = it.key().toUtf8();
        sqlite3_bind_text(st, 1, sql.constData(), int(sql.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        // The statement must be reset before it can be bound and run for the next table.
        sqlite3_reset(st);
        untypedCheck(db, rc, it.key());
    }
    sqlite3_finalize(st);
    // The engine reads its schema again once its version changes.
    const QByteArray bump = "PRAGMA main.schema_version = " + QByteArray::number(version.at(0).value(0).toLongLong() + 1);
    // One above the version read at the start, for example 41 to 42, however many statements were
    // replaced.
    untypedCheck(db, sqlite3_exec(db, bump.constData(), nullptr, nullptr, nullptr), QStringLiteral("schema_version"));
    untypedCheck(db, sqlite3_exec(db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr), QStringLiteral("writable_schema"));
}

} // namespace

QHash<QString, QString> DropDeclaredTypes(sqlite3 *db, const QStringList &tables)
{
    QHash<QString, QString> untyped, own;
    for (const QString &table : tables) {
        const std::vector<QStringList> entry =
            untypedRows(db, "SELECT sql, (SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1), "
                            "(SELECT count(*) FROM pragma_index_list(?1, 'main') WHERE origin <> 'c') "
                            "FROM main.sqlite_schema WHERE type = 'table' AND name = ?1",
                        table);
        // An index of an origin other than 'c' (CREATE INDEX) belongs to a UNIQUE or PRIMARY KEY
        // constraint. The bare statement would not declare it, so a table with "code TEXT UNIQUE"
        // counts 1 and keeps its types.
        if (entry.size() != 1 || entry[0][1] != u"0" || entry[0][2] != u"0") continue;
        // Records store values by position, so the columns must keep their order. Whether a
        // default exists is asked separately, because untypedRows gives NULL as an empty text.
        const std::vector<QStringList> columns = untypedRows(
            db, "SELECT name, type, pk, hidden, dflt_value IS NOT NULL, dflt_value FROM pragma_table_xinfo(?1, 'main') ORDER BY cid",
            table);
        int keys = 0;
        bool hidden = false;
        for (const QStringList &c : columns) {
            keys += c[2].toInt() > 0;
            // Anything but 0 marks a generated or otherwise special column, which a name and a
            // default cannot describe.
            hidden = hidden || c[3] != u"0";
        }
        if (hidden) continue;
        QStringList definitions;
        for (const QStringList &c : columns) {
            QString d = untypedName(c[0]);
            // The rowid's alias: its type makes it one.
            if (keys == 1 && c[2].toInt() > 0 && c[1].compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                d += entry[0][0].contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive)
                         ? QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")
                         : QStringLiteral(" INTEGER PRIMARY KEY");
            // A record shorter than its table (columns added since it was
            // written) gets the defaults the engine would read.
            if (c[4] == u"1") d += QStringLiteral(" DEFAULT (%1)").arg(c[5]);
            definitions << d;
        }
        // For example, t (id INTEGER PRIMARY KEY, body TEXT NOT NULL DEFAULT 'x', n INTEGER)
        // becomes "t" ("id" INTEGER PRIMARY KEY, "body" DEFAULT ('x'), "n").
        untyped.insert(table, QStringLiteral("CREATE TABLE %1 (%2)").arg(untypedName(table), definitions.join(QStringLiteral(", "))));
        // Skipped tables are not listed, so the restore leaves them alone.
        own.insert(table, entry[0][0]);
    }
    replaceTableStatements(db, untyped);
    return own;
}

QHash<QString, QStringList> RestoreDeclaredTypes(sqlite3 *db, const QHash<QString, QString> &statements)
{
    // Starts with the original statements, so a table that cannot be parsed or relaxed still gets
    // its own back.
    QHash<QString, QString> restored = statements;
    QHash<QString, QStringList> lifted;
    for (auto it = statements.cbegin(); it != statements.cend(); ++it) {
        const auto parsed = ParseSalvageCreateTable(it.value());
        if (!parsed) continue;
        QStringList nulls;
        for (const SalvageColumnText &c : parsed->columns) {
            if (!c.definition.contains(untypedNotNull())) continue;
            const QByteArray sql = QStringLiteral("SELECT 1 FROM main.%1 WHERE %2 IS NULL LIMIT 1")
                                       .arg(untypedName(it.key()), untypedName(c.name))
                                       .toUtf8();
            // One NULL is enough. This must run before the statements return: the engine may take
            // IS NULL as false for a column declared NOT NULL.
            if (!untypedRows(db, sql.constData(), QString()).empty()) nulls << c.name;
        }
        if (nulls.isEmpty()) continue;
        // Where the statement cannot be changed so, the copy's check names the rows.
        const QString relaxed = StatementLettingNulls(db, it.value(), nulls);
        if (relaxed.isEmpty()) continue;
        restored.insert(it.key(), relaxed);
        lifted.insert(it.key(), nulls);
    }
    replaceTableStatements(db, restored);
    return lifted;
}

QString StatementLettingNulls(sqlite3 *db, const QString &sql, const QStringList &columns)
{
    const auto parsed = ParseSalvageCreateTable(sql);
    if (!parsed) return {};
    QString relaxed = sql;
    for (const SalvageColumnText &c : parsed->columns) {
        if (!columns.contains(c.name, Qt::CaseInsensitive)) continue;
        // Searched in the text as changed so far, because earlier cuts shift the positions.
        const qsizetype at = relaxed.indexOf(c.definition);
        if (at < 0) return {};
        QString definition = c.definition;
        definition.remove(untypedNotNull());
        // Nothing was cut, so the whole change is given up rather than returned in part.
        if (definition == c.definition) return {};
        relaxed.replace(at, c.definition.size(), definition);
    }
    // The changed statement must read as a table's, with the columns it had.
    const auto check = ParseSalvageCreateTable(relaxed);
    const qsizetype open = relaxed.indexOf(u'(');
    if (!check || check->columns.size() != parsed->columns.size() || open < 0) return {};
    // The probe takes the column list under a temporary name, and is only compiled, never stepped,
    // so no table is created.
    const QByteArray probe = (QStringLiteral("CREATE TEMP TABLE untyped_probe ") + relaxed.mid(open)).toUtf8();
    sqlite3_stmt *st = nullptr;
    const bool parses = sqlite3_prepare_v2(db, probe.constData(), int(probe.size()), &st, nullptr) == SQLITE_OK && st;
    sqlite3_finalize(st);
    return parses ? relaxed : QString();
}
