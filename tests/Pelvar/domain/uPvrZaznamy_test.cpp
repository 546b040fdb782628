// The product's records on a database made from the template: saving and
// loading, the production number, the meter sums and cumulative values, the
// invoice kind and the invoice delete.

#include "PvrFixture.h"
#include "AdoUtilsMXStruktura.h"
#include "StrUtilsMX.h"
#include "UrTestClasses.h"

namespace {

using namespace pvrtest;

// Starts the program on new databases before each test, so row ids and counts begin from nothing
// and a test can name them outright. Tests save rows through the helpers or the record classes,
// then check them through a record class, a class-level query or plain SQL on db(). The last route
// shows what is really stored, whatever a record object holds in memory.
struct PvrDb : PvrFixture {
    void SetUp() override
    {
        PvrFixture::SetUp();
        start();
    }
};

TEST_F(PvrDb, FreshProgramFolderGetsWorkingDatabases)
{
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("Data/PvrSpol_01.mdb")));
    EXPECT_TRUE(QFile::exists(pvrFile()));
    // Two databases are made, each with its own version number: the product's and the shared one
    // behind TabSpolUr().
    EXPECT_EQ(TTabZaklad::GetcVerDb(PvrTypAgVerze, db()), PvrCisloVerDB);
    EXPECT_EQ(TTabZaklad::GetcVerDb(SpolTypAgVerze, &TabSpolUr()->dbServer), SpolCisloVerDB);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    // The VAT rates of a new database answer for any date since 2004.
    EXPECT_EQ(DPHStore().GetDPH(EncodeDate(2013, 6, 1)).DPHz, Currency(21));
    // The same rate is 10 in 2011 and 12 in 2024, so the lookup must pick the rate valid on the
    // day, not the latest one.
    EXPECT_EQ(DPHStore().GetDPH(EncodeDate(2011, 6, 1)).DPHs, Currency(10));
    EXPECT_EQ(DPHStore().GetDPH(EncodeDate(2024, 2, 1)).DPHs, Currency(12));

    // Every record class saves into its table and loads back.
    ulozVyrobnu(QStringLiteral("01"), voCtvrtletni, 2013, true);
    auto vyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), pripojeni());
    ASSERT_TRUE(vyrobna->Load(QStringLiteral("01")));
    EXPECT_EQ(vyrobna->GetStringValue(TVyrobna::iNazev), qs("Výrobna 01"));
    EXPECT_EQ(vyrobna->VyuctovaciObdobi(), voCtvrtletni);
    // Start values belong to one year. The plant was saved with those of 2013, so 2013 gives 300
    // and 2012 gives zero.
    EXPECT_EQ(vyrobna->GetKumulRocni(2013)[kuOdber], Currency(300));
    EXPECT_EQ(vyrobna->GetKumulRocni(2012)[kuOdber], Currency());
    EXPECT_EQ(vyrobna->GetCurrencyValue(TVyrobna::iKonstantaElektromeru), Currency(1));

    auto dist = novy<TDistributor>(TDistributorClass::Instance());
    dist->SetCislo(QStringLiteral("D1"));
    dist->SetVariant(QStringLiteral("nazev"), Variant(qs("ČEZ Distribuce")));
    dist->Post();
    // Neither TypAg nor KS was set by the lines above, which enter only the number and the name.
    EXPECT_EQ(value(QStringLiteral("SELECT TypAg FROM Adr WHERE Kod = 'D1'")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT KS FROM Adr WHERE Kod = 'D1'")).toString(), QStringLiteral("0308"));

    const int idFak = ulozFakturu(QStringLiteral("2013/0012"), QStringLiteral("01"), 4, 2013);
    auto fak = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), pripojeni());
    fak->Load(idFak);
    // The symbol is the invoice number without its slash: 2013/0012 gives 20130012.
    EXPECT_EQ(fak->GetStringValue(TFakVyd::iVS), QStringLiteral("20130012"));
    EXPECT_EQ(fak->MesicRok().Mesic, 4);

    // The plants table shows the plant once refreshed; a new production row takes it.
    pvr->modul.mdVyrobny->Close();
    pvr->modul.mdVyrobny->Open();
    EXPECT_EQ(pvr->modul.mdVyrobny->FieldByName(QStringLiteral("Kod"))->DisplayLabel(), qs("Kód"));
    // The module's table now holds exactly one plant, so the new row can be given "01" without a
    // question.
    auto vyroba = novy<TVyroba>(TVyrobaClass::Instance());
    EXPECT_EQ(vyroba->KodVyrobny(), QStringLiteral("01"));
}

