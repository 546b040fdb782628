/*
 * Builds a SELECT for each named set of suggestions and fills the item's in-memory table from the
 * database, normally on a detached loader thread. LoadData on the main thread prepares separate
 * tables and hands them to the thread; the thread opens them over its own connection, stores them
 * in the shared LoadState and queues a call back to the main thread. There takeLoaded matches each
 * result to its item by serial number and copies the rows in. One load runs at a time, so a new
 * one first waits for the one before it.
 */
#include "uNaseptavacData.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "ApplicationMX.h"
#include "DataSource.h"
#include "ScopeGuard.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "dbUtilsMX.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>

const QString NaseptavacLoadStalledText =
    QStringLiteral("Data našeptávače se stále načítají. Zkuste to prosím za chvíli znovu.");

namespace {

// Numbers start at 1 and are not reused while the program runs, so a result loaded for a deleted
// item cannot match an item added later, even one at the same address.
quint64 nextSerial()
{
    static std::atomic<quint64> serial{0};
    return ++serial;
}
} // namespace

// What a loader thread shares with the main thread. The thread touches
// nothing else; `owner` is read and written on the main thread only.
struct TNaseptavacData::LoadState {
    // Refers to its item by serial rather than by pointer, because the item may be deleted while
    // the thread is still loading.
    struct Job {
        quint64 serial = 0;
        std::unique_ptr<TAdoMD> table;
    };

    // Set on the main thread before the loader starts and cleared by the loader under the mutex,
    // together with storing the results.
    std::atomic<bool> inThread{false};
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<Job> results; // guarded by mutex
    std::exception_ptr error; // guarded by mutex
    TNaseptavacData *owner = nullptr;

    // Everything is taken by value: the thread is detached and may outlive the TNaseptavacData
    // that started it. The shared pointer keeps the state alive until the thread and its queued
    // call are done.
    static void run(std::shared_ptr<LoadState> state, QString connectionString, std::vector<Job> jobs,
                    std::function<void()> onStart)
    {
        // Named for debuggers (15 characters at most).
        pthread_setname_np(pthread_self(), "Naseptavac Load");
        std::exception_ptr error;
        try {
            if (onStart) onStart();
            TAdoConnectionMX connection;
            connection.SetConnectionString(connectionString);
            connection.Open();
            for (Job &job : jobs) {
                job.table->SetADOConnection(&connection);
                // The tables outlive the local connection, so each one must let go of it, also
                // when Open throws.
                auto detach = qScopeGuard([&] { job.table->SetADOConnection(nullptr); });
                job.table->Open();
            }
            connection.Close();
        } catch (...) {
            error = std::current_exception();
            // A load is all or nothing: if the second of three tables fails, the first one's rows
            // are dropped too and only the error is passed on.
            jobs.clear();
        }
        {
            // The flag changes under the same lock as the results, so a waiter that sees it
            // cleared also finds the results, and cannot miss the notification between its check
            // and its sleep.
            std::lock_guard lock(state->mutex);
            state->results = std::move(jobs);
            state->error = error;
            state->inThread = false;
        }
        state->finished.notify_all();
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [state] {
                    // Runs on the main thread, where the destructor clears owner, so the test and
                    // the call cannot be interrupted by the destruction.
                    if (state->owner) state->owner->takeLoaded();
                },
                Qt::QueuedConnection);
    }
};

// ---------------------------------------------------------------- Item

TNaseptavacDataItem::TNaseptavacDataItem(TNaseptavacData *data, const QString &orderBySQL, const QString &whereSQL,
                                         const QString &fromSQL, const TFieldDefsMXArray &fieldDefsDS,
                                         const QString &nazev)
    : FNaseptavacData(data), FNazev(nazev), FFromSQL(fromSQL), FWhereSQL(whereSQL), FOrderBySQL(orderBySQL),
      FAdoMd(std::make_unique<TAdoMD>()), FDataSource(std::make_unique<::DataSource>(FAdoMd.get())),
      m_serial(nextSerial())
{
    FAdoMd->SetName(QStringLiteral("Naseptavac_") + nazev);
    FAdoMd->SetLoadFromAdo(true);
    FAdoMd->SetAdoDatasetClose(true);
    UpdateSloupce(fieldDefsDS);
}

TNaseptavacDataItem::~TNaseptavacDataItem()
{
    // The data source was built over the dataset, so it goes first.
    FDataSource.reset();
    FAdoMd.reset();
}

QString TNaseptavacDataItem::CommandText() const
{
    return FAdoMd->CommandText().join(CRLF);
}

// Rebuilds the command and the fields and leaves the table closed until the next load. Columns KOD
// and NAZEV without table names, from CIS with an order by KOD, give "SELECT KOD, NAZEV", " FROM
// CIS" and " ORDER BY KOD" on separate lines.
void TNaseptavacDataItem::UpdateSloupce(const TFieldDefsMXArray &fieldDefsDS)
{
    FFieldDefsDS = fieldDefsDS;
    QStringList select;
    for (const TFieldDefMX &def : FFieldDefsDS) {
        if (!def.ExistsInDB) continue;
        // A definition without a table name is selected by its bare name.
        if (def.TableName.isEmpty() && def.FSql.isEmpty()) select << def.FieldName;
        else select << GetFieldSqlExpr(def, FNaseptavacData->TypDb(), def.TableName).SqlSelect;
    }
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + CRLF + QStringLiteral(" FROM ") +
                  FFromSQL + CRLF;
    if (!FWhereSQL.isEmpty()) sql += QStringLiteral(" WHERE ") + FWhereSQL + CRLF;
    if (!FOrderBySQL.isEmpty()) sql += QStringLiteral(" ORDER BY ") + FOrderBySQL + CRLF;
    FAdoMd->Close();
    FAdoMd->CommandText().clear();
    FAdoMd->SetCommandText(sql);
    CreateMissingFields(FFieldDefsDS, *FAdoMd, {}, nullptr);
}

