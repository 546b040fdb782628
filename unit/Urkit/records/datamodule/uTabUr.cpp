/*
 * Runs the life of an application's own database module, reached through the global TabUr(), with
 * one server connection and an optional local one. Init sets the classes, settings and database
 * number, lets OpenDb check, open and upgrade the database, and then opens the tables. Destroy
 * undoes this in reverse and finishes in Release. In between, the coordinator from
 * UrServiceWrapper() calls back through hooks to bring in logged changes, and window messages lead
 * to the same refresh. The shared module from RequireTabSpolUr() must exist before Init, because
 * it supplies the storage, the connection templates and the shared connections.
 */
#include "uTabUr.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXUdrzba.h"
#include "DataSource.h"
#include "Field.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "LogMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uAktualizujDataZLogu.h"
#include "uCisZaznam.h"
#include "uSablonaDb.h"
#include "uTabSpolUr.h"
#include "uUrAppEvents.h"
#include "uUrClassDictionary.h"
#include "uUrClassList.h"
#include "uUrDialogServices.h"
#include "uUrEvUtils.h"
#include "uUrLogTrans.h"
#include "uUrServiceWrapper.h"
#include "uUrServices.h"
#include "uUrShellServices.h"
#include "uUrSpolUtils.h"
#include "uVPClass.h"
#include "uZaznamDelete.h"
#include "uZaznamMemberList.h"

#include <QDir>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QStorageInfo>

#include <utility>

const QString UrTextNelzeSePrihlasit = QStringLiteral(
    "Nelze se přihlásit k databázi. Pravděpodobně neexistuje či je poškozená, \r\nnemáte oprávnění s ní pracovat, anebo "
    "ji otevřel jiný uživatel ve výhradním režimu.");
const QString UrTextMaloMista = QStringLiteral(
    "Na disku, kde je uložená databáze, zbývá již jen %d MB volného místa.<br><br>Doporučujeme uvolnit více místa, "
    "anebo přesunout databázi na větší disk.");

namespace {

TTabUr *g_instance = nullptr;
// KontrolaVelikostiDb warns strictly below this limit: 99 MB free gives the message, 100 MB does
// not.
constexpr int MaloMistaMB = 100;

// The log may not exist yet, so its existence is tested before the instance is touched.
bool debugLevel()
{
    return TLogMX::exists() && TLogMX::instance().MinimumSeverity() >= lsDebug;
}

} // namespace

// Null before the constructor has finished its members and again from the first steps of Destroy
// or Release, so callers must test the result.
TTabUr *TabUr()
{
    return g_instance;
}

// Joins the new record to the module's list, which the Poll hook hands to AktualizujDataZLogu. The
// caller owns the record. Without a module the record is still returned, only not listed.
std::unique_ptr<TZaznamBase> VytvoritAktivniZaznam(const TZaznamClass &cls, const TPripojeni &pripojeni, DataSet *dataSet)
{
    std::unique_ptr<TZaznamBase> zaznam = cls.Create(pripojeni, dataSet);
    if (const TTabUr *modul = TabUr()) modul->AktivniZaznamy()->Join(*zaznam);
    return zaznam;
}

// Copies class names and ids out of the list, so the result stays valid when the records are gone.
// Without a module it is empty.
std::vector<std::pair<QString, int>> AktivniZaznamySeznam()
{
    std::vector<std::pair<QString, int>> out;
    const TTabUr *modul = TabUr();
    if (!modul) return out;
    const TZaznamMemberList &list = *modul->AktivniZaznamy();
    for (int i = 0; i < list.Count(); ++i) {
        const TZaznamBase *zaznam = list.GetZaznam(i);
        out.emplace_back(zaznam->Class().GetName(), zaznam->Id());
    }
    return out;
}

// ---- life cycle -------------------------------------------------------------

