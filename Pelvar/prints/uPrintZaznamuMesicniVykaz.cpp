/*
 * Fills the report variables of the monthly statements from a production record or a monthly
 * invoice and from the plant it names. The work is done in
 * TPrintZaznamuMesicniVykazBase::AfterLoadReport, which runs the inherited step, loads the plant
 * by the record's code, then sets the header and the numbered fields in PvrVariables. The three
 * descendants here add just the template's file name, so a change to a formula reaches the
 * production, consumption and OTE statements alike. Quantities stay unscaled through the
 * arithmetic and are divided by 1000 when a field is formatted.
 */
#include "uPrintZaznamuMesicniVykaz.h"

#include "AppUtilsMX.h"
#include "DataSet.h"
#include "DateTime.h"
#include "Field.h"
#include "Format.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uPrintPvrClass.h"
#include "uPrintZaznamuFakVyd.h"
#include "uPvrConst.h"
#include "uPvrModul.h"
#include "uUrEvUtils.h"

namespace {

// value / 1000, rounded to four decimals with ties to even.
Currency NaTisice(Currency value)
{
    // Integer division cuts toward zero, so twice the size of the remainder is compared with 1000
    // to find the nearer neighbour. Raw 2500 is a tie on the even 2 and stays 2, raw 3500 is a tie
    // on 3 and becomes 4. The direction comes from raw and not from q, because q is 0 for raw
    // -600, which must become -1.
    const int64_t raw = value.raw();
    int64_t q = raw / 1000;
    const int64_t r = raw % 1000;
    const int64_t twice = 2 * (r < 0 ? -r : r);
    if (twice > 1000 || (twice == 1000 && (q % 2 != 0))) q += raw < 0 ? -1 : 1;
    return Currency::fromRaw(q);
}

} // namespace

TPrintZaznamuMesicniVykazBase::TPrintZaznamuMesicniVykazBase(int aID) : TPrintZaznamuPvr(aID) {}

TPrintZaznamuMesicniVykazBase::~TPrintZaznamuMesicniVykazBase() = default;

QString TPrintZaznamuMesicniVykazVyrobaBase::GetFileNameSestava() const
{
    return TPrintPvrClass::SouborSestavy(QStringLiteral("MesicniVykaz.fr3"));
}

QString TPrintZaznamuMesicniVykazSpotrebaBase::GetFileNameSestava() const
{
    return TPrintPvrClass::SouborSestavy(QStringLiteral("MesicniVykazSpotreba.fr3"));
}

QString TPrintZaznamuOTEBase::GetFileNameSestava() const
{
    return TPrintPvrClass::SouborSestavy(QStringLiteral("VykazOTE.fr3"));
}

bool TPrintZaznamuMesicniVykazBase::KontrolaSouctu(Currency v, Currency o, Currency tm, Currency pole4, Currency pole6,
                                                   Currency pole7)
{
    // Compares exactly, so it needs the amounts before they are rounded for print. With production
    // 1000, purchase 50, supply 800 and consumption with loss 30, Pole4 is 250 and the supply
    // field 770: 30 + 250 + 770 = 1050 = 1000 + 50.
    return tm + pole4 + pole6 + pole7 == v + o;
}

