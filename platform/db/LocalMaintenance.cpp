/*
 * Checks, compacts, renames and removes local SQLite database files. Compacting first lets the
 * engine write a packed copy of a file that passes its check; if the file, the copying or the copy
 * fails, the target is cleared and rebuilt table by table from what still reads. A lock is kept
 * apart from damage all the way, so a busy file is never salvaged. Inside, errors travel as
 * ESqliteError and are turned into EDbError at the public functions. SQLite's side files are
 * handled together with the database they belong to.
 */
#include "LocalMaintenance.h"

#include "LocalConnection.h"
#include "ScopeGuard.h"
#include "SqliteConnection.h"
#include "SqliteError.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// Appended to the whole file name, extension included: "a.db" has "a.db-wal".
const char *const kCompanions[] = {"-journal", "-wal", "-shm"};

// Doubles quotes inside the name, so a"b becomes "a""b" and stays one identifier.
QString sqliteName(const QString &name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; }
QString quotedText(const QString &text) { return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\''; }

// Translates an engine error for callers: a lost connection gets the one fixed native code, other
// errors keep their own, and a lock stays recognisable by its flag.
[[noreturn]] void raise(const ESqliteError &e)
{
    const bool lost = e.kind() == SqliteErrorKind::ConnectionLost;
    EDbError err(e.message(), lost ? LocalConnection::LostConnectionNativeError : e.nativeError(), lost);
    err.setLocked(e.kind() == SqliteErrorKind::Locked);
    throw err;
}

void removeWithCompanions(const QString &file)
{
    QFile::remove(file);
    for (const char *suffix : kCompanions) QFile::remove(file + QLatin1String(suffix));
}

// The quick check's findings; an unreadable file is a finding, a lock is not.
QStringList quickCheck(SqliteConnection &db)
{
    QStringList problems;
    try {
        SqliteCursor cur = db.queryNative(QStringLiteral("PRAGMA quick_check"));
        while (cur.next()) problems << cur.value(0).toString();
    } catch (const ESqliteError &e) {
        // Swallowed here, a lock would read as a problem in the file and send a compact into
        // salvage.
        if (e.kind() == SqliteErrorKind::Locked) throw;
        problems << e.message();
    }
    // A healthy file yields the single row "ok"; callers rely on an empty list meaning sound.
    if (problems == QStringList{QStringLiteral("ok")}) problems.clear();
    return problems;
}

// Owns one prepared statement. The connection must outlive it, as check() reads the error text
// from there.
class Statement {
public:
    Statement(sqlite3 *db, const QString &sql) : m_db(db)
    {
        const QByteArray utf8 = sql.toUtf8();
        check(sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr), sql);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return m_stmt; }
    // Call it right after the step it judges: the message and code are those of the connection's
    // latest call.
    void check(int rc, const QString &sql = {}) const
    {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw ESqliteError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db), sql);
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

struct SchemaItem {
    QString type, name, sql;
};

// The damaged file, read on a connection of its own so that its errors
// never reach the transaction that writes the copy.
class DamagedSource {
public:
    explicit DamagedSource(const QString &file)
    {
        // Without the create flag a missing file is an error, not a new empty database.
        const int rc = sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails. The message is copied
            // before that handle is closed, since the text belongs to it.
            const ESqliteError e(QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc)), rc);
            sqlite3_close_v2(m_db);
            throw e;
        }
        // Lets a file shorter than its header says be read as far as it goes.
        sqlite3_exec(m_db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    }
    ~DamagedSource() { sqlite3_close_v2(m_db); }
    DamagedSource(const DamagedSource &) = delete;
    DamagedSource &operator=(const DamagedSource &) = delete;
    sqlite3 *get() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