TTabUr::TTabUr()
{
    MX_ASSERT_MSG(g_instance == nullptr, QStringLiteral("TabUr already exists"));
    DSmdParSys_User = &CreateDataSource(QStringLiteral("DSmdParSys_User"), nullptr, 3);
    DSmdCisSpecial = &CreateDataSource(QStringLiteral("DSmdCisSpecial"), nullptr);
    DSmdParSys_Lokal = &CreateDataSource(QStringLiteral("DSmdParSys_Lokal"), nullptr, 1);
    DSmdParSys_Prog = &CreateDataSource(QStringLiteral("DSmdParSys_Prog"), nullptr, 2);
    DSmdCisRady = &CreateDataSource(QStringLiteral("DSmdCisRady"), nullptr);
    DSmdCisUzivNas = &CreateDataSource(QStringLiteral("DSmdCisUzivNas"), nullptr);
    DSmdCisNasProg = &CreateDataSource(QStringLiteral("DSmdCisNasProg"), nullptr);
    DSmdCisNas = &CreateDataSource(QStringLiteral("DSmdCisNas"), nullptr);
    DSmdParSys_NasAg = &CreateDataSource(QStringLiteral("DSmdParSys_NasAg"), nullptr, 4);
    // The group numbers are those given to CreateDataSource for the same sources: local 1, program
    // 2, user 3. The source created with 4 gets no handler here.
    DSmdParSys_Lokal->OnStateChange = [this](DataSource &s) { MarkNas(s, 1); };
    DSmdParSys_Prog->OnStateChange = [this](DataSource &s) { MarkNas(s, 2); };
    DSmdParSys_User->OnStateChange = [this](DataSource &s) { MarkNas(s, 3); };

    FApplicationEvents = std::make_unique<TUrAppEvents>();
    for (const int msg : {WM_UR_REFRESH, WM_UR_RELOGIN})
        FApplicationEvents->SetMessageHandler(msg, [this](const TUrMessageEvent &m) { OnUrMessage(m); });
    FApplicationEvents->OnShortCut = [this](const QKeyEvent &key) { return OnShortCut(key); };
    FApplicationEvents->OnDeactivate = [this] {
        if (FLockApplicationEvents) return;
        if (const auto &hide = UrServices().hideAutocomplete) hide();
    };
    FApplicationEvents->OnModalEnd = [this] {
        if (FLockApplicationEvents) return;
        if (const auto &hide = UrServices().hideBalloonHint) hide();
    };

    // No connection can be made until OpenDb sets FCanConnectDb; an earlier attempt ends in the
    // silent abort. For an exclusive run on MSSQL the database is switched to single-user mode
    // here, and the disconnect handler below switches it back, so the two must stay a pair.
    dbServer.OnBeforeConnect = [this](TAdoConnectionMX &db) {
        if (!FCanConnectDb) Abort();
        if (FPripojeni.Exclusive && FPripojeni.TypDB == tdMSSQL)
            SetDatabaseSingleUser(db.ConnectionString(), true, tdMSSQL);
    };
    dbServer.OnAfterDisconnect = [this](TAdoConnectionMX &db) {
        if (FPripojeni.Exclusive && FPripojeni.TypDB == tdMSSQL)
            SetDatabaseSingleUser(db.ConnectionString(), false, tdMSSQL);
    };
    dbServer.OnBeginTransComplete = [this](TAdoConnectionMX &db, int level) { OnBeginTrans(db, level); };
    dbServer.OnCommitTransComplete = [this](TAdoConnectionMX &db, int) { OnEndTrans(db, true); };
    dbServer.OnRollbackTransComplete = [this](TAdoConnectionMX &db, int) { OnEndTrans(db, false); };

    // The records open forms hold stay their forms': the list only marks them.
    FAktivniZaznamy = std::make_unique<TZaznamMemberList>();
    FLogTrans = std::make_unique<TLogTrans>(DirTmp() + QStringLiteral("UrLogTrans.txt"));
    // Published only after the handlers, the record list and the transaction log are in place, so
    // code that finds the module through TabUr() finds these members ready.
    g_instance = this;
    InstallHooks();
    ShowLastBackupFailure();
}

