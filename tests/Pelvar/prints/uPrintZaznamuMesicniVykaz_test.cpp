// The monthly statements read back from their PDFs. Expected figures by
// hand: quantities in MWh (kWh / 1000, three decimals), money in crowns, the
// green bonus moving supply from field 7 to field 6 and paying field 11,
// the invoice's transformation loss added to technological consumption.

#include "TiskFixture.h"

#include "uPrintZaznamuMesicniVykaz.h"
#include "uTiskPvr.h"

using namespace tisk;

namespace {

// Both helpers save the plant before the month's record that refers to it and return the id of the
// saved record, which the tests hand to the print. Fields left unset keep the fixture's defaults,
// so the tests also expect figures that are not entered here, such as the period 05/2024.
struct VykazTisk : TiskFixture {
    // A quarterly plant without green bonus and its May production.
    int kvetnovaVyroba()
    {
        Vyrobna p;
        p.obdobi = voCtvrtletni;
        p.vykon = "250";
        p.napeti = 22000;
        ulozVyrobnu(p);
        Mesic m;
        // Quantities are entered in kWh, and the kum fields feed the second, cumulative column of
        // the statement. Supply, consumption and grid offtake must stay consistent with each
        // other, because the first test also expects the quantity check to raise no message.
        m.vyroba = "12345";
        m.dodavka = "11000";
        m.odber = "150";
        m.tech = "200";
        m.kumVyroba = "30000";
        m.kumDodavka = "27000";
        m.kumOdber = "400";
        m.kumTech = "500";
        return ulozVyrobu(m);
    }
    // A monthly plant paid by green bonus with 2 % loss, price 3, and its May invoice.
    int zelenaFaktura()
    {
        Vyrobna p;
        p.kod = "ZB1";
        p.zelenyBonus = true;
        p.cena = "3";
        p.ztrata = "2";
        ulozVyrobnu(p);
        ulozDistributoraSAdresou();
        Mesic m;
        m.kodVyrobny = "ZB1";
        // Month and cumulative values are equal, so both columns of each row must print the same
        // figure.
        m.vyroba = m.kumVyroba = "1500";
        m.dodavka = m.kumDodavka = "1000";
        m.tech = m.kumTech = "30";
        // The bonus flag is set on the invoice itself as well as on the plant above.
        return ulozFakturu(QStringLiteral("ZB-0005"), m,
                           [](TFakVyd &f) { f.SetBooleanValue(TFakVyd::iZelenyBonus, true); });
    }
    // The rows of the statement: label → the figures printed after it.
    static void ocekavej(const QString &t, const std::vector<std::pair<const char *, const char *>> &radky)
    {
        // Only the end of a row is compared, so text between the label and the figures is ignored
        // unless the expected string includes it, as "MW 0,250" does. A mismatch does not stop the
        // loop, so one run reports every wrong row.
        for (const auto &[label, hodnoty] : radky) {
            const QString r = radek(t, qs(label));
            EXPECT_TRUE(r.endsWith(qs(hodnoty))) << label << ": " << r.toStdString() << '\n' << t.toStdString();
        }
    }
};

} // namespace

TEST_F(VykazTisk, ProductionWithoutGreenBonusSellsAtThePurchasePrice)
{
    const int id = kvetnovaVyroba();
    // Counted before printing, so that the comparison after the print reveals a message raised on
    // the way.
    const qsizetype pred = dialogs->requests().size();
    const auto print = CreatePrintMesicniVykaz(TVyrobaClass::Instance(), id, tmvVyroba);
    const QString t = tiskni(*print);
    EXPECT_TRUE(t.contains(qs("Měsíční výkaz o výrobě elektřiny")));
    // Producer's consumption is production less supply plus grid offtake: 12,345 - 11,000 + 150 =
    // 1,495 kWh, and without the offtake 1,345 kWh comes from own production. The quantity sold is
    // supply less technological consumption: 11,000 - 200 = 10,800 kWh, cumulatively 27,000 - 500
    // = 26,500 kWh. The plant's 250 kW and 22,000 V print as 0,250 MW and 22,000 kV.
    ocekavej(t, {{"Instalovaný výkon", "MW 0,250"},
                 {"Výroba elektřiny (svorková)", "12,345 30,000"},
                 {"Technologická vlastní spotřeba", "0,200 0,500"},
                 {"Spotřeba elektřiny výrobce", "1,495 3,400"},
                 {"Vlastní spotřeba z vyrobené", "1,345 3,000"},
                 {"Dodávka elektřiny v režimu", "0,000 0,000"},
                 {"za výkupní cenu", "10,800 26,500"},
                 {"Odběr elektřiny ze sítě", "0,150 0,400"},
                 {"vykázaná pro zelený bonus", "0,000 0,000"},
                 {"Zelený bonus celkem", "Kč 0,00 0,00"},
                 // 10.8 MWh and 26.5 MWh at 3.23 Kč/kWh.
                 {"Výkup elektřiny celkem", "Kč 34 884,00 85 595,00"},
                 {"Napětí v předávacím místě", "kV 22,000"},
                 {"Období:", "05/2024"},
                 {"Výrobna:", "Malá vodní elektrárna MVE1"},
                 {"Datum uvedení do provozu:", "15.3.2010"},
                 {"Datum vystavení:", "31.5.2024"},
                 {"Druh OZE:", "Vodní elektrárna"},
                 {"Číslo licence:", "111234567"},
                 {"IČ výrobce:", "12345678"}});
    // Consistent quantities pass the check without a message.
    EXPECT_EQ(dialogs->requests().size(), pred);

    // The same record printed as the consumption statement must repeat the net supply and the
    // producer's consumption of the production statement.
    const auto spotreba = CreatePrintMesicniVykaz(TVyrobaClass::Instance(), id, tmvSpotreba);
    const QString ts = tiskni(*spotreba);
    EXPECT_TRUE(ts.contains(qs("Měsíční výkaz o spotřebě elektřiny")));
    ocekavej(ts, {{"Dodávka elektřiny do sítě", "10,800 26,500"}, {"Spotřeba elektřiny výrobce", "1,495 3,400"}});
}

