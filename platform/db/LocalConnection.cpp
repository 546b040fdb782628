/*
 * Carries out the Connection interface on one SQLite database, held in m_db. Calls that can fail
 * in the engine run inside guarded(), which turns its exceptions into EDbError, so callers handle
 * one error type. Queries hand back a cursor that reads rows on demand, while parameterised
 * statements are bound and stepped directly through the sqlite3 API. The connection string and
 * busy timeout must be set before open(), which is where they are read.
 */
#include "LocalConnection.h"

#include "ScopeGuard.h"
#include "SqliteError.h"

#include <sqlite3.h>

namespace {

// Owns the engine's cursor and presents it as a RowCursor. The column descriptions are filled once
// at construction; rows and values are then fetched straight from the wrapped cursor.
class LocalCursor : public RowCursor {
public:
    explicit LocalCursor(SqliteCursor cursor) : m_cursor(std::move(cursor))
    {
        m_columns.resize(static_cast<size_t>(m_cursor.columnCount()));
        for (int i = 0; i < m_cursor.columnCount(); ++i) {
            ResultColumn &c = m_columns[static_cast<size_t>(i)];
            c.name = m_cursor.columnName(i);
            // A column whose type the cursor cannot tell is reported as ftVariant, so ftUnknown
            // never reaches the caller.
            c.type = m_cursor.fieldType(i) == ftUnknown ? ftVariant : m_cursor.fieldType(i);
            c.size = m_cursor.fieldSize(i);
            c.baseTable = m_cursor.baseTable(i);
            c.baseColumn = m_cursor.baseColumn(i);
        }
    }
    bool next() override { return m_cursor.next(); }
    Variant value(int i, TFieldType as) const override { return m_cursor.valueAs(i, as); }
    void read(int i, TFieldType as, PackedRecord &record, int column) const override
    {
        m_cursor.readAs(i, as, record, column);
    }
    void readRow(const std::vector<PackedRead> &reads, PackedRecord &record) const override
    {
        m_cursor.readRowAs(reads.data(), reads.size(), record);
    }

private:
    SqliteCursor m_cursor;
};

// A lost connection gets Jet's native number in place of SQLite's; other errors keep their own.
// The locked flag is set separately, so a caller can tell a lock conflict without knowing the
// numbers.
EDbError toDbError(const ESqliteError &e)
{
    const SqliteErrorKind kind = e.kind();
    const bool lost = kind == SqliteErrorKind::ConnectionLost;
    EDbError err(e.message(), lost ? LocalConnection::LostConnectionNativeError : e.nativeError(), lost);
    err.setLocked(kind == SqliteErrorKind::Locked);
    return err;
}

} // namespace

LocalConnection::LocalConnection() = default;
LocalConnection::~LocalConnection() = default;

// The handlers return no value, so this relies on fail() throwing. Exceptions of other types pass
// through unchanged.
template <typename F> auto LocalConnection::guarded(F &&action) -> decltype(action())
{
    try {
        return action();
    } catch (const ESqliteError &e) {
        fail(toDbError(e));
    } catch (const EJetUnsupported &e) {
        fail(EDbError(e.message(), SQLITE_ERROR));
    }
}

void LocalConnection::setConnectionString(const QString &connectionString)
{
    // The file has no password: keep the rest of the string, never the secret.
    QStringList kept;
    // Without a password the string is passed on exactly as given. With one it is rebuilt from the
    // remaining parts, each closed by a semicolon, or becomes empty when the password was the only
    // part.
    bool hadPassword = false;
    for (const ConnectionStringPart &p : SplitConnectionString(connectionString)) {
        if (IsPasswordPart(p.name)) {
            hadPassword = true;
            continue;
        }
        // A value such as a;b is written back in quotes, since bare its semicolon would end the
        // part when the string is split again.
        kept << (p.value.contains(u';') ? p.name + QStringLiteral("=\"") + p.value + u'"' : p.name + u'=' + p.value);
    }
    Connection::setConnectionString(hadPassword ? (kept.isEmpty() ? QString() : kept.join(u';') + u';')
                                                : connectionString);
}

void LocalConnection::open()
{
    clearErrors();
    SqliteOpenOptions options = SqliteOpenOptions::fromConnectionString(m_connectionString);
    // The timeout is copied here, so a later setBusyTimeout() counts from the next open().
    options.busyTimeoutMs = m_busyTimeoutMs;
    guarded([&] { m_db.open(options); });
}

