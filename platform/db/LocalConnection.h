#pragma once
// The local engine: one database file, Jet SQL translated for SQLite.
// Connection strings are the program's ADO/Jet ones ("Data Source" names the
// file); the password part is dropped on arrival, since the file has none.

#include "Connection.h"
#include "SqliteConnection.h"

class LocalConnection : public Connection {
public:
    // The native number the Jet provider reports for a lost connection.
    static constexpr int LostConnectionNativeError = -66913278;

    LocalConnection();
    ~LocalConnection() override;

    Engine engine() const override { return Engine::Local; }
    void setConnectionString(const QString &connectionString) override;
    void open() override;
    void close() override;
    bool connected() const override { return m_db.isOpen(); }

    qint64 execute(const QString &sql) override;
    std::unique_ptr<RowCursor> query(const QString &sql) override;
    qint64 executeWithParams(const QString &sql, const std::vector<DbParam> &params) override;
    Variant lastInsertId() override;

    int beginTransaction(const QString &name = {}) override;
    void commit() override;
    void rollback() override;
    int transactionLevel() const override { return m_db.transactionDepth(); }
    QStringList transactionNames() const override { return m_db.transactionNames(); }

    QList<TableEntry> tables() override;
    QList<ColumnEntry> columns(const QString &table) override;
    // PRAGMA schema_version: free inside a transaction, a lock of the file outside.
    std::optional<qint64> structureVersion() override;

    // Milliseconds a statement waits for another connection's lock.
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }
    SqliteConnection &sqlite() { return m_db; }

private:
    // Runs `action`, turning the engine's errors into EDbError with Jet's numbers.
    template <typename F> auto guarded(F &&action) -> decltype(action());

    SqliteConnection m_db;
    int m_busyTimeoutMs = 30000;
};
