#pragma once
// The multi-user coordinator: the one object through which running instances
// that share the databases coordinate. They never talk to each other; all
// goes through files in the shared lock directory:
// - each instance holds one lock file per user, application and database,
//   locked (FileLock, exclusive) for as long as it works; the lock, not the
//   file's existence, says that the user is logged in, and the file's lines
//   are the table and record locks the user holds;
// - one change-counter file per database holds a 4-byte counter that every
//   saving instance increments and every instance polls.
// Testing for a conflicting lock and writing one's own, and creating or
// removing a lock file, happen under a short exclusive lock of the storage's
// guard file, so two instances never both get conflicting locks or the same
// login; a counter is read, incremented and written under its own exclusive
// lock, so no increment is lost.
//
// In every operation with a parameter spol, false is the product database of
// this application and true the shared database (aplSpol).

#include "AdoUtilsMXUdrzba.h"
#include "FileLock.h"
#include "uUrPripojeni.h"
#include "uUrSpol.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

class QTimer;
class TAdoConnectionMX;

// A row of the shared users table.
struct TUrUzivRow {
    int Id = 0;
    QString Jmeno; // empty when there is no such live user
    QString Prava;
};

// What the change-log poll gets from the coordinator; it advances IdPoslZmeny.
struct TUrPollArgs {
    bool Spol = false;
    bool Uplne = false;   // complete reload
    bool DbOnly = false;  // local database only
    bool Callback = true; // call the data module's OnAktualizujData per changed record
    TApl Apl = aplNull;
    int IdPoslZmeny = 0;
};

// Collaborators that live in the data modules, the record registry, the
// maintenance routines and the worker-thread list; the data modules fill them
// at start-up. Empty hooks answer as an idle single-threaded program would.
struct TUrServiceHooks {
    // Refuses (raises) a user without the right to use the application.
    std::function<void(const QString &prava, TApl apl)> ZkontrolujPristupApl;
    // A user's name for a user code (the code itself when unknown).
    std::function<QString(const QString &kodUziv)> UzivToJmeno;
    // The product data module is initialising.
    std::function<bool()> Initializing;
    // Threads registered in the worker-thread list (the main thread included).
    std::function<int()> RegisteredThreadCount;
    // The change-log poll with the data module's connections and callback.
    std::function<void(TUrPollArgs &args)> Poll;
    // Repairs (compacts) a Jet database file, raising on failure; unset: the program's own repair.
    std::function<TJetRepairResult(const QString &fileName)> RepairJetDatabase;
    // What the program's own repair of the shared (or the application's)
    // database gives a salvage: the template and the progress line.
    std::function<TJetRepairOptions(bool spol)> RepairOptions;
    // The information window shown while the repair runs.
    std::function<void(const QString &text)> ShowFormInfo;
    std::function<void()> HideFormInfo;
    // Users connected to a database according to the engine.
    std::function<StringArray(const QString &databaseName, bool spol, const QString &programFilter)> SqlServerUsers;
    std::function<StringArray(const QString &databaseFileName)> JetFileUsers;
    std::function<StringArray(bool spol)> JetConnectionUsers;
};

class TUrServiceWrapper : public TUrServiceBase {
public:
    TUrServiceWrapper(TApl aApl, const QString &aKodUziv, const TUloziste &uloziste);
    ~TUrServiceWrapper() override;
    TUrServiceWrapper(const TUrServiceWrapper &) = delete;
    TUrServiceWrapper &operator=(const TUrServiceWrapper &) = delete;

    TUrServiceHooks &Hooks() { return FHooks; }
    // The server connections of the product (false) and shared (true)
    // database, set by their data modules; not owned.
    void SetConnection(bool spol, TAdoConnectionMX *connection) { FConnections[spol] = connection; }
    TAdoConnectionMX *GetConnection(bool spol) const { return FConnections[spol]; }
    // The storage profile the instance runs with.
    const TUloziste &Uloziste() const { return FUloziste; }

