/*
 * Prepares an issued invoice for its template. AfterLoadReport loads the plant, the distributor,
 * the tax rate and the meter states, writes the printed texts as variables and keeps flags and a
 * few texts in members. ReportBeforePrint uses those members to show, hide or fill components
 * whose names start with "frx", so it relies on AfterLoadReport having run. A forbidden green
 * bonus or an unknown plant stops the print with an error, while a missing distributor only brings
 * a message and leaves the customer's fields empty.
 */
#include "uPrintZaznamuFakVyd.h"

#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "DataSet.h"
#include "DateTime.h"
#include "Field.h"
#include "Format.h"
#include "ReportTemplate.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uPrintPvrClass.h"
#include "uPvrCisClass.h"
#include "uPvrModul.h"
#include "uTabUr.h"
#include "uUrEvUtils.h"
#include "uUrSpolClass.h"

namespace {

QString text(const TZaznamBase &z, const char *field)
{
    return VarToStr(z.GetVariant(QString::fromLatin1(field)));
}

QString datum(const TZaznamBase &z, const char *field)
{
    const Variant v = z.GetVariant(QString::fromLatin1(field));
    // Null and empty are tested before the conversion, so a missing date prints as nothing.
    return v.isNull() || v.isEmpty() ? QString() : DateToStr(v.toDateTime());
}

bool jmeno(const ReportComponent &c, const char *name)
{
    return c.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

TPrintZaznamuFakVyd::TPrintZaznamuFakVyd(int aID) : TPrintZaznamuPvr(aID) {}

TPrintZaznamuFakVyd::~TPrintZaznamuFakVyd() = default;

QString TPrintZaznamuFakVyd::GetFileNameSestava() const
{
    return TPrintPvrClass::SouborSestavy(QStringLiteral("Fak.fr3"));
}

QString TPrintZaznamuFakVyd::GetExportFileName() const
{
    const DataSet *master = MasterDataset();
    const Field *cislo = master ? master->FindField(QStringLiteral("Cislo")) : nullptr;
    QString name = cislo ? cislo->AsString() : QString();
    // Both slashes would act as folder separators in a file name: the number 12/345 gives
    // Faktura_12_345. Without a dataset, a field or a number the inherited name is used.
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name.isEmpty() ? TPrintZaznamuPvr::GetExportFileName() : QStringLiteral("Faktura_") + name;
}

QString TPrintZaznamuFakVyd::FormatMnozstvi(Currency value)
{
    return FormatCurr(GetFloatMask(2, true), value);
}

QString TPrintZaznamuFakVyd::FormatCastka(Currency value)
{
    return FormatMnozstvi(value) + QLatin1Char(' ') + (TabUr() ? TabUr()->GetMena() : TPvrModul::GetMena(Variant()));
}

QString TPrintZaznamuFakVyd::FormatCena(Currency value)
{
    return FormatCurr(GetFloatMask(3, true), value);
}

QString TPrintZaznamuFakVyd::VyuctovaciObdobiText(const TVyrobaBase &zaznam)
{
    auto mesicRok = [](int mesic, int rok) { return Format(QStringLiteral("%.2d/%d"), {mesic, rok}); };
    const int mesic = zaznam.GetIntegerValue(TVyrobaBase::imesic);
    // A record with its own month covers just that one, so month 3 of 2024 prints as 03/2024.
    if (mesic > 0) return mesicRok(mesic, zaznam.GetIntegerValue(TVyrobaBase::irok));
    // Otherwise the period is the list of production rows that carry this plant and invoice
    // number. Sorting by year before month keeps a list over the new year in order, as in
    // "12/2023, 01/2024"; without rows the text is "--".
    const auto q = OpenQuery(Format(QStringLiteral("select id, rok, mesic from Vyroba where KodVyrobny=%s and cFak=%s "
                                                   "order by rok, mesic"),
                                    {QuotedStr(zaznam.KodVyrobny()), QuotedStr(zaznam.Cislo())}),
                             true, true, zaznam.GetPripojeni().dbServer);
    QStringList mesice;
    for (; !q->Eof(); q->Next())
        mesice << mesicRok(VarToIntDef(q->FieldByName(QStringLiteral("mesic"))->Value(), 0),
                           VarToIntDef(q->FieldByName(QStringLiteral("rok"))->Value(), 0));
    return mesice.isEmpty() ? QStringLiteral("--") : mesice.join(QStringLiteral(", "));
}

void TPrintZaznamuFakVyd::AfterLoadReport(bool design)
{
    TPrintZaznamuPvr::AfterLoadReport(design);
    // The cast to a reference throws when the record is not a TFakVyd, so nothing below works on
    // another record type.
    auto &fak = dynamic_cast<TFakVyd &>(*Zaznam());
    const TPripojeni pripojeni = fak.GetPripojeni();
    const TPvrModul &pvr = PvrModulNutny();
    FZelenyBonus = fak.ZelenyBonus();

    // The year is the invoice's own, not today's: a green bonus invoice for 2012 still prints, one
    // for 2013 does not. The design flag is not tested, so the designer is refused as well.
    if (FZelenyBonus && fak.GetIntegerValue(TVyrobaBase::irok) > 2012)
        RaiseError(QStringLiteral("<b>Na faktuře je nastaven zelný bonus. Fakturu nelze tisknout.</b><br><br>"
                                  "Zelený bonus nárokujte u OTE. <b>Vytiskněte \"Výkaz OTE\".</b><br><br>"
                                  "Pokud chcete fakturovat přebytky, založte novou výrobnu bez parametru "
                                  "\"Zelený bonus\" a zapisujte agendu o výrobě na tuto novou výrobnu."));
    // With a negative ID the type is not looked up and the invoice is treated as monthly, which
    // makes the meter states below start from its own month and year.
    FTypFaktury = ID() >= 0 ? TFakVydClass::Instance().GetTypFaktury(ID()) : tfMesicni;

    FVyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), pripojeni);
    FVyrobna->Load(-1, Format(QStringLiteral("Kod=%s"), {QuotedStr(fak.KodVyrobny())}));
    // Tariff, meter states and contract data below all come from the plant, so the print cannot go
    // on without it.
    if (FVyrobna->Id() <= 0) RaiseError(QStringLiteral("Chybně uvedena výrobna na faktuře"));