void TPrintZaznamuMesicniVykazBase::AfterLoadReport(bool design)
{
    // The inherited step clears PvrVariables, so it has to come before the first variable is set.
    TPrintZaznamuPvr::AfterLoadReport(design);
    auto &zaznam = dynamic_cast<TVyrobaBase &>(*Zaznam());
    DataSet &md = *MasterDataset();
    const TPvrModul &pvr = PvrModulNutny();

    // The plant must be loaded before GetZelenyBonus is called below, because the variant for
    // production rows reads the flag through Vyrobna().
    FVyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), zaznam.GetPripojeni());
    FVyrobna->Load(-1, Format(QStringLiteral("Kod=%s"), {QuotedStr(zaznam.KodVyrobny())}));
    if (FVyrobna->Id() <= 0) RaiseError(QStringLiteral("Chybně uvedená výrobna na dokladu"));
    const TVyrobna &vyrobna = *FVyrobna;

    ReportVariables &vars = PvrVariables();
    auto set = [&vars](const QString &name, const QString &value) { vars.set(name, Variant(value)); };
    const int mesic = zaznam.GetIntegerValue(TVyrobaBase::imesic);
    const int rok = zaznam.GetIntegerValue(TVyrobaBase::irok);

    vars.addCategory(QStringLiteral("Hlavička"));
    set(QStringLiteral("Období"), TPrintZaznamuFakVyd::VyuctovaciObdobiText(zaznam));
    set(QStringLiteral("Název výrobny"), VarToStr(vyrobna.GetVariant(QStringLiteral("Nazev"))));
    set(QStringLiteral("Adresa výrobny"), VarToStr(vyrobna.GetVariant(QStringLiteral("AdresaVyrobny"))));
    set(QStringLiteral("IČ"), pvr.Lokal("firma_ic"));
    set(QStringLiteral("Číslo licence"), pvr.Lokal("cLicencePodnikatele"));
    const Variant pripojeni = vyrobna.GetVariant(QStringLiteral("dPripojeni"));
    set(QStringLiteral("Datum uvedení do provozu"),
        DateToStr(pripojeni.isNull() || pripojeni.isEmpty() ? Date() : pripojeni.toDateTime()));
    // A record with its own issue date uses it. Otherwise the last day of the month stands in, for
    // month 2 of 2024 the 29th, and without a valid month and year the variable is set empty.
    if (const Field *vystav = md.FindField(QStringLiteral("dVystav")))
        set(QStringLiteral("Datum vystavení"), vystav->AsString());
    else if (mesic >= 1 && mesic <= 12 && rok > 0)
        set(QStringLiteral("Datum vystavení"), DateToStr(EncodeDate(rok, mesic, DaysInAMonth(rok, mesic))));
    else
        set(QStringLiteral("Datum vystavení"), QString());
    // A missing or out-of-range kind becomes photovoltaic, which also keeps the index into
    // DruhOZEText within the known kinds.
    int druh = VarToIntDef(vyrobna.GetVariant(QStringLiteral("DruhOZE")), 0);
    if (druh <= ozeNull || druh > ozeBioplynova) druh = ozeFotovoltaika;
    set(QStringLiteral("Druh OZE"), DruhOZEText[size_t(druh)]);
    set(QStringLiteral("Predavaci misto"), VarToStr(vyrobna.GetVariant(QStringLiteral("PredavaciMisto"))));

    auto cur = [&zaznam](TTypKumulUdaj k) { return VarToCurrDef(zaznam.GetVariant(KumulUdajPole[k]), Currency()); };
    const Currency V = cur(kuVyroba), D = cur(kuDodavka), O = cur(kuOdber), T = cur(kuTechnologickaSpotreba);
    const TKumulUdaje kumul = TVyrobaBaseClass::GetKumulUdaje(md);
    const Currency KV = kumul[kuVyroba], KD = kumul[kuDodavka], KO = kumul[kuOdber],
                   KT = kumul[kuTechnologickaSpotreba];
    // The plant's price is used when the record's dataset has no such field. A field that is there
    // but empty gives zero, not the plant's price.
    const Field *cenaField = md.FindField(QStringLiteral("VykupniCena"));
    const Currency P = VarToCurrDef(cenaField ? cenaField->Value() : vyrobna.GetVariant(QStringLiteral("VykupniCena")),
                                    Currency());

    // The loss stays zero for production rows and for invoices without a loss rate. The class
    // check has to precede the static_cast. Month and year to date are each computed from their
    // own supply.
    Currency ZM, ZK;
    if (GetMasterZaznamClass().InheritsFrom(TFakVydClass::Instance())) {
        const auto &fak = static_cast<const TFakVyd &>(zaznam);
        if (fak.GetCurrencyValue(TFakVyd::iTransformacniZtrata) != Currency()) {
            ZM = fak.PrepocetTransformacniZtrata(D);
            ZK = fak.PrepocetTransformacniZtrata(KD);
        }
    }
    const Currency TM = T + ZM, TK = KT + ZK;
    const bool B = GetZelenyBonus();
    const Currency nula;

    vars.addCategory(QStringLiteral("Údaje sestavy"));
    // MWh: divided by 1000, three decimals; Kč: as it is, two decimals.
    auto mwh = [&](const char *name, Currency value) {
        set(QString::fromLatin1(name), FormatCurr(GetFloatMask(3, true), NaTisice(value)));
    };
    auto kc = [&](const char *name, Currency value) {
        set(QString::fromLatin1(name), FormatCurr(GetFloatMask(2, true), value));
    };
    // The supply less consumption and loss goes to Pole6 under green bonus and to Pole7 otherwise,
    // the other being zero. Their sum therefore serves the consumption statement for both kinds.
    const Currency pole6 = B ? D - TM : nula, pole6K = B ? KD - TK : nula;
    const Currency pole7 = B ? nula : D - TM, pole7K = B ? nula : KD - TK;
    mwh("Pole1", VarToCurrDef(vyrobna.GetVariant(QStringLiteral("Vykon")), Currency()));
    mwh("Pole2", V);
    mwh("Pole2Kumul", KV);
    mwh("Pole3", TM);
    mwh("Pole3Kumul", TK);
    mwh("Pole4", V + O - D);
    mwh("Pole4Kumul", KV + KO - KD);
    mwh("Pole5", V - D);
    mwh("Pole5Kumul", KV - KD);
    mwh("Pole6", pole6);
    mwh("Pole6Kumul", pole6K);
    mwh("Pole6_VykazSpotreba", pole6 + pole7);
    mwh("Pole6Kumul_VykazSpotreba", pole6K + pole7K);
    mwh("Pole7", pole7);
    mwh("Pole7Kumul", pole7K);
    mwh("Pole8", O);
    mwh("Pole8Kumul", KO);
    mwh("Pole10", B ? V - ZM : nula);
    mwh("Pole10Kumul", B ? KV - ZK : nula);
    // The price multiplies the unscaled quantities. For production 1000, supply 800, loss 10 and
    // price 2, Pole11 is (1000 - 810) * 2 + 800 * 2 = 1980.
    kc("Pole11", B ? (V - (D + ZM)) * P + D * P : nula);
    kc("Pole11Kumul", B ? (KV - (KD + ZK)) * P + KD * P : nula);
    kc("Pole12", B ? nula : (D - TM) * P);
    kc("Pole12Kumul", B ? nula : (KD - TK) * P);
    // The voltage passes through the same division by 1000, so 22000 prints as 22 with three
    // decimals.
    mwh("Pole13", Currency(VarToIntDef(vyrobna.GetVariant(QStringLiteral("NapetiVedeni")), 0)));
    mwh("RES_18", V - TM);

    if (!KontrolaSouctu(V, O, TM, V + O - D, pole6, pole7))
        MsgBox(Format(QStringLiteral("Kontrola správnosti vyplnění nalezla chybu. Kontaktuje výrobce programu %s.<br>"
                                     "Kontrola: %s"),
                      {PvrNastaveni().EmailChyby, QStringLiteral("2+8=3+4+6+7")}),
               MB_ICONINFORMATION);
}