// Covers a module that was dropped without Destroy. It then gets Release alone: no closing of
// tables, no stored position of the local changes and no backup.
TTabUr::~TTabUr()
{
    if (!FDestroyed) Release();
}

namespace {
// Nothing may leave the end of the module's life: failures are logged.
void guarded(const std::function<void()> &step)
{
    try {
        step();
    } catch (Exception &e) {
        HandleAppException(e, false, ProgramLog(), 0, false, false);
    }
}
} // namespace

// The order matters: tables close while their connections are still open, the last change position
// is written while dbLocal can still take it, and the backup starts only after CloseDb has let go
// of the databases. Each step is guarded separately, so a failure in one does not skip the next.
// Setting FDestroyed first makes a second call do nothing and keeps the destructor from releasing
// again.
void TTabUr::Destroy()
{
    if (FDestroyed) return;
    FDestroyed = true;
    if (g_instance == this) g_instance = nullptr;
    guarded([this] { OpenTables(false); });
    if (FPripojeni.UseLocal)
        guarded([this] {
            if (TUrServiceWrapper *w = UrServiceWrapper()) w->WriteIdPoslZmenyLocal(false, &dbLocal);
        });
    guarded([this] { CloseDb(false); });
    if (FUkoncitSeZalohou) ZalohaPriUkonceni();
    Release();
}

// Shared end of Destroy and of the destructor. The closing repeats what CloseDb did, because on
// the destructor's path nothing has been closed yet.
void TTabUr::Release()
{
    FDestroyed = true;
    if (g_instance == this) g_instance = nullptr;
    guarded([this] {
        dbLocal.Close();
        dbServer.Close();
        // The coordinator is stopped only while it still holds this module's connection; one that
        // has been given another connection keeps running.
        if (TUrServiceWrapper *w = UrServiceWrapper(); w && w->GetConnection(false) == &dbServer) w->SetEnabled(false);
    });
    RemoveHooks();
    FAktivniZaznamy.reset();
    FreeVPClass();
    FreeCisZaznam();
    // Cleared only after the connections were closed above: OnAfterDisconnect has to run on that
    // close to return an exclusively used MSSQL database to normal mode.
    dbServer.OnBeforeConnect = nullptr;
    dbServer.OnAfterDisconnect = nullptr;
    dbServer.OnBeginTransComplete = nullptr;
    dbServer.OnCommitTransComplete = nullptr;
    dbServer.OnRollbackTransComplete = nullptr;
}

void TTabUr::InstallHooks()
{
    if (TUrServiceWrapper *w = UrServiceWrapper()) {
        w->SetConnection(false, &dbServer);
        TUrServiceHooks &h = w->Hooks();
        h.Initializing = [this] { return Initializing(); };
        // Serves both databases. With Spol the shared module's connection and change handler are
        // used, otherwise this module's own. Without Callback onZmena stays empty, so no change
        // handler is passed on. The list of active records goes along in either case.
        h.Poll = [this](TUrPollArgs &args) {
            TPripojeni pripojeni;
            TOnZmenaEvent onZmena;
            if (args.Spol) {
                pripojeni = RequireTabSpolUr().GetPripojeni();
                if (args.Callback)
                    onZmena = [](TSQLOperation op, const TZaznamClass *cls, int id) {
                        RequireTabSpolUr().OnAktualizujData(op, cls, id);
                    };
            } else {
                pripojeni = FPripojeni;
                if (args.Callback)
                    onZmena = [this](TSQLOperation op, const TZaznamClass *cls, int id) { OnAktualizujData(op, cls, id); };
            }
            AktualizujDataZLogu(args.Uplne, pripojeni, args.DbOnly, onZmena, args.Apl, args.IdPoslZmeny,
                                FAktivniZaznamy.get());
        };
    }
}