    int Id() const { return FId; }
    void SetId(int value) { FId = value; }
    QString KodUziv() const { return FKodUziv; }
    void SetKodUziv(const QString &value);
    QString JmenoUziv() const { return FJmenoUziv; }
    int IdUziv() const { return FIdUziv; }
    QString NazevApl() const { return FNazevApl; }
    void SetNazevApl(const QString &value) { FNazevApl = value; }
    QString EmailInfo() const { return FEmailInfo; }
    void SetEmailInfo(const QString &value) { FEmailInfo = value; }
    QString AplUrl() const { return FAplUrl; }
    void SetAplUrl(const QString &value) { FAplUrl = value; }
    int KodPokl() const { return FKodPokl; }
    void SetKodPokl(int value) { FKodPokl = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool UseUrSrv() const { return FUseUrSrv; }
    bool AutoRefresh() const { return FAutoRefresh; }
    void SetAutoRefresh(bool value) { FAutoRefresh = value; }
    bool RefreshPending() const { return FRefreshPending; }
    int CisloUloziste() const { return FCisloUloziste; }
    void SetCisloUloziste(int value) { FCisloUloziste = value; }
    int CisloDb() const { return FCisloDb; }
    void SetCisloDb(int value) { FCisloDb = value; }
    bool ProbihaAktualizace() const { return FProbihaAktualizace; }
    TApl Apl() const { return FApl; }
    QString FileLockDir() const { return FFileLockDir; }
    bool RepairSeNezdaril(bool spol) const { return FRepairSeNezdaril[spol]; }
    int RefreshInterval() const;
    void SetRefreshInterval(int milliseconds);
    std::function<void()> OnUpdateInfo;

    // The own lock file while it is held.
    bool HasLockFile() const { return FLockFile.isLocked(); }
    QString OwnLockFileName() const;
    void ReleaseLockFile();

    bool CanDeleteUser(const QString &kodUziv) const;
    void GetLoggedInUsers(TApl apl, StringArray &kodyUziv, int aCisloDb) const;
    int GetLoggedInUserCount(TApl apl) const;
    void GetConnectedUsers(bool spol, StringArray &kodyUziv, int aCisloDb, bool jenApl) const;
    QString GetDbUserName() const;
    void CheckIntegritaDb(bool spol, const QString &fileNameMDB);
    void DoUpdateInfo();
    virtual QString VytisklProgram() const;

    // Table and record locks.
    void LockTable(const TTypTabAg &typTabAg, const IntegerArray &records, TLockBehavior behavior);
    void LockTable(const TTypTabAg &typTabAg, int idRec, TLockBehavior behavior);
    bool CanLockTable(const TTypTabAg &typTabAg, const IntegerArray &records, QString &aKodUzivLock);
    bool CanLockTable(const TTypTabAg &typTabAg, int idRec, QString &aKodUzivLock);
    bool CanLockTable(const TTypTabAg &typTabAg, const IntegerArray &records);
    bool CanLockTable(const TTypTabAg &typTabAg, int idRec);
    void UnLockTable(const TTypTabAg &typTabAg, const IntegerArray &records);
    void UnLockTable(const TTypTabAg &typTabAg, int idRec);
    bool UserHasLock(const TTypTabAg &typTabAg, int id) const;
    void CheckAllUnlocked() const;
    TUrServiceLocksArray GetLocks() const;
    // The locking with an explicit time-out in milliseconds.
    void DoFileLockTable(const TTypTabAg &typTabAg, const IntegerArray &records, int timeout, TLockBehavior behavior);

    // Change counters and refresh.
    void ReadIdRefreshe(bool spol);
    int IdRefreshu(bool spol) const { return FIdRefreshu[spol]; }
    void CheckRefresh(bool spol);
    void SendRefresh(bool spol, bool inTransaction);
    void EndTransaction(bool inTransaction, bool spol);
    void DoOnRefresh(bool spol, bool manual);
    void AktualizujData(bool spol);
    void AktualizujLokal(bool spol, bool uplne, bool dbOnly);
    int GetIdPoslZmeny(bool spol) const { return FIdPoslZmeny[spol]; }
    // The last seen change-log id: from the local database's [Local] row
    // when the pair uses one, else the newest row of the server's Log.
    void ReadIdPoslZmeny(bool spol, const TPripojeni &pripojeni);
    void WriteIdPoslZmenyLocal(bool spol, TAdoConnectionMX *dbLocal);
    void SetIdPoslZmeny(bool spol, int value) { FIdPoslZmeny[spol] = value; }
    bool CanUpdateNow(bool inTransaction) const;
    // Called by the worker-thread list when a thread ends.
    void ThreadUnregistered();
    bool IsDelayedRefresh(bool spol) const { return DelayedRefresh[spol]; }
    bool IsDelayedUpdate(bool spol) const { return DelayedUpdate[spol]; }
    bool PollFailed(bool spol) const { return FPollFailed[spol]; }
    // The timer's work: both counters checked while enabled.
    void TimerTick();

    QString RefreshFileName(bool spol) const;

protected:
    void CreateLockFile();

private:
    class GuardLock;
    QString LockFileNameOf(const QString &kodUziv) const;
    QString LockFileMaskOf(TApl apl, int cisloDb) const;
    bool DoFileCanLockTable(const TTypTabAg &typTabAg, const IntegerArray &records, QString &aKodUzivLock);
    void DoFileUnLockTable(const TTypTabAg &typTabAg, const IntegerArray &records);
    [[noreturn]] void RaiseTableLocked(const TTypTabAg &typTabAg, const QString &kodUziv) const;
    // 0 read, 1 missing, 2 not readable now.
    int ReadRefreshFile(bool spol, int &value) const;
    void IncIdRefreshe(bool spol);
    void DoSendRefresh(bool spol);
    void SendDelayedRefresh(bool spol);
    void RunDelayedUpdate(bool spol);
    void DoAktualizujData(bool spol);
    void GuardedAktualizujData(bool spol);
    void RunPoll(TUrPollArgs &args);
    bool InTransaction(bool spol) const;

    TUrServiceHooks FHooks;
    std::array<TAdoConnectionMX *, 2> FConnections{};
    int FId = -1;
    QString FKodUziv;
    QString FJmenoUziv;
    int FIdUziv = 0;
    QString FNazevApl;
    QString FEmailInfo;
    QString FAplUrl;
    int FKodPokl = 1;
    std::unique_ptr<QTimer> FTimer;
    bool FEnabled = false;
    bool FUseUrSrv = false;
    FileLock FLockFile;
    bool FAutoRefresh = true;
    bool FRefreshPending = false;
    int FCisloUloziste = 0;
    int FCisloDb = 0;
    bool FProbihaAktualizace = false;
    QString FFileLockDir;
    std::array<bool, 2> FRepairSeNezdaril{};
    std::array<bool, 2> DelayedRefresh{};
    std::array<int, 2> FIdRefreshu{};
    TApl FApl = aplNull;
    TTypDB FTypDB = tdNull;
    TUloziste FUloziste;
    std::array<int, 2> FIdPoslZmeny{};
    std::array<bool, 2> DelayedUpdate{};
    // The last poll of the database failed (and with what): retried at the next tick.
    std::array<bool, 2> FPollFailed{};
    std::array<QString, 2> FPollChyba;
};

// The class reference of the global instance: the product passes its own.
using TUrServiceWrapperFactory =
    std::function<std::unique_ptr<TUrServiceWrapper>(TApl apl, const QString &kodUziv, const TUloziste &uloziste)>;
TUrServiceWrapperFactory UrServiceWrapperClass();

// Creates the global instance; one that already exists is an assertion failure.
void CreateUrServiceWrapper(const TUrServiceWrapperFactory &aClass, TApl aApl, const QString &aKodUziv,
                            const TUloziste &uloziste);
// Releases the lock file and frees the global instance; without one an assertion failure.
void FreeUrServiceWrapper();
// The global instance, null before creation.
TUrServiceWrapper *UrServiceWrapper();
