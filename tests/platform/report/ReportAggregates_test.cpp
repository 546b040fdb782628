// The aggregates of a preparation on their own: what they sum, when they
// start again, and the totals a header shows before the rows it sums.

#include "ReportAggregates.h"
#include "ReportError.h"
#include "ReportTemplate.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// The value of the row being summed, as an argument expression reads it.
class RowContext : public ReportExprContext {
public:
    Variant row;
    Variant fieldValue(int) override { return row; }
    QString fieldText(int) override { return row.toString(); }
    Variant systemValue(ReportSystemValue) override { return Variant(); }
    Variant aggregateValue(int) override { return Variant(); }
};

class SummedRowValue : public ReportExpr {
public:
    Variant eval(ReportExprContext &context) const override { return context.fieldValue(0); }
};

class FailingValue : public ReportExpr {
public:
    Variant eval(ReportExprContext &) const override { throw EConvertError(QStringLiteral("Dělení nulou")); }
};

class ReportAggregatesTest : public ::testing::Test {
protected:
    ReportBand data{ReportBandType::MasterData};
    ReportBand groupHeader{ReportBandType::GroupHeader};
    ReportBand groupFooter{ReportBandType::GroupFooter};
    ReportAggregates aggregates;
    RowContext context;

    void SetUp() override { data.name = QStringLiteral("Data"); }

    int add(ReportAggregateKind kind, int flags, const ReportBand *shownIn, const ReportBand *root = nullptr)
    {
        return aggregates.add(kind, std::make_shared<SummedRowValue>(), data, flags, shownIn, root ? root : shownIn);
    }
    void row(const Variant &value, bool printed = true)
    {
        context.row = value;
        aggregates.accumulate(data, printed, context);
    }
};

// A group footer's sum starts again after the footer prints, unless it keeps
// a running total; a sum shown in the data band itself runs through the rows.
TEST_F(ReportAggregatesTest, SumStartsAgainAfterTheBandThatShowsIt)
{
    struct Case {
        const char *name;
        bool inFooter;
        int flags;
        int firstGroup, secondGroup;
    };
    for (const Case &c : {Case{"group footer", true, 0, 3, 4}, Case{"running total", true, 2, 3, 7},
                          Case{"data band", false, 0, 3, 7}}) {
        SCOPED_TRACE(c.name);
        aggregates = ReportAggregates();
        const ReportBand *shownIn = c.inFooter ? &groupFooter : &data;
        const int sum = add(ReportAggregateKind::Sum, c.flags, shownIn);
        aggregates.startPass(false);
        row(Variant(1));
        aggregates.bandPrinted(data);
        row(Variant(2));
        aggregates.bandPrinted(data);
        EXPECT_EQ(aggregates.value(sum).toInt64(), c.firstGroup);
        aggregates.bandPrinted(groupFooter);
        row(Variant(4));
        aggregates.bandPrinted(data);
        EXPECT_EQ(aggregates.value(sum).toInt64(), c.secondGroup);
        EXPECT_FALSE(aggregates.anyDeferred());
    }
}

// Rows 3, Null, 5 (band invisible) and 1: Null counts for COUNT only, the
// invisible row only with flag 1; with no rows SUM, COUNT and AVG show 0 and
// MIN and MAX Null.
TEST_F(ReportAggregatesTest, KindsOverNullsAndInvisibleRows)
{
    struct Case {
        ReportAggregateKind kind;
        int flags;
        Variant expected;
    };
    const Case cases[] = {
        {ReportAggregateKind::Sum, 0, Variant(4)},   {ReportAggregateKind::Sum, 1, Variant(9)},
        {ReportAggregateKind::Count, 0, Variant(3)}, {ReportAggregateKind::Count, 1, Variant(4)},
        {ReportAggregateKind::Avg, 0, Variant(2.0)}, {ReportAggregateKind::Avg, 1, Variant(3.0)},
        {ReportAggregateKind::Min, 0, Variant(1)},   {ReportAggregateKind::Max, 0, Variant(3)},
        {ReportAggregateKind::Max, 1, Variant(5)},
    };
    std::vector<int> handles;
    for (const Case &c : cases)
        handles.push_back(add(c.kind, c.flags, &groupFooter));
    aggregates.startPass(false);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Variant empty = aggregates.value(handles[i]);
        if (cases[i].kind == ReportAggregateKind::Min || cases[i].kind == ReportAggregateKind::Max)
            EXPECT_TRUE(empty.isNull()) << i;
        else
            EXPECT_EQ(empty.toDouble(), 0) << i;
    }
    row(Variant(3));
    row(Variant::null());
    row(Variant(5), false);
    row(Variant(1));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Variant::compare(aggregates.value(handles[i]), cases[i].expected), 0)
            << i << ": " << aggregates.value(handles[i]).toString().toStdString();
}

// Money stays exact money through SUM and AVG, also when whole numbers come
// before it.
TEST_F(ReportAggregatesTest, MoneyStaysMoney)
{
    const int sum = add(ReportAggregateKind::Sum, 0, &groupFooter);
    const int avg = add(ReportAggregateKind::Avg, 0, &groupFooter);
    aggregates.startPass(false);
    row(Variant(1));
    row(Variant(Currency::fromRaw(1)));
    row(Variant(Currency::fromRaw(1)));
    EXPECT_EQ(aggregates.value(sum).type(), varCurrency);
    EXPECT_EQ(aggregates.value(sum).toCurrency(), Currency::fromRaw(10002));
    EXPECT_EQ(aggregates.value(avg).type(), varCurrency);
    EXPECT_EQ(aggregates.value(avg).toCurrency(), Currency::fromRaw(3334));
}

// A group header shows its group's total before the rows: the first pass
// learns each group's total, the second shows them in turn. Shown in a
// report title, the total of the whole report.
TEST_F(ReportAggregatesTest, HeaderShowsTheTotalOfItsScopeFromTheFirstPass)
{
    ReportBand title(ReportBandType::ReportTitle);
    ReportBand titleChild(ReportBandType::Child);
    const int group = add(ReportAggregateKind::Sum, 0, &groupHeader);
    const int report = add(ReportAggregateKind::Count, 0, &titleChild, &title);
    ASSERT_TRUE(aggregates.anyDeferred());

    const auto walk = [&](bool collecting, std::vector<int64_t> &shown) {
        aggregates.startPass(collecting);
        shown.push_back(aggregates.value(report).toInt64());
        for (const std::vector<int> &groupRows : {std::vector<int>{1, 2}, std::vector<int>{5}}) {
            shown.push_back(aggregates.value(group).toInt64());
            for (int v : groupRows)
                row(Variant(v));
            aggregates.scopeEnded(groupHeader);
        }
        aggregates.scopeEnded(title);
    };
    std::vector<int64_t> first, second;
    walk(true, first);
    walk(false, second);
    EXPECT_EQ(first, (std::vector<int64_t>{0, 0, 0}));
    EXPECT_EQ(second, (std::vector<int64_t>{3, 3, 5}));
}

// An argument that fails to evaluate names the data band it sums.
TEST_F(ReportAggregatesTest, FailingArgumentNamesTheDataBand)
{
    aggregates.add(ReportAggregateKind::Sum, std::make_shared<FailingValue>(), data, 0, &groupFooter, &groupFooter);
    aggregates.startPass(false);
    try {
        row(Variant(1));
        FAIL() << "no error";
    } catch (const EReportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Chyba v objektu \"Data\": Dělení nulou"));
    }
}

} // namespace
