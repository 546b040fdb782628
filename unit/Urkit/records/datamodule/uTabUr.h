#pragma once
// The framework's data module of the application's own database (the
// product derives its module from it; one instance per run, TabUr()). It
// opens the product database of the storage profile and the database
// number, runs the integrity, size, free-space and structure checks, binds
// and opens the memory tables of the registered record classes and the
// system-parameter tables, answers the coordinator's refresh message and
// applies other instances' changes (the change-log poll), logs transaction
// timings at the debug level, offers the access checks, and when it is freed
// makes the exit backup. The shared data module must exist first.
//
// The product's module places its memory tables and links them to the data
// sources below before Init; PripojParSys takes them from there and binds
// the code-list and parameter-table handlers (a product handler that differs
// is set again in NastavPametoveTabulky).
//
// Freeing: Destroy runs the end of the module's life (tables closed, the
// database closed, the exit backup), which needs the product's module whole:
// the product's destructor calls it. Left out, the destructor only closes
// the connections and releases the module's hooks.

#include "DateTime.h"
#include "Variant.h"
#include "dbUtilsMX.h"
#include "uClassMX.h"
#include "uPravaUtils.h"
#include "uTabZaklad.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class DataSource;
class QKeyEvent;
class TAdoMD;
class TLogTrans;
class TUrAppEvents;
class TUrMessageEvent;
class TUrShellServices;
class TZaznamBase;
class TZaznamMemberList;

// Texts the module shows.
extern const QString UrTextNelzeSePrihlasit;
extern const QString UrTextMaloMista;

class TTabUr : public TTabZaklad {
public:
    TTabUr();
    ~TTabUr() override;

    // --- Components ---
    DataSource *DSmdParSys_User = nullptr;  // per-user settings
    DataSource *DSmdCisSpecial = nullptr;   // saved filters
    DataSource *DSmdParSys_Lokal = nullptr; // the agenda's settings
    DataSource *DSmdParSys_Prog = nullptr;  // the program's settings
    DataSource *DSmdCisRady = nullptr;
    DataSource *DSmdCisUzivNas = nullptr;
    DataSource *DSmdCisNasProg = nullptr;
    DataSource *DSmdCisNas = nullptr;
    DataSource *DSmdParSys_NasAg = nullptr;
    // The application's events (the coordinator's messages among them).
    TUrAppEvents &ApplicationEvents1() const { return *FApplicationEvents; }

    // The tables behind the data sources (null where the product places none).
    DataSet *mdParSys_NasAg = nullptr;
    DataSet *mdParSys_Prog = nullptr;
    DataSet *mdParSys_Lokal = nullptr;
    DataSet *mdParSys_User = nullptr;
    TAdoMD *mdCisNas = nullptr;
    TAdoMD *mdCisNasProg = nullptr;
    TAdoMD *mdCisUzivNas = nullptr;
    TAdoMD *mdCisRady = nullptr;
    TAdoMD *mdCisProtokolNas = nullptr;

    // --- Properties ---
    TZaznamMemberList *AktivniZaznamy() const { return FAktivniZaznamy.get(); }
    bool CanConnectDb() const { return FCanConnectDb; }
    bool LockApplicationEvents() const { return FLockApplicationEvents; }
    // While locked the application's events are ignored; a refresh message
    // that came meanwhile is posted again when the lock ends.
    void SetLockApplicationEvents(bool value);
    const QString &GetIniApp() const { return IniApp; }
    const TZaznamClass *ZaznamDPHClass() const { return FZaznamDPHClass; }
    const TZaznamClass *CisUlozisteClass() const { return FCisUlozisteClass; }
    const TZaznamClass *CisRadaClass() const { return FCisRadaClass; }
    const TZaznamClass *PripojenyDokClass() const { return FPripojenyDokClass; }
    const TZaznamClass *CisFiltrClass() const { return FCisFiltrClass; }
    // The code-list classes of the settings rows, the program's settings row
    // (none in this program), the per-user settings rows and the user-field
    // definitions; NastavTridy sets them.
    const TCisZaznamClass *CisNasClass() const { return FCisNasClass; }
    const TCisZaznamClass *CisNasProgClass() const { return FCisNasProgClass; }
    const TCisZaznamClass *CisUzivNasClass() const { return FCisUzivNasClass; }
    const TCisZaznamClass *CisVolnePoziceClass() const { return FCisVolnePoziceClass; }
    bool UkoncitSeZalohou() const { return FUkoncitSeZalohou; }
    void SetUkoncitSeZalohou(bool value) { FUkoncitSeZalohou = value; }
    int CisloDb() const { return FCisloDb; }
    QString TiskExportDir() const { return GetTiskExportDir(); }

