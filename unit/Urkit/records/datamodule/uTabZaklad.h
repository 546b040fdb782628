#pragma once
// The common base of the framework's data modules: the shared database's
// (TTabSpolUr) and the application's (TTabUr). A data module holds the
// connections and the memory tables, and gives both
// - the edit cycle of code-list memory tables: every edit of a row goes
//   through a record of the registered class, which locks the row for other
//   instances, validates it and saves it;
// - system-parameter tables: one-row memory tables stored as "ver1" text in
//   the "Data" of a code-list row, with their locking and saving;
// - the number-series table's columns, validation and filter;
// - the structure-version protocol through which the application plugs its
//   database upgrade into the start-up, and the size warnings.
//
// LockEvent is the module's one re-entrancy guard: while it is set the
// module itself writes into its tables, and every handler here does nothing.

#include "AdoDbMX.h"
#include "DataSet.h"
#include "uClassMX.h"
#include "uUrPripojeni.h"
#include "uUrSpol.h"

#include <QString>
#include <initializer_list>
#include <memory>
#include <vector>

class DataSource;
class Field;
class MemTable;
class TAdoMD;
class TCisZaznam;
class TCisZaznamClass;
class TStdZaznamBaseClass;
class TZaznamClass;

// A column of a memory table a module makes; a text without a size holds 255 characters.
struct TUrColumn {
    const char *Name;
    TFieldType Type;
    int Size = 0;
};
// Adds the columns to a closed dataset.
void AddColumns(DataSet &dataSet, std::initializer_list<TUrColumn> columns);

// The code-list class and code of the row that stores a parameter table.
struct TParSysResult {
    const TCisZaznamClass *ZaznamClass = nullptr;
    QString Kod;
};

// The database is newer than the program and the user asked for an update.
class EUrAktualizaceApl : public EUrError {
public:
    EUrAktualizaceApl() : EUrError(QString(), MB_ICONWARNING) {}
    QString className() const override { return QStringLiteral("EUrAktualizaceApl"); }
};

// Cleared by the program update before it closes the main window: the exit
// then asks nothing and offers neither the backup nor the log.
bool NormalniUkonceni();
void SetNormalniUkonceni(bool value);
// Whether the notice of a structure upgrade was shown in this run.
bool UpravaOznamena();
void SetUpravaOznamena(bool value);
// The shared settings file ("ini/Tqr32App.ini"), set when the shared data
// module starts (defined with it, uTabSpolUr.cpp).
QString IniAppSpol();
// The application's name as the coordinator knows it, else the built-in one.
QString UrNazevApl(TApl apl);

// Texts of the structure protocol and the size warnings.
extern const QString UrTextNovejsiFormat;
extern const QString UrTextZakazanaUprava;
extern const QString UrTextUpravaStruktury;
extern const QString UrTextVelikostDb;
// The size of a local database file above which the size warning shows.
constexpr int UrJetLimitMB = 2048;
constexpr int UrJetVarovaniMB = 1638;

class TTabZaklad {
public:
    TTabZaklad();
    virtual ~TTabZaklad();
    TTabZaklad(const TTabZaklad &) = delete;
    TTabZaklad &operator=(const TTabZaklad &) = delete;

    // The connection to the database of the storage profile, and to a local database.
    TAdoConnectionMX dbServer;
    TAdoConnectionMX dbLocal;

    TCisZaznam *CisZaznam() const { return FCisZaznam.get(); }
    bool IgnoreEditMode() const { return FIgnoreEditMode; }
    void SetIgnoreEditMode(bool value) { FIgnoreEditMode = value; }
    bool LockEvent() const { return FLockEvent; }
    void SetLockEvent(bool value) { FLockEvent = value; }
    bool LockKontrolaCis() const { return FLockKontrolaCis; }
    void SetLockKontrolaCis(bool value) { FLockKontrolaCis = value; }
    bool GlobalDontSendRefresh() const { return FGlobalDontSendRefresh; }
    void SetGlobalDontSendRefresh(bool value) { FGlobalDontSendRefresh = value; }
    bool Initializing() const { return FInitializing; }
    bool ApplicationStarting() const { return FApplicationStarting; }
    const QString &NazevUloziste() const { return FNazevUloziste; }
    const QString &NazevDatabase() const { return FNazevDatabase; }
    const TTypTabAg &FilterCisRady() const { return FFilterCisRady; }
    int FilterTypCisRady() const { return FFilterTypCisRady; }
    int FilterKodPoklCisRady() const { return FFilterKodPoklCisRady; }

