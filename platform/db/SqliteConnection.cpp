/*
 * Runs the program's Jet SQL on an SQLite file. Text handed to query() or execute() is translated,
 * with the translation kept in a cache, and then stepped or returned as a cursor; the native calls
 * take SQLite's own SQL and skip translation. Schema readers such as columns() and indexes() are
 * built on those native cursors. The handle, the statement cache and the list of open transactions
 * are shared by the methods and live from open() to close(). Structure changes take a separate
 * path in execute() that keeps the Boolean triggers in step with the table and empties the cache.
 */
#include "SqliteConnection.h"

#include "JetCollator.h"
#include "JetFunctions.h"
#include "JetStatementCache.h"
#include "JetTokenizer.h"
#include "JetTranslator.h"
#include "JetTypeMap.h"
#include "ScopeGuard.h"
#include "SqliteError.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace {

// Bracket quoting has no escape character, so the name itself must not contain a closing bracket.
QString quoted(const QString &name) { return u'[' + name + u']'; }

// Jet system tables the program queries, answered from the schema. Temporary,
// so they cost nothing in the file and work on read-only connections.
const char kSystemViews[] = R"(
CREATE TEMP VIEW IF NOT EXISTS MSysRelationships AS
SELECT m.name AS szObject, f.[from] AS szColumn, f.[table] AS szReferencedObject,
       coalesce(f.[to], (SELECT p.name FROM pragma_table_info(f.[table], 'main') p WHERE p.pk = 1)) AS szReferencedColumn
FROM main.sqlite_schema m JOIN pragma_foreign_key_list(m.name, 'main') f
WHERE m.type = 'table')";

// A connection is used by the thread that opened it only (a thread that
// needs the database opens a connection of its own), so SQLite need not
// lock it around every call: a row read takes no mutex per value.
constexpr int kSqliteThreading = SQLITE_OPEN_NOMUTEX;

// rebuildTable() recognises these triggers by the "_jetbool_" part of the suffix, so the suffixes
// and that test must change together.
QString booleanTrigger(const QString &table, const char *suffix) { return table + QLatin1String(suffix); }

// A file from outside opens read-only and immutable: SQLite then reads no
// journal or write-ahead log beside it and never rolls one back, which would
// write the file and delete whatever file the journal names as its
// super-journal.
int openOutsideFile(const QString &fileName, sqlite3 **db)
{
    // Percent-encoding keeps the slashes but hides characters with a meaning in a URI. A file
    // called "a?b.db" becomes "a%3Fb.db"; left as it is, the part after the question mark would be
    // read as parameters.
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(QFileInfo(fileName).absoluteFilePath(), "/") +
                           "?immutable=1";
    return sqlite3_open_v2(uri.constData(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | kSqliteThreading, nullptr);
}

} // namespace

