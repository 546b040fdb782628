// Number series: their stored texts, the counters per period, the recount
// from the documents, overflow, and the lookups of the document forms and
// the series editor, over a real database file.

#include "CisRadaFixture.h"
#include "FrameworkTables.h"

using namespace cisrada;

namespace {
// Under masks with a year, a month or a full date this day falls into the periods X2013, X201302
// and X20130211 used in the expectations.
const TDateTime D2013 = EncodeDate(2013, 2, 11);
} // namespace

TEST(CisRadaTexty, CodeSettingsAndCountersAreWrittenByteForByte)
{
    // The series number is padded to four digits but not cut: 1 gives "0001" and 12345 stays
    // whole.
    EXPECT_EQ(TCisRadaClass::FormatKod(1, MakeTypTabAg(aplPelvar, 3, 0)), qs("6;3;0;0001"));
    EXPECT_EQ(TCisRadaClass::FormatKod(12345, MakeTypTabAg(aplSpol, 12, 4)), qs("8;12;4;12345"));
    // The settings are stored as name=value lines separated by CR LF, with no break after the last
    // one. Since existing rows hold this form, a change in order or separator would alter what is
    // already stored.
    const QString data = TCisRadaClass::NastaveniToData(1, 999999999, qs("\\F\\V-rrrr/@@@@"), qs("Datum"), 2, 5);
    EXPECT_EQ(data, qs("_CisloOd=1\r\n_CisloDo=999999999\r\n_Maska=\\F\\V-rrrr/@@@@\r\n_NazevPole=Datum\r\n_Typ=2\r\n"
                       "_KodPokl=5"));
    // Names are found without regard to letter case, and a missing name gives an empty text.
    EXPECT_EQ(TCisRadaClass::HodnotaNastaveni(data, qs("_maska")), qs("\\F\\V-rrrr/@@@@"));
    EXPECT_EQ(TCisRadaClass::HodnotaNastaveni(data, qs("_Chybi")), QString());

    // NastavCitac replaces the value of an existing key in its place and appends a new key at the
    // end. A counter of 0 is kept as an entry; it does not remove the key.
    const struct {
        const char *data1, *klic;
        int hodnota;
        const char *vysledek;
    } zapisy[] = {
        {"", "X2013", 5, "X2013=5"},
        {"X2013=5", "X2014", 1, "X2013=5;X2014=1"},
        {"X2013=5;X2014=1", "X2013", 6, "X2013=6;X2014=1"},
        {"X2013=5;X2014=1", "X2014", 0, "X2013=5;X2014=0"},
    };
    for (const auto &z : zapisy)
        EXPECT_EQ(TCisRadaClass::NastavCitac(qs(z.data1), qs(z.klic), z.hodnota), qs(z.vysledek)) << z.data1;

    // -1 stands for "no usable counter" and covers both a missing key and a value that is not a
    // number, which keeps it apart from a stored 0.
    const struct {
        const char *data1, *klic;
        int citac;
    } cteni[] = {
        {"X2013=5;X2014=1", "X2014", 1}, {"X2013=5", "X2014", -1}, {"X2013=abc", "X2013", -1}, {"", "X", -1},
        {"05X2013=12", "05X2013", 12},
    };
    for (const auto &c : cteni) EXPECT_EQ(TCisRadaClass::CitacObdobi(qs(c.data1), qs(c.klic)), c.citac) << c.data1;
}

