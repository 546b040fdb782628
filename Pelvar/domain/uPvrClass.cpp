/*
 * Implements the rules of the plant, distributor, production and invoice records. The class
 * objects describe a table and answer questions about a row by its id or code, loading it through
 * CreatePvrZaznam, while the record objects hold the values of one row. Field definitions grow
 * layer by layer from the base class, and the index constants in the header depend on that order.
 * Defaults and pre-save rules also run the base version first, then add their own values. Where no
 * connection is passed in, it comes from the product data module, which also keeps the
 * number-series filter.
 */
#include "uPvrClass.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uCisRada.h"
#include "uPvrCisClass.h"
#include "uPvrModul.h"
#include "uUrDialogServices.h"
#include "uUrServices.h"

// --- TStdZaznamClass ---

void TStdZaznamClass::SetGlobalDontSendRefresh(bool value) const
{
    PvrModulNutny().Modul().SetGlobalDontSendRefresh(value);
}

const TCisRadaClass *TStdZaznamClass::GetCisRadaClass() const
{
    return &TCisRadaPvrClass::Instance();
}

TTypTabAg TStdZaznamClass::GetFilterCisRady() const
{
    return PvrModulNutny().Modul().FilterCisRady();
}

void TStdZaznamClass::ClearFilterCisRady() const
{
    PvrModulNutny().Modul().ClearFilterCisRady();
}

void TStdZaznamClass::SetFilterCisRady(int typ, int kodPokl, const IntegerArray &poleId,
                                       const IntegerArray &poleZakazanaId) const
{
    // The filter lives in the one data module, so the class passes itself along to say whose
    // records are meant.
    PvrModulNutny().Modul().SetFilterCisRady(*this, typ, kodPokl, poleId, poleZakazanaId);
}

// --- Plant ---

TFieldDefsMXArray TVyrobnaClass::GetFieldDefsMX() const
{
    // The framework's definitions must stay in front: the header's indexes count the plant's
    // columns from iPrvniPole in the order of VyrobnaPole. The alias is set last, when all the
    // columns are in place.
    TFieldDefsMXArray defs = TStdZaznamClass::GetFieldDefsMX();
    FieldDefsCisloToKod(defs);
    AppendPvrPole(defs, VyrobnaPole);
    // The named column must already be in defs, because the index found is used directly. The
    // calls therefore come after AppendPvrPole.
    auto valueList = [&defs](const char *field, int last, std::span<const QString> texts) {
        TFieldDefMX &def = defs[size_t(IndexOfFieldDef(QString::fromLatin1(field), defs))];
        SetFieldDefValueList(1, last, StringArray(texts.begin(), texts.end()), def);
    };
    valueList("TarifniSazba", tsDvoutarifni, TarifniSazbaText);
    valueList("DruhOZE", ozeBioplynova, DruhOZEText);
    valueList("VyuctovaciObdobi", voRocni, VyuctovaciObdobiText);
    SetFieldDefsAlias(GetTableName(), defs);
    return defs;
}

StringArray TVyrobnaClass::GetRequiredFields() const
{
    return TStdZaznamClass::GetRequiredFields() << QStringLiteral("Kod");
}

TRelArray TVyrobnaClass::GetRelArray() const
{
    // Invoices and production rows refer to a plant by its code, not its Id, so both relations
    // join Kod to KodVyrobny.
    TRelArray rels;
    for (const TZaznamClass *detail :
         std::initializer_list<const TZaznamClass *>{&TFakVydClass::Instance(), &TVyrobaClass::Instance()}) {
        TRel rel;
        rel.PrimaryZaznamClass = &Instance();
        rel.ZaznamClass = detail;
        rel.PrimaryFieldName = QStringLiteral("Kod");
        rel.ForeignFieldName = QStringLiteral("KodVyrobny");
        rel.TypRelace = trUpdate;
        rels.push_back(rel);
    }
    return rels;
}

TVyuctovaciObdobi TVyrobnaClass::GetVyuctovaciObdobi(const QString &kodVyrobny) const
{
    auto vyrobna = CreatePvrZaznam<TVyrobna>(*this, PvrModulNutny().GetPripojeni());
    // The row is sought by condition instead of by id. When no plant has the code, Id() is not
    // positive and the result is voNull.
    vyrobna->Load(-1, Format(QStringLiteral("Kod=%s"), {QuotedStr(kodVyrobny)}));
    return vyrobna->Id() > 0 ? vyrobna->VyuctovaciObdobi() : voNull;
}

