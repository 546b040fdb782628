/*
 * Runs the billing wizard from meter readings to stored invoices and production records. Each test
 * first queues its script: pruvodce for the wizard's pages, then editor or a pushed answer for the
 * windows that follow. TfZapisVyuctovani::Open then plays it, with false leading to an invoice and
 * true to a production record. Results are read back from the tables by SQL, and the prints
 * offered at the end from nabidky. Months within a test build on the ones saved before them, so
 * the order of the loops and cases matters.
 */
#include "VyuctovaniFixture.h"

#include "PvrSettingsFile.h"
#include "LocalTestServer.h"
#include "Screenshot.h"

#include <QTest>

using namespace vyuctovani;

namespace {

struct Vyuctovani : VyuctovaniFixture {
    void SetUp() override
    {
        VyuctovaniFixture::SetUp();
        ulozDistributora(14);
        // The expected amounts of the invoices include VAT, so the supplier has to be a VAT payer.
        platceDPH(true);
    }
};

// The maker's web server named in the product's settings.
struct VyuctovaniCenaEru : Vyuctovani {
    void server(const QString &adresa) { WritePvrSettings({{"WebServer", adresa}}); }
};

TEST_F(Vyuctovani, MonthlyPlantInvoicesAYearFromMeterReadings)
{
    // Both kinds of plant are stored, so the wizard has to bill the one named in the script and
    // leave Q1 alone.
    ulozVyrobnu(M1);
    ulozVyrobnu(Q1);
    // Production p = 1000 + 37m, supply d = 900 + 31m; loss round(2 % of d);
    // the lines 3.50 × (d − loss) and 0.025 × (d − loss) each to the haler
    // (ties to even), base their sum, VAT 21 % of it to the haler, paid to 0.50.
    struct Ocekavano {
        const char *zaklad, *dph, *celkem, *kUhrade;
    };
    // January: d = 931, loss round(18.62) = 19, leaving 912; 3192 + 22.80 = 3214.80, VAT 675.108
    // becomes 675.11, total 3889.91, paid 3890. The ties show in February, where 0.025 × 943 =
    // 23.575 goes up to 23.58, and in March, where 0.025 × 973 = 24.325 goes down to 24.32.
    const Ocekavano ocekavano[12] = {
        {"3214.8", "675.11", "3889.91", "3890"},    {"3324.08", "698.06", "4022.14", "4022"},
        {"3429.82", "720.26", "4150.08", "4150"},   {"3539.1", "743.21", "4282.31", "4282.5"},
        {"3644.85", "765.42", "4410.27", "4410.5"}, {"3750.6", "787.63", "4538.23", "4538"},
        {"3859.88", "810.57", "4670.45", "4670.5"}, {"3965.62", "832.78", "4798.4", "4798.5"},
        {"4071.38", "854.99", "4926.37", "4926.5"}, {"4180.65", "877.94", "5058.59", "5058.5"},
        {"4286.4", "900.14", "5186.54", "5186.5"},  {"4395.68", "923.09", "5318.77", "5319"},
    };
    // The meters start from the plant's initial states, while the cumulative production of the
    // year starts from zero.
    int stavVyroba = M1.pocVyroba, stavDodavka = M1.pocDodavka, stavOdber = M1.pocOdber, kumul = 0;
    for (int m = 1; m <= 12; ++m) {
        const int p = 1000 + 37 * m, d = 900 + 31 * m, o = 10 + m;
        // The wizard is given meter states, not monthly amounts, so the states add up over the
        // year and the form must find the difference. In February it should show 1074 for the
        // month and 1037 + 1074 = 2111 cumulatively.
        stavVyroba += p;
        stavDodavka += d;
        stavOdber += o;
        kumul += p;
        pruvodce(QStringLiteral("M1"), m, 2025,
                 {{kuVyroba, Currency(stavVyroba)}, {kuDodavka, Currency(stavDodavka)}, {kuOdber, Currency(stavOdber)}});
        // These checks are only queued here and run inside Open, once the wizard has handed its
        // values to the invoice form.
        editor<TfFakVydEdit>([=](TfFakVydEdit &f) {
            EXPECT_EQ(f.TypFaktury(), tfMesicni);
            EXPECT_TRUE(f.gbObdobi->isVisibleTo(&f));
            EXPECT_EQ(hodnota(f, "Vyroba"), Currency(p)) << m;
            EXPECT_EQ(hodnota(f, "Dodavka"), Currency(d)) << m;
            EXPECT_EQ(hodnota(f, "Odber"), Currency(o)) << m;
            EXPECT_EQ(hodnota(f, "VyrobaKumul"), Currency(kumul)) << m;
            EXPECT_EQ(f.Master()->FieldByName(QStringLiteral("KS"))->AsString(), QStringLiteral("0558"));
            if (m == 1) SaveScreenshot(f, "faktura_mesicni");
            // Pads the month to four digits, for example 20250001; the same text is rebuilt below
            // to find the invoice's expected number.
            zadej(f, "cislo", Variant(QStringLiteral("2025%1").arg(m, 4, 10, QLatin1Char('0'))));
        });
        // Fatal on failure, because next month's differences depend on this month having been
        // saved.
        ASSERT_TRUE(TfZapisVyuctovani::Open(false)) << otazky();
        // An answer left in the queue means that an expected window never appeared.
        ASSERT_TRUE(dialogs->allAnswered()) << m << otazky();
    }

    // Ordered by month, so that row m − 1 belongs to month m; each row is one text with its
    // columns separated by a bar.
    const QStringList faktury = rows(QStringLiteral(
        "select cislo, mesic, rok, VS, CenaBDz, CenaDPHz, CenaSD, CenaKUhrade, ZbyvaUhradit from Fak order by mesic"));
    ASSERT_EQ(faktury.size(), 12);
    for (int m = 1; m <= 12; ++m) {
        const Ocekavano &o = ocekavano[m - 1];
        const QString cislo = QStringLiteral("2025%1").arg(m, 4, 10, QLatin1Char('0'));
        QStringList c = faktury[m - 1].split(QLatin1Char('|'));
        EXPECT_EQ(c[0], cislo);
        EXPECT_EQ(c[1].toInt(), m);
        EXPECT_EQ(c[3], cislo) << "variable symbol from the number";
        // The amounts may come back with a decimal comma; it is turned into a point before cur
        // parses them.
        EXPECT_EQ(cur(c[4].replace(',', '.').toLatin1()), cur(o.zaklad)) << m;
        EXPECT_EQ(cur(c[5].replace(',', '.').toLatin1()), cur(o.dph)) << m;
        EXPECT_EQ(cur(c[6].replace(',', '.').toLatin1()), cur(o.celkem)) << m;
        EXPECT_EQ(cur(c[7].replace(',', '.').toLatin1()), cur(o.kUhrade)) << m;
        EXPECT_EQ(cur(c[8].replace(',', '.').toLatin1()), cur(o.kUhrade)) << "unpaid: all left to pay";
    }
    // Every saved invoice offered its own print, and the quarterly report only at a quarter's end.
    ASSERT_EQ(nabidky.size(), 12u);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_TRUE(nabidky[m - 1].faktura);
        // True for months 3, 6, 9 and 12 only.
        EXPECT_EQ(nabidky[m - 1].ctvrtletni, m % 3 == 0) << m;
    }
}

