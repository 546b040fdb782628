/*
 * Coordinates program instances that share one storage, through files in a lock directory. Each
 * instance holds its own lock file open, which shows that its user is logged in and lists the
 * table locks; a short guard file makes testing and writing one step. Counter files announce
 * database changes: SendRefresh raises a counter, the timer of another instance notices it in
 * CheckRefresh and posts an event, and AktualizujData runs the poll hook. Requests that come at a
 * bad moment wait in DelayedRefresh and DelayedUpdate. Arrays indexed by spol hold the shared
 * database under true and the application's own under false.
 */
#include "uUrServiceWrapper.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXUdrzba.h"
#include "Field.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "LogMX.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "TextLines.h"
#include "uUrLockFiles.h"
#include "uUrRefreshEvent.h"
#include "uUrClass.h"
#include "uUrClassList.h"
#include "uUrShellServices.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

// How long a guard or counter lock is waited for. Each is held for a few
// file operations only; the wait ends early as soon as it is free.
constexpr int GuardWaitMs = 10000;
// Missing the counter costs only a log line, so it is waited for much less than the guard, whose
// timeout throws.
constexpr int CounterWaitMs = 1000;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Takes an exclusive lock of the file, retrying while another holder has it.
FileLock::Result lockWithin(FileLock &lock, const QString &fileName, FileLock::Mode mode, int waitMs)
{
    // The steady clock keeps the wait right when the system time is changed. The lock is tried at
    // least once, and only Busy is retried; Failed returns at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const FileLock::Result r = lock.tryLock(fileName, mode, true);
        if (r != FileLock::Result::Busy || std::chrono::steady_clock::now() >= deadline) return r;
        sleepMs(1);
    }
}

bool preadInt32(int fd, int &value)
{
    unsigned char b[4];
    ssize_t n;
    // A read interrupted by a signal is repeated. A file just created and still empty yields 0
    // bytes and so false, with value unchanged.
    do n = ::pread(fd, b, 4, 0);
    while (n < 0 && errno == EINTR);
    if (n != 4) return false;
    // The lowest byte comes first whatever the processor, so different machines can share the
    // file: bytes 1, 2, 0, 0 are 1 + 2 * 256 = 513.
    value = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

bool pwriteInt32(int fd, int value)
{
    const uint32_t v = uint32_t(value);
    // The byte order must match preadInt32. Writing at offset 0 replaces the old number whatever
    // the file position is.
    const unsigned char b[4] = {uchar(v), uchar(v >> 8), uchar(v >> 16), uchar(v >> 24)};
    ssize_t n;
    do n = ::pwrite(fd, b, 4, 0);
    while (n < 0 && errno == EINTR);
    return n == 4;
}

TDateTime fileCreationTime(const QString &fileName)
{
    const QFileInfo info(fileName);
    QDateTime t = info.birthTime();
    // Not every file system records a creation time; the last change is then the nearest
    // substitute.
    if (!t.isValid()) t = info.lastModified();
    return QDateTimeToDateTime(t.toLocalTime());
}

std::unique_ptr<TUrServiceWrapper> &globalInstance()
{
    static std::unique_ptr<TUrServiceWrapper> instance;
    return instance;
}

} // namespace

// The storage-wide guard, held for one test-and-write step.
class TUrServiceWrapper::GuardLock {
public:
    // The lock lasts as long as the object. mayFail tolerates only a guard file that cannot be
    // opened, and then held() is false; a guard still busy after the wait throws in either case.
    explicit GuardLock(const TUrServiceWrapper &owner, bool mayFail = false)
    {
        const QString name = LockGuardFileName(owner.FFileLockDir, owner.FCisloUloziste);
        const FileLock::Result r = lockWithin(m_lock, name, FileLock::Mode::Exclusive, GuardWaitMs);
        if (r == FileLock::Result::Failed && !mayFail)
            throw EInOutError(QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(name, m_lock.errorString()));
        if (r == FileLock::Result::Busy)
            throw EInOutError(QStringLiteral("\"%1\" stays locked by another instance").arg(name));
    }
    bool held() const { return m_lock.isLocked(); }

private:
    FileLock m_lock;
};

TUrServiceWrapper::TUrServiceWrapper(TApl aApl, const QString &aKodUziv, const TUloziste &uloziste)
    : FKodUziv(aKodUziv), FApl(aApl), FTypDB(uloziste.TypDB), FUloziste(uloziste)
{
    FUseUrSrv = uloziste.UrSrvEnabled;
    // Only the file-based mode needs the folder. mkdir creates just the last level, so the parent
    // must exist already.
    if (!FUseUrSrv) {
        FFileLockDir = AddPathDelimiter(ToInternalPath(GetLockDir(uloziste)));
        if (!QFileInfo(FFileLockDir).isDir() && !QDir().mkdir(FFileLockDir))
            RaiseError(Format(QStringLiteral("Adresář nelze vytvořit: \"%s\"%sOvěřte, zda máte oprávnění pro vytvoření adresáře."),
                              {FFileLockDir, CRLF}),
                       MB_ICONWARNING);
    }
    FAutoRefresh = uloziste.AutoRefresh;
    FTimer = std::make_unique<QTimer>();
    // The tick is only set up here; SetEnabled starts and stops it.
    FTimer->setInterval(1000);
    // The lambda captures this, which holds because the timer belongs to the object and is
    // destroyed with it.
    QObject::connect(FTimer.get(), &QTimer::timeout, Guarded([this] { TimerTick(); }));
}

