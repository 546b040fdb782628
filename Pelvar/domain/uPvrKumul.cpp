// The arithmetic of the production records: the quantities and their
// cumulative values, the meter sums, and an invoice's amounts. Money stays
// on the exact Currency type throughout.

#include "uPvrClass.h"

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uPvrModul.h"
#include "uUrEvUtils.h"

// These are column names placed into SQL without quoting, so they have to match the production
// table exactly. With the suffix "Kumul" the same entries name the cumulative columns, as
// GetKumulUdaje does.
const std::array<QString, 7> KumulUdajPole = {
    QString(),
    QStringLiteral("Vyroba"),
    QStringLiteral("Dodavka"),
    QStringLiteral("Odber"),
    QStringLiteral("TechnologickaSpotreba"),
    QStringLiteral("DodavkaNT"),
    QStringLiteral("DodavkaVT"),
};

// Runs parallel to KumulUdajPole and holds rich text, so the tags are markup and not literal
// characters. The two tariff parts of the delivery, at 5 and 6, have no hint.
const std::array<QString, 7> KumulUdajHint = {
    QString(),
    QStringLiteral("Údaj o <b>výrobě</b> opište z <b>podružného elektroměru</b> instalovaný dodavatelskou firmou.<br><br>"
                   "Elektroměr je umístěn v těsné blízkosti měniče."),
    QStringLiteral("<b>Dodávka elektřiny</b> je údaj celkové elektrické energie, která \"přetekla\" přes elektroměr do "
                   "distribuční soustavy.<br><br>Údaj opište ze <b>čtyřkvadrantového elektroměru.</b> Registr: 2.8.0"),
    QStringLiteral("Je údaj o vaší spotřebě.<br><br>Opište ze <b>čtyřkvadrantového elektroměru</b>. Registr: 1.8.0<br><br>"
                   "V případě dvoutarifního režimu sečtěte vysoký a nízký tarif. (1.8.2 + 1.8.3)"),
    QStringLiteral("<b>Technologická vlastní spotřeba </b> je spotřeba elektřiny za účelem výroby.<br><br>Jedná se "
                   "například o spotřebu elektřiny za účelem natáčení panelů."),
    QString(),
    QString(),
};

namespace {
// The connection is fetched for each query and not kept. PvrModulNutny asserts that the module
// exists, so the queries here need a constructed TPvrModul.
TAdoConnectionMX *pvrDb()
{
    return PvrModulNutny().GetPripojeni().dbServer;
}

// The first row of a query, or null when it has none.
std::unique_ptr<DataSet> prvniRadek(const QString &sql)
{
    auto q = UrOpenQuery(pvrDb(), sql);
    // Null means that no row matched. A sum without "group by" yields one row even then, with a
    // NULL in it, so callers of such queries depend on curr to turn the NULL into zero.
    if (q->IsEmpty()) return nullptr;
    q->First();
    return q;
}

// A value that does not convert, such as the NULL of an empty sum, counts as zero.
Currency curr(const DataSet &ds, const QString &field)
{
    return VarToCurrDef(ds.FieldByName(field)->Value(), Currency());
}

// The query has to name its count "Pocet", since the value is read under that alias.
int pocet(const QString &sql)
{
    const auto q = prvniRadek(sql);
    return q ? VarToIntDef(q->FieldByName(QStringLiteral("Pocet"))->Value(), 0) : 0;
}

// The four quantities a row holds under their own names.
TKumulUdaje ctyriUdaje(const DataSet &ds)
{
    // The array starts at zero and the loop stops at kuTechnologickaSpotreba, so the entries for
    // the two tariff parts stay zero in the result.
    TKumulUdaje u{};
    for (int k = kuVyroba; k <= kuTechnologickaSpotreba; ++k) u[size_t(k)] = curr(ds, KumulUdajPole[size_t(k)]);
    return u;
}
} // namespace

// --- Plant ---