TEST_F(Vyuctovani, EscClosesTheEndOfBillingPrints)
{
    ulozVyrobnu(M1);
    // Esc on the invoice's print button, and after the next bill in its copies.
    for (int m = 1; m <= 2; ++m) {
        // States are counted from the plant's start, so the second reading lies 1000, 900 and 10
        // above the first.
        pruvodce(QStringLiteral("M1"), m, 2025,
                 {{kuVyroba, Currency(M1.pocVyroba + 1000 * m)}, {kuDodavka, Currency(M1.pocDodavka + 900 * m)},
                  {kuOdber, Currency(M1.pocOdber + 10 * m)}});
        // The steps after the wizard are queued one by one here, since the test needs its own
        // script for the closing print window. The cast to a reference throws if some other dialog
        // turns up in this place.
        dialogs->push(ScriptedAnswer::Do([m](QDialog &d) {
            auto &f = dynamic_cast<TfFakVydEdit &>(d);
            zadej(f, "cislo", Variant(QStringLiteral("E%1").arg(m)));
            f.btnSave->click();
        }));
        dialogs->push(ScriptedAnswer::Press(0));
        // Declared outside the script because the window is gone by the time its title is
        // compared.
        QString titulek;
        dialogs->push(ScriptedAnswer::Do([m, &titulek](QDialog &d) {
            auto &u = dynamic_cast<TfUkonceniVyroby &>(d);
            titulek = u.windowTitle();
            // Two different focus targets: a button, and an input field, which could keep the key
            // for itself instead of letting the window close.
            QWidget *w = m == 1 ? static_cast<QWidget *>(u.frmBtnTiskFak->btnTisk) : u.frmBtnTiskFak->editPocet;
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Escape);
        }));
        ASSERT_TRUE(TfZapisVyuctovani::Open(false)) << otazky();
        EXPECT_TRUE(dialogs->allAnswered()) << m << otazky();
        EXPECT_EQ(titulek, qs("Ukončení vyúčtování - Tisk"));
    }
    // Esc gives up only the printing; both invoices are already stored.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Fak")).toInt(), 2);
}

