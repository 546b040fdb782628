// The production and profit evaluations over a started program: two years
// of production and invoices of three plants, the rows and sums compared
// with figures worked out by hand.

#include "VyuctovaniFixture.h"

#include "QtTestText.h"

#include "DBDateEdit.h"
#include "DataChart.h"
#include "DBNumberEdit.h"
#include "ObdobiLogic.h"
#include "Screenshot.h"
#include "SeznGrid.h"
#include "uHlavniPvr.h"
#include "uInfoCharts.h"
#include "uInfoResultsPvr.h"
#include "uPelvarInfo.h"
#include "uPvrInfoParam.h"

#include <QApplication>
#include <QLayout>
#include <QLabel>
#include <QListWidget>

using namespace vyuctovani;

namespace {

// A value as the tests write it: money and quantities with two decimals.
QString text(const Field &f, const Variant &v)
{
    // A null shows as "-", so it can't pass for a zero. Currency gets a decimal point and two
    // places whatever the locale (6.5 gives 6.50); other types keep their own text.
    if (v.isClear()) return QStringLiteral("-");
    if (f.DataType() == ftCurrency) return QString::number(v.toCurrency().toDouble(), 'f', 2);
    return v.toString();
}

// Runs an evaluation against scripted dialogs. data() fills the tables, zadat and vysledek queue
// the answers in the order the dialogs will open, and TInfoFunkceBase::Run then opens them. The
// lambdas run inside Run, so a test collects rows in its locals by reference and compares them
// afterwards; allAnswered shows whether the queued answers were used.
struct Hodnoceni : VyuctovaniFixture {
    void SetUp() override
    {
        VyuctovaniFixture::SetUp();
        // The plant, period and price outlast a run, since the next dialog starts from them.
        // Resetting them here and in TearDown keeps one test's choice out of the next.
        InitInfoParamsPvr(InfoParamsPvr());
        TfInfoCharts::InitParametry();
    }
    void TearDown() override
    {
        InitInfoParamsPvr(InfoParamsPvr());
        VyuctovaniFixture::TearDown();
    }
    void exec(const QString &sql) { ExecSQL(sql, pripojeni.dbServer); }