TEST(CisRadaTexty, PeriodKeyFollowsTheDateAndCashDeskPartsOfTheMask)
{
    // The key is the cash desk, then "X", then year, month and day as far as the mask has them.
    // Their order does not follow the mask: "mm/rr-#" and "rr#mm" both give X201302, and "rr"
    // still writes four digits. Premises leave no trace in the key, so under "ooo/#" they share
    // one counter, and escaped letters count as text.
    const struct {
        const char *maska;
        int kodPokl;
        const char *klic;
    } cases[] = {
        {"#", 0, "X"},
        {"\\F\\V-#", 0, "X"},
        {"rrrr/@@@@", 0, "X2013"},
        {"rr-#", 0, "X2013"},
        {"mm/rr-#", 0, "X201302"},
        {"rr#mm", 0, "X201302"},
        {"dd.mm.rrrr-#", 0, "X20130211"},
        {"DD.MM.RR-#", 0, "X20130211"},
        {"pp/rrrr/#", 5, "05X2013"},
        {"pp#", 12, "12X"},
        {"\\d\\m\\r\\p#", 3, "X"},
        {"ooo/#", 0, "X"},
    };
    // The added 0.75 is a time of 18:00; a time of day must not alter the key.
    for (const auto &c : cases)
        EXPECT_EQ(TCisRadaClass::GetKlicObdobi(qs(c.maska), c.kodPokl, D2013 + 0.75), qs(c.klic)) << c.maska;
}

TEST_F(CisRadaDb, NumbersCountPerYearMonthAndDayOfTheDocumentDate)
{
    // The expected data1 holds one counter per period reached. Under "rrmm-#" two documents in
    // February 2013 leave 2, while March 2013 and February 2014 each start again at 1. A mask
    // without date parts runs through both years under the key "X".
    const struct {
        const char *maska;
        std::vector<TDateTime> dates;
        QStringList cisla;
        const char *data1;
    } cases[] = {
        {"rrrr/@@@@",
         {D2013, EncodeDate(2013, 12, 31), EncodeDate(2014, 1, 1), EncodeDate(2014, 1, 2)},
         {"2013/0001", "2013/0002", "2014/0001", "2014/0002"},
         "X2013=2;X2014=2"},
        {"rrmm-#",
         {D2013, EncodeDate(2013, 2, 28), EncodeDate(2013, 3, 1), EncodeDate(2014, 2, 1)},
         {"1302-1", "1302-2", "1303-1", "1402-1"},
         "X201302=2;X201303=1;X201402=1"},
        {"ddmmrr/#",
         {D2013, D2013, EncodeDate(2013, 2, 12)},
         {"110213/1", "110213/2", "120213/1"},
         "X20130211=2;X20130212=1"},
        {"\\F\\V#", {D2013, EncodeDate(2014, 5, 5)}, {"FV1", "FV2"}, "X=2"},
    };
    for (const auto &c : cases) {
        Rada r;
        r.maska = qs(c.maska);
        // Naming the date field ties the period to the document's own date, so a document of 1
        // January 2014 starts its year at 1.
        r.nazevPole = qs("Datum");
        const int id = addSeries(r);
        QStringList cisla;
        for (TDateTime datum : c.dates) {
            auto d = doc(datum);
            d->SetCisloZRady(id);
            // Each document is saved before the next number is drawn, as in real use, so the
            // documents and the counters grow together.
            save(db, *d);
            cisla << d->Cislo();
        }
        EXPECT_EQ(cisla, c.cisla) << c.maska;
        EXPECT_EQ(data1(id), qs(c.data1)) << c.maska;
        // The memory table shows the stored counters too.
        EXPECT_EQ(mt.Lookup(qs("Id"), Variant(id), qs("Data1")), Variant(qs(c.data1))) << c.maska;
    }
}

TEST_F(CisRadaDb, CashDeskAndPremisesEnterTheNumber)
{
    Rada r;
    r.maska = qs("pp-ooo/#");
    const int id = addSeries(r);
    auto d = doc(D2013);
    QString pevna;
    int promenna = 0;
    // Premises 7 fills "ooo" and cash desk 5 fills "pp". Each cash desk has its own counter, so
    // drawing for 5, 6 and 5 gives 1, 1 and 2.
    EXPECT_EQ(rady.GetNextValue(*d, id, 7, 5, true, pripojeni, pripojeni, pevna, promenna), qs("05-007/1"));
    EXPECT_EQ(rady.GetNextValue(*d, id, 7, 6, true, pripojeni, pripojeni, pevna, promenna), qs("06-007/1"));
    EXPECT_EQ(rady.GetNextValue(*d, id, 7, 5, true, pripojeni, pripojeni, pevna, promenna), qs("05-007/2"));
    // The outputs belong to the last call: the fixed text with "|" at the counter's place, and the
    // counter 2 itself.
    EXPECT_EQ(pevna, qs("05-007/|"));
    EXPECT_EQ(promenna, 2);
    EXPECT_EQ(data1(id), qs("05X=2;06X=1"));
}

