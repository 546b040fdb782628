/*
 * Tests the table of rights, the time limits of granted rights, grants read from XML, and the text
 * in which each position stands for one right. The table and the clock are global, so the tests
 * that set them put them back before they end.
 */
#include "JclSimpleXMLMX.h"
#include "uPravaUtils.h"

#include <gtest/gtest.h>

TEST(Rights, TableSearchAndExtension)
{
    TPravo a;
    a.Pravo = 5;
    a.Nazev = QStringLiteral("Úpravy Číselníků");
    // SetPrava derives the search name, in lower case and without accents, from Nazev.
    GPrava() = SetPrava({a});
    EXPECT_EQ(GPrava()[0].NazevVyhl, QStringLiteral("upravy ciselniku"));
    EXPECT_EQ(TPravoClass::IndexOf(5), 0);
    // An unknown right gives a record with number 0 instead of an error.
    EXPECT_EQ(TPravoClass::GetPravo(9).Pravo, 0);
    TPrava list = GPrava();
    TPravo b;
    b.Pravo = 6;
    TPravoClass::InsertPravo(b, 1, list); // at the length: appends
    EXPECT_EQ(list.back().Pravo, 6);
    TPravoClass::InsertPravo(b, 0, list);
    EXPECT_EQ(list.front().Pravo, 6);
    EXPECT_THROW(TPravoClass::InsertPravo(b, -1, list), EAssertionFailed);
    // The list holds three entries by now, so 3 would still append and 4 is the first index out of
    // range.
    EXPECT_THROW(TPravoClass::InsertPravo(b, 4, list), EAssertionFailed);
    GPrava().clear();
}

TEST(Rights, TimeLimits)
{
    const TDateTime granted = EncodeDateTime(2024, 5, 1, 10, 0, 0, 0);
    const TCasoveOmezeni limit{coMinuty, 30};
    // The limit ends on the minute: granted at 10:00, it holds at 10:29 and no longer at 10:30.
    const struct {
        int h, m;
        bool valid;
    } cases[] = {{10, 29, true}, {10, 30, false}, {10, 31, false}};
    for (const auto &c : cases) {
        SetNowProvider([&] { return EncodeDateTime(2024, 5, 1, c.h, c.m, 0, 0); });
        EXPECT_EQ(CasoveOmezeniPlati(limit, granted), c.valid) << c.h << ":" << c.m;
    }
    // One and a half days are 36 hours: still inside two days, but exactly at the end of a limit
    // of 36 hours.
    SetNowProvider([&] { return granted + 1.5; });
    EXPECT_TRUE(CasoveOmezeniPlati({coDny, 2}, granted));
    EXPECT_FALSE(CasoveOmezeniPlati({coHodiny, 36}, granted));
    EXPECT_TRUE(CasoveOmezeniPlati({coNe, 0}, 0));
    SetNowProvider({});
    EXPECT_EQ(CasoveOmezeniText({coDny, 2}), QStringLiteral("2 dní"));
    EXPECT_EQ(CasoveOmezeniText({coMinuty, 30}), QStringLiteral("30 minut"));
    EXPECT_EQ(CasoveOmezeniText({coNe, 30}), QString());
}

TEST(Rights, GrantsFromXml)
{
    TJclSimpleXMLMX doc;
    doc.LoadFromString(QStringLiteral("<r><jiny/><pravoEx apl=\"6\" pravo=\"2\"><casoveOmezeni typ=\"2\" pocet=\"4\"/>"
                                      "</pravoEx><pravoEx apl=\"8\" pravo=\"3\"/></r>"));
    EXPECT_EQ(TPravoClass::IndexOfPravoEx(doc.Root(), aplPelvar, 2), 1); // other children count in the index
    EXPECT_EQ(TPravoClass::IndexOfPravoEx(doc.Root(), aplSpol, 3), 2);
    // Right 3 is present only under the other application, so both attributes have to match.
    EXPECT_EQ(TPravoClass::IndexOfPravoEx(doc.Root(), aplPelvar, 3), -1);

    TPravoEx ex;
    PravoExLoadFromXml(ex, doc.Root().Items().Item(1));
    EXPECT_EQ(ex.Apl, aplPelvar);
    EXPECT_EQ(ex.Pravo, 2);
    EXPECT_EQ(ex.CasoveOmezeni.Typ, coHodiny);
    EXPECT_EQ(ex.CasoveOmezeni.Pocet, 4);
    PravoExLoadFromXml(ex, doc.Root().Items().Item(2)); // no time limit: the previous one stays
    EXPECT_EQ(ex.Apl, aplSpol);
    EXPECT_EQ(ex.CasoveOmezeni.Pocet, 4);
    TPravoEx fresh;
    PravoExLoadFromXml(fresh, doc.Root().Items().Item(2));
    // The element has no limit, so these are the defaults of a new record: no limit, with a count
    // of 30.
    EXPECT_EQ(fresh.CasoveOmezeni.Typ, coNe);
    EXPECT_EQ(fresh.CasoveOmezeni.Pocet, 30);
}

TEST(Rights, RightsTextGrantsByPosition)
{
    // Positions count from 1, so rights 1, 3 and 9 are granted here. Right 10 meets the final 0
    // and is denied, 11 lies past the end and is granted, and numbers below 1 are denied.
    const QString text = QStringLiteral("1010000010");
    const struct {
        int pravo;
        bool granted;
    } cases[] = {{1, true}, {2, false}, {3, true}, {9, true}, {10, false} /* the last character counts */,
                 {11, true} /* added after the text was written */, {0, false}, {-1, false}};
    for (const auto &c : cases) EXPECT_EQ(PravoVTextuPovoleno(text, c.pravo), c.granted) << c.pravo;
}
