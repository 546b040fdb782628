#include "LocalMaintenance.h"

#include "LocalConnection.h"
#include "SqliteConnection.h"
#include "SqliteError.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

const char *const kCompanions[] = {"-journal", "-wal", "-shm"};

QString quotedName(const QString &name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; }
QString quotedText(const QString &text) { return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\''; }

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
        if (e.kind() == SqliteErrorKind::Locked) throw;
        problems << e.message();
    }
    if (problems == QStringList{QStringLiteral("ok")}) problems.clear();
    return problems;
}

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

// Builds `target` anew from what can be read of `source`.
void salvage(const QString &source, const QString &target)
{
    SqliteConnection dst;
    dst.open({target});
    sqlite3 *db = dst.handle();
    {
        Statement attach(db, QStringLiteral("ATTACH DATABASE ?1 AS old"));
        const QByteArray path = source.toUtf8();
        attach.check(sqlite3_bind_text(attach.get(), 1, path.constData(), static_cast<int>(path.size()), SQLITE_TRANSIENT));
        attach.check(sqlite3_step(attach.get()));
    }
    QList<SchemaItem> schema;
    {
        SqliteCursor cur = dst.queryNative(QStringLiteral(
            "SELECT type, name, sql FROM old.sqlite_schema WHERE sql IS NOT NULL ORDER BY rowid"));
        while (cur.next()) schema.append({cur.value(0).toString(), cur.value(1).toString(), cur.value(2).toString()});
    }
    auto isUserTable = [](const SchemaItem &s) {
        return s.type == u"table" && !s.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
    };
    dst.executeNative(QStringLiteral("BEGIN"));
    for (const SchemaItem &s : schema)
        if (isUserTable(s)) dst.executeNative(s.sql);
    for (const SchemaItem &s : schema) {
        if (!isUserTable(s)) continue;
        // Rows are copied one by one: a damaged page ends the table's copy, the rows before it are kept.
        Statement read(db, QStringLiteral("SELECT * FROM old.%1").arg(quotedName(s.name)));
        const int n = sqlite3_column_count(read.get());
        QStringList marks;
        for (int i = 1; i <= n; ++i) marks << QStringLiteral("?%1").arg(i);
        Statement write(db, QStringLiteral("INSERT INTO main.%1 VALUES (%2)").arg(quotedName(s.name), marks.join(u',')));
        while (sqlite3_step(read.get()) == SQLITE_ROW) {
            sqlite3_reset(write.get());
            for (int i = 0; i < n; ++i) sqlite3_bind_value(write.get(), i + 1, sqlite3_column_value(read.get(), i));
            sqlite3_step(write.get()); // a row the rebuilt table refuses is lost with the damage
        }
    }
    bool hasSequence = false;
    for (const SchemaItem &s : schema) hasSequence = hasSequence || s.name == u"sqlite_sequence";
    if (hasSequence) {
        try {
            dst.executeNative(QStringLiteral(
                "UPDATE main.sqlite_sequence SET seq = max(seq, coalesce((SELECT max(o.seq) FROM old.sqlite_sequence o "
                "WHERE o.name = main.sqlite_sequence.name), 0)); "
                "INSERT INTO main.sqlite_sequence (name, seq) SELECT o.name, o.seq FROM old.sqlite_sequence o "
                "WHERE o.name NOT IN (SELECT name FROM main.sqlite_sequence)"));
        } catch (const ESqliteError &) {
            // An unreadable counter: the ids go on from the largest id kept.
        }
    }
    for (const char *type : {"index", "view", "trigger"})
        for (const SchemaItem &s : schema)
            if (s.type == QLatin1String(type)) dst.executeNative(s.sql);
    dst.executeNative(QStringLiteral("COMMIT"));
    dst.executeNative(QStringLiteral("DETACH DATABASE old"));
    dst.close();
}

} // namespace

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
    try {
        if (!QFileInfo::exists(source))
            throw ESqliteError(QStringLiteral("The file \"%1\" does not exist").arg(source), SQLITE_CANTOPEN);
        bool sound;
        {
            // Opened for writing, so that the journal of an interrupted transaction is rolled back first.
            SqliteConnection src;
            src.open({source});
            sound = quickCheck(src).isEmpty();
            if (sound) {
                try {
                    src.executeNative(QStringLiteral("VACUUM INTO ") + quotedText(target));
                } catch (const ESqliteError &e) {
                    if (e.kind() == SqliteErrorKind::Locked) throw;
                    sound = false;
                }
            }
        }
        if (sound) {
            SqliteConnection copy;
            copy.open({target});
            sound = quickCheck(copy).isEmpty();
        }
        if (!sound) {
            removeWithCompanions(target);
            salvage(source, target);
        }
    } catch (const ESqliteError &e) {
        removeWithCompanions(target);
        raise(e);
    } catch (...) {
        removeWithCompanions(target);
        throw;
    }
}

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

bool RemoveLocalDatabaseFile(const QString &fileName)
{
    for (const char *suffix : kCompanions) QFile::remove(fileName + QLatin1String(suffix));
    return QFile::remove(fileName) || !QFileInfo::exists(fileName);
}
