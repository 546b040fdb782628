/*
 * Checks how grid columns are made from field definitions: which definitions yield a column, in
 * what order, whether it is visible and how wide it is. A test builds definitions with orderDef,
 * hands them to one of the AddGridColumn functions together with a grid over an in-memory table,
 * and reads the columns back. The DPI factor is global and enters the widths, so the fixture puts
 * it back to 1.0 after each of its tests.
 */
#include "GridColumnsFromFieldDefs.h"

#include "AppUtilsMX.h"
#include "DataSource.h"
#include "Exception.h"
#include "Field.h"
#include "MemTable.h"
#include "uDBGridMX.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <gtest/gtest.h>

namespace {

// Notes the field names in the order they are reported, so that this order can be compared with
// the order of the columns.
class Dispatcher : public TDispecerFieldNameBaseAbstract {
public:
    void AddFieldNameCol(const QString &fieldName) override { names << fieldName; }
    QStringList names;
};

// Makes a visible definition labelled with its own field name. A display width of 0 leaves the
// column to be sized from the data.
TFieldDefMX orderDef(const char *name, int orderIndex, int displayWidth = 0)
{
    TFieldDefMX d;
    d.FieldName = QString::fromLatin1(name);
    d.DisplayLabel = d.FieldName;
    d.Visible = true;
    d.OrderIndex = orderIndex;
    d.DisplayWidth = displayWidth;
    return d;
}

class GridColumnsTest : public ::testing::Test {
protected:
    MemTable t;
    DataSource source{&t};
    TDBGridMX grid;
    Dispatcher dispatcher;
    int added = 0;