void LocalConnection::close() { m_db.close(); }

qint64 LocalConnection::execute(const QString &sql)
{
    return guarded([&] { return m_db.execute(sql); });
}

std::unique_ptr<RowCursor> LocalConnection::query(const QString &sql)
{
    return guarded([&]() -> std::unique_ptr<RowCursor> { return std::make_unique<LocalCursor>(m_db.query(sql)); });
}

qint64 LocalConnection::executeWithParams(const QString &sql, const std::vector<DbParam> &params)
{
    return guarded([&]() -> qint64 {
        // The layer writes the rows of one table with the same few texts: each is prepared once.
        sqlite3_stmt *stmt = m_db.cachedStatement(sql);
        sqlite3 *db = m_db.handle();
        // The statement stays in the cache after this call, so it must be reset and its bindings
        // cleared on every way out, a throw included. Otherwise the next use would meet a
        // statement still in progress or values left from this one.
        const auto done = OnScopeExit([stmt] {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        });
        // The message is fetched while the exception is built, before unwinding runs the reset
        // above.
        auto check = [&](int rc) {
            if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
            throw ESqliteError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db), sql);
        };
        for (size_t k = 0; k < params.size(); ++k) {
            // SQLite numbers parameters from 1: params[0] goes to index 1.
            const int idx = static_cast<int>(k) + 1;
            const Variant &v = params[k].value;
            const TFieldType type = params[k].type;
            int rc;
            // The order of these tests matters. Null comes first, so an empty boolean is stored as
            // NULL and not as 0. Boolean comes before the ordinal test, so true, or a 1 meant for
            // an ftBoolean parameter, is stored as -1.
            if (v.isClear()) {
                rc = sqlite3_bind_null(stmt, idx);
            } else if (v.type() == varBoolean || type == ftBoolean) {
                rc = sqlite3_bind_int(stmt, idx, v.toBool() ? -1 : 0); // Jet's True
            } else if (IsBinaryFieldType(type) || v.isBytes()) {
                const QByteArray b = v.toByteArray();
                // The byte array dies at the end of this branch, before the statement is stepped,
                // so SQLITE_TRANSIENT makes SQLite take its own copy. The text branch does the
                // same.
                rc = sqlite3_bind_blob64(stmt, idx, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
            } else if (v.type() == varDate || v.type() == varDouble || v.type() == varSingle || v.type() == varCurrency) {
                rc = sqlite3_bind_double(stmt, idx, v.toDouble());
            } else if (v.isOrdinal()) {
                rc = sqlite3_bind_int64(stmt, idx, v.toInt64());
            } else {
                const QString s = v.toString();
                // The length is in bytes, two for each UTF-16 unit: "0012" passes 8.
                rc = sqlite3_bind_text16(stmt, idx, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
            }
            check(rc);
        }
        int rc;
        // Steps to the end even if the statement yields rows, which are discarded; stopping early
        // could leave its work unfinished.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        check(rc);
        // Counts the rows the statement changed directly, not those changed by triggers.
        return sqlite3_changes64(db);
    });
}

Variant LocalConnection::lastInsertId() { return Variant(static_cast<int64_t>(m_db.lastInsertId())); }

int LocalConnection::beginTransaction(const QString &name)
{
    return guarded([&] {
        m_db.beginTransaction(name);
        // Read after the new level has been opened, so the result includes it.
        return m_db.transactionDepth();
    });
}

void LocalConnection::commit()
{
    guarded([&] { m_db.commit(); });
}

void LocalConnection::rollback()
{
    guarded([&] { m_db.rollback(); });
}

QList<TableEntry> LocalConnection::tables()
{
    return guarded([&] {
        QList<TableEntry> out;
        for (const SqliteTableInfo &t : m_db.tables()) out.append({t.name, t.type});
        return out;
    });
}

QList<ColumnEntry> LocalConnection::columns(const QString &table)
{
    return guarded([&] {
        QList<ColumnEntry> out;
        for (const SqliteColumnInfo &c : m_db.columns(table))
            out.append({c.name, c.fieldType, c.size, c.notNull, c.primaryKey, c.autoIncrement});
        return out;
    });
}

std::optional<qint64> LocalConnection::structureVersion()
{
    return guarded([&]() -> std::optional<qint64> {
        // A closed connection has no version to report and gives nullopt, not an error.
        if (!m_db.isOpen()) return std::nullopt;
        return m_db.schemaVersion();
    });
}
