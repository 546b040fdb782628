#pragma once
// The data module of the shared database of a storage: the users and their
// rights, the settings shared by the applications (per application, per
// user and per computer, each a one-row parameter table stored in a
// code-list row), the multi-user coordinator, the progress window of long
// operations, and the start and end of a run.
//
// The start-up makes the product's module and hands it to CreateTabSpol,
// which runs the steps of the start in their order and makes it the global
// TabSpolUr(); FreeTabSpol ends the run. The product's module supplies the
// abstract operations (its classes, coordinator and shared upgrade).

#include "Colors.h"
#include "DateTime.h"
#include "dbUtilsMX.h"
#include "SynaUtilsMX.h"
#include "uPravaUtils.h"
#include "uTabZaklad.h"
#include "uUrDialogServices.h"
#include "uUrServiceWrapper.h"

#include <functional>
#include <memory>

class DataSource;
class TJclSimpleXMLMX;
class TProgressMX;

// The coordinator class of the product: its class-level answers (database
// names) and the factory of its instance.
struct TUrServiceWrapperClass {
    const TUrServiceBase *Base = nullptr;
    TUrServiceWrapperFactory Create;
};

// A change notice of a row of the shared module's code lists.
using TAktualizaceEvent = std::function<void(TSQLOperation typOp, const TZaznamClass *trida, int idRec)>;

// Code-list kinds of the shared database's settings rows and texts; kind 1
// is the structure version.
constexpr int UrTypAgCisNasSpol = 2;
constexpr int UrTypAgCisUzivNasSpol = 3;
constexpr int UrTypAgCisPocNas = 4;
constexpr int UrTypAgCisTexty = 5;

class TTabSpolUr : public TTabZaklad {
public:
    TTabSpolUr();
    ~TTabSpolUr() override;

    // Components. The parameter tables have the framework's columns; the
    // code-list tables and the users table are bound to the product's
    // classes by SetMemoryTables.
    MemTable *mdParSys_User = nullptr;
    MemTable *mdParSys_Apl = nullptr;
    MemTable *mdParSys_Comp = nullptr;
    TAdoMD *mdCisNas = nullptr;
    TAdoMD *mdCisUzivNas = nullptr;
    TAdoMD *mdCisPocNas = nullptr;
    TAdoMD *mdCisTexty = nullptr;
    TAdoMD *mdUziv = nullptr;
    DataSource *DSmdUziv = nullptr;
    DataSource *DSmdProvozovny = nullptr;
    DataSource *DSmdCisTisk = nullptr;
    DataSource *DSmdParSys_Comp = nullptr;
    DataSource *DSmdParSys_Apl = nullptr;
    DataSource *DSmdParSys_User = nullptr;
    DataSource *DSmdCisNas = nullptr;
    DataSource *DSmdCisUzivNas = nullptr;
    DataSource *DSmdCisPocNas = nullptr;
    DataSource *DSmdCisTexty = nullptr;

