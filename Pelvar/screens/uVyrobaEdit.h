#pragma once
// The editor of one month's production of a plant that is not billed
// monthly: the plant, the invoice that billed the month (read-only), the
// month and year and the quantities in the production frame. A save is
// followed by the end-of-production wizard.

#include "DataSource.h"
#include "MemTable.h"
#include "uPrednastaveniVyroby.h"
#include "uPvrEditZaklad.h"

#include <optional>

class DBEdit;
class DBNumberEdit;
class TDBEls;
class TVyroba;
class TfrmVyroba;

class TfVyrobaEdit : public TfPvrEditZaklad {
public:
    explicit TfVyrobaEdit(TFormUrEditFlags flags, QWidget *parent = nullptr);
    ~TfVyrobaEdit() override;

    // The plant of the next new record.
    void PrednastavitKodVyrobny(const QString &kod) { FPrednastavenKodVyrobny = kod; }
    // The billing-entry wizard's values of the next new record.
    void Prednastavit(const TPrednastaveniVyroby &prednastaveni)
    {
        FPrednastavenKodVyrobny = prednastaveni.KodVyrobny;
        FPrednastaveni = prednastaveni;
    }
    bool ZelenyBonus() const { return FZelenyBonus; }
    TfrmVyroba *Frame() const { return frmVyroba; }

    // Asks and validates whatever it is given; a saved record runs the end-of-production wizard.
    bool DataSave(bool neptatSe, bool aValidateData) override;
    bool ValidateData(bool zobrazitInfoWarn) override;
    void Init() override;
    void NewDataToMD(bool neptatSeNaCisRadu, int typCisRady) override;
    void TableToMD() override;
    void AfterInit() override;
    QString ClassName() const override { return QStringLiteral("TfVyrobaEdit"); }

    // The invoice button: opens the invoice that billed the month.
    void editFakButtonClick();

    MemTable mdVyroba;
    DataSource dsVyroba{&mdVyroba};
    MemTable mdMesic;
    DataSource dsMesic{&mdMesic};
    TDBEls *elsVyrobna = nullptr;
    DBEdit *editFak = nullptr;
    TfrmVyroba *frmVyroba = nullptr;
    TDBEls *elsMesic = nullptr;
    DBNumberEdit *editRok = nullptr;

protected:
    void SetEnabledControls() override;
    bool SkipTableWrite() const override { return false; }
    bool HideKratkyPopis() const override { return false; }

private:
    void nactiVyrobnu();
    TVyroba &vyroba() const;

    bool FZelenyBonus = false;
    QString FPrednastavenKodVyrobny;
    std::optional<TPrednastaveniVyroby> FPrednastaveni;
};
