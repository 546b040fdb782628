/*
 * Checks the database navigator on two levels. The first tests call its rule functions with plain
 * tables: which buttons are enabled, how wide they are and where glyph and caption go inside one.
 * The later tests build the navigators themselves over a three-record MemTable, joined through a
 * DataSource, and press buttons or keys to see the dataset move, edit and delete. Changes of the
 * dataset flow back through the same source and switch the buttons on and off. The order of steps
 * inside a test matters, because a click leaves the table in a position and state that the next
 * lines rely on.
 */
#include "DataSource.h"
#include "Field.h"
#include "MemTable.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "ShownWhole.h"
#include "uDBNavigatorMX.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Writes the flags as ones and zeros in button order, so a failed comparison prints a line where
// the wrong button can be counted off.
QString enabledText(const std::array<bool, NavigateBtnCount> &e)
{
    QString s;
    for (bool b : e) s += b ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}
} // namespace

TEST(DBNavigatorRules, EnabledButtonsOverStateAndDSEnabled)
{
    // Order: First Prior Next Last Insert Edit Delete Post Cancel Refresh.
    const TDSEnabledSet none;
    // The first value is wrapped in the set type so that the | joins two sets and not two bare
    // enumerators.
    const TDSEnabledSet both = TDSEnabledSet(dseInActive) | dseReadOnly;
    struct Row {
        const char *what;
        TNavigatorState state;
        TDSEnabledSet dse;
        const char *enabled;
    };
    // Rows that differ show the place of a flag in the state: the first is false for a disabled
    // navigator, the second without a source, the third for a read-only dataset. The fourth is
    // true on the first record, the fifth on the last, the sixth while editing, and the seventh is
    // false when there are no records. The last row has the first-record flag set and still
    // expects First and Prior enabled, whereas the same flag with an empty set switches both off.
    const Row rows[] = {
        {"no source, nothing allowed", {true, false, false, true, true, false, false}, none, "0000000000"},
        {"no source, defaults", {true, false, false, true, true, false, false}, both, "1111100000"},
        {"navigator disabled", {false, true, true, false, false, false, true}, both, "0000000000"},
        {"browse in the middle", {true, true, true, false, false, false, true}, none, "1111111001"},
        {"browse on the first record", {true, true, true, true, false, false, true}, none, "0011111001"},
        {"browse on the last record", {true, true, true, false, true, false, true}, none, "1100111001"},
        {"empty", {true, true, true, true, true, false, false}, none, "0000110001"},
        {"editing", {true, true, true, false, false, true, true}, none, "1111101111"},
        {"read-only dataset", {true, true, false, false, false, false, true}, none, "1111000000"},
        {"read-only dataset, read-only allowed", {true, true, false, false, false, false, true}, dseReadOnly,
         "1111111001"},
        {"read-only dataset, defaults", {true, true, false, true, false, false, true}, both, "1111111001"},
    };
    for (const Row &r : rows) EXPECT_EQ(enabledText(NavigatorEnabledButtons(r.state, r.dse)), QLatin1String(r.enabled)) << r.what;
}

