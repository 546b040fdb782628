/*
 * Checks how a sort order is built up and rendered as text. The tests add fields directly or
 * replay clicks on column titles, then compare the text of the resulting order. Names and
 * directions sit in two lists matched by position, so one text comparison covers both.
 */
#include "uSortBase.h"

#include <gtest/gtest.h>

namespace {

TEST(SortBase, OrderTextAndCompletion)
{
    TSortBase sort(nullptr);
    sort.AddFiledName(QStringLiteral("a"), true);
    sort.AddFiledName(QStringLiteral("b"), false);
    sort.AddFiledName(QStringLiteral(" A "), false); // already there: keeps its place and direction
    QString order;
    sort.GetOrderBy(false, {}, order);
    EXPECT_EQ(order, QStringLiteral("a desc, b"));

    // Position 0 puts the new field in front, and the earlier ones keep their sequence.
    sort.AddFiledName(QStringLiteral("c"), false, 0);
    EXPECT_EQ(SortOrderText(sort.FFieldNames, sort.FDesc), QStringLiteral("c, a desc, b"));
    // The last argument drops what was there: three fields shrink to d alone.
    sort.AddFiledName(QStringLiteral("d"), true, -1, true);
    EXPECT_EQ(SortOrderText(sort.FFieldNames, sort.FDesc), QStringLiteral("d desc"));
    sort.Clear();
    sort.GetOrderBy(false, {}, order);
    EXPECT_TRUE(order.isEmpty());
    EXPECT_THROW(sort.GetOrderBy(true, {}, order), EAssertionFailed) << "the base builds no SQL";
}

// Fields always sorted by after the chosen ones.
class SortWithId : public TSortBase {
public:
    using TSortBase::TSortBase;
    void GetAdditionalFieldNames(StringArray &names) override { names = {QStringLiteral("a"), QStringLiteral("id")}; }
};

TEST(SortBase, AdditionalFieldsFollowWithoutRepeating)
{
    SortWithId sort(nullptr);
    sort.AddFiledName(QStringLiteral("a"), true);
    QString order;
    sort.GetOrderBy(false, {}, order);
    // The chosen "a desc" wins over the additional "a", so just id is appended.
    EXPECT_EQ(order, QStringLiteral("a desc, id"));
}

TEST(SortBase, TitleClicks)
{
    struct Step {
        const char *field;
        bool ctrl;
        const char *order;
    } steps[] = {
        {"a", false, "a"},         {"a", false, "a desc"},       {"b", true, "a desc, b"},
        {"b", true, "a desc, b desc"}, {"c", true, "a desc, b desc, c"}, {"b", false, "b"},
        {"c", false, "c"},
    };
    // Both lists carry over between steps, so each expected order depends on the clicks before it.
    StringArray names;
    BooleanArray desc;
    for (const Step &s : steps) {
        SortTitleClick(names, desc, QString::fromLatin1(s.field), s.ctrl);
        EXPECT_EQ(SortOrderText(names, desc), QString::fromLatin1(s.order)) << s.field << (s.ctrl ? " with Ctrl" : "");
    }
}

} // namespace