int TVyrobna::RokUvedeniDoProvozu() const
{
    const TDateTime d = GetDateTimeValue(idPripojeni);
    return d != 0 ? YearOf(d) : YearOf(Date());
}

const TZaznamClass &TVyrobna::GetVyrobaClass() const
{
    // A plant billed monthly has its months entered directly as invoices. Any other period, an
    // unset one included, uses production rows.
    if (VyuctovaciObdobi() == voMesicni) return TFakVydClass::Instance();
    return TVyrobaClass::Instance();
}

void TVyrobna::SetDefaultValues()
{
    TStdZaznam::SetDefaultValues();
    SetIntegerValue(iKumul_Rok, FormatDateTime(QStringLiteral("yyyy"), Date()).toInt());
    SetCurrencyValue(iKonstantaElektromeru, Currency(1));
}

// --- Distributor ---

TFieldDefsMXArray TDistributorClass::GetFieldDefsMX() const
{
    TFieldDefsMXArray defs = TStdZaznamClass::GetFieldDefsMX();
    FieldDefsCisloToKod(defs);
    AppendPvrPole(defs, DistributorPole);
    SetFieldDefsAlias(GetTableName(), defs);
    return defs;
}

StringArray TDistributorClass::GetRequiredFields() const
{
    return TStdZaznamClass::GetRequiredFields() << QStringLiteral("Kod");
}

TTypTabAg TDistributorClass::GetTypTabAgFiltr() const
{
    // Table type 1 with kind 14 is the identity of TCisFiltrDistributorClass, and the two must
    // agree for the list to find its saved filters. Production (8) and invoices (7) are paired
    // with their filter classes in the same way.
    return MakeTypTabAg(aplPelvar, 1, 14);
}

void TDistributor::SetDefaultValues()
{
    TStdZaznam::SetDefaultValues();
    SetStringValue(iKS, QStringLiteral("0308"));
    SetIntegerValue(iSplatnost, 21);
}

void TDistributor::BeforePost()
{
    TStdZaznam::BeforePost();
    // The save overwrites whatever the field held with the kind of the record's class, which is 2
    // for TDistributorClass.
    SetIntegerValue(iTypAg, Class().GetTypAg());
}

// --- Production and invoices ---

TFieldDefsMXArray TVyrobaBaseClass::GetFieldDefsMX() const
{
    TFieldDefsMXArray defs = TStdZaznamClass::GetFieldDefsMX();
    AppendPvrPole(defs, VyrobaBasePole);
    return defs;
}

StringArray TVyrobaBaseClass::GetRequiredFields() const
{
    return StringArray{QStringLiteral("rok")} + TStdZaznamClass::GetRequiredFields();
}

void TVyrobaBaseClass::OrderBy_ReplaceFieldName(StringArray &fieldNames, BooleanArray &desc) const
{
    // A sort that names the plant, the month or the year is completed so that all three take part;
    // any other sort stays as the base left it. Sorting by mesic alone becomes KodVyrobny, rok,
    // mesic, and sorting by rok, cislo becomes KodVyrobny, rok, cislo, mesic.
    TStdZaznamClass::OrderBy_ReplaceFieldName(fieldNames, desc);
    // Names are compared without table alias and letter case. Positions are looked up afresh after
    // an insert, since inserting shifts the columns behind it.
    auto indexOf = [&fieldNames](const char *name) {
        for (qsizetype i = 0; i < fieldNames.size(); ++i)
            if (SameText(StripTableAlias(fieldNames[i]), QString::fromLatin1(name))) return int(i);
        return -1;
    };
    const bool rok = indexOf("rok") >= 0;
    const bool mesic = indexOf("mesic") >= 0;
    bool kod = indexOf("KodVyrobny") >= 0;
    if (!rok && !mesic && !kod) return;
    while (desc.size() < fieldNames.size()) desc << false;
    // Added columns take the direction of the sort's first column, read before the inserts move
    // it. The padding above gives desc an entry for each field, so both lists accept an insert at
    // the same position.
    const bool smer = desc.value(0, false);
    auto insert = [&](int pos, const char *name) {
        fieldNames.insert(pos, QString::fromLatin1(name));
        desc.insert(pos, smer);
    };
    if ((rok || mesic) && !kod) {
        insert(0, "KodVyrobny");
        kod = true;
    }
    if (!mesic) insert(int(fieldNames.size()), "mesic");
    // A missing year goes right before the month, which is certain to be present by now. The
    // reverse order would leave no month to look up.
    if (!rok) insert(indexOf("mesic"), "rok");
}

