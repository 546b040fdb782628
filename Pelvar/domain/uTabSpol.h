#pragma once
// The product's shared data module: the framework's module of the shared
// database with the product's names, record classes, coordinator, the
// shared database's upgrade and the manager password.

#include "uTabSpolUr.h"
#include "uUpravaStrukturySpol.h"

// The product's and the maker's names.
extern const QString NazevProduktuPvr; // "Pelvar"
extern const QString NazevVyrobcePvr;  // "Morvex s.r.o."


class TTabSpol : public TTabSpolUr {
public:
    TTabSpol();

    // The start of a run: the framework's steps with the product's module;
    // every error leaves no module behind.
    static void CreateTabSpol(TUloziste &uloziste, const QString &kodUziv, TApl apl, int pristup);
    static void FreeTabSpol();
    // Points the default storage profile's database ("connect_1", key
    // "connect", its "Data source") at the program folder's "Data/" with the
    // file-name template "%0:s_01%1:s.mdb".
    static void ZmenitAdresarMDB(const QString &iniLogin);

    // The maker's address for error reports (a setting).
    static QString EmailChyby();

    // --- Overrides ---
    bool ProvedUpravuStruktury(int acVer, int cVerDb, TDuvodUpravyStruktury duvod, bool po, TTypDB typDB,
                               const TUloziste &uloziste, TAdoConnectionMX *connection) override;
    void NastavTridySpol() override;
    void NastavApl(TApl) override {}
    void CreateServiceWrapper(const TUloziste &uloziste, const QString &kodUziv, TApl apl) override;
    TUrServiceWrapperClass GetServiceWrapperClass() const override;
    // Reports its errors (but the silent abort) and lets the start go on.
    void UpravaStrukturySpol() override;
    // The salted hash in the application settings; empty for no password.
    QString MngrHeslo(TApl apl) override;
    void NastavMngrHeslo(const QString &hesloPlain) override;
    void SetMemoryTables() override;
    void OnAktualizujData(TSQLOperation typOp, const TZaznamClass *trida, int idRec) override;
};

// The product's shared module while a run has one.
TTabSpol *TabSpol();