TEST_F(CisRadaDb, RecountsFromTheDocumentsWhenTheCounterIsBehindOrCleared)
{
    // A counter behind numbers entered by hand.
    Rada pozadu;
    // The stored 5 would propose 6, which a document already has, so the series is recounted: the
    // highest number of 2013 is 9 and the next is 10. The number 50 of 2012 lies in another period
    // and does not raise it.
    pozadu.data1 = qs("X2013=5");
    const int id = addSeries(pozadu);
    for (int i = 1; i <= 9; ++i) addDoc(qs("2013/%1").arg(i, 4, 10, QLatin1Char('0')));
    addDoc(qs("2012/0050"));
    EXPECT_EQ(draw(id, D2013), qs("2013/0010"));
    EXPECT_EQ(data1(id), qs("X2013=10"));

    // Deleted documents leave their numbers unused until the counters are recounted.
    exec(qs("DELETE FROM Dokl WHERE Cislo IN ('2013/0008', '2013/0009')"));
    // The counter stands at 10 and 11 is free, so no recount takes place and the gap at 8 and 9
    // stays.
    EXPECT_EQ(draw(id, D2013), qs("2013/0011"));
    exec(qs("DELETE FROM Dokl WHERE Cislo >= '2013/0008'"));
    // ReIndex clears the counters to null both in the table and in the memory table. The next draw
    // then has to count from the documents, finds 7 as the highest and gives 8.
    rady.ReIndex(pripojeni);
    EXPECT_TRUE(value(Format("SELECT Data1 FROM Cis WHERE Id = %d", {id})).isNull());
    EXPECT_TRUE(mt.Lookup(qs("Id"), Variant(id), qs("Data1")).isNull());
    EXPECT_EQ(draw(id, D2013), qs("2013/0008"));

    // A fresh series starts at its lower bound.
    Rada odSta;
    odSta.maska = qs("\\A#");
    // No document has a number starting with "A", so there is nothing to continue from and the
    // first number is the lower bound.
    odSta.cisloOd = 100;
    EXPECT_EQ(draw(addSeries(odSta), D2013), qs("A100"));
}

TEST_F(CisRadaDb, ASeriesThatNoLongerFitsRaisesAndStoresNothing)
{
    // Numbers up to 10 are used.
    for (int i = 1; i <= 10; ++i) addDoc(qs("2013/%1").arg(i, 4, 10, QLatin1Char('0')));
    // Each row meets another limit. In the first, 11 would pass the upper bound of 10; in the
    // second, 100 needs three digits where "@@" has two; in the third, "FAKTURA-2013/0002" has 17
    // characters and the document's field takes 15.
    const struct {
        Rada rada;
        const char *zprava;
    } cases[] = {
        {{1, 5, qs("rrrr/@@@@"), {}, 1, 10, 0, 0, qs("X2013=10")}, "Číselná řada došla na konec!"},
        {{2, 5, qs("rrrr/@@"), {}, 1, 999999999, 0, 0, qs("X2013=99")}, "Číslo se již nevejde do masky!"},
        {{3, 5, qs("\\F\\A\\K\\T\\U\\R\\A-rrrr/@@@@"), {}, 1, 999999999, 0, 0, qs("X2013=1")},
         "Číslo vygenerované pomocí číselné řady (FAKTURA-2013/0002) je větší, než maximální počet znaků v poli "
         "Číslo (15 znaků).\r\nVyberte jinou číselnou řadu, nebo zadejte číslo ručně.\r\n\r\nDoporučujeme vám také "
         "změnit definici číselné řady tak, aby generovala čísla o maximální délce 15 znaků."},
    };
    for (const auto &c : cases) {
        const int id = addSeries(c.rada);
        try {
            draw(id, D2013);
            ADD_FAILURE() << c.zprava;
        } catch (const EErrorMX &e) {
            EXPECT_EQ(e.message(), qs(c.zprava));
            EXPECT_EQ(e.Ikona(), MB_ICONWARNING);
        }
        // The counter must stay as it was before the failed draw, otherwise a refused number would
        // still be used up.
        EXPECT_EQ(data1(id), c.rada.data1);
    }
    // The end of the series is logged as a warning, not an error.
    const int id = addSeries({4, 5, qs("rrrr/@@@@"), {}, 1, 10, 0, 0, qs("X2013=10")});
    // The loop above catches the wider EErrorMX, which does not show the class. This draw, with
    // the settings of the first row, proves that the end of a series raises the overflow class.
    EXPECT_THROW(draw(id, D2013), EPreteceniCisRady);
    EXPECT_TRUE(EPreteceniCisRady(QString(), MB_ICONWARNING).ZapsatWarning());
}

