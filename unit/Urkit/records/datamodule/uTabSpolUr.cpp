/*
 * Holds the one shared data module: it connects the module to the shared database and keeps users,
 * code lists and settings in memory tables. CreateTabSpol registers the module, creates the
 * service wrapper, creates or repairs the database and loads the tables, in an order the later
 * steps depend on; FreeTabSpol ends it. Settings exist twice, as text in the Data field of a
 * code-list row and as a one-row mdParSys table with a column for each setting. The after-post
 * handlers load the second from the first, UlozParSysTable writes it back, and FLockEvent silences
 * both while the program itself fills tables. Names and rights are answered from the loaded rows
 * of mdUziv.
 */
#include "uTabSpolUr.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXUdrzba.h"
#include "CipherPassphrases.h"
#include "DataSource.h"
#include "Field.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "IniFile.h"
#include "JclSimpleXMLMX.h"
#include "LogMX.h"
#include "MemTableTree.h"
#include "ProgressHookMX.h"
#include "ScopeGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "Win1250.h"
#include "uCisZaznam.h"
#include "uCryptMX.h"
#include "uSablonaDb.h"
#include "uUrClassList.h"
#include "uUrJetRoster.h"
#include "uUrServices.h"
#include "uUrSpolUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSysInfo>

#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace {

// The owner of the module. As a function-local static it is built at the first call, so it does
// not depend on the order in which other units initialise their statics. Other code gets a plain
// pointer through TabSpolUr and must not delete it.
std::unique_ptr<TTabSpolUr> &instance()
{
    static std::unique_ptr<TTabSpolUr> module;
    return module;
}

// Empty until SetIni runs and again after ResetTabSpolUr; IniAppSpol then builds the default path
// itself.
QString &iniAppSpol()
{
    static QString value;
    return value;
}

QString computerName()
{
    return QSysInfo::machineHostName();
}

// Asked of the wrapper at each call, not kept here; an empty text while no wrapper exists.
QString kodUziv()
{
    const TUrServiceWrapper *w = UrServiceWrapper();
    return w ? w->KodUziv() : QString();
}

// A closed table counts as not found. On success the table stands on the row found, which the
// callers rely on when they go on to Edit it or to load settings from it.
bool locateCi(DataSet &dataSet, const char *field, const QString &value)
{
    return dataSet.Active() && dataSet.Locate(QString::fromLatin1(field), Variant(value), loCaseInsensitive);
}