// Lets the translator ask the file about its indexes.
class SqliteConnection::Schema : public JetSchemaLookup {
public:
    // Holds a reference to the connection, not to its database handle, so one object stays usable
    // when the connection is closed and opened again.
    explicit Schema(SqliteConnection &c) : m_c(c) {}
    bool indexExists(const QString &name) const override
    {
        SqliteCursor cur = m_c.queryNative(
            QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = :n COLLATE NOCASE"));
        cur.bind(QStringLiteral("n"), name);
        return cur.next();
    }
    // An exact match on the Jet name wins at once; otherwise the first renamed index found is
    // used, and an empty string means neither exists. For table Orders and index Date,
    // "OrdersDate" and "OrdersDate2" both count as renamed, while "OrdersDateX" does not because
    // the rest is not all digits.
    QString indexOnTable(const QString &table, const QString &jetName) const override
    {
        SqliteCursor cur = m_c.queryNative(QStringLiteral(
            "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = :t COLLATE NOCASE"));
        cur.bind(QStringLiteral("t"), table);
        QString renamed;
        while (cur.next()) {
            const QString name = cur.value(0).toString();
            if (name.compare(jetName, Qt::CaseInsensitive) == 0) return name;
            // Names made unique on creation: table + name [+ number].
            const QString base = table + jetName;
            if (name.startsWith(base, Qt::CaseInsensitive)) {
                bool digits = true;
                for (QChar ch : QStringView(name).mid(base.size())) digits = digits && ch.isDigit();
                if (digits && renamed.isEmpty()) renamed = name;
            }
        }
        return renamed;
    }

private:
    SqliteConnection &m_c;
};

// Unknown keys are skipped without an error, and when a key appears twice the later value replaces
// the earlier one.
SqliteOpenOptions SqliteOpenOptions::fromConnectionString(const QString &cs)
{
    SqliteOpenOptions o;
    // key=value pairs separated by ";"; a value may be quoted and then hold ";".
    qsizetype i = 0;
    while (i < cs.size()) {
        const qsizetype eq = cs.indexOf(u'=', i);
        const qsizetype semi = cs.indexOf(u';', i);
        // A piece with no "=" before its semicolon is stepped over. In "Foo;Mode=Read" the
        // semicolon is at 3 and the "=" at 8, so reading goes on at 4 with "Mode". Without any
        // further semicolon the rest is dropped.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            if (semi < 0) break;
            i = semi + 1;
            continue;
        }
        const QString key = cs.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        while (j < cs.size() && cs[j] == u' ') ++j;
        QString value;
        // A quoted value is taken as it stands, without trimming. If the closing quote is missing
        // it runs to the end of the string, and text between the closing quote and the next
        // semicolon is ignored.
        if (j < cs.size() && (cs[j] == u'"' || cs[j] == u'\'')) {
            const QChar q = cs[j];
            const qsizetype close = cs.indexOf(q, j + 1);
            value = cs.mid(j + 1, close < 0 ? -1 : close - j - 1);
            j = close < 0 ? cs.size() : close + 1;
            const qsizetype end = cs.indexOf(u';', j);
            i = end < 0 ? cs.size() : end + 1;
        } else {
            const qsizetype end = cs.indexOf(u';', j);
            value = cs.mid(j, end < 0 ? -1 : end - j).trimmed();
            i = end < 0 ? cs.size() : end + 1;
        }
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0) {
            o.fileName = value;
            o.fileName.replace(u'\\', u'/');
        } else if (key.compare(QLatin1String("Mode"), Qt::CaseInsensitive) == 0) {
            // Exclusive may be part of a longer value such as "Share Exclusive", so a substring is
            // enough. Read has to match as a whole, or "ReadWrite" would open the file read-only.
            o.exclusive = value.contains(QLatin1String("Exclusive"), Qt::CaseInsensitive);
            o.readOnly = value.trimmed().compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0;
        } else if (key.compare(QLatin1String("Outside File"), Qt::CaseInsensitive) == 0) {
            o.outsideFile = value.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        }
    }
    return o;
}

SqliteConnection::SqliteConnection() = default;

SqliteConnection::~SqliteConnection() { close(); }

// SQLITE_ROW and SQLITE_DONE are normal results of a step and pass as success. The message comes
// from the handle, which holds only its latest error, so call this before anything else uses the
// connection.
void SqliteConnection::check(int rc, const QString &sql) const
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw ESqliteError(msg, m_db ? sqlite3_extended_errcode(m_db) : rc, sql);
}