TEST_F(CisRadaDb, TheDocumentDateMustBeThere)
{
    Rada r;
    r.nazevPole = qs("Datum");
    const int id = addSeries(r);
    auto bezData = doc(0);
    // The date passed to doc would be day 0, which is a real date, so the field is set to null to
    // stand for an empty one.
    bezData->SetVariantValue(TDoklad::iDatum, Variant::null());
    QString pevna;
    int promenna = 0;
    try {
        rady.GetNextValue(*bezData, id, 1, 0, true, pripojeni, pripojeni, pevna, promenna);
        ADD_FAILURE();
    } catch (const EErrorMX &e) {
        // An empty date is something the user can fill in, hence a message that names the field.
        EXPECT_EQ(e.message(), qs("Číslo dokladu nelze přidělit, protože není vyplněno pole Datum."));
    }
    // The document has no field of this name, so the series itself is set up wrongly, unlike the
    // empty date above.
    r.nazevPole = qs("DatumSplat");
    r.cislo = 2;
    const int bezPole = addSeries(r);
    try {
        rady.GetNextValue(*bezData, bezPole, 1, 0, true, pripojeni, pripojeni, pevna, promenna);
        ADD_FAILURE();
    } catch (const EErrorMX &) {
        // This handler must come before the one for Exception, which would accept a user message
        // as well.
        ADD_FAILURE() << "a programming error, not a message";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), qs("Neexistuje pole DatumSplat."));
    }
    // The failed draw from the first series must not leave a counter behind.
    EXPECT_EQ(data1(id), QString());
}

TEST_F(CisRadaDb, PostCisloStoresTheUsedNumberAlsoBelowTheCounter)
{
    Rada r;
    r.data1 = qs("X2013=7;X2014=2");
    const int id = addSeries(r);
    auto d = doc(D2013);
    // The given number replaces the counter of the document's year even though 3 is below 7, and
    // the entry for 2014 stays. The next draw continues from it with 4, as no document holds that
    // number.
    rady.PostCislo(*d, id, 0, 3, pripojeni);
    EXPECT_EQ(data1(id), qs("X2013=3;X2014=2"));
    EXPECT_EQ(draw(id, D2013), qs("2013/0004"));
}

// A number only proposed (the form of a new document shows it before the
// save) stores no counter, also when it had to be counted from the
// documents: a document never saved uses no number.
TEST_F(CisRadaDb, AProposedNumberStoresNoCounterEvenAfterARecount)
{
    // Two documents exist, so every row must propose 3, whether the counter is missing, lags
    // behind or agrees with them.
    const struct {
        const char *name, *data1, *cislo;
    } cases[] = {
        {"no counter yet", "", "2013/0003"},
        {"a counter behind the documents", "X2013=1", "2013/0003"},
        {"a counter in step", "X2013=2", "2013/0003"},
    };
    addDoc(qs("2013/0001"));
    addDoc(qs("2013/0002"));
    int cislo = 0;
    for (const auto &c : cases) {
        Rada r;
        r.cislo = ++cislo;
        r.data1 = qs(c.data1);
        const int id = addSeries(r);
        auto d = doc(D2013);
        QString pevna;
        int promenna = 0;
        // The number is asked for twice because a stored 3 would make the second answer 0004.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(rady.GetNextValue(*d, id, 1, 0, false, pripojeni, pripojeni, pevna, promenna), qs(c.cislo))
                << c.name;
        EXPECT_EQ(data1(id), qs(c.data1)) << c.name;
        // The value is compared as text, so a null and an empty counter both count as "nothing
        // stored".
        EXPECT_EQ(mt.Lookup(qs("Id"), Variant(id), qs("Data1")).toString(), qs(c.data1)) << c.name;
    }
}