    // --- Operations the modules define ---
    virtual TPripojeni GetPripojeni() const = 0;
    // The key under which the application's first start is recorded.
    virtual QString GetKlicPrvniSpusteni() const = 0;
    virtual void ZapisPrvniSpusteni();
    // Opens (the classes opened at start) or closes the code-list tables of this module.
    virtual void SetActiveCisTables(bool active);
    // After a new code-list row got its defaults.
    virtual void NewRecordCis(DataSet &) {}
    // The application's upgrade steps: from the database's version (-1 for
    // a new database) to the expected one, in the phase while the database
    // is held (po false) and after it; true when the version row is to be written.
    virtual bool ProvedUpravuStruktury(int acVer, int cVerDb, TDuvodUpravyStruktury duvod, bool po, TTypDB typDB,
                                       const TUloziste &uloziste, TAdoConnectionMX *connection) = 0;
    virtual TAdoMD *GetmdCisRady() const = 0;
    // Whether this workstation may change the database structure.
    virtual bool SmiUpravovatStrukturu() const { return true; }
    virtual QString GetAppIni() const = 0;
    virtual TParSysResult GetParSysKlic(const DataSet &dataSet) const = 0;
    // Before the connection opens.
    virtual void KontrolaIntegrityDb() {}
    virtual void KontrolaVelikostiDb();
    virtual void OpenTables(bool active) = 0;
    virtual TApl GetApl() const = 0;
    virtual TAdoConnectionMX *PrefDb();
    // Stores a parameter table after its post; the base stores it through
    // UlozParSys with the row GetParSysKlic names.
    virtual void UlozParSysTable(DataSet &table);
    // Demands the manager password (the structure upgrade of a read-only
    // database); returns when given, raises otherwise. Supplied by the
    // application's data module.
    virtual void MngrPristup(bool rovnouZeptat);

    // The program folder's "dfm/", "sestavy/", "tmp/", "ini/".
    static QString DirDfm();
    static QString DirSestavy();
    static QString DirTmp();
    static QString DirIni();

    // Settings screens bracket their direct edits of memory tables with these.
    void BeginEditNas();
    void EndEditNas();
    int GetBookmarkId();
    // The structure version of a database: the "Kod" of its code-list row of
    // that kind; -1 when there is none.
    static int GetcVerDb(int typAg, TAdoConnectionMX *connection);
    // A local database just opened must be one of the program's: its
    // code-list table, which every database has from its template, is there.
    // An empty file, or one of another program, raises EDatabazeNelzeOtevrit
    // naming the file, before anything reads it.
    static void KontrolaZakladuDb(TAdoConnectionMX *connection, TTypDB typDB);
    // The rights text of an application in "abbreviation=rights" pairs
    // joined by ";"; aplNull means this module's application.
    QString GetAplPrava(const QString &strPrava, TApl apl = aplNull) const;
    // The pairs with this module's application set to aplPrava.
    QString SetAplPrava(const QString &strPrava, const QString &aplPrava) const;
    // The application was not yet started on this workstation.
    bool AplNeniVIni() const;
    // Raises the lock conflict naming its holder when another instance holds the row.
    void CanLockTable(DataSet &dataSet, int id);
    // Re-opens a connection in place with the module's tables.
    void Reconnect(TAdoConnectionMX &connection);
    // An integer code shown zero-padded.
    static void mdCisKodIntGetText(Field &sender, QString &text, bool displayText, int pocetZnaku);
    // The structure-version protocol (see the source).
    void UpravaStrukturyDB(int acVer, int typAgCis, int cDB, const TPripojeni &pripojeni, const QString &dbPass,
                           TDuvodUpravyStruktury duvod);
    // The number-series table's filter; one that is set must be cleared first.
    void SetFilterCisRady(const TTypTabAg &filter, int filterTyp, int filterKodPokl, const IntegerArray &poleId,
                          const IntegerArray &poleZakazanaId);
    void SetFilterCisRady(const TStdZaznamBaseClass &cls, int filterTyp, int filterKodPokl,
                          const IntegerArray &poleId, const IntegerArray &poleZakazanaId);
    void ClearFilterCisRady();

    // --- Memory tables ---
    // A code-list memory table over "Cis" rows of a kind: the columns of the
    // table, the memory marks "_del", "_TqrBookmark" and the calculated
    // "_MaPoznText"; with cisRady also the six series settings. Owned by the module.
    TAdoMD &CreateCisTable(const QString &name, int typAg, bool cisRady = false);
    // An empty memory table owned by the module.
    TAdoMD &CreateAdoTable(const QString &name);
    // A one-row parameter table with the columns given; owned by the module.
    MemTable &CreateParSysTable(const QString &name, std::initializer_list<TUrColumn> columns);
    DataSource &CreateDataSource(const QString &name, DataSet *dataSet, int tag = 0);
    // Whether the dataset is one of this module's.
    bool OwnsDataSet(const DataSet *dataSet) const;