// The hooks capture this module, so they must be gone before it is. The notice on the shared
// module was set by Init, not by InstallHooks, and is taken back here too; that module may already
// have ended, hence the test instead of RequireTabSpolUr.
void TTabUr::RemoveHooks()
{
    if (TUrServiceWrapper *w = UrServiceWrapper()) {
        if (w->GetConnection(false) == &dbServer) w->SetConnection(false, nullptr);
        w->Hooks().Initializing = nullptr;
        w->Hooks().Poll = nullptr;
    }
    if (TabSpolUr()) TabSpolUr()->OnExternalAktualizujData = nullptr;
}

// ---- operations -------------------------------------------------------------

QString TTabUr::GetAppIni() const
{
    return DirIni() + AplKod(GetApl()) + QStringLiteral("App.ini");
}

void TTabUr::NactiIniApp()
{
    IniApp = GetAppIni();
}

// Keeps the coordinator's number equal to the module's. It must be called before OpenDb, since
// GetConnectStrings builds both strings from FCisloDb.
void TTabUr::SetCisloDb(int value)
{
    FCisloDb = value;
    if (TUrServiceWrapper *w = UrServiceWrapper()) w->SetCisloDb(value);
}

QString TTabUr::GetTiskExportDir() const
{
    return GetAppDir();
}

void TTabUr::SetTiskExportDir(const QString &)
{
    // The export folder is fixed to the program folder at this level, so trying to store another
    // one raises an error instead of being silently ignored.
    RaiseUnexpected(QStringLiteral("SetTiskExportDir"));
}

QString TTabUr::GetMena() const
{
    Variant mena = Variant::null();
    return GetMena(mena);
}

QString TTabUr::DirZaloha()
{
    const QString dir = GetAppDir() + QStringLiteral("Zaloha/");
    QDir().mkpath(dir); // a folder that cannot be made shows when it is used
    return dir;
}

QString TTabUr::DirEmailPriloha()
{
    const QString dir = DirTmp() + QStringLiteral("EmailPriloha/");
    QDir().mkpath(dir);
    return dir;
}

// Returns -1 when the folder's volume cannot be determined, which callers must tell apart from a
// full disk. The division rounds down: 104857599 bytes give 99.
qint64 TTabUr::VolneMistoMB(const QString &dir) const
{
    const QStorageInfo info(ToInternalPath(dir));
    if (!info.isValid()) return -1;
    return info.bytesAvailable() / (1024 * 1024);
}

void TTabUr::GetConnectStrings(QString &server, QString &local) const
{
    // The shared module's local string is a template with two places: the application's database
    // name and a zero-padded pair of numbers. Storage 3 with database 12 gives "03_0012", which
    // keeps the local copies of different databases apart.
    server = MakeConnectionString(RequireTabSpolUr().Uloziste(), GetApl(), FCisloDb);
    local = Format(RequireTabSpolUr().ConnectStringLocal(),
                   {UrServiceClass().GetAplDatabase(GetApl()),
                    Format(QStringLiteral("%.2d_%.4d"), {RequireTabSpolUr().CisloDbSpol(), FCisloDb})});
}

// ---- Init and OpenDb -------------------------------------------------------------