    auto distributor = CreatePvrZaznam<TDistributor>(TDistributorClass::Instance(), pripojeni);
    distributor->Load(-1, Format(QStringLiteral("ic=%s"), {QuotedStr(fak.GetStringValue(TFakVyd::iIcAdr))}));
    // Decides later whether the customer's variables are read from the distributor or left empty.
    const bool maDistributora = distributor->Id() > 0;
    if (!maDistributora)
        MsgBox(QStringLiteral("<b>Distributor nebyl nalezen.</b><br>Otevřete fakturu, záložka fakturační údaje a "
                              "zadejte distributora"),
               MB_ICONINFORMATION);

    // Kept in members because ReportBeforePrint needs them after this method has returned.
    FPlatceDPH = pvr.PlatceDPH();
    FRejstrik = pvr.GetFirmaRejstrikVyplnen();
    const TAdrRec adr = pvr.GetAdrRec();
    FTel = adr.tel;
    FEmail = adr.email;
    FTextFak = text(fak, "TextFak");
    const Variant sazba = FVyrobna->GetVariant(QStringLiteral("TarifniSazba"));
    // A value other than tsDvoutarifni, Null included, counts as single tariff, so an invoice that
    // is not a text one shows exactly one of the two blocks of meter states.
    FSazba = VarToIntDef(sazba, 0) == tsDvoutarifni ? tsDvoutarifni : tsJednotarifni;
    // The tax rate is looked up for the date of taxable supply, or for today when the invoice has
    // none. It serves the label of the tax base; the printed tax amounts are the ones stored on
    // the invoice.
    const TDateTime zdan = fak.GetVariant(QStringLiteral("dZdan")).isNull()
                               ? Date()
                               : fak.GetDateTimeValue(TFakVyd::idZdan);
    auto dph = TZaznamDPHPvrClass::Instance().Create(pripojeni);
    FSazbaDPH = static_cast<TZaznamDPH &>(*dph).GetDPH(zdan, nullptr, true).DPHz;