    // --- Overrides of the base ---
    TPripojeni GetPripojeni() const override { return FPripojeni; }
    TAdoMD *GetmdCisRady() const override { return mdCisRady; }
    QString GetAppIni() const override;
    TParSysResult GetParSysKlic(const DataSet &dataSet) const override;
    void KontrolaIntegrityDb() override;
    void KontrolaVelikostiDb() override;
    void OpenTables(bool active) override;
    void UlozParSysTable(DataSet &table) override;
    // Demands the manager password: returns when it was given, raises otherwise.
    void MngrPristup(bool rovnouZeptat) override;

    // --- Hooks and operations of the module ---
    virtual void PoOtevreniDb() {}
    virtual void PoOtevreniTabulek() {}
    virtual void PoKontroleDb() {}
    virtual void SetCisloDb(int value);
    // After the agenda's settings row was reloaded by a change notice.
    virtual void PoNacteniLokal() {}
    virtual void NactiIniApp();
    // The product's class references.
    virtual void NastavTridy() {}
    // The product binds its memory tables to their record classes and loads
    // the parameter tables (OpenParSys).
    virtual void NastavPametoveTabulky() {}
    virtual void PoOpenTables(bool) {}
    virtual void PoNastaveniTabulek() {}
    virtual void NastavPripojeniMD();
    virtual void SetridCisTabulky();
    virtual void GetConnectStrings(QString &server, QString &local) const;
    // The product's upgrade: UpravaStrukturyDB with its expected version.
    virtual void UpravaStruktury(TDuvodUpravyStruktury duvod) = 0;
    virtual void PripojParSys();
    virtual QString GetTiskExportDir() const;
    virtual void SetTiskExportDir(const QString &value);
    // Opens the database numbered acDb; the start-up passes false and true.
    virtual void Init(int acDb, bool aExkluzivne, bool aApplicationStarting);
    virtual void OpenDb();
    virtual void CloseDb(bool aForce);
    // The manager password a new installation starts with, a setting of the
    // product; empty when it sets none.
    virtual QString DefaultMngrHeslo() const = 0;
    // Where that setting is kept, for the message that no manager password
    // is in force; empty when the product names no place.
    virtual QString DefaultMngrHesloMisto() const { return {}; }
    // Prepares a request to change a forgotten manager password.
    virtual void GenerujZadostOZmenuMngrHesla() = 0;
    virtual TNasVyhledatText GetNasVyhledatText() const { return {}; }
    virtual TAdrRec GetAdrRec() const = 0;
    virtual QString GetIC() const = 0;
    virtual QString GetDIC() const = 0;
    // The agenda's currency.
    virtual QString GetMena(Variant &aMena) const = 0;
    QString GetMena() const;
    virtual bool LokalniOptions() const { return true; }
    virtual bool PridelovatCisloPredem() const { return false; }
    // The interactive access check: returns when the operation may go on,
    // raises the silent abort (or an error) when it may not.
    virtual void PristupUr(int pristup, const QString &effKodUziv = QString(), int prNull = 0, TDateTime datumCas = 0,
                           bool aDocasnyPristup = false, const QString &btnCaptionKonec = QString(),
                           bool povolitMngrHeslo = true, bool povolitJinou = true);
    // Change notices of settings rows changed by another instance.
    virtual void OnAktualizujData(TSQLOperation typOp, const TZaznamClass *trida, int idRec);
    // The memo field holding the classes' central notification settings; none here.
    virtual Field *GetFieldUpznNasCentral() const { return nullptr; }
    virtual int GetCisloVerDB() const = 0;
    // Megabytes free for the user on the disk of the folder.
    virtual qint64 VolneMistoMB(const QString &dir) const;

    // The end of the module's life (see the header comment); runs once.
    void Destroy();

    // --- Folders (created when missing) ---
    static QString DirZaloha();
    static QString DirEmailPriloha();
    // The backup folder of the system setting "ZalohaMSJet_Dir", trimmed;
    // empty without the shared data module or with no folder set.
    static QString AdresarZalohyNastaveni();
    // Makes the backup folder when it is the program's own (the default of
    // a new installation) and missing; any other folder is left as it is,
    // for the backup to refuse when it is missing. Empty when done; otherwise
    // why the folder could not be made, in Czech, naming it.
    static QString PripravitAdresarZalohy(const QString &dir);
    // Makes the exit backup now, at the exit question, so that a failure is
    // told while the user can still go back: empty when the backup is made
    // and tested whole (then the end of the module's life makes it again
    // only when the database changed since), else why not.
    QString ZalohaPredUkoncenim();

    // --- Settings rows and parameter tables ---
    Field *ParSysUr(TTypParSys typParSys, const QString &key) const;
    void OpenParSys(bool active);
    void OpenCisUzivNas();
    void Cancel_Tbls();
    void VynulujCisRady();

