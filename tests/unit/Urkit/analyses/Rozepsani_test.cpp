#include "uRozepsani.h"

#include "Exception.h"

#include <gtest/gtest.h>

namespace {

QStringList texts(TTypRozepsani typ, int dni, TDateTime od, TDateTime doo)
{
    QStringList out;
    for (const TObdobiRozepsani &p : RozepsatObdobi({typ, dni}, od, doo)) out << p.Text;
    return out;
}

TDateTime D(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

} // namespace

TEST(Rozepsani, PeriodsOfEachKind)
{
    struct Case {
        TTypRozepsani typ;
        int dni;
        TDateTime od, doo;
        QStringList expected;
    } cases[] = {
        // Days over the leap day and the turn of the year.
        {trDny, 0, D(2012, 2, 28), D(2012, 3, 1), {"28.2.2012", "29.2.2012", "1.3.2012"}},
        {trDny, 0, D(2012, 12, 31), D(2013, 1, 1), {"31.12.2012", "1.1.2013"}},
        // A week from a Wednesday starts on the Monday before; weeks cross the year.
        {trTydny, 0, D(2012, 12, 26), D(2013, 1, 2), {"24.12.2012-30.12.2012", "31.12.2012-6.1.2013"}},
        {trMesice, 0, D(2012, 3, 15), D(2012, 5, 2), {"březen 2012", "duben 2012", "květen 2012"}},
        {trMesice, 0, D(2012, 12, 31), D(2013, 1, 1), {"prosinec 2012", "leden 2013"}},
        {trCtvrtleti, 0, D(2012, 3, 15), D(2012, 5, 2), {"První čtvrtletí 2012", "Druhé čtvrtletí 2012"}},
        {trCtvrtleti, 0, D(2012, 11, 1), D(2013, 1, 1), {"Čtvrté čtvrtletí 2012", "První čtvrtletí 2013"}},
        {trPololeti, 0, D(2012, 6, 30), D(2013, 1, 1),
         {"První pololetí 2012", "Druhé pololetí 2012", "První pololetí 2013"}},
        {trRoky, 0, D(2011, 7, 1), D(2013, 1, 1), {"2011", "2012", "2013"}},
        // Spans of N days run from Od itself and stop after the span that holds Do.
        {trJine, 10, D(2012, 1, 1), D(2012, 1, 25), {"1.1.2012-10.1.2012", "11.1.2012-20.1.2012", "21.1.2012-30.1.2012"}},
        {trJine, 30, D(2012, 2, 1), D(2012, 3, 1), {"1.2.2012-1.3.2012"}},
        // Fewer than one day counts as one day, never an endless loop.
        {trJine, 0, D(2012, 1, 1), D(2012, 1, 2), {"1.1.2012-1.1.2012", "2.1.2012-2.1.2012"}},
        {trJine, -5, D(2012, 1, 1), D(2012, 1, 1), {"1.1.2012-1.1.2012"}},
        // A start after the end still gives the period that holds it when that period starts in time.
        {trMesice, 0, D(2012, 3, 20), D(2012, 3, 10), {"březen 2012"}},
        {trDny, 0, D(2012, 3, 20), D(2012, 3, 10), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(texts(c.typ, c.dni, c.od, c.doo), c.expected) << int(c.typ) << " " << DateToStr(c.od).toStdString();
}

TEST(Rozepsani, PeriodBoundsCoverTheRangeWithoutGaps)
{
    // Leap February, 29 days; every period starts the day after the previous one ends.
    const std::vector<TObdobiRozepsani> months = RozepsatObdobi({trMesice, 0}, D(2012, 1, 10), D(2012, 12, 31));
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months[1].Od, D(2012, 2, 1));
    EXPECT_EQ(months[1].Do, D(2012, 2, 29));
    for (size_t i = 1; i < months.size(); ++i) EXPECT_EQ(months[i].Od, months[i - 1].Do + 1);
    const std::vector<TObdobiRozepsani> weeks = RozepsatObdobi({trTydny, 0}, D(2012, 1, 1), D(2012, 1, 1));
    ASSERT_EQ(weeks.size(), 1u) << "1 January 2012 is a Sunday";
    EXPECT_EQ(weeks[0].Od, D(2011, 12, 26));
    EXPECT_EQ(weeks[0].Do, D(2012, 1, 1));
}

TEST(Rozepsani, Texts)
{
    const struct {
        TRozepsani r;
        const char *text;
    } cases[] = {{{trNerozepisovat, 0}, "nerozepisovat"}, {{trDny, 0}, "po dnech"},
                 {{trTydny, 0}, "po týdnech"},          {{trMesice, 0}, "po měsících"},
                 {{trCtvrtleti, 0}, "po čtvrletích"},   {{trPololeti, 0}, "po pololetích"},
                 {{trRoky, 0}, "po letech"},            {{trJine, 14}, "po 14 dnech"}};
    for (const auto &c : cases) EXPECT_EQ(RozepsaniText(c.r), QString::fromUtf8(c.text));
    EXPECT_THROW(RozepsaniText({static_cast<TTypRozepsani>(42), 0}), Exception);
    EXPECT_THROW(RozepsatObdobi({trNerozepisovat, 0}, D(2012, 1, 1), D(2012, 1, 1)), Exception);
}