void TTabUr::Init(int acDb, bool aExkluzivne, bool aApplicationStarting)
{
    CheckDirWritable(DirIni());
    CheckDirWritable(DirTmp());
    NastavTridy();
    PripojParSys();
    RequireTabSpolUr().OnExternalAktualizujData = [this](TSQLOperation op, const TZaznamClass *cls, int id) {
        OnAktualizujData(op, cls, id);
    };
    FPripojeni.dbServer = &dbServer;
    FPripojeni.dbLocal = &dbLocal;
    FPripojeni.Exclusive = aExkluzivne;
    SetCisloDb(acDb);
    SetInitializing(true);
    SetApplicationStarting(aApplicationStarting);
    {
        // Loading the settings rows leaves LockEvent set for OpenTables to
        // clear; without the database OpenTables does not run.
        auto konec = qScopeGuard([this] {
            SetInitializing(false);
            SetApplicationStarting(false);
            SetLockEvent(false);
        });
        NactiIniApp();
        OpenDb();
        // OpenDb can return normally without a database when a check failed and was reported. The
        // start then goes on with no tables open.
        if (PripojeniAktivni(FPripojeni)) {
            OpenTables(true);
            PoOtevreniTabulek();
        }
        // Needed with or without an open database: the loading of the user fields below uses
        // VPClass() without testing it again.
        if (!VPClass()) CreateVPClass();
        MX_ASSERT_MSG(VPClass() != nullptr, QStringLiteral("Assertion failure (unit\\Urkit\\uTabUr, line 708)"));
        if (AplNeniVIni()) ZapisPrvniSpusteni();
    }
    // Stands after the block so that the starting flags are already cleared when the coordinator
    // updates its information.
    if (TUrServiceWrapper *w = UrServiceWrapper()) w->DoUpdateInfo();
    // The user-field definitions of the open database.
    if (mdCisNas && mdCisNas->Active()) {
        const int i = mdCisNas->FindFilteredRecord(QStringLiteral("kod"), Variant(QStringLiteral("VolnePozice")),
                                                   loCaseInsensitive);
        // A negative index means there is no such row; the user fields then stay as CreateVPClass
        // left them.
        if (i >= 0)
            VPClass()->StrToList(
                VarToStr(mdCisNas->RecordValue(mdCisNas->StoredRecord(i), mdCisNas->FieldByName(QStringLiteral("Data")))));
    }
}

// Runs the checks and tells whether they all passed. On any failure handled here the connection is
// marked inactive and closed. A silent abort is not reported, EDatabazeNelzeOtevrit is passed on
// to the caller, and other errors are reported and turned into false. Handlers are tried in order,
// so the two special ones must stay before the general Exception.
bool TTabUr::RunGuarded(const std::function<void()> &checks)
{
    try {
        checks();
        return true;
    } catch (EAbort &) {
    } catch (EDatabazeNelzeOtevrit &) {
        // Without its database the start cannot go on: the start-up reports it once and ends.
        SetPripojeniAktivni(false);
        dbServer.Close();
        throw;
    } catch (Exception &e) {
        HandleAppException(e, true, ProgramLog(), 0, true, false);
    }
    SetPripojeniAktivni(false);
    dbServer.Close();
    return false;
}

