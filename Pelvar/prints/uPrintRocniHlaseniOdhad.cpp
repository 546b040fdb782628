/*
 * Fills the annual template with a plant's data and three whole-number estimates, which are
 * printed as passed in and not summed from the database. The entry with the dialog hands its
 * values to the overload, which asks for the output mode, stores them in the print object and
 * starts the output.
 */
#include "uPrintRocniHlaseniOdhad.h"

#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uInputRocniHlaseniOdhad.h"
#include "uPrintPvrClass.h"
#include "uPvrClass.h"
#include "uPvrConst.h"

QString TPrintRocniHlaseniOdhad::GetFileNameSestava() const
{
    return TPrintPvrClass::SouborSestavy(QStringLiteral("RocniHlaseniOdhad.fr3"));
}

void TPrintRocniHlaseniOdhad::AfterLoadReport(bool design)
{
    TPrintHlaseniVyrobna::AfterLoadReport(design);
    ReportVariables &v = PvrVariables();
    auto text = [&v](const char *name, const QString &value) { v.set(QString::fromUtf8(name), Variant(value)); };

    v.addCategory(QStringLiteral("Identifikační údaje"));
    text("rok", QString::number(FRok));
    const std::unique_ptr<TVyrobna> vyrobna = NactiVyrobnuHlaseni(FKodVyrobny);
    const int napeti = vyrobna ? VarToIntDef(vyrobna->GetVariant(QStringLiteral("NapetiVedeni")), 0) : 0;
    text("AdresaVyrobny", vyrobna ? VarToStr(vyrobna->GetVariant(QStringLiteral("AdresaVyrobny"))) : QString());
    text("NazevVyrobny", vyrobna ? vyrobna->GetStringValue(TVyrobna::iNazev) : QString());
    // Printed with one decimal in the unit in which the plant holds it; unlike in the quarterly
    // and monthly reports, NaMega is not applied.
    text("InstalovanyVykon",
         FormatCurr(QStringLiteral("0.0"), vyrobna ? vyrobna->GetCurrencyValue(TVyrobna::iVykon) : Currency()));
    text("Druh OZE", DruhOZEVyrobny(vyrobna.get()));
    // Volts in kV: exact in four decimals.
    text("NapetiVedeni", FormatCurr(QStringLiteral("0.000"), Currency::fromRaw(int64_t(napeti) * 10)));
    text("CisloLicence", LokalniNastaveni("cLicencePodnikatele"));

    v.addCategory(QStringLiteral("Vypočtené hodnoty"));
    text("Vyroba", QString::number(FVyroba));
    text("TechSpotreba", QString::number(FTechSpotreba));
    // Widened before the subtraction so that it cannot overflow; the result is negative when the
    // consumption exceeds the production.
    text("VyrobaPoOdectuTechSpotreby", QString::number(int64_t(FVyroba) - FTechSpotreba));
    text("Dodavka", QString::number(FDodavka));
}

void TPrintRocniHlaseniOdhad::TiskRocniHlaseni()
{
    TfInputRocniHlaseniOdhad dialog;
    dialog.ShowModal();
    if (!dialog.Res()) return;
    const TOdhadRocni odhad = dialog.Odhad();
    // The estimates go in the order supply, consumption, production. All three are int, so a swap
    // would compile unnoticed.
    TiskRocniHlaseni(dialog.KodVyrobny(), dialog.Rok(), odhad.Dodavka, odhad.TechSpotreba, odhad.Vyroba);
}

void TPrintRocniHlaseniOdhad::TiskRocniHlaseni(const QString &aKodVyrobny, int rok, int dodavka, int techSpotreba,
                                               int vyroba)
{
    TPrintRocniHlaseniOdhad print;
    TTypTisk typTisk = ttNull;
    if (!NastavTiskHlaseni(print, typTisk, 0)) return;
    print.SetRok(rok);
    print.FVyroba = vyroba;
    print.FTechSpotreba = techSpotreba;
    print.FDodavka = dodavka;
    print.SetKodVyrobny(aKodVyrobny);
    VystupHlaseni(print, typTisk);
}