TUrServiceWrapper::~TUrServiceWrapper() = default;

int TUrServiceWrapper::RefreshInterval() const
{
    return FTimer->interval();
}

void TUrServiceWrapper::SetRefreshInterval(int milliseconds)
{
    FTimer->setInterval(milliseconds);
}

QString TUrServiceWrapper::VytisklProgram() const
{
    return QStringLiteral("Vytiskl program") + QLatin1Char(' ') + FNazevApl;
}

void TUrServiceWrapper::DoUpdateInfo()
{
    if (OnUpdateInfo) OnUpdateInfo();
}

QString TUrServiceWrapper::LockFileNameOf(const QString &kodUziv) const
{
    return LockFileName(FFileLockDir, FCisloUloziste, FApl, FCisloDb, kodUziv);
}

QString TUrServiceWrapper::LockFileMaskOf(TApl apl, int cisloDb) const
{
    return LockFileMask(FFileLockDir, FCisloUloziste, apl, cisloDb);
}

QString TUrServiceWrapper::OwnLockFileName() const
{
    return LockFileNameOf(FKodUziv);
}

QString TUrServiceWrapper::RefreshFileName(bool spol) const
{
    return ::RefreshFileName(FFileLockDir, FCisloUloziste, spol, FApl, FCisloDb);
}

bool TUrServiceWrapper::InTransaction(bool spol) const
{
    const TAdoConnectionMX *db = FConnections[spol];
    // A connection not assigned counts as being outside a transaction.
    return db && db->InTransaction();
}

// ---- life cycle, user, lock file -------------------------------------------

void TUrServiceWrapper::SetEnabled(bool value)
{
    if (value) {
        FEnabled = true;
        // A QTimer needs an event loop, so without an application object the counters are not
        // watched.
        if (QCoreApplication::instance()) FTimer->start();
        {
            // Instances starting together would share the test file; a folder
            // where not even the guard can be created fails the test itself.
            GuardLock guard(*this, true);
            CheckDirWritable(FFileLockDir);
        }
        CreateLockFile();
    } else {
        FEnabled = false;
        FTimer->stop();
        // This has to come before the release, because GetLocks reads the locks from the held file
        // and returns nothing once it is let go.
        CheckAllUnlocked();
        ReleaseLockFile();
    }
}

void TUrServiceWrapper::CreateLockFile()
{
    // Both numbers become part of the file name that other instances search for, so they must be
    // set before enabling.
    MX_ASSERT(FCisloDb >= 1 && FCisloUloziste >= 1);
    const QString fileName = OwnLockFileName();
    if (FLockFile.isLocked() && FLockFile.fileName() == fileName) return; // already ours
    GuardLock guard(*this);
    const QString loggedIn = Format(QStringLiteral("K tomuto modulu je uživatel \"%s\" již přihlášen na jiném počítači. Aplikace se ukončí."),
                                    {FKodUziv});
    FileLock lock;
    // exists() follows symbolic links and is false for a dangling one, so a link is asked for
    // separately.
    if (QFileInfo::exists(fileName) || QFileInfo(fileName).isSymLink()) {
        // Left by an instance that ended without cleaning up, unless one still holds it.
        if (lock.tryLock(fileName, FileLock::Mode::Exclusive, false) == FileLock::Result::Busy)
            RaiseError(loggedIn, MB_ICONWARNING);
        lock.unlock();
        // The stale file is deleted, not reused, so that lock lines of the ended instance do not
        // turn into locks of this one.
        if (!ForceDeleteFile(fileName)) AssertionFailed("ForceDeleteFile", __FILE__, __LINE__, fileName);
        WriteLog(lsInfo, QStringLiteral("Smazán starý soubor se zámky."));
    }
    switch (lock.tryLock(fileName, FileLock::Mode::Exclusive, true)) {
    case FileLock::Result::Locked: break;
    case FileLock::Result::Busy: RaiseError(loggedIn, MB_ICONWARNING);
    case FileLock::Result::Failed: AssertionFailed("CreateLockFile", __FILE__, __LINE__, fileName);
    }
    // Only a lock that is really held is taken over; an error above leaves FLockFile as it was.
    FLockFile = std::move(lock);
}

void TUrServiceWrapper::ReleaseLockFile()
{
    if (!FLockFile.isLocked()) return;
    // After a failed repair the file stays on disk on purpose: CheckIntegritaDb finds it unheld at
    // a next start and tries the repair again.
    const bool keep = FRepairSeNezdaril[false] || FRepairSeNezdaril[true];
    std::unique_ptr<GuardLock> guard;
    try {
        guard = std::make_unique<GuardLock>(*this);
    } catch (const Exception &) {
        // Without the guard the file is only closed; the next start treats it as stale.
        FLockFile.unlock();
        return;
    }
    // Removed while still held, so no other instance can take over the old file.
    if (!keep) QFile::remove(FLockFile.fileName());
    FLockFile.unlock();
}