// The system user running the program.
QString systemUserName()
{
    // The effective user id decides, so a program started under changed rights reports the account
    // it acts as. An id with no entry in the system's user database gives null, and the USER
    // variable is used instead.
    if (const passwd *pw = ::getpwuid(::geteuid())) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

// Null before CreateTabSpol has registered a module and after ResetTabSpolUr, so callers that may
// run at those times have to test it.
TTabSpolUr *TabSpolUr()
{
    return instance().get();
}

TTabSpolUr &RequireTabSpolUr()
{
    MX_ASSERT_MSG(TabSpolUr() != nullptr, QStringLiteral("The shared data module must exist first"));
    return *TabSpolUr();
}

// The order matters. The wrapper holds a pointer to the module's dbServer and its hooks capture
// the module, so it has to go first; the module's own destruction follows, and the wrapper class
// is cleared last. Calling this with nothing created does no harm, as each step accepts that
// state.
void ResetTabSpolUr()
{
    if (UrServiceWrapper()) FreeUrServiceWrapper();
    instance().reset();
    SetUrServiceClass(nullptr);
    iniAppSpol().clear();
}

namespace {
TTypDB g_typDBChyby = tdNull;
}

TTypDB UrTypDBChyby()
{
    return g_typDBChyby;
}

// Kept outside the module, so it can be read while no module exists. CreateTabSpol sets it before
// the first connection opens, and ResetTabSpolUr leaves it as it is.
void SetUrTypDBChyby(TTypDB value)
{
    g_typDBChyby = value;
}

// Works without a module: until SetIni stores a path, the answer is the same file that GetAppIni
// names.
QString IniAppSpol()
{
    return iniAppSpol().isEmpty() ? GetAppDir() + QStringLiteral("ini/Tqr32App.ini") : iniAppSpol();
}

QString DirPrenosy()
{
    const QString dir = GetAppDir() + QStringLiteral("Prenosy/");
    QDir().mkpath(dir); // a folder that cannot be made shows when it is used
    return dir;
}

// ---- life cycle -------------------------------------------------------------

TTabSpolUr::TTabSpolUr()
{
    // The constructor defines tables, data sources and handlers but opens nothing; connection
    // strings and data come later in CreateTabSpol. The column names of the mdParSys tables are
    // the names of the settings, because a whole row is what gets written as text into a code
    // list's Data field.
    mdParSys_User = &CreateParSysTable(QStringLiteral("mdParSys_User"),
                                       {{"LogData_Interval", ftInteger},
                                        {"ProxyUser", ftWideString},
                                        {"ProxyPass", ftWideString},
                                        {"ColorNeaktivniText", ftWideString},
                                        {"VelikostFontGridSezn", ftInteger},
                                        {"VelikostFontGridDokl", ftInteger},
                                        {"FontNameGridSezn", ftWideString},
                                        {"FontNameGridDokl", ftWideString}});
    mdParSys_Apl = &CreateParSysTable(QStringLiteral("mdParSys_Apl"),
                                      {{"MngrHeslo", ftWideMemo},
                                       {"ProxyHost", ftWideString},
                                       {"ProxyPort", ftWideString},
                                       {"OdesilatChybyHTTP", ftBoolean},
                                       {"ZjistovatNovouVerziHTTP", ftBoolean},
                                       {"ZalohaMSJet_PriUkonceni", ftBoolean},
                                       {"ZalohaMSJet_Dir", ftWideString},
                                       {"ZalohaMSJet_PrepisovatPosledni", ftBoolean}});
    mdParSys_Comp = &CreateParSysTable(QStringLiteral("mdParSys_Comp"), {{"FileSrv_RefreshInterval", ftInteger}});

    // These are the values of a user who has no stored settings yet: OpenParSysSpol appends and
    // posts a fresh row first, and stored settings are loaded over it afterwards.
    mdParSys_User->OnNewRecord = [](DataSet &ds) {
        ds.FieldByName(QStringLiteral("LogData_Interval"))->SetAsInteger(10);
        ds.FieldByName(QStringLiteral("ColorNeaktivniText"))->SetAsString(QStringLiteral("clGray"));
        ds.FieldByName(QStringLiteral("VelikostFontGridSezn"))->SetAsInteger(8);
        ds.FieldByName(QStringLiteral("VelikostFontGridDokl"))->SetAsInteger(8);
    };
    // Here too the fresh row supplies what applies while no AplNas row is stored: the four
    // switches are on and backups go to Zaloha/ in the application folder.
    mdParSys_Apl->OnNewRecord = [](DataSet &ds) {
        ds.FieldByName(QStringLiteral("MngrHeslo"))->SetAsString(QString());
        for (const char *name : {"OdesilatChybyHTTP", "ZjistovatNovouVerziHTTP", "ZalohaMSJet_PriUkonceni",
                                 "ZalohaMSJet_PrepisovatPosledni"})
            ds.FieldByName(QString::fromLatin1(name))->SetAsBoolean(true);
        ds.FieldByName(QStringLiteral("ZalohaMSJet_Dir"))->SetAsString(GetAppDir() + QStringLiteral("Zaloha/"));
    };
    for (const char *name : {"FontNameGridSezn", "FontNameGridDokl"})
        mdParSys_User->FieldByName(QString::fromLatin1(name))->OnGetText = [](Field &f, QString &text, bool) {
            text = f.AsString();
            // Changes the shown text and not the stored value, so an empty name keeps following
            // the application's font. The cast fails in a program that runs on a plain
            // QCoreApplication, which has no such font, and the text then stays empty.
            if (text.isEmpty() && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
                text = QGuiApplication::font().family();
        };
    // A new interval is applied when the field changes, without waiting for the row to be saved.
    mdParSys_Comp->FieldByName(QStringLiteral("FileSrv_RefreshInterval"))->OnChange = [this](Field &) {
        ApplyRefreshInterval();
    };
    for (MemTable *t : {mdParSys_User, mdParSys_Apl, mdParSys_Comp}) BindParSysTable(*t);

    mdCisNas = &CreateCisTable(QStringLiteral("mdCisNas"), UrTypAgCisNasSpol);
    mdCisUzivNas = &CreateCisTable(QStringLiteral("mdCisUzivNas"), UrTypAgCisUzivNasSpol);
    mdCisPocNas = &CreateCisTable(QStringLiteral("mdCisPocNas"), UrTypAgCisPocNas);
    BindCisTable(*mdCisNas, [this](DataSet &ds) { mdCisNasAfterPost(ds); });
    BindCisTable(*mdCisUzivNas, [this](DataSet &ds) { mdCisUzivNasAfterPost(ds); });
    BindCisTable(*mdCisPocNas, [this](DataSet &ds) { mdCisPocNasAfterPost(ds); });

    mdCisTexty = &CreateCisTable(QStringLiteral("mdCisTexty"), UrTypAgCisTexty);
    mdCisTexty->AddField(QStringLiteral("_KodStr"), ftWideString, 15);
    mdCisTexty->FieldByName(QStringLiteral("_KodStr"))->SetDisplayLabel(QStringLiteral("Kód"));
    mdCisTexty->FieldByName(QStringLiteral("Nazev"))->SetDisplayLabel(QStringLiteral("Název textu"));
    mdCisTexty->FieldByName(QStringLiteral("Pozn"))->SetDisplayLabel(QStringLiteral("Řádek"));
    mdCisTexty->FieldByName(QStringLiteral("PoznText"))->SetDisplayLabel(QStringLiteral("Text. pozn."));
    mdCisTexty->FieldByName(QStringLiteral("_MaPoznText"))->SetDisplayLabel(QStringLiteral("Text. pozn."));
    // Runs for each record read. The common handler goes first, then _KodStr is derived from Kod:
    // a numeric code is padded to two digits, so 7 becomes 07 and sorts as text before 10, while a
    // code such as AB is copied unchanged.
    mdCisTexty->OnReadRecordAfter = [this](MemTable &t, Bookmark r) {
        CisReadRecordAfter(t, r);
        const QString kod = VarToStr(t.RecordValue(r, t.FieldByName(QStringLiteral("Kod"))));
        bool cislo = false;
        const int n = kod.trimmed().toInt(&cislo);
        t.SetRecordValue(r, t.FieldByName(QStringLiteral("_KodStr")), Variant(cislo ? IntToStrZero(n, 2) : kod));
    };
    mdCisTexty->BeforeDelete = [this](DataSet &ds) { CisBeforeDelete(ds); };

    mdUziv = &CreateAdoTable(QStringLiteral("mdUziv"));
    AddColumns(*mdUziv, {{"Id", ftInteger},         {"IdSkupiny", ftInteger},      {"Skupina", ftInteger},
                         {"Jmeno", ftWideString, 30}, {"Zkratka", ftWideString, 15}, {"Heslo", ftWideString, 50},
                         {"Tel", ftWideString, 50},   {"Email", ftWideString, 50},   {"Fax", ftWideString, 50},
                         {"Pozn", ftWideMemo},        {"Prava", ftWideMemo},         {"del", ftBoolean},
                         {"PravaEx", ftWideMemo},     {"_TqrBookmark", ftInteger}});
    mdUziv->SetLoadFromAdo(true);
    mdUziv->SetCommandText(QStringLiteral("SELECT * FROM Uziv"));
    mdUziv->OnReadRecordAfter = [this](MemTable &t, Bookmark r) { CisReadRecordAfter(t, r); };
    // Groups and users are rows of this one table: IdSkupiny of a row is the Id of its group's
    // row, and a nonzero Skupina marks a row as a group. FindUziv and GetPravaSkupina depend on
    // the same rule.
    mdUziv->TreeList().SetKeyFieldName(QStringLiteral("Id"));
    mdUziv->TreeList().SetRefParentFieldName(QStringLiteral("IdSkupiny"));
    mdUziv->TreeList().SetDefaultNodeExpanded(true);

    // A first assignment that makes the tables usable; CreateTabSpol may later point a class's
    // table at dbLocal instead.
    for (TAdoMD *t : {mdCisNas, mdCisUzivNas, mdCisPocNas, mdCisTexty, mdUziv}) t->SetADOConnection(&dbServer);

    DSmdUziv = &CreateDataSource(QStringLiteral("DSmdUziv"), mdUziv);
    DSmdProvozovny = &CreateDataSource(QStringLiteral("DSmdProvozovny"), nullptr);
    DSmdCisTisk = &CreateDataSource(QStringLiteral("DSmdCisTisk"), nullptr);
    DSmdParSys_Comp = &CreateDataSource(QStringLiteral("DSmdParSys_Comp"), mdParSys_Comp, 0);
    DSmdParSys_Apl = &CreateDataSource(QStringLiteral("DSmdParSys_Apl"), mdParSys_Apl, 1);
    DSmdParSys_User = &CreateDataSource(QStringLiteral("DSmdParSys_User"), mdParSys_User, 2);
    DSmdCisNas = &CreateDataSource(QStringLiteral("DSmdCisNas"), mdCisNas);
    DSmdCisUzivNas = &CreateDataSource(QStringLiteral("DSmdCisUzivNas"), mdCisUzivNas);
    DSmdCisPocNas = &CreateDataSource(QStringLiteral("DSmdCisPocNas"), mdCisPocNas);
    DSmdCisTexty = &CreateDataSource(QStringLiteral("DSmdCisTexty"), mdCisTexty);
    // The other instances hear of the shared database's changes once the outermost transaction ends.
    const auto konecTransakce = [](TAdoConnectionMX &, int level) {
        if (TUrServiceWrapper *w = UrServiceWrapper()) w->EndTransaction(level > 0, true);
    };
    // Commit and rollback are reported alike. The lambda looks the wrapper up when it runs,
    // because CreateTabSpol creates the wrapper only after the module has been constructed.
    dbServer.OnCommitTransComplete = konecTransakce;
    dbServer.OnRollbackTransComplete = konecTransakce;

    DSmdParSys_Comp->OnStateChange = [this](DataSource &s) { MarkNas(s, TUrNasSkupina::Computer); };
    DSmdParSys_Apl->OnStateChange = [this](DataSource &s) { MarkNas(s, TUrNasSkupina::Apl); };
    DSmdParSys_User->OnStateChange = [this](DataSource &s) { MarkNas(s, TUrNasSkupina::UserSpol); };
}

TTabSpolUr::~TTabSpolUr() = default;

// Only the move into editing or inserting marks a settings group as modified. While FLockEvent is
// set nothing is marked, so rows the program adds itself, such as the default row in
// OpenParSysSpol, do not look like the user's change. Where no markNasModified service is
// registered, the call has no effect.
void TTabSpolUr::MarkNas(DataSource &source, TUrNasSkupina skupina)
{
    if (FLockEvent || (source.State() != dsEdit && source.State() != dsInsert)) return;
    if (const auto &mark = UrServices().markNasModified) mark(skupina);
}

// -1 means that no wrapper exists, so there is no storage number to give.
int TTabSpolUr::CisloDbSpol() const
{
    const TUrServiceWrapper *w = UrServiceWrapper();
    return w ? w->CisloUloziste() : -1;
}

// The result points into this module and must not outlive it; the casts let a const method hand
// out connections that can be written through. FActive is a snapshot of this moment, so ask again
// after the connection has opened or closed instead of keeping an old result.
TPripojeni TTabSpolUr::GetPripojeni() const
{
    TPripojeni p;
    p.dbServer = const_cast<TAdoConnectionMX *>(&dbServer);
    p.dbLocal = const_cast<TAdoConnectionMX *>(&dbLocal);
    p.UseLocal = FUseLocal;
    p.UseUrSrv = false;
    p.TypDB = FUloziste.TypDB;
    p.Exclusive = FExclusive;
    p.ReadOnly = false;
    p.FActive = dbServer.Connected();
    return p;
}

QString TTabSpolUr::GetAppIni() const
{
    return GetAppDir() + QStringLiteral("ini/Tqr32App.ini");
}

// Maps a settings table to the place where its stored copy lives: the class of the code list and
// the Kod of the row, which is the user's code, the fixed AplNas or the computer's name. Tables
// are compared by address, and any other table raises an error. A new settings table needs its
// line here, in UlozParSysTable and in an after-post handler.
TParSysResult TTabSpolUr::GetParSysKlic(const DataSet &dataSet) const
{
    if (&dataSet == mdParSys_User) return {FCisUzivNasSpolClass, kodUziv()};
    if (&dataSet == mdParSys_Apl) return {FCisNasSpolClass, QStringLiteral("AplNas")};
    if (&dataSet == mdParSys_Comp) return {FCisPocNasClass, computerName()};
    RaiseUnexpected(QStringLiteral("GetParSysKlic ") + dataSet.Name());
}

TAdoConnectionMX *TTabSpolUr::PrefDb()
{
    RaiseUnexpected(QStringLiteral("TTabSpolUr.PrefDb"));
}

bool TTabSpolUr::VyberProvozovnu(QString &)
{
    RaiseUnexpected(QStringLiteral("VyberProvozovnu"));
}

// CreateTabSpol calls this before the shared database is opened, which is why the file comes from
// the connection string and not from an open connection.
void TTabSpolUr::KontrolaIntegrityDb()
{
    if (!IsJetWritable(GetPripojeni())) return;
    if (TUrServiceWrapper *w = UrServiceWrapper())
        w->CheckIntegritaDb(true, ToInternalPath(GetConnStrValue(dbServer.ConnectionString(), QStringLiteral("Data source"))));
}

void TTabSpolUr::KontrolaVelikostiDb()
{
    TTabZaklad::KontrolaVelikostiDb();
    SetUpravaOznamena(AplNeniVIni());
    // The lock is static, shared by all record classes, so it must be released even when the
    // structure upgrade throws; the guard sees to that on every way out.
    TZaznamClass::LockWriteLog();
    auto unlock = qScopeGuard([] { TZaznamClass::UnLockWriteLog(); });
    UpravaStrukturySpol();
}

void TTabSpolUr::SetIni(const QString &kod)
{
    // Both values become part of a file name below, where a path separator would lead into another
    // folder. They are checked before any member changes, so a refused code leaves the earlier
    // paths in place.
    CheckSafeFileNamePart(kod, QStringLiteral("Kód uživatele"));
    CheckSafeFileNamePart(computerName(), QStringLiteral("Název počítače"));
    iniAppSpol() = GetAppIni();
    // User code U1 gives ini/IniAppLoc_U1.ini, so settings of this file follow the user, while
    // those of IniAppComp follow the computer.
    FIniAppLoc = GetAppDir() + QStringLiteral("ini/") + Format(QStringLiteral("IniAppLoc_%s.ini"), {kod});
    FIniAppComp = GetAppDir() + QStringLiteral("ini/") + Format(QStringLiteral("IniAppComp_%s.ini"), {computerName()});
    FDirSablony = GetAppDir() + QStringLiteral("Sablony/");
    // Settings the program cannot read go aside before anything reads or
    // writes them: the user learns of it once, and the program goes on with
    // defaults. One that cannot be moved stays untouched (it refuses writes).
    for (const QString &ini : {iniAppSpol(), FIniAppLoc, FIniAppComp}) {
        // The try stands inside the loop, so a failure with one file still lets the others be
        // handled.
        try {
            const QString text = SetAsideUnreadableSettings(ini);
            if (!text.isEmpty()) WriteLogShownWhole(ProgramLog(), lsWarning, text);
        } catch (const Exception &e) {
            WriteLogShownWhole(ProgramLog(), lsWarning, e.message());
        }
    }
}

// Creates the wrapper and gives it what it cannot do itself: messages, rights, names of users and
// lists of connected users. The hooks capture this module and the wrapper by reference. That holds
// because they are kept in the wrapper, and ResetTabSpolUr frees the wrapper before the module.
void TTabSpolUr::CreateServiceWrapper(const TUloziste &uloziste, const QString &kod, TApl apl)
{
    CreateUrServiceWrapper(GetServiceWrapperClass().Create, apl, kod, uloziste);
    TUrServiceWrapper &w = *UrServiceWrapper();
    w.SetConnection(true, &dbServer);
    TUrServiceHooks &h = w.Hooks();
    h.ZkontrolujPristupApl = [this](const QString &prava, TApl a) { ZkontrolujPristupApl(prava, a); };
    h.UzivToJmeno = [this](const QString &k) { return KodUzivToJmeno(k); };
    h.ShowFormInfo = [](const QString &text) { UrShowInfo(text); };
    h.HideFormInfo = [] { UrHideInfo(); };
    // The shared database is repaired by the definitions of aplSpol, the application's own
    // database by those of apl. A wrong choice would compare a file with another database's
    // template.
    h.RepairOptions = [apl](bool spol) { return MoznostiOpravyDb(spol ? aplSpol : apl); };
    h.JetFileUsers = [&w](const QString &file) { return UrJetRosterUsers(w, file); };
    h.JetConnectionUsers = [&w](bool spol) {
        StringArray users;
        TAdoConnectionMX *db = w.GetConnection(spol);
        MX_ASSERT(db != nullptr);
        GetJetUsers(db, users);
        return users;
    };
    h.SqlServerUsers = [&w](const QString &database, bool spol, const QString &program) {
        StringArray users;
        GetSqlServerUsers(database, w.GetConnection(spol), users, program);
        return users;
    };
}

// Takes ownership of the module and registers it at once, so that code called from the steps below
// already finds it through TabSpolUr. The reference m is taken first because the move leaves modul
// null. If a step throws, the module stays registered, and ResetTabSpolUr has to run before
// another attempt gets past the assertion.
void TTabSpolUr::CreateTabSpol(std::unique_ptr<TTabSpolUr> modul, TUloziste &uloziste, const QString &kod,
                               int pristup, TApl apl)
{
    MX_ASSERT(modul != nullptr);
    MX_ASSERT_MSG(!instance(), QStringLiteral("TabSpolUr already exists"));
    TTabSpolUr &m = *modul;
    instance() = std::move(modul);

    // 1-2.
    const TUrServiceWrapperClass serviceClass = m.GetServiceWrapperClass();
    // Set early because UrServiceClass answers for the template's name and the structure versions,
    // which the creation and repair of the database in step 13 ask for.
    SetUrServiceClass(serviceClass.Base);
    // Off by default; the branches for local data below run only when something called in between
    // switches it on.
    m.FUseLocal = false;
    m.FPristupZaklad = pristup;
    m.NastavApl(apl);
    m.NastavTridySpol();
    SetUrTypDBChyby(uloziste.TypDB);
    // 3.
    MX_ASSERT_MSG(!uloziste.UrSrvEnabled || uloziste.TypDB == tdMSSQL,
                  QStringLiteral("Assertion failure (unit\\Urkit\\uTabSpolUr, line 452)"));
    // Stops here, before the wrapper is created or any file is touched, when the storage has no
    // connection string.
    MX_ASSERT_MSG(!uloziste.ConnectString.trimmed().isEmpty(),
                  QStringLiteral("Není zadaný ConnectionString. Opravte soubor PvrLogin.ini"));
    // 4-6.
    m.SetNazevUloziste(uloziste.Caption);
    m.FUloziste = uloziste;
    // Has to come before the log level is read, since it sets the path that IniAppSpol returns.
    m.SetIni(kod);
    if (TLogMX::exists()) {
        const int level = IniFile(IniAppSpol()).ReadInteger(QStringLiteral("debug"), QStringLiteral("Level"), 4);
        // The level comes from a file that people can edit, so it is held between lsFatal and
        // lsDebug before the cast; a missing entry counts as 4.
        TLogMX::instance().SetMinimumSeverity(TLogSeverity(std::clamp(level, int(lsFatal), int(lsDebug))));
        if (level == lsDebug) TLogMX::instance().Write(lsDebug, QStringLiteral("Debug level"));
    }
    // 7-8.
    const int cisloUloziste =
        GetStorageNumberFromTemplate(GetDatabaseName(uloziste.ConnectString, uloziste.TypDB, false), uloziste.TypDB);
    // From here on kodUziv and the hooks work. The connection handed to the wrapper is dbServer,
    // which has no connection string yet and is opened in step 13.
    m.CreateServiceWrapper(uloziste, kod, apl);
    m.SetMemoryTables();
    m.PoVytvoreniWrapperu();
    // 9.
    const std::unique_ptr<TUrClassList> classes = UrClassListOf(TZaznamClass::Instance());
    // Chooses the database for each class's memory table: dbLocal when the module uses local data
    // and the class has a local copy, otherwise dbServer. Tables already open keep the connection
    // they have.
    for (const TZaznamClass *cls : *classes) {
        auto *md = dynamic_cast<TAdoMD *>(cls->GetMemoryTable());
        if (!md || md->Active()) continue;
        md->SetADOConnection(m.FUseLocal && cls->GetLocal() ? &m.dbLocal : &m.dbServer);
    }
    // 10-12.
    m.dbServer.SetConnectionString(MakeConnectionStringSpol(uloziste, UrServiceWrapper()->NazevApl(), kod));
    m.FConnectStringLocal = QStringLiteral("?");
    UrServiceWrapper()->SetCisloUloziste(cisloUloziste);
    // 13. A storage used for the first time gets its shared database from the template.
    ZalozitDatabaziZeSablony(m.dbServer.ConnectionString(), uloziste.TypDB, aplSpol);
    // The order from here is fixed. A missing database has just been created, so the check has a
    // file to look at; the check works on the file before it is opened; and the structure upgrade
    // inside KontrolaVelikostiDb needs the open connection. The log must exist because the opening
    // with repair is handed a pointer to it.
    m.KontrolaIntegrityDb();
    MX_ASSERT_MSG(TLogMX::exists(), QStringLiteral("The log must exist before the shared database opens"));
    OpenDatabaseRepair(&m.dbServer, uloziste.TypDB, &TLogMX::instance(), MoznostiOpravyDb(aplSpol));
    KontrolaZakladuDb(&m.dbServer, uloziste.TypDB);
    m.KontrolaVelikostiDb();
    // 14.
    UrServiceWrapper()->SetKodUziv(kod);
    // 15.
    if (m.FUseLocal) {
        m.dbLocal.SetConnectionString(m.FConnectStringLocal);
        OpenDatabaseRepair(&m.dbLocal, tdMSJet, &TLogMX::instance(), MoznostiOpravyDb(aplSpol));
    }
    // 16-17.
    m.OpenParSysSpol(true);
    // The id of the last seen change is read before OpenTables loads its tables. A change written
    // in between is then loaded and later polled once more, which is harmless, whereas the
    // opposite order could miss it.
    UrServiceWrapper()->ReadIdPoslZmeny(true, m.GetPripojeni());
    UrServiceWrapper()->ReadIdRefreshe(true);
    if (m.FUseLocal) {
        UrAddUvodText(QStringLiteral("Aktualizuji lokální data..."));
        UrServiceWrapper()->AktualizujLokal(true, false, false);
    }
    // 18.
    m.OpenTables(true);
    // Runs the scroll handler once by hand, so that what depends on it starts from the row the
    // table stands on now, whether or not opening the table raised the event.
    if (m.mdUziv->AfterScroll) m.mdUziv->AfterScroll(*m.mdUziv);
    m.PoOtevreniSpol();
}

// Everything that needs the module happens before the reset: the update script's name is read from
// it, and the last seen id is written through its dbLocal connection by the wrapper. With no
// module, just the log entry and the reset remain.
void TTabSpolUr::FreeTabSpol()
{
    WriteLog(lsInfo, QStringLiteral("Program končí"));
    if (TTabSpolUr *m = TabSpolUr()) {
        const QString bat = m->FFileNameAktualizaceBat;
        if (!bat.isEmpty() && QFileInfo::exists(bat)) {
            if (const auto &run = UrServices().runUpdateScript)
                run(bat);
            else
                WriteLog(lsWarning, QStringLiteral("Aktualizační skript nebyl spuštěn: ") + bat);
        }
        // Stored so that the next run can continue from the changes already applied to the local
        // copies.
        if (m->FUseLocal && UrServiceWrapper()) UrServiceWrapper()->WriteIdPoslZmenyLocal(true, &m->dbLocal);
    }
    ResetTabSpolUr();
}

// ---- tables -------------------------------------------------------------------

void TTabSpolUr::OpenParSysSpol(bool active)
{
    for (TAdoMD *t : {mdCisNas, mdCisUzivNas, mdCisPocNas})
        if (!t->Active()) t->SetADOConnection(&dbServer);
    {
        // Each settings table gets one row of defaults here. The lock matters: without it the
        // state change would mark the group as modified, and UlozParSysTable would not hold back
        // from writing the defaults over the stored settings.
        TLockEventScope lock(*this);
        for (MemTable *t : {mdParSys_Apl, mdParSys_User, mdParSys_Comp}) {
            t->SetActive(active);
            if (active) {
                t->Append();
                t->Post();
            }
        }
    }
    // The after-post handlers return at once while the lock is set, so it has to be off before
    // they are called below. When tables are being closed, the method ends with the lock off.
    FLockEvent = false;
    for (TAdoMD *t : {mdCisNas, mdCisUzivNas, mdCisPocNas}) t->SetActive(active);
    if (!active) return;

    // Treats each loaded row as if it had just been posted. Only the AplNas row fills
    // mdParSys_Apl, but CisAfterPost runs for all of them. Each pass clears the lock before the
    // handler and sets it again at its end, also after an exception.
    for (mdCisNas->First(); !mdCisNas->Eof(); mdCisNas->Next()) {
        FLockEvent = false;
        auto relock = qScopeGuard([this] { FLockEvent = true; });
        if (CisZaznam()) WriteLog(lsError, QStringLiteral("FCisZaznam zůstal neuvolněn. ") + CisZaznam()->ClassName());
        mdCisNasAfterPost(*mdCisNas);
    }
    FLockEvent = false;
    // The lock stays set when this method returns. In CreateTabSpol it is OpenTables that clears
    // it, so event-driven saving and marking begin once the tables are open.
    auto relock = qScopeGuard([this] { FLockEvent = true; });
    // Of the user and computer lists, only the row of this user and this computer matters; where
    // there is none, the default row stays.
    if (locateCi(*mdCisUzivNas, "Kod", kodUziv())) mdCisUzivNasAfterPost(*mdCisUzivNas);
    if (locateCi(*mdCisPocNas, "Kod", computerName())) mdCisPocNasAfterPost(*mdCisPocNas);
}

void TTabSpolUr::OpenTables(bool active)
{
    const bool initializing = FInitializing;
    FInitializing = true;
    // FInitializing returns to its earlier value, so the call can be nested in a longer
    // initialisation, while FLockEvent is cleared in any case. The guard does both also when
    // opening a table throws.
    auto restore = qScopeGuard([this, initializing] {
        FInitializing = initializing;
        FLockEvent = false;
    });
    UrAddUvodText(QStringLiteral("Otevírám tabulky..."));
    FLockEvent = true;
    SetActiveCisTables(active);
    for (MemTable *t : {mdParSys_User, mdParSys_Apl, mdParSys_Comp}) {
        // At the first start the settings tables are open already, from OpenParSysSpol, and must
        // keep their row. Only a table that this very call opened is empty and gets filled.
        const bool wasActive = t->Active();
        t->SetActive(active);
        // Opened again (a reconnect): the stored values, not an empty row.
        if (active && !wasActive) {
            const TParSysResult klic = GetParSysKlic(*t);
            DataSet *cis = klic.ZaznamClass ? klic.ZaznamClass->GetMemoryTable() : nullptr;
            // Moves the code list to the stored row before loading from it. Where no class, table
            // or row is found, a row of defaults is added, so later Edit calls always have a
            // record to work on.
            if (cis && locateCi(*cis, "Kod", klic.Kod)) {
                NactiParSys(t, *klic.ZaznamClass);
            } else {
                t->Append();
                t->Post();
            }
        }
    }
    mdUziv->SetActive(active);
    if (active) {
        mdUziv->SortByFields(QStringLiteral("Jmeno"));
        mdUziv->TreeList().SetActive(true);
        // Comes last because it searches through the tree, which has to be active, and because
        // sorting before it could move the current row.
        ScrollToUziv();
    }
}

// Called after a row is posted and by hand from OpenParSysSpol. When it is the AplNas row,
// mdParSys_Apl is loaded anew, so readers of the settings see the posted values and not those from
// the start.
void TTabSpolUr::mdCisNasAfterPost(DataSet &dataSet)
{
    if (FLockEvent) return;
    if (SameText(dataSet.FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("AplNas")) && FCisNasSpolClass)
        NactiParSys(mdParSys_Apl, *FCisNasSpolClass);
    CisAfterPost(dataSet);
}

void TTabSpolUr::mdCisUzivNasAfterPost(DataSet &dataSet)
{
    if (FLockEvent) return;
    if (SameText(dataSet.FieldByName(QStringLiteral("Kod"))->AsString(), kodUziv()) && FCisUzivNasSpolClass)
        NactiParSys(mdParSys_User, *FCisUzivNasSpolClass);
    CisAfterPost(dataSet);
}

void TTabSpolUr::mdCisPocNasAfterPost(DataSet &dataSet)
{
    if (FLockEvent) return;
    if (SameText(dataSet.FieldByName(QStringLiteral("Kod"))->AsString(), computerName()) && FCisPocNasClass) {
        NactiParSys(mdParSys_Comp, *FCisPocNasClass);
        // Applied explicitly, so the new interval does not depend on the field's OnChange firing
        // while the row is loaded.
        ApplyRefreshInterval();
    }
    CisAfterPost(dataSet);
}

// Can be called at any time: without a wrapper or a settings row it does nothing, and an empty,
// zero or negative interval leaves the wrapper's current one unchanged.
void TTabSpolUr::ApplyRefreshInterval()
{
    TUrServiceWrapper *w = UrServiceWrapper();
    if (!w || !mdParSys_Comp->Active() || mdParSys_Comp->IsEmpty()) return;
    const int interval = VarToIntDef(mdParSys_Comp->FieldByName(QStringLiteral("FileSrv_RefreshInterval"))->Value(), 0);
    if (interval > 0) w->SetRefreshInterval(interval);
}

// The way back from a settings table to its stored row. Application settings go through their
// record class, while those of the user and the computer are written into the open code-list
// tables. Under the lock nothing is saved, which is how filling a table avoids a save.
void TTabSpolUr::UlozParSysTable(DataSet &table)
{
    if (FLockEvent) return;
    if (&table == mdParSys_Apl) {
        MX_ASSERT(FCisNasSpolClass != nullptr);
        UlozParSys(table, *FCisNasSpolClass, QStringLiteral("AplNas"), GetPripojeni());
    } else if (&table == mdParSys_User) {
        const TUrServiceWrapper *w = UrServiceWrapper();
        // A new row needs a name as well as a code; a user without a name is stored under the
        // code.
        UlozParSysRow(table, *mdCisUzivNas, kodUziv(), w && !w->JmenoUziv().isEmpty() ? w->JmenoUziv() : kodUziv());
    } else if (&table == mdParSys_Comp) {
        UlozParSysRow(table, *mdCisPocNas, computerName(), computerName());
    } else {
        RaiseUnexpected(QStringLiteral("UlozParSysTable ") + table.Name());
    }
}

void TTabSpolUr::UlozParSysRow(DataSet &table, TAdoMD &cis, const QString &kod, const QString &nazev)
{
    MX_ASSERT(cis.Active());
    // A user or computer without its row yet gets one, not a failed save.
    if (locateCi(cis, "Kod", kod)) {
        cis.Edit();
    } else {
        cis.Append();
        cis.FieldByName(QStringLiteral("Kod"))->SetAsString(kod);
        cis.FieldByName(QStringLiteral("Nazev"))->SetAsString(nazev);
    }
    // If writing the text or posting throws, the row is cancelled. Otherwise the shared list would
    // be left in the middle of an edit, and the next save would start from that state. After a
    // successful Post the guard does nothing.
    const auto refused = OnScopeFailure([&cis] { cis.Cancel(); });
    cis.FieldByName(QStringLiteral("Data"))->SetAsString(DataSetToStringVer1(table, true));
    cis.Post();
}

// ---- users ----------------------------------------------------------------------

Bookmark TTabSpolUr::FindUziv(const QString &kod, bool jenUzivatel) const
{
    // Goes through the stored records by bookmark and so leaves the table's current row alone,
    // which forms may be showing. Case is ignored and the first match wins. With jenUzivatel a
    // group of the same Zkratka is passed over. A closed table or an unknown code gives a null
    // bookmark, which callers have to test.
    if (!mdUziv->Active()) return {};
    const Field *zkratka = mdUziv->FieldByName(QStringLiteral("Zkratka"));
    const Field *skupina = mdUziv->FieldByName(QStringLiteral("Skupina"));
    for (int i = 0; i < mdUziv->StoredRecordCount(); ++i) {
        const Bookmark r = mdUziv->StoredRecord(i);
        if (!AnsiSameText(VarToStr(mdUziv->RecordValue(r, zkratka)), kod)) continue;
        if (jenUzivatel && VarToIntDef(mdUziv->RecordValue(r, skupina), 0) != 0) continue;
        return r;
    }
    return {};
}

QString TTabSpolUr::KodUzivToJmeno(const QString &kod) const
{
    // Groups are accepted too, and an unknown code is returned as it is, so messages still name
    // somebody.
    const Bookmark r = FindUziv(kod, false);
    return r.isNull() ? kod : VarToStr(mdUziv->RecordValue(r, mdUziv->FieldByName(QStringLiteral("Jmeno"))));
}

QString TTabSpolUr::StringArrayUzivToJmena(const StringArray &pole) const
{
    QString result;
    for (qsizetype i = 0; i < pole.size(); ++i) {
        // Three names read "A, B a C" and two read "A a B"; a single name gets no separator.
        if (i > 0) result += i == pole.size() - 1 ? QStringLiteral(" a ") : QStringLiteral(", ");
        result += KodUzivToJmeno(pole[i]);
    }
    return result;
}

QString TTabSpolUr::StringArrayUzivToJmena(const QString &kod) const
{
    return StringArrayUzivToJmena(StringArray{kod});
}

StringArray TTabSpolUr::OdrbejUziv(const StringArray &pole)
{
    StringArray result;
    for (const QString &item : pole) {
        const qsizetype i = item.indexOf(QLatin1Char('\\'));
        // U1\PC gives U1. An entry without a backslash gives an empty text instead of being
        // dropped, so the result keeps the length and positions of the input.
        result << (i < 0 ? QString() : item.left(i));
    }
    return result;
}

bool TTabSpolUr::ScrollToUziv()
{
    return mdUziv->Active() && mdUziv->TreeList().Locate(QStringLiteral("Zkratka"), Variant(kodUziv()), loCaseInsensitive);
}

void TTabSpolUr::mdUzivAfterOpen(DataSet &dataSet)
{
    // Unlike ScrollToUziv, this moves the dataset directly and does not need the tree.
    if (dataSet.Active()) dataSet.Locate(QStringLiteral("zkratka"), Variant(kodUziv()), loCaseInsensitive);
}

// Looks one level up, at the row whose Id equals the user's IdSkupiny, and returns its rights
// field. The result is empty for a user without a group, for a missing group row and for an Id
// that belongs to a user; MaPristup then takes the user's own value.
QString TTabSpolUr::GetPravaSkupina(Bookmark recUziv, const QString &fieldName) const
{
    if (recUziv.isNull()) return QString();
    const int idSkupiny = VarToIntDef(mdUziv->RecordValue(recUziv, mdUziv->FieldByName(QStringLiteral("IdSkupiny"))), 0);
    if (idSkupiny <= 0) return QString();
    const Field *id = mdUziv->FieldByName(QStringLiteral("Id"));
    const Field *skupina = mdUziv->FieldByName(QStringLiteral("Skupina"));
    for (int i = 0; i < mdUziv->StoredRecordCount(); ++i) {
        const Bookmark r = mdUziv->StoredRecord(i);
        if (VarToIntDef(mdUziv->RecordValue(r, id), 0) != idSkupiny) continue;
        if (VarToIntDef(mdUziv->RecordValue(r, skupina), 0) == 0) return QString();
        return VarToStr(mdUziv->RecordValue(r, mdUziv->FieldByName(fieldName)));
    }
    return QString();
}

// ---- rights ----------------------------------------------------------------------

TPravoEx TTabSpolUr::GetPravoEx(std::unique_ptr<TJclSimpleXMLMX> &xml, const QString &pravaExStr, int pristup,
                                TApl apl) const
{
    TPravoEx pravoEx;
    // Avoids the cost of parsing when there is no text, or when this right cannot have a time
    // limit at all.
    if (pravaExStr.isEmpty() || !TPravoClass::GetPravo(pristup).MaCasoveOmezeni) return pravoEx;
    // Parsed at the first right that needs it and kept in the caller's pointer for the following
    // ones. The pointer must therefore be used with the same pravaExStr throughout, since a
    // different text would not be read.
    if (!xml) {
        xml = std::make_unique<TJclSimpleXMLMX>();
        xml->LoadFromString(pravaExStr);
    }
    const int i = TPravoClass::IndexOfPravoEx(xml->Root(), apl, pristup);
    if (i >= 0) PravoExLoadFromXml(pravoEx, xml->Root().Items().Item(i));
    return pravoEx;
}

// Grants access only when all the listed rights are allowed; the first refusal decides the result.
// pravoEx returns the details of the last right whose text check passed. An unknown user gets
// prNe, while an empty list gives prOK to a known one.
TPristup TTabSpolUr::MaPristup(const IntegerArray &pristupy, TApl apl, TDateTime datumCas, const QString &effKodUziv,
                               TPravoEx &pravoEx)
{
    pravoEx = TPravoEx();
    const QString kod = effKodUziv.isEmpty() ? kodUziv() : effKodUziv;
    const Bookmark r = FindUziv(kod, true);
    if (r.isNull()) return prNe;
    const auto text = [&](const char *name) {
        // The group's text replaces the user's own when it is not empty; the two are never merged.
        // Only the part for the given application is returned.
        QString value = GetPravaSkupina(r, QString::fromLatin1(name));
        if (value.isEmpty()) value = VarToStr(mdUziv->RecordValue(r, mdUziv->FieldByName(QString::fromLatin1(name))));
        return GetAplPrava(value, apl);
    };
    const QString prava = text("Prava");
    // Without a date the time limits are not read, so just the plain rights text matters.
    const QString pravaEx = datumCas > 0 ? text("PravaEx") : QString();

    TPristup result = prOK;
    std::unique_ptr<TJclSimpleXMLMX> xml;
    for (int pristup : pristupy) {
        if (result != prOK) break;
        if (!PravoVTextuPovoleno(prava, pristup)) {
            result = prNe;
            break;
        }
        pravoEx = GetPravoEx(xml, pravaEx, pristup, apl == aplNull ? GetApl() : apl);
        if (!CasoveOmezeniPlati(pravoEx.CasoveOmezeni, datumCas)) result = prCasVyprsel;
    }
    // A right given by SetPristupDocasne turns a refusal or an expired time into prOK, but only
    // for the signed-in user and only when it is the first in the list.
    if (result != prOK && kod == kodUziv() && !pristupy.isEmpty() && FDocasnyPristup.contains(pristupy.first()))
        result = prOK;
    return result;
}

TPristup TTabSpolUr::MaPristup(const IntegerArray &pristupy, TApl apl, TDateTime datumCas, const QString &effKodUziv)
{
    TPravoEx pravoEx;
    return MaPristup(pristupy, apl, datumCas, effKodUziv, pravoEx);
}

void TTabSpolUr::ZkontrolujPristupApl(const QString &prava, TApl apl) const
{
    // Judges the rights text passed in and not the rows of mdUziv, because the wrapper calls it
    // through a hook with a text of its own. FPristupZaklad is set in CreateTabSpol before the
    // wrapper exists.
    if (PravoVTextuPovoleno(GetAplPrava(prava, apl), FPristupZaklad)) return;
    RaiseError(Format(QStringLiteral("K aplikaci \"%s\" nemáte potřebné oprávnění."), {AplNazev(apl)}), MB_ICONWARNING);
}

void TTabSpolUr::SetPristupDocasne(int pristup)
{
    // Held in memory only, without duplicates; MaPristup consults the list.
    if (!FDocasnyPristup.contains(pristup)) FDocasnyPristup.append(pristup);
}

void TTabSpolUr::VynulujMngrHeslo(const QString &defaultHeslo)
{
    NastavMngrHeslo(defaultHeslo);
    UrMsgBox(Format(QStringLiteral("Manažerské heslo bylo nastaveno na výchozí hodnotu, která je \"%s\".\r\nDoporučujeme "
                                   "manažerské heslo co nejdříve změnit."),
                    {defaultHeslo}),
             MB_ICONINFORMATION);
}

// ---- premises and exclusivity ---------------------------------------------------------

bool TTabSpolUr::JeCentrala(int acProv) const
{
    // A negative number stands for the premises of the current storage. Premises 0 and 1 both
    // count as the centre, so with cProv 3 a call with -1 answers false.
    const int prov = acProv < 0 ? FUloziste.cProv : acProv;
    return prov == 0 || prov == 1;
}

void TTabSpolUr::CheckPobocka() const
{
    if (!JeCentrala(-1)) RaiseError(QStringLiteral("Přístup k této evidenci je možný pouze na centrále."), MB_ICONWARNING);
}

bool TTabSpolUr::CheckExclusive(bool connectionExclusivity, int cDB, TApl apl, bool meToo, bool raiseError,
                                bool prevodKodUziv)
{
    TUrServiceWrapper *w = UrServiceWrapper();
    MX_ASSERT(w != nullptr);
    // connectionExclusivity decides who counts: users connected to the database, or otherwise
    // users logged in to the application. The own name used below differs in the same way.
    StringArray seznam;
    if (connectionExclusivity)
        w->GetConnectedUsers(apl == aplSpol, seznam, cDB, false);
    else
        w->GetLoggedInUsers(apl, seznam, cDB);
    // Without meToo a single entry is taken to be the caller. With meToo even that one entry
    // blocks the operation.
    if (seznam.isEmpty() || (seznam.size() == 1 && !meToo)) return true;

    if (!meToo) {
        const QString vlastni = connectionExclusivity ? w->GetDbUserName() : w->KodUziv();
        for (qsizetype i = 0; i < seznam.size(); ++i)
            if (AnsiSameText(seznam[i].trimmed(), vlastni)) {
                // Removes one entry only. With U1, U1 and U2 listed for user U1, the message names
                // U1 and U2, because the second U1 is another running session.
                seznam.removeAt(i);
                break;
            }
    }
    const QString jmena = connectionExclusivity || !prevodKodUziv ? seznam.join(QStringLiteral(", "))
                                                                  : StringArrayUzivToJmena(seznam);
    UrMsgBox(Format(QStringLiteral("<b>Prováděná operace vyžaduje výhradní přístup otevření aplikace.</b><br>Ukončete "
                                   "program u následujících uživatelů:<br><br>") +
                        CRLF + QStringLiteral("%s."),
                    {jmena}),
             MB_ICONINFORMATION);
    // Abort leaves by an exception, so false is returned only to callers that did not ask for
    // raising.
    if (raiseError) Abort();
    return false;
}

// ---- proxy ------------------------------------------------------------------------------

namespace {
// A password stored before it was enciphered is used as it stands.
QString decipherProxyPass(const QString &stored)
{
    if (stored.isEmpty()) return stored;
    // Strict decoding fails on a character foreign to Base64, where the default options would skip
    // it. A text that fails, or decodes to nothing, is returned as stored.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return stored;
    return DecryptStr(stored, CipherPassphrase(TCipherPassphrase::ProxyPassword));
}
} // namespace

// Puts the proxy together from two places: host and port belong to the application, name and
// password to the user. A part whose table is closed or has no row stays empty, so the call also
// works before the settings are open.
TProxyNas TTabSpolUr::GetProxy() const
{
    TProxyNas proxy;
    if (mdParSys_Apl->Active() && !mdParSys_Apl->IsEmpty()) {
        proxy.ProxyHost = mdParSys_Apl->FieldByName(QStringLiteral("ProxyHost"))->AsString();
        proxy.ProxyPort = mdParSys_Apl->FieldByName(QStringLiteral("ProxyPort"))->AsString();
    }
    if (mdParSys_User->Active() && !mdParSys_User->IsEmpty()) {
        proxy.ProxyUser = mdParSys_User->FieldByName(QStringLiteral("ProxyUser"))->AsString();
        proxy.ProxyPass = decipherProxyPass(mdParSys_User->FieldByName(QStringLiteral("ProxyPass"))->AsString());
    }
    return proxy;
}

// True means that proxyNas can be used; without a system proxy it is emptied and means a direct
// connection. False comes when no host is stored and the user may not be asked or cancels the
// dialog, and then nothing is saved.
bool TTabSpolUr::GetProxyNas(bool dotazNaProxy, TProxyNas &proxyNas)
{
    if (!IsSystemProxy()) {
        proxyNas = TProxyNas();
        return true;
    }
    proxyNas = GetProxy();
    if (!proxyNas.ProxyHost.isEmpty()) return true;
    if (!dotazNaProxy || !EditProxyNas(proxyNas)) return false;
    // Both Edit calls need the one row that OpenParSysSpol or OpenTables puts into the settings
    // tables.
    mdParSys_Apl->Edit();
    mdParSys_Apl->FieldByName(QStringLiteral("ProxyHost"))->SetAsString(proxyNas.ProxyHost);
    mdParSys_Apl->FieldByName(QStringLiteral("ProxyPort"))->SetAsString(proxyNas.ProxyPort);
    mdParSys_Apl->Post();
    mdParSys_User->Edit();
    mdParSys_User->FieldByName(QStringLiteral("ProxyUser"))->SetAsString(proxyNas.ProxyUser);
    // Never stored in clear.
    mdParSys_User->FieldByName(QStringLiteral("ProxyPass"))
        ->SetAsString(proxyNas.ProxyPass.isEmpty()
                          ? QString()
                          : EncryptStr(proxyNas.ProxyPass, CipherPassphrase(TCipherPassphrase::ProxyPassword)));
    mdParSys_User->Post();
    return true;
}

// ---- progress window ---------------------------------------------------------------------

void TTabSpolUr::ProgressBarSetMax(int value, const QString &gbLabel, const QString &formCaption, bool showStorno)
{
    FfProgressBar = CreateProgressMX(value, gbLabel, formCaption.isEmpty() ? QStringLiteral("Čekejte prosím") : formCaption,
                                     showStorno);
    // The counters belong to the window just created. Without the reset, ProgressBarStep would
    // measure a given position from where the previous window ended.
    FProgressMax = value;
    FProgressPosition = 0;
}

void TTabSpolUr::ProgressBarClose()
{
    FProgressMax = 0;
    FProgressPosition = 0;
    FfProgressBar.reset();
}

bool TTabSpolUr::ProgressBarStep(bool abort, const QString &caption, int position)
{
    // Without a window the answer is to go on, so code that reports progress also works when
    // nobody opened one.
    if (!FfProgressBar) return true;
    if (!caption.isEmpty()) FfProgressBar->SetText(caption);
    // The window only steps on: a position is reached by the steps up to it.
    const int kroky = position != 0 ? std::max(position - FProgressPosition, 0) : 1;
    bool pokracovat = true;
    // From position 3 a call with position 5 makes two steps; position 0 means a single step on.
    // The loop ends early once Step reports that the user cancelled.
    for (int i = 0; i < kroky && pokracovat; ++i) pokracovat = FfProgressBar->Step();
    // A position not ahead of the last one needs no advance, but one Step is still made, because
    // its result is what tells of a cancel.
    if (kroky == 0) pokracovat = FfProgressBar->Step();
    FProgressPosition = position != 0 ? position : FProgressPosition + 1;
    // A cancel either leaves by Abort or is returned as false, which the caller then has to check.
    if (!pokracovat && abort) Abort();
    return pokracovat;
}

bool TTabSpolUr::ProgressBarVisible() const
{
    return FfProgressBar != nullptr;
}

// ---- other ------------------------------------------------------------------------------

QString TTabSpolUr::GetUserInfoSifruj(TApl apl, const QString &nazevProcesu) const
{
    const TLongVersion v = GetAppLongVersion();
    const TUrServiceWrapper *w = UrServiceWrapper();
    // The meaning of each line lies in its position, so the empty texts must stay: dropping one
    // would shift all the lines after it.
    const QStringList radky{AplKod(apl),
                            systemUserName(),
                            QString(), // no domain of the user on this system
                            QString(), // no registered organisation
                            nazevProcesu,
                            Format(QStringLiteral("%d.%d.%d.%d"), {int(v.major()), int(v.minor()), int(v.release()),
                                                                    int(v.build())}),
                            w ? w->NazevApl() : QString()};
    // The trip through Windows-1250 leaves only characters which that code page has, before the
    // text is encrypted. The cipher text is then written in hexadecimal, two digits a byte, so the
    // result holds nothing but digits and letters.
    const QString sifra = EncryptStr(FromWin1250(ToWin1250(radky.join(CRLF))),
                                     CipherPassphrase(TCipherPassphrase::UpdateRequest));
    return QString::fromLatin1(StrToHex(sifra.toLatin1()));
}

QString TTabSpolUr::GetDirExport() const
{
    const QString dir = FIniAppLoc.isEmpty()
                            ? QString()
                            : IniFile(FIniAppLoc).ReadString(QStringLiteral("Dir"), QStringLiteral("DirExport"), QString());
    // Falls back to DirPrenosy, which also creates its folder, when SetIni has not run, nothing is
    // stored or the stored folder no longer exists. The path is converted for this test only; the
    // caller gets the text as it was stored.
    if (dir.isEmpty() || !QFileInfo(ToInternalPath(dir)).isDir()) return DirPrenosy();
    return dir;
}

void TTabSpolUr::SetDirExport(const QString &value)
{
    // Before SetIni has set the file's path there is nowhere to write, and the value is dropped
    // silently.
    if (FIniAppLoc.isEmpty()) return;
    IniFile(FIniAppLoc).WriteString(QStringLiteral("Dir"), QStringLiteral("DirExport"), value);
}