// A plant whose green-bonus flag was never set (NULL, as an untouched check
// box leaves it) sells at the purchase price everywhere: its invoices, the
// statement kind chosen for its months and the statement's figures agree.
TEST_F(VykazTisk, AnEmptyGreenBonusFlagIsNotSet)
{
    const int id = kvetnovaVyroba();
    // Written by SQL because the column must really hold NULL, not false. The statement has no
    // condition, so it changes every plant in the table.
    ExecSQL(QStringLiteral("UPDATE Vyrobny SET ZelenyBonus = NULL"), pripojeni.dbServer);
    EXPECT_FALSE(TVyrobaClass::Instance().MaZelenyBonus(id));
    // 2013 is the first year with an OTE statement, so from here the flag alone decides whether
    // the month has one.
    ExecSQL(QStringLiteral("UPDATE Vyroba SET rok = 2013"), pripojeni.dbServer);
    EXPECT_FALSE(TVyrobaClass::Instance().MaVykazOTE(id)) << "no OTE statement without the green bonus";
    const auto print = CreatePrintMesicniVykaz(TVyrobaClass::Instance(), id, tmvVyroba);
    const QString t = tiskni(*print);
    EXPECT_TRUE(t.contains(qs("Měsíční výkaz o výrobě elektřiny"))) << t.toStdString();
    // The same figures as for a flag that is false: the whole net supply stays in the purchase
    // price row and none of it moves to the bonus. Changing the year leaves the quantities as they
    // were.
    ocekavej(t, {{"Dodávka elektřiny v režimu", "0,000 0,000"},
                 {"za výkupní cenu", "10,800 26,500"},
                 {"Zelený bonus celkem", "Kč 0,00 0,00"},
                 {"Výkup elektřiny celkem", "Kč 34 884,00 85 595,00"}});

    // Counter-check on the same record and year: setting the flag is enough to bring the OTE
    // statement, so the refusal above came from the empty flag.
    ExecSQL(QStringLiteral("UPDATE Vyrobny SET ZelenyBonus = True"), pripojeni.dbServer);
    EXPECT_TRUE(TVyrobaClass::Instance().MaVykazOTE(id));
}

TEST_F(VykazTisk, GreenBonusInvoiceAddsTheLossToConsumptionAndPaysTheBonus)
{
    const int id = zelenaFaktura();
    // From 2013 the OTE statement replaces the production statement.
    const auto ote = CreatePrintMesicniVykaz(TFakVydClass::Instance(), id, tmvVyroba);
    const QString t = tiskni(*ote);
    EXPECT_TRUE(t.contains(qs("Výkaz výroby elektřiny pro OTE"))) << t.toStdString();
    // Loss 2 % of 1,000 kWh = 20 kWh: consumption 30 + 20, bonus on 1,500 - 20.
    const std::vector<std::pair<const char *, const char *>> spolecne = {
        {"Výroba elektřiny (svorková)", "1,500 1,500"},
        {"Technologická vlastní spotřeba", "0,050 0,050"},
        {"Dodávka elektřiny v režimu", "0,950 0,950"},
        {"vykázaná pro zelený bonus", "1,480 1,480"},
        // (1,500 - 1,020) × 3 + 1,000 × 3.
        {"Zelený bonus celkem", "Kč 4 440,00 4 440,00"},
        {"Období:", "05/2024"},
        {"Datum vystavení:", "3.6.2024"}};
    ocekavej(t, spolecne);
    // Production less the consumption with the loss added: 1,500 - 50 = 1,450 kWh.
    ocekavej(t, {{"bez technologické spotřeby (RES)", "MWh 1,450"}});

    // Constructed directly because the factory picks the OTE statement for this invoice. The
    // production statement must still arrive at the same shared rows.
    TPrintZaznamuMesicniVykazVyroba_Fak vykaz(id);
    const QString tv = tiskni(vykaz);
    ocekavej(tv, spolecne);
    // With the bonus the supply of 950 kWh is printed in the bonus row, so nothing is left to sell
    // at the purchase price.
    ocekavej(tv, {{"za výkupní cenu", "0,000 0,000"}, {"Výkup elektřiny celkem", "Kč 0,00 0,00"}});
}

