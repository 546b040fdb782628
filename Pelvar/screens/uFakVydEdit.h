#pragma once
// The editor of an issued invoice. A monthly plant's invoice carries the
// month's quantities itself (the production frame); an invoice of a plant
// billed over a longer period sums the production months attached to it
// (chosen when it is made, marked with its number when it is saved); an
// invoice without months is a text invoice. Prices, VAT and amounts follow
// every change of the quantities, prices and dates.

#include "DataSource.h"
#include "MemTable.h"
#include "uDPHStore.h"
#include "uPrednastaveniVyroby.h"
#include "uPvrEditZaklad.h"
#include "uPvrClass.h"

#include <optional>

class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBMemo;
class DBNumberEdit;
class QGroupBox;
class QLabel;
class QTableWidget;
class QTabWidget;
class TDBEditCisRada;
class TDBEls;
class TDBGridMX;
class TfrmVyroba;

class TfFakVydEdit : public TfPvrEditZaklad {
public:
    explicit TfFakVydEdit(TFormUrEditFlags flags, QWidget *parent = nullptr);
    ~TfFakVydEdit() override;

    void PrednastavitKodVyrobny(const QString &kod) { FPrednastavenKodVyrobny = kod; }
    // The billing-entry wizard's values of the next new invoice.
    void Prednastavit(const TPrednastaveniVyroby &prednastaveni)
    {
        FPrednastavenKodVyrobny = prednastaveni.KodVyrobny;
        FPrednastaveni = prednastaveni;
    }
    // The user answered "Zavřít" to the question about missing production: no invoice is made.
    bool ZadnaVyroba() const { return FZadnaVyroba; }
    TTypFaktury TypFaktury() const;
    const TDPH &DPH() const { return FDPH; }
    TfrmVyroba *Frame() const { return frmVyroba; }

    // Recomputes the amounts from the quantities, prices and VAT settings.
    void Prepocet();

    bool DataSave(bool neptatSe, bool aValidateData) override;
    bool ValidateData(bool zobrazitInfoWarn) override;
    void Init() override;
    void AfterInit() override;
    void NewDataToMD(bool neptatSeNaCisRadu, int typCisRady) override;
    void TableToMD() override;
    QString ClassName() const override { return QStringLiteral("TfFakVydEdit"); }

    MemTable mdFakVyd;
    DataSource dsFakVyd{&mdFakVyd};
    MemTable mdVyroba;
    DataSource dsVyroba{&mdVyroba};
    MemTable mdMesic;
    DataSource dsMesic{&mdMesic};

    TDBEls *elsVyrobna = nullptr;
    QTabWidget *pcFaktura = nullptr;
    QWidget *tsElektromer = nullptr, *tsFakturacni = nullptr, *tsVykup = nullptr;
    TfrmVyroba *frmVyroba = nullptr;
    DBDateEdit *editdVystav = nullptr, *editdSplat = nullptr, *editdZdan = nullptr, *editdUhrady = nullptr;
    TDBEditCisRada *editCislo = nullptr;
    TDBEls *elsDistributor = nullptr;
    QLabel *lblSazbaZ = nullptr;
    DBNumberEdit *editCenaBDz = nullptr, *editCenaDPHz = nullptr, *editCenaSDz = nullptr, *editCenaKUhrade = nullptr;
    DBEdit *editKS = nullptr, *editVyrobniCislo = nullptr;
    DBNumberEdit *editDecentralni = nullptr, *editVykupni = nullptr, *editPrebytky = nullptr, *editZtrata = nullptr;
    DBCheckBox *cbZelenyBonus = nullptr;
    QGroupBox *gbObdobi = nullptr, *gbRozpis = nullptr, *gbText = nullptr;
    TDBEls *elsMesic = nullptr;
    DBNumberEdit *editRok = nullptr;
    TDBGridMX *gridVyroba = nullptr;
    DBMemo *memoText = nullptr;

protected:
    void SetEnabledControls() override;
    bool SkipTableWrite() const override { return false; }
    bool HideKratkyPopis() const override { return false; }
    void UpznToMD() override;
    void AfterSaveHook() override;

private:
    TFakVyd &fak() const;
    Field *pole(const char *name) const;
    Currency castka(const char *name) const;
    void setCastka(const char *name, Currency value);
    void zajistitEdit();
    void nactiDPH();
    void nactiVyrobnu(bool prevzitHodnoty);
    void nactiDistributora();
    void vyberVyrobu();
    void nactiVyrobu(const QString &where);
    void otazkaZadnaVyroba();
    void onZmena(const char *pole);

    TVyuctovaciObdobi FVyuctovaciObdobi = voNull;
    TDPH FDPH;
    int FSplatnostDnu = 21;
    QString FPrednastavenKodVyrobny;
    std::optional<TPrednastaveniVyroby> FPrednastaveni;
    bool FZadnaVyroba = false;
    QString FPuvodniCislo; // the number the stored invoice had when loaded
};

// The picker of the production months to attach to a new invoice: the
// plant's unbilled months with production, all marked at first.
class TfInputVyroba : public TFormMX {
public:
    explicit TfInputVyroba(QWidget *parent = nullptr);
    // True with the ids of the marked months when confirmed.
    static bool OpenForm(const QString &kodVyrobny, TPripojeni pripojeni, IntegerArray &ids);
    static int GetRecordCount(const QString &kodVyrobny, TPripojeni pripojeni);
    static QString SQL(const QString &kodVyrobny);

    QTableWidget *grid = nullptr;
};