// Called on the main thread; the loader gets this copy of the command and fields and so never
// touches FAdoMd, which controls may be showing.
std::unique_ptr<TAdoMD> TNaseptavacDataItem::newLoadTable() const
{
    auto table = std::make_unique<TAdoMD>();
    table->SetName(FAdoMd->Name());
    table->SetLoadFromAdo(true);
    table->SetAdoDatasetClose(true);
    table->CommandText() = FAdoMd->CommandText();
    CreateMissingFields(FFieldDefsDS, *table, {}, nullptr);
    return table;
}

// Replaces all rows with the loaded ones; a table already open stays open.
void TNaseptavacDataItem::takeRows(TAdoMD &loaded)
{
    TAdoMD &table = *FAdoMd;
    if (!table.Active()) {
        // The rows come from the loader: the table opens empty and takes them.
        table.SetLoadFromAdo(false);
        table.Open();
    }
    const DisableControls off(table);
    table.EmptyTable();
    table.CopyRows(loaded);
    bindToDataConnection();
}

// Loads at once on the caller's connection, without the thread. The connection is only borrowed:
// the guard detaches it even if Open fails.
void TNaseptavacDataItem::LoadData(TAdoConnectionMX &connection)
{
    FAdoMd->Close();
    FAdoMd->SetLoadFromAdo(true);
    FAdoMd->SetADOConnection(&connection);
    {
        auto detach = qScopeGuard([&] { FAdoMd->SetADOConnection(nullptr); });
        FAdoMd->Open();
    }
    bindToDataConnection();
}

void TNaseptavacDataItem::bindToDataConnection()
{
    if (TAdoConnectionMX *explicitConnection = FNaseptavacData->ExplicitConnection())
        FAdoMd->SetADOConnection(explicitConnection);
    else
        FAdoMd->SetADOConnectionString(FNaseptavacData->ConnectionString());
}

// ---------------------------------------------------------------- Data

TNaseptavacData::TNaseptavacData(const QString &connectionString, TAdoConnectionMX *explicitConnection,
                                 TTypDB typDb)
    : FConnectionString(connectionString), FExplicitConnection(explicitConnection), FTypDb(typDb),
      m_state(std::make_shared<LoadState>())
{
    m_state->owner = this;
}

TNaseptavacData::~TNaseptavacData()
{
    // A load still running finishes into the shared state and is dropped.
    m_state->owner = nullptr;
    Clear();
}

TNaseptavacDataItem *TNaseptavacData::AddDataSet(const QString &nazev, const TFieldDefsMXArray &fieldDefsDS,
                                                 const QString &orderBySQL, const QString &whereSQL,
                                                 const QString &fromSQL)
{
    m_items.push_back(
        std::make_unique<TNaseptavacDataItem>(this, orderBySQL, whereSQL, fromSQL, fieldDefsDS, nazev));
    return m_items.back().get();
}

void TNaseptavacData::Clear()
{
    m_items.clear();
}

// Ignores case; with duplicate names the one added first wins. Returns null when there is none.
TNaseptavacDataItem *TNaseptavacData::FindItem(const QString &name) const
{
    for (const auto &item : m_items)
        if (item->Nazev().compare(name, Qt::CaseInsensitive) == 0) return item.get();
    return nullptr;
}

bool TNaseptavacData::InThread() const
{
    return m_state->inThread;
}

// Returns at once when no load is running. It takes the results itself, since the loader's queued
// call cannot run while the main thread is blocked here; that call later finds nothing left to
// take.
bool TNaseptavacData::WaitForLoad()
{
    bool ended;
    {
        std::unique_lock lock(m_state->mutex);
        ended = m_state->finished.wait_for(lock, std::chrono::milliseconds(LoadWaitLimitMs),
                                           [this] { return !m_state->inThread; });
    }
    if (ended) takeLoaded();
    return ended;
}

// A null item loads all of them.
void TNaseptavacData::LoadData(TNaseptavacDataItem *item)
{
    if (m_items.empty()) return;
    if (!WaitForLoad()) RaiseError(NaseptavacLoadStalledText, MB_ICONINFORMATION);
    std::vector<LoadState::Job> jobs;
    for (const auto &each : m_items)
        if (!item || each.get() == item) jobs.push_back({each->m_serial, each->newLoadTable()});
    if (jobs.empty()) return;
    // Set before the thread exists, so the loader's own clearing cannot be overwritten; the guard
    // resets it if the thread fails to start.
    m_state->inThread = true;
    const auto notStarted = OnScopeFailure([this] { m_state->inThread = false; });
    std::thread(LoadState::run, m_state, FConnectionString, std::move(jobs), OnLoadThreadStart).detach();
}

// Empties the shared state under the lock, then works without it. If items 3 and 4 were loading
// and 3 has been removed, only 4 gets its rows.
void TNaseptavacData::takeLoaded()
{
    std::vector<LoadState::Job> results;
    std::exception_ptr error;
    {
        std::lock_guard lock(m_state->mutex);
        results = std::move(m_state->results);
        m_state->results.clear();
        error = m_state->error;
        m_state->error = nullptr;
    }
    for (LoadState::Job &job : results)
        for (const auto &item : m_items)
            if (item->m_serial == job.serial) item->takeRows(*job.table);
    if (error) HandleBoundaryException(error);
}