// Every stored field the record classes define is a column of the template
// database, so no load or save of a fresh database meets a missing column.
TEST_F(PvrDb, TemplateHoldsEveryColumnTheRecordsUse)
{
    // The list is kept by hand: a record class that is not named here is not checked against the
    // template.
    const TZaznamClass *tridy[] = {&TVyrobnaClass::Instance(),    &TDistributorClass::Instance(),
                                   &TVyrobaClass::Instance(),     &TFakVydClass::Instance(),
                                   &TCisNasPvrClass::Instance(),  &TCisFiltrVydFakClass::Instance(),
                                   &TCisRadaPvrClass::Instance(), &TZaznamDPHPvrClass::Instance()};
    for (const TZaznamClass *cls : tridy) {
        int sloupcu = 0;
        for (const TFieldDefMX &d : cls->GetFieldDefsMX()) {
            // Only definitions marked ExistsInDB and not IsVP count as stored fields; the others
            // are passed over without a lookup.
            if (!d.ExistsInDB || d.IsVP) continue;
            ++sloupcu;
            EXPECT_TRUE(FieldExistsInTable(cls->GetTableName(), d.FieldName, db()))
                << cls->ClassName().toStdString() << ": " << cls->GetTableName().toStdString() << "."
                << d.FieldName.toStdString();
        }
        // A class whose definitions were all passed over would make no check at all and still
        // succeed, so at least one column is required.
        EXPECT_GT(sloupcu, 0) << cls->ClassName().toStdString();
    }
    // The users table lies in the shared database and is therefore looked up on the other
    // connection.
    EXPECT_TRUE(FieldExistsInTable(QStringLiteral("Uziv"), QStringLiteral("PravaEx"), &TabSpolUr()->dbServer));
}