    // Q1: quarterly with the green bonus; Q2: quarterly without; M1: monthly without.
    void vyrobny()
    {
        ulozVyrobnu({"Q1", voCtvrtletni, "6", "0", "0", 0, 0, 0});
        ulozVyrobnu({"Q2", voCtvrtletni, "6", "0", "0", 0, 0, 0});
        ulozVyrobnu({"M1", voMesicni, "2.5", "0", "0", 0, 0, 0});
        // The bonus is written by SQL, past the plant table already open in the module, so the
        // table is closed and opened below to read it.
        exec(QStringLiteral("UPDATE Vyrobny SET ZelenyBonus = True WHERE Kod = 'Q1'"));
        // The plants as a new start reads them.
        PvrModul()->mdVyrobny->SetActive(false);
        PvrModul()->mdVyrobny->SetActive(true);
    }
    void vyroba(const char *kod, int mesic, int rok, const char *v, const char *d, const char *o, const char *t)
    {
        // The number is "V", month and year: March 2012 gives V32012. The plant is not part of it,
        // so Q1 and Q2 share V12012. The first two arg calls fill %1 and %2 at both places, the
        // last fills %3 to %7; quantities go in as SQL text and need a decimal point.
        exec(QStringLiteral("INSERT INTO Vyroba (Cislo, dZaloz, mesic, rok, KodVyrobny, Vyroba, VyrobaKumul, Dodavka, "
                            "DodavkaKumul, Odber, OdberKumul, TechnologickaSpotreba, TechnologickaSpotrebaKumul, "
                            "DodavkaVT, DodavkaNT, DodavkaVTKumul, DodavkaNTKumul) VALUES ('V%1%2', #2013-01-01#, %1, "
                            "%2, '%3', %4, 0, %5, 0, %6, 0, %7, 0, 0, 0, 0, 0)")
                 .arg(mesic)
                 .arg(rok)
                 .arg(QLatin1String(kod), QLatin1String(v), QLatin1String(d), QLatin1String(o), QLatin1String(t)));
    }
    void faktura(const char *kod, int mesic, int rok, const char *vystaveno, const char *v, const char *d,
                 const char *o, const char *cena)
    {
        // The number is "F" and the issue date, as in F2012-07-10. Tests find invoices by it, so
        // each call within a test needs its own date. Month and year 0 stand for an invoice
        // without a month.
        exec(QStringLiteral("INSERT INTO Fak (Cislo, mesic, rok, KodVyrobny, Vyroba, Dodavka, Odber, "
                            "TechnologickaSpotreba, dVystav, VykupniCena) VALUES ('F%1', %2, %3, '%4', %5, %6, %7, 1, "
                            "#%1#, %8)")
                 .arg(QLatin1String(vystaveno))
                 .arg(mesic)
                 .arg(rok)
                 .arg(QLatin1String(kod), QLatin1String(v), QLatin1String(d), QLatin1String(o), QLatin1String(cena)));
    }
    // Production of 2011 to 2013; the rows go in out of order.
    void data()
    {
        vyrobny();
        // Q1 has months before, in and after the first half of 2012 but none for April and May;
        // the period tests depend on these gaps.
        vyroba("Q1", 12, 2011, "500", "400", "10", "1");
        vyroba("Q1", 3, 2012, "1500", "1300", "20", "2");
        vyroba("Q1", 1, 2012, "1000", "800", "50", "5");
        vyroba("Q1", 7, 2012, "2500", "2100", "5", "3");
        vyroba("Q1", 6, 2012, "2000", "1700", "0", "7");
        vyroba("Q1", 2, 2012, "1200.25", "900.25", "40", "6");
        vyroba("Q1", 1, 2013, "800", "700", "30", "4");
        vyroba("Q2", 1, 2012, "999", "999", "9", "9");
        // Q1's invoices cover several months: no month of their own.
        faktura("Q1", 0, 0, "2011-12-31", "100", "80", "1", "5");
        // The issue dates sit on the edges: 1 January and 30 June are the first and last day of
        // the half-year, 31 December and 1 July lie one day outside.
        faktura("Q1", 0, 0, "2012-06-30", "3000.5", "2500.25", "12.5", "6.5");
        faktura("Q1", 0, 0, "2012-01-01", "1000", "800", "50", "6");
        // The one Q1 invoice here with a month: issued in April for March, so the two ways of
        // dating it give different answers.
        faktura("Q1", 3, 2012, "2012-04-05", "10", "10", "0", "6");
        faktura("Q1", 0, 0, "2012-07-01", "7", "7", "7", "7");
        // M1's invoices are monthly; their issue dates lie in the month after.
        faktura("M1", 12, 2011, "2012-01-10", "300", "290", "20", "2.5");
        faktura("M1", 1, 2012, "2012-02-10", "400", "380", "30", "2.5");
        faktura("M1", 6, 2012, "2012-07-10", "600", "590", "10", "2.5");
        faktura("M1", 7, 2012, "2012-08-10", "700", "690", "10", "2.5");
    }

    // The dialog answered with the plant, the period and the price typed, and confirmed.
    void zadat(const QString &kod, const TObdobi &obdobi, const char *cena = nullptr)
    {
        // Everything is captured by value because the answer runs after zadat has returned; cena
        // must therefore point to text that still exists then, such as a literal. Null leaves the
        // dialog's price as it is. The reference cast throws if another dialog opens in this
        // place.
        dialogs->push(ScriptedAnswer::Do([=](QDialog &d) {
            auto &f = dynamic_cast<TfPvrInfoParam &>(d);
            f.elsVyrobna->SetKeyValue(Variant(kod));
            f.SetObdobi(obdobi);
            if (cena) f.edCenaSpotreba->setText(QString::fromLatin1(cena));
            f.BtnOK->click();
        }));
    }
    // The result list seen, then closed.
    void vysledek(std::function<void(TfInfoResultsPvr &)> look)
    {
        dialogs->push(ScriptedAnswer::Do([look](QDialog &d) {
            look(dynamic_cast<TfInfoResultsPvr &>(d));
            d.close();
        }));
    }
    // The rows of the result, the named columns separated by "|".
    static QStringList radky(TfInfoResults &r, std::initializer_list<const char *> pole)
    {
        DataSet &t = *r.AdoMd();
        QStringList out;
        // Takes the rows by index in the order the dataset gives them, so the comparisons check
        // the order as well as the values.
        for (int i = 0; i < t.RecordCount(); ++i) {
            QStringList c;
            for (const char *p : pole) {
                Field *f = t.FieldByName(QLatin1String(p));
                c << text(*f, t.RowValue(i, f));
            }
            out << c.join(QLatin1Char('|'));
        }
        return out;
    }
    static QString soucet(TfInfoResults &r, const char *pole)
    {
        const int col = r.DBGridEh1->FindColumn(QLatin1String(pole));
        // The footer as displayed, less its thousands separators: "5 700" gives "5700", while a
        // decimal comma stays.
        return r.DBGridEh1->FooterText(col).remove(QChar(0xA0)).remove(QLatin1Char(' '));
    }
    static bool viditelny(TfInfoResults &r, const char *pole)
    {
        return r.AdoMd()->FieldByName(QLatin1String(pole))->Visible();
    }
};

// Both ends belong to the period: invoices issued on exactly these days are expected in the profit
// test.
const TObdobi Pololeti2012 = ObdobiJine(EncodeDate(2012, 1, 1), EncodeDate(2012, 6, 30));

} // namespace

