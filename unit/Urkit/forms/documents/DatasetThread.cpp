/*
 * Loads detail rows on a background thread that polls a few atomic fields instead of waiting for
 * signals. Callers set the select and the wanted master id; each step compares that id with the
 * last one handled, runs the query on the thread's own connection and posts the copied rows, or
 * the error text, to the receiver's thread. The select text is guarded by a mutex, the other
 * request state is atomic.
 */
#include "DatasetThread.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "DatabaseError.h"
#include "Exception.h"
#include "Field.h"
#include "Format.h"
#include "uUrServiceWrapper.h"

// Copies the connection settings while still on the caller's thread, so the loader does not touch
// the caller's connection object later. Without a server connection the string stays empty and the
// default timeouts apply.
TDatasetThread::TDatasetThread(const TPripojeni &pripojeni, const QString &threadName, QObject *receiver,
                               std::function<void(const TDatasetThreadResult &)> onResult)
    : FThreadName(threadName), FReceiver(receiver), FOnResult(std::move(onResult))
{
    if (TAdoConnectionMX *server = pripojeni.dbServer) {
        FConnectionString = server->ConnectionString();
        FConnectionTimeout = server->ConnectionTimeout();
        FCommandTimeout = server->CommandTimeout();
    }
    // A server sees the loader as a workstation of its own.
    if (pripojeni.TypDB != tdMSJet && !FConnectionString.isEmpty()) {
        const QString user = UrServiceWrapper() ? UrServiceWrapper()->KodUziv() : QString();
        FConnectionString = SetConnStrValue(FConnectionString, QStringLiteral("Workstation ID"),
                                            user + QStringLiteral("_DatasetThread"));
        // Turns off OLE DB session pooling and automatic transaction enlistment for this
        // connection.
        FConnectionString += QStringLiteral(";Ole DB Services=-4");
    }
}

// The wait must finish before the members are destroyed, because run() uses them until it returns.
TDatasetThread::~TDatasetThread()
{
    requestInterruption();
    wait();
}

void TDatasetThread::SetSql(const QString &sql)
{
    std::lock_guard lock(FSqlLock);
    FSQL = sql;
}

QString TDatasetThread::Sql() const
{
    std::lock_guard lock(FSqlLock);
    return FSQL;
}

void TDatasetThread::Request(int idMaster, bool reload)
{
    FIdMaster.store(idMaster);
    if (reload) FProvedRefresh.store(true);
    ++FGeneration;
}

void TDatasetThread::run()
{
    // The connection is made, used and freed on this thread only.
    TAdoConnectionMX connection;
    connection.SetConnectionString(FConnectionString);
    connection.SetConnectionTimeout(FConnectionTimeout);
    connection.SetCommandTimeout(FCommandTimeout);
    while (!isInterruptionRequested()) {
        FProcessing.store(true);
        step(connection);
        FProcessing.store(false);
        // Sleeping in slices of 10 ms lets a request to end be noticed without waiting out the
        // whole StepMs.
        for (int slept = 0; slept < StepMs && !isInterruptionRequested(); slept += 10) msleep(10);
    }
    connection.Close();
}

void TDatasetThread::step(TAdoConnectionMX &connection)
{
    // The exchange clears the mark as it reads it, so one request closes the connection once.
    if (FConnectionClosed.exchange(false)) connection.Close();
    const int id = FIdMaster.load();
    if (id == F_IdMaster.load() && !FProvedRefresh.load()) return;
    FProvedRefresh.store(false);
    const quint64 generation = FGeneration.load();
    const QString sql = Sql();
    // F_IdMaster is not updated here, so a new id stays pending until a select has been set.
    if (sql.isEmpty()) return;

    TDatasetThreadResult result;
    result.Generation = generation;
    result.IdMaster = id;
    try {
        if (!connection.Connected()) connection.Open();
        std::unique_ptr<TADODataSetMX> query = OpenQuery(Format(sql, {id}), false, true, &connection);
        query->Open();
        for (const auto &field : query->GetFields()) result.FieldNames << field->FieldName();
        for (query->First(); !query->Eof() && !isInterruptionRequested(); query->Next()) {
            std::vector<Variant> row;
            row.reserve(static_cast<size_t>(result.FieldNames.size()));
            // Values are copied out because the query and its connection stay on this thread.
            for (const auto &field : query->GetFields()) row.push_back(field->Value());
            result.Rows.push_back(std::move(row));
        }
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        result.Error = (ex ? ex->message() : QString::fromLocal8Bit(e.what())) + QStringLiteral(". ThreadName: ") +
                       FThreadName;
        result.ConnectionLost = !connection.Connected();
        // Rows read before the failure are dropped, so a result with an error carries no partial
        // data.
        result.Rows.clear();
    }
    // Set after a failure too; otherwise a failing query would be repeated at every step. A new id
    // or a reload tries again.
    F_IdMaster.store(id);
    if (isInterruptionRequested()) return;
    // Queued: the receiver handles it when the main thread is free; a
    // receiver gone by then drops the call.
    QMetaObject::invokeMethod(
        FReceiver, [onResult = FOnResult, result = std::move(result)] {
            if (onResult) onResult(result);
        },
        Qt::QueuedConnection);
}