TEST_F(Vyuctovani, QuarterlyPlantProductionAndQuarterInvoices)
{
    ulozVyrobnu(M1);
    ulozVyrobnu(Q1);
    // Production p = 2000 + 10m, supply 1800 + 10m; a quarter's invoice sums its months.
    struct Ctvrtleti {
        int vyroba, dodavka, vyrobaKumul, dodavkaKumul;
        const char *zaklad, *dph, *kUhrade;
    };
    // First quarter: production 2010 + 2020 + 2030 = 6060 and supply 1810 + 1820 + 1830 = 5460.
    // The base is 2.80 × 5460 = 15288, VAT 3210.48, and the total 18498.48 is paid as 18498.50.
    // The cumulative columns add up the quarters: 6060 + 6150 = 12210 in the second.
    const Ctvrtleti ctvrtleti[4] = {
        {6060, 5460, 6060, 5460, "15288", "3210.48", "18498.5"},
        {6150, 5550, 12210, 11010, "15540", "3263.4", "18803.5"},
        {6240, 5640, 18450, 16650, "15792", "3316.32", "19108.5"},
        {6330, 5730, 24780, 22380, "16044", "3369.24", "19413"},
    };
    int stavVyroba = Q1.pocVyroba, stavDodavka = Q1.pocDodavka, kumul = 0;
    for (int m = 1; m <= 12; ++m) {
        const int p = 2000 + 10 * m, d = 1800 + 10 * m;
        stavVyroba += p;
        stavDodavka += d;
        kumul += p;
        // Only Q1 is not billed monthly: the plant phase is skipped.
        pruvodce(QString(), m, 2025, {{kuVyroba, Currency(stavVyroba)}, {kuDodavka, Currency(stavDodavka)}});
        editor<TfVyrobaEdit>([=](TfVyrobaEdit &f) {
            EXPECT_EQ(f.Master()->FieldByName(QStringLiteral("KodVyrobny"))->AsString(), QStringLiteral("Q1"));
            EXPECT_EQ(hodnota(f, "Vyroba"), Currency(p)) << m;
            EXPECT_EQ(hodnota(f, "VyrobaKumul"), Currency(kumul)) << m;
            if (m == 1) SaveScreenshot(f, "vyroba");
        });
        ASSERT_TRUE(TfZapisVyuctovani::Open(true)) << otazky();
        ASSERT_TRUE(dialogs->allAnswered()) << m << otazky();
        // The entry added by the run just finished; the reference is used only before the next
        // Open adds another.
        const Nabidka &n = nabidky.back();
        EXPECT_FALSE(n.faktura) << "a production record has no invoice";
        EXPECT_EQ(n.ctvrtletni, m % 3 == 0) << m;

        // The rest of the loop body runs only after a quarter's last month, when its three
        // production records are stored.
        if (m % 3 != 0) continue;
        // The quarter's invoice: the wizard ends after the period, the
        // months are picked and summed.
        const Ctvrtleti &c = ctvrtleti[m / 3 - 1];
        // Filled in by the selection script with the number of months on offer. It must be 3 every
        // time: in June only April to June, as the first three months already belong to an
        // invoice.
        int nabidnuto = 0;
        pruvodce(QStringLiteral("Q1"), m, 2025);
        vyberVyroby(&nabidnuto);
        editor<TfFakVydEdit>([=](TfFakVydEdit &f) {
            EXPECT_EQ(f.TypFaktury(), tfKumulovana);
            EXPECT_TRUE(f.gbRozpis->isVisibleTo(&f));
            // The figures are sums of the picked months, so they are not open to typing.
            EXPECT_FALSE(f.frmVyroba->isEnabled());
            EXPECT_EQ(f.mdVyroba.RecordCount(), 3);
            EXPECT_EQ(hodnota(f, "Vyroba"), Currency(c.vyroba));
            EXPECT_EQ(hodnota(f, "Dodavka"), Currency(c.dodavka));
            // Equals the cumulative value of the quarter's last month, not a sum of the three
            // cumulative values.
            EXPECT_EQ(hodnota(f, "VyrobaKumul"), Currency(c.vyrobaKumul));
            EXPECT_EQ(hodnota(f, "DodavkaKumul"), Currency(c.dodavkaKumul));
            if (m == 3) SaveScreenshot(f, "faktura_ctvrtletni");
            zadej(f, "cislo", Variant(QStringLiteral("Q2025/%1").arg(m / 3)));
        });
        ASSERT_TRUE(TfZapisVyuctovani::Open(false)) << otazky();
        ASSERT_TRUE(dialogs->allAnswered()) << m << otazky();
        EXPECT_EQ(nabidnuto, 3);
        EXPECT_TRUE(nabidky.back().faktura);
        EXPECT_TRUE(nabidky.back().ctvrtletni) << "an invoice over a quarter offers the quarterly report";

        const QString cislo = QStringLiteral("Q2025/%1").arg(m / 3);
        const QStringList f = rows(QStringLiteral("select mesic, rok, Vyroba, CenaBDz, CenaDPHz, CenaKUhrade from Fak "
                                                  "where cislo='%1'")
                                       .arg(cislo));
        // The columns are indexed below, so a missing row has to stop the test here.
        ASSERT_EQ(f.size(), 1);
        QStringList v = f[0].split(QLatin1Char('|'));
        for (QString &s : v) s.replace(',', '.');
        // An invoice over several months stores 0 for both month and year; which months it covers
        // is known from the production records that carry its number.
        EXPECT_EQ(v[0].toInt(), 0);
        EXPECT_EQ(v[1].toInt(), 0);
        EXPECT_EQ(cur(v[2].toLatin1()), Currency(c.vyroba));
        EXPECT_EQ(cur(v[3].toLatin1()), cur(c.zaklad));
        EXPECT_EQ(cur(v[4].toLatin1()), cur(c.dph));
        EXPECT_EQ(cur(v[5].toLatin1()), cur(c.kUhrade));
        // For m = 6 these are months 4, 5 and 6.
        EXPECT_EQ(rows(QStringLiteral("select mesic from Vyroba where cFak='%1' order by mesic").arg(cislo)),
                  (QStringList{QString::number(m - 2), QString::number(m - 1), QString::number(m)}));
    }

    // A new number: the months follow it in the same save.
    const int id = value(QStringLiteral("select id from Fak where cislo='Q2025/2'")).toInt();
    TFormUrEditOpen args;
    args.Id = id;
    args.Style = fsHidden;
    args.Pripojeni = pripojeni;
    args.Flags = TFormUrEditFlags{faefEditMode};
    // The stored invoice is opened directly, without the wizard, to change nothing but its number.
    std::unique_ptr<TfFakVydEdit> f(TfFormUrEdit::OpenForm<TfFakVydEdit>(args));
    EXPECT_EQ(f->TypFaktury(), tfKumulovana);
    EXPECT_EQ(f->mdVyroba.RecordCount(), 3);
    zadej(*f, "cislo", Variant(QStringLiteral("Q2025/2B")));
    // Without the editor helper, the save question and the closing print window have to be queued
    // by hand.
    dialogs->push(ScriptedAnswer::Press(0));
    ukonceni();
    EXPECT_TRUE(f->DataSave(true, true));
    // Production records point to their invoice by its number, so a renamed invoice would lose its
    // months unless they were rewritten too. The check of the old number shows that none stayed
    // behind.
    EXPECT_EQ(rows(QStringLiteral("select mesic from Vyroba where cFak='Q2025/2B' order by mesic")),
              (QStringList{QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")}));
    EXPECT_TRUE(rows(QStringLiteral("select mesic from Vyroba where cFak='Q2025/2'")).isEmpty());
}

TEST_F(Vyuctovani, ReadingBelowTheStartStateIsRefused)
{
    ulozVyrobnu(Q1);
    // The ending shared by the three messages; each case adds its own first line in front.
    const QString konec = qs("Zadali jste chybný stav elektroměru, případně zkontrolujte údaje z předcházejícího "
                             "měsíce nebo počátační stav elektroměru");
    struct Case {
        TTypKumulUdaj typ;
        const char *radek;
    };
    const Case cases[] = {{kuVyroba, "<b>Výroba nemůže být záporná</b><br>"},
                          {kuDodavka, "<b>Dodávka nemůže být záporná</b><br>"},
                          {kuOdber, "<b>Odběr nemůže být záporný</b><br>"}};
    for (const Case &c : cases) {
        // All three readings start out valid, and one is then lowered by 1000, so the message has
        // to name exactly that one. For production, 50100 is 100 above the plant's start and
        // becomes 49100, which is 900 below it.
        std::map<TTypKumulUdaj, Currency> odecty{{kuVyroba, Currency(50100)}, {kuDodavka, Currency(40100)},
                                                 {kuOdber, Currency(1050)}};
        odecty[c.typ] = odecty[c.typ] - Currency(1000);
        pruvodce(QString(), 1, 2025, odecty);
        dialogs->push(ScriptedAnswer::Press(0)); // the error
        // Stays −1 if the wizard does not come back after the error, so the comparison with phase
        // 2 fails.
        int faze = -1;
        // Once the error is closed, the wizard is met again. The script notes its phase and then
        // cancels, which makes Open return false.
        dialogs->push(ScriptedAnswer::Do([&faze](QDialog &d) {
            auto &w = dynamic_cast<TfZapisVyuctovani &>(d);
            faze = w.GetFaze();
            w.btnStorno->click();
        }));
        EXPECT_FALSE(TfZapisVyuctovani::Open(true));
        EXPECT_EQ(faze, 2) << "the wizard stays on the readings";
        QStringList texty;
        // The requests pile up over the cases, so the whole list is searched. An earlier case
        // cannot satisfy the check, because each first line is different.
        for (const DialogRequest &r : dialogs->requests()) texty << r.title + r.text;
        EXPECT_TRUE(texty.join(QLatin1Char('\n')).contains(qs(c.radek) + konec)) << otazky();
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from Vyroba")).toInt(), 0);
}

TEST_F(Vyuctovani, ReadingEqualToTheStartGivesZeroAndTechnologicalUseIsNotChecked)
{
    ulozVyrobnu(Q1);
    // A reference to the module's own table, so the change turns on the question about
    // technological use for the wizard run below.
    MemTable &lokal = *PvrModul()->mdParSys_Lokal;
    lokal.Edit();
    lokal.FieldByName(QStringLiteral("ZapisVyuc_DotazTechSpotreba"))->SetAsBoolean(true);
    lokal.Post();
    // Consumption is left out altogether, and technological use is negative, which must not stop
    // the wizard.
    pruvodce(QString(), 1, 2025,
             {{kuVyroba, Currency(50100)}, {kuDodavka, Currency(40000)}, {kuTechnologickaSpotreba, Currency(-5)}});
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &f = dynamic_cast<TfVyrobaEdit &>(d);
        // Production 50100 − 50000 = 100, and supply 40000 − 40000 = 0.
        EXPECT_EQ(hodnota(f, "Vyroba"), Currency(100));
        EXPECT_EQ(hodnota(f, "Dodavka"), Currency(0)) << "equal to the start: 0, preset";
        // A zero computed from a reading has to be written as a value; the field must not stay
        // empty.
        EXPECT_TRUE(f.Master()->FieldByName(QStringLiteral("Dodavka"))->Value().isClear() == false);
        // No reading was given for consumption, so either an empty field or zero is accepted.
        EXPECT_TRUE(f.Master()->FieldByName(QStringLiteral("Odber"))->IsNull() ||
                    hodnota(f, "Odber") == Currency());
        f.close();
    }));
    dialogs->push(ScriptedAnswer::Press(1)); // do not save
    // True although the record was not saved: the result tells that the wizard was finished, not
    // that something was stored.
    EXPECT_TRUE(TfZapisVyuctovani::Open(true));
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

TEST_F(Vyuctovani, NoSuitablePlantFailsBeforeAnyWindow)
{
    struct Case {
        bool mesicni;
        bool vyroba;
        const char *chyba;
    };
    // The order counts: the first two cases need an empty plant table, and the third adds the
    // monthly plant M1, which stays stored. With M1 alone, asking for a production record still
    // finds no suitable plant.
    const Case cases[] = {{false, false, "Neexistuje žádná výrobna"},
                          {false, true, "Neexistuje výrobna s jiným než měsíčním vyúčtováním"},
                          {true, true, "Neexistuje výrobna s jiným než měsíčním vyúčtováním"}};
    for (const Case &c : cases) {
        if (c.mesicni && !value(QStringLiteral("select count(*) from Vyrobny")).toInt()) ulozVyrobnu(M1);
        try {
            // No answers are queued, because the exception has to come before any window; the
            // check after the loop confirms that none was requested.
            TfZapisVyuctovani::Open(c.vyroba);
            ADD_FAILURE() << c.chyba;
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), qs(c.chyba));
        }
    }
    EXPECT_TRUE(dialogs->requests().isEmpty()) << otazky();
}

