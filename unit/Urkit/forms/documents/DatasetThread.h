#pragma once
// The loader of a detail card: a thread with a database connection of its
// own that reads the detail rows of the master id the list asks for, at most
// one query per 100 ms and only when the id changed or a reload was asked.
// The rows go back to the main thread by a queued call tagged with the
// generation of the request; a result of an older request is dropped there.
// The thread never waits for the main thread, so ending it never deadlocks.

#include "Variant.h"
#include "uUrPripojeni.h"

#include <QThread>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// The rows of one load, made on the loader thread.
struct TDatasetThreadResult {
    quint64 Generation = 0;
    int IdMaster = -1;
    QStringList FieldNames;
    std::vector<std::vector<Variant>> Rows;
    QString Error;             // empty when the load succeeded
    bool ConnectionLost = false; // the error is a lost connection (logged as a warning)
};

class TDatasetThread : public QThread {
public:
    // onResult runs on receiver's thread, only while receiver lives and only
    // for the newest request.
    TDatasetThread(const TPripojeni &pripojeni, const QString &threadName, QObject *receiver,
                   std::function<void(const TDatasetThreadResult &)> onResult);
    // Asks the thread to end and waits for it (the loader never waits for the
    // main thread, so this returns once a running query has finished).
    ~TDatasetThread() override;

    // The select with one "%d" for the master id.
    void SetSql(const QString &sql);
    QString Sql() const;
    // The requested master id; reload reads the same id again.
    void Request(int idMaster, bool reload);
    int RequestedId() const { return FIdMaster.load(); }
    int LoadedId() const { return F_IdMaster.load(); }
    // Grows with every request; a result tagged with an older one is stale.
    quint64 Generation() const { return FGeneration.load(); }
    bool Processing() const { return FProcessing.load(); }
    // The connection is closed before the next step and reopened by the next query.
    void SetConnectionClosed() { FConnectionClosed.store(true); }
    const QString &ThreadName() const { return FThreadName; }
    // Milliseconds between steps.
    static constexpr int StepMs = 100;

protected:
    void run() override;

private:
    void step(class TAdoConnectionMX &connection);

    QString FThreadName;
    QString FConnectionString;
    int FConnectionTimeout = 15;
    int FCommandTimeout = 30;
    QObject *FReceiver; // outlives the thread: its owner frees the thread first
    std::function<void(const TDatasetThreadResult &)> FOnResult;
    mutable std::mutex FSqlLock;
    QString FSQL;
    std::atomic<int> FIdMaster{-1};
    std::atomic<int> F_IdMaster{-1};
    std::atomic<bool> FProvedRefresh{false};
    std::atomic<bool> FProcessing{false};
    std::atomic<bool> FConnectionClosed{false};
    std::atomic<quint64> FGeneration{0};
};