TPrintMesicniVykaz TVyrobaBaseClass::GetPrintZaznamuMesicniVykazBaseClass(TTypMesicniVykaz, bool) const
{
    AbstractCall("GetPrintZaznamuMesicniVykazBaseClass");
}

bool TVyrobaBaseClass::MaZelenyBonus(int) const
{
    AbstractCall("MaZelenyBonus");
}

bool TVyrobaBaseClass::MaVykazOTE(int id) const
{
    // This test comes first and spares loading the record when there is no green bonus. A record
    // with an empty year reads as 2000 and so has no OTE statement.
    if (!MaZelenyBonus(id)) return false;
    auto zaznam = CreatePvrZaznam<TVyrobaBase>(*this, PvrModulNutny().GetPripojeni());
    zaznam->Load(id);
    return zaznam->MesicRok().Rok >= 2013;
}

bool TVyrobaBaseClass::InputTypMesicniVykaz(TTypMesicniVykaz &typ)
{
    // A dialog service that is not installed counts as a cancelled dialog. The order of the two
    // choices must follow TTypMesicniVykaz, because the chosen index is cast straight to it; typ
    // changes only on success.
    const auto &dialog = UrServices().inputRadioIndex;
    int index = typ;
    if (!dialog || !dialog(QStringLiteral("Měsíční výkaz"),
                           {QStringLiteral("Měsíční výkaz o výrobě"), QStringLiteral("Měsíční výkaz o spotřebě")}, index))
        return false;
    if (index != tmvVyroba && index != tmvSpotreba) return false;
    typ = static_cast<TTypMesicniVykaz>(index);
    return true;
}

TMesicRok TVyrobaBase::MesicRok() const
{
    // An empty month or year (null or 0) reads as January 2000.
    const int mesic = VarToIntDef(GetVariantValue(imesic), 0);
    const int rok = VarToIntDef(GetVariantValue(irok), 0);
    return TMesicRok{static_cast<uint16_t>(mesic ? mesic : 1), static_cast<uint16_t>(rok ? rok : 2000)};
}

void TVyrobaBase::SetMesicRok(const TMesicRok &value)
{
    SetIntegerValue(imesic, value.Mesic);
    SetIntegerValue(irok, value.Rok);
}

void TVyrobaBase::SetDefaultValues()
{
    TStdZaznam::SetDefaultValues();
    // The module may be absent here, unlike in the methods that use PvrModulNutny. When its plant
    // dataset is open and has rows, the new record starts with the plant of the current row.
    const TPvrModul *modul = PvrModul();
    const DataSet *vyrobny = modul ? modul->mdVyrobny : nullptr;
    if (vyrobny && vyrobny->Active() && !vyrobny->IsEmpty())
        SetKodVyrobny(vyrobny->FieldByName(QStringLiteral("Kod"))->AsString());
}

TUrFormVyroby TVyrobaBaseClass::GetUrFormClass(const TZaznamClass &vyrobaClass, bool zapsatVyrobu)
{
    // An invoice class gets the invoice editor whatever the flag says; a production class gets it
    // only when zapsatVyrobu is false.
    return !vyrobaClass.InheritsFrom(TFakVydClass::Instance()) && zapsatVyrobu ? ufvVyrobaEdit : ufvFakVydEdit;
}

// --- Production ---

