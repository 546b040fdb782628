#pragma once
// The annual report with the estimate ("Hlášení o předpokládaném množství
// vyrobené elektřiny") of one plant for a year, from the template
// "RocniHlaseniOdhad.fr3". The main window starts it by TiskRocniHlaseni,
// which asks the plant, year and estimates first.

#include "uPrintHlaseniVyrobna.h"

class TPrintRocniHlaseniOdhad : public TPrintHlaseniVyrobna {
public:
    // The estimates in kWh per year, as entered.
    int FVyroba = 0;
    int FTechSpotreba = 0;
    int FDodavka = 0;

    QString GetFileNameSestava() const override;
    void AfterLoadReport(bool design) override;

    // The dialog, then the print.
    static void TiskRocniHlaseni();
    // The print question, then the print of the plant's estimates for the year.
    static void TiskRocniHlaseni(const QString &aKodVyrobny, int rok, int dodavka, int techSpotreba, int vyroba);
};