TEST_F(CisRadaDb, PreviewTellsRecountAndOverflowAndStoresNothing)
{
    // Counter 3 and upper bound 5 leave room for 4 and 5, so the steps below can pass from a plain
    // proposal to one beyond the end.
    Rada r;
    r.data1 = qs("X2013=3");
    r.cisloDo = 5;
    const int id = addSeries(r);
    auto rada = rady.Create(pripojeni);
    auto &cr = static_cast<TCisRada &>(*rada);
    cr.Load(id);
    ASSERT_EQ(cr.Maska(), qs("rrrr/@@@@"));

    // Both flags start as true so that the first call has to reset them.
    bool prepocitani = true, preteceni = true;
    EXPECT_EQ(cr.GetNextValue(pripojeni, doklady, D2013, 0, prepocitani, preteceni), qs("2013/0004"));
    EXPECT_FALSE(prepocitani);
    EXPECT_FALSE(preteceni);

    addDoc(qs("2013/0004"));
    addDoc(qs("2013/0005"));
    // The counter would give 4, but 4 and 5 are now taken. The recount yields 6, beyond the bound
    // of 5, and this overload still returns it with both flags set.
    EXPECT_EQ(cr.GetNextValue(pripojeni, doklady, D2013, 0, prepocitani, preteceni), qs("2013/0006"));
    EXPECT_TRUE(prepocitani);
    EXPECT_TRUE(preteceni);
    // Without the last argument the caller has no way to learn of the overflow, so it is raised as
    // an exception.
    EXPECT_THROW(cr.GetNextValue(pripojeni, doklady, D2013, 0, prepocitani), EPreteceniCisRady);
    // Another year has no counter yet: counted from the documents.
    EXPECT_EQ(cr.GetNextValue(pripojeni, doklady, EncodeDate(2014, 1, 1), 0), qs("2014/0001"));
    EXPECT_EQ(data1(id), qs("X2013=3"));
}

TEST_F(CisRadaDb, LoadReadsTheSettingsAndAChangedMaskClearsTheCounters)
{
    // The row is written by SQL to get settings the class would not store itself: two bounds
    // missing and a type that is not a number.
    exec(qs("INSERT INTO Cis (Kod, TypAg, Nazev, Data, Data1) VALUES ('6;5;0;0009', 10, 'Stará', "
            "'_Maska=#\r\n_Typ=x', 'X=4')"));
    const int id = value(qs("SELECT @@IDENTITY")).toInt();
    auto z = rady.Create(pripojeni);
    auto &rada = static_cast<TCisRada &>(*z);
    rada.Load(id);
    EXPECT_EQ(rada.CisloOd(), 1); // missing
    EXPECT_EQ(rada.CisloDo(), 0);
    EXPECT_EQ(rada.Typ(), 0); // not a number
    EXPECT_EQ(rada.Maska(), qs("#"));
    // Filling in defaults while loading must not mark the record as changed.
    EXPECT_FALSE(rada.GetDataChanged());

    // Counters belong to the mask and date field they were counted with, so a real change of
    // either in a stored series clears them. Setting the same mask again, or naming a date field
    // for the first time, keeps them.
    const struct {
        bool nova;
        const char *pole, *hodnota;
        bool vymazano;
    } cases[] = {
        {false, "_Maska", "rrrr/#", true},
        {false, "_Maska", "#", false},
        {false, "_NazevPole", "Datum", false}, // first setting of the date field
        {true, "_Maska", "rrrr/#", false},     // a new series keeps what it was given
    };
    for (const auto &c : cases) {
        auto zz = rady.Create(pripojeni);
        auto &r = static_cast<TCisRada &>(*zz);
        if (!c.nova) r.Load(id);
        // The counters are set after loading, so it is BeforePost that clears or keeps them.
        r.SetCisData1(qs("X=4"));
        r.SetVariant(qs(c.pole), Variant(qs(c.hodnota)));
        r.BeforePost();
        EXPECT_EQ(r.GetVariantValue(TCisZaznam::iData1).isNull(), c.vymazano) << c.pole << c.hodnota;
    }
    // A date field changed from one to another clears them.
    rada.SetNazevPole(qs("Datum"));
    // The old value is supplied by hand, because otherwise this would be a first setting of the
    // date field, which keeps the counters.
    rada.SetOldFieldValue(qs("_NazevPole"), Variant(qs("DatumVyst")));
    rada.BeforePost();
    EXPECT_TRUE(rada.GetVariantValue(TCisZaznam::iData1).isNull());
}