TKumulUdaje TVyrobna::GetPocStav() const
{
    TKumulUdaje u{};
    for (int k = kuVyroba; k <= kuTechnologickaSpotreba; ++k)
        u[size_t(k)] = GetCurrencyValue(iPocStav_Vyroba + k - kuVyroba);
    // Works by field arithmetic: the fields from iPocStav_Vyroba on must stand in the same order,
    // without gaps, as the quantities from kuVyroba on. A field inserted between them would
    // silently shift the values.
    return u;
}

// The plant keeps start values for a single year, the one in iKumul_Rok. Asking for a different
// year gives zeros, not an error. The field order matters here just as in GetPocStav.
TKumulUdaje TVyrobna::GetKumulRocni(int rok) const
{
    TKumulUdaje u{};
    if (GetIntegerValue(iKumul_Rok) != rok) return u;
    for (int k = kuVyroba; k <= kuTechnologickaSpotreba; ++k)
        u[size_t(k)] = GetCurrencyValue(iKumul_Vyroba + k - kuVyroba);
    return u;
}

// --- Meter sums ---

Currency TVyrobaBaseClass::GetCelkovyStavElektomeru(const QString &kodVyrobny, TTypKumulUdaj typ, int maxRok,
                                                    int maxMesic) const
{
    // Year and month become one sortable number: March 2024 is 202403, and December 2023 (202312)
    // stays below January 2024 (202401). The comparison is strict, so the month passed in is
    // itself left out of the sum.
    const auto q = prvniRadek(Format(QStringLiteral("select sum(%s) as soucet from %s where KodVyrobny=%s and "
                                                    "(rok*100+Mesic<%d)"),
                                     {KumulUdajPole[typ], GetTableName(), QuotedStr(kodVyrobny), maxRok * 100 + maxMesic}));
    return q ? curr(*q, QStringLiteral("soucet")) : Currency();
}

// Finds the cumulative values that a record of the given month builds on. The cases are tried in
// order: first record of the plant, first record of the year, then the record of the preceding
// month. The record aId is excluded from both counts, so editing a plant's sole record still
// treats it as the first. False means that the plant or the preceding month was not found; true
// with zeros is a valid start.
bool TVyrobaBaseClass::GetPredchoziKumulUdaje(const QString &kodVyrobny, int aId, TKumulUdaje &kumul, int mesic,
                                              int rok) const
{
    const TMesicRok predchozi = PrevMesicRok(TMesicRok{static_cast<uint16_t>(mesic), static_cast<uint16_t>(rok)});
    // Cleared before the first exit, so a caller never sees values left from an earlier call, even
    // when the result is false.
    kumul = TKumulUdaje{};
    const QString kod = QuotedStr(kodVyrobny);

    // The plant's first record.
    if (pocet(Format(QStringLiteral("select count(id) as Pocet from %s where KodVyrobny=%s and id<>%d "),
                     {GetTableName(), kod, aId})) == 0) {
        auto vyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), PvrModulNutny().GetPripojeni());
        vyrobna->Load(-1, Format(QStringLiteral("Kod=%s"), {kod}));
        // No plant with this code was loaded, so there are no start values to take.
        if (vyrobna->Id() <= 0) return false;
        // Cumulative values restart every January: last year's start values
        // are not carried into a new year.
        if (mesic != 1) kumul = vyrobna->GetKumulRocni(predchozi.Rok);
        return true;
    }

    // The first record of a year builds on zeros.
    if (pocet(Format(QStringLiteral("select count(id) as Pocet from %s where KodVyrobny=%s and rok=%d and Id<>%d "),
                     {GetTableName(), kod, rok, aId})) == 0)
        return true;

    // Reached only when the year has another record. The preceding month itself must exist: for
    // May with just March recorded, April is looked for, nothing is found and the result is false.
    const auto q = prvniRadek(
        Format(QStringLiteral("select VyrobaKumul, DodavkaKumul, OdberKumul, TechnologickaSpotrebaKumul,  "
                              "DodavkaNTKumul, DodavkaVTKumul from %s where mesic=%d and rok=%d and KodVyrobny=%s"),
               {GetTableName(), int(predchozi.Mesic), int(predchozi.Rok), kod}));
    if (!q) return false;
    kumul = GetKumulUdaje(*q);
    return true;
}

