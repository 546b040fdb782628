#pragma once
// The dialog of the annual report: plant, the year of the estimate (next
// year) and the expected yearly production, technological consumption and
// supply, proposed from the plant's recorded months whenever the plant
// changes; the user corrects them before the print.

#include "Variant.h"
#include "uInputHlaseniVyrobna.h"

#include <optional>

// A yearly estimate in whole kWh.
struct TOdhadRocni {
    int Vyroba = 0;
    int TechSpotreba = 0;
    int Dodavka = 0;
};

// The estimate from the plant's months: each sum over all its rows (whole
// kWh) divided by the count of rows and multiplied by 12, rounded to whole
// kWh with ties to even. None when the plant has no rows or does not exist.
std::optional<TOdhadRocni> OdhadRocniVyroby(const QString &kodVyrobny);

class TfInputRocniHlaseniOdhad : public TfInputHlaseniVyrobna {
public:
    explicit TfInputRocniHlaseniOdhad(QWidget *parent = nullptr);

    // The three estimates as entered, 0 when empty.
    TOdhadRocni Odhad() const;

    DBNumberEdit *editVyroba;
    DBNumberEdit *editTechSpotreba;
    DBNumberEdit *editDodavka;
    QLabel *lblOdkaz;

    // The public page that estimates the yield of photovoltaic plants.
    static QString AdresaOdhaduVynosu();

protected:
    void ZmenaVyrobny() override;
};