TEST_F(CisRadaDb, DefaultSeriesIsTheLowestCodeOfTheClassAndType)
{
    // The series with code 2 is added before the one with code 1, so a result in order of
    // insertion would be caught.
    const int a2 = addSeries({2, 5, qs("#"), {}, 1, 99, 1});
    const int a1 = addSeries({1, 5, qs("#"), {}, 1, 99, 2});
    addSeries({3, 5, qs("#"), {}, 1, 99, 1});
    addSeries({1, 7, qs("#"), {}, 1, 99, 1});
    // Type 1 has the codes 2 and 3 in this class and the lower wins; code 1 of that type belongs
    // to another class. Type 0 in the next line accepts any type and so reaches code 1.
    EXPECT_EQ(rady.GetIdCisRady(doklady, 1, 0), Variant(a2));
    EXPECT_EQ(rady.GetIdCisRady(doklady, 0, 0), Variant(a1));
    EXPECT_TRUE(rady.GetIdCisRady(doklady, 3, 0).isNull());
    EXPECT_FALSE(mt.Filtered());
    // Each search sets a filter on the shared memory table and clears it again, also when nothing
    // is found. A filter left behind would hide rows from the next user of the table.
    EXPECT_EQ(filterLog().calls, (QStringList{"Set 1 0", "Clear", "Set 0 0", "Clear", "Set 3 0", "Clear"}));
}

TEST_F(CisRadaDb, MatchingSeriesOfATypedNumber)
{
    Rada a;
    a.typ = 1;
    const int ia = addSeries(a);
    const int ib = addSeries({2, 5, qs("\\F\\V#"), {}, 1, 99, 2});
    addSeries({1, 7, qs("rrrr/@@@@")}); // another document class
    // This series has no type and is bound to cash desk 3. It is found when no type is asked for
    // and the desk is 3 or not given; the series without a desk fit any.
    Rada d = a;
    d.cislo = 4;
    d.typ = 0;
    d.kodPokl = 3;
    const int id = addSeries(d);
    Rada datum = a;
    datum.cislo = 5;
    datum.nazevPole = qs("Datum");
    const int iDatum = addSeries(datum);

    // The document's year differs from today's, so the results show whether a series took its year
    // from today or from the document's date field.
    auto dok = doc(EncodeDate(2014, 3, 3));
    const struct {
        const char *value;
        int typ, kodPokl;
        IntegerArray ids;
    } cases[] = {
        {"2013/0042", 0, 0, {ia, id}}, // today is 2013, the dated document is of 2014
        {"2014/0042", 0, 0, {iDatum}},
        {"2013/0042", 1, 0, {ia}},
        {"2013/0042", 0, 4, {ia}},
        {"2013/0042", 0, 3, {ia, id}},
        {"FV12", 0, 0, {ib}},
        {"X", 0, 0, {}},
    };
    for (const auto &c : cases) {
        IntegerArray ids = rady.VratVyhovujiciRady(*dok, qs(c.value), c.typ, c.kodPokl, pripojeni);
        // The order of the result is not part of the check; the expected lists hold the ids in the
        // order of creation.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids) << c.value << " " << c.typ << " " << c.kodPokl;
    }
}