void TUrServiceWrapper::SetKodUziv(const QString &value)
{
    TAdoConnectionMX *spolDb = FConnections[true];
    if (spolDb && spolDb->Connected()) {
        const auto q = OpenQuery(
            Format(QStringLiteral("SELECT Id, Jmeno, Prava FROM %s WHERE Zkratka = %s AND Skupina = 0 AND Del = 0"),
                   {QStringLiteral("Uziv"), QuotedStr(value)}),
            true, true, spolDb);
        TUrUzivRow row;
        if (!q->IsEmpty()) {
            row.Id = q->FieldByName(QStringLiteral("Id"))->AsInteger();
            row.Jmeno = q->FieldByName(QStringLiteral("Jmeno"))->AsString();
            row.Prava = q->FieldByName(QStringLiteral("Prava"))->AsString();
        }
        // With no matching row the name stays empty, so this one test covers both an unknown user
        // and one without a name. This check and the access check come before any change, so a
        // refused user leaves the current one and the lock file in place.
        if (row.Jmeno.isEmpty()) RaiseError(Format(QStringLiteral("Uživatel %s neexistuje!"), {value}), MB_ICONWARNING);
        if (FHooks.ZkontrolujPristupApl) FHooks.ZkontrolujPristupApl(row.Prava, FApl);
        // The previous user's file is removed here, while it is still held; CreateLockFile below
        // makes one under the new code.
        if (FEnabled) ReleaseLockFile();
        FKodUziv = value;
        FJmenoUziv = row.Jmeno;
        FIdUziv = row.Id;
    }
    if (FEnabled) CreateLockFile();
    if (TLogMX *log = ProgramLog()) log->SetJmenoUziv(FJmenoUziv);
    SetExceptDlgJmenoUziv(FJmenoUziv);
    DoUpdateInfo();
}

bool TUrServiceWrapper::CanDeleteUser(const QString &kodUziv) const
{
    if (!FEnabled) return true;
    const QString fileName = LockFileNameOf(kodUziv);
    // A file alone proves nothing, since one may remain after a crash; only a file in use means
    // the user is logged in.
    return !(QFileInfo::exists(fileName) && IsFileInUse(fileName));
}

void TUrServiceWrapper::GetLoggedInUsers(TApl apl, StringArray &kodyUziv, int aCisloDb) const
{
    kodyUziv.clear();
    // Zero or a negative number, such as the -1 from GetLoggedInUserCount, means the current
    // database.
    if (aCisloDb <= 0) aCisloDb = FCisloDb;
    const QString mask = apl == aplSpol ? LockFileMaskOf(aplSpol, 0) : LockFileMaskOf(FApl, aCisloDb);
    QStringList names;
    FindFilesToList(mask, names);
    for (const QString &name : names)
        if (IsFileInUse(FFileLockDir + name)) kodyUziv.append(ParseLockFileName(name));
}

int TUrServiceWrapper::GetLoggedInUserCount(TApl apl) const
{
    StringArray list;
    GetLoggedInUsers(apl, list, -1);
    return int(list.size());
}

void TUrServiceWrapper::GetConnectedUsers(bool spol, StringArray &kodyUziv, int aCisloDb, bool jenApl) const
{
    kodyUziv.clear();
    // On SQL Server a number below 1 means the current database. With Jet a positive number asks
    // about the users of that database's file, and otherwise the hook reports on the open
    // connection.
    switch (FTypDB) {
    case tdMSSQL: {
        if (aCisloDb < 1) aCisloDb = FCisloDb;
        const QString database = spol ? MakeDatabaseNameSpol(FCisloUloziste)
                                      : MakeDatabaseName(FApl, FCisloUloziste, aCisloDb);
        MX_ASSERT(FHooks.SqlServerUsers);
        kodyUziv = FHooks.SqlServerUsers(database, spol, jenApl ? FNazevApl : QString());
        break;
    }
    case tdMSJet:
        if (aCisloDb > 0) {
            MX_ASSERT(FHooks.JetFileUsers);
            const QString connStr = spol ? MakeConnectionStringSpol(FUloziste, FNazevApl, FKodUziv)
                                         : MakeConnectionString(FUloziste, FApl, aCisloDb);
            kodyUziv = FHooks.JetFileUsers(GetDatabaseFileName(connStr, tdMSJet));
        } else {
            MX_ASSERT(FHooks.JetConnectionUsers);
            kodyUziv = FHooks.JetConnectionUsers(spol);
        }
        break;
    default: RaiseUnexpected(QStringLiteral("GetConnectedUsers"));
    }
}

QString TUrServiceWrapper::GetDbUserName() const
{
    // SQL Server gives the user code and the login name from the connection string, Jet the
    // computer's name and its fixed account.
    switch (FTypDB) {
    case tdMSSQL:
        return FKodUziv + QLatin1Char('\\')
               + GetConnStrValue(MakeConnectionStringSpol(FUloziste, FNazevApl, FKodUziv), QStringLiteral("User ID"));
    case tdMSJet: return QSysInfo::machineHostName() + QStringLiteral("\\Admin");
    default: RaiseUnexpected(QStringLiteral("GetDbUserName"));
    }
}

