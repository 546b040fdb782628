/*
 * Fills the monthly template with one plant's figures and repeats production and installed power
 * in the column of the region number from the settings. TiskVykaz takes year, month and plant from
 * its dialog, settles the output mode and stores the three values in the print object before the
 * output, since AfterLoadReport reads them. Without a plant the report is still filled, with empty
 * texts and zero figures.
 */
#include "uPrintMesicniERU_1_12.h"

#include "SysUtilsMX.h"
#include "uInputMesicniERU_1_12.h"
#include "uPrintPvrClass.h"
#include "uPvrClass.h"
#include "uPvrConst.h"

QString TPrintMesicniERU_1_12::GetFileNameSestava() const
{
    return TPrintPvrClass::SouborSestavy(QStringLiteral("ERU_1_12.fr3"));
}

void TPrintMesicniERU_1_12::AfterLoadReport(bool design)
{
    TPrintPvr::AfterLoadReport(design);
    ReportVariables &v = PvrVariables();
    auto text = [&v](const QString &name, const QString &value) { v.set(name, Variant(value)); };
    const int idKraje = LokalniNastaveniInt("firma_IdKraje");
    // An id outside 1 to PocetKraju gives an empty region name instead of an index outside that
    // range, and it matches no column in the two loops below.
    const bool platnyKraj = idKraje >= 1 && idKraje <= PocetKraju;

    v.addCategory(QStringLiteral("Identifikační údaje"));
    text(QStringLiteral("rok"), QString::number(FRok));
    text(QStringLiteral("mesic"), QString::number(FMesic));
    text(QStringLiteral("region"), LokalniNastaveni("firma_region"));
    text(QStringLiteral("kraj"), platnyKraj ? KrajeText[size_t(idKraje)] : QString());

    const std::unique_ptr<TVyrobna> vyrobna = NactiVyrobnuHlaseni(FKodVyrobny);
    FVyrobaBaseClass = vyrobna ? &VyrobaClassVyrobny(*vyrobna) : nullptr;
    text(QStringLiteral("AdresaVyrobny"), vyrobna ? VarToStr(vyrobna->GetVariant(QStringLiteral("AdresaVyrobny"))) : QString());
    text(QStringLiteral("NazevVyrobny"), vyrobna ? vyrobna->GetStringValue(TVyrobna::iNazev) : QString());
    text(QStringLiteral("Druh OZE"), DruhOZEVyrobny(vyrobna.get()));
    const Currency vykonMW = vyrobna ? NaMega(vyrobna->GetCurrencyValue(TVyrobna::iVykon)) : Currency();
    // Each column variable gets a value, an empty one too. With region 3, InstalovanyVykon_3
    // carries the power and the others stay blank.
    for (int kraj = 1; kraj <= PocetKraju; ++kraj)
        text(QStringLiteral("InstalovanyVykon_%1").arg(kraj), kraj == idKraje ? FormatHlaseni(vykonMW) : QString());
    text(QStringLiteral("CisloLicence"), LokalniNastaveni("cLicencePodnikatele"));

    // Starts with zeros, so without a production class the three figures print as 0.000.
    TKumulUdaje mesic{};
    if (FVyrobaBaseClass) mesic = FVyrobaBaseClass->GetMesicniKumulUdaje(FKodVyrobny, FMesic, FRok);
    v.addCategory(QStringLiteral("Vypočtené hodnoty"));
    const QString vyroba = FormatHlaseni(NaMega(mesic[kuVyroba]));
    text(QStringLiteral("Vyroba"), vyroba);
    text(QStringLiteral("TechSpotreba"), FormatHlaseni(NaMega(mesic[kuTechnologickaSpotreba])));
    text(QStringLiteral("Dodavka"), FormatHlaseni(NaMega(mesic[kuDodavka])));
    for (int kraj = 1; kraj <= PocetKraju; ++kraj)
        text(QStringLiteral("Vyroba_%1").arg(kraj), kraj == idKraje ? vyroba : QString());
}

void TPrintMesicniERU_1_12::TiskVykaz()
{
    TfInputMesicniERU_1_12 dialog;
    dialog.ShowModal();
    if (!dialog.Res()) return;
    TPrintMesicniERU_1_12 print;
    TTypTisk typTisk = ttNull;
    if (!NastavTiskHlaseni(print, typTisk, 0)) return;
    print.SetRok(dialog.Rok());
    print.SetMesic(dialog.Mesic());
    print.SetKodVyrobny(dialog.KodVyrobny());
    VystupHlaseni(print, typTisk);
}
