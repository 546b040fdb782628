/*
 * Fills a template with a plant's production sums for the three months of a quarter and runs the
 * dialogs that lead to it. The interactive entry lets the user pick the quarter and, if needed,
 * the plant, then hands over to the overload, which settles mode and copies and stores quarter,
 * year and plant code in the print object. These three must be set before the output starts,
 * because AfterLoadReport uses them to find the plant, its distributor and the month sums.
 */
#include "uPrintCtvrtletniVykaz.h"

#include "AppUtilsMX.h"
#include "DateTime.h"
#include "Format.h"
#include "AdoMD.h"
#include "ObdobiLogic.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uDBEls.h"
#include "uInputValueMX.h"
#include "uObdobi.h"
#include "uPrintPvrClass.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uValidateMsg.h"

#include <array>

QString TPrintCtvrtletniVykaz::GetFileNameSestava() const
{
    return TPrintPvrClass::SouborSestavy(QStringLiteral("CtvrtletniVykaz.fr3"));
}

void TPrintCtvrtletniVykaz::AfterLoadReport(bool design)
{
    // Must come first: the inherited method clears the variables, so anything set before it would
    // be lost.
    TPrintHlaseniVyrobna::AfterLoadReport(design);
    ReportVariables &v = PvrVariables();
    auto text = [&v](const char *name, const QString &value) { v.set(QString::fromUtf8(name), Variant(value)); };

    v.addCategory(QStringLiteral("Identifikační údaje"));
    text("ctvrtleti", QString::number(FCtvrtleti));
    text("rok", QString::number(FRok));
    text("region", LokalniNastaveni("firma_region"));

    const std::unique_ptr<TVyrobna> vyrobna = NactiVyrobnuHlaseni(FKodVyrobny);
    Currency vykonMW;
    QString icAdr;
    if (vyrobna) {
        text("AdresaVyrobny", VarToStr(vyrobna->GetVariant(QStringLiteral("AdresaVyrobny"))));
        vykonMW = NaMega(vyrobna->GetCurrencyValue(TVyrobna::iVykon));
        FVyrobaBaseClass = &VyrobaClassVyrobny(*vyrobna);
        icAdr = vyrobna->GetStringValue(TVyrobna::iIcAdr);
    } else {
        text("AdresaVyrobny", QString());
        FVyrobaBaseClass = nullptr;
    }

    auto distributor = CreatePvrZaznam<TDistributor>(TDistributorClass::Instance(), PvrModulNutny().GetPripojeni());
    // An Id below 1 after this search means no match. That does not stop the report: the user gets
    // a message and the distributor prints as "--".
    distributor->Load(-1, Format(QStringLiteral("ic=%s"), {QuotedStr(icAdr)}));
    QString nazevDistributora;
    if (distributor->Id() < 1)
        MsgBox(QStringLiteral("<b>Distributor nebyl nalezen.</b><br>Otevřete výrobnu a zadejte distributora"),
               MB_ICONINFORMATION);
    else
        nazevDistributora = VarToStr(distributor->GetVariant(QStringLiteral("nazev")));
    text("Distributor", nazevDistributora.isEmpty() ? QStringLiteral("--") : nazevDistributora);
    text("CisloLicence", LokalniNastaveni("cLicencePodnikatele"));

    std::array<Currency, 3> vyroba{};
    TValidateMsg chybejici;
    for (int i = 0; i < 3; ++i) {
        // Quarter 3 gives the months 7, 8 and 9: (3 - 1) * 3 + i + 1 for i from 0 to 2.
        const int mesic = (FCtvrtleti - 1) * 3 + i + 1;
        // GetSumVyroba asserts a production class, so without a plant it is not called and all
        // three months count as missing.
        const Variant suma = FVyrobaBaseClass ? GetSumVyroba(mesic) : Variant::null();
        if (suma.isClear())
            chybejici.AddValidateMsg(tvmWarning, QStringLiteral("V měsíci %1 není zadané vyúčtování")
                                                     .arg(FormatDateTime(QStringLiteral("mmmm"),
                                                                         EncodeDate(2000, mesic, 1))));
        else
            vyroba[size_t(i)] = suma.toCurrency();
    }
    // The designer opens without the question.
    if (!design && !chybejici.Show(true)) Abort();

    v.addCategory(QStringLiteral("Vypočtené hodnoty"));
    // Summed from the unrounded kWh and converted once, so the total can differ from the sum of
    // the printed months: three months of 0.4 kWh print 0.000 each, but their 1.2 kWh print 0.001.
    Currency celkem;
    for (int i = 0; i < 3; ++i) {
        v.set(QStringLiteral("Vyroba%1").arg(i + 1, 2, 10, QLatin1Char('0')), Variant(FormatHlaseni(NaMega(vyroba[size_t(i)]))));
        celkem += vyroba[size_t(i)];
    }
    text("VyrobaCelkem", FormatHlaseni(NaMega(celkem)));
    // A month with zero production, a missing one included, prints an installed power of 0.000;
    // the total below shows the plant's power regardless.
    for (int i = 0; i < 3; ++i)
        v.set(QStringLiteral("InstalovanyVykon%1").arg(i + 1, 2, 10, QLatin1Char('0')),
              Variant(FormatHlaseni(vyroba[size_t(i)] != Currency() ? vykonMW : Currency())));
    text("InstalovanyVykonCelkem", FormatHlaseni(vykonMW));
}