    void SetUp() override
    {
        for (const char *name : {"A", "B", "C", "D", "E"}) t.GetFieldDefs().add(QString::fromLatin1(name), ftWideString, 60);
        t.Open();
        // Only B holds a long text. The other fields have one letter each, so their columns fall
        // to the minimum width when sized from the data.
        t.AppendRecord({Variant(QStringLiteral("x")), Variant(QString::fromUtf8("Žluťoučký kůň úpěl ďábelské ódy")),
                        Variant(QStringLiteral("c")), Variant(QStringLiteral("d")), Variant(QStringLiteral("e"))});
        grid.SetDataSource(&source);
    }
    void TearDown() override { SetDPIFactor(1.0); }
    QStringList columnNames() const
    {
        QStringList n;
        for (int i = 0; i < grid.ColumnCount(); ++i) n << grid.Column(i)->FieldName();
        return n;
    }
};

TEST_F(GridColumnsTest, ColumnsFollowOrderIndexAndTheDefinitionRules)
{
    // By OrderIndex the columns must come out as A (10), B (20), C (30), though C is listed first.
    // D, E and X have lower indexes still, but each is ruled out for a reason of its own.
    TFieldDefsMXArray defs{orderDef("C", 30, 80), orderDef("A", 10, 35), orderDef("B", 20), orderDef("D", 5), orderDef("E", 1), orderDef("X", 2)};
    defs[3].JenDS = true;        // dataset only
    defs[4].DisplayLabel.clear(); // no label
    // X has no field in the dataset: skipped without an assertion.
    SetDPIFactor(1.25);
    // The list names the columns to be visible and ignores case: "a" matches A, while B, not
    // listed, gets a hidden column. The 90 caps the width after scaling.
    AddGridColumnsFromFieldDefs(&grid, {QStringLiteral("a"), QStringLiteral("C")}, defs, added, &dispatcher, 90);
    EXPECT_EQ(columnNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(added, 3);
    // The dispatcher hears of the fields in the order of the definitions, not in the order of the
    // columns, and only of those that got a column.
    EXPECT_EQ(dispatcher.names, (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(grid.Column(0)->Visible());
    EXPECT_FALSE(grid.Column(1)->Visible());
    // 35 * 1.25 is 43.75, rounded to 44. For C, 80 * 1.25 is 100, which exceeds the cap of 90.
    EXPECT_EQ(grid.Column(0)->Width(), 44); // 35 at 1.25
    EXPECT_EQ(grid.Column(2)->Width(), 90); // 100 capped
    EXPECT_EQ(grid.Column(1)->Width(), 90);
    EXPECT_TRUE(grid.Column(0)->TitleButton && grid.Column(0)->EndEllipsis);
    EXPECT_EQ(grid.Column(0)->Tag(), 10);

    // A field that already has a column gets none.
    EXPECT_EQ(AddGridColumnFromFieldDef(orderDef("A", 1), &grid, QStringLiteral("a"), added, &dispatcher, 0), nullptr);
    EXPECT_EQ(added, 3);
}

TEST_F(GridColumnsTest, NarrowDataAndFootersAndFixedWidth)
{
    TFieldDefMX c = orderDef("C", 1);
    c.CalcTotal = ctSum;
    c.Vlastnosti.include(fdvFixedWidth);
    // The last argument, the greatest width, is 0 here and means no limit: column B further down
    // is expected to be wider than 100.
    GridColumn *column = AddGridColumnFromFieldDef(c, &grid, QStringLiteral("C"), added, nullptr, 0);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->Width(), 35); // "c" + 5 is less than the minimum
    EXPECT_EQ(column->FooterValue, FooterValueType::Sum);
    EXPECT_FALSE(column->AutoFitColWidth());
    TFieldDefMX d = orderDef("D", 2);
    d.CalcTotal = ctMax;
    column = AddGridColumnFromFieldDef(d, &grid, QStringLiteral("D"), added, nullptr, 0);
    // Unlike a sum, a maximum sets no footer type, yet the footer's field name is still filled in.
    EXPECT_EQ(column->FooterValue, FooterValueType::None);
    EXPECT_EQ(column->FooterFieldName, QStringLiteral("D"));

    // Sized from the data: the widest text + 5, scaled.
    SetDPIFactor(1.25);
    column = AddGridColumnFromFieldDef(orderDef("B", 3), &grid, QStringLiteral("B"), added, nullptr, 0);
    const int data = QFontMetrics(grid.font()).horizontalAdvance(QString::fromUtf8("Žluťoučký kůň úpěl ďábelské ódy"));
    // The 5 is added before scaling, so the margin grows with the DPI factor too.
    EXPECT_EQ(column->Width(), ScaleByDPI(data + 5));
    EXPECT_GT(column->Width(), 100);

    // Adding a single column insists on an existing field, whereas the function that takes the
    // whole array passes over such a definition.
    EXPECT_THROW(AddGridColumnFromFieldDef(orderDef("X", 1), &grid, QStringLiteral("X"), added, nullptr, 0),
                 EAssertionFailed);
}

TEST(GridColumnsBeforeRows, CaptionAndFieldSizeSetTheWidthUntilRowsAreRead)
{
    // A list makes its columns before it reads a row: the caption stays
    // readable and a text column is as wide as its field's size needs.
    MemTable t;
    t.GetFieldDefs().add(QStringLiteral("Kod"), ftWideString, 3);
    t.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 30);
    t.GetFieldDefs().add(QStringLiteral("Popis"), ftWideString, 250);
    t.Open();
    DataSource source{&t};
    TDBGridMX grid;
    // With multi-titles on, "|" in a caption separates its levels, so the two parts of the label
    // below stand on separate lines.
    grid.SetUseMultiTitle(true);
    grid.SetDataSource(&source);
    int added = 0;
    // Fields carry their captions as a list labels them.
    t.FieldByName(QStringLiteral("Kod"))->SetDisplayLabel(QString::fromUtf8("Množství vyrobené|Poznámka k výrobě"));
    const GridColumn *k = AddGridColumnFromFieldDef(orderDef("Kod", 1), &grid, QStringLiteral("Kod"), added, nullptr, 0);
    const GridColumn *n = AddGridColumnFromFieldDef(orderDef("Nazev", 2), &grid, QStringLiteral("Nazev"), added, nullptr, 0);
    const GridColumn *p = AddGridColumnFromFieldDef(orderDef("Popis", 3), &grid, QStringLiteral("Popis"), added, nullptr, 0);

    const QFontMetrics title(grid.horizontalHeader()->font());
    EXPECT_GT(k->Width(), title.horizontalAdvance(QString::fromUtf8("Poznámka k výrobě")));
    // The column must be wider than the longest part and narrower than the whole string on one
    // line, which holds only if the parts are measured separately.
    EXPECT_LT(k->Width(), title.horizontalAdvance(QString::fromUtf8("Množství vyrobené|Poznámka k výrobě")))
        << "the lines of a caption of several lines are measured apart";
    const int chr = QFontMetrics(grid.font()).averageCharWidth();
    // A size of 30 gives room for at least 30 average characters. A size of 250 isn't followed
    // that far: the width stops at 40 characters plus 5.
    EXPECT_GE(n->Width(), 30 * chr);
    EXPECT_LE(p->Width(), 40 * chr + 5) << "a long text column still fits a screen";
}

TEST_F(GridColumnsTest, ByNamesAddsTheNamedVisibleColumns)
{
    TFieldDefsMXArray defs{orderDef("C", 3), orderDef("A", 1), orderDef("B", 2)};
    // The names only select, again regardless of case. The order comes from OrderIndex, so B (2)
    // precedes C (3) although "c" is named first.
    AddGridColumnsByNames(&grid, defs, {QStringLiteral("c"), QStringLiteral("B")});
    EXPECT_EQ(columnNames(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    // An empty list selects every visible definition. B and C already have columns and must not
    // appear twice, and A still has to come first.
    AddGridColumnsByNames(&grid, defs, {});
    EXPECT_EQ(columnNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    for (int i = 0; i < grid.ColumnCount(); ++i) EXPECT_TRUE(grid.Column(i)->Visible());
}

} // namespace