// A connection that is already open is closed first, so its open transactions and caches are gone
// even if the new file then fails to open.
void SqliteConnection::open(const SqliteOpenOptions &options)
{
    close();
    if (options.fileName.isEmpty())
        throw ESqliteError(QStringLiteral("No database file given"), SQLITE_CANTOPEN);
    // The folder is made only when SQLite may create the file; opening for reading must not leave
    // new folders behind.
    if (!options.readOnly && !options.outsideFile) QDir().mkpath(QFileInfo(options.fileName).absolutePath());
    const int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      kSqliteThreading;
    sqlite3 *db = nullptr;
    const int rc = options.outsideFile ? openOutsideFile(options.fileName, &db)
                                       : sqlite3_open_v2(options.fileName.toUtf8().constData(), &db, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails, and the error text lives in it.
    // The message and code are therefore read before the handle is closed; without a handle the
    // plain result code has to do.
    if (rc != SQLITE_OK) {
        const QString msg = QStringLiteral("Cannot open database file \"%1\": %2")
                                .arg(options.fileName, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw ESqliteError(msg, code);
    }
    // The handle becomes a member before the set-up steps, because check() and executeNative()
    // work on m_db and close() in the handler below must find it to release it.
    m_db = db;
    m_fileName = options.fileName;
    try {
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, options.busyTimeoutMs);
        // Jet's "..." are strings; the translator rewrites them, so SQLite must never guess.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        // Defensive mode refuses SQL that could damage the file's structure directly, such as
        // writes to the schema table or to shadow tables.
        if (options.outsideFile) sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        m_collator = std::make_unique<JetCollator>();
        check(RegisterJetFunctions(m_db, m_collator.get()));
        // Reading the schema now turns "not a database" into an open error.
        executeNative(QString::fromLatin1(kSystemViews));
        // Setting the locking mode takes no lock yet. The empty exclusive transaction takes it
        // now, and in this mode SQLite keeps it after the commit, so a file in use elsewhere fails
        // here and not at some later statement.
        if (options.exclusive) {
            executeNative(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            executeNative(QStringLiteral("BEGIN EXCLUSIVE"));
            executeNative(QStringLiteral("COMMIT"));
        }
    } catch (ESqliteError &e) {
        // The exception already holds its own text, so closing the handle loses nothing. Catching
        // by reference lets the plain throw pass on the same object, with its code unchanged and
        // the file name added.
        close();
        e.setMessage(QStringLiteral("Cannot open database file \"%1\": %2").arg(options.fileName, e.message()));
        throw;
    }
}

void SqliteConnection::close()
{
    if (!m_db) return;
    // Prepared statements go before the handle they belong to. Finalizing a null statement does
    // nothing, so it does not matter whether schemaVersion() was ever called.
    m_statements.reset();
    sqlite3_finalize(m_schemaVersionStmt);
    m_schemaVersionStmt = nullptr;
    m_columnsCache.clear();
    // A new file may happen to have the same schema version as the old one, so the cached columns
    // must not outlive the connection.
    m_columnsCacheVersion = -1;
    sqlite3_close_v2(m_db); // the file closes once the last cursor is gone
    m_db = nullptr;
    m_transactions.clear();
    m_collator.reset();
}

// Runs every statement in the text in turn and throws at the first that fails; earlier ones keep
// their effect unless a transaction is open. The result is the count of the last writing
// statement, not a sum: an INSERT of 3 rows followed by an UPDATE of 2 returns 2.
qint64 SqliteConnection::step(const QString &sql)
{
    if (!m_db) throw ESqliteError(QStringLiteral("The database is not open"), SQLITE_MISUSE, sql);
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = utf8.constData();
    const char *end = tail + utf8.size();
    qint64 changes = 0;
    while (tail < end) {
        sqlite3_stmt *stmt = nullptr;
        check(sqlite3_prepare_v2(m_db, tail, static_cast<int>(end - tail), &stmt, &tail), sql);
        if (!stmt) break; // only white space or comments left
        int rc;
        // Rows are read and dropped, since a statement that returns rows only finishes once it has
        // been stepped to its end.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        // This has to be asked while the statement still exists. Finalizing leaves the error of a
        // failed step in the handle, so the check afterwards still reports the right message.
        const bool writes = !sqlite3_stmt_readonly(stmt);
        sqlite3_finalize(stmt);
        check(rc, sql);
        if (writes) changes = sqlite3_changes64(m_db);
    }
    return changes;
}

qint64 SqliteConnection::executeNative(const QString &sql) { return step(sql); }

SqliteCursor SqliteConnection::queryNative(const QString &sql)
{
    if (!m_db) throw ESqliteError(QStringLiteral("The database is not open"), SQLITE_MISUSE, sql);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    check(sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, &tail), sql);
    if (!stmt) throw ESqliteError(QStringLiteral("Empty statement"), SQLITE_MISUSE, sql);
    // No cursor owns the statement yet, so it is finalized here before throwing. Anything but
    // white space after the first statement's semicolon is refused, even a comment.
    if (QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(stmt);
        throw ESqliteError(QStringLiteral("Only one statement can be read at a time"), SQLITE_MISUSE, sql);
    }
    return SqliteCursor(stmt, sql);
}

JetStatementCache &SqliteConnection::statements()
{
    // The cache is bound to the handle of the moment it is made, so close() drops it and the next
    // use after reopening builds a new one.
    if (!m_statements) m_statements = std::make_unique<JetStatementCache>(m_db);
    return *m_statements;
}

SqliteConnection::Schema &SqliteConnection::schema()
{
    if (!m_schema) m_schema = std::make_unique<Schema>(*this);
    return *m_schema;
}

sqlite3_stmt *SqliteConnection::cachedStatement(const QString &sql)
{
    if (!m_db) throw ESqliteError(QStringLiteral("The database is not open"), SQLITE_MISUSE, sql);
    return statements().prepared(sql);
}

// For statements repeated often, such as BEGIN and COMMIT: they are prepared once and then only
// reset. The statement belongs to the cache and must not be finalized here.
void SqliteConnection::stepCached(const QString &sql)
{
    sqlite3_stmt *stmt = cachedStatement(sql);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const ESqliteError e(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db), sql);
        sqlite3_reset(stmt);
        throw e;
    }
    sqlite3_reset(stmt);
}

