#pragma once
// The product's data module: the framework's module over the product
// database with the product's tables and answers (TPvrModul). One instance
// per run, made by the start-up after the shared module; it is TabUr() and
// TabPvr() while it exists. Freeing it ends the framework module's life,
// which makes the exit backup when the user chose it.

#include "uPvrModul.h"
#include "uTabUr.h"

class TTabPvr : public TTabUr {
public:
    TTabPvr();
    ~TTabPvr() override;

    TPvrModul &Pvr() { return m_pvr; }
    const TPvrModul &Pvr() const { return m_pvr; }

    // --- Overrides of the framework ---
    QString GetKlicPrvniSpusteni() const override { return TPvrModul::KlicPrvniSpusteni(); }
    void SetActiveCisTables(bool active) override;
    bool ProvedUpravuStruktury(int acVer, int cVerDb, TDuvodUpravyStruktury duvod, bool po, TTypDB typDB,
                               const TUloziste &uloziste, TAdoConnectionMX *connection) override;
    TApl GetApl() const override { return aplPelvar; }
    void NastavTridy() override;
    void NastavPametoveTabulky() override;
    void UpravaStruktury(TDuvodUpravyStruktury duvod) override;
    QString DefaultMngrHeslo() const override { return TPvrModul::DefaultMngrHeslo(); }
    QString DefaultMngrHesloMisto() const override { return TPvrModul::DefaultMngrHesloMisto(); }
    void GenerujZadostOZmenuMngrHesla() override {}
    TAdrRec GetAdrRec() const override { return m_pvr.GetAdrRec(); }
    QString GetIC() const override { return m_pvr.GetIC(); }
    QString GetDIC() const override { return m_pvr.GetDIC(); }
    QString GetMena(Variant &aMena) const override { return TPvrModul::GetMena(aMena); }
    using TTabUr::GetMena;
    bool PridelovatCisloPredem() const override { return TPvrModul::PridelovatCisloPredem(); }
    // Every operation is allowed: the program has no per-user rights of its own.
    void PristupUr(int, const QString & = QString(), int = 0, TDateTime = 0, bool = false, const QString & = QString(),
                   bool = true, bool = true) override
    {
    }
    int GetCisloVerDB() const override { return TPvrModul::GetCisloVerDB(); }

private:
    TAdoMD *m_cisNas = nullptr;
    TAdoMD *m_cisUzivNas = nullptr;
    TAdoMD *m_cisRady = nullptr;
    TPvrModul m_pvr;
};

// The product's data module while it exists; null otherwise.
TTabPvr *TabPvr();