// The sums are aliased back to the plain column names because ctyriUdaje reads them by those
// names. A year without records gives zeros.
TKumulUdaje TVyrobaBaseClass::GetRocniKumulUdaje(const QString &kodVyrobny, int rok) const
{
    const auto q = prvniRadek(Format(QStringLiteral("select sum(Vyroba) as Vyroba, Sum(Dodavka) as Dodavka, Sum(Odber) "
                                                    "as Odber, sum(TechnologickaSpotreba) as TechnologickaSpotreba from "
                                                    "%s where rok=%d and KodVyrobny=%s "),
                                     {GetTableName(), rok, QuotedStr(kodVyrobny)}));
    return q ? ctyriUdaje(*q) : TKumulUdaje{};
}

// Takes the first matching row without summing. A month with no record gives zeros, which the
// caller cannot tell from a recorded month of zeros.
TKumulUdaje TVyrobaBaseClass::GetMesicniKumulUdaje(const QString &kodVyrobny, int mesic, int rok) const
{
    const auto q = prvniRadek(Format(QStringLiteral("select Vyroba, Dodavka, Odber, TechnologickaSpotreba from %s where "
                                                    "rok=%d and Mesic=%d and KodVyrobny=%s "),
                                     {GetTableName(), rok, mesic, QuotedStr(kodVyrobny)}));
    return q ? ctyriUdaje(*q) : TKumulUdaje{};
}

// The data set must carry the "Kumul" column of all six quantities, as the select in
// GetPredchoziKumulUdaje does; index 5 reads "DodavkaNTKumul".
TKumulUdaje TVyrobaBaseClass::GetKumulUdaje(DataSet &ds)
{
    TKumulUdaje u{};
    for (int k = kuVyroba; k <= kuDodavkaVT; ++k)
        u[size_t(k)] = curr(ds, KumulUdajPole[size_t(k)] + QStringLiteral("Kumul"));
    return u;
}

// --- Invoices ---

Currency TFakVyd::PrepocetTransformacniZtrata(Currency hodnota) const
{
    return TransformacniZtrata(hodnota, GetCurrencyValue(iTransformacniZtrata));
}

Currency TFakVyd::TransformacniZtrata(Currency hodnota, Currency ztrataProcent)
{
    if (ztrataProcent == Currency()) return Currency();
    // The loss is rounded to a whole unit before it is subtracted anywhere: 1234 at 4 percent is
    // 49.36 and becomes 49.
    return MulDivByMode(hodnota, ztrataProcent, Currency(100), zzaokKoruna, tzaokAritmeticky);
}

void TFakVyd::PrepocetCena(const TDPH &dph)
{
    PrepocetCena(dph, PvrModulNutny().PlatceDPH());
}

