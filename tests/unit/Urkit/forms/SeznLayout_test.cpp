/*
 * Checks the functions that decide a list's layout: the name of its ini section, which columns it
 * shows, its window size and height, and the text listing of its field definitions. No list form
 * is made; plain values go in and the decision comes back, so each rule is tested alone.
 */
#include "SeznLayout.h"

#include "MemTable.h"

#include <gtest/gtest.h>

namespace {

TFieldDefMX layoutDef(const char *name, bool visible, bool isDefault = false, bool always = false)
{
    TFieldDefMX d;
    d.FieldName = QString::fromLatin1(name);
    d.DisplayLabel = QString::fromLatin1(name);
    d.FieldType = ftInteger;
    d.Visible = visible;
    d.DefaultField = isDefault;
    d.AlwaysVisible = always;
    return d;
}

TEST(SeznLayout, SectionNamesTellPagesFromWindows)
{
    // The same list on a page of the main window and as a window of its own never shares a section.
    EXPECT_EQ(SeznIniSection("fVyrobnySezn", "DBGridEh1", "Pvr", true), QStringLiteral("fVyrobnySezn_DBGridEh1_Pvr"));
    EXPECT_EQ(SeznIniSection("fVyrobnySezn", "DBGridEh1", "Pvr", false), QStringLiteral("fVyrobnySezn_DBGridEh1_Pvr_0"));
    EXPECT_EQ(SeznIniSection("", "FormSize", "Pvr", false), QStringLiteral("_FormSize_Pvr_0"));
}

TEST(SeznLayout, ColumnChoice)
{
    // Column c is a default one but not visible, so it is in none of the expected results; d is
    // always visible and joins whatever is chosen.
    const TFieldDefsMXArray defs{layoutDef("a", true, true), layoutDef("b", true), layoutDef("c", false, true), layoutDef("d", true, false, true)};
    const TFieldDefsMXArray noDefaults{layoutDef("a", true), layoutDef("b", true)};
    struct Case {
        const char *what;
        const TFieldDefsMXArray *defs;
        QString prefix;
        bool editor;
        // Names are separated by semicolons. In "b;;a" the empty item is skipped and the stored
        // order kept, then d is added: b, a, d.
        QString stored;
        bool shift;
        bool allVisible;
        bool stores;
        QStringList names;
    } cases[] = {
        {"no prefix: every column", &defs, "", true, "b", false, false, false, {}},
        {"no column editor: every column", &defs, "p", false, "b", false, false, false, {}},
        {"stored columns and the always-visible one", &defs, "p", true, "b;;a", false, false, true, {"b", "a", "d"}},
        {"nothing stored: the default ones", &defs, "p", true, "", false, false, true, {"a", "d"}},
        {"Shift ignores what is stored", &defs, "p", true, "b", true, false, true, {"a", "d"}},
        {"first start shows every visible one", &defs, "p", true, "", false, true, true, {"a", "b", "d"}},
        {"no default definition: every visible one", &noDefaults, "p", true, "", false, false, true, {"a", "b"}},
    };
    for (const Case &c : cases) {
        const TSeznColumnChoice choice = ChooseSeznColumns(*c.defs, c.prefix, c.editor, c.stored, c.shift, c.allVisible);
        EXPECT_EQ(choice.StoresColumns, c.stores) << c.what;
        // When StoresColumns is false, an empty list of names means every column, not none.
        EXPECT_EQ(choice.Names, c.names) << c.what;
    }
}

TEST(SeznLayout, FormSize)
{
    const QSize main(800, 600);
    EXPECT_EQ(ChooseSeznFormSize({500, 300}, false, {0, 0}, main), QSize(500, 300));
    // A stored width larger than the main window is cut to it.
    EXPECT_EQ(ChooseSeznFormSize({1200, 300}, false, {0, 0}, main), QSize(800, 300));
    // A stored height of 0 makes the whole stored size invalid: the width of 500 is dropped too.
    EXPECT_EQ(ChooseSeznFormSize({500, 0}, false, {400, 250}, main), QSize(400, 250));
    EXPECT_EQ(ChooseSeznFormSize({500, 300}, true, {400, 250}, main), QSize(400, 250));
    // An empty QSize means there is no main window to measure against, so nothing is cut.
    EXPECT_EQ(ChooseSeznFormSize({1200, 900}, false, {0, 0}, QSize()), QSize(1200, 900));
}

TEST(SeznLayout, AutoHeight)
{
    TSeznHeightParts p;
    p.Header = 30;
    p.Buttons = 40;
    p.Rows = 5;
    p.FooterRows = 1;
    EXPECT_EQ(SeznAutoHeight(p, 0), -1) << "no main window: the height stays";
    // The 6 is five rows and one footer row; 16 is the row height used while RowHeight is not set.
    // The total is 254.
    EXPECT_EQ(SeznAutoHeight(p, 2000), 30 + 40 + 16 * 6 + 80 + 8);
    p.Detail = 100;
    p.Pick = 25;
    // The detail brings its own 100 and a further 50, the pick row 25, which makes 429. The 50 is
    // gone in the next case, with ten rows of height 20.
    EXPECT_EQ(SeznAutoHeight(p, 2000), 30 + 40 + 16 * 6 + 80 + 8 + 100 + 50 + 25);
    p.Rows = 10;
    p.RowHeight = 20;
    EXPECT_EQ(SeznAutoHeight(p, 2000), 30 + 40 + 20 * 11 + 80 + 8 + 100 + 25);
    // The parts add up to 503, but a main window of 300 limits the height to 290.
    EXPECT_EQ(SeznAutoHeight(p, 300), 290);
}

TEST(SeznLayout, FieldDefsListing)
{
    MemTable t;
    t.GetFieldDefs().add(QStringLiteral("a"), ftInteger);
    t.Open();
    // The appended record supplies the 7 at the end of the first line.
    t.AppendRecord({Variant(7)});
    const QStringList lines = SeznFieldDefsListing(TFieldDefsMXArray{layoutDef("a", true), layoutDef("zz", false)}, &t).split('\n');
    ASSERT_EQ(lines.size(), 2);
    // The name and the label are each padded to 30 characters; the visible flag and the value
    // follow.
    EXPECT_EQ(lines[0], QStringLiteral("0\ta") + QString(29, ' ') + QStringLiteral("a") + QString(29, ' ') +
                            QStringLiteral("1   7"));
    // The table has no field zz; the listing says so in place of a value instead of failing.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("0   neexistuje")));
}

} // namespace