// SpotrebaVlastni is Vyroba less Dodavka, and SpotrebaCelkem adds Odber: January gives 1000 − 800
// = 200 and 200 + 50 = 250. March is inserted before January, so the expected order is not that of
// the inserts.
TEST_F(Hodnoceni, ProductionOfAQuarterlyPlantTakesTheMonthsOfThePeriodInOrder)
{
    data();
    QStringList rows;
    zadat(QStringLiteral("Q1"), Pololeti2012);
    vysledek([&](TfInfoResultsPvr &r) {
        EXPECT_EQ(r.objectName(), QStringLiteral("InfoResult_THodnoceniVyroby"));
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Výsledky analýzy - Hodnocení výroby"));
        EXPECT_EQ(r.labDetailPopisu->text(), QStringLiteral("Období: ") + ObdobiCaption(Pololeti2012));
        rows = radky(r, {"_MesicRokStr", "Vyroba", "Dodavka", "Odber", "SpotrebaVlastni", "SpotrebaCelkem"});
        // The plant has the green bonus: its consumption shows.
        EXPECT_TRUE(viditelny(r, "SpotrebaVlastni"));
        EXPECT_TRUE(viditelny(r, "SpotrebaCelkem"));
        EXPECT_FALSE(viditelny(r, "TechnologickaSpotreba")) << "the settings do not ask for it";
        // The production footers show whole numbers: 1000 + 1200.25 + 1500 + 2000 = 5700.25
        // appears as 5700. The total consumption is 250 + 340 + 220 + 300 = 1110.
        EXPECT_EQ(soucet(r, "Vyroba"), QStringLiteral("5700"));
        EXPECT_EQ(soucet(r, "Dodavka"), QStringLiteral("4700"));
        EXPECT_EQ(soucet(r, "Odber"), QStringLiteral("110"));
        EXPECT_EQ(soucet(r, "SpotrebaCelkem"), QStringLiteral("1110"));
        r.resize(1000, 460);
        SaveScreenshot(r, "hodnoceni_vyroby");
    });
    TInfoFunkceBase::Run<THodnoceniVyroby>();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    // December 2011 and July 2012 lie outside; Q2's January is another plant's.
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("2012/01|1000.00|800.00|50.00|200.00|250.00"),
                        QStringLiteral("2012/02|1200.25|900.25|40.00|300.00|340.00"),
                        QStringLiteral("2012/03|1500.00|1300.00|20.00|200.00|220.00"),
                        QStringLiteral("2012/06|2000.00|1700.00|0.00|300.00|300.00"),
                    }));
}

