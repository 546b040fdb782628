#include "uTiskUkonceniPvr.h"

#include "SysUtilsMX.h"
#include "uTiskPvr.h"
#include "uUkonceniVyroby.h"

void NastavTiskUkonceniVyroby()
{
    TfUkonceniVyroby::Tiskarna() = [](const TTiskUkonceniArgs &a) {
        const TTypTisk typTisk = a.Vystup == 2 ? ttNahled : ttTisk;
        const TVyrobaBaseClass &cls = a.Faktura ? static_cast<const TVyrobaBaseClass &>(TFakVydClass::Instance())
                                                : static_cast<const TVyrobaBaseClass &>(TVyrobaClass::Instance());
        switch (a.Tisk) {
        case TTiskUkonceni::Faktura: TiskFakVyd(a.Id, typTisk, a.Kopie); return;
        case TTiskUkonceni::MesicniVykaz: TiskMesicniVykaz(cls, a.Id, tmvVyroba, typTisk, a.Kopie); return;
        case TTiskUkonceni::VykazSpotreba: TiskMesicniVykaz(cls, a.Id, tmvSpotreba, typTisk, a.Kopie); return;
        case TTiskUkonceni::CtvrtletniVykaz: break;
        }
        RaiseError(QStringLiteral("Tisk není v této instalaci k dispozici."));
    };
}