    auto cur = [&fak](int index) { return fak.GetCurrencyValue(index); };
    const Currency vyroba = cur(TVyrobaBase::iVyroba);
    const Currency dodavka = cur(TVyrobaBase::iDodavka);
    const Currency vykupniCena = cur(TFakVyd::iVykupniCena);
    const Currency decentralniCena = cur(TFakVyd::iDecentralniVyrobniCena);
    const Currency prebytkyCena = cur(TFakVyd::iVykupPrebytkuCena);
    // A price or loss of zero counts as not used, and ReportBeforePrint hides the components that
    // belong to it.
    FVykupPrebytku = prebytkyCena != Currency();
    FDecentralni = decentralniCena != Currency();
    FZtrata = cur(TFakVyd::iTransformacniZtrata) != Currency();

    // The meter: production for green bonus, supply otherwise.
    const TTypKumulUdaj q = FZelenyBonus ? kuVyroba : kuDodavka;
    // Must follow the same choice as q, or the final state would add the quantity of one meter to
    // the initial state of the other.
    const Currency mnozstvi = FZelenyBonus ? vyroba : dodavka;
    TMesicRok prvni;
    // The initial state belongs to the first month invoiced: the invoice's own month when monthly,
    // otherwise the one given by GetMinMesicRok.
    if (FTypFaktury == tfMesicni) {
        prvni.Mesic = static_cast<uint16_t>(fak.GetIntegerValue(TVyrobaBase::imesic));
        prvni.Rok = static_cast<uint16_t>(fak.GetIntegerValue(TVyrobaBase::irok));
    } else {
        prvni = fak.GetMinMesicRok();
    }
    const auto &vyrobaClass = static_cast<const TVyrobaBaseClass &>(FVyrobna->GetVyrobaClass());
    // The plant's starting state plus the total recorded by its production class; the year is
    // passed before the month. With 100, 900 and an invoiced quantity of 50 the initial state is
    // 1000 and the final one 1050.
    const Currency pocatek = FVyrobna->GetPocStav()[q] +
                             vyrobaClass.GetCelkovyStavElektomeru(FVyrobna->Kod(), q, prvni.Rok, prvni.Mesic);
    const Currency ztrata = fak.PrepocetTransformacniZtrata(dodavka);
    // The printed supply is net of the transformation loss, while the meter states and the
    // consumption below use the full figures. Production 1200, supply 1000 and loss 20 print a
    // supply of 980 and a consumption of 200.
    const Currency cisteDodano = dodavka - ztrata;

    ReportVariables &v = PvrVariables();
    auto set = [&v](const char *name, const QString &value) { v.set(QString::fromUtf8(name), Variant(value)); };
    v.addCategory(QStringLiteral("Bankovní účet"));
    set("Název banky", pvr.Lokal("NazevBanky"));
    set("Číslo účtu", pvr.Lokal("cUctu") + QLatin1Char('/') + pvr.Lokal("KodUctu"));

    v.addCategory(QStringLiteral("Odběratel"));
    // Pairs a template variable with the distributor's field that fills it; a new customer text
    // needs just another pair here.
    const struct {
        const char *var, *field;
    } odberatel[] = {{"Název", "Nazev"}, {"Kontaktní osoba", "ko"}, {"Ulice", "sUlice"},
                     {"Město", "sMesto"}, {"PSČ", "sPSC"},          {"Telefon", "tel"},
                     {"Fax", "fax"},      {"IČ", "ic"},             {"DIČ", "dic"}};
    // Without a distributor the variables are still set, to empty texts, so the template finds
    // each name.
    for (const auto &o : odberatel) set(o.var, maDistributora ? text(*distributor, o.field) : QString());