void TTabUr::OpenDb()
{
    TUrServiceWrapper *w = UrServiceWrapper();
    MX_ASSERT(w != nullptr);
    const TUloziste &uloziste = RequireTabSpolUr().Uloziste();
    UrAddUvodText(QStringLiteral("Připojuji se k databázi..."));
    // Lets OnBeforeConnect through; every connection attempt before this line aborts.
    FCanConnectDb = true;
    if (TUrClassDictionary *dict = UrClassDictionary()) dict->Clear();
    dbServer.Close();
    QString server, local;
    GetConnectStrings(server, local);
    if (FPripojeni.ReadOnly) server = SetConnStrValue(server, QStringLiteral("Mode"), QStringLiteral("Read"));
    dbServer.SetConnectionString(server);
    // A local database used for the first time starts as a copy of its template.
    if (!FPripojeni.ReadOnly) ZalozitDatabaziZeSablony(server, uloziste.TypDB, GetApl());
    // Checked after the template step, so a database just created from its template is found.
    // Unlike the failures inside RunGuarded, this one raises out of OpenDb and ends Init. For a
    // Jet database the message also names the file.
    if (!IsDatabaseAvailable(server, uloziste.TypDB)) {
        QString text = UrTextNelzeSePrihlasit;
        if (uloziste.TypDB == tdMSJet) text += CRLF + CRLF + GetDatabaseName(server, tdMSJet, false);
        RaiseError(text, MB_ICONWARNING);
    }
    // The integrity check (with the repair of a damaged file) runs before
    // the user's lock file is written: a lock file of this very instance
    // would count as a live user and stop the repair.
    FPripojeni.TypDB = uloziste.TypDB;
    const bool kontrolaOk = RunGuarded([this] { KontrolaIntegrityDb(); });
    w->SetEnabled(true);
    // The two added values let the server's session list show which application and which user
    // hold a connection. They are appended before the opening below, as they take effect only when
    // connecting.
    if (uloziste.TypDB == tdMSSQL)
        dbServer.SetConnectionString(
            dbServer.ConnectionString() +
            Format(QStringLiteral(";Application Name=%s;Workstation ID=%s"), {w->NazevApl(), w->KodUziv()}));
    // Opened with the repair of a file that does not open; the checks and
    // the upgrade. A failure is reported and the start goes on without the database.
    if (kontrolaOk)
        RunGuarded([this] {
            MX_ASSERT_MSG(TLogMX::exists(), QStringLiteral("The log must exist before the database opens"));
            OpenDatabaseRepair(&dbServer, FPripojeni.TypDB, &TLogMX::instance(), MoznostiOpravyDb(GetApl()));
            KontrolaZakladuDb(&dbServer, FPripojeni.TypDB);
            // Set before the size check and the structure upgrade, so these already work with an
            // active connection. If either fails, RunGuarded takes the flag back.
            SetPripojeniAktivni(true);
            KontrolaVelikostiDb();
            PoKontroleDb();
        });
    FPripojeni.UseLocal = RequireTabSpolUr().UseLocal();
    if (FPripojeni.UseLocal) {
        dbLocal.Close();
        dbLocal.SetConnectionString(local);
        // The local database is opened only when the server one is; its string is set in any case.
        if (PripojeniAktivni(FPripojeni))
            OpenDatabaseRepair(&dbLocal, tdMSJet, &TLogMX::instance(), MoznostiOpravyDb(GetApl()));
    }
    // The binding of classes to tables comes first, because NastavPripojeniMD finds the class of
    // each table through it and skips a table that has none.
    RequireTabSpolUr().SetMemoryTables();
    NastavPametoveTabulky();
    PoNastaveniTabulek();
    NastavPripojeniMD();
    if (PripojeniAktivni(FPripojeni)) {
        // The stored positions are read before AktualizujLokal.
        w->ReadIdPoslZmeny(false, FPripojeni);
        w->ReadIdRefreshe(false);
        if (FPripojeni.UseLocal) {
            UrAddUvodText(QStringLiteral("Aktualizuji lokální data..."));
            w->AktualizujLokal(false, false, false);
        }
    }
    PoOtevreniDb();
}

void TTabUr::CloseDb(bool)
{
    dbLocal.Close();
    dbServer.Close();
    SetPripojeniAktivni(false);
    if (TUrServiceWrapper *w = UrServiceWrapper()) w->SetEnabled(false);
}

void TTabUr::KontrolaIntegrityDb()
{
    // Only a writable Jet file is checked. The path is taken from the connection string, because
    // OpenDb calls this before the database is open; the string must therefore already be set.
    if (!IsJetWritable(FPripojeni)) return;
    if (TUrServiceWrapper *w = UrServiceWrapper())
        w->CheckIntegritaDb(false, ToInternalPath(GetDatabaseName(dbServer.ConnectionString(), tdMSJet, false)));
}

void TTabUr::KontrolaVelikostiDb()
{
    TTabZaklad::KontrolaVelikostiDb();
    if (FPripojeni.TypDB == tdMSJet && !FPripojeni.ReadOnly) {
        // An unknown free space (-1) gives no warning.
        const qint64 volno = VolneMistoMB(GetDatabaseDir(dbServer.ConnectionString()));
        if (volno >= 0 && volno < MaloMistaMB) UrMsgBox(Format(UrTextMaloMista, {int(volno)}), MB_ICONWARNING);
    }
    // The structure upgrade runs with the write log locked, and the guard unlocks it even when the
    // upgrade throws.
    TZaznamClass::LockWriteLog();
    auto unlock = qScopeGuard([] { TZaznamClass::UnLockWriteLog(); });
    UpravaStruktury(ApplicationStarting() ? dusStartAplikace : dusNull);
}