// A month counts whole as soon as the period touches it: 31 July 2012 to 1 January 2013 takes July
// and January, 2500 + 800 = 3300. A period without production still opens the result, with no rows
// and a footer of 0.
TEST_F(Hodnoceni, PeriodBoundariesAndEmptyPeriods)
{
    data();
    struct Case {
        const char *nazev;
        TObdobi obdobi;
        QStringList obdobiRadku;
        const char *vyroba;
    } cases[] = {
        {"one month at the year's end", ObdobiMesic(12, 2011), {QStringLiteral("2011/12")}, "500"},
        {"a whole year", ObdobiRok(2012),
         {QStringLiteral("2012/01"), QStringLiteral("2012/02"), QStringLiteral("2012/03"), QStringLiteral("2012/06"),
          QStringLiteral("2012/07")},
         "8200"},
        {"across the year's turn", ObdobiJine(EncodeDate(2012, 7, 31), EncodeDate(2013, 1, 1)),
         {QStringLiteral("2012/07"), QStringLiteral("2013/01")}, "3300"},
        {"a year without production", ObdobiRok(2010), {}, "0"},
        {"a month between productions", ObdobiMesic(4, 2012), {}, "0"},
        {"everything", ObdobiVse(),
         {QStringLiteral("2011/12"), QStringLiteral("2012/01"), QStringLiteral("2012/02"), QStringLiteral("2012/03"),
          QStringLiteral("2012/06"), QStringLiteral("2012/07"), QStringLiteral("2013/01")},
         "9500"},
    };
    for (const Case &c : cases) {
        QStringList rows;
        QString sum;
        zadat(QStringLiteral("Q1"), c.obdobi);
        vysledek([&](TfInfoResultsPvr &r) {
            rows = radky(r, {"_MesicRokStr"});
            sum = soucet(r, "Vyroba");
        });
        TInfoFunkceBase::Run<THodnoceniVyroby>();
        EXPECT_EQ(rows, c.obdobiRadku) << c.nazev;
        EXPECT_EQ(sum, QLatin1String(c.vyroba)) << c.nazev;
    }
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

// Each invoice is a row of its own, in order of issue. One without a month shows its issue date in
// the period column; the one of 5 April shows its month, 2012/03, and stands between 1 January and
// 30 June.
TEST_F(Hodnoceni, ProfitOfAQuarterlyPlantTakesItsInvoicesByIssueDate)
{
    data();
    QStringList rows;
    QStringList sums;
    zadat(QStringLiteral("Q1"), Pololeti2012, "4,00");
    vysledek([&](TfInfoResultsPvr &r) {
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Výsledky analýzy - Hodnocení zisku"));
        EXPECT_EQ(r.objectName(), QStringLiteral("InfoResult_THodnoceniZisku"));
        rows = radky(r, {"_MesicRokStr", "Vyroba", "Dodavka", "Odber", "VykupniCena", "Fakturovano", "Nakup",
                         "UsporaSpotreba", "FakturovanoAUspora"});
        for (const char *p : {"Fakturovano", "Nakup", "UsporaSpotreba", "FakturovanoAUspora"}) sums << soucet(r, p);
        r.resize(1200, 460);
        SaveScreenshot(r, "hodnoceni_zisku");
    });
    TInfoFunkceBase::Run<THodnoceniZisku>();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    // Price 4.00 Kč/kWh; the green bonus pays the whole production:
    //   1000 × 6 = 6000, 50 × 4 = 200, (1000 − 800) × 4 = 800, 6800;
    //   10 × 6 = 60, 0, 0, 60;
    //   3000.5 × 6.5 = 19503.25, 12.5 × 4 = 50, 500.25 × 4 = 2001, 21504.25.
    // The invoices of 31.12.2011 and 1.7.2012 lie outside the half-year.
    EXPECT_EQ(rows, (QStringList{
                        DateToStr(EncodeDate(2012, 1, 1)) +
                            QStringLiteral("|1000.00|800.00|50.00|6.00|6000.00|200.00|800.00|6800.00"),
                        QStringLiteral("2012/03|10.00|10.00|0.00|6.00|60.00|0.00|0.00|60.00"),
                        DateToStr(EncodeDate(2012, 6, 30)) +
                            QStringLiteral("|3000.50|2500.25|12.50|6.50|19503.25|50.00|2001.00|21504.25"),
                    }));
    // Footers carry a decimal comma, unlike text(). 6000 + 60 + 19503.25 = 25563.25, 200 + 0 + 50
    // = 250, 800 + 0 + 2001 = 2801; the last column is the first plus the third, 28364.25, so the
    // purchase is not deducted.
    EXPECT_EQ(sums, (QStringList{QStringLiteral("25563,25"), QStringLiteral("250,00"), QStringLiteral("2801,00"),
                                 QStringLiteral("28364,25")}));
    // The typed price stays in the shared parameters, where the next dialog finds it.
    EXPECT_EQ(InfoParamsPvr().CenaSpotreba, Currency(4));
}

TEST_F(Hodnoceni, ProfitOfAMonthlyPlantTakesItsInvoicesByMonth)
{
    data();
    QStringList rows;
    zadat(QStringLiteral("M1"), Pololeti2012, "3,5");
    vysledek([&](TfInfoResultsPvr &r) {
        rows = radky(r, {"_MesicRokStr", "Fakturovano", "Nakup", "UsporaSpotreba", "FakturovanoAUspora"});
        // The consumption columns are hidden without the bonus, yet the saving is still worked
        // out: (400 − 380) × 3.5 = 70.
        EXPECT_FALSE(viditelny(r, "SpotrebaVlastni")) << "no green bonus";
        EXPECT_FALSE(viditelny(r, "SpotrebaCelkem"));
    });
    TInfoFunkceBase::Run<THodnoceniZisku>();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    // December 2011 was issued in January and June 2012 in July: the month counts, not the issue date.
    // Without the green bonus only the supply is paid: 380 × 2.5 = 950, 30 × 3.5 = 105, 20 × 3.5 = 70;
    // 590 × 2.5 = 1475, 10 × 3.5 = 35, 10 × 3.5 = 35.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("2012/01|950.00|105.00|70.00|1020.00"),
                                 QStringLiteral("2012/06|1475.00|35.00|35.00|1510.00")}));
}