    v.addCategory(QStringLiteral("Fakturační údaje"));
    set("Číslo faktury", fak.Cislo());
    set("VS", text(fak, "VS"));
    const QString ks = text(fak, "KS");
    set("KS", ks.isEmpty() ? QStringLiteral("0308") : ks);
    set("Datum zdaň. plnění", FPlatceDPH ? datum(fak, "dZdan") : QStringLiteral("--"));
    set("Datum splatnosti", datum(fak, "dSplat"));
    set("Datum vystavení", datum(fak, "dVystav"));
    set("Číslo elektroměru", text(fak, "VyrobniCisloElektromeru"));
    set("Číslo objednávky", text(*FVyrobna, "cObj"));
    set("Počáteční stav", FormatMnozstvi(pocatek));
    set("Konečný stav", FormatMnozstvi(pocatek + mnozstvi));
    set("Rozdíl stavů", FormatMnozstvi(mnozstvi));
    // Zero counts as not entered and prints as 1. The constant is only printed; the quantities
    // computed here are not multiplied by it.
    const Currency konstanta = FVyrobna->GetCurrencyValue(TVyrobna::iKonstantaElektromeru);
    set("Konstanta elektromeru", CurrToStr(konstanta == Currency() ? Currency(1) : konstanta));
    // For the two tariffs the cumulated fields are the final states, and the initial ones are
    // worked back from them: 5000 cumulated with 300 supplied gives 4700. This is the reverse of
    // the single-tariff states above, which start from the initial one. Null counts as zero.
    const Currency nt = VarToCurrDef(fak.GetVariant(KumulUdajPole[kuDodavkaNT]), Currency());
    const Currency vt = VarToCurrDef(fak.GetVariant(KumulUdajPole[kuDodavkaVT]), Currency());
    const Currency ntKumul = VarToCurrDef(fak.GetVariant(QStringLiteral("DodavkaNTKumul")), Currency());
    const Currency vtKumul = VarToCurrDef(fak.GetVariant(QStringLiteral("DodavkaVTKumul")), Currency());
    set("Počáteční stav NT", FormatMnozstvi(ntKumul - nt));
    set("Konečný stav NT", FormatMnozstvi(ntKumul));
    set("Rozdíl stavů NT", FormatMnozstvi(nt));
    set("Počáteční stav VT", FormatMnozstvi(vtKumul - vt));
    set("Konečný stav VT", FormatMnozstvi(vtKumul));
    set("Rozdíl stavů VT", FormatMnozstvi(vt));
    set("Rozdíl stavů VTNT", FormatMnozstvi(nt + vt));
    set("Dodávka", FormatMnozstvi(cisteDodano));
    // The lines are the invoice computation's own, rounded to the haler, so
    // they add up to the base of an invoice computed from its prices.
    const TFakVyd::Castky castky = fak.SpocitatCastky(TDPH(), false);
    set("Výkupní cena", FormatCena(vykupniCena));
    set("Celkem dodávka", FormatCastka(castky.Dodavka));
    set("Decentrální výrobní cena", FormatCena(decentralniCena));
    set("Celkem decentrální výrobna", FormatCastka(castky.Decentralni));
    set("Výkup přebytků cena", FormatCena(prebytkyCena));
    set("Celkem výkup přebytků", FormatCastka(castky.Prebytky));
    set("Spotřeba", FormatMnozstvi(vyroba - dodavka));
    set("Spotřeba celkem", FormatCastka(castky.Spotreba));
    set("Základ daně zákl.", FormatMnozstvi(cur(TFakVyd::iCenaBDz)));
    set("DPH zákl.", FormatMnozstvi(cur(TFakVyd::iCenaDPHz)));
    set("Celkem s DPH", FormatMnozstvi(cur(TFakVyd::iCenaSD)));
    set("Cena k úhradě", FormatCastka(cur(TFakVyd::iCenaKUhrade)));
    set("TextDodavka", FZelenyBonus
                           ? QStringLiteral("Zelený bonus za množství elektřiny dodané a vykázané z obnovitelného zdroje:")
                           : QStringLiteral("Množství elektřiny dodané a vykázané z obnovitelného zdroje:"));
    set("Obchodní rejstřík", pvr.FirmaRejstrik());
    set("textpaticka", pvr.Lokal("TextFak"));
    set("Číslo licence podnikatele", pvr.Lokal("cLicencePodnikatele"));
    set("Číslo smlouvy", text(*FVyrobna, "cSmlouvy"));
    set("Vyúčtovací období", VyuctovaciObdobiText(fak));
}

