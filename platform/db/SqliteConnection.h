#pragma once
// One connection to a local database file. Jet SQL goes through the
// translator; the connection adds what the file format needs around it
// (Boolean coercion, unique index names, table rebuilds for ALTER COLUMN).

#include "FieldTypes.h"
#include "JetTranslator.h"
#include "SqliteCursor.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class JetCollator;
class JetStatementCache;

struct SqliteOpenOptions {
    QString fileName;
    bool readOnly = false;
    bool exclusive = false;
    int busyTimeoutMs = 30000;
    // A file that came from outside, opened only to be checked and read: as it
    // stands ("immutable": no journal or log beside it is read, rolled back or
    // deleted), read-only, with the engine's defensive mode on.
    bool outsideFile = false;

    // From an ADO connection string: "Data Source" (quotes stripped, "\" taken
    // as "/"), "Mode" (Read, Share Exclusive), "Outside File" (True). The
    // password and the provider properties have no local meaning and are
    // dropped, never kept.
    static SqliteOpenOptions fromConnectionString(const QString &connectionString);
};

struct SqliteTableInfo {
    QString name;
    QString type; // "TABLE", "SYSTEM TABLE" or "VIEW"
};

struct SqliteColumnInfo {
    QString name;
    QString declaredType;
    TFieldType fieldType = ftUnknown;
    int size = 0;
    bool notNull = false;
    bool primaryKey = false;
    bool autoIncrement = false;
    QString defaultValue; // SQL text, empty for none
};

struct SqliteIndexInfo {
    QString name;
    bool unique = false;
    bool primaryKey = false;
    QStringList columns;
};

struct SqliteForeignKeyInfo {
    QString column;
    QString referencedTable;
    QString referencedColumn;
};

class SqliteConnection {
public:
    SqliteConnection();
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Opens the file, creating it (and its folder) unless read-only.
    void open(const SqliteOpenOptions &options);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString &fileName() const { return m_fileName; }

    // Runs one Jet statement; returns the rows an INSERT, UPDATE or DELETE changed, else 0.
    qint64 execute(const QString &jetSql);
    // Prepares one Jet statement for reading.
    SqliteCursor query(const QString &jetSql);
    // The same for SQL already in SQLite's dialect (the layer's own statements).
    qint64 executeNative(const QString &sql);
    SqliteCursor queryNative(const QString &sql);

    // The id the last INSERT of this connection created (Jet's @@IDENTITY).
    qint64 lastInsertId() const;

    // Nested transactions: the outermost level is BEGIN IMMEDIATE, inner ones
    // are savepoints, so an inner rollback undoes only its own work and a
    // rollback of the outer level undoes everything.
    void beginTransaction(const QString &name = {});
    void commit();
    void rollback();
    bool inTransaction() const { return !m_transactions.isEmpty(); }
    int transactionDepth() const { return static_cast<int>(m_transactions.size()); }
    // Names from the outermost in.
    const QStringList &transactionNames() const { return m_transactions; }

    QList<SqliteTableInfo> tables();
    // Case-insensitive, as Jet names are.
    bool tableExists(const QString &table);
    QList<SqliteColumnInfo> columns(const QString &table);
    QList<SqliteIndexInfo> indexes(const QString &table);
    QList<SqliteForeignKeyInfo> foreignKeys(const QString &table);

    sqlite3 *handle() const { return m_db; }
    // PRAGMA schema_version: it changes with every structure change of any connection.
    int schemaVersion();
    // A prepared statement of one SQLite text, kept by the connection for
    // the next run of the same text: step it, then reset it and clear its bindings.
    sqlite3_stmt *cachedStatement(const QString &sql);

private:
    class Schema;
    sqlite3 *m_db = nullptr;
    QString m_fileName;
    std::unique_ptr<JetCollator> m_collator;
    QStringList m_transactions;
    // Column lists by lower-case table name, valid for one schema version.
    std::map<QString, QList<SqliteColumnInfo>> m_columnsCache;
    int m_columnsCacheVersion = -1;
    sqlite3_stmt *m_schemaVersionStmt = nullptr;

    // Translations and prepared statements kept between statements, made on first use.
    std::unique_ptr<JetStatementCache> m_statements;
    std::unique_ptr<Schema> m_schema;

    void check(int rc, const QString &sql = {}) const;
    qint64 step(const QString &sql);
    // Runs one fixed statement through its kept prepared form.
    void stepCached(const QString &sql);
    JetStatementCache &statements();
    Schema &schema();
    JetStatement translate(const QString &jetSql);
    void refreshBooleanTriggers(const QString &table);
    void dropBooleanTriggers(const QString &table);
    void rebuildTable(const QString &table, const QString &column, const QString &definition);
};