void TUrServiceWrapper::CheckIntegritaDb(bool spol, const QString &fileNameMDB)
{
    // Lock files that nobody holds are the sign that an instance ended unexpectedly. The guard
    // covers only this scan, not the repair below, which could outlast the time other instances
    // wait for the guard.
    bool repair = false;
    {
        GuardLock guard(*this);
        // At start-up the user may not be known yet: then no file is one's own.
        const QString own = IsSafeFileNamePart(FKodUziv) ? OwnLockFileName() : QString();
        QStringList names;
        FindFilesToList(spol ? LockFileMaskOf(aplSpol, 0) : LockFileMaskOf(FApl, FCisloDb), names);
        for (const QString &name : names) {
            const QString path = FFileLockDir + name;
            if (IsFileInUse(path)) {
                // This overrides a repair already asked for by a stale file earlier in the list.
                repair = false; // a live instance: it has the database open, no repair now
                break;
            }
            // Dates count days, so a trace about ten days old still asks for a repair. A file
            // created on day 100.5 gives 110.5, which is later than day 110 but not day 111; from
            // then on it is only deleted.
            if (fileCreationTime(path) + 10 > Date()) {
                repair = true;
                // The shared pass keeps recent files, because deleting them would take the
                // evidence from the pass for the application's own database. The user's own stale
                // file is left for CreateLockFile to replace.
                if (!spol && path != own) ForceDeleteFile(path);
            } else {
                ForceDeleteFile(path);
            }
        }
    }
    if (!repair || IsAdminParam()) return;

    const QString bareName = QFileInfo(ToInternalPath(fileNameMDB)).fileName();
    // A file its user made read-only is never written, not even repaired: the
    // opening that follows says so, once. A dead instance's lock file of this
    // user goes too, so that a start that ends there leaves none behind.
    const QFileInfo mdbInfo(ToInternalPath(fileNameMDB));
    if (mdbInfo.exists() && !(mdbInfo.permissions() & QFileDevice::WriteOwner)) {
        // With the flag cleared, ReleaseLockFile removes the lock file at the end as usual.
        FRepairSeNezdaril[spol] = false;
        const QString own = IsSafeFileNamePart(FKodUziv) ? OwnLockFileName() : QString();
        if (!spol && !own.isEmpty() && QFileInfo::exists(own) && !IsFileInUse(own)) ForceDeleteFile(own);
        WriteLog(lsInfo, QStringLiteral("Databáze je jen ke čtení, kontrola po neočekávaném ukončení se neprovede. ") +
                             bareName);
        return;
    }
    if (IsFileInUse(fileNameMDB)) {
        // The flag makes ReleaseLockFile leave the lock file behind, so the repair is asked for
        // again at a next start.
        FRepairSeNezdaril[spol] = true;
        WriteLog(lsInfo, QStringLiteral("Databáze je uzamčena, nelze provést Repair. ") + bareName);
        return;
    }
    FRepairSeNezdaril[spol] = false;
    if (FHooks.ShowFormInfo) FHooks.ShowFormInfo(QStringLiteral("Provádím kontrolu databáze..."));
    try {
        // A hook may replace the library's repair entirely, or only supply its options. Within
        // this block repair names the result and hides the flag above.
        const TJetRepairResult repair =
            FHooks.RepairJetDatabase ? FHooks.RepairJetDatabase(fileNameMDB)
                                     : RepairJetDatabase(fileNameMDB, FHooks.RepairOptions ? FHooks.RepairOptions(spol)
                                                                                           : TJetRepairOptions());
        if (FHooks.HideFormInfo) FHooks.HideFormInfo();
        WriteLog(lsInfo, QStringLiteral("Úspěšně proběhl repair databáze ") + bareName);
        LogRebuiltIndexes(ProgramLog(), fileNameMDB, repair);
        // A file found damaged was salvaged: the user learns where its original is and what was lost.
        if (!repair.DamagedCopy.isEmpty())
            if (TLogMX *log = ProgramLog()) ReportJetRepair(log, repair);
    } catch (const Exception &e) {
        if (FHooks.HideFormInfo) FHooks.HideFormInfo();
        FRepairSeNezdaril[spol] = true;
        // Shown whole: the reason (a folder that cannot be written, a file
        // that cannot be read) comes after the file's name and path.
        WriteLogShownWhole(ProgramLog(), lsError,
                           Format(QStringLiteral("Repair databáze \"%s\" se nezdařil. "), {bareName}) + CRLF + e.message());
    }
}

// ---- table and record locks ------------------------------------------------

void TUrServiceWrapper::LockTable(const TTypTabAg &typTabAg, const IntegerArray &records, TLockBehavior behavior)
{
    // The 500 ms matter only for lbWait. While the wrapper is disabled, nothing is locked and no
    // error is raised.
    if (FEnabled) DoFileLockTable(typTabAg, records, 500, behavior);
}

void TUrServiceWrapper::LockTable(const TTypTabAg &typTabAg, int idRec, TLockBehavior behavior)
{
    LockTable(typTabAg, IntegerArray{idRec}, behavior);
}