// ---- tables ----------------------------------------------------------------------

void TTabUr::OpenTables(bool active)
{
    // Events are locked during the mass opening or closing, and the guard unlocks them on every
    // way out. The progress text goes to the start-up window; only if that does not take it is a
    // separate information window shown and later hidden.
    SetLockEvent(true);
    auto unlock = qScopeGuard([this] { SetLockEvent(false); });
    const QString text = active ? QStringLiteral("Otevírají se tabulky ...") : QStringLiteral("Zavírají se tabulky ...");
    const bool info = !UrAddUvodText(text);
    if (info) UrShowInfo(text);
    auto hide = qScopeGuard([info] {
        if (info) UrHideInfo();
    });
    SetActiveCisTables(active);
    const std::unique_ptr<TUrClassList> classes = UrClassListOf(TZaznamClass::Instance());
    for (int i = classes->Count() - 1; i >= 0; --i) {
        const TZaznamClass *cls = classes->GetItem(i);
        DataSet *table = cls->GetMemoryTable();
        // Tables of classes belonging to another application are left alone, as are classes not
        // meant to open at the start.
        if (table && cls->OpenTableStartApp() && cls->GetApl() == GetApl()) table->SetActive(active);
    }
    if (active) {
        // OpenCisUzivNas needs to run with events unlocked; the lock then returns for
        // PoOpenTables.
        SetLockEvent(false);
        OpenCisUzivNas();
        SetLockEvent(true);
    }
    PoOpenTables(active);
}

void TTabUr::NastavPripojeniMD()
{
    for (DataSet *t : ModuleTables()) {
        auto *md = dynamic_cast<TAdoMD *>(t);
        if (!md || md->Tag() <= 0) continue;
        const TZaznamClass *cls = UrClassByMT(md);
        if (!cls) continue;
        // Two conditions must both hold for the local database: the run uses one and the class is
        // marked local. Shared classes get the shared module's connections, so a local shared
        // class reads from that module's dbLocal, not from this one's.
        const bool local = FPripojeni.UseLocal && cls->GetLocal();
        if (cls->GetApl() == aplSpol)
            md->SetADOConnection(local ? &RequireTabSpolUr().dbLocal : &RequireTabSpolUr().dbServer);
        else
            md->SetADOConnection(local ? &dbLocal : &dbServer);
    }
}

void TTabUr::SetridCisTabulky()
{
    for (DataSet *t : ModuleTables()) {
        auto *md = dynamic_cast<TAdoMD *>(t);
        if (!md || md->Tag() <= 0) continue;
        const TZaznamClass *cls = UrClassByMT(md);
        if (!cls) continue;
        // A code-list class names its own sort field. Other tables are sorted by code if they have
        // that column, and otherwise keep their order.
        if (const auto *cis = dynamic_cast<const TCisZaznamClass *>(cls))
            md->SortByFields(cis->GetFieldNameSort());
        else if (md->FindField(QStringLiteral("Kod")))
            md->SortByFields(QStringLiteral("kod"));
    }
}

void TTabUr::mdCisUlozisteReadRecordAfter(MemTable &table, Bookmark record)
{
    CisReadRecordAfter(table, record);
    if (FCisUlozisteClass) FCisUlozisteClass->ReadRecordAfter(table, record, false, false);
}

TDateTime TTabUr::GetDatumPosledniZalohy() const
{
    TUrShellServices *shell = UrShellServices();
    // Without the shell services there is nobody to ask, and 0 stands for no known backup.
    if (!shell) return 0;
    return shell->GetDatumPosledniZalohy(FCisloDb, GetApl(), AdresarZalohyNastaveni());
}

// ---- application events ------------------------------------------------------------

