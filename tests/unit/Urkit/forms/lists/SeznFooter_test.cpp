/*
 * Feeds rows into a TSeznFooterCalc and checks the footer values it reports. Rows holds one
 * calculator with a fixed set of items, and its helper add turns two cell values into the per-item
 * getter that AddRow wants. The running totals live in calc, so within a test the order of calls
 * matters: rows are added with sign 1, taken out with sign -1, and Clear starts from nothing.
 */
#include "SeznFooter.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Three footer items over rows of (castka, pocet): a sum, a count of values and an average.
struct Rows {
    TSeznFooterCalc calc;
    Rows()
    {
        // Tests address the items by position, 0 to 3, so a new item belongs at the end.
        calc.Items = {{"Castka", TSeznFooterKind::Sum, "Castka", {}, 0},
                      {"Pocet", TSeznFooterKind::Count, "Pocet", {}, 0},
                      {"Nazev", TSeznFooterKind::Count, "", {}, 0},
                      {"Prumer", TSeznFooterKind::Avg, "Castka", {}, 0}};
    }
    void add(int sign, Variant castka, Variant pocet, bool firstLevel = true)
    {
        // The getter receives the index of an item, not of a column: item 1 gets pocet, and items
        // 0, 2 and 3 get castka.
        calc.AddRow(sign, [&](size_t i) { return i == 1 ? pocet : castka; }, firstLevel);
    }
    Variant value(int i) const { return TSeznFooterCalc::Value(calc.Items[static_cast<size_t>(i)]); }
};

TEST(SeznFooter, RowsEnterAndLeave)
{
    Rows r;
    r.add(1, Variant(Currency::fromRaw(12345)), Variant(3));
    r.add(1, Variant(Currency(10)), Variant::null());
    r.add(1, Variant::null(), Variant(1));
    // Currency keeps four decimals in an integer, so 10 is 100000 raw and the sum is 12345 +
    // 100000 = 112345.
    EXPECT_EQ(r.value(0).toCurrency(), Currency::fromRaw(112345));
    EXPECT_EQ(r.value(1).toInt(), 2) << "a count with a field counts only values";
    EXPECT_EQ(r.value(2).toInt(), 3) << "a count without a field counts rows";
    // Empty values stay out of the average.
    EXPECT_EQ(r.value(3).toCurrency(), Currency::fromRaw(56172)) << r.value(3).toString().toStdString();

    // Leaving takes the same values as entering, because the calculator is told what to subtract.
    r.add(-1, Variant(Currency(10)), Variant::null());
    EXPECT_EQ(r.value(0).toCurrency(), Currency::fromRaw(12345));
    EXPECT_EQ(r.value(2).toInt(), 2);
    EXPECT_EQ(r.value(3).toCurrency(), Currency::fromRaw(12345));

    r.calc.Clear();
    EXPECT_EQ(r.value(0).toCurrency(), Currency());
    EXPECT_TRUE(r.value(3).isNull()) << "an average of nothing shows nothing";
}

// Averages are exact to the ten-thousandth and round ties to even.
TEST(SeznFooter, AverageRounding)
{
    const struct {
        std::vector<int64_t> raws;
        int64_t average;
    } cases[] = {
        {{12345, 100000}, 56172},   // 5.61725: a tie, the even neighbour
        {{12355, 100000}, 56178},   // 5.61775: a tie, up to the even neighbour
        {{-12345, -100000}, -56172},
        {{10000, 0, 0}, 3333},
        {{20000, 0, 0}, 6667},
    };
    for (const auto &c : cases) {
        Rows r;
        // Each case starts with a fresh Rows, so no total carries over. For {12345, 100000} the
        // sum 112345 halves to 56172.5, which goes to the even 56172.
        for (int64_t raw : c.raws) r.add(1, Variant(Currency::fromRaw(raw)), Variant::null());
        EXPECT_EQ(r.value(3).toCurrency().raw(), c.average) << c.raws.front();
    }
}

TEST(SeznFooter, TreeRowsBelowTheFirstLevelAreCountedNotSummed)
{
    Rows r;
    r.add(1, Variant(Currency(5)), Variant(1), true);
    // The second row is below the first level: its 7 stays out of the sum, yet its value still
    // raises the count to 2.
    r.add(1, Variant(Currency(7)), Variant(1), false);
    EXPECT_EQ(r.value(0).toCurrency(), Currency(5));
    EXPECT_EQ(r.value(1).toInt(), 2);
}

} // namespace