// Returns a copy, so the caller's statement stays valid when execute() clears the cache after a
// structure change.
JetStatement SqliteConnection::translate(const QString &jetSql)
{
    JetStatementCache &cache = statements();
    if (const JetStatement *kept = cache.translation(jetSql)) return *kept;
    JetStatement st = TranslateJetSql(jetSql, &schema());
    cache.keepTranslation(jetSql, st);
    return st;
}

// Inserts, updates and deletes are accepted too, but they do their work only when the cursor is
// stepped, not by this call.
SqliteCursor SqliteConnection::query(const QString &jetSql)
{
    if (!m_db) throw ESqliteError(QStringLiteral("The database is not open"), SQLITE_MISUSE, jetSql);
    statements().checkSchema();
    const JetStatement st = translate(jetSql);
    // Structure changes need the work execute() does around them.
    if (st.kind != JetStatement::Select && st.kind != JetStatement::Insert && st.kind != JetStatement::Update &&
        st.kind != JetStatement::Delete && st.kind != JetStatement::Other)
        throw ESqliteError(QStringLiteral("A structure change cannot be read as a query"), SQLITE_MISUSE, jetSql);
    return queryNative(st.sql);
}

// The cache gets the first try with the literals in the text; only if it returns nothing is the
// whole statement translated. Data statements return their row count, while structure changes
// return 0.
qint64 SqliteConnection::execute(const QString &jetSql)
{
    if (!m_db) throw ESqliteError(QStringLiteral("The database is not open"), SQLITE_MISUSE, jetSql);
    JetStatementCache &cache = statements();
    cache.checkSchema();
    if (const std::optional<qint64> changes = cache.executeWithLiterals(jetSql, &schema())) return *changes;
    const JetStatement st = translate(jetSql);
    switch (st.kind) {
    case JetStatement::Select:
    case JetStatement::Insert:
    case JetStatement::Update:
    case JetStatement::Delete: return step(st.sql);
    default: break;
    }
    // A structure change: nothing kept for the old structure stays.
    const auto forget = OnScopeExit([this] {
        // Runs on leaving the function, also when a step below throws, because part of the
        // structure may have changed by then.
        if (m_statements) m_statements->clear();
    });
    switch (st.kind) {
    case JetStatement::CreateTable:
        step(st.sql);
        refreshBooleanTriggers(st.table);
        return 0;
    case JetStatement::AlterAddColumn:
    case JetStatement::AlterDropColumn:
        // The Boolean triggers name the table's Boolean columns; SQLite refuses to drop a column they use.
        beginTransaction(QStringLiteral("ALTER TABLE"));
        {
            // Set up only after the transaction has begun, so a failed begin is not rolled back. A
            // commit that throws leaves its entry in m_transactions, so the rollback still finds
            // the transaction it has to undo.
            const auto undo = OnScopeFailure([this] { rollback(); });
            dropBooleanTriggers(st.table);
            step(st.sql);
            refreshBooleanTriggers(st.table);
            commit();
        }
        return 0;
    case JetStatement::AlterColumn: rebuildTable(st.table, st.column, st.columnDefinition); return 0;
    default: step(st.sql); return 0;
    }
}

