#pragma once
// The plant's edit form: code, name and address, the distributor, and the
// pages of purchase settings (with the regulator's price), technical data,
// other data and the meter's initial states; the previous cumulative values
// in a panel window of their own.

#include "DataSource.h"
#include "MemTable.h"
#include "uPvrEditZaklad.h"

class DBComboBox;
class DBNumberEdit;
class EditButton;
class QGroupBox;
class QLabel;
class TDBEls;

class TfVyrobnaEdit : public TfPvrEditZaklad {
public:
    explicit TfVyrobnaEdit(TFormUrEditFlags flags, QWidget *parent = nullptr);

    MemTable mdVyrobna;
    DataSource dsVyrobna{&mdVyrobna};

    TDBEls *elsAdr = nullptr;
    QTabWidget *pcVyrobna = nullptr;
    DBNumberEdit *editVykupniCena = nullptr;
    // The purchase price's regulator-price button (beside its calculator's).
    EditButton *btnCenaEru = nullptr;
    DBComboBox *cbTarifniSazba = nullptr;
    DBComboBox *cbDruhOZE = nullptr;
    DBComboBox *cbVyuctovaciObdobi = nullptr;
    QPushButton *btnPredeslaVyroba = nullptr;
    QGroupBox *gbKumul = nullptr;
    QList<QLabel *> labJednotky;

    QString ClassName() const override { return QStringLiteral("TfVyrobnaEdit"); }
    void Init() override;
    void NewDataToMD(bool neptatSeNaCisRadu, int typCisRady) override;
    void TableToMD() override;
    // Whether the regulator-price button of the purchase price may be used.
    bool CenaEruEnabled() const;

    // Buttons.
    void VykupniCenaEruClick();
    void PredeslaVyrobaClick();
    void DistributorClick();

protected:
    void SetEnabledControls() override;
    bool SkipTableWrite() const override { return false; }
    bool HideKratkyPopis() const override { return false; }
    void ValidateFormData() override;
    void MDToTable() override;

private:
    Variant FNactenoObdobi; // the billing period as loaded
};
