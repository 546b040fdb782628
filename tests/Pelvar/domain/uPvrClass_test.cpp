// The product's record classes without a database: constants, field
// definitions, identities, registration, sorting, defaults, the pre-save
// rules and the invoice amounts.

#include "DateTime.h"
#include "MemTable.h"
#include "StrUtilsMX.h"
#include "uPvrCisClass.h"
#include "uPvrClass.h"
#include "uPvrConst.h"
#include "uPvrTridy.h"
#include "uUrClassList.h"
#include "uVPClass.h"
#include "QtTestText.h"

#include <gtest/gtest.h>

namespace {

// Ties the class registry to a scope: the destructor empties it even when a failed ASSERT leaves
// the test early.
struct Registry {
    Registry() { InitUrClass(); }
    ~Registry() { DoneUrClass(); }
};

// A record of the class outside any database.
template <class Record, class Class>
std::unique_ptr<Record> zaznam(const Class &cls)
{
    // The connection is empty, so such a record can take values, defaults and pre-save rules, but
    // it is not meant to be posted.
    return CreatePvrZaznam<Record>(cls, TPripojeni());
}

TEST(PvrConst, EvidenceTreeAndTexts)
{
    const TEvidenceArray e = EvidencePvr();
    QList<int> ids;
    for (const TEvidence &r : e) {
        ids << r.IdEvidence;
        // The rows come disabled, yet without a text giving a reason, and none of them has a
        // master row.
        EXPECT_FALSE(r.Enabled);
        EXPECT_EQ(r.IdEvidenceMaster, 0);
        EXPECT_TRUE(r.Hint.isEmpty() && r.DuvodZnepristupneni.isEmpty());
    }
    // Register 12 (the OTE statement) stands between 6 and 7.
    EXPECT_EQ(ids, (QList<int>{0, 1, 2, 3, 4, 5, 6, 12, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(e[0].Nazev.isEmpty());
    // Position and id part here: position 7 holds id 12, and from position 8 on the id is one less
    // than the position, so e[12] is register 11. Look a row up by its id, not by using the id as
    // an index.
    EXPECT_EQ(e[7].Nazev, qs("Výkaz OTE"));
    EXPECT_EQ(e[7].SkupinaEvidence, 3);
    EXPECT_EQ(e[2].TypEvidence, teSezn);
    EXPECT_EQ(e[2].ImageIndex, 6);
    EXPECT_EQ(e[12].TypEvidence, teNull);
    EXPECT_EQ(SkupinyEvidenceText[4], qs("Informační funkce"));
    EXPECT_EQ(KrajeText[14], qs("Moravskoslezský"));
    // Index 0 is kept empty, so a region number of 0 shows no text.
    EXPECT_TRUE(KrajeText[0].isEmpty());
    for (const QString &n : NazvyCisPvr) EXPECT_TRUE(n.isEmpty());
}

// The definitions as the record classes build them.
TEST(PvrFieldDefs, TablesAsListed)
{
    // own counts the definitions a class adds after the inherited ones, which end before
    // iPrvniPole. The sums for production and invoices come to 16 and 68.
    const struct {
        const TZaznamClass *cls;
        size_t own;
    } counts[] = {
        {&TVyrobnaClass::Instance(), 29},
        {&TDistributorClass::Instance(), 23},
        {&TVyrobaClass::Instance(), 15 + 1},
        {&TFakVydClass::Instance(), 15 + 53},
    };
    for (const auto &c : counts) {
        const TFieldDefsMXArray defs = c.cls->GetFieldDefsMX();
        EXPECT_EQ(defs.size(), size_t(TStdZaznam::iPrvniPole) + c.own) << c.cls->ClassName().toStdString();
        // The index constants of the record classes, such as TVyrobna::iKumul_Rok, are used as
        // positions in this array. A definition out of place would make them read or write another
        // field.
        for (size_t i = 0; i < defs.size(); ++i) EXPECT_EQ(defs[i].Index, int(i)) << defs[i].FieldName.toStdString();
        // Fields without a column of their own, such as _CenaBD, are left out of this check.
        for (const TFieldDefMX &d : defs)
            if (d.ExistsInDB && !d.IsVP) {
                EXPECT_EQ(d.TableName, c.cls->GetTableName()) << d.FieldName.toStdString();
            }
    }

    const struct {
        const TZaznamClass *cls;
        const char *field;
        const char *label;
        bool visible, inDb, isDefault;
        int order;
        const char *format;
    } cases[] = {
        {&TVyrobnaClass::Instance(), "Kod", "Číslo", true, true, true, 1000, ""},
        {&TVyrobnaClass::Instance(), "KodFix", "Číslo Fix.", false, false, false, 1011, ""},
        {&TVyrobnaClass::Instance(), "DecentralniVyrobniCena", "Cena za decentrální výrobu [cena/kWh]", true, true,
         false, 1070, ",0.000"},
        {&TVyrobnaClass::Instance(), "TransformacniZtrata", "Transformační ztráta", true, true, false, 1072, ",0.0000%"},
        {&TVyrobnaClass::Instance(), "Kumul_Rok", "", false, true, false, 0, ""},
        {&TDistributorClass::Instance(), "sKodZeme", "Kód země", true, false, false, 1240, ""},
        {&TDistributorClass::Instance(), "kKodZeme", "Dodací adresa|Kód země", false, true, false, 1340, ""},
        {&TVyrobaClass::Instance(), "Cislo", "Číslo", false, true, false, 1000, ""},
        {&TVyrobaClass::Instance(), "VyrobaKumul", "Kumulované hodnoty|Svorková výrova", true, true, false, 1110, ",0.00"},
        {&TVyrobaClass::Instance(), "cFak", "Číslo faktury", true, true, true, 1040, ""},
        {&TFakVydClass::Instance(), "Cislo", "Číslo faktury", true, true, true, 1000, ""},
        {&TFakVydClass::Instance(), "_CenaBD", "Celkem (bez\u00A0DPH)", true, false, false, 1610, ",0.00"},
        {&TFakVydClass::Instance(), "CenaKUhrade", "Celkem (s\u00A0DPH)", true, true, true, 1621, ",0.00"},
        {&TFakVydClass::Instance(), "rez3", "", false, false, false, 0, ""},
        {&TFakVydClass::Instance(), "DecentralniVyrobniCena", "Decentrální výrobní cena", true, true, false, 1220, ",0.000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls->ClassName().toStdString() + "." + c.field);
        const TFieldDefsMXArray defs = c.cls->GetFieldDefsMX();
        const int i = IndexOfFieldDef(QString::fromLatin1(c.field), defs);
        // Stops the test for a missing field: -1 turned into size_t would index far beyond the
        // array.
        ASSERT_GE(i, 0);
        const TFieldDefMX &d = defs[size_t(i)];
        EXPECT_EQ(d.FieldName, QString::fromLatin1(c.field)); // the case as listed
        // Labels must match to the character. Two of the expected ones hold a no-break space,
        // U+00A0, before DPH, and an ordinary space there would fail.
        EXPECT_EQ(d.DisplayLabel, qs(c.label));
        EXPECT_EQ(d.Visible, c.visible);
        EXPECT_EQ(d.ExistsInDB, c.inDb);
        EXPECT_EQ(d.DefaultField, c.isDefault);
        EXPECT_EQ(d.OrderIndex, c.order);
        EXPECT_EQ(d.DisplayFormat, QString::fromLatin1(c.format));
    }

    const TFieldDefsMXArray fak = TFakVydClass::Instance().GetFieldDefsMX();
    // A computed field: it has no column, as the table above says, and its value comes from an SQL
    // sum of the three base amounts. It is still added up in totals.
    const TFieldDefMX cenaBD = FindFieldDef(QStringLiteral("_CenaBD"), fak);
    EXPECT_EQ(cenaBD.FSql, QStringLiteral("Fak.CenaBDz + Fak.CenaBDs + Fak.CenaBDn"));
    EXPECT_EQ(cenaBD.ZapisLog, zlNull);
    EXPECT_EQ(cenaBD.CalcTotal, ctSum);
    EXPECT_EQ(FindFieldDef(QStringLiteral("_SplatnostDnu"), fak).Requires,
              QStringLiteral("ZbyvaUhradit;_SplatnostDnu;del;dSplat"));
    EXPECT_EQ(FindFieldDef(QStringLiteral("icAdr"), fak).Vlastnosti,
              TFieldDefsMXVlastnosti({fdvProtokol, fdvHromadneOpravy, fdvHromadneOpravy_BezRozsireneZmeny}));
    EXPECT_EQ(FindFieldDef(QStringLiteral("TypUhrady"), fak).Alignment, aldLeft);
    const TFieldDefMX kod = FindFieldDef(QStringLiteral("KodVyrobny"), fak);
    // The plant code is tied to the register with id 4 through that register's field kod.
    EXPECT_EQ(kod.Alignment, aldRight);
    EXPECT_EQ(kod.FieldItem.TypFieldItem, tfiEvidence);
    EXPECT_EQ(kod.FieldItem.IdEvidence, 4);
    EXPECT_EQ(kod.FieldItem.EvdFieldName, QStringLiteral("kod"));
    // Monthly quantities may be added up, running totals may not: months of 100 and 150 have
    // running totals of 100 and 250, and adding those would give 350 instead of 250.
    EXPECT_EQ(FindFieldDef(QStringLiteral("Odber"), fak).CalcTotal, ctSum);
    EXPECT_EQ(FindFieldDef(QStringLiteral("OdberKumul"), fak).CalcTotal, ctNull);

    const TFieldDefMX nazev = FindFieldDef(QStringLiteral("nazev"), TDistributorClass::Instance().GetFieldDefsMX());
    EXPECT_TRUE(nazev.AlwaysVisible);
    EXPECT_EQ(nazev.TypVyhledavani, tvfOba);

    // The kind of source offers four kinds; a stored 0 has no item.
    const TFieldDefMX druh = FindFieldDef(QStringLiteral("DruhOZE"), TVyrobnaClass::Instance().GetFieldDefsMX());
    EXPECT_EQ(druh.FieldItem.TypFieldItem, tfiItem);
    // The empty key in front makes key and position agree, so the item at position 1 is the text
    // for key "1".
    EXPECT_EQ(druh.KeyItems, (QStringList{QString(), "1", "2", "3", "4"}));
    EXPECT_EQ(druh.Items.value(1), qs("Fotovoltaická elektrárna"));
    EXPECT_TRUE(druh.Items.value(0).isEmpty());
    EXPECT_EQ(druh.KeyItems.indexOf(QStringLiteral("0")), -1);
}

TEST(PvrClasses, Identities)
{
    const struct {
        const TZaznamClass *cls;
        int typTab;
        const char *table;
        int typAg;
        const char *cislo;
        const char *name;
        int filtr;
    } cases[] = {
        {&TVyrobnaClass::Instance(), 5, "Vyrobny", 0, "Kod", "Výrobny", 0},
        {&TDistributorClass::Instance(), 6, "Adr", 2, "kod", "Distributoři", 14},
        {&TVyrobaClass::Instance(), 8, "Vyroba", 0, "cislo", "Výroba", 8},
        {&TFakVydClass::Instance(), 7, "Fak", 0, "cislo", "Vydané faktury", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(c.cls->GetApl(), aplPelvar);
        EXPECT_EQ(c.cls->GetTypTab(), c.typTab);
        EXPECT_EQ(c.cls->GetTableName(), QString::fromLatin1(c.table));
        EXPECT_EQ(c.cls->GetTypAg(), c.typAg);
        EXPECT_EQ(c.cls->GetFieldNumber(false), QString::fromLatin1(c.cislo));
        EXPECT_EQ(c.cls->GetName(), qs(c.name));
        EXPECT_FALSE(c.cls->GetMaVP());
        const TTypTabAg filtr = c.cls->GetTypTabAgFiltr();
        // 0 in the table means that the class has no filter. The others, 14, 8 and 7, are the
        // kinds of the filter classes checked in KindsTablesAndCodes, all kept in table 1.
        EXPECT_EQ(filtr, c.filtr ? MakeTypTabAg(aplPelvar, 1, c.filtr) : TTypTabAg{});
    }
    EXPECT_FALSE(TVyrobnaClass::Instance().MaKodVarKodFix());
    EXPECT_TRUE(TFakVydClass::Instance().MaKodVarKodFix());
    EXPECT_EQ(TStdZaznamClass::Instance().GetCisRadaClass(), &TCisRadaPvrClass::Instance());
    EXPECT_EQ(NazevTabulkyPvr(2), QStringLiteral("DPH"));
    // An unknown table number raises an exception and does not give an empty name.
    EXPECT_THROW(NazevTabulkyPvr(9), Exception);

    // Order and the repeated Kod are part of the expected result, so code that uses the list must
    // allow for a field that occurs twice.
    EXPECT_EQ(TVyrobnaClass::Instance().GetRequiredFields(), (QStringList{"id", "Kod", "Kod"}));
    EXPECT_EQ(TFakVydClass::Instance().GetRequiredFields(), (QStringList{"ZelenyBonus", "rok", "id", "cislo"}));
    const TRelArray rel = TVyrobnaClass::Instance().GetRelArray();
    // Guards the two index reads below; on another size the test ends here.
    ASSERT_EQ(rel.size(), 2u);
    EXPECT_EQ(rel[0].ZaznamClass, &TFakVydClass::Instance());
    EXPECT_EQ(rel[1].ZaznamClass, &TVyrobaClass::Instance());
    EXPECT_EQ(rel[1].ForeignFieldName, QStringLiteral("KodVyrobny"));
    const TRelArray relFak = TFakVydClass::Instance().GetRelArray();
    ASSERT_EQ(relFak.size(), 1u);
    // Both field names are checked in one string: an invoice is linked by its cislo to the
    // production rows that carry this number in cFak.
    EXPECT_EQ(relFak[0].PrimaryFieldName + QLatin1Char('>') + relFak[0].ForeignFieldName, QStringLiteral("cislo>cFak"));

    // With the green bonus both report kinds give the OTE prints. Only without it does the kind
    // decide between the production and the consumption print.
    const struct {
        TTypMesicniVykaz typ;
        bool bonus;
        TPrintMesicniVykaz vyroba, fak;
    } tisky[] = {
        {tmvVyroba, true, pmvOTE_Vyroba, pmvOTE_Fak},
        {tmvSpotreba, true, pmvOTE_Vyroba, pmvOTE_Fak},
        {tmvSpotreba, false, pmvSpotreba_Vyroba, pmvSpotreba_Fak},
        {tmvVyroba, false, pmvVyroba_Vyroba, pmvVyroba_Fak},
    };
    for (const auto &t : tisky) {
        EXPECT_EQ(TVyrobaClass::Instance().GetPrintZaznamuMesicniVykazBaseClass(t.typ, t.bonus), t.vyroba);
        EXPECT_EQ(TFakVydClass::Instance().GetPrintZaznamuMesicniVykazBaseClass(t.typ, t.bonus), t.fak);
    }
}

// A sort that begins with the plant, year or month is completed to plant, year, month in the
// direction of its first field. One that begins with another field keeps it in front; if the plant
// and year follow, just the missing month is added, ascending in this case even though the year is
// descending. A sort by Dodavka alone stays as it is.
TEST(PvrClasses, SortKeepsProductionGroupedByPlantAndMonth)
{
    const struct {
        QStringList fields;
        BooleanArray desc;
        QStringList expFields;
        BooleanArray expDesc;
    } cases[] = {
        {{"rok"}, {true}, {"KodVyrobny", "rok", "mesic"}, {true, true, true}},
        {{"mesic", "Dodavka"}, {false, true}, {"KodVyrobny", "rok", "mesic", "Dodavka"}, {false, false, false, true}},
        {{"Vyroba.mesic"}, {true}, {"KodVyrobny", "rok", "Vyroba.mesic"}, {true, true, true}},
        {{"KodVyrobny"}, {true}, {"KodVyrobny", "rok", "mesic"}, {true, true, true}},
        {{"Dodavka", "KodVyrobny", "rok"}, {false, true, true}, {"Dodavka", "KodVyrobny", "rok", "mesic"},
         {false, true, true, false}},
        {{"Dodavka"}, {true}, {"Dodavka"}, {true}},
    };
    for (const auto &c : cases) {
        // The method changes both lists in place, so it gets copies. Fields and directions are
        // paired by position and must stay equally long: one field, rok, becomes three with three
        // directions.
        QStringList f = c.fields;
        BooleanArray d = c.desc;
        TVyrobaClass::Instance().OrderBy_ReplaceFieldName(f, d);
        EXPECT_EQ(f, c.expFields) << c.fields.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(d, c.expDesc) << c.fields.join(QLatin1Char(',')).toStdString();
    }
}

// The registry is compared as a sequence, so moving a registration fails the test even if the set
// of classes is the same.
TEST(Registration, ExactOrderAndLookups)
{
    Registry registry;
    RegistrujTridyPvr();
    // The classes whose kind is their table's, bound as the data modules bind them.
    MemTable tables[4];
    const TZaznamClass *bound[] = {&TCisUzivNasSpolClass::Instance(), &TCisPocNasClass::Instance(),
                                   &TCisNasSpolClass::Instance(), &TCisUzivNasClass::Instance()};
    for (int i = 0; i < 4; ++i) {
        // These classes have no fixed kind of their own; the tag of the bound table supplies it.
        // In the order of bound the tags are 2, 3, 4 and 5, so TCisUzivNas gets 5.
        tables[i].SetTag(2 + i);
        bound[i]->SetMemoryTable(&tables[i], nullptr, false);
    }
    QStringList names;
    for (const TZaznamClass *cls : *UrClassList()) names << cls->ClassName();
    EXPECT_EQ(names, (QStringList{"TUziv", "TCisUzivNasSpol", "TCisPocNas", "TCisNasSpol", "TCisNasPvr", "TCisUzivNas",
                                  "TCisRadaPvr", "TCisVP", "TFakVyd", "TVyrobna", "TDistributor", "TCisFiltrVydFak",
                                  "TCisFiltrVyroba", "TCisFiltrDistributor", "TCisTiskInfoResult"}));
    EXPECT_EQ(UrClassByTypTabAg(MakeTypTabAg(aplPelvar, 7, 0)), &TFakVydClass::Instance());
    // TVyroba is not in the list above, so its table number finds nothing. Code that looks classes
    // up this way has to expect a null pointer.
    EXPECT_EQ(UrClassByTypTabAg(MakeTypTabAg(aplPelvar, 8, 0)), nullptr);
    // Class names are found without regard to letter case.
    EXPECT_EQ(NajdiTriduZaznamu(QStringLiteral("tdistributor")), &TDistributorClass::Instance());
    EXPECT_EQ(TVPClass::GetTypTab(), 4);
    const auto cislovane = UrClassListOf(TStdZaznamClass::Instance());
    // Of the registered classes just three fall under TStdZaznam. TVyroba is not registered, so it
    // cannot be among them.
    EXPECT_EQ(cislovane->Count(), 3);
}

TEST(PvrCisClasses, KindsTablesAndCodes)
{
    const struct {
        const TCisZaznamClass *cls;
        int typ;
    } kinds[] = {
        {&TCisNasPvrClass::Instance(), 1},          {&TCisVPClass::Instance(), 4},
        {&TCisRadaPvrClass::Instance(), 6},         {&TCisFiltrVydFakClass::Instance(), 7},
        {&TCisFiltrVyrobaClass::Instance(), 8},     {&TCisFiltrDistributorClass::Instance(), 14},
        {&TCisTiskInfoResultClass::Instance(), 15},
    };
    for (const auto &k : kinds) {
        EXPECT_EQ(k.cls->GetTyp(), k.typ) << k.cls->ClassName().toStdString();
        // All these classes share the table Cis, number 1, and only the kind in the third place
        // tells their rows apart. Two classes with one kind would claim the same rows.
        EXPECT_EQ(k.cls->GetTypTabAg(), MakeTypTabAg(aplPelvar, 1, k.typ));
        EXPECT_EQ(k.cls->GetTableName(), QStringLiteral("Cis"));
    }
    // A kind read from a memory table that is not bound yet.
    EXPECT_THROW(TCisUzivNasClass::Instance().GetTyp(), Exception);
    EXPECT_EQ(TCisUzivNasClass::Instance().GetName(), QStringLiteral("TCisUzivNas"));
    EXPECT_EQ(TZaznamDPHPvrClass::Instance().GetTableName(), QStringLiteral("DPH"));
    EXPECT_EQ(TZaznamDPHPvrClass::Instance().GetTypTabAg(), MakeTypTabAg(aplPelvar, 2, 0));
    EXPECT_EQ(TUzivClass::Instance().GetTypTabAg(), MakeTypTabAg(aplSpol, 1, 0));
    // Table numbers have a meaning only together with the application: 2 is this code table under
    // aplSpol, but DPH under aplPelvar.
    EXPECT_EQ(TCisNasSpolClass::Instance().GetTypTab(), 2);
    EXPECT_EQ(TCisNasSpolClass::Instance().GetApl(), aplSpol);

    // The contents of saved filters stay out of the change log, while the same field of the
    // settings class below is logged.
    for (const char *f : {"Data", "Data1"})
        EXPECT_EQ(FindFieldDef(QString::fromLatin1(f), TCisFiltrVyrobaClass::Instance().GetFieldDefsMX()).ZapisLog, zlNull);
    EXPECT_EQ(FindFieldDef(QStringLiteral("Data"), TCisNasPvrClass::Instance().GetFieldDefsMX()).ZapisLog, zlData);

    // A number of one digit gets a leading zero, so "7" becomes "07" and "0" becomes "00". Longer
    // numbers and codes with letters, such as "A1", pass unchanged.
    const struct {
        const char *kod, *formatted;
    } kody[] = {{"7", "07"}, {"12", "12"}, {"123", "123"}, {"0", "00"}, {"A1", "A1"}};
    for (const auto &k : kody)
        EXPECT_EQ(TCisZaznamPvrClass::FormatKod(QString::fromLatin1(k.kod)), QString::fromLatin1(k.formatted));
}

TEST(PvrClasses, NewRecordDefaults)
{
    // A fixed clock makes the defaults predictable. The time of 10:30 is deliberate here in its
    // effect: the invoice dates below must equal the bare date, so the default has to drop the
    // time.
    SetNowProvider([] { return EncodeDateTime(2014, 3, 15, 10, 30, 0, 0); });
    auto vyrobna = zaznam<TVyrobna>(TVyrobnaClass::Instance());
    vyrobna->SetDefaultValues();
    EXPECT_EQ(vyrobna->GetIntegerValue(TVyrobna::iKumul_Rok), 2014);
    EXPECT_EQ(vyrobna->GetCurrencyValue(TVyrobna::iKonstantaElektromeru), Currency(1));
    // Every other field of the plant keeps the framework's empty default.
    const auto prazdna = zaznam<TVyrobna>(TVyrobnaClass::Instance());
    // The qualified call runs the framework's version and bypasses the plant's override. This
    // gives a baseline, and the loop then shows that the override changes just the two fields left
    // out.
    prazdna->TStdZaznam::SetDefaultValues();
    const TFieldDefsMXArray defs = TVyrobnaClass::Instance().GetFieldDefsMX();
    for (int i = TStdZaznam::iPrvniPole; i < int(defs.size()); ++i)
        if (i != TVyrobna::iKumul_Rok && i != TVyrobna::iKonstantaElektromeru) {
            EXPECT_EQ(vyrobna->GetVariantValue(i), prazdna->GetVariantValue(i)) << defs[size_t(i)].FieldName.toStdString();
        }
    // Without a connection date the year is 2014, the value of both Kumul_Rok and the fixed clock.
    // Once the date is set, its year is used.
    EXPECT_EQ(vyrobna->RokUvedeniDoProvozu(), 2014);
    vyrobna->SetDateTimeValue(TVyrobna::idPripojeni, EncodeDate(2010, 6, 1));
    EXPECT_EQ(vyrobna->RokUvedeniDoProvozu(), 2010);
    EXPECT_EQ(&vyrobna->GetVyrobaClass(), &TVyrobaClass::Instance());
    vyrobna->SetIntegerValue(TVyrobna::iVyuctovaciObdobi, voMesicni);
    // Monthly billing moves the plant's production data from TVyroba to TFakVyd, so callers have
    // to ask the plant for the class and not assume one.
    EXPECT_EQ(&vyrobna->GetVyrobaClass(), &TFakVydClass::Instance());

    auto dist = zaznam<TDistributor>(TDistributorClass::Instance());
    dist->SetDefaultValues();
    EXPECT_EQ(dist->KS(), QStringLiteral("0308"));
    EXPECT_EQ(dist->GetIntegerValue(TDistributor::iSplatnost), 21);

    auto fak = zaznam<TFakVyd>(TFakVydClass::Instance());
    fak->SetDefaultValues();
    EXPECT_EQ(fak->GetDateTimeValue(TFakVyd::idVystav), EncodeDate(2014, 3, 15));
    EXPECT_EQ(fak->GetDateTimeValue(TFakVyd::idZdan), EncodeDate(2014, 3, 15));
    EXPECT_EQ(fak->dZaloz(), EncodeDate(2014, 3, 15));
    EXPECT_EQ(fak->GetStringValue(TFakVyd::iKS), QStringLiteral("0308"));
    EXPECT_TRUE(fak->KodVyrobny().isEmpty()); // no plants table to take one from
    // An empty month and year read as January 2000.
    EXPECT_EQ(fak->MesicRok().Mesic, 1);
    EXPECT_EQ(fak->MesicRok().Rok, 2000);

    // The plant's prices and identifiers go to the invoice; the distributor's KS, "0308" when it has none.
    vyrobna->SetId(5);
    vyrobna->SetBooleanValue(TVyrobna::iZelenyBonus, true);
    vyrobna->SetCurrencyValue(TVyrobna::iVykupniCena, cur("12.15"));
    vyrobna->SetCurrencyValue(TVyrobna::iTransformacniZtrata, cur("2.5"));
    vyrobna->SetStringValue(TVyrobna::iIcAdr, QStringLiteral("28085400"));
    // The values are copied from a plant filled in memory; nothing is posted in this test, which
    // is why the ids are set by hand.
    fak->SetDefaultValuesVyrobna(*vyrobna);
    EXPECT_TRUE(fak->ZelenyBonus());
    EXPECT_EQ(fak->GetCurrencyValue(TFakVyd::iVykupniCena), cur("12.15"));
    EXPECT_EQ(fak->GetCurrencyValue(TFakVyd::iTransformacniZtrata), cur("2.5"));
    EXPECT_EQ(fak->GetStringValue(TFakVyd::iIcAdr), QStringLiteral("28085400"));
    dist->SetId(3);
    dist->SetStringValue(TDistributor::iKS, QString());
    // A different symbol is put in first. The invoice already had 0308 by default, so without this
    // step the check could not show that the distributor's call writes it.
    fak->SetStringValue(TFakVyd::iKS, QStringLiteral("1111"));
    fak->SetDefaultValuesDistributor(*dist);
    EXPECT_EQ(fak->GetStringValue(TFakVyd::iKS), QStringLiteral("0308"));
    // The clock hook is shared by the process; an empty provider takes the fixed date out, so
    // later tests do not run in 2014.
    SetNowProvider({});
}

// The variable symbol is made of the digits of the number, without leading zeros and cut to ten:
// "0012/2013" gives 00122013 and then 122013, while 123456789012 ends as 1234567890. A number
// without digits gives "0".
TEST(FakVyd, BeforePostVariableSymbolAndLeftToPay)
{
    const struct {
        const char *cislo;
        bool uhrazeno;
        const char *vs;
        const char *zbyva;
    } cases[] = {
        {"2013/0012", false, "20130012", "1500"},
        {"0012/2013", true, "122013", "0"},
        {"F-123-456-789-012", false, "1234567890", "1500"},
        {"bez cisla", false, "0", "1500"},
    };
    for (const auto &c : cases) {
        auto fak = zaznam<TFakVyd>(TFakVydClass::Instance());
        fak->SetCislo(QString::fromLatin1(c.cislo));
        fak->SetCurrencyValue(TFakVyd::iCenaKUhrade, Currency(1500));
        // 7 is a stale amount that BeforePost must replace: with 0 when a payment date is set,
        // otherwise with the full 1500.
        fak->SetCurrencyValue(TFakVyd::iZbyvaUhradit, Currency(7));
        if (c.uhrazeno) fak->SetDateTimeValue(TFakVyd::idUhrady, EncodeDate(2013, 2, 1));
        fak->BeforePost();
        EXPECT_EQ(fak->GetStringValue(TFakVyd::iVS), QString::fromLatin1(c.vs)) << c.cislo;
        EXPECT_EQ(fak->GetCurrencyValue(TFakVyd::iZbyvaUhradit), cur(c.zbyva)) << c.cislo;
    }
}

TEST(FakVyd, PrepocetCena)
{
    // Every printed figure adds up: lines rounded to the haler, base = their
    // sum, VAT = base x rate rounded, total = base + VAT, to pay to 0.50.
    const struct {
        const char *name;
        // Worked through for "plain": 2 % of 1000 kWh is 20, which leaves 980. 980 x 12.15 is
        // 11907 and 980 x 0.025 is 24.5, so both lines are priced after the loss. The surplus
        // price is a further line: in "zero loss" 1000 x 0.5 adds 500 to 1000.
        const char *vyroba, *dodavka, *ztrata, *cena, *decentralni, *prebytky;
        // With bonus the plant's own use is paid as well: 1200 produced less 1000 supplied is 200
        // kWh, and 200 x 12.15 adds 2430 to 11931.5, which gives 14361.5. Without platce the VAT
        // is 0 whatever the rate.
        bool bonus, platce;
        int sazba;
        // kUhrade is the total rounded to the nearest 0.50: 14317.8 gives 14318 and 28152.38 gives
        // 28152.5. A tie goes to the even number of halves, so 100.25, which is 200.5 halves,
        // gives 100, and 100.75, which is 201.5, gives 101.
        const char *radekDodavka, *radekDecentralni, *zaklad, *dph, *celkem, *kUhrade;
    } cases[] = {
        {"plain", "1000", "1000", "2", "12.15", "0.025", "0", false, false, 20, "11907", "24.5", "11931.5", "0",
         "11931.5", "11931.5"},
        {"VAT payer", "1000", "1000", "2", "12.15", "0.025", "0", false, true, 20, "11907", "24.5", "11931.5", "2386.3",
         "14317.8", "14318"},
        {"green bonus", "1200", "1000", "2", "12.15", "0.025", "0", true, false, 20, "11907", "24.5", "14361.5", "0",
         "14361.5", "14361.5"},
        {"green bonus, VAT payer", "1200", "1000", "2", "12.15", "0.025", "0", true, true, 20, "11907", "24.5",
         "14361.5", "2872.3", "17233.8", "17234"},
        // 0.025 x 1911 = 47.775 goes to the even haler 47.78; 23 266.43 x 21 % = 4 885.9503.
        {"supply 1911 kWh at 12.150", "1911", "1911", "0", "12.15", "0.025", "0", false, true, 21, "23218.65", "47.78",
         "23266.43", "4885.95", "28152.38", "28152.5"},
        {"zero VAT rate", "1911", "1911", "0", "12.15", "0.025", "0", false, true, 0, "23218.65", "47.78", "23266.43",
         "0", "23266.43", "23266.5"},
        // The loss of 2.5 % on 1 kWh is 0.025 kWh: no whole kWh.
        {"loss below a kWh", "1", "1", "2.5", "10", "0", "0", false, false, 20, "10", "0", "10", "0", "10", "10"},
        // 2.5 % of 100 is 2.5 kWh: the tie goes to the even 2.
        {"loss tie to even", "100", "100", "2.5", "1", "0", "0", false, false, 20, "98", "0", "98", "0", "98", "98"},
        {"loss tie to even, odd", "140", "140", "2.5", "1", "0", "0", false, false, 20, "136", "0", "136", "0", "136",
         "136"},
        {"zero loss", "1000", "1000", "0", "1", "0", "0.5", false, false, 20, "1000", "0", "1500", "0", "1500", "1500"},
        // Lines go to the haler, ties to even: 0.025 gives 0.02 and 0.035 gives 0.04.
        {"line tie down", "1", "1", "0", "0.025", "0", "0", false, false, 20, "0.02", "0", "0.02", "0", "0.02", "0"},
        {"line tie up", "1", "1", "0", "0.035", "0", "0", false, false, 20, "0.04", "0", "0.04", "0", "0.04", "0"},
        // 0.0625 x 20 % = 0.0125 of VAT on a base of 0.06 would not add up; 0.06 x 20 % is 0.01.
        {"VAT from the rounded base", "1", "1", "0", "0.0625", "0", "0", false, true, 20, "0.06", "0", "0.06", "0.01",
         "0.07", "0"},
        {"0.50 step down", "1", "1", "0", "100.25", "0", "0", false, false, 20, "100.25", "0", "100.25", "0", "100.25",
         "100"},
        {"0.50 step up", "1", "1", "0", "100.75", "0", "0", false, false, 20, "100.75", "0", "100.75", "0", "100.75",
         "101"},
        {"0.50 step, below the half", "1", "1", "0", "100.24", "0", "0", false, false, 20, "100.24", "0", "100.24", "0",
         "100.24", "100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDPH dph;
        dph.DPHz = Currency(c.sazba);
        // A second rate that differs from 20, 21 and 0 used by the cases; the expected amounts
        // come out only if DPHz is the rate applied.
        dph.DPHs = Currency(10);
        auto fak = zaznam<TFakVyd>(TFakVydClass::Instance());
        fak->SetVariant(QStringLiteral("Vyroba"), Variant(cur(c.vyroba)));
        fak->SetVariant(QStringLiteral("Dodavka"), Variant(cur(c.dodavka)));
        fak->SetCurrencyValue(TFakVyd::iTransformacniZtrata, cur(c.ztrata));
        fak->SetCurrencyValue(TFakVyd::iVykupniCena, cur(c.cena));
        fak->SetCurrencyValue(TFakVyd::iDecentralniVyrobniCena, cur(c.decentralni));
        fak->SetCurrencyValue(TFakVyd::iVykupPrebytkuCena, cur(c.prebytky));
        fak->SetBooleanValue(TFakVyd::iZelenyBonus, c.bonus);
        // A marker in a money field that the calculation does not own; it is read back at the end.
        fak->SetVariant(QStringLiteral("CenaBDs"), Variant(Currency(9)));
        // Returns the single lines, which the record does not show separately. PrepocetCena below
        // gets the same arguments and leaves its results in the record's fields, so both views of
        // one invoice are checked.
        const TFakVyd::Castky castky = fak->SpocitatCastky(dph, c.platce);
        EXPECT_EQ(castky.Dodavka, cur(c.radekDodavka));
        EXPECT_EQ(castky.Decentralni, cur(c.radekDecentralni));
        fak->PrepocetCena(dph, c.platce);
        EXPECT_EQ(fak->GetCurrencyValue(TFakVyd::iCenaBDz), cur(c.zaklad));
        EXPECT_EQ(fak->GetCurrencyValue(TFakVyd::iCenaDPHz), cur(c.dph));
        EXPECT_EQ(fak->GetCurrencyValue(TFakVyd::iCenaSD), cur(c.celkem));
        EXPECT_EQ(fak->GetCurrencyValue(TFakVyd::iCenaKUhrade), cur(c.kUhrade));
        // The printed lines make the base, and base and VAT the total.
        const Currency spotreba = c.bonus ? castky.Spotreba : Currency();
        // Own use counts in the sum only with the green bonus. There 11907 + 24.5 + 0 + 2430 makes
        // 14361.5. The equality is exact because the lines are rounded before they are added, not
        // after.
        EXPECT_EQ(castky.Dodavka + castky.Decentralni + castky.Prebytky + spotreba, castky.Zaklad);
        // The total is not rounded to 0.50; that step concerns only the amount to pay.
        EXPECT_EQ(castky.Zaklad + castky.DPH, castky.Celkem);
        // The other money fields are not touched.
        EXPECT_EQ(VarToCurrDef(fak->GetVariant(QStringLiteral("CenaBDs")), Currency()), Currency(9));
    }
}

} // namespace