void TTabUr::SetLockApplicationEvents(bool value)
{
    FLockApplicationEvents = value;
    if (value) return;
    // The coordinator counted those changes as signalled: without the message again they would wait for the next one.
    TUrServiceWrapper *w = UrServiceWrapper();
    for (const bool spol : {false, true})
        if (std::exchange(FOdlozenyRefresh[spol], false) && w) w->DoOnRefresh(spol, false);
}

void TTabUr::OnUrMessage(const TUrMessageEvent &m)
{
    if (FLockApplicationEvents) {
        // While locked, any number of refresh messages for one database shrink to a single mark.
        // Those for other applications are dropped.
        if (m.Msg == WM_UR_REFRESH && ((m.WParam & 0xFF) == aplSpol || (m.WParam & 0xFF) == GetApl()))
            FOdlozenyRefresh[(m.WParam & 0xFF) == aplSpol] = true;
        return;
    }
    // A relogin concerns client sessions of an application server, which
    // this program does not have.
    if (m.Msg != WM_UR_REFRESH) return;
    TUrServiceWrapper *w = UrServiceWrapper();
    // The low byte of WParam carries the application, so 0x0105 is read as application 5. A
    // nonzero low byte of LParam forces the refresh even when automatic refreshing is off.
    if (w && (w->AutoRefresh() || (m.LParam & 0xFF) != 0)) {
        const int apl = m.WParam & 0xFF;
        if (apl == aplSpol)
            w->AktualizujData(true);
        else if (apl == GetApl())
            w->AktualizujData(false);
        else
            WriteLog(lsWarning, QStringLiteral("Přišel refresh pro jinou aplikaci!"));
    }
    // The shell is told of every refresh message that gets this far, even if the data was not
    // updated.
    if (TUrShellServices *shell = UrShellServices()) shell->PendingRefresh();
}

bool TTabUr::OnShortCut(const QKeyEvent &key)
{
    if (FLockApplicationEvents || !(key.modifiers() & Qt::ControlModifier)) return false;
    const TUrServices &s = UrServices();
    if (key.key() == Qt::Key_A && IsAdminParam()) {
        // The service may be absent or return fewer names; padding to three keeps the indexing
        // below valid.
        QStringList names = s.activeControlNames ? s.activeControlNames() : QStringList();
        while (names.size() < 3) names << QString();
        UrMsgBox(QStringLiteral("Aktivní prvek: ") + names[0] + QLatin1Char('.') + names[1] + CRLF +
                     QStringLiteral("Aktivní class formuláře: ") + names[2],
                 0);
        return true;
    }
    // Only the plus of the numeric keypad counts. Without a calculator service the key is not
    // taken and false is returned.
    const bool plus = key.key() == Qt::Key_Plus && (key.modifiers() & Qt::KeypadModifier);
    if ((key.key() == Qt::Key_K || plus) && s.runCalculator) {
        s.runCalculator();
        return true;
    }
    return false;
}

// ---- transactions of the product connection ---------------------------------------------

void TTabUr::OnBeginTrans(TAdoConnectionMX &db, int)
{
    // Only named transactions are logged, and only at debug level. The user is left empty when
    // there is no coordinator.
    if (db.NazevTrans().isEmpty() || !debugLevel()) return;
    const TUrServiceWrapper *w = UrServiceWrapper();
    FLogTrans->Begin(db.NazevTrans(), w ? w->KodUziv() : QString());
}

void TTabUr::OnEndTrans(TAdoConnectionMX &db, bool commit)
{
    if (!db.NazevTrans().isEmpty()) {
        // The name is removed so that a following unnamed transaction is not logged under it. The
        // log may not be running, for example when the transaction began below debug level, so
        // this is tested before the end is written.
        db.SetNazevTrans(QString());
        if (FLogTrans->Running()) FLogTrans->End(commit ? QStringLiteral("Commit") : QStringLiteral("RollBack"));
    }
    // Inside an outer transaction the deferred work waits for its end.
    if (TUrServiceWrapper *w = UrServiceWrapper()) w->EndTransaction(db.InTransaction(), false);
}
