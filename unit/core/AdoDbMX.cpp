/*
 * Creates one database engine object from the connection string and drives it: Open and Close run
 * it with the event hooks around them, and transaction calls go down to it with the level reported
 * back. Facts derived from the database structure are kept beside the engine and dropped when it
 * is replaced, opened or closed. OwnTransaction ties a transaction to a scope, and TADODataSetMX
 * reaches the engine through ActiveConnection. A connection string must be set before Open, and
 * Engine() raises unless the connection is open.
 */
#include "AdoDbMX.h"

#include "ConnectionFactory.h"
#include "DatabaseError.h"
#include "LocalConnection.h"
#include "ScopeGuard.h"
#include "ServerConnection.h"

TAdoConnectionMX::TAdoConnectionMX() = default;

TAdoConnectionMX::~TAdoConnectionMX()
{
    if (FEngine) FEngine->close();
}

QString TAdoConnectionMX::ConnectionString() const
{
    return FEngine ? FEngine->connectionString() : FConnectionString;
}

void TAdoConnectionMX::SetConnectionString(const QString &value)
{
    if (Connected()) DatabaseError(QStringLiteral("Operation cannot be performed while connected"));
    FStructureFacts.clear();
    FStructureVersion.reset();
    // If creating the engine raises, the assignment does not happen, and the former engine and
    // string stay.
    FEngine = CreateConnection(value);
    FEngine->setCommandTimeout(FCommandTimeout);
    FConnectionString = FEngine->connectionString();
}

void TAdoConnectionMX::SetCommandTimeout(int seconds)
{
    FCommandTimeout = seconds;
    if (FEngine) FEngine->setCommandTimeout(seconds);
}

void TAdoConnectionMX::Open()
{
    if (Connected()) return;
    if (!FEngine) DatabaseError(QStringLiteral("Missing ConnectionString"));
    // The connection still counts as closed here, so the handler may set another connection
    // string; the lines below then work with the new engine.
    if (OnBeforeConnect) OnBeforeConnect(*this);
    if (auto *server = dynamic_cast<ServerConnection *>(FEngine.get())) server->setLoginTimeout(FConnectionTimeout);
    FStructureFacts.clear();
    FStructureVersion.reset();
    FEngine->open();
}

void TAdoConnectionMX::Close()
{
    FStructureFacts.clear();
    FStructureVersion.reset();
    if (!FEngine) return;
    // Remembered before closing, so that closing an already closed connection does not fire the
    // event.
    const bool was = FEngine->connected();
    FEngine->close();
    if (was && OnAfterDisconnect) OnAfterDisconnect(*this);
}

bool TAdoConnectionMX::Connected() const { return FEngine && FEngine->connected(); }

void TAdoConnectionMX::SetConnected(bool value)
{
    if (value) Open();
    else Close();
}

Connection &TAdoConnectionMX::Engine()
{
    if (!Connected()) DatabaseError(QStringLiteral("Connection is closed"));
    return *FEngine;
}

bool TAdoConnectionMX::IsServer() const { return FEngine && FEngine->engine() == Connection::Engine::Server; }

std::shared_ptr<const void> TAdoConnectionMX::StructureFact(const QString &key,
                                                            const std::function<std::shared_ptr<const void>()> &make)
{
    const std::optional<qint64> version = Engine().structureVersion();
    // Open empties the stored version, so the first known version differs from it and starts a new
    // set of facts.
    if (version != FStructureVersion) {
        FStructureFacts.clear();
        FStructureVersion = version;
    }
    if (!version) return make();
    // A null pointer counts as not kept: a fact that make returns as null is made again at the
    // next call.
    if (const std::shared_ptr<const void> kept = FStructureFacts.value(key)) return kept;
    std::shared_ptr<const void> made = make();
    FStructureFacts.insert(key, made);
    return made;
}

int TAdoConnectionMX::BeginTrans(const QString &ANazevTrans)
{
    FNazevTrans = ANazevTrans;
    return BeginTransBase();
}

int TAdoConnectionMX::BeginTransBase()
{
    const int level = Engine().beginTransaction(FNazevTrans);
    if (OnBeginTransComplete) OnBeginTransComplete(*this, level);
    return level;
}