TEST(DBNavigatorRules, LayoutSharesTheWidthOut)
{
    struct Row {
        int total;
        bool aligned;
        TButtonSet visible;
        int extra;
        int expectTotal;
        std::vector<int> sizes; // of the visible buttons, in order
    };
    const TButtonSet editing{nbInsert, nbEdit, nbDelete, nbPost, nbCancel, nbRefresh};
    // 241 over ten buttons gives 24 each, and unaligned the total shrinks to 240. Aligned, 245 is
    // kept and its five spare pixels are spread, one to every second button. Six buttons in 50
    // fall back to the minimum of 20, so the total grows to 120. With 20 extra in 300, (300 - 20)
    // / 6 gives 46 and leaves 4, and Insert takes 46 + 20 + 4 = 70. With no visible button the
    // total is still one minimum, 20.
    const Row rows[] = {
        {241, false, TButtonSet::All(), 0, 240, {24, 24, 24, 24, 24, 24, 24, 24, 24, 24}},
        {245, true, TButtonSet::All(), 0, 245, {24, 25, 24, 25, 24, 25, 24, 25, 24, 25}},
        {100, true, TButtonSet{nbInsert, nbEdit, nbDelete}, 0, 100, {33, 34, 33}},
        {50, false, editing, 0, 120, {20, 20, 20, 20, 20, 20}},
        {300, false, editing, 20, 300, {70, 46, 46, 46, 46, 46}},
        {10, false, TButtonSet{}, 0, 20, {}},
    };
    for (const Row &r : rows) {
        // The 20 is the smallest size a button may get, and it overrules a total that is too
        // small.
        const TNavigatorLayout l = NavigatorLayout(r.total, r.aligned, r.visible, 20, r.extra);
        EXPECT_EQ(l.Total, r.expectTotal) << r.total;
        std::vector<int> sizes;
        int pos = 0;
        for (int i = 0; i < NavigateBtnCount; ++i) {
            if (!r.visible.contains(static_cast<TNavigateBtn>(i))) {
                EXPECT_GT(l.Pos[static_cast<size_t>(i)], l.Total); // hidden beyond the end
                continue;
            }
            // The running sum of the sizes must equal the next position, so visible buttons touch
            // without gaps and hidden ones take no room between them.
            EXPECT_EQ(l.Pos[static_cast<size_t>(i)], pos);
            pos += l.Size[static_cast<size_t>(i)];
            sizes.push_back(l.Size[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(sizes, r.sizes) << r.total;
    }
}

TEST(DBNavigatorRules, GlyphAndCaptionByMarginAndSpacing)
{
    struct Row {
        const char *what;
        QSize client, glyph, text;
        Qt::ToolButtonStyle layout;
        int margin, spacing;
        QPoint glyphAt, textAt;
    };
    // A default QSize is -1 by -1 in Qt, not 0 by 0, and this is how a button without a caption is
    // described here.
    const QSize glyph(16, 16), text(40, 13), none;
    // A margin or spacing of -1 means centred. With margin 4 the glyph ends at 20, and the caption
    // of 40 is centred in the remaining 80, at 20 + 20 = 40. With both at -1 the free 100 - 16 -
    // 40 = 44 makes three gaps of 14, so the caption starts at 14 + 16 + 14 = 44. With a gap of 2
    // the block of 58 is centred at 21, and the caption follows at 39.
    const Row rows[] = {
        // The navigator's own: the glyph 4 from the left, the caption centred in the rest.
        {"margin 4, caption centred", {100, 25}, glyph, text, Qt::ToolButtonTextBesideIcon, 4, -1, {4, 5}, {40, 6}},
        {"both centred, equal gaps", {100, 25}, glyph, text, Qt::ToolButtonTextBesideIcon, -1, -1, {14, 5}, {44, 6}},
        {"a fixed gap, centred together", {100, 25}, glyph, text, Qt::ToolButtonTextBesideIcon, -1, 2, {21, 5}, {39, 6}},
        {"both fixed", {100, 25}, glyph, text, Qt::ToolButtonTextBesideIcon, 4, 3, {4, 5}, {23, 6}},
        {"no caption: the glyph alone centred", {100, 25}, glyph, none, Qt::ToolButtonTextBesideIcon, -1, -1, {42, 5},
         {58, 13}},
        {"glyph on top", {60, 50}, glyph, {30, 13}, Qt::ToolButtonTextUnderIcon, 4, -1, {22, 4}, {15, 28}},
    };
    for (const Row &r : rows) {
        const TNavButtonContent c = NavButtonContentLayout(r.client, r.glyph, r.text, r.layout, r.margin, r.spacing);
        EXPECT_EQ(c.Glyph, r.glyphAt) << r.what;
        EXPECT_EQ(c.Text, r.textAt) << r.what;
    }
}

TEST(DBNavigatorRules, MarginAndSpacingGoToEveryButton)
{
    TDBNavigatorMX nav;
    // The defaults are those of the first row of the layout table: glyph 4 from the edge, caption
    // centred in the rest.
    EXPECT_EQ(nav.ButtonMargin(), 4);
    EXPECT_EQ(nav.ButtonSpacing(), -1);
    nav.SetButtonMargin(2);
    nav.SetButtonSpacing(5);
    for (int i = 0; i < NavigateBtnCount; ++i) {
        const TNavButton *b = nav.Button(static_cast<TNavigateBtn>(i));
        EXPECT_TRUE(b->OwnContentLayout);
        EXPECT_EQ(b->Margin, 2);
        EXPECT_EQ(b->Spacing, 5);
    }
    // The plain navigator leaves its glyphs to the style.
    TDBNavigMX plain;
    EXPECT_FALSE(plain.Button(nbFirst)->OwnContentLayout);
}

namespace {
// A table of three records with its source. The source is declared after the table it points to,
// so it is built later and destroyed earlier.
class NavigatorTest : public ::testing::Test {
protected:
    MemTable t;
    DataSource source{&t};

    void SetUp() override
    {
        t.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 20);
        t.Open();
        for (const char *n : {"a", "b", "c"}) t.AppendRecord({Variant(n)});
        // The tests count on starting at record 1: Prior is expected to be disabled there, and one
        // Next has to give record 2.
        t.First();
    }
};
} // namespace

TEST_F(NavigatorTest, ButtonsFollowTheDatasetAndDoItsActions)
{
    TDBNavigMX nav;
    // With an empty set the dataset's position and state alone decide, which is what the next
    // checks watch.
    nav.SetDSEnabled({});
    nav.SetDataSource(&source);
    EXPECT_FALSE(nav.Button(nbPrior)->isEnabled());
    EXPECT_TRUE(nav.Button(nbNext)->isEnabled());
    QList<TNavigateBtn> clicked;
    nav.OnClick = [&](QObject *, TNavigateBtn b) { clicked << b; };
    nav.Button(nbLast)->click();
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_FALSE(nav.Button(nbNext)->isEnabled());
    nav.Button(nbEdit)->click();
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_TRUE(nav.Button(nbPost)->isEnabled());
    EXPECT_FALSE(nav.Button(nbEdit)->isEnabled());
    nav.Button(nbCancel)->click();
    EXPECT_EQ(clicked, (QList<TNavigateBtn>{nbLast, nbEdit, nbCancel}));

    // Delete asks; Cancel keeps the record, OK deletes it.
    ScopedScriptedDialogs dialogs;
    // Answers are used in the order they were pushed, one for each box. The number picks the
    // button of the box: 1 is Cancel, 0 is OK.
    dialogs->push(ScriptedAnswer::Press(1));
    dialogs->push(ScriptedAnswer::Press(0));
    nav.Button(nbDelete)->click();
    EXPECT_EQ(t.RecordCount(), 3);
    nav.Button(nbDelete)->click();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(dialogs->requests()[0].text, QString::fromUtf8("Smazat záznam ?"));
    // Both answers are used up by now, so this click has to delete without asking.
    nav.ConfirmDelete = false;
    nav.Button(nbDelete)->click();
    EXPECT_EQ(t.RecordCount(), 1);

    // No data source: nothing is enabled without dseInActive.
    nav.SetDataSource(nullptr);
    for (int i = 0; i < NavigateBtnCount; ++i) EXPECT_FALSE(nav.Button(static_cast<TNavigateBtn>(i))->isEnabled());
}

TEST_F(NavigatorTest, AnAssignedEventReplacesTheDatasetAction)
{
    TDBNavigatorMX nav;
    nav.SetDataSource(&source);
    EXPECT_EQ(nav.Button(nbInsert)->text(), QString::fromUtf8("Přidat"));
    EXPECT_FALSE(nav.Button(nbFirst)->isVisible());
    int inserts = 0;
    QList<TNavigateBtn> before;
    nav.OnClickInsert = [&](QObject *) { ++inserts; };
    nav.BeforeAction = [&](QObject *, TNavigateBtn b) { before << b; };
    nav.Button(nbInsert)->click();
    EXPECT_EQ(inserts, 1);
    // Still browsing: had the click also reached the dataset's own insert, the state would have
    // changed.
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_TRUE(before.isEmpty()); // the event alone
    nav.Button(nbEdit)->click();    // no event: the dataset's action, after BeforeAction
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(before, (QList<TNavigateBtn>{nbEdit}));
    t.Cancel();

    // Without data the event still runs with dseInActive, and nothing at all without it.
    nav.SetDataSource(nullptr);
    EXPECT_TRUE(nav.Button(nbInsert)->isEnabled());
    nav.Button(nbInsert)->click();
    EXPECT_EQ(inserts, 2);
    nav.SetDSEnabled(dseReadOnly);
    // Called directly, because click() does nothing on a disabled QAbstractButton and would not
    // reach the navigator's own check.
    nav.BtnClick(nbInsert);
    EXPECT_EQ(inserts, 2);
}

TEST_F(NavigatorTest, CaptionsRepeatKeysAndTheWideInsertButton)
{
    TDBNavigatorMX nav;
    nav.SetDataSource(&source);
    nav.SetVisibleButtons(TButtonSet::All());
    nav.show(); // resizing lays the buttons out once the navigator is shown
    EXPECT_TRUE(nav.Button(nbNext)->autoRepeat());
    EXPECT_EQ(nav.Button(nbNext)->autoRepeatDelay(), 400);
    EXPECT_EQ(nav.Button(nbNext)->autoRepeatInterval(), 100);
    EXPECT_FALSE(nav.Button(nbInsert)->autoRepeat());

    // The bar in a caption becomes a line break. The list has one entry, so the other buttons
    // still have their own captions, as the upper-cased Prior shows.
    nav.SetCaptions({QStringLiteral("A|B")});
    EXPECT_EQ(nav.Button(nbFirst)->text(), QStringLiteral("A\nB"));
    nav.UpperCase();
    EXPECT_EQ(nav.Button(nbPrior)->text(), QString::fromUtf8("PŘEDCH"));

    // A short Insert caption: equal buttons; a long one widens Insert.
    nav.SetVisibleButtons({nbInsert, nbEdit, nbDelete});
    nav.resize(300, 25);
    EXPECT_EQ(nav.Button(nbInsert)->width(), nav.Button(nbEdit)->width());
    QStringList captions;
    // The whole list is read back and one entry replaced, so the other captions stay the same and
    // the widths can differ through Insert alone.
    for (int i = 0; i < NavigateBtnCount; ++i) captions << nav.Button(static_cast<TNavigateBtn>(i))->text();
    captions[nbInsert] = QString::fromUtf8("Nový záznam");
    nav.SetCaptions(captions);
    // No resize comes in between, so SetCaptions itself has to lay the buttons out again.
    EXPECT_GT(nav.Button(nbInsert)->width(), nav.Button(nbEdit)->width());
    EXPECT_EQ(nav.Button(nbEdit)->width(), nav.Button(nbDelete)->width());

    // Vertical: stacked at full width.
    nav.SetNavigOrientation(noVertical);
    nav.resize(80, 90);
    EXPECT_EQ(nav.Button(nbEdit)->x(), 0);
    EXPECT_EQ(nav.Button(nbEdit)->y(), nav.Button(nbInsert)->height());
    EXPECT_EQ(nav.Button(nbEdit)->width(), 80);

    // Left and Right move the focus mark; Space clicks the marked button.
    nav.SetNavigOrientation(noHorizontal);
    nav.SetVisibleButtons(TButtonSet::All());
    nav.activateWindow();
    nav.setFocus();
    QTest::keyClick(&nav, Qt::Key_Right);
    QTest::keyClick(&nav, Qt::Key_Right);
    // The mark starts on First, so two steps to the right reach Next, and Space then moves the
    // table from record 1 to 2.
    EXPECT_EQ(nav.FocusedButton(), nbNext);
    QTest::keyClick(&nav, Qt::Key_Space);
    EXPECT_EQ(t.RecNo(), 2);
    // Two steps would be enough from Next. The other three show that the mark stops at First;
    // wrapping round ten buttons would end on Post.
    for (int i = 0; i < 5; ++i) QTest::keyClick(&nav, Qt::Key_Left);
    EXPECT_EQ(nav.FocusedButton(), nbFirst);
}

// With all ten buttons the Czech captions and glyphs stand whole side by
// side, in order, across the navigator.
TEST_F(NavigatorTest, AllButtonsShowTheirCaptionsWhole)
{
    TDBNavigatorMX nav;
    nav.SetDataSource(&source);
    nav.SetVisibleButtons(TButtonSet::All());
    nav.resize(700, 28);
    nav.show();
    // Lets the pending show and resize events run, so the geometry read below is the final one.
    QApplication::processEvents();
    const QStringList captions{QString::fromUtf8("První"),  QString::fromUtf8("Předch"), QString::fromUtf8("Další"),
                               QString::fromUtf8("Posled"), QString::fromUtf8("Přidat"), QString::fromUtf8("Opravit"),
                               QString::fromUtf8("Smazat"), QString::fromUtf8("Uložit"), QString::fromUtf8("Storno"),
                               QString::fromUtf8("Obnovit")};
    int right = 0;
    for (int i = 0; i < NavigateBtnCount; ++i) {
        const TNavButton *b = nav.Button(static_cast<TNavigateBtn>(i));
        EXPECT_EQ(b->text(), captions[i]);
        EXPECT_FALSE(b->icon().isNull()) << i;
        EXPECT_TRUE(TextShownWhole(*b));
        EXPECT_EQ(b->x(), right) << "button " << i << " follows the one before";
        // QRect::right() is x + width - 1, so one is added to get where the next button must
        // begin.
        right = b->geometry().right() + 1;
    }
    // The last button ends exactly at the navigator's edge, so no rest of the division is left
    // uncovered.
    EXPECT_EQ(right, nav.width());
    SaveScreenshot(nav, "dbnavigator");
}