bool TUrServiceWrapper::CanLockTable(const TTypTabAg &typTabAg, const IntegerArray &records, QString &aKodUzivLock)
{
    aKodUzivLock.clear();
    if (!FEnabled) return true;
    GuardLock guard(*this);
    // The answer holds only while the guard does: another instance may lock right after the
    // return. Code that needs the lock must call LockTable, which tests and writes under one
    // guard.
    return DoFileCanLockTable(typTabAg, records, aKodUzivLock);
}

bool TUrServiceWrapper::CanLockTable(const TTypTabAg &typTabAg, int idRec, QString &aKodUzivLock)
{
    return CanLockTable(typTabAg, IntegerArray{idRec}, aKodUzivLock);
}

bool TUrServiceWrapper::CanLockTable(const TTypTabAg &typTabAg, const IntegerArray &records)
{
    QString kod;
    return CanLockTable(typTabAg, records, kod);
}

bool TUrServiceWrapper::CanLockTable(const TTypTabAg &typTabAg, int idRec)
{
    QString kod;
    return CanLockTable(typTabAg, IntegerArray{idRec}, kod);
}

void TUrServiceWrapper::UnLockTable(const TTypTabAg &typTabAg, const IntegerArray &records)
{
    if (FEnabled) DoFileUnLockTable(typTabAg, records);
}

void TUrServiceWrapper::UnLockTable(const TTypTabAg &typTabAg, int idRec)
{
    UnLockTable(typTabAg, IntegerArray{idRec});
}

TUrServiceLocksArray TUrServiceWrapper::GetLocks() const
{
    TUrServiceLocksArray locks;
    // The locks are read back through the handle of the held file; without that file there are
    // none to report.
    if (!FLockFile.isLocked()) return locks;
    TStringListMX lines;
    lines.LoadFromHandle(FLockFile.handle());
    for (const QString &line : lines) {
        TUrServiceLocks lock;
        if (ParseLockLine(line, lock)) locks.push_back(lock);
    }
    return locks;
}

bool TUrServiceWrapper::UserHasLock(const TTypTabAg &typTabAg, int id) const
{
    for (const TUrServiceLocks &lock : GetLocks())
        if (ServiceLockCovers(lock, typTabAg, id)) return true;
    return false;
}

void TUrServiceWrapper::CheckAllUnlocked() const
{
    const TUrServiceLocksArray locks = GetLocks();
    if (locks.empty()) return;
    QStringList texts;
    for (const TUrServiceLocks &lock : locks) texts << ServiceLockToStr(lock);
    // Locks left over are only logged, not released here; they go with the lock file.
    WriteLog(lsWarning, QStringLiteral("Uživatel má následující zámky: ") + texts.join(QStringLiteral(", ")));
}

// The caller holds the guard, so no lock file changes meanwhile.
bool TUrServiceWrapper::DoFileCanLockTable(const TTypTabAg &typTabAg, const IntegerArray &records,
                                           QString &aKodUzivLock)
{
    aKodUzivLock.clear();
    // The request is put in the form of a lock line, so that both sides can be compared by
    // ServiceLocksOverlap.
    const TUrServiceLocks requested = MakeServiceLock(typTabAg, records);
    const QString own = OwnLockFileName();
    QStringList names;
    // A shared table can be locked from any application and database of the storage, so all lock
    // files are searched; for other tables those of the same application and database are enough.
    FindFilesToList(typTabAg.Apl == aplSpol ? LockFileMaskOf(aplSpol, 0) : LockFileMaskOf(typTabAg.Apl, FCisloDb),
                    names);
    for (const QString &name : names) {
        const QString path = FFileLockDir + name;
        // An instance never blocks itself; asking again for its own records succeeds.
        if (path == own) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            WriteLog(lsWarning, Format(QStringLiteral("DoFileCanLockTable: Nelze otevřít soubor %s"), {path}));
            continue;
        }
        const QStringList lines = SplitTextLines(DecodeTextBytes(file.readAll()));
        file.close();
        for (const QString &line : lines) {
            TUrServiceLocks lock;
            if (!ParseLockLine(line, lock) || !ServiceLocksOverlap(lock, requested)) continue;
            // The owner is noted before it is known whether the file is live, so aKodUzivLock has
            // a meaning only when the result is false.
            aKodUzivLock = LockFileOwner(name);
            // Only a lock file its owner still holds carries live locks.
            if (FileLock::isLockedByOther(path, FileLock::Mode::Exclusive)) return false;
            // If nobody holds the file, all its lines are dead, and the search goes on with the
            // next file.
            break;
        }
    }
    return true;
}