// Builds `target` anew from what can be read of `source`.
void salvage(const QString &source, const QString &target)
{
    DamagedSource src(source);
    QList<SchemaItem> schema;
    {
        // Entries without SQL are the indexes SQLite makes itself for constraints; they come back
        // with their tables.
        Statement read(src.get(), QStringLiteral("SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL "
                                                 "ORDER BY rowid"));
        int rc;
        while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            auto text = [&](int i) {
                return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read.get(), i)));
            };
            schema.append({text(0), text(1), text(2)});
        }
        // Unlike a table's rows, the schema must read to its end, or the salvage stops here.
        read.check(rc);
    }
    SqliteConnection dst;
    dst.open({target});
    sqlite3 *db = dst.handle();
    // Names starting with "sqlite_" are reserved: the engine makes those tables itself and refuses
    // a CREATE for them.
    auto isUserTable = [](const SchemaItem &s) {
        return s.type == u"table" && !s.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
    };
    dst.executeNative(QStringLiteral("BEGIN"));
    for (const SchemaItem &s : schema)
        if (isUserTable(s)) dst.executeNative(s.sql);
    for (const SchemaItem &s : schema) {
        if (!isUserTable(s)) continue;
        // Rows are copied one by one: a damaged page ends the table's copy, the rows before it are kept.
        Statement read(src.get(), QStringLiteral("SELECT * FROM %1").arg(sqliteName(s.name)));
        const int n = sqlite3_column_count(read.get());
        QStringList marks;
        // Three columns give ?1,?2,?3. Values go by position, which matches because the copy's
        // table was made from the same SQL.
        for (int i = 1; i <= n; ++i) marks << QStringLiteral("?%1").arg(i);
        Statement write(db, QStringLiteral("INSERT INTO main.%1 VALUES (%2)").arg(sqliteName(s.name), marks.join(u',')));
        while (sqlite3_step(read.get()) == SQLITE_ROW) {
            // A statement that has been stepped accepts new bindings only after a reset.
            sqlite3_reset(write.get());
            for (int i = 0; i < n; ++i) sqlite3_bind_value(write.get(), i + 1, sqlite3_column_value(read.get(), i));
            sqlite3_step(write.get()); // a row the rebuilt table refuses is lost with the damage
        }
    }
    // The counters of the AutoNumber columns, as far as they can be read: ids are never given twice.
    bool hasSequence = false;
    // The copy has this table only once a table with AUTOINCREMENT was created in it, so the
    // statements below are prepared only when the source lists it.
    for (const SchemaItem &s : schema) hasSequence = hasSequence || s.name == u"sqlite_sequence";
    if (hasSequence) {
        Statement read(src.get(), QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        Statement write(db, QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1"));
        Statement add(db, QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
                                         "(SELECT 1 FROM main.sqlite_sequence WHERE name = ?1)"));
        while (sqlite3_step(read.get()) == SQLITE_ROW) {
            // The update runs first, then the insert for a table without a counter. With a source
            // count of 40 and copied ids up to 37, the update raises 37 to 40 and the insert does
            // nothing; where no row was copied, the update finds nothing and the insert adds 40.
            for (Statement *st : {&write, &add}) {
                sqlite3_reset(st->get());
                sqlite3_bind_value(st->get(), 1, sqlite3_column_value(read.get(), 0));
                sqlite3_bind_value(st->get(), 2, sqlite3_column_value(read.get(), 1));
                st->check(sqlite3_step(st->get()));
            }
        }
    }
    // Triggers come last so that none fires on the copied rows, and after the views, which a
    // trigger may be defined on.
    for (const char *type : {"index", "view", "trigger"})
        for (const SchemaItem &s : schema)
            if (s.type == QLatin1String(type)) dst.executeNative(s.sql);
    dst.executeNative(QStringLiteral("COMMIT"));
    dst.close();
}

} // namespace

// An empty list means sound. Damage is returned as findings, while a lock is raised.
QStringList CheckLocalDatabase(Connection &connection)
{
    auto *local = dynamic_cast<LocalConnection *>(&connection);
    if (!local || !local->connected())
        throw EDbError(QStringLiteral("The check needs an open local database"), SQLITE_MISUSE);
    try {
        return quickCheck(local->sqlite());
    } catch (const ESqliteError &e) {
        raise(e);
    }
}

void CompactLocalDatabase(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target))
        raise(ESqliteError(QStringLiteral("The file \"%1\" already exists").arg(target), SQLITE_CANTOPEN));
    // Set up only after the check above: earlier, refusing an existing target would delete that
    // very file.
    const auto removeTarget = OnScopeFailure([&target] { removeWithCompanions(target); });
    try {
        if (!QFileInfo::exists(source))
            throw ESqliteError(QStringLiteral("The file \"%1\" does not exist").arg(source), SQLITE_CANTOPEN);
        bool sound = false;
        try {
            // Opened for writing, so that the journal of an interrupted transaction is rolled back first.
            SqliteConnection src;
            src.open({source});
            sound = quickCheck(src).isEmpty();
            if (sound) src.executeNative(QStringLiteral("VACUUM INTO ") + quotedText(target));
        } catch (const ESqliteError &e) {
            // A lock leaves for the outer handler; any other failure only marks the source as
            // unsound and leads to the salvage.
            if (e.kind() == SqliteErrorKind::Locked) throw;
            sound = false;
        }
        // The copy is checked too, on a connection that closes with this block, before the target
        // may be removed.
        if (sound) {
            SqliteConnection copy;
            copy.open({target});
            sound = quickCheck(copy).isEmpty();
        }
        if (!sound) {
            // Clears what a failed copy left, as the salvage creates its tables anew and would
            // collide with existing ones.
            removeWithCompanions(target);
            salvage(source, target);
        }
    } catch (const ESqliteError &e) {
        raise(e);
    }
}

// The result speaks for the database file alone; a companion that could not be moved is not
// reported. QFile::rename refuses an existing target, so nothing at the new name is overwritten.
bool RenameLocalDatabaseFile(const QString &from, const QString &to)
{
    if (!QFile::rename(from, to)) return false;
    for (const char *suffix : kCompanions) {
        // A journal left at the new name belongs to no file of that name any more.
        QFile::remove(to + QLatin1String(suffix));
        const QString companion = from + QLatin1String(suffix);
        if (QFileInfo::exists(companion)) QFile::rename(companion, to + QLatin1String(suffix));
    }
    return true;
}

// True means the file is gone, also when it was never there. Failures to remove companions do not
// show in the result.
bool RemoveLocalDatabaseFile(const QString &fileName)
{
    for (const char *suffix : kCompanions) QFile::remove(fileName + QLatin1String(suffix));
    return QFile::remove(fileName) || !QFileInfo::exists(fileName);
}

QString OutsideDatabaseConnectionString(const QString &fileName)
{
    return QStringLiteral("Data Source=\"%1\";Mode=Read;Outside File=True;").arg(fileName);
}

bool RemoveLocalJournalFiles(const QString &fileName)
{
    // One failure makes the result false, yet the remaining companions are still tried. With none
    // present the result is true.
    bool removed = true;
    for (const char *suffix : kCompanions) {
        const QString companion = fileName + QLatin1String(suffix);
        // A link counts too, even one that leads nowhere: the link goes, never its target.
        if (QFileInfo(companion).isSymLink() || QFileInfo::exists(companion))
            removed = QFile::remove(companion) && removed;
    }
    return removed;
}