    bool CanConnectDb() const { return FCanConnectDb; }
    void SetCanConnectDb(bool value) { FCanConnectDb = value; }
    bool UseLocal() const { return FUseLocal; }
    const QString &DirSablony() const { return FDirSablony; }
    const QString &ConnectStringLocal() const { return FConnectStringLocal; }
    const QString &FileNameAktualizaceBat() const { return FFileNameAktualizaceBat; }
    // Set by the program update once it verified the script.
    void SetFileNameAktualizaceBat(const QString &value) { FFileNameAktualizaceBat = value; }
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool value) { FExclusive = value; }
    const TZaznamClass *ProvozovnaClass() const { return FProvozovnaClass; }
    const TZaznamClass *UzivClass() const { return FUzivClass; }
    const TCisZaznamClass *CisNasSpolClass() const { return FCisNasSpolClass; }
    const TCisZaznamClass *CisUzivNasSpolClass() const { return FCisUzivNasSpolClass; }
    const TCisZaznamClass *CisPocNasClass() const { return FCisPocNasClass; }
    int PristupZaklad() const { return FPristupZaklad; }
    const TUloziste &Uloziste() const { return FUloziste; }
    const QString &IniAppLoc() const { return FIniAppLoc; }
    const QString &IniAppComp() const { return FIniAppComp; }
    TColor ColorNeaktivniText() const { return GetColorNeaktivniText(); }
    // The storage number.
    int CisloDbSpol() const;
    // The word for a database in report variables.
    QString PojmenovaniDatabaze = QStringLiteral("Databáze");
    TAktualizaceEvent OnExternalAktualizujData;

    // --- Overrides of the base ---
    TPripojeni GetPripojeni() const override;
    QString GetKlicPrvniSpusteni() const override { return QStringLiteral("ByloPrvniSpusteni"); }
    TAdoMD *GetmdCisRady() const override { return nullptr; }
    bool SmiUpravovatStrukturu() const override { return JeCentrala(-1); }
    QString GetAppIni() const override;
    TParSysResult GetParSysKlic(const DataSet &dataSet) const override;
    void KontrolaIntegrityDb() override;
    void KontrolaVelikostiDb() override;
    void OpenTables(bool active) override;
    TApl GetApl() const override { return aplSpol; }
    TAdoConnectionMX *PrefDb() override;
    void UlozParSysTable(DataSet &table) override;

    // --- Operations of the shared module ---
    virtual TColor GetColorNeaktivniText() const { return TColor(0x808080); }
    virtual void NastavTridySpol() = 0;
    virtual void NastavApl(TApl apl) = 0;
    virtual void CreateServiceWrapper(const TUloziste &uloziste, const QString &kodUziv, TApl apl);
    virtual void PoVytvoreniWrapperu() {}
    virtual TUrServiceWrapperClass GetServiceWrapperClass() const = 0;
    // The shared database's upgrade (UpravaStrukturyDB with its version);
    // reports and swallows every error but the silent abort.
    virtual void UpravaStrukturySpol() = 0;
    virtual void PoOtevreniSpol() {}
    // The stored manager-password hash of an application; storing a new one.
    virtual QString MngrHeslo(TApl apl) = 0;
    virtual void NastavMngrHeslo(const QString &hesloPlain) = 0;
    // Premises are not chosen in this program.
    virtual bool VyberProvozovnu(QString &cislo);
    virtual bool MaReplikace() const { return false; }
    virtual TAdoMD *GetmdCisEmailUcet() const { return nullptr; }
    virtual TAdoMD *GetmdCisSMSUcet() const { return nullptr; }
    // Binds the code-list classes and the users class to their tables.
    virtual void SetMemoryTables() = 0;
    virtual void OnAktualizujData(TSQLOperation typOp, const TZaznamClass *trida, int idRec) = 0;
    virtual void ProgressBarSetMax(int value, const QString &gbLabel, const QString &formCaption, bool showStorno);
    virtual void ProgressBarClose();
    // One step on (or to position when not 0); false when the user cancelled
    // (with abort the silent abort instead).
    virtual bool ProgressBarStep(bool abort, const QString &caption = QString(), int position = 0);
    virtual bool ProgressBarVisible() const;
    virtual QString GetKodEmailUcet() const { return QString(); }
    virtual QString GetKodSmsUcet() const { return QString(); }

    // The start of a run; every error leaves it (and ends the start).
    static void CreateTabSpol(std::unique_ptr<TTabSpolUr> modul, TUloziste &uloziste, const QString &kodUziv,
                              int pristup, TApl apl);
    // The end of a run: the coordinator releases the user's lock file.
    static void FreeTabSpol();

    // --- Users ---
    // The name of a user code; the code itself when unknown.
    QString KodUzivToJmeno(const QString &kodUziv) const;
    // "Jan, Eva a Petr".
    QString StringArrayUzivToJmena(const StringArray &pole) const;
    QString StringArrayUzivToJmena(const QString &kod) const;
    // Of each item the part before its first "\" (empty without one).
    static StringArray OdrbejUziv(const StringArray &pole);
    bool ScrollToUziv();
    void mdUzivAfterOpen(DataSet &dataSet);
    // The group's value of the field when the user row's group is a group row.
    QString GetPravaSkupina(Bookmark recUziv, const QString &fieldName) const;

    // --- Rights ---
    // pristupy: a right first, then its ancestors. An empty user code is the current user.
    TPristup MaPristup(const IntegerArray &pristupy, TApl apl, TDateTime datumCas, const QString &effKodUziv,
                       TPravoEx &pravoEx);
    TPristup MaPristup(const IntegerArray &pristupy, TApl apl, TDateTime datumCas, const QString &effKodUziv);
    // The time-limited grant of a right; xml keeps the parsed document for a caller's loop.
    TPravoEx GetPravoEx(std::unique_ptr<TJclSimpleXMLMX> &xml, const QString &pravaExStr, int pristup, TApl apl) const;
    void ZkontrolujPristupApl(const QString &prava, TApl apl) const;
    void SetPristupDocasne(int pristup);
    void VynulujMngrHeslo(const QString &defaultHeslo);

    // --- Premises ---
    int cProv() const { return FUloziste.cProv; }
    // acProv below 0: the profile's; 0 and 1 are the head office.
    bool JeCentrala(int acProv = -1) const;
    void CheckPobocka() const;
    bool IsExclusive() const { return false; }

    // Whether nobody else works with the database (connectionExclusivity) or
    // the application; otherwise the message naming the others, then the
    // silent abort (raiseError) or false.
    bool CheckExclusive(bool connectionExclusivity, int cDB, TApl apl, bool meToo, bool raiseError,
                        bool prevodKodUziv);

    // --- Proxy ---
    TProxyNas GetProxy() const;
    bool GetProxyNas(bool dotazNaProxy, TProxyNas &proxyNas);

    // --- Other ---
    void SetIni(const QString &kodUziv);
    // The user-information block of the update request, enciphered, as hex digits.
    QString GetUserInfoSifruj(TApl apl, const QString &nazevProcesu) const;
    QString GetDirExport() const;
    void SetDirExport(const QString &value);
    void OpenParSysSpol(bool active);

    // Handlers of the settings rows' tables.
    void mdCisNasAfterPost(DataSet &dataSet);
    void mdCisUzivNasAfterPost(DataSet &dataSet);
    void mdCisPocNasAfterPost(DataSet &dataSet);