void TPrintZaznamuFakVyd::ReportBeforePrint(ReportComponent &c, const ReportPrintState &state)
{
    TPrintZaznamuPvr::ReportBeforePrint(c, state);
    // The inherited handling has already seen the component; names without this prefix get nothing
    // more.
    if (!c.name.startsWith(QLatin1String("frx"), Qt::CaseInsensitive)) return;
    // A text invoice prints its own text instead of metered quantities, so this flag hides the
    // blocks for states, supply, surplus, green bonus and decentralized production.
    const bool textova = FTypFaktury == tfTextova;
    // Gives null for a component that is not a memo, so a template that uses one of these names
    // for another kind of component is not cast wrongly.
    auto memo = [&c]() -> ReportMemo * {
        return c.kind() == ReportComponentKind::Memo ? static_cast<ReportMemo *>(&c) : nullptr;
    };
    // Visibility is assigned both ways, true as well as false, so a component hidden in the
    // template appears when its condition holds.
    if (jmeno(c, "frxVykupPrebytku"))
        c.visible = FVykupPrebytku && !textova;
    else if (jmeno(c, "frxZelenyBonus"))
        c.visible = FZelenyBonus && !textova;
    else if (jmeno(c, "frxRozpisDPH"))
        c.visible = FPlatceDPH;
    else if (jmeno(c, "frxNejsmePlatciDPH"))
        c.visible = !FPlatceDPH;
    else if (jmeno(c, "frxFirmaRejstrik"))
        c.visible = FRejstrik;
    else if (jmeno(c, "frxTelFaxDodav")) {
        // Without a phone number the memo keeps the text it has in the template; the e-mail below
        // works the same way.
        if (!FTel.isEmpty() && memo()) memo()->setPlainText(QStringLiteral("Tel: ") + FTel);
    } else if (jmeno(c, "frxEmailUrlDodav")) {
        if (!FEmail.isEmpty() && memo()) memo()->setPlainText(QStringLiteral("Email: ") + FEmail);
    } else if (jmeno(c, "frxStavyJednotarifni"))
        c.visible = FSazba == tsJednotarifni && !textova;
    else if (jmeno(c, "frxStavyDvoutarifni"))
        c.visible = FSazba == tsDvoutarifni && !textova;
    else if (jmeno(c, "frxMDDodano"))
        c.visible = !textova;
    else if (jmeno(c, "frxDecentralniVyroba"))
        c.visible = !textova && FDecentralni;
    else if (jmeno(c, "frxTextFak")) {
        // On other invoice types the template's own text stays.
        if (textova && memo()) memo()->setPlainText(FTextFak);
    } else if (jmeno(c, "frxLabTransformacniZtrataDodavka") || jmeno(c, "frxLabTransformacniZtrataDecentralniVyroba") ||
               jmeno(c, "frxLabTransformacniZtrataVykupPrebytku"))
        c.visible = FZtrata;
    else if (jmeno(c, "frxZakladDPH") && memo())
        memo()->setPlainText(Format(QStringLiteral("Základ DPH (%g%%)"), {FSazbaDPH.toDouble()}));
}