bool TPrintCtvrtletniVykaz::InputObdobi(TObdobi &obdobi)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    // In the first quarter this gives 0, which wraps to the fourth quarter of the year before:
    // February 2024 presets quarter 4 of 2023.
    int ctvrtleti = CtvrtletiOf(Date()) - 1;
    if (ctvrtleti == 0) {
        ctvrtleti = 4;
        --y;
    }
    obdobi = ObdobiCtvrtleti(ctvrtleti, y);
    return VyberObdobi(obdobi, false, QString(), toCtvrtleti);
}

void TPrintCtvrtletniVykaz::TiskCtvrtletniVykaz()
{
    TObdobi obdobi;
    if (!InputObdobi(obdobi)) return;
    TPvrModul &pvr = PvrModulNutny();
    DataSet &vyrobny = *pvr.mdVyrobny;
    if (!vyrobny.Active() || vyrobny.IsEmpty()) RaiseError(QStringLiteral("Není definovaná žádná výrobna"));
    // Preselects the current row of the plants table; a single plant is taken without a question.
    Variant kod(AktualniVyrobna());
    if (vyrobny.RecordCount() > 1 &&
        !InputLookup(kod, csDropDownListEh, pvr.DSmdVyrobny, QStringLiteral("Kod"), QStringLiteral("Nazev"),
                     QStringLiteral("Kod;Nazev"), QStringLiteral("Výrobna"), QStringLiteral("Čtvrtletní výkaz")))
        return;
    if (VarToStr(kod).isEmpty()) return;
    TiskCtvrtletniVykaz(ttNull, 0, VarToStr(kod), obdobi);
}

void TPrintCtvrtletniVykaz::TiskCtvrtletniVykaz(TTypTisk aTypTisk, int aPocetKopii, const QString &aKodVyrobny,
                                                const TObdobi &obdobi)
{
    TPrintCtvrtletniVykaz print;
    TTypTisk typTisk = aTypTisk;
    // Replaces ttNull in typTisk by the chosen mode, so the output below must use typTisk and not
    // aTypTisk.
    if (!NastavTiskHlaseni(print, typTisk, aPocetKopii)) return;
    print.SetCtvrtleti(CtvrtletiOf(obdobi.Odd));
    print.SetRok(YearOf(obdobi.Odd));
    print.SetKodVyrobny(aKodVyrobny);
    VystupHlaseni(print, typTisk);
}