protected:
    const TZaznamClass *FProvozovnaClass = nullptr;
    const TZaznamClass *FUzivClass = nullptr;
    const TCisZaznamClass *FCisNasSpolClass = nullptr;
    const TCisZaznamClass *FCisUzivNasSpolClass = nullptr;
    const TCisZaznamClass *FCisPocNasClass = nullptr;
    int FPristupZaklad = 0;

private:
    // The settings row of a user code or computer name; appended when missing.
    void UlozParSysRow(DataSet &table, TAdoMD &cis, const QString &kod, const QString &nazev);
    // The users table's row of a code (groups skipped when jenUzivatel).
    Bookmark FindUziv(const QString &kod, bool jenUzivatel) const;
    void ApplyRefreshInterval();
    void MarkNas(DataSource &source, TUrNasSkupina skupina);

    std::unique_ptr<TProgressMX> FfProgressBar;
    int FProgressMax = 0;
    int FProgressPosition = 0;
    bool FCanConnectDb = false;
    bool FUseLocal = false;
    QString FDirSablony;
    QString FConnectStringLocal;
    QString FFileNameAktualizaceBat;
    bool FExclusive = false;
    IntegerArray FDocasnyPristup;
    TUloziste FUloziste;
    QString FIniAppLoc;
    QString FIniAppComp;
};

// The instance while a run has one.
TTabSpolUr *TabSpolUr();
// The instance, which the caller requires to exist (an assertion otherwise).
TTabSpolUr &RequireTabSpolUr();
// Frees the instance and the coordinator without the end-of-run steps (tests).
void ResetTabSpolUr();
// The dialect of the storage, sent with error reports.
TTypDB UrTypDBChyby();
void SetUrTypDBChyby(TTypDB value);
// The program folder's "Prenosy/", created when missing.
QString DirPrenosy();
