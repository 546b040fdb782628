#pragma once
// The connection and query dataset every data module and query runner uses.
// TAdoConnectionMX picks its engine from the connection string (SQL Server
// providers go over ODBC, everything else is a local database file) and
// remembers the name of the transaction begun last. TADODataSetMX is a
// writable query dataset whose auto-increment columns are plain integer fields.

#include "Connection.h"
#include "QueryDataSet.h"
#include "uClassMX.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TAdoConnectionMX {
public:
    TAdoConnectionMX();
    ~TAdoConnectionMX();
    TAdoConnectionMX(const TAdoConnectionMX &) = delete;
    TAdoConnectionMX &operator=(const TAdoConnectionMX &) = delete;

    QString ConnectionString() const;
    // Only while closed; a local database keeps no password.
    void SetConnectionString(const QString &value);
    // Seconds; ConnectionTimeout is the login's, CommandTimeout a statement's.
    int ConnectionTimeout() const { return FConnectionTimeout; }
    void SetConnectionTimeout(int seconds) { FConnectionTimeout = seconds; }
    int CommandTimeout() const { return FCommandTimeout; }
    void SetCommandTimeout(int seconds);

    void Open();
    void Close();
    bool Connected() const;
    void SetConnected(bool value);

    // Stores the name, begins a transaction; returns its nesting level (1 = outermost).
    int BeginTrans(const QString &ANazevTrans);
    // Begins without touching NazevTrans.
    int BeginTransBase();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;
    int TransactionLevel() const;
    // The name given to the last BeginTrans; its owner clears it.
    const QString &NazevTrans() const { return FNazevTrans; }
    void SetNazevTrans(const QString &value) { FNazevTrans = value; }

    // Connects when closed, then lists the user tables, plus system tables
    // and views when asked; on Jet "Chyby" is never listed.
    void GetTableNames(QStringList &List, TTypDB TypDb, bool SystemTables, bool Views);

    // The error collection of the last failed call.
    QList<DbErrorRecord> Errors() const;
    // The engine; raises when the connection is closed.
    Connection &Engine();
    bool IsServer() const;

    // Something worked out from the database's structure (how the rows of
    // a table are written), kept by key while the structure stays as it is:
    // made by `make` the first time and again after any structure change;
    // closing the connection forgets it. Not kept at all when the engine
    // cannot tell structure changes.
    std::shared_ptr<const void> StructureFact(const QString &key,
                                              const std::function<std::shared_ptr<const void>()> &make);

    // After each CommitTrans / RollbackTrans, with the level left.
    std::function<void(TAdoConnectionMX &, int level)> OnCommitTransComplete;
    std::function<void(TAdoConnectionMX &, int level)> OnRollbackTransComplete;
    // After each BeginTrans / BeginTransBase, with the level begun.
    std::function<void(TAdoConnectionMX &, int level)> OnBeginTransComplete;
    // Before a closed connection opens; an exception keeps it closed.
    std::function<void(TAdoConnectionMX &)> OnBeforeConnect;
    // After an open connection was closed.
    std::function<void(TAdoConnectionMX &)> OnAfterDisconnect;

private:
    std::unique_ptr<Connection> FEngine;
    QString FConnectionString;
    QHash<QString, std::shared_ptr<const void>> FStructureFacts;
    std::optional<qint64> FStructureVersion;
    QString FNazevTrans;
    int FConnectionTimeout = 15;
    int FCommandTimeout = 30;
};

// A transaction of its own when the connection runs none (inside a caller's
// transaction the work simply joins it): Commit ends it; leaving the scope
// without Commit rolls it back.
class [[nodiscard]] OwnTransaction {
public:
    // needed False: no transaction at all.
    OwnTransaction(TAdoConnectionMX *db, const QString &name, bool needed = true);
    ~OwnTransaction() noexcept(false);
    OwnTransaction(const OwnTransaction &) = delete;
    OwnTransaction &operator=(const OwnTransaction &) = delete;

    bool Own() const { return m_own; }
    void Commit();

private:
    TAdoConnectionMX *m_db;
    bool m_own;
    int m_uncaught;
};

enum TADOLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };

class TADODataSetMX : public QueryDataSet {
public:
    TADODataSetMX();
    ~TADODataSetMX() override;

    TAdoConnectionMX *Connection() const { return FConnection; }
    void SetConnection(TAdoConnectionMX *connection) { FConnection = connection; }
    int CommandTimeout() const { return FCommandTimeout; }
    void SetCommandTimeout(int seconds) { FCommandTimeout = seconds; }
    // ltReadOnly refuses edits; every other lock type writes back.
    TADOLockType LockType() const { return ReadOnly() ? ltReadOnly : ltOptimistic; }
    void SetLockType(TADOLockType lockType) { SetReadOnly(lockType == ltReadOnly); }

    // Every name of KeyFields must be a field (a database error names the first
    // that is not), also when no record would match.
    bool Locate(const QString &KeyFields, const Variant &KeyValues, TLocateOptions Options = {});
    bool Locate(const QString &KeyFields, const std::vector<Variant> &KeyValues, TLocateOptions Options = {});
    Variant Lookup(const QString &KeyFields, const Variant &KeyValues, const QString &ResultFields);
    Variant Lookup(const QString &KeyFields, const std::vector<Variant> &KeyValues, const QString &ResultFields);

protected:
    ::Connection &ActiveConnection() override;
    // Auto-increment columns become ordinary writable integer fields.
    TFieldType FieldTypeOfColumn(const ResultColumn &column) const override;

private:
    TAdoConnectionMX *FConnection = nullptr;
    int FCommandTimeout = 30;
};