// The invoices count the purchase price on the supply less the transformation
// loss stored on the invoice (whole kWh, ties to even); so does the evaluation.
TEST_F(Hodnoceni, InvoicedSupplyLeavesOutTheStoredTransformationLoss)
{
    // faktura stores no loss, so M1's invoices from data() serve as the comparison: January stays
    // at 950, and its saving of 20 × 4 = 80 gives 1030.
    data();
    // M1 (no green bonus): 1000 kWh supplied, 2 % loss = 20 kWh.
    faktura("M1", 2, 2012, "2012-03-10", "1100", "1000", "0", "2.5");
    // Q1 (green bonus): 1200 kWh produced, 100 supplied, 2.5 % loss = 2.5, to even 2 kWh.
    faktura("Q1", 0, 0, "2012-05-15", "1200", "100", "0", "6");
    exec(QStringLiteral("UPDATE Fak SET TransformacniZtrata = 2 WHERE Cislo = 'F2012-03-10'"));
    // The loss is a percentage of the supply even where the bonus pays the production. Rounding
    // 2.5 up to 3 would give 1197 × 6 = 7182 instead of 7188, so this case tells the two roundings
    // apart.
    exec(QStringLiteral("UPDATE Fak SET TransformacniZtrata = 2.5 WHERE Cislo = 'F2012-05-15'"));
    QStringList mesicni, zelene;
    zadat(QStringLiteral("M1"), Pololeti2012, "4,00");
    vysledek([&](TfInfoResultsPvr &r) { mesicni = radky(r, {"_MesicRokStr", "Fakturovano", "FakturovanoAUspora"}); });
    TInfoFunkceBase::Run<THodnoceniZisku>();
    zadat(QStringLiteral("Q1"), ObdobiJine(EncodeDate(2012, 5, 1), EncodeDate(2012, 5, 31)), "4,00");
    vysledek([&](TfInfoResultsPvr &r) { zelene = radky(r, {"Fakturovano", "UsporaSpotreba", "FakturovanoAUspora"}); });
    TInfoFunkceBase::Run<THodnoceniZisku>();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    // (1000 − 20) × 2.5 = 2450; own use (1100 − 1000) × 4 = 400.
    EXPECT_EQ(mesicni, (QStringList{QStringLiteral("2012/01|950.00|1030.00"), QStringLiteral("2012/02|2450.00|2850.00"),
                                    QStringLiteral("2012/06|1475.00|1515.00")}));
    // (1200 − 2) × 6 = 7188; own use (1200 − 100) × 4 = 4400.
    EXPECT_EQ(zelene, (QStringList{QStringLiteral("7188.00|4400.00|11588.00")}));
}