TEST_F(PvrDb, ProductionNumberIsCountedInsideTheSave)
{
    auto prvni = novy<TVyroba>(TVyrobaClass::Instance());
    // An empty table starts the numbering at 1. This record is not posted, so it takes up no row.
    EXPECT_EQ(prvni->Cislo(), QStringLiteral("1"));
    ulozVyrobnu(QStringLiteral("01"), voRocni);
    for (int i = 0; i < 7; ++i) ulozVyrobu(QStringLiteral("01"), i + 1, 2013, 10, 10);
    // Rows 1, 4, 5 and 7 stay. Counting the rows would now give 5 as the next number, and filling
    // the first gap would give 2.
    exec(QStringLiteral("DELETE FROM Vyroba WHERE Id IN (2, 3, 6)"));
    // The newest row gets a number far from its id. Going by the greatest number would give 100,
    // going by the greatest id gives 7 + 1 = 8.
    exec(QStringLiteral("UPDATE Vyroba SET Cislo = '99' WHERE Id = 7"));
    // The greatest id counts, whatever the numbers of the other rows.
    EXPECT_EQ(novy<TVyroba>(TVyrobaClass::Instance())->Cislo(), QStringLiteral("8"));

    // Two instances start a row each before either saves: the second save
    // does not repeat the first one's number.
    TAdoConnectionMX druhe;
    // A second connection to the same database plays the part of the other running instance.
    druhe.SetConnectionString(pvrConnStr());
    druhe.Open();
    // This is a copy, so pointing it at the second connection leaves the test's own connection set
    // as it was.
    TPripojeni druhePripojeni = pripojeni();
    druhePripojeni.dbServer = &druhe;
    auto a = novy<TVyroba>(TVyrobaClass::Instance());
    auto b = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), druhePripojeni);
    b->SetDefaultValues();
    // Before saving both rows show the same number, because neither can see the other yet. The
    // number of an unsaved row is only a proposal.
    EXPECT_EQ(a->Cislo(), b->Cislo());
    for (auto *r : {a.get(), b.get()}) {
        r->SetKodVyrobny(QStringLiteral("01"));
        r->SetMesicRok(TMesicRok{8, 2013});
    }
    // The first save keeps 8. The second counts again during its save, finds row 8 and takes 9, so
    // the order of these two calls decides who gets which number.
    a->Post();
    b->Post();
    EXPECT_EQ(a->Cislo(), QStringLiteral("8"));
    EXPECT_EQ(b->Cislo(), QStringLiteral("9"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Vyroba WHERE Cislo IN ('8', '9')")).toInt(), 2);
}

TEST_F(PvrDb, PreviousCumulativeValues)
{
    ulozVyrobnu(QStringLiteral("01"), voRocni, 2012); // start values 100, 200, 300, 400 of 2012
    ulozVyrobnu(QStringLiteral("03"), voRocni);
    ulozVyrobnu(QStringLiteral("04"), voRocni);
    // The last two arguments are the month's production and its cumulative value. The helper
    // stores half of each as delivery, which is why a cumulative 50 comes with a delivery of 25
    // below.
    ulozVyrobu(QStringLiteral("03"), 12, 2012, 80, 1000);
    const int brezen = ulozVyrobu(QStringLiteral("04"), 3, 2013, 10, 50);
    const int kveten = ulozVyrobu(QStringLiteral("04"), 5, 2013, 30, 90);
    (void)brezen;

    // An id of -1 stands for a row not saved yet. For June 2012 the previous month, May, lies in
    // the year of the start values, so 100 and 300 come back; January restarts at zero although
    // December 2012 lies in that year too. For plant 04, May 2013 finds nothing because April has
    // no row, even though March has one, while April finds March's 50.
    const struct {
        const char *name;
        const char *kod;
        int id, mesic, rok;
        bool found;
        int vyroba, odber;
    } cases[] = {
        {"first record, start values of the previous month's year", "01", -1, 6, 2012, true, 100, 300},
        {"first record in January: cumulative values restart", "01", -1, 1, 2013, true, 0, 0},
        {"first record of a later year", "01", -1, 3, 2014, true, 0, 0},
        {"first record of a missing plant", "99", -1, 3, 2013, false, 0, 0},
        {"first of a year, December before present", "03", -1, 1, 2013, true, 0, 0},
        {"a gap in the months", "04", kveten, 5, 2013, false, 0, 0},
        {"the month before present", "04", -1, 4, 2013, true, 50, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TKumulUdaje kumul;
        // The array is filled with sevens first, so the zeros expected below prove that it is
        // cleared even when the method returns false.
        kumul.fill(Currency(7));
        EXPECT_EQ(TVyrobaClass::Instance().GetPredchoziKumulUdaje(QString::fromLatin1(c.kod), c.id, kumul, c.mesic, c.rok),
                  c.found);
        EXPECT_EQ(kumul[kuVyroba], Currency(c.vyroba));
        EXPECT_EQ(kumul[kuOdber], Currency(c.odber));
        // Only the case that reads a real previous row has a delivery value to compare.
        if (c.found && c.vyroba == 50) {
            EXPECT_EQ(kumul[kuDodavka], Currency(25));
        }
    }
}

TEST_F(PvrDb, MeterSums)
{
    ulozVyrobnu(QStringLiteral("04"), voRocni);
    ulozVyrobu(QStringLiteral("04"), 3, 2013, 10, 10);
    ulozVyrobu(QStringLiteral("04"), 5, 2013, 30, 40);
    ulozVyrobu(QStringLiteral("04"), 2, 2014, 6, 6);
    // Only the month's own amount changes; the stored cumulative value stays 40. The two sources
    // now differ, and the third decimal would reveal rounding to two places.
    exec(QStringLiteral("UPDATE Vyroba SET Vyroba = 30.125 WHERE Mesic = 5"));
    const TVyrobaClass &v = TVyrobaClass::Instance();
    const QString kod = QStringLiteral("04");
    // The sum stops before the given month: for May 2013 only March's 10 counts. It runs across
    // years, so March 2014 gives 10 + 30.125 + 6 = 46.125.
    EXPECT_EQ(v.GetCelkovyStavElektomeru(kod, kuVyroba, 2013, 5), Currency(10));
    EXPECT_EQ(v.GetCelkovyStavElektomeru(kod, kuVyroba, 2014, 3), cur("46.125"));
    // Delivery is half of the production first saved: 5 + 15 = 20. The SQL update above did not
    // touch it.
    EXPECT_EQ(v.GetCelkovyStavElektomeru(kod, kuDodavka, 2013, 6), Currency(20));
    // With no earlier row, or an unknown plant, the sum is zero and not an error.
    EXPECT_EQ(v.GetCelkovyStavElektomeru(kod, kuVyroba, 2013, 1), Currency());
    EXPECT_EQ(v.GetCelkovyStavElektomeru(QStringLiteral("xx"), kuVyroba, 2020, 1), Currency());

    const TKumulUdaje rok = v.GetRocniKumulUdaje(kod, 2013);
    // The year's value is added up from the months, 10 + 30.125 = 40.125. It is not the stored
    // cumulative 40, and February 2014 stays out.
    EXPECT_EQ(rok[kuVyroba], cur("40.125"));
    EXPECT_EQ(rok[kuDodavka], Currency(20));
    EXPECT_EQ(rok[kuDodavkaNT], Currency());
    EXPECT_EQ(v.GetMesicniKumulUdaje(kod, 5, 2013)[kuVyroba], cur("30.125"));
    // A month without a row gives zero.
    EXPECT_EQ(v.GetMesicniKumulUdaje(kod, 4, 2013)[kuVyroba], Currency());

    const auto q = OpenQuery(QStringLiteral("SELECT * FROM Vyroba WHERE Mesic = 5"), true, true, db());
    // Here the cumulative columns of the query's row are read as stored, so production is 40 and
    // not the 40.125 of the sum above.
    const TKumulUdaje kumul = TVyrobaBaseClass::GetKumulUdaje(*q);
    EXPECT_EQ(kumul[kuVyroba], Currency(40));
    EXPECT_EQ(kumul[kuDodavka], Currency(20));
}

TEST_F(PvrDb, InvoiceKindEarliestMonthAndOteStatement)
{
    ulozVyrobnu(QStringLiteral("M"), voMesicni);
    // Plant Q is saved with the green bonus, which the OTE checks below depend on.
    ulozVyrobnu(QStringLiteral("Q"), voCtvrtletni, 0, true);
    const int mesicni = ulozFakturu(QStringLiteral("1/13"), QStringLiteral("M"), 1, 2013);
    const int kumulovana = ulozFakturu(QStringLiteral("2/13"), QStringLiteral("Q"), 3, 2013);
    // No production row carries the number 3/13, and that alone sets this invoice apart from 2/13
    // of the same plant.
    const int textova = ulozFakturu(QStringLiteral("3/13"), QStringLiteral("Q"), 6, 2013);
    const int prosinec = ulozVyrobu(QStringLiteral("Q"), 12, 2012, 1, 1);
    // Despite its name the variable holds the February row. January is saved after it, so the
    // earliest month cannot be found by taking the first row.
    const int leden = ulozVyrobu(QStringLiteral("Q"), 2, 2013, 1, 1, QStringLiteral("2/13"));
    ulozVyrobu(QStringLiteral("Q"), 1, 2013, 1, 1, QStringLiteral("2/13"));

    const TFakVydClass &f = TFakVydClass::Instance();
    // A monthly plant gives tfMesicni even though no row carries 1/13. For the quarterly plant the
    // billed rows decide: 2/13 has two and is tfKumulovana, 3/13 has none and is tfTextova.
    EXPECT_EQ(f.GetTypFaktury(mesicni), tfMesicni);
    EXPECT_EQ(f.GetTypFaktury(kumulovana), tfKumulovana);
    EXPECT_EQ(f.GetTypFaktury(textova), tfTextova);
    EXPECT_EQ(f.PocetFakVRoce(2013), 3);
    // The production row of December 2012 does not count as an invoice of that year.
    EXPECT_EQ(f.PocetFakVRoce(2012), 0);

    auto fak = CreatePvrZaznam<TFakVyd>(f, pripojeni());
    fak->Load(kumulovana);
    // The month comes from the rows billed by the invoice, not from its own month 3. December 2012
    // is earlier but carries no invoice number, so it is left out.
    EXPECT_EQ(fak->GetMinMesicRok().Mesic, 1);
    EXPECT_EQ(fak->GetMinMesicRok().Rok, 2013);
    fak->Load(textova);
    // Month 0 and year 0 mean that the invoice has no billed rows.
    EXPECT_EQ(fak->GetMinMesicRok().Mesic, 0);
    EXPECT_EQ(fak->GetMinMesicRok().Rok, 0);

    // The OTE statement replaces the monthly statement of green-bonus plants from 2013.
    EXPECT_FALSE(TVyrobaClass::Instance().MaVykazOTE(prosinec));
    // Both rows belong to the same plant, so only the date makes the difference between December
    // 2012 and February 2013.
    EXPECT_TRUE(TVyrobaClass::Instance().MaVykazOTE(leden));
    EXPECT_FALSE(f.MaZelenyBonus(kumulovana)); // the invoice's own flag
    // The row now names a plant that does not exist. The question about the bonus is answered with
    // false, and the billing period of such a code is voNull.
    exec(QStringLiteral("UPDATE Vyroba SET KodVyrobny = 'zadna' WHERE Id = ") + QString::number(leden));
    EXPECT_FALSE(TVyrobaClass::Instance().MaZelenyBonus(leden));
    EXPECT_EQ(TVyrobnaClass::Instance().GetVyuctovaciObdobi(QStringLiteral("Q")), voCtvrtletni);
    EXPECT_EQ(TVyrobnaClass::Instance().GetVyuctovaciObdobi(QStringLiteral("zadna")), voNull);
}

TEST_F(PvrDb, SavedFilterTextIsNotLogged)
{
    auto filtr = novy<TCisZaznamPvr>(TCisFiltrVyrobaClass::Instance());
    filtr->SetKod(QStringLiteral("01"));
    filtr->SetNazev(qs("Letošní"));
    filtr->SetCisData(QStringLiteral("rok = 2013"));
    filtr->Post();
    // The test does not set TypAg itself; the value 8 goes with the filter class used above.
    EXPECT_EQ(value(QStringLiteral("SELECT TypAg FROM Cis WHERE Kod = '01'")).toInt(), 8);
    // The filter and the name change in the same save, so the log could have taken up both.
    filtr->SetCisData(QStringLiteral("rok = 2014"));
    filtr->SetNazev(qs("Loňský"));
    filtr->Post();
    const auto log = OpenQuery(QStringLiteral("SELECT Zmena FROM Log WHERE IdRec = ") + QString::number(filtr->Id()), true,
                               true, db());
    // Without a log row the check that the filter text is absent would prove nothing, so the test
    // stops here.
    ASSERT_GE(log->RecordCount(), 1);
    QString zmeny;
    // The texts of all rows are joined, so it does not matter how the changes are spread over
    // them.
    for (log->First(); !log->Eof(); log->Next()) zmeny += log->FieldByName(QStringLiteral("Zmena"))->AsString();
    // The change log keeps the old values of what changed: the name, not the filter.
    EXPECT_TRUE(zmeny.contains(qs("Nazev=Letošní"))) << zmeny.toStdString();
    EXPECT_FALSE(zmeny.contains(QStringLiteral("rok ="))) << zmeny.toStdString();
}

TEST_F(PvrDb, MonthlyStatementChoice)
{
    TTypMesicniVykaz typ = tmvVyroba;
    EXPECT_FALSE(TVyrobaBaseClass::InputTypMesicniVykaz(typ)); // no dialog: cancelled
    QStringList asked;
    (**services).inputRadioIndex = [&](const QString &caption, const QStringList &items, int &index) {
        asked << caption + QLatin1Char('|') + items.join(QLatin1Char('|')) + QLatin1Char('|') + QString::number(index);
        // Index 1 is turned back into the statement kind, which gives tmvSpotreba.
        index = 1;
        return true;
    };
    EXPECT_TRUE(TVyrobaBaseClass::InputTypMesicniVykaz(typ));
    EXPECT_EQ(typ, tmvSpotreba);
    // The closing 0 is the index handed to the dialog: the current kind tmvVyroba is offered as
    // the preselected item.
    EXPECT_EQ(asked, QStringList{qs("Měsíční výkaz|Měsíční výkaz o výrobě|Měsíční výkaz o spotřebě|0")});
}

// Deleting an invoice fails after the rows are gone.
class TFakVydChybaClass : public TZaznamClassOf<TFakVydChybaClass, TFakVydClass, TFakVyd> {
public:
    QString ClassName() const override { return QStringLiteral("TFakVydChyba"); }
    // Throws at the end of the delete, when there is already work to undo. Everything else is
    // inherited, so the delete under test is the real one.
    void AfterDelete(const IntegerArray &, TTypStornoDokl, const TPripojeni &) const override
    {
        throw Exception(QStringLiteral("disk plný"));
    }
};

TEST_F(PvrDb, DeletingInvoicesReleasesTheBilledMonthsInOneTransaction)
{
    ulozVyrobnu(QStringLiteral("Q"), voCtvrtletni);
    const int fak = ulozFakturu(QStringLiteral("2/13"), QStringLiteral("Q"), 3, 2013);
    IntegerArray mesice;
    for (int m = 1; m <= 3; ++m) mesice << ulozVyrobu(QStringLiteral("Q"), m, 2013, 1, m, QStringLiteral("2/13"));
    // This month carries another invoice's number and has to keep it when 2/13 is deleted.
    const int jina = ulozVyrobu(QStringLiteral("Q"), 4, 2013, 1, 4, QStringLiteral("5/13"));
    // A released month has an empty cFak, not a null one, and the query counts only the empty
    // ones.
    const QString pocetUvolnenych = QStringLiteral("SELECT COUNT(*) FROM Vyroba WHERE cFak = ''");

    // A failure takes back the released months with the invoice.
    EXPECT_THROW(TFakVydChybaClass::Instance().Delete(nullptr, IntegerArray{fak}, pripojeni(), false, tsdSmazat, 0,
                                                      false, -1, QString()),
                 Exception);
    // No month is released, the invoice is still there and no transaction is left open behind the
    // exception.
    EXPECT_EQ(value(pocetUvolnenych).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Fak")).toInt(), 1);
    EXPECT_FALSE(db()->InTransaction());

    // An open production list hears of the released months.
    QStringList journal;
    urtest::FakeSeznam seznam(&TVyrobaClass::Instance(), &journal);
    // The list has to be registered before the delete, which gets no reference to it and can reach
    // it only through the shared list of forms.
    FormUrSeznList()->Add(&seznam);
    TFakVydClass::Instance().Delete(nullptr, IntegerArray{fak}, pripojeni(), false, tsdSmazat, 0, false, -1, QString());
    // Exactly the three months of 2/13 are released; the fourth row still shows 5/13.
    EXPECT_EQ(value(pocetUvolnenych).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT cFak FROM Vyroba WHERE Id = ") + QString::number(jina)).toString(),
              QStringLiteral("5/13"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Fak")).toInt(), 0);
    ASSERT_FALSE(journal.isEmpty());
    // Each released row has to be named in the message, since an open list would otherwise go on
    // showing the old invoice number.
    for (int id : mesice) EXPECT_TRUE(seznam.lastIds.contains(id)) << journal.join(QLatin1Char('|')).toStdString();

    // Inside a caller's transaction the delete joins it.
    const int druha = ulozFakturu(QStringLiteral("6/13"), QStringLiteral("Q"), 6, 2013);
    ulozVyrobu(QStringLiteral("Q"), 5, 2013, 1, 5, QStringLiteral("6/13"));
    // The caller opens the transaction, so ending it is the caller's business too.
    db()->BeginTrans(QStringLiteral("test"));
    TFakVydClass::Instance().Delete(nullptr, IntegerArray{druha}, pripojeni(), false, tsdSmazat, 0, false, -1, QString());
    // The delete must not commit here. If it did, the rollback below would have nothing left to
    // take back.
    EXPECT_TRUE(db()->InTransaction());
    db()->RollbackTrans();
    // The rollback returns both halves together: the invoice row and the number 6/13 on its month.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Fak")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT cFak FROM Vyroba WHERE Mesic = 5")).toString(), QStringLiteral("6/13"));
}

} // namespace
