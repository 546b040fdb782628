#pragma once
// The regulator's monthly report of one plant ("Měsíční výkaz ERÚ 1-12"):
// the month's production, technological consumption and supply in MWh, with
// the production and the installed power in the column of the producer's
// region, from the template "ERU_1_12.fr3". The main window starts it by
// TiskVykaz, which asks the plant and month first.

#include "uPrintHlaseniVyrobna.h"

class TPrintMesicniERU_1_12 : public TPrintPvr {
public:
    int Rok() const { return FRok; }
    void SetRok(int rok) { FRok = rok; }
    int Mesic() const { return FMesic; }
    void SetMesic(int mesic) { FMesic = mesic; }
    const QString &KodVyrobny() const { return FKodVyrobny; }
    void SetKodVyrobny(const QString &kod) { FKodVyrobny = kod; }

    QString GetFileNameSestava() const override;
    void AfterLoadReport(bool design) override;

    // The parameter dialog, then the print question and the print.
    static void TiskVykaz();

private:
    int FRok = 0;
    int FMesic = 0;
    QString FKodVyrobny;
    const TVyrobaBaseClass *FVyrobaBaseClass = nullptr;
};
