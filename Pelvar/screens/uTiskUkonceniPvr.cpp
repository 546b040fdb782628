/*
 * Turns one print request into a call of the matching product print. The output kind and the
 * record class are worked out once at the top, and the switch then picks the print.
 */
#include "uTiskUkonceniPvr.h"

#include "ObdobiLogic.h"
#include "SysUtilsMX.h"
#include "uPrintCtvrtletniVykaz.h"
#include "uTiskPvr.h"

void TiskUkonceniVyroby(const TTiskUkonceniArgs &a)
{
    // Any value other than 2 and 3 prints directly.
    const TTypTisk typTisk = a.Vystup == 2 ? ttNahled : a.Vystup == 3 ? ttTiskShowDialog : ttTisk;
    const TVyrobaBaseClass &cls = a.Faktura ? static_cast<const TVyrobaBaseClass &>(TFakVydClass::Instance())
                                            : static_cast<const TVyrobaBaseClass &>(TVyrobaClass::Instance());
    switch (a.Tisk) {
    case TTiskUkonceni::Faktura: TiskFakVyd(a.Id, typTisk, a.Kopie); return;
    case TTiskUkonceni::MesicniVykaz: TiskMesicniVykaz(cls, a.Id, tmvVyroba, typTisk, a.Kopie); return;
    case TTiskUkonceni::VykazSpotreba: TiskMesicniVykaz(cls, a.Id, tmvSpotreba, typTisk, a.Kopie); return;
    case TTiskUkonceni::CtvrtletniVykaz: {
        // The quarter of the record's month; an invoice of no single month asks for it.
        TObdobi obdobi;
        // Integer division maps months to quarters: 3 gives 5 / 3 = 1, 4 gives 6 / 3 = 2 and 12
        // gives 14 / 3 = 4. If the question is cancelled, Abort() leaves before anything is
        // printed.
        if (a.Mesic >= 1 && a.Mesic <= 12) obdobi = ObdobiCtvrtleti((a.Mesic + 2) / 3, a.Rok);
        else if (!TPrintCtvrtletniVykaz::InputObdobi(obdobi)) Abort();
        TPrintCtvrtletniVykaz::TiskCtvrtletniVykaz(typTisk, a.Kopie, a.KodVyrobny, obdobi);
        return;
    }
    }
}