    // --- Rights ---
    QString GetPravoStr(int pravo) const;
    int GetPravoRodic(int pravo) const;
    // The right first, then its ancestors; the names from the top down joined by " - ".
    void RightChain(int pravo, QString &pravaStr, IntegerArray &pristupy) const;
    TPristup MaPristup(int pristup, TApl apl = aplNull, const QString &effKodUziv = QString(), TDateTime datumCas = 0);
    TPristup MaPristup(int pristup, QString &pravaStr, TPravoEx &pravoEx, TApl apl = aplNull,
                       const QString &effKodUziv = QString(), TDateTime datumCas = 0);
    // Another person's user code, after their password was checked.
    QString PrihlaseniJineOsoby();

    // --- Other ---
    TDateTime GetDatumPosledniZalohy() const;
    DataSource *GetDSmdCisSpecial() const { return DSmdCisSpecial; }
    void mdCisUlozisteReadRecordAfter(MemTable &table, Bookmark record);
    // The coordinator's messages; what the dispatcher calls.
    void OnUrMessage(const TUrMessageEvent &message);
    bool OnShortCut(const QKeyEvent &key);

    // Handlers of the settings tables.
    void mdCisNasAfterPost(DataSet &dataSet);
    void mdCisNasProgAfterPost(DataSet &dataSet);
    void mdCisNasProgNewRecord(DataSet &dataSet);
    void mdCisUzivNasAfterPost(DataSet &dataSet);
    void mdCisRadyNewRecord(DataSet &dataSet);
    void mdCisRadyBeforeDelete(DataSet &dataSet);

protected:
    void SetPripojeniAktivni(bool value) { ::SetPripojeniAktivni(FPripojeni, value); }

    const TZaznamClass *FZaznamDPHClass = nullptr;
    const TZaznamClass *FCisUlozisteClass = nullptr;
    const TZaznamClass *FCisRadaClass = nullptr;
    const TZaznamClass *FPripojenyDokClass = nullptr;
    const TZaznamClass *FCisFiltrClass = nullptr;
    const TCisZaznamClass *FCisNasClass = nullptr;
    const TCisZaznamClass *FCisNasProgClass = nullptr;
    const TCisZaznamClass *FCisUzivNasClass = nullptr;
    const TCisZaznamClass *FCisVolnePoziceClass = nullptr;
    QString IniApp;

private:
    void InstallHooks();
    void RemoveHooks();
    // The guarded checks of OpenDb; false when one failed (reported). A
    // database that cannot be opened at all (EDatabazeNelzeOtevrit) is not
    // reported here: it leaves OpenDb and ends the start.
    bool RunGuarded(const std::function<void()> &checks);
    void ShowLastBackupFailure();
    void ZalohaPriUkonceni();
    // The backup into the folder of the system settings; the archive's name.
    QString ZalohaDoNastavenehoAdresare();
    // The size, time and inode of the product and the shared database file.
    QString StavZalohovanychSouboru() const;
    void OnBeginTrans(TAdoConnectionMX &db, int level);
    void OnEndTrans(TAdoConnectionMX &db, bool commit);
    void MarkNas(DataSource &source, int skupina);
    void ReloadParSysRow(DataSet *table, const TCisZaznamClass *cls);
    // What the end of the module's life does without virtual calls.
    void Release();

    std::unique_ptr<TUrAppEvents> FApplicationEvents;
    std::unique_ptr<TZaznamMemberList> FAktivniZaznamy;
    std::unique_ptr<TLogTrans> FLogTrans;
    bool FCanConnectDb = false;
    bool FLockApplicationEvents = false;
    // Refresh messages ignored while the events were locked, by database (shared: 1).
    std::array<bool, 2> FOdlozenyRefresh{};
    TPripojeni FPripojeni;
    bool FUkoncitSeZalohou = false;
    // StavZalohovanychSouboru when the exit question's backup was made; empty without one.
    QString FStavPriZalozePredUkoncenim;
    int FCisloDb = 0;
    bool FDestroyed = false;
};

// The instance while one exists.
TTabUr *TabUr();

// A record an open form (or a record print) holds: made as
// TZaznamClass::Create makes it, owned by the caller, and a member of the
// module's list of active records, which it leaves when it is freed; so the
// change-log poll marks it when another instance changes or deletes its row.
// Without a module it is a member of no list.
std::unique_ptr<TZaznamBase> VytvoritAktivniZaznam(const TZaznamClass &cls, const TPripojeni &pripojeni,
                                                   DataSet *dataSet = nullptr);
// The module's active records as the administrator's listing shows them:
// each record's name and Id; empty without a module.
std::vector<std::pair<QString, int>> AktivniZaznamySeznam();

// How a failed password attempt is slowed down (milliseconds to wait);
// tests put a recorder in place of the wait.
using TUrHesloCekani = std::function<void(int ms)>;
void SetUrHesloCekani(TUrHesloCekani cekani);
// Whether a password matches a stored salted hash; an empty stored hash
// never matches.
bool UrHesloPlati(const QString &storedHash, const QString &heslo);