TEST_F(CisRadaDb, DatesHeldByExistingNumbers)
{
    // The first two numbers share a month and must give one entry. The last three do not fit
    // "rrrrmm/#": one lacks the month, one has a letter as its counter and one has a prefix.
    for (const char *cislo : {"201302/1", "201302/2", "201305/1", "2013/1", "201302/x", "FV201307/1"})
        addDoc(qs(cislo));
    QList<TYMD> ymd;
    TCisRadaClass::NaplnYMDList(qs("rrrrmm/#"), doklady, pripojeni, ymd);
    ASSERT_EQ(ymd.size(), 2);
    auto has = [&](TYMD x) {
        return std::any_of(ymd.begin(), ymd.end(), [&](const TYMD &y) { return SameYMD(x, y); });
    };
    // The mask has no day, so the date is the first of the month.
    EXPECT_TRUE(has({2013, 2, 1}));
    EXPECT_TRUE(has({2013, 5, 1}));
}

TEST_F(CisRadaDb, ResetingADocumentClassEmptiesOnlyItsSeries)
{
    const int a = addSeries({1, 5, qs("#"), {}, 1, 99, 0, 0, qs("X=3")});
    const int b = addSeries({2, 5, qs("#"), {}, 1, 99, 0, 0, qs("X=5")});
    const int c = addSeries({1, 7, qs("#"), {}, 1, 99, 0, 0, qs("X=7")});
    doklady.ResetujCisRady();
    // The reset writes an empty text, whereas ReIndex leaves null; both mean that no counter is
    // stored.
    EXPECT_EQ(value(Format("SELECT Data1 FROM Cis WHERE Id = %d", {a})), Variant(QString()));
    EXPECT_EQ(data1(b), QString());
    EXPECT_EQ(data1(c), qs("X=7"));
    EXPECT_EQ(mt.Lookup(qs("Id"), Variant(b), qs("Data1")), Variant(QString()));
    EXPECT_FALSE(mt.Filtered());
    // Refresh messages are switched off before the rows are written and on again afterwards, all
    // while the filter is set. Clearing it comes last.
    EXPECT_EQ(filterLog().calls, (QStringList{"Set 0 0", "DontSendRefresh 1", "DontSendRefresh 0", "Clear"}));
    EXPECT_EQ(draw(a, D2013), qs("1"));
}

TEST_F(CisRadaDb, ABaseSeriesCannotBeDeleted)
{
    // A series can be removed by Delete or by saving it with "_del" set. Both ways must respect
    // emDenyDelete, so each is tried in both modes.
    const struct {
        TEditMode editMode;
        bool pres_del; // by saving with the code list's deletion flag
        bool smazano;
    } cases[] = {
        {emEditAll, false, true},     {emEditAll, true, true},     {emDenyDelete, false, false},
        {emDenyDelete, true, false},  {emReadOnly, false, false},
    };
    int cislo = 0;
    for (const auto &c : cases) {
        Rada r;
        r.cislo = ++cislo;
        const int id = addSeries(r);
        // The mode is written straight to the row before Load, so the object reads it as it would
        // for a stored series.
        exec(Format("UPDATE Cis SET EditMode = %d WHERE Id = %d", {int(c.editMode), id}));
        auto z = rady.Create(pripojeni);
        z->Load(id);
        // Saving gives no deletion result of its own, so the lambda returns tsdSmazat once Post
        // has come through without an exception.
        auto smaz = [&] {
            if (!c.pres_del) return z->Delete();
            z->SetVariant(qs("_del"), Variant(true));
            z->Post();
            return tsdSmazat;
        };
        if (c.smazano) {
            EXPECT_EQ(smaz(), tsdSmazat);
        } else {
            try {
                smaz();
                ADD_FAILURE() << c.editMode;
            } catch (const EErrorMX &e) {
                EXPECT_EQ(e.message(), qs("Základní číselnou řadu nelze smazat."));
                EXPECT_EQ(e.Ikona(), MB_ICONWARNING);
            }
        }
        EXPECT_EQ(value(Format("SELECT COUNT(*) FROM Cis WHERE Id = %d", {id})).toInt(), c.smazano ? 0 : 1)
            << c.editMode << c.pres_del;
        // A refusal in the middle of a deletion must not leave a transaction open, as later work
        // on the connection would fall into it.
        EXPECT_FALSE(db.InTransaction());
    }
}