TEST_F(Vyuctovani, QuarterlyInvoiceWithoutProductionIsATextInvoiceOrNothing)
{
    ulozVyrobnu(M1);
    ulozVyrobnu(Q1);
    // "Samostatná faktura": a text invoice.
    pruvodce(QStringLiteral("Q1"), 3, 2025);
    // No production is stored for the quarter, so a question comes instead of the selection of
    // months. The first button goes on to a text invoice, the second ends without one.
    dialogs->push(ScriptedAnswer::Press(0));
    editor<TfFakVydEdit>([](TfFakVydEdit &f) {
        EXPECT_EQ(f.TypFaktury(), tfTextova);
        EXPECT_TRUE(f.gbText->isVisibleTo(&f));
        EXPECT_FALSE(f.gbRozpis->isVisibleTo(&f));
        EXPECT_EQ(f.pcFaktura->currentWidget(), f.tsFakturacni);
        zadej(f, "cislo", Variant(QStringLiteral("T1")));
        zadej(f, "TextFak", Variant(qs("Pronájem střechy")));
        SaveScreenshot(f, "faktura_textova");
    });
    // A text invoice carries no supply: no warning about it either.
    ASSERT_TRUE(TfZapisVyuctovani::Open(false)) << otazky();
    // Request 0 is the wizard, request 1 the question about missing production.
    EXPECT_EQ(dialogs->requests()[1].text,
              qs("<b>Nebyla nalezena žádná výroba</b>.<br>Výrobu zadejte v seznamu <b>výroba</b>"));
    EXPECT_EQ(value(QStringLiteral("select TextFak from Fak where cislo='T1'")).toString(), qs("Pronájem střechy"));

    // "Zavřít": no invoice at all.
    pruvodce(QStringLiteral("Q1"), 3, 2025);
    dialogs->push(ScriptedAnswer::Press(1));
    EXPECT_TRUE(TfZapisVyuctovani::Open(false));
    EXPECT_TRUE(dialogs->allAnswered());
    // Only T1 from the first half; closing the question added nothing, though Open still returned
    // true.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Fak")).toInt(), 1);
}

} // namespace