// Computes the amounts without changing the invoice; PrepocetCena stores the totals. The order
// matters: net delivery, rounded lines, base, tax, total, and last the amount to pay.
TFakVyd::Castky TFakVyd::SpocitatCastky(const TDPH &dph, bool platceDPH) const
{
    // A line is the exact product rounded to the haler, so the printed lines
    // add up to the printed base.
    auto radek = [](Currency cena, Currency mnozstvi) {
        return MulDivByMode(cena, mnozstvi, Currency(1), zzaokHaler, tzaokAritmeticky);
    };
    const Currency dodavka = GetCurrencyValue(iDodavka);
    // The three delivery lines share this net quantity. With 1000 delivered and a loss of 2
    // percent it is 980, and a price of 2.50 gives a line of 2450.00.
    const Currency cisteDodano = dodavka - PrepocetTransformacniZtrata(dodavka);
    const Currency vykupniCena = GetCurrencyValue(iVykupniCena);
    Castky c;
    c.Dodavka = radek(vykupniCena, cisteDodano);
    c.Decentralni = radek(GetCurrencyValue(iDecentralniVyrobniCena), cisteDodano);
    c.Prebytky = radek(GetCurrencyValue(iVykupPrebytkuCena), cisteDodano);
    // The green bonus pays the own consumption too, measured before the loss.
    c.Spotreba = radek(vykupniCena, GetCurrencyValue(iVyroba) - dodavka);
    // The own consumption is computed in any case but enters the base only with the green bonus,
    // so c.Spotreba can be nonzero without being part of the total.
    c.Zaklad = c.Dodavka + c.Decentralni + c.Prebytky;
    if (ZelenyBonus()) c.Zaklad += c.Spotreba;
    // The tax is taken once from the summed base, not line by line. At a rate of 21 a base of
    // 2451.10 gives 514.73 and a total of 2965.83, which is then rounded to 2966.00 to pay, in
    // steps of fifty haler. Without VAT registration the tax keeps its default and the total
    // equals the base.
    if (platceDPH) c.DPH = MulDivByMode(c.Zaklad, dph.DPHz, Currency(100), zzaokHaler, tzaokAritmeticky);
    c.Celkem = c.Zaklad + c.DPH;
    c.KUhrade = RoundByMode(zzaokPadesatnik, tzaokAritmeticky, c.Celkem);
    return c;
}

// Only the four totals reach the invoice's fields. The single lines are not stored, so code that
// needs them calls SpocitatCastky again.
void TFakVyd::PrepocetCena(const TDPH &dph, bool platceDPH)
{
    const Castky c = SpocitatCastky(dph, platceDPH);
    SetCurrencyValue(iCenaBDz, c.Zaklad);
    SetCurrencyValue(iCenaDPHz, c.DPH);
    SetCurrencyValue(iCenaSD, c.Celkem);
    SetCurrencyValue(iCenaKUhrade, c.KUhrade);
}

// Gives the earliest month billed by this invoice: the rows are sorted by year before month and
// the first one is taken. With no production record attached, a default TMesicRok comes back.
TMesicRok TFakVyd::GetMinMesicRok() const
{
    const auto q = prvniRadek(Format(QStringLiteral("select mesic, rok from vyroba where cFak=%s Order by rok, mesic"),
                                     {QuotedStr(Cislo())}));
    TMesicRok mr;
    if (!q) return mr;
    mr.Mesic = static_cast<uint16_t>(VarToIntDef(q->FieldByName(QStringLiteral("mesic"))->Value(), 0));
    mr.Rok = static_cast<uint16_t>(VarToIntDef(q->FieldByName(QStringLiteral("rok"))->Value(), 0));
    return mr;
}

TTypFaktury TFakVydClass::GetTypFaktury(int id) const
{
    auto fak = CreatePvrZaznam<TFakVyd>(*this, PvrModulNutny().GetPripojeni());
    fak->Load(id);
    // The plant's billing period decides first, so a monthly plant gives tfMesicni even if no
    // production record refers to the invoice. For other periods the records decide: at least one
    // makes it tfKumulovana, none tfTextova.
    if (TVyrobnaClass::Instance().GetVyuctovaciObdobi(fak->KodVyrobny()) == voMesicni) return tfMesicni;
    return pocet(Format(QStringLiteral("select count(id) as Pocet from Vyroba where cFak=%s"), {QuotedStr(fak->Cislo())})) > 0
               ? tfKumulovana
               : tfTextova;
}

int TFakVydClass::PocetFakVRoce(int rok) const
{
    return pocet(Format(QStringLiteral("select count(id) as Pocet from %s where Rok = %d"), {GetTableName(), rok}));
}