void TUrServiceWrapper::DoFileLockTable(const TTypTabAg &typTabAg, const IntegerArray &records, int timeout,
                                        TLockBehavior behavior)
{
    if (behavior == lbWait && timeout == 0) throw Exception(QStringLiteral("Při lbWait se musí nastavit nenulový timeout!"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    std::unique_ptr<GuardLock> guard;
    for (;;) {
        // The guard is taken anew in each round and let go before sleeping or raising, because the
        // other instance needs it to unlock; holding it on would make the wait pointless. Leaving
        // the loop by break keeps it held until the new line is saved below.
        guard = std::make_unique<GuardLock>(*this);
        QString kod;
        if (DoFileCanLockTable(typTabAg, records, kod)) break;
        // lbIgnore writes the lock even though another instance holds an overlapping one.
        if (behavior == lbIgnore) break;
        guard.reset();
        if (behavior == lbError) RaiseTableLocked(typTabAg, kod);
        if (behavior != lbWait) RaiseUnexpected(QStringLiteral("DoFileLockTable"));
        if (std::chrono::steady_clock::now() > deadline) RaiseTableLocked(typTabAg, kod);
        sleepMs(1);
    }

    TStringListMX lines;
    lines.LoadFromHandle(FLockFile.handle());
    bool found = false;
    // A table has one line, so new ids are merged into it without duplicates: records 7,9 locked
    // again with 9,11 become 7,9,11.
    for (QString &line : lines) {
        TUrServiceLocks lock;
        if (!ParseLockLine(line, lock) || !(lock.TypTabAg == typTabAg)) continue;
        if (records.contains(-1)) {
            // -1 covers every record, so the single ids are dropped.
            lock.Records = IntegerArray{-1};
        } else {
            for (int id : records)
                if (!lock.Records.contains(id)) lock.Records.append(id);
        }
        line = FormatLockLine(lock);
        found = true;
        break;
    }
    if (!found) lines.append(FormatLockLine(MakeServiceLock(typTabAg, records)));
    lines.SaveToHandle(FLockFile.handle());
}

void TUrServiceWrapper::DoFileUnLockTable(const TTypTabAg &typTabAg, const IntegerArray &records)
{
    GuardLock guard(*this); // readers never see the file half written
    TStringListMX lines;
    lines.LoadFromHandle(FLockFile.handle());
    for (QString &line : lines) {
        TUrServiceLocks lock;
        if (!ParseLockLine(line, lock) || !(lock.TypTabAg == typTabAg)) continue;
        // -1 removes all locks of the table. Single ids do not match a stored -1, so a lock on the
        // whole table stays until it is released with -1.
        if (records.contains(-1)) {
            lock.Records.clear();
        } else {
            for (qsizetype i = 0; i < lock.Records.size();) {
                if (records.contains(lock.Records[i])) {
                    // The last id fills the gap, and i stays put so that the moved id is tested
                    // too: releasing 4 from 4,7,9 gives 9,7 and looks at index 0 again.
                    lock.Records[i] = lock.Records.last();
                    lock.Records.removeLast();
                } else {
                    ++i;
                }
            }
        }
        // A line without records is only blanked here and removed after the loop, so the list does
        // not shrink while it is being walked.
        line = lock.Records.isEmpty() ? QString() : FormatLockLine(lock);
    }
    lines.RemoveEmptyLines();
    lines.SaveToHandle(FLockFile.handle());
}

void TUrServiceWrapper::RaiseTableLocked(const TTypTabAg &typTabAg, const QString &kodUziv) const
{
    // Without the hook the message names the user by code.
    const QString jmeno = FHooks.UzivToJmeno ? FHooks.UzivToJmeno(kodUziv) : kodUziv;
    // The class registry may not exist yet or may not know the table; the message then uses a
    // general phrase in place of the name.
    const TZaznamClass *cls = UrClassList() ? UrClassByTypTabAg(typTabAg) : nullptr;
    QString tabulka = cls ? cls->GetName() : QString();
    if (!cls) tabulka = QStringLiteral("kterou je třeba modifikovat");
    RaiseErrorClass<EUrTableLocked>(
        Format(QStringLiteral("Operaci nelze dokončit, neboť %s zamkl tabulku %s."), {jmeno, tabulka}), MB_ICONWARNING);
}

// ---- change counters and refresh -------------------------------------------

int TUrServiceWrapper::ReadRefreshFile(bool spol, int &value) const
{
    // Returns 0 when a number was read, 1 when there is no file yet and 2 when it is locked or too
    // short, which is worth another try. value is -1 unless the result is 0.
    value = -1;
    const QString fileName = RefreshFileName(spol);
    if (!QFileInfo::exists(fileName)) return 1;
    // A shared lock: never a value half written by an incrementing instance.
    FileLock lock;
    if (lock.tryLock(fileName, FileLock::Mode::Shared, false) != FileLock::Result::Locked) return 2;
    int read = -1;
    if (!preadInt32(lock.handle(), read)) return 2; // being created right now
    value = read;
    return 0;
}

void TUrServiceWrapper::ReadIdRefreshe(bool spol)
{
    int status = 0;
    // Only status 2 is retried, with eight pauses of 10 ms at most. A missing file leaves the id
    // at -1, so the first number ever written, 0, already counts as a change.
    for (int attempt = 1; attempt <= 9; ++attempt) {
        status = ReadRefreshFile(spol, FIdRefreshu[spol]);
        if (status != 2) break;
        if (attempt < 9) sleepMs(10);
    }
    if (status == 2) WriteLog(lsWarning, QStringLiteral("Nelze načíst Id Refreshe."));
}

void TUrServiceWrapper::CheckRefresh(bool spol)
{
    int value = -1;
    // A missing or busy file is left for the next tick, and the known id stays.
    if (ReadRefreshFile(spol, value) != 0) return;
    if (value > FIdRefreshu[spol]) {
        DoOnRefresh(spol, false);
        FIdRefreshu[spol] = value;
    } else if (value < FIdRefreshu[spol]) {
        WriteLog(lsWarning, QStringLiteral("Z refresh souboru bylo načteno menší Id, než jaké je v aplikaci!"));
    }
}

void TUrServiceWrapper::IncIdRefreshe(bool spol)
{
    // Changes of other instances are announced before this one is counted; otherwise raising the
    // own id would hide them.
    CheckRefresh(spol);
    FileLock lock;
    if (lockWithin(lock, RefreshFileName(spol), FileLock::Mode::Exclusive, CounterWaitMs) != FileLock::Result::Locked) {
        ++FIdRefreshu[spol];
        WriteLog(lsWarning, QStringLiteral("Nelze zapsat refresh."));
        return;
    }
    // Read, increment and write under the lock: counts of others that came
    // after the check above are signalled and counted, none is overwritten.
    int value = -1;
    if (preadInt32(lock.handle(), value) && value > FIdRefreshu[spol]) {
        DoOnRefresh(spol, false);
        FIdRefreshu[spol] = value;
    }
    // The own id rises together with the file, so the next check finds them equal and does not
    // report this instance's change to itself. With 7 in the file and 5 here, the change is
    // signalled, the id becomes 7, and 8 is written.
    ++FIdRefreshu[spol];
    if (!pwriteInt32(lock.handle(), FIdRefreshu[spol])) WriteLog(lsWarning, QStringLiteral("Nelze zapsat refresh."));
}

void TUrServiceWrapper::DoSendRefresh(bool spol)
{
    if (FEnabled) IncIdRefreshe(spol);
}

void TUrServiceWrapper::SendRefresh(bool spol, bool inTransaction)
{
    // Others could not yet see a change made inside an open transaction, so the signal waits for
    // SendDelayedRefresh.
    if (inTransaction)
        DelayedRefresh[spol] = true;
    else
        DoSendRefresh(spol);
}

bool TUrServiceWrapper::CanUpdateNow(bool inTransaction) const
{
    // A poll must not start inside another poll, during start-up, while more than one thread is
    // registered or within a transaction. A hook that is not set is no obstacle.
    return FEnabled && !FProbihaAktualizace && !(FHooks.Initializing && FHooks.Initializing())
           && (!FHooks.RegisteredThreadCount || FHooks.RegisteredThreadCount() <= 1) && !inTransaction;
}

void TUrServiceWrapper::SendDelayedRefresh(bool spol)
{
    if (!DelayedRefresh[spol]) return;
    DoSendRefresh(spol);
    // Cleared only after sending, so a request whose sending throws is kept.
    DelayedRefresh[spol] = false;
}

void TUrServiceWrapper::RunDelayedUpdate(bool spol)
{
    if (!DelayedUpdate[spol]) return;
    // Cleared before the poll: a request arriving while it runs sets the flag again, and clearing
    // afterwards would lose it.
    DelayedUpdate[spol] = false;
    // Runs after a commit or rollback: a failed poll must not look like a failed save.
    GuardedAktualizujData(spol);
}

void TUrServiceWrapper::EndTransaction(bool inTransaction, bool spol)
{
    // When it is still too early, both flags stay set for a later call of this method or of
    // ThreadUnregistered.
    if (!CanUpdateNow(inTransaction)) return;
    SendDelayedRefresh(spol);
    RunDelayedUpdate(spol);
}

void TUrServiceWrapper::ThreadUnregistered()
{
    for (bool spol : {true, false}) {
        // Each database is judged by its own transaction, so one that is still open does not hold
        // back the other.
        if (!CanUpdateNow(InTransaction(spol))) continue;
        SendDelayedRefresh(spol);
        RunDelayedUpdate(spol);
    }
}

void TUrServiceWrapper::DoOnRefresh(bool spol, bool manual)
{
    // postEvent only queues, and Qt deletes the event after delivery. Handlers therefore run later
    // from the event loop, not inside IncIdRefreshe while it holds the counter's lock.
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, new TUrMessageEvent(WM_UR_REFRESH, spol ? int(aplSpol) : int(FApl), manual ? 1 : 0));
    // Without automatic refresh a change from elsewhere is only remembered as pending; a refresh
    // by hand clears that.
    if (!FAutoRefresh && !manual)
        FRefreshPending = true;
    else if (manual)
        FRefreshPending = false;
}

// The poll advances the last seen id, also when it fails part-way.
void TUrServiceWrapper::RunPoll(TUrPollArgs &args)
{
    args.Apl = args.Spol ? aplSpol : FApl;
    args.IdPoslZmeny = FIdPoslZmeny[args.Spol];
    FProbihaAktualizace = true;
    // The destructor also runs when the hook throws. Were FProbihaAktualizace left set,
    // CanUpdateNow would refuse every later update.
    struct Done {
        TUrServiceWrapper &self;
        TUrPollArgs &args;
        ~Done()
        {
            self.FIdPoslZmeny[args.Spol] = args.IdPoslZmeny;
            self.FProbihaAktualizace = false;
        }
    } done{*this, args};
    if (FHooks.Poll) FHooks.Poll(args);
}

void TUrServiceWrapper::DoAktualizujData(bool spol)
{
    TUrPollArgs args;
    args.Spol = spol;
    RunPoll(args);
}

void TUrServiceWrapper::AktualizujData(bool spol)
{
    // The request is remembered, not dropped; EndTransaction or ThreadUnregistered runs it later.
    if (!CanUpdateNow(InTransaction(spol))) {
        DelayedUpdate[spol] = true;
        return;
    }
    GuardedAktualizujData(spol);
}

// A failed poll leaves the last seen id where it was and is run again at
// the next tick; while it keeps failing with the same error it is logged once.
void TUrServiceWrapper::GuardedAktualizujData(bool spol)
{
    try {
        DoAktualizujData(spol);
        FPollFailed[spol] = false;
        FPollChyba[spol].clear();
    } catch (const Exception &e) {
        // Decided before the stored state is overwritten: the first failure after a success is
        // logged, and so is a different message.
        const bool nova = !FPollFailed[spol] || e.message() != FPollChyba[spol];
        FPollFailed[spol] = true;
        FPollChyba[spol] = e.message();
        if (nova) LogException(e.message(), ProgramLog(), QStringLiteral("Chyba při refreshi:"), lsError);
    }
}

void TUrServiceWrapper::AktualizujLokal(bool spol, bool uplne, bool dbOnly)
{
    // Polls directly, without CanUpdateNow and without catching, so an error reaches the caller.
    TUrPollArgs args;
    args.Spol = spol;
    args.Uplne = uplne;
    args.DbOnly = dbOnly;
    args.Callback = false;
    RunPoll(args);
}

void TUrServiceWrapper::ReadIdPoslZmeny(bool spol, const TPripojeni &pripojeni)
{
    // A local copy continues from the id saved with it, with 0 for a missing or unreadable one.
    // Otherwise the newest Log row is the start, so only later changes count; an empty Log gives
    // 0.
    if (pripojeni.UseLocal) {
        const Variant v = SelectValue(Format(QStringLiteral("SELECT Hodnota AS IdPoslZmeny FROM [Local] WHERE Kod = %s"),
                                             {QuotedStr(QStringLiteral("IdPoslZmeny"))}),
                                      QStringLiteral("IdPoslZmeny"), pripojeni.dbLocal);
        bool ok = false;
        const int id = Trim(VarToStr(v)).toInt(&ok);
        FIdPoslZmeny[spol] = ok ? id : 0;
    } else {
        FIdPoslZmeny[spol] = VarToIntDef(SelectValue(QStringLiteral("SELECT MAX(Id) AS IdPoslZmeny FROM Log"),
                                                     QStringLiteral("IdPoslZmeny"), pripojeni.dbServer),
                                         0);
    }
}

void TUrServiceWrapper::WriteIdPoslZmenyLocal(bool spol, TAdoConnectionMX *dbLocal)
{
    const auto q = OpenQuery(Format(QStringLiteral("SELECT Kod, Hodnota FROM [Local] WHERE Kod = %s"),
                                    {QuotedStr(QStringLiteral("IdPoslZmeny"))}),
                             true, false, dbLocal);
    // The row is added the first time and edited afterwards, which keeps a single row for the key.
    if (q->IsEmpty()) {
        q->Append();
        q->FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("IdPoslZmeny"));
    } else {
        q->Edit();
    }
    q->FieldByName(QStringLiteral("Hodnota"))->SetAsString(QString::number(FIdPoslZmeny[spol]));
    q->Post();
}

