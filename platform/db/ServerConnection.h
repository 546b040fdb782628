#pragma once
// SQL Server through ODBC (Qt's QODBC driver over unixODBC, with FreeTDS or
// Microsoft's driver). The program's SQL runs as written; nested
// transactions below the outermost are savepoints.

#include "Connection.h"
#include "OdbcConnectionString.h"

class ServerConnection : public Connection {
public:
    ServerConnection();
    ~ServerConnection() override;

    Engine engine() const override { return Engine::Server; }
    void open() override;
    void close() override;
    bool connected() const override;

    // Seconds the login may take (ADO's ConnectionTimeout, 15 by default).
    int loginTimeout() const { return m_loginTimeout; }
    void setLoginTimeout(int seconds) { m_loginTimeout = seconds; }
    const OdbcConnectionSettings &odbcSettings() const { return m_settings; }
    void setOdbcSettings(const OdbcConnectionSettings &settings) { m_settings = settings; }
    // The driver every new server connection uses (set once at start-up).
    static void setDefaultOdbcSettings(const OdbcConnectionSettings &settings);

    qint64 execute(const QString &sql) override;
    std::unique_ptr<RowCursor> query(const QString &sql) override;
    qint64 executeWithParams(const QString &sql, const std::vector<DbParam> &params) override;
    Variant lastInsertId() override;

    int beginTransaction(const QString &name = {}) override;
    void commit() override;
    void rollback() override;
    int transactionLevel() const override { return static_cast<int>(m_transactions.size()); }
    QStringList transactionNames() const override { return m_transactions; }

    QList<TableEntry> tables() override;
    QList<ColumnEntry> columns(const QString &table) override;

private:
    void checkOpen();
    QString m_name; // the QSqlDatabase connection name
    int m_loginTimeout = 15;
    OdbcConnectionSettings m_settings;
    QStringList m_transactions;
};