TEST_F(CisRadaDb, CountersAreSavedAsTheSeriesRowOnBothDatabases)
{
    // Code lists mirrored in the local database: the row exists there with the same id.
    TAdoConnectionMX local;
    local.SetConnectionString(JetConnectionString(dir.filePath(qs("Lokal.mdb")), QString()));
    local.Open();
    CreateFrameworkTables(local, "Pvr", {"Cis"});
    Rada r;
    r.nazevPole = qs("Datum");
    const int id = addSeries(r);
    // The local copy needs the same id, because the counters are looked up by it in both
    // databases.
    ExecSQL(Format("INSERT INTO Cis (Id, Kod, TypAg, Nazev) VALUES (%d, '6;5;0;0001', 10, 'Řada')", {id}), &local);
    pripojeni.dbLocal = &local;
    // From here on drawing a number has to update the main row, the local row and the memory
    // table, which are compared one by one below.
    pripojeni.UseLocal = true;

    EXPECT_EQ(draw(id, D2013), qs("2013/0001"));
    EXPECT_EQ(draw(id, EncodeDate(2014, 1, 2)), qs("2014/0001"));
    const QString ocekavano = qs("X2013=1;X2014=1");
    EXPECT_EQ(data1(id), ocekavano);
    EXPECT_EQ(VarToStr(SelectFirstValue(Format("SELECT Data1 FROM Cis WHERE Id = %d", {id}), &local)), ocekavano);
    EXPECT_EQ(mt.Lookup(qs("Id"), Variant(id), qs("Data1")), Variant(ocekavano));
    // The counters are no change of the series worth a change-log row.
    EXPECT_EQ(value(qs("SELECT COUNT(*) FROM Log")).toInt(), 0);
    // Both connections must have finished their transactions after the two draws.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_FALSE(local.InTransaction());
}

TEST_F(CisRadaDb, SeriesIdsByCode)
{
    const int id = addSeries({2, 5});
    // The search needs the whole code and the agenda type: document class 7 or agenda type 11
    // gives -1 even though the number 2 matches.
    EXPECT_EQ(rady.KodToId(2, MakeTypTabAg(aplPelvar, 5, 0), 10, pripojeni), id);
    EXPECT_EQ(rady.KodCisToId(2, MakeTypTabAg(aplPelvar, 5, 0)), id);
    EXPECT_EQ(rady.KodCisToId(2, MakeTypTabAg(aplPelvar, 7, 0)), -1);
    EXPECT_EQ(rady.KodToId(2, MakeTypTabAg(aplPelvar, 5, 0), 11, pripojeni), -1);
}

TEST_F(CisRadaDb, ASeriesAsOneLineForTheLog)
{
    // Line breaks inside the stored settings appear as "#Enter" and a null column as "#Null",
    // which keeps the record on one line. After the stored columns come the same settings again as
    // single values; the two semicolons in a row enclose the empty date field.
    const int id = addSeries(Rada{});
    const QString radek = qs("%1;6;5;0;0001;10;Řada;_CisloOd=1#Enter_CisloDo=999999999#Enter_Maska=rrrr/@@@@"
                             "#Enter_NazevPole=#Enter_Typ=0#Enter_KodPokl=0;#Null;0;1;999999999;rrrr/@@@@;;0;0;");
    EXPECT_EQ(rady.AsString(id), radek.arg(id));
    // An id that is not in the table gives an empty text instead of an error.
    EXPECT_EQ(rady.AsString(id + 1), QString());
}

TEST(CisRadaTexty, AnUnregisteredSeriesClassIsNotFound)
{
    // The framework is started without registering the series class, so asking for its instance
    // has to raise an error that names the class.
    urtest::UrFramework fw;
    try {
        TCisRadaClass::Instance().AsString(1);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), qs("Třída TCisRada nebyla nalezena."));
    }
}