void TAdoConnectionMX::CommitTrans()
{
    Connection &e = Engine();
    e.commit();
    if (OnCommitTransComplete) OnCommitTransComplete(*this, e.transactionLevel());
}

void TAdoConnectionMX::RollbackTrans()
{
    Connection &e = Engine();
    e.rollback();
    if (OnRollbackTransComplete) OnRollbackTransComplete(*this, e.transactionLevel());
}

bool TAdoConnectionMX::InTransaction() const { return Connected() && FEngine->inTransaction(); }

int TAdoConnectionMX::TransactionLevel() const { return Connected() ? FEngine->transactionLevel() : 0; }

// With needed false the connection is not touched, so db may then be null. The count of uncaught
// exceptions is taken now and handed to the cleanup in the destructor.
OwnTransaction::OwnTransaction(TAdoConnectionMX *db, const QString &name, bool needed)
    : m_db(db), m_own(needed && !db->InTransaction()), m_uncaught(std::uncaught_exceptions())
{
    if (m_own) m_db->BeginTrans(name);
}

OwnTransaction::~OwnTransaction() noexcept(false)
{
    if (!m_own) return;
    m_own = false;
    RunScopeCleanup(m_uncaught, true, [this] {
        // The transaction may have ended meanwhile, for example by a direct RollbackTrans; then
        // there is nothing to roll back.
        if (m_db->InTransaction()) m_db->RollbackTrans();
    });
}

void OwnTransaction::Commit()
{
    if (!m_own) return;
    // Given up before the commit, so a later Commit and the destructor do nothing.
    m_own = false;
    m_db->CommitTrans();
}

void TAdoConnectionMX::GetTableNames(QStringList &List, TTypDB TypDb, bool SystemTables, bool Views)
{
    Open();
    // Cleared after Open, so a connection that fails to open leaves the caller's list as it was.
    List.clear();
    for (const TableEntry &t : FEngine->tables()) {
        const bool wanted = t.type == u"TABLE" || (SystemTables && t.type == u"SYSTEM TABLE") ||
                            (Views && t.type == u"VIEW");
        if (!wanted) continue;
        if (TypDb == tdMSJet && t.name.compare(QLatin1String("Chyby"), Qt::CaseInsensitive) == 0) continue;
        List << t.name;
    }
}

QList<DbErrorRecord> TAdoConnectionMX::Errors() const { return FEngine ? FEngine->errors() : QList<DbErrorRecord>(); }

// --- TADODataSetMX ---

TADODataSetMX::TADODataSetMX() = default;
TADODataSetMX::~TADODataSetMX() = default;

::Connection &TADODataSetMX::ActiveConnection()
{
    if (!FConnection) Error(QStringLiteral("Missing Connection or ConnectionString"));
    // A dataset opened on a closed connection connects it, as ADO does.
    if (!FConnection->Connected()) FConnection->Open();
    return FConnection->Engine();
}

TFieldType TADODataSetMX::FieldTypeOfColumn(const ResultColumn &column) const
{
    return column.type == ftAutoInc ? ftInteger : QueryDataSet::FieldTypeOfColumn(column);
}

bool TADODataSetMX::Locate(const QString &KeyFields, const Variant &KeyValues, TLocateOptions Options)
{
    // The returned list is dropped; the call is made for the error it raises on an unknown name,
    // before the base class searches.
    GetFieldList(KeyFields);
    return QueryDataSet::Locate(KeyFields, KeyValues, Options);
}

bool TADODataSetMX::Locate(const QString &KeyFields, const std::vector<Variant> &KeyValues, TLocateOptions Options)
{
    GetFieldList(KeyFields);
    return QueryDataSet::Locate(KeyFields, KeyValues, Options);
}

Variant TADODataSetMX::Lookup(const QString &KeyFields, const Variant &KeyValues, const QString &ResultFields)
{
    GetFieldList(KeyFields);
    return QueryDataSet::Lookup(KeyFields, KeyValues, ResultFields);
}

Variant TADODataSetMX::Lookup(const QString &KeyFields, const std::vector<Variant> &KeyValues,
                              const QString &ResultFields)
{
    GetFieldList(KeyFields);
    return QueryDataSet::Lookup(KeyFields, KeyValues, ResultFields);
}