void TUrServiceWrapper::TimerTick()
{
    if (!FEnabled) return;
    // A failed poll is retried by announcing the refresh again, not by polling from within the
    // tick.
    for (bool spol : {false, true})
        if (FPollFailed[spol]) DoOnRefresh(spol, false);
    CheckRefresh(false);
    CheckRefresh(true);
}

// ---- the global instance ---------------------------------------------------

TUrServiceWrapperFactory UrServiceWrapperClass()
{
    // Callers get a factory, so another one can supply a derived wrapper to
    // CreateUrServiceWrapper.
    return [](TApl apl, const QString &kodUziv, const TUloziste &uloziste) {
        return std::make_unique<TUrServiceWrapper>(apl, kodUziv, uloziste);
    };
}

void CreateUrServiceWrapper(const TUrServiceWrapperFactory &aClass, TApl aApl, const QString &aKodUziv,
                            const TUloziste &uloziste)
{
    // Only one instance may exist; it must be freed before another is created.
    MX_ASSERT(!globalInstance());
    globalInstance() = aClass(aApl, aKodUziv, uloziste);
}

void FreeUrServiceWrapper()
{
    // The lock file has to be released before the reset, because the destructor is defaulted and
    // does not delete it from the disk.
    MX_ASSERT(globalInstance());
    // The application-server mode has no clean-up of its own.
    globalInstance()->ReleaseLockFile();
    globalInstance().reset();
}

TUrServiceWrapper *UrServiceWrapper()
{
    // Null before CreateUrServiceWrapper and after FreeUrServiceWrapper.
    return globalInstance().get();
}
