#pragma once
// The regulator's quarterly report of one plant ("Čtvrtletní výkaz ERÚ
// 1-12"): the production of each month of the quarter in MWh and the
// installed power in MW, from the template "CtvrtletniVykaz.fr3". Months
// without production are warned about and print 0.
//
// The main window, the production and invoice lists call
// TPrintCtvrtletniVykaz::TiskCtvrtletniVykaz(); the end-of-production
// wizard calls the overload with the mode, copies, plant and period.

#include "uPrintHlaseniVyrobna.h"

class TPrintCtvrtletniVykaz : public TPrintHlaseniVyrobna {
public:
    int Ctvrtleti() const { return FCtvrtleti; }
    void SetCtvrtleti(int ctvrtleti) { FCtvrtleti = ctvrtleti; }

    QString GetFileNameSestava() const override;
    void AfterLoadReport(bool design) override;

    // Presets the quarter before today's and lets the user change it in the
    // period dialog in quarters; true when confirmed.
    static bool InputObdobi(TObdobi &obdobi);
    // Asks the quarter and the plant (with two or more plants), then prints
    // with the print question. Refusing either choice ends silently.
    static void TiskCtvrtletniVykaz();
    // Prints the plant's quarter of the period's first day. ttNull asks the
    // mode, copies and printer; another mode prints on the current printer.
    static void TiskCtvrtletniVykaz(TTypTisk aTypTisk, int aPocetKopii, const QString &aKodVyrobny,
                                    const TObdobi &obdobi);

private:
    int FCtvrtleti = 0;
};