qint64 SqliteConnection::lastInsertId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

// The number of open transactions picks the statement: the first call sends BEGIN IMMEDIATE, the
// second SAVEPOINT level1, the third SAVEPOINT level2. The name given is only kept in the list and
// never reaches SQLite.
void SqliteConnection::beginTransaction(const QString &name)
{
    // IMMEDIATE takes the write lock at once: a deferred BEGIN could fail later on the lock upgrade.
    if (m_transactions.isEmpty()) stepCached(QStringLiteral("BEGIN IMMEDIATE"));
    else stepCached(QStringLiteral("SAVEPOINT level%1").arg(m_transactions.size()));
    // Added only after SQLite has accepted the statement, so the size of the list stays equal to
    // the real depth.
    m_transactions << name;
}

void SqliteConnection::commit()
{
    if (m_transactions.isEmpty())
        throw ESqliteError(QStringLiteral("Commit without a transaction"), SQLITE_MISUSE);
    if (m_transactions.size() == 1) stepCached(QStringLiteral("COMMIT"));
    else stepCached(QStringLiteral("RELEASE level%1").arg(m_transactions.size() - 1));
    m_transactions.removeLast();
}

void SqliteConnection::rollback()
{
    if (m_transactions.isEmpty())
        throw ESqliteError(QStringLiteral("Rollback without a transaction"), SQLITE_MISUSE);
    // Taking the entry off first makes the remaining size the savepoint's number: with two levels
    // open, one is left and level1 is undone. The level counts as closed even if the statement
    // then fails.
    const QString name = m_transactions.takeLast();
    if (m_transactions.isEmpty()) {
        // SQLite may already have rolled back by itself (after a full disk, say).
        if (!sqlite3_get_autocommit(m_db)) step(QStringLiteral("ROLLBACK"));
    } else {
        const QString sp = QStringLiteral("level%1").arg(m_transactions.size());
        // ROLLBACK TO undoes the changes but leaves the savepoint itself open, so it must also be
        // released.
        step(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(sp));
    }
}

QList<SqliteTableInfo> SqliteConnection::tables()
{
    QList<SqliteTableInfo> out;
    SqliteCursor cur = queryNative(QStringLiteral(
        "SELECT name, type, 0 FROM main.sqlite_schema WHERE type IN ('table', 'view') "
        "UNION ALL SELECT name, type, 1 FROM temp.sqlite_schema WHERE type = 'view' ORDER BY 1"));
    while (cur.next()) {
        const QString name = cur.value(0).toString();
        const bool view = cur.value(1).toString() == u"view";
        // The third column is 1 for temporary views, which makes the views created by open() show
        // up as system tables and not as the user's own.
        const bool system = name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) || cur.value(2).toInt() == 1;
        out.append({name, system ? QStringLiteral("SYSTEM TABLE") : view ? QStringLiteral("VIEW") : QStringLiteral("TABLE")});
    }
    return out;
}