    // Binds the code-list handlers; afterPost replaces the code-list after-post
    // (a derived module's, which ends by calling CisAfterPost).
    void BindCisTable(TAdoMD &table, DataSetNotifyEvent afterPost = {});
    void BindCisRadyTable(TAdoMD &table, DataSetNotifyEvent afterPost = {});
    void BindParSysTable(DataSet &table);

    // Code-list handlers.
    void CisBeforeInsertRady(DataSet &dataSet);
    void CisAfterInsert(DataSet &dataSet);
    void CisNewRecord(DataSet &dataSet);
    void CisBeforeEdit(DataSet &dataSet);
    void CisBeforePost(DataSet &dataSet);
    void CisAfterPost(DataSet &dataSet);
    void CisAfterCancel(DataSet &dataSet);
    void CisBeforeDelete(DataSet &dataSet);
    void CisReadRecordAfter(MemTable &table, Bookmark record);
    void CisCalcFields(DataSet &dataSet);
    // Number-series handlers.
    void CisRadyReadRecordAfter(MemTable &table, Bookmark record);
    void CisRadyBeforePost(DataSet &dataSet);
    void CisRadyFilterRecord(DataSet &dataSet, bool &accept);

    // --- System-parameter tables ---
    // Loads the table from the "Data" of the current row of the class's memory table.
    void NactiParSys(DataSet *table, const TCisZaznamClass &cls);
    void ParSysBeforeEdit(DataSet &table);
    void ParSysAfterPost(DataSet &table);
    void ParSysAfterCancel(DataSet &table);
    void OdemkniParSys(DataSet &table);
    // Stores the table as the row kod of the class's memory table (and database).
    void UlozParSys(DataSet &table, const TCisZaznamClass &cls, const QString &kod, const TPripojeni &pripojeni);

protected:
    // The module's memory tables in the order they were made.
    std::vector<DataSet *> ModuleTables() const;
    // The edit record of a code-list row, locked when asked.
    void CreateCisZaznam(DataSet &dataSet, bool lock);
    void FreeCisZaznam();
    // The row's lock, when the coordinator runs.
    static void LockRow(const TZaznamClass &cls, int id);
    static void UnlockRow(const TZaznamClass &cls, int id);
    // The code-list class registered for the table, or a programming error.
    static const TCisZaznamClass &CisClassOf(const DataSet &dataSet);

    // The size warning of a local database file.
    void KontrolaVelikostiJet(const QString &fileName);
    void KontrolaVelikostiSql();

    void SetNazevUloziste(const QString &value) { FNazevUloziste = value; }
    void SetInitializing(bool value) { FInitializing = value; }
    void SetApplicationStarting(bool value) { FApplicationStarting = value; }

    int BookmarkId = 0;
    std::unique_ptr<TCisZaznam> FCisZaznam;
    TTypTabAg FFilterCisRady;
    int FFilterTypCisRady = 0;
    int FFilterKodPoklCisRady = 0;
    IntegerArray FFilterIdCisRady;
    IntegerArray FFilterZakazanaIdCisRady;
    bool FExistujeSpecifickaPokladna = false;
    bool FGlobalDontSendRefresh = false;
    bool FIgnoreEditMode = false;
    bool FLockEvent = false;
    bool FLockKontrolaCis = false;
    bool FInitializing = false;
    bool FApplicationStarting = false;
    QString FNazevUloziste;
    QString FNazevDatabase;

private:
    bool CisRadyPassesFilter(DataSet &dataSet, bool withKodPokl) const;

    // Declared after the connections: the tables go first.
    std::vector<std::unique_ptr<DataSet>> FTables;
    std::vector<std::unique_ptr<DataSource>> FDataSources;
};

// LockEvent set for a scope and restored to its former value at its end.
class TLockEventScope {
public:
    explicit TLockEventScope(TTabZaklad &modul, bool value = true) : m_modul(modul), m_old(modul.LockEvent())
    {
        modul.SetLockEvent(value);
    }
    ~TLockEventScope() { m_modul.SetLockEvent(m_old); }
    TLockEventScope(const TLockEventScope &) = delete;
    TLockEventScope &operator=(const TLockEventScope &) = delete;

private:
    TTabZaklad &m_modul;
    bool m_old;
};

// The file size of a local database in whole megabytes; 0 when it cannot be read.
int JetFileSizeMB(const QString &fileName);
