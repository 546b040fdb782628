#pragma once
// The framework's shared declarations: application and table identities,
// access kinds, lock behaviour, rounding enumerations, register records and
// the framework's error classes.

#include "SysUtilsMX.h"
#include "uClassMX.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TAdoConnectionMX;

enum TApl : uint8_t {
    aplNull = 0, apl1 = 1, apl2 = 2, apl3 = 3, apl4 = 4, apl5 = 5,
    aplPelvar = 6, apl7 = 7, aplSpol = 8, apl9 = 9
};
constexpr int AplCount = 10;

// Per-application tables; the entries of other applications are empty.
QString AplKod(TApl apl);        // names the application INI file and update files
QString AplZkratka(TApl apl);    // lock and counter file names, rights keys
QString AplNazev(TApl apl);      // display name

struct TTypTabAg {
    TApl Apl = aplNull;
    int32_t TypTab = 0;
    int32_t TypAg = 0;
    friend bool operator==(const TTypTabAg &, const TTypTabAg &) = default;
};

class SimpleXmlElem;

// Apl * 1 000 000 + TypTab * 1000 + TypAg.
int TypTabAgToInt(const TTypTabAg &t);
TTypTabAg IntToTypTabAg(int n);
QString TypTabAgToStr(const TTypTabAg &t);
void ClearTypTabAg(TTypTabAg &t);
bool IsNullTypTabAg(const TTypTabAg &t);
TTypTabAg MakeTypTabAg(TApl apl, int typTab, int typAg);
// parts: 1 Apl, 2 TypTab, 4 TypAg; no bit set compares nothing.
bool SameTypTabAgParts(const TTypTabAg &a, const TTypTabAg &b, int parts);
TTypTabAg TypTabAgFromXml(const SimpleXmlElem &elem);
void TypTabAgToXml(SimpleXmlElem &elem, const TTypTabAg &t);

struct TTypTabAgIdRec {
    TTypTabAg TypTabAg;
    int IdRec = 0;
    int Data = 0;
};
using TTypTabAgIdRecArray = std::vector<TTypTabAgIdRec>;
// Data is not compared.
bool SameTypTabAgIdRec(const TTypTabAgIdRec &a, const TTypTabAgIdRec &b);
TTypTabAgIdRec MakeTypTabAgIdRec(const TTypTabAg &t, int idRec, int data = 0);

// A lock of the multi-user coordinator; the id -1 stands for the whole table.
struct TUrServiceLocks {
    TTypTabAg TypTabAg;
    IntegerArray Records;
};
using TUrServiceLocksArray = std::vector<TUrServiceLocks>;
TUrServiceLocks MakeServiceLock(const TTypTabAg &t, const IntegerArray &records);
QString ServiceLockToStr(const TUrServiceLocks &lock);
bool ServiceLockCovers(const TUrServiceLocks &lock, const TTypTabAg &t, int idRec);
bool ServiceLocksOverlap(const TUrServiceLocks &a, const TUrServiceLocks &b);

enum TTypPristupu : uint8_t {
    tpNull, tpSezn, tpNovy, tpOprava, tpHromadnaOprava, tpOpravaCisla, tpDelete, tpStorno, tpLimitUziv, tpTisk
};

enum TLockBehavior : uint8_t { lbError, lbIgnore, lbWait };

enum TZpusobZaok : uint8_t {
    zzaokNull, zzaokHaler, zzaokPetiHaler, zzaokDesetnik, zzaokPadesatnik, zzaokKoruna, zzaokDesetiKoruna
};
enum TTypZaok : uint8_t { tzaokNull, tzaokAritmeticky, tzaokNahoru, tzaokDolu };

enum TTypEvidence : uint8_t { teNull, teCis, teSezn, teSeznModal, teShow };

struct TEvidence {
    int IdEvidence = 0;
    int SkupinaEvidence = 0;
    QString Nazev;
    int ImageIndex = 0;
    bool Enabled = false;
    QString DuvodZnepristupneni;
    TTypEvidence TypEvidence = teNull;
    int IdEvidenceMaster = 0;
    QString Hint;
};
using TEvidenceArray = std::vector<TEvidence>;

struct TPodEvidence {
    int IdEvidence = 0;
    QString Nazev;
    QString KodFiltru;
};
using TPodEvidenceArray = std::vector<TPodEvidence>;

enum TZeme : uint8_t { zNull, zCZ, zSK, zPL };
enum TTypParSys : uint8_t { tpsNull, tpsProg, tpsLokal, tpsUser, tpsNasAg };
enum TFormUrEditFlag : uint8_t { faefEditMode, faefReadOnly, faefNeptatSeNaCiselnouRadu };
enum TDuvodUpravyStruktury : uint8_t { dusNull, dusStartAplikace, dusImportMDB, dusKopieMDB };