// The record opened depends on where the row came from: M1 has no rows in Vyroba, so its
// production rows 400 and 600 come from invoices and open an invoice, while Q1's production row
// opens the production record.
TEST_F(Hodnoceni, ARowOpensTheRecordBehindIt)
{
    data();
    struct Case {
        bool zisk;
        const char *kod;
        TObdobi obdobi;
        QStringList radky; // period and production
        const char *formular, *cislo; // of the last row
    } cases[] = {
        // A monthly-billed plant's production is its invoices.
        {false, "M1", Pololeti2012, {QStringLiteral("2012/01|400.00"), QStringLiteral("2012/06|600.00")},
         "TfFakVydEdit", "F2012-07-10"},
        {false, "Q1", ObdobiMesic(3, 2012), {QStringLiteral("2012/03|1500.00")}, "TfVyrobaEdit", "V32012"},
        // Issued in April for March: the issue date counts.
        {true, "Q1", ObdobiMesic(4, 2012), {QStringLiteral("2012/03|10.00")}, "TfFakVydEdit", "F2012-04-05"},
    };
    for (const Case &c : cases) {
        QStringList rows;
        // Fresh in each pass, so a form that never opens leaves them empty and the comparison
        // fails.
        QString formular, cislo;
        zadat(QLatin1String(c.kod), c.obdobi);
        vysledek([&](TfInfoResultsPvr &r) {
            rows = radky(r, {"_MesicRokStr", "Vyroba"});
            // The button opens the record of the current row, so the cursor is put on the last row
            // first.
            r.AdoMd()->Last();
            // Queued while the result is open and before the click below: the click opens the edit
            // form, which takes this answer before the result is closed.
            dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
                auto &f = dynamic_cast<TfFormUrEdit &>(d);
                // Any form other than these two gives "?", which matches no case.
                formular = dynamic_cast<TfFakVydEdit *>(&f) ? QStringLiteral("TfFakVydEdit")
                           : dynamic_cast<TfVyrobaEdit *>(&f) ? QStringLiteral("TfVyrobaEdit")
                                                              : QStringLiteral("?");
                cislo = f.Master()->FieldByName(QStringLiteral("Cislo"))->AsString();
                d.close();
            }));
            r.btnOtevrit->click();
        });
        if (c.zisk)
            TInfoFunkceBase::Run<THodnoceniZisku>();
        else
            TInfoFunkceBase::Run<THodnoceniVyroby>();
        EXPECT_EQ(rows, c.radky) << c.kod;
        EXPECT_EQ(formular, QLatin1String(c.formular)) << c.kod;
        EXPECT_EQ(cislo, QLatin1String(c.cislo)) << c.kod;
    }
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

// The counterpart of the first test, which finds this column hidden while the settings do not ask
// for it. Q2 has a single production row and no bonus, so SpotrebaVlastni stays hidden here.
TEST_F(Hodnoceni, TechnologicalConsumptionShowsWhenTheSettingsAskForIt)
{
    data();
    MemTable &lokal = *PvrModul()->mdParSys_Lokal;
    lokal.Edit();
    lokal.FieldByName(QStringLiteral("ZapisVyuc_DotazTechSpotreba"))->SetAsBoolean(true);
    lokal.Post();
    QStringList rows;
    zadat(QStringLiteral("Q2"), Pololeti2012);
    vysledek([&](TfInfoResultsPvr &r) {
        EXPECT_TRUE(viditelny(r, "TechnologickaSpotreba"));
        EXPECT_FALSE(viditelny(r, "SpotrebaVlastni"));
        rows = radky(r, {"_MesicRokStr", "TechnologickaSpotreba"});
    });
    TInfoFunkceBase::Run<THodnoceniVyroby>();
    EXPECT_EQ(rows, QStringList{QStringLiteral("2012/01|9.00")});
}

