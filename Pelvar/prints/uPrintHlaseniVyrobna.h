#pragma once
// The regulator's reports of one plant: the base of the quarterly and the
// annual report (plant code and year, the production class of the plant,
// the month sum), and what every regulator report shares: the plant and the
// producer's settings they read, the figures in MWh with three decimals, the
// print question and the output.

#include "Currency.h"
#include "uClassMX.h"
#include "uPrintPvr.h"
#include "uTiskMX.h"

#include <QString>
#include <memory>

class TVyrobna;
class TVyrobaBaseClass;

class TPrintHlaseniVyrobna : public TPrintPvr {
public:
    int Rok() const { return FRok; }
    void SetRok(int rok) { FRok = rok; }
    const QString &KodVyrobny() const { return FKodVyrobny; }
    void SetKodVyrobny(const QString &kod) { FKodVyrobny = kod; }

    // The plant's production of the month in kWh on its production table;
    // Null when the plant has no row for the month.
    Variant GetSumVyroba(int mesic) const;

protected:
    int FRok = 0;
    QString FKodVyrobny;
    // The plant's production class, set while the template is filled.
    const TVyrobaBaseClass *FVyrobaBaseClass = nullptr;
};

// --- Shared by the regulator's reports ---

// The plant with the code, null when there is none.
std::unique_ptr<TVyrobna> NactiVyrobnuHlaseni(const QString &kodVyrobny);
// The production class in which the plant's months are entered.
const TVyrobaBaseClass &VyrobaClassVyrobny(const TVyrobna &vyrobna);
// The display text of the plant's kind of source; an empty kind (or no
// plant) counts as photovoltaic.
QString DruhOZEVyrobny(const TVyrobna *vyrobna);
// The code of the plants table's current row; empty without plants.
QString AktualniVyrobna();
// The month of the day before the first day of this month.
TMesicRok PredchoziMesicHlaseni();
// A field of the producer's settings; empty or 0 without a value.
QString LokalniNastaveni(const char *pole);
int LokalniNastaveniInt(const char *pole);
// kWh (or kW) in MWh (MW): divided by 1000 and kept to four decimals, ties to even.
Currency NaMega(Currency hodnota);
// A figure of the regulator's reports: three decimals with thousands separators.
QString FormatHlaseni(Currency hodnota);

// The output of a regulator's report: with ttNull the print question
// (preview allowed, the design only with the "admin" switch) gives the mode,
// copies and printer; another mode prints the copies on the current
// printer. False when the user refused.
bool NastavTiskHlaseni(TPrintUr &print, TTypTisk &typTisk, int pocetKopii);
// The designer for ttDesign, the output of the mode otherwise.
void VystupHlaseni(TPrintUr &print, TTypTisk typTisk);