// The first invoice of a year of a photovoltaic plant offers the regulator's
// price from the maker's server (here a local one: commissioned 2010, below
// 30 kW, 12 150 Kč/MWh); the plant's price is 3.50 before every invoice.
TEST_F(VyuctovaniCenaEru, FirstInvoiceOfAYearOffersTheRegulatorsPrice)
{
    LocalTestServer http(LocalTestServer::Kind::Http);
    // The price list is a header and one row, and 12150 per MWh makes the 12.15 per kWh quoted in
    // the question.
    http.put(QStringLiteral("pelvar/download/CenyEru.txt"), QByteArrayLiteral("rok;vykon;cena;bonus\n2010;30;12150;11280\n"));
    ulozVyrobnu(M1);
    ulozVyrobnu(Q1);
    // Makes M1 match the row: connected in 2010, with an output of 20 under the row's 30.
    ExecSQL(QStringLiteral("UPDATE Vyrobny SET DruhOZE = 1, Vykon = 20, dPripojeni = #2010-06-01# WHERE Kod = 'M1'"),
            pripojeni.dbServer);
    // The year is the only placeholder and is filled in for each case.
    const QString otazka = qs("Na rok %1 byla zjištěna výkupní cena <b>12,15 Kč</b><br>Aktuální přednastavená cena v "
                              "programu Pelar je <b>3,5 Kč</b><br><br>Mohu zapsat novou cenu <b>12,15 Kč</b> do "
                              "nastavení výrobny ?");
    // Nic means that no question may appear, so nothing is queued for it.
    enum Odpoved { Zapsat, Ponechat, Nic };
    // The cases depend on their order: February 2025 gets no offer because the January invoice is
    // already saved. The case of 2027 is again the first of its year, so only the unreachable
    // server can keep the question away.
    const struct {
        const char *name;
        int mesic, rok;
        bool server;
        Odpoved odpoved;
        const char *cena; // the plant's price afterwards, which the invoice takes
    } cases[] = {
        {"first of 2025, written", 1, 2025, true, Zapsat, "12.15"},
        {"second of 2025: no offer", 2, 2025, true, Nic, "3.5"},
        {"first of 2026, kept", 1, 2026, true, Ponechat, "3.5"},
        {"server unreachable: no message", 1, 2027, false, Nic, "3.5"},
    };
    int stav = M1.pocVyroba, dodano = M1.pocDodavka;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Port 1 on the local machine takes the place of a server that does not answer.
        server(c.server ? QStringLiteral("127.0.0.1:%1").arg(http.port()) : QStringLiteral("127.0.0.1:1"));
        // Reset for every case, or the 12.15 written by the first would hide whether later ones
        // left the price alone.
        ExecSQL(QStringLiteral("UPDATE Vyrobny SET VykupniCena = 3.5 WHERE Kod = 'M1'"), pripojeni.dbServer);
        // The states keep rising across the cases, so that no reading falls below the one billed
        // before it.
        stav += 100;
        dodano += 90;
        pruvodce(QStringLiteral("M1"), c.mesic, c.rok, {{kuVyroba, Currency(stav)}, {kuDodavka, Currency(dodano)}});
        // Queued between the wizard and the invoice form, the point at which the offer is made.
        if (c.odpoved != Nic) dialogs->push(ScriptedAnswer::Press(c.odpoved == Zapsat ? 0 : 1));
        // Marks where this case's requests begin, so that questions from earlier cases are not
        // counted again.
        const qsizetype pred = dialogs->requests().size();
        editor<TfFakVydEdit>([&](TfFakVydEdit &f) {
            EXPECT_EQ(hodnota(f, "VykupniCena"), cur(c.cena));
            zadej(f, "cislo", Variant(QStringLiteral("%1%2").arg(c.rok).arg(c.mesic, 4, 10, QLatin1Char('0'))));
        });
        ASSERT_TRUE(TfZapisVyuctovani::Open(false)) << otazky();
        ASSERT_TRUE(dialogs->allAnswered()) << otazky();
        QStringList ceny;
        for (qsizetype i = pred; i < dialogs->requests().size(); ++i)
            if (dialogs->requests()[i].title == qs("Výkupní cena")) ceny << dialogs->requests()[i].text;
        // Either no price question at all, or exactly one with the right year and both prices.
        EXPECT_EQ(ceny, c.odpoved == Nic ? QStringList() : QStringList{otazka.arg(c.rok)});
        // The plant's row must agree with the invoice: 12.15 after the offer was accepted, 3.5
        // when it was declined or not made.
        EXPECT_EQ(VarToCurrDef(value(QStringLiteral("select VykupniCena from Vyrobny where Kod = 'M1'")), Currency()),
                  cur(c.cena));
    }
}