bool SqliteConnection::tableExists(const QString &table)
{
    SqliteCursor cur = queryNative(QStringLiteral(
        "SELECT 1 FROM sqlite_schema WHERE type IN ('table', 'view') AND name = :t COLLATE NOCASE"));
    cur.bind(QStringLiteral("t"), table);
    return cur.next();
}

// The counter is stored in the file and rises with each schema change, so changes by other
// connections are noticed too. The reset ends the read, which would otherwise hold a lock on the
// file.
int SqliteConnection::schemaVersion()
{
    if (!m_schemaVersionStmt)
        check(sqlite3_prepare_v2(m_db, "PRAGMA schema_version", -1, &m_schemaVersionStmt, nullptr));
    int version = -1;
    if (sqlite3_step(m_schemaVersionStmt) == SQLITE_ROW) version = sqlite3_column_int(m_schemaVersionStmt, 0);
    sqlite3_reset(m_schemaVersionStmt);
    return version;
}

QList<SqliteColumnInfo> SqliteConnection::columns(const QString &table)
{
    // Saving through query datasets asks for a table's columns on every
    // write; the answer stays until any connection changes the schema.
    const int version = schemaVersion();
    if (version != m_columnsCacheVersion) {
        m_columnsCache.clear();
        m_columnsCacheVersion = version;
    }
    // SQLite compares table names without regard to case, so different spellings share one entry.
    // A table that does not exist gives an empty list, which is cached as well.
    const QString key = table.toLower();
    if (const auto it = m_columnsCache.find(key); it != m_columnsCache.end()) return it->second;
    QList<SqliteColumnInfo> out;
    SqliteCursor cur = queryNative(
        QStringLiteral("SELECT name, type, [notnull], dflt_value, pk FROM pragma_table_info(:t, 'main') ORDER BY cid"));
    cur.bind(QStringLiteral("t"), table);
    while (cur.next()) {
        SqliteColumnInfo c;
        c.name = cur.value(0).toString();
        c.declaredType = cur.value(1).toString();
        c.fieldType = FieldTypeOfDeclaredType(c.declaredType, &c.size);
        c.notNull = cur.value(2).toInt() != 0;
        c.defaultValue = cur.value(3).toString();
        c.primaryKey = cur.value(4).toInt() != 0;
        out << c;
    }
    for (SqliteColumnInfo &c : out) {
        int autoInc = 0;
        // Only a primary key can be AUTOINCREMENT in SQLite, so other columns are not asked about.
        // The flag overrides the field type found from the declared type.
        if (c.primaryKey &&
            sqlite3_table_column_metadata(m_db, "main", table.toUtf8().constData(), c.name.toUtf8().constData(), nullptr,
                                          nullptr, nullptr, nullptr, &autoInc) == SQLITE_OK &&
            autoInc) {
            c.autoIncrement = true;
            c.fieldType = ftAutoInc;
        }
    }
    m_columnsCache[key] = out;
    return out;
}

QList<SqliteIndexInfo> SqliteConnection::indexes(const QString &table)
{
    QList<SqliteIndexInfo> out;
    // The join gives one row per indexed column, and the order keeps the rows of one index
    // together. An index on a and b yields two rows; the first starts an entry and the second only
    // adds its column.
    SqliteCursor cur =
        queryNative(QStringLiteral("SELECT l.name, l.[unique], l.origin, i.name FROM pragma_index_list(:t, 'main') l "
                                   "JOIN pragma_index_info(l.name, 'main') i ORDER BY l.seq, i.seqno"));
    cur.bind(QStringLiteral("t"), table);
    while (cur.next()) {
        const QString name = cur.value(0).toString();
        if (out.isEmpty() || out.last().name != name)
            out.append({name, cur.value(1).toInt() != 0, cur.value(2).toString() == u"pk", {}});
        out.last().columns << cur.value(3).toString();
    }
    return out;
}