struct TICCP {
    QString IC;
    QString CP;
};

TEvidence FindEvidence(int idEvidence, const TEvidenceArray &evidences);
// The sub-register list stored as XML text.
void LoadPodEvidenceXml(const QString &xml, TPodEvidenceArray &items);
QString SavePodEvidenceXml(const TPodEvidenceArray &items);

QString ZemeText(TZeme zeme);
// The value whose text equals the given one without regard to case; zNull when none.
TZeme StrToZeme(const QString &text);

// A storage profile: where the databases are and how to reach them.
struct TUloziste {
    QString IniSection;
    QString IniFile;
    TTypDB TypDB = tdNull;
    QString ConnectString;
    QString UserName;
    QString Password; // clear text in memory only
    QString Caption;
    QString LockDirOverride;
    bool UrSrvEnabled = false;
    QString UrSrvIP;
    int UrSrvPort = -1;
    int UrSrvReconnectInterval = 60;
    int PrvniSpusteniUloziste = -1;
    int cProv = 1;
    bool EnableReplikace = false;
    bool AutoRefresh = true;
    bool DetailMultiThread = false;
    bool ZakazatUpravuStruktury = false;
    TZeme Zeme = zCZ;
};

// Where a database keeps its structure version, and how its tables show it.
struct TUrVerzeStruktury {
    // The kind (TypAg) of the code-list row whose Kod is the version; 0: the
    // application keeps none.
    int TypAg = 0;
    // The version a database's tables show: the latest one whose tables and
    // columns it has, with every version before it (0 where not even the
    // first one's). Versions that changed only data show as the one before.
    std::function<int(TTypDB typDB, TAdoConnectionMX *db)> VerzeDleStruktury;
    // The structure versions a database of the application may be at,
    // oldest first; the last is the program's (its template's).
    std::vector<int> Verze;
    // Turns a database made from the template into the template of the
    // older version `verze`, as that version's program made new databases.
    std::function<void(int verze, TTypDB typDB, TAdoConnectionMX *db)> SablonaVerze;
    // The structure steps of the versions after `od` up to `doVerze`, each
    // as the upgrade runs it.
    std::function<void(int od, int doVerze, TTypDB typDB, TAdoConnectionMX *db)> KrokyStruktury;
};

// Gives each application its database name; the shared data module installs
// the product's service class at start-up.
class TUrServiceBase {
public:
    virtual ~TUrServiceBase() = default;
    // The framework's universal password, a setting (see SetUnivHeslo).
    virtual QString UnivHeslo() const;
    // Assertion failure for an application without a database name.
    virtual QString GetAplDatabase(TApl apl) const;
    // The structure version of the application's database; none in the base.
    virtual TUrVerzeStruktury GetAplVerzeStruktury(TApl apl) const;
};
void SetUnivHeslo(const QString &value);
const TUrServiceBase &UrServiceClass();
// Null restores the base class.
void SetUrServiceClass(const TUrServiceBase *service);

QString MakeDatabaseName(TApl apl, int storageNumber, int dbNumber);
QString MakeDatabaseNameSpol(int storageNumber);
QString MakeConnectionString(const TUloziste &uloziste, TApl apl, int dbNumber);
// The shared database's string: the template with an empty database number;
// on SQL Server the application name and the user as the workstation follow.
QString MakeConnectionStringSpol(const TUloziste &uloziste, const QString &nazevApl, const QString &kodUziv);
int GetStorageNumberFromTemplate(const QString &databaseName, TTypDB typDB);
QString GetDatabaseFileName(const QString &connectionString, TTypDB typDB);
QString GetDatabaseDir(const QString &connectionString);
void AddDefaultDataDir(QString &connectionString);
QString JetConnectionString(const QString &fileName, const QString &password);
QString GetLockDir(const TUloziste &uloziste);
int GetStorageNumber(const TUloziste &uloziste);

// User codes and computer names become parts of file names: refuse anything
// that could leave the folder or is not a plain name.
bool IsSafeFileNamePart(const QString &text);
// EUrError naming what was checked when the text is not safe.
void CheckSafeFileNamePart(const QString &text, const QString &what);

// The framework's user-facing error and the lock conflict.
class EUrError : public EErrorMX {
public:
    using EErrorMX::EErrorMX;
    QString className() const override { return QStringLiteral("EUrError"); }
};

class EUrTableLocked : public EUrError {
public:
    using EUrError::EUrError;
    QString className() const override { return QStringLiteral("EUrTableLocked"); }
};