TFieldDefsMXArray TVyrobaClass::GetFieldDefsMX() const
{
    TFieldDefsMXArray defs = TVyrobaBaseClass::GetFieldDefsMX();
    // This reference points into defs, so it must not be used after AppendPvrPole below: growing
    // the array can move its elements.
    TFieldDefMX &cislo = defs[TStdZaznamBase::iCislo];
    cislo.Visible = false;
    cislo.DefaultField = false;
    // The row count would go out of sight with the number: the month, a
    // default column, counts the rows instead.
    cislo.CalcTotal = ctNull;
    defs[TVyrobaBase::imesic].CalcTotal = ctCount;
    AppendPvrPole(defs, VyrobaPole);
    SetFieldDefsAlias(GetTableName(), defs);
    return defs;
}

TTypTabAg TVyrobaClass::GetTypTabAgFiltr() const
{
    return MakeTypTabAg(aplPelvar, 1, 8);
}

TPrintMesicniVykaz TVyrobaClass::GetPrintZaznamuMesicniVykazBaseClass(TTypMesicniVykaz typ, bool zelenyBonus) const
{
    // The green bonus decides first, so typ has no effect on such a record. The invoice version
    // keeps the same order.
    if (zelenyBonus) return pmvOTE_Vyroba;
    if (typ == tmvSpotreba) return pmvSpotreba_Vyroba;
    return pmvVyroba_Vyroba;
}

bool TVyrobaClass::MaZelenyBonus(int id) const
{
    const TPripojeni pripojeni = PvrModulNutny().GetPripojeni();
    auto vyroba = CreatePvrZaznam<TVyroba>(*this, pripojeni);
    vyroba->Load(id);
    auto vyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), pripojeni);
    // A production row has no flag of its own, so it is read from the plant found by the row's
    // code. A row whose plant is missing counts as not green-bonus.
    vyrobna->Load(-1, Format(QStringLiteral("Kod=%s"), {QuotedStr(vyroba->KodVyrobny())}));
    return vyrobna->Id() > 0 && vyrobna->ZelenyBonus();
}

int TVyrobaClass::DalsiCislo(TAdoConnectionMX *db)
{
    // The number follows from the greatest id, not from the stored numbers: with 41 as the
    // greatest id the next is 42. On an empty table MAX gives null, which reads as 0 and yields 1.
    const auto q = UrOpenQuery(db, QStringLiteral("select max(id) as MaxCislo from Vyroba"));
    const Variant max = q->IsEmpty() ? Variant::null() : q->FieldByName(QStringLiteral("MaxCislo"))->Value();
    return VarToIntDef(max, 0) + 1;
}

void TVyroba::SetDefaultValues()
{
    TVyrobaBase::SetDefaultValues();
    // This number is provisional, for display while the row is edited; BeforePost counts it again.
    SetCislo(QString::number(TVyrobaClass::DalsiCislo(GetPripojeni().dbServer)));
}

void TVyroba::BeforePost()
{
    // Inside the save's transaction: the number of a new row is counted again
    // with the table held, so two instances saving at once never share one.
    // (SQLite holds the database from the transaction's start; on SQL Server
    // the update of the last row makes a second saver wait.)
    if (JeNovy()) {
        TAdoConnectionMX *db = GetPripojeni().dbServer;
        // The update changes no data and serves only to take the lock. It must run before
        // DalsiCislo reads the maximum, or two savers could read the same one.
        UrExecSQL(db, QStringLiteral("UPDATE Vyroba SET cislo = cislo WHERE Id = (SELECT MAX(Id) FROM Vyroba)"));
        SetCislo(QString::number(TVyrobaClass::DalsiCislo(db)));
    }
    TVyrobaBase::BeforePost();
}

// --- Invoices ---

TFieldDefsMXArray TFakVydClass::GetFieldDefsMX() const
{
    TFieldDefsMXArray defs = TVyrobaBaseClass::GetFieldDefsMX();
    defs[TStdZaznamBase::iCislo].DisplayLabel = QStringLiteral("Číslo faktury");
    AppendPvrPole(defs, FakVydPole);
    SetFieldDefsAlias(GetTableName(), defs);
    return defs;
}

StringArray TFakVydClass::GetRequiredFields() const
{
    return StringArray{QStringLiteral("ZelenyBonus")} + TVyrobaBaseClass::GetRequiredFields();
}