QList<SqliteForeignKeyInfo> SqliteConnection::foreignKeys(const QString &table)
{
    QList<SqliteForeignKeyInfo> out;
    // Reads the temporary view made in open(). A key over several columns gives one entry for each
    // column.
    SqliteCursor cur = queryNative(QStringLiteral(
        "SELECT szColumn, szReferencedObject, szReferencedColumn FROM temp.MSysRelationships "
        "WHERE szObject = :t COLLATE NOCASE"));
    cur.bind(QStringLiteral("t"), table);
    while (cur.next()) out.append({cur.value(0).toString(), cur.value(1).toString(), cur.value(2).toString()});
    return out;
}

void SqliteConnection::dropBooleanTriggers(const QString &table)
{
    step(QStringLiteral("DROP TRIGGER IF EXISTS %1; DROP TRIGGER IF EXISTS %2")
             .arg(quoted(booleanTrigger(table, "_jetbool_ins")), quoted(booleanTrigger(table, "_jetbool_upd"))));
}

void SqliteConnection::refreshBooleanTriggers(const QString &table)
{
    // Jet stores True as -1: any other non-zero value written to a Yes/No column becomes -1.
    dropBooleanTriggers(table);
    QStringList cols;
    for (const SqliteColumnInfo &c : columns(table))
        if (c.fieldType == ftBoolean) cols << quoted(c.name);
    if (cols.isEmpty()) return;
    QStringList when, set;
    for (const QString &c : cols) {
        // NULL passes through: NOT IN yields NULL for it, so the trigger does not fire on its
        // account and the CASE keeps it. A written 1 becomes -1, while 0 and -1 stay.
        when << QStringLiteral("NEW.%1 NOT IN (0, -1)").arg(c);
        set << QStringLiteral("%1 = CASE WHEN %1 NOT IN (0, -1) THEN -1 ELSE %1 END").arg(c);
    }
    // The update leaves only 0, -1 or NULL, so the WHEN test is false for the corrected row and
    // the triggers cannot keep setting each other off. The table needs a rowid, by which the row
    // is found again.
    const QString body = QStringLiteral(" ON %1 WHEN %2 BEGIN UPDATE %1 SET %3 WHERE rowid = NEW.rowid; END")
                             .arg(quoted(table), when.join(QLatin1String(" OR ")), set.join(QLatin1String(", ")));
    step(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT").arg(quoted(booleanTrigger(table, "_jetbool_ins"))) + body);
    step(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2")
             .arg(quoted(booleanTrigger(table, "_jetbool_upd")), cols.join(QLatin1String(", "))) +
         body);
}

// The definition replaces the whole column entry, so it must start with the column's name, and
// that name must stay the same because the rows are copied by the old column names.
void SqliteConnection::rebuildTable(const QString &table, const QString &column, const QString &definition)
{
    // SQLite cannot change a column's type: build the table anew with the
    // changed definition, copy the rows, and put indexes and triggers back.
    QString name, createSql;
    {
        SqliteCursor def = queryNative(
            QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name = :t COLLATE NOCASE"));
        def.bind(QStringLiteral("t"), table);
        if (!def.next()) throw ESqliteError(QStringLiteral("no such table: %1").arg(table), SQLITE_ERROR);
        // The name as stored is used from here on, since the later lookups by table name are
        // case-sensitive.
        name = def.value(0).toString();
        createSql = def.value(1).toString();
    }

    const std::vector<JetToken> toks = TokenizeJetSql(createSql);
    qsizetype open = -1, close = -1;
    int depth = 0;
    QStringList items{QString()};
    QString tail;
    // Splits the text between the outer parentheses at commas of depth 1 and keeps what follows as
    // the tail. "(a INT, b DECIMAL(10,2)) STRICT" gives the items "a INT" and "b DECIMAL(10,2)"
    // with "STRICT" as tail; the comma in "10,2" is at depth 2 and stays.
    for (size_t i = 0; i < toks.size(); ++i) {
        const JetToken &t = toks[i];
        if (close >= 0) {
            tail += t.text;
            continue;
        }
        if (t.isOp("(")) {
            if (depth++ == 0) {
                open = static_cast<qsizetype>(i);
                continue;
            }
        } else if (t.isOp(")") && --depth == 0) {
            close = static_cast<qsizetype>(i);
            continue;
        } else if (t.isOp(",") && depth == 1) {
            items << QString();
            continue;
        }
        if (open < 0) continue;
        items.last() += t.text;
    }
    bool found = false;
    for (QString &item : items) {
        const std::vector<JetToken> it = TokenizeJetSql(item);
        // Only the first significant token of an item is compared, as that is where a column's
        // name stands. Quotes are removed first, so [Price] matches Price.
        for (const JetToken &t : it) {
            if (!t.significant()) continue;
            QString n = t.text;
            if (t.kind == JetToken::Bracket || t.kind == JetToken::Backtick || t.kind == JetToken::DqString)
                n = n.mid(1, n.size() - 2);
            if (n.compare(column, Qt::CaseInsensitive) == 0) {
                item = u' ' + definition;
                found = true;
            }
            break;
        }
    }
    if (!found) throw ESqliteError(QStringLiteral("no such column: %1").arg(column), SQLITE_ERROR);

    QStringList restore;
    {
        // Indexes without SQL are those SQLite makes itself for UNIQUE and PRIMARY KEY; the new
        // table brings its own. The Boolean triggers are left out because refreshBooleanTriggers()
        // writes them anew.
        SqliteCursor others = queryNative(QStringLiteral(
            "SELECT name, sql FROM sqlite_schema WHERE tbl_name = :t AND type IN ('index', 'trigger') AND sql IS NOT NULL"));
        others.bind(QStringLiteral("t"), name);
        while (others.next())
            if (!others.value(0).toString().contains(QLatin1String("_jetbool_"))) restore << others.value(1).toString();
    }
    QStringList cols;
    for (const SqliteColumnInfo &c : columns(name)) cols << quoted(c.name);
    const QString tmp = name + QStringLiteral("__rebuild");

    beginTransaction(QStringLiteral("ALTER COLUMN"));
    const auto undo = OnScopeFailure([this] {
        rollback();
        step(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    });
    // Between the drop and the rename no table has the original name. The modern rename checks
    // views and triggers and would fail on those that mention it; the legacy one leaves them
    // alone.
    step(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    // Dropping the table also deletes its AUTOINCREMENT counter, so it is read beforehand. If the
    // counter was 12 and the highest remaining row is 9, the copy would go on with 10; max(9, 12)
    // makes it 13, so deleted numbers are not used again.
    qint64 seq = -1;
    if (tableExists(QStringLiteral("sqlite_sequence"))) {
        SqliteCursor s = queryNative(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = :t"));
        s.bind(QStringLiteral("t"), name);
        if (s.next()) seq = s.value(0).toLongLong();
    }
    step(QStringLiteral("CREATE TABLE %1 (%2)%3").arg(quoted(tmp), items.join(u','), tail));
    step(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
             .arg(quoted(tmp), cols.join(QLatin1String(", ")), quoted(name)));
    step(QStringLiteral("DROP TABLE %1").arg(quoted(name)));
    step(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(tmp), quoted(name)));
    if (seq >= 0) {
        SqliteCursor s = queryNative(
            QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, :s) WHERE name = :t"));
        s.bind(QStringLiteral("s"), seq);
        s.bind(QStringLiteral("t"), name);
        // Stepping the cursor is what runs the UPDATE; it returns no row.
        s.next();
    }
    // Indexes and triggers name the original table, so they can only be created after the rename.
    // Coming after the copy, the triggers also do not fire for the copied rows.
    for (const QString &sql : restore) step(sql);
    refreshBooleanTriggers(name);
    step(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    commit();
}
