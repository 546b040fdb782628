#pragma once
// A database connection as the program sees it, whatever engine answers:
// the local file engine (Jet SQL run on SQLite) or SQL Server over ODBC.
// Statements are the program's own SQL text in the connection's dialect;
// the layer's own write-back statements use "?" parameters and [names],
// which both engines understand.

#include "DatabaseError.h"
#include "FieldTypes.h"
#include "Variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PackedRecord;

// An engine failure. The native number is what the engine's error
// collection reports (mapped to the Jet numbers the program tests for on
// the local engine).
class EDbError : public EDatabaseError {
public:
    EDbError(QString message, int nativeError, bool connectionLost = false, QString sqlState = {});
    QString className() const override { return QStringLiteral("EDbError"); }
    int nativeError() const { return m_native; }
    // The connection is gone: the file vanished or stopped being readable, the server went away.
    bool connectionLost() const { return m_lost; }
    // Another connection holds the data (lock time-out).
    bool locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    const QString &sqlState() const { return m_sqlState; }

private:
    int m_native;
    bool m_lost;
    bool m_locked = false;
    QString m_sqlState;
};

// One entry of a connection's error collection.
struct DbErrorRecord {
    int nativeError = 0;
    QString message;
    QString sqlState;
};

// What a result column is and where it comes from.
struct ResultColumn {
    QString name;
    TFieldType type = ftVariant; // ftVariant for expressions without a declared type
    int size = 0;
    QString baseTable;  // empty for expressions
    QString baseColumn;
};

struct TableEntry {
    QString name;
    QString type; // "TABLE", "SYSTEM TABLE" or "VIEW"
};

struct ColumnEntry {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;
    bool notNull = false;
    bool primaryKey = false;
    bool autoIncrement = false;
};

// Forward-only rows of one statement.
// One value of a row on its way into a memory table's packed record: the
// cursor's column, the record's column, and the field type it goes to with
// the value type a field of that type holds.
struct PackedRead {
    int cursorColumn = 0;
    int column = 0;
    TFieldType as = ftUnknown;
    VarTypeCode target = varEmpty;
    bool binary = false;

    PackedRead(int cursorColumn, int column, TFieldType as)
        : cursorColumn(cursorColumn), column(column), as(as), target(FieldValueVarType(as)),
          binary(IsBinaryFieldType(as))
    {
    }
};

class RowCursor {
public:
    virtual ~RowCursor() = default;
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    const ResultColumn &column(int i) const { return m_columns[static_cast<size_t>(i)]; }
    // First column of that name (any case), -1 when none.
    int columnOf(const QString &name) const;
    virtual bool next() = 0;
    // The current row's value, converted towards a field type (Null for NULL).
    virtual Variant value(int i, TFieldType as) const = 0;
    // The same value written into column `column` of a memory table's packed record.
    virtual void read(int i, TFieldType as, PackedRecord &record, int column) const;
    // The current row's values of `reads` written into a packed record.
    virtual void readRow(const std::vector<PackedRead> &reads, PackedRecord &record) const;

protected:
    std::vector<ResultColumn> m_columns;
};

// A value of the layer's own statements, with the field type that says how to bind it.
struct DbParam {
    Variant value;
    TFieldType type = ftUnknown;
};

class Connection {
public:
    enum class Engine { Local, Server };

    virtual ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    virtual Engine engine() const = 0;
    // The connection string as kept (the local engine keeps no password).
    const QString &connectionString() const { return m_connectionString; }
    // Only while closed.
    virtual void setConnectionString(const QString &connectionString);

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool connected() const = 0;

    // Seconds a statement may run; 0 waits without limit.
    int commandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }

    // Runs one statement; returns the rows an INSERT, UPDATE or DELETE changed, else 0.
    virtual qint64 execute(const QString &sql) = 0;
    virtual std::unique_ptr<RowCursor> query(const QString &sql) = 0;
    // The layer's own statements: "?" parameters in order.
    virtual qint64 executeWithParams(const QString &sql, const std::vector<DbParam> &params) = 0;
    // The key the last INSERT of this connection generated.
    virtual Variant lastInsertId() = 0;

    // Nested transactions; begin returns the level it opened (1 = outermost).
    virtual int beginTransaction(const QString &name = {}) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual int transactionLevel() const = 0;
    bool inTransaction() const { return transactionLevel() > 0; }
    // Names of the open levels, outermost first.
    virtual QStringList transactionNames() const = 0;

    // The errors of the last failed call, cleared by the next call that fails
    // or by open().
    const QList<DbErrorRecord> &errors() const { return m_errors; }

    virtual QList<TableEntry> tables() = 0;
    virtual QList<ColumnEntry> columns(const QString &table) = 0;
    // A number that changes whenever the structure of the database may have
    // changed, by any connection; nothing when the engine cannot tell, and
    // then nothing worked out from the structure may be kept.
    virtual std::optional<qint64> structureVersion() { return std::nullopt; }
    // Key columns of a table (its primary key), in key order.
    QStringList primaryKey(const QString &table);

protected:
    Connection() = default;
    // Records the error in the collection and raises it.
    [[noreturn]] void fail(const EDbError &error);
    void clearErrors() { m_errors.clear(); }

    QString m_connectionString;
    int m_commandTimeout = 30;
    QList<DbErrorRecord> m_errors;
};

// "name=value" parts separated by ";"; a value in double or single quotes
// may hold ";". Names trimmed, quotes removed.
struct ConnectionStringPart {
    QString name;
    QString value;
};
QList<ConnectionStringPart> SplitConnectionString(const QString &connectionString);
// The value of the first part of that name (any case), empty when none.
QString ConnectionStringValue(const QString &connectionString, const QString &name);
// Whether a part holds a secret: Password, Pwd, "Jet OLEDB:Database Password".
bool IsPasswordPart(const QString &name);

// The engine a connection string asks for: SQL Server for the SQLOLEDB,
// SQLNCLI and MSOLEDBSQL providers, the local engine for everything else.
bool IsServerConnectionString(const QString &connectionString);
// The string without its password parts, for logs and messages.
QString RedactConnectionString(const QString &connectionString);