TRelArray TFakVydClass::GetRelArray() const
{
    // Production rows hold the number of their invoice in cFak. The invoice delete relies on the
    // same link when it finds the rows by Cislo and empties that field.
    TRel rel;
    rel.PrimaryZaznamClass = &Instance();
    rel.ZaznamClass = &TVyrobaClass::Instance();
    rel.PrimaryFieldName = QStringLiteral("cislo");
    rel.ForeignFieldName = QStringLiteral("cFak");
    rel.TypRelace = trUpdate;
    return {rel};
}

TTypTabAg TFakVydClass::GetTypTabAgFiltr() const
{
    return MakeTypTabAg(aplPelvar, 1, 7);
}

TPrintMesicniVykaz TFakVydClass::GetPrintZaznamuMesicniVykazBaseClass(TTypMesicniVykaz typ, bool zelenyBonus) const
{
    if (zelenyBonus) return pmvOTE_Fak;
    if (typ == tmvSpotreba) return pmvSpotreba_Fak;
    return pmvVyroba_Fak;
}

bool TFakVydClass::MaZelenyBonus(int id) const
{
    auto fak = CreatePvrZaznam<TFakVyd>(*this, PvrModulNutny().GetPripojeni());
    fak->Load(id);
    // The invoice carries its own copy of the flag, so a later change on the plant does not alter
    // invoices already issued.
    return fak->ZelenyBonus();
}

void TFakVyd::SetDefaultValues()
{
    TVyrobaBase::SetDefaultValues();
    SetDateTimeValue(idVystav, Date());
    SetDateTimeValue(idZdan, Date());
    SetStringValue(iKS, QStringLiteral("0308"));
}

void TFakVyd::BeforePost()
{
    TVyrobaBase::BeforePost();
    const Variant uhrazeno = GetVariantValue(idUhrady);
    // A null date and a zero date both mean unpaid. Any payment date means paid in full: an
    // invoice with 1500.50 to pay has 1500.50 left without a date and 0 with one.
    const bool maDatumUhrady = !uhrazeno.isClear() && uhrazeno.toDateTime() != 0;
    SetCurrencyValue(iZbyvaUhradit, maDatumUhrady ? Currency() : GetCurrencyValue(iCenaKUhrade));
    // The digits of the number read as one number: leading zeros go.
    SetStringValue(iVS, QString::number(DigitsToInt64(Cislo())).left(10));
}

void TFakVyd::SetDefaultValuesVyrobna(const QString &kodVyrobny)
{
    auto vyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), GetPripojeni());
    vyrobna->Load(-1, Format(QStringLiteral("Kod=%s"), {QuotedStr(kodVyrobny)}));
    // When no plant has the code, the overload returns at once and the invoice keeps its present
    // values.
    SetDefaultValuesVyrobna(*vyrobna);
}

void TFakVyd::SetDefaultValuesVyrobna(const TVyrobna &vyrobna)
{
    if (vyrobna.Id() <= 0) return;
    SetBooleanValue(iZelenyBonus, vyrobna.ZelenyBonus());
    // The values are copied as variants, so that a field left empty on the plant stays empty here
    // instead of turning into 0.
    SetVariantValue(iVykupniCena, vyrobna.GetVariantValue(TVyrobna::iVykupniCena));
    SetVariantValue(iDecentralniVyrobniCena, vyrobna.GetVariantValue(TVyrobna::iDecentralniVyrobniCena));
    SetVariantValue(iVykupPrebytkuCena, vyrobna.GetVariantValue(TVyrobna::iVykupPrebytkuCena));
    SetVariantValue(iVyrobniCisloElektromeru, vyrobna.GetVariantValue(TVyrobna::iVyrobniCisloElektromeru));
    SetVariantValue(iTransformacniZtrata, vyrobna.GetVariantValue(TVyrobna::iTransformacniZtrata));
    SetVariantValue(iIcAdr, vyrobna.GetVariantValue(TVyrobna::iIcAdr));
}

void TFakVyd::SetDefaultValuesDistributor(const TDistributor &distributor)
{
    if (distributor.Id() <= 0) return;
    // An empty symbol is replaced by the default of a new invoice instead of being skipped, so
    // switching distributors never leaves the previous one's symbol behind.
    const QString ks = distributor.KS();
    SetStringValue(iKS, ks.isEmpty() ? QStringLiteral("0308") : ks);
}