TEST_F(VykazTisk, EmptyMonthPrintsZerosAndMissingPlantStops)
{
    Vyrobna p;
    p.obdobi = voCtvrtletni;
    ulozVyrobnu(p);
    Mesic prazdny;
    // February 2024 has 29 days, so the expected date of issue also proves that the last day of
    // the month is worked out with leap years.
    prazdny.mesic = 2;
    const int id = ulozVyrobu(prazdny);
    const qsizetype pred = dialogs->requests().size();
    TPrintZaznamuMesicniVykazVyroba_Vyroba print(id);
    const QString t = tiskni(print);
    ocekavej(t, {{"Výroba elektřiny (svorková)", "0,000 0,000"},
                 {"za výkupní cenu", "0,000 0,000"},
                 {"Výkup elektřiny celkem", "Kč 0,00 0,00"},
                 {"Datum vystavení:", "29.2.2024"}});
    EXPECT_EQ(dialogs->requests().size(), pred);

    // No plant is saved under this code. The record itself can be stored and the print
    // constructed; the error is expected only when the PDF is made.
    Mesic cizi;
    cizi.kodVyrobny = "NIKDE";
    TPrintZaznamuMesicniVykazVyroba_Vyroba chybna(ulozVyrobu(cizi));
    // Only the end of the text is compared, because errorOf puts the exception's class name in
    // front of the message.
    EXPECT_TRUE(errorOf([&] { pdf(chybna); }).endsWith(qs("Chybně uvedená výrobna na dokladu")));
}

TEST_F(VykazTisk, RecordClassesChoosePrintsWithTheirTemplates)
{
    // With the bonus the OTE template is expected for either statement type, as the production
    // record with tmvVyroba and the invoice with tmvSpotreba show. Without it the type alone
    // selects the template, whichever record class asks.
    const struct {
        const TVyrobaBaseClass &cls;
        TTypMesicniVykaz typ;
        bool bonus;
        const char *sablona;
    } cases[] = {
        {TVyrobaClass::Instance(), tmvVyroba, false, "MesicniVykaz.fr3"},
        {TVyrobaClass::Instance(), tmvSpotreba, false, "MesicniVykazSpotreba.fr3"},
        {TVyrobaClass::Instance(), tmvVyroba, true, "VykazOTE.fr3"},
        {TFakVydClass::Instance(), tmvVyroba, false, "MesicniVykaz.fr3"},
        {TFakVydClass::Instance(), tmvSpotreba, false, "MesicniVykazSpotreba.fr3"},
        {TFakVydClass::Instance(), tmvSpotreba, true, "VykazOTE.fr3"},
    };
    for (const auto &c : cases) {
        // The choice has two steps: the record class turns type and bonus into a print kind, and
        // the factory builds the print from that kind. No record is saved in this test, so id 1 is
        // a mere placeholder and nothing is printed.
        const TPrintMesicniVykaz druh = c.cls.GetPrintZaznamuMesicniVykazBaseClass(c.typ, c.bonus);
        SCOPED_TRACE(int(druh));
        const auto print = CreatePrintMesicniVykaz(druh, 1);
        ASSERT_NE(print, nullptr);
        // The leading slash makes the whole file name count; without it a longer name with the
        // same ending would pass.
        EXPECT_TRUE(print->GetFileNameSestava().endsWith(QStringLiteral("/") + QString::fromLatin1(c.sablona)));
        // Addresses are compared, so the print must refer to the very instance that chose it, not
        // to an equal one.
        EXPECT_TRUE(&print->GetMasterZaznamClass() == &c.cls);
    }
    // A value outside the known kinds must throw rather than return an empty pointer.
    EXPECT_THROW(CreatePrintMesicniVykaz(static_cast<TPrintMesicniVykaz>(99), 1), Exception);
}