// Two different evaluations share one set of parameters: the choice confirmed in the profit dialog
// is what the production dialog then starts with.
TEST_F(Hodnoceni, TheDialogStartsWithTheFirstPlantAndTheNextRunWithTheLastChoice)
{
    data();
    QStringList seen;
    auto dialog = [&](const char *cena) {
        dialogs->push(ScriptedAnswer::Do([&seen, cena](QDialog &d) {
            auto &f = dynamic_cast<TfPvrInfoParam &>(d);
            // Noted before anything is changed, so it is what the dialog opened with. isHidden
            // tells whether the panel itself was hidden.
            seen << f.KodVyrobny() + QLatin1Char('|') + f.edObdobi->text() + QLatin1Char('|') +
                        (f.panelCenaSpotreba->isHidden() ? QStringLiteral("-") : f.edCenaSpotreba->text());
            if (!cena) {
                f.BtnZrusit->click();
                return;
            }
            f.elsVyrobna->SetKeyValue(Variant(QStringLiteral("Q2")));
            f.SetObdobi(ObdobiRok(2012));
            f.edCenaSpotreba->setText(QString::fromLatin1(cena));
            SaveScreenshot(f, "hodnoceni_parametry");
            f.BtnOK->click();
        }));
    };
    dialog("5,25");
    vysledek([](TfInfoResultsPvr &r) {
        QString filtr;
        r.GetFiltrText(filtr);
        EXPECT_EQ(filtr, ObdobiCaption(ObdobiRok(2012)) + QStringLiteral(" + Výrobna: Q2"));
        EXPECT_EQ(r.FInfoParams.KodVyrobny, QStringLiteral("Q2"));
    });
    TInfoFunkceBase::Run<THodnoceniZisku>();
    dialog(nullptr);
    TInfoFunkceBase::Run<THodnoceniVyroby>();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    // The plants in code order: M1 first; the price shows only for the profit.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("M1|") + ObdobiCaption(ObdobiVse()) + QStringLiteral("|4,00"),
                                 QStringLiteral("Q2|") + ObdobiCaption(ObdobiRok(2012)) + QStringLiteral("|-")}));
    // Two for the first run, parameters and result, and one for the cancelled dialog.
    EXPECT_EQ(dialogs->requests().size(), 3) << "a cancelled dialog shows no result";
}

// Without data() there are no plants, so the code stays empty. The click on OK raises a message
// inside the first answer; the second answer, queued before Run, closes it, and the dialog is then
// still open to be cancelled.
TEST_F(Hodnoceni, WithoutAPlantTheDialogRefusesOk)
{
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &f = dynamic_cast<TfPvrInfoParam &>(d);
        EXPECT_EQ(f.KodVyrobny(), QString());
        f.BtnOK->click();
        EXPECT_FALSE(f.Res());
        f.BtnZrusit->click();
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    TInfoFunkceBase::Run<THodnoceniVyroby>();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    ASSERT_EQ(dialogs->requests().size(), 2);
    EXPECT_EQ(dialogs->requests()[1].text, QStringLiteral("Zadejte kód výrobny."));
}

// Dialogs nest here: the result stays open while its chart button opens the settings and then the
// chart, whose answers are queued just before the click.
TEST_F(Hodnoceni, TheChartDrawsTheMonths)
{
    data();
    QStringList kategorie;
    QStringList nabidka, predvybrane;
    zadat(QStringLiteral("Q1"), Pololeti2012);
    vysledek([&](TfInfoResultsPvr &r) {
        ASSERT_TRUE(r.btnGraf->isEnabled());
        EXPECT_FALSE(r.btnRozepsat->isEnabled()) << "no breakdown";
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            // The settings panel belongs to the chart form but is shown inside the dialog, so the
            // form is found among the top-level windows by asking whose panel lies within it.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *g = dynamic_cast<TfInfoCharts *>(w); g && d.isAncestorOf(g->panelNastaveni)) {
                    // The evaluation's default columns come ticked; the dialog shows them whole.
                    for (int i = 0; i < g->clbSloupce->count(); ++i) {
                        nabidka << g->clbSloupce->item(i)->text();
                        if (g->clbSloupce->item(i)->checkState() == Qt::Checked)
                            predvybrane << g->clbSloupce->item(i)->text();
                    }
                    EXPECT_GE(d.width(), g->panelNastaveni->layout()->totalSizeHint().width());
                    EXPECT_GE(d.height(), g->panelNastaveni->layout()->totalSizeHint().height());
                }
            SaveScreenshot(d, "hodnoceni_graf_nastaveni");
            d.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
        }));
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            auto &g = dynamic_cast<TfInfoCharts &>(d);
            kategorie = g.DBChart1->pageCategories();
            g.resize(900, 560);
            SaveScreenshot(g, "hodnoceni_graf");
            g.btnZavrit->click();
        }));
        r.btnGraf->click();
    });
    TInfoFunkceBase::Run<THodnoceniVyroby>();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    // The months by name, as the user reads them on the axis.
    EXPECT_EQ(kategorie, (QStringList{vyuctovani::qs("leden 2012"), vyuctovani::qs("únor 2012"), vyuctovani::qs("březen 2012"), vyuctovani::qs("červen 2012")}));
    EXPECT_EQ(predvybrane, (QStringList{vyuctovani::qs("Svorková výroba - [kWh]"),
                                        vyuctovani::qs("Dodávka elektřiny - [kWh]"),
                                        vyuctovani::qs("Odběr elektřiny - [kWh]")}));
    // The joined text is searched, so no offered caption may even contain these words; month and
    // year are not columns to draw.
    EXPECT_FALSE(nabidka.join(QLatin1Char(',')).contains(QStringLiteral("Měsíc")));
    EXPECT_FALSE(nabidka.join(QLatin1Char(',')).contains(QStringLiteral("Rok")));
}

// The price panel tells the two evaluations apart: entry 10 opens the dialog without it, entry 11
// with it. Cancelling both means no result opens, hence two requests.
TEST_F(Hodnoceni, TheMainWindowStartsBothEvaluations)
{
    vyrobny();
    TfHlavniPvr w;
    w.FormCreate();
    w.Init();
    // With an empty function here no dialog of its own can come up and take an answer meant for
    // the parameters.
    w.PrvniSpusteniWizard = [] {};
    struct Case {
        int idEvidence;
        bool cena;
    } cases[] = {{10, false}, {11, true}};
    for (const Case &c : cases) {
        // Starts as the opposite of what is expected, so the comparison fails if the dialog never
        // opens.
        bool cenaVidet = !c.cena;
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            auto &f = dynamic_cast<TfPvrInfoParam &>(d);
            cenaVidet = !f.panelCenaSpotreba->isHidden();
            f.BtnZrusit->click();
        }));
        w.OpenEvidence(w.FindStromIdEvidence(w.jvStrom, c.idEvidence, QString(), tnEvidence));
        EXPECT_EQ(cenaVidet, c.cena) << c.idEvidence;
    }
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    EXPECT_EQ(dialogs->requests().size(), 2);
}

// Works on the form alone, without Run or data(). The form is created by hand, serves both cases
// and is released with FreeSezn at the end.
TEST_F(Hodnoceni, TheRestrictionNamesThePeriodUnlessItIsEverything)
{
    TfInfoResultsPvr *r = TfInfoResultsPvrClass::Instance().CreateForm(nullptr);
    r->FInfoParams.KodVyrobny = QStringLiteral("Q1");
    const struct {
        TObdobi obdobi;
        QString text;
    } cases[] = {
        {ObdobiVse(), QStringLiteral("Výrobna: Q1")},
        {ObdobiRok(2012), ObdobiCaption(ObdobiRok(2012)) + QStringLiteral(" + Výrobna: Q1")},
    };
    for (const auto &c : cases) {
        r->FInfoParams.Obdobi = c.obdobi;
        QString text;
        r->GetFiltrText(text);
        EXPECT_EQ(text, c.text);
    }
    FreeSezn(r);
}

// The column holds text of two shapes, full dates and year/month, yet must sort by the date behind
// it, newest first. "2012/03" is the invoice of 5 April and falls between 30 June and 1 January.
TEST_F(Hodnoceni, ThePeriodColumnSortsByDate)
{
    data();
    QStringList obdobi;
    zadat(QStringLiteral("Q1"), ObdobiVse());
    vysledek([&](TfInfoResultsPvr &r) {
        r.Sort()->AddFiledName(QStringLiteral("_MesicRokStr"), true, -1, true);
        r.ApplySort();
        DataSet &t = *r.AdoMd();
        for (t.First(); !t.Eof(); t.Next()) obdobi << t.FieldByName(QStringLiteral("_MesicRokStr"))->AsString();
    });
    TInfoFunkceBase::Run<THodnoceniZisku>();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    // By text, 31.12.2011 would come first.
    EXPECT_EQ(obdobi, (QStringList{DateToStr(EncodeDate(2012, 7, 1)), DateToStr(EncodeDate(2012, 6, 30)),
                                   QStringLiteral("2012/03"), DateToStr(EncodeDate(2012, 1, 1)),
                                   DateToStr(EncodeDate(2011, 12, 31))}));
}
