/*
 * Tests the button chooser from its input to the user's choice: lists with "+" headings and menus
 * are turned into categories, and the dialog then shows them and returns the number or tag of the
 * chosen button. The dialog tests queue scripted answers before they call InputBtn or
 * InputBtnFromMenu. The answers are used in order: a Do step that just looks leaves the dialog
 * open for the next answer, while a click on a button, Esc, the close box or reject() ends it.
 * Remembered choices are kept by caption outside the dialog, so the tests use different captions
 * to stay independent.
 */
#include "AppUtilsMX.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "ShownWhole.h"
#include "uCategoryButtonsMX.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QStringList L(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *i : items) out << QString::fromUtf8(i);
    return out;
}

// The dialog must contain a chooser, as the result of findChild is dereferenced at once.
TCategoryButtonsMX &chooser(QDialog &dialog)
{
    return *dialog.findChild<TCategoryButtonsMX *>();
}

// Clicks the n-th button (over all categories) with the mouse.
ScriptedAnswer clickButton(int n)
{
    // n is captured by value because the step runs later, when the dialog is open.
    return ScriptedAnswer::Do([n](QDialog &dialog) {
        TCategoryButtonsMX &c = chooser(dialog);
        // Counts buttons across categories and skips headings, as InputBtn does: with two buttons
        // in the first category, n = 2 is the first button of the second.
        int i = 0;
        for (int k = 0; k < c.CategoryCount(); ++k)
            for (int b = 0; b < c.Category(k)->Count(); ++b, ++i)
                if (i == n) {
                    // ButtonRect is in the viewport's coordinates, so the click goes to the
                    // viewport and not to the chooser itself.
                    QTest::mouseClick(c.viewport(), Qt::LeftButton, {}, c.ButtonRect(*c.Category(k)->Item(b)).center());
                    return;
                }
        FAIL() << "no button " << n;
    });
}

QAction *item(QMenu &menu, const char *caption, int tag)
{
    QAction *a = menu.addAction(QString::fromUtf8(caption));
    SetMenuItemTag(a, tag);
    return a;
}
} // namespace

TEST(CategoryButtonsParse, EntriesBecomeCategories)
{
    struct Row {
        const char *what;
        QStringList entries;
        QList<TCategoryEntry> categories;
    };
    // An empty list still gives one category without caption or buttons, so callers can rely on a
    // first category.
    const Row rows[] = {
        {"empty", {}, {{}}},
        {"buttons only", L({"a", "b"}), {{QString(), L({"a", "b"})}}},
        {"leading heading names the first",
         L({"+Rok", "Leden", "Únor", "+Čtvrtletí", "První"}),
         {{QStringLiteral("Rok"), L({"Leden", "Únor"})}, {QStringLiteral("Čtvrtletí"), L({"První"})}}},
        {"heading after buttons starts a second",
         L({"x", "+Jiné", "y"}),
         {{QString(), L({"x"})}, {QStringLiteral("Jiné"), L({"y"})}}},
        {"two headings in a row leave an empty category",
         L({"+A", "+B", "c"}),
         {{QStringLiteral("A"), {}}, {QStringLiteral("B"), L({"c"})}}},
        {"a lone plus is an empty heading", L({"a", "+"}), {{QString(), L({"a"})}, {}}},
    };
    for (const Row &r : rows) EXPECT_EQ(ButtonsToCategories(r.entries), r.categories) << r.what;
    // 301 characters with the plus; the plus is dropped and the remaining 300 are cut to 255.
    const QString longHeading = QStringLiteral("+") + QString(300, QLatin1Char('x'));
    EXPECT_EQ(ButtonsToCategories({longHeading}).first().Caption.size(), 255);
}

TEST(CategoryButtonsParse, MenuBecomesHeadingsAndTags)
{
    QMenu menu;
    menu.addSeparator()->setStatusTip(QStringLiteral("nic")); // first: adds nothing
    item(menu, "Faktura", 10);
    // An empty status tip still makes a heading, the bare "+" in the expected list.
    menu.addSeparator()->setStatusTip(QString());
    menu.addSeparator()->setStatusTip(QStringLiteral("po prázdném nic")); // right after an empty heading
    item(menu, "Dobropis", 11);
    menu.addSeparator()->setStatusTip(QStringLiteral("Výkazy"));
    QMenu *sub = menu.addMenu(QStringLiteral("Měsíční"));
    // A submenu's title becomes a heading, so its own tag 99 must not turn up among the tags.
    SetMenuItemTag(sub->menuAction(), 99);
    item(*sub, "Výroba", 20);
    item(*sub, "Spotřeba", 20); // duplicates stay
    QMenu *off = menu.addMenu(QStringLiteral("Vypnuté"));
    item(*off, "Skryté", 30);
    // Disabling the submenu drops its heading together with the item inside, though that item
    // itself is enabled.
    off->menuAction()->setEnabled(false);
    item(menu, "Neviditelná", 40)->setVisible(false);
    item(menu, "Zakázaná", 41)->setEnabled(false);
    QAction *hiddenSeparator = menu.addSeparator();
    hiddenSeparator->setStatusTip(QStringLiteral("skrytá"));
    hiddenSeparator->setVisible(false);
    // Nothing starts a new heading after the submenu, so this item ends up under "Měsíční", the
    // last heading written.
    item(menu, "OTE", 50);

    StringArray captions;
    IntegerArray tags;
    MenuToButtons(menu.actions(), captions, tags);
    EXPECT_EQ(captions, L({"Faktura", "+", "Dobropis", "+Výkazy", "+Měsíční", "Výroba", "Spotřeba", "OTE"}));
    // Headings get no tag, so there are 8 captions but 5 tags. A tag's position is the button's
    // number across categories: button 4 is "OTE" with tag 50.
    EXPECT_EQ(tags, (IntegerArray{10, 11, 20, 20, 50}));
}

TEST(CategoryButtonsChooser, HeadingsAndButtonsNumberedAcrossCategories)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TCategoryButtonsMX &c = chooser(dialog);
        ASSERT_EQ(c.CategoryCount(), 2);
        EXPECT_EQ(c.Category(0)->Caption, QStringLiteral("Rok"));
        EXPECT_EQ(c.Category(1)->Caption, QString::fromUtf8("Čtvrtletí"));
        EXPECT_EQ(c.Category(0)->Count(), 2);
        EXPECT_EQ(c.SelectedItem(), nullptr); // index outside the buttons
        // 70 is the height for an empty list; three button heights and 20 more come on top.
        EXPECT_EQ(dialog.size(), QSize(350, 70 + 3 * c.ButtonHeight() + 20));
        EXPECT_GE(dialog.height() - 10, c.BtnHeight()); // everything fits
        // isHidden() is true just for a widget that was itself hidden, so this does not depend on
        // whether the dialog is on screen.
        EXPECT_TRUE(dialog.findChild<QWidget *>(QStringLiteral("PanelBtn"))->isHidden());
    }));
    // Button 2, counted from 0 without headings, is "První"; that is the index returned below.
    dialogs->push(clickButton(2));
    // Outside the three buttons, so nothing is selected at the start.
    int index = 7;
    EXPECT_TRUE(TCategoryButtonsMX::InputBtn(index, QStringLiteral("Období"),
                                             L({"+Rok", "2012", "2013", "+Čtvrtletí", "První"}), false));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(dialogs->requests().first().buttons, L({"2012", "2013", "První"}));
}

TEST(CategoryButtonsChooser, EmptyListClosedReturnsFalse)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        EXPECT_EQ(dialog.size(), QSize(350, 70));
        EXPECT_EQ(chooser(dialog).CategoryCount(), 1);
    }));
    dialogs->push(ScriptedAnswer::Esc());
    int index = 3;
    EXPECT_FALSE(TCategoryButtonsMX::InputBtn(index, QStringLiteral("Nic"), {}, true));
    // Closing without a choice leaves the caller's index alone and stores nothing, though the last
    // argument asks for the choice to be remembered; -1 means that no number is stored.
    EXPECT_EQ(index, 3);
    EXPECT_EQ(TStorageIndexMX::GetIndex(QStringLiteral("Nic")), -1);
}

TEST(CategoryButtonsChooser, StoredChoicePreselectedPerCaption)
{
    ScopedScriptedDialogs dialogs;
    const QStringList buttons = L({"Faktura", "Dobropis", "Výkaz"});
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TCategoryButtonsMX &c = chooser(dialog);
        // Nothing is stored for this caption yet, so the index passed in decides.
        EXPECT_EQ(c.SelectedItem(), c.Category(0)->Item(0)); // the index passed in
        EXPECT_EQ(c.SelectedButtonColor, c.HotButtonColor);
    }));
    dialogs->push(clickButton(1));
    int index = 0;
    ASSERT_TRUE(TCategoryButtonsMX::InputBtn(index, QStringLiteral("Tisk - Faktury"), buttons, true));
    // The key ignores case and outer spaces.
    EXPECT_EQ(TStorageIndexMX::GetIndex(QStringLiteral("  tisk - FAKTURY ")), 1);

    // Another spelling of the caption shares the number, which wins over the index passed in.
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TCategoryButtonsMX &c = chooser(dialog);
        EXPECT_EQ(c.SelectedItem(), c.Category(0)->Item(1));
        // The stored button 1 is selected, so one step down reaches button 2 and Return chooses
        // it. The new choice replaces the stored 1.
        QTest::keyClick(&c, Qt::Key_Down);
        QTest::keyClick(&c, Qt::Key_Return);
    }));
    // Differs from the stored 1, so the selection seen in the step above can come just from the
    // store.
    index = 0;
    ASSERT_TRUE(TCategoryButtonsMX::InputBtn(index, QStringLiteral("TISK - faktury "), buttons, true));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(TStorageIndexMX::GetIndex(QStringLiteral("Tisk - Faktury")), 2);
    // Storing under another caption must not disturb the first one.
    TStorageIndexMX::Add(QStringLiteral("jiný"), 5);
    EXPECT_EQ(TStorageIndexMX::GetIndex(QStringLiteral("Tisk - Faktury")), 2);
    EXPECT_EQ(TStorageIndexMX::GetIndex(QStringLiteral("JINÝ")), 5);
}

TEST(CategoryButtonsChooser, HeadingClickDoesNotCollapse)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TCategoryButtonsMX &c = chooser(dialog);
        const QRect heading = c.CategoryBounds(*c.Category(1));
        // 4 pixels below the category's top edge lies in its heading, above the buttons.
        QTest::mouseClick(c.viewport(), Qt::LeftButton, {}, QPoint(20, heading.top() + 4));
        EXPECT_FALSE(c.Category(1)->Collapsed());
        EXPECT_TRUE(dialog.isVisible());
        // Once the program collapses one, headings work.
        c.Category(0)->SetCollapsed(true);
        // The bounds are asked for again because collapsing the first category moves the second
        // one up; the old rectangle would miss the heading.
        QTest::mouseClick(c.viewport(), Qt::LeftButton, {}, QPoint(20, c.CategoryBounds(*c.Category(1)).top() + 4));
        EXPECT_FALSE(c.FZakazatZabaleniCategory);
        EXPECT_TRUE(c.Category(1)->Collapsed());
    }));
    dialogs->push(ScriptedAnswer::CloseBox());
    int index = 0;
    EXPECT_FALSE(TCategoryButtonsMX::InputBtn(index, QStringLiteral("Hlavičky"), L({"a", "+B", "b"}), false));
}

TEST(CategoryButtonsChooser, FirstHotDrawingIsPlain)
{
    TCategoryButtonsMX c;
    c.SetButtonOptions(TCatButtonOptions(boFullSize));
    c.RegularButtonColor = Qt::blue;
    c.HotButtonColor = Qt::red;
    c.AddCategory()->AddItem(QStringLiteral("a"));
    c.resize(200, 80);
    c.show();
    const QPoint at = c.ButtonRect(*c.Category(0)->Item(0)).center();
    // Makes the button hot without a click.
    QTest::mouseMove(c.viewport(), at);
    EXPECT_EQ(c.HotButton(), c.Category(0)->Item(0));
    // This drawing uses up the first hot one, which is plain, and sets FHotEnabled; the next grab
    // then shows the hot colour.
    c.viewport()->grab();
    EXPECT_TRUE(c.FHotEnabled);
    const QImage plain = c.viewport()->grab().toImage();
    // Back to the state before the first hot drawing, so the next grab uses the regular blue
    // although the button is still hot.
    c.FHotEnabled = false;
    const QImage first = c.viewport()->grab().toImage();
    // The caption starts near the left edge, so a point 30 pixels right of the centre hits the
    // background and not a letter.
    EXPECT_EQ(QColor(plain.pixel(at + QPoint(30, 0))), QColor(Qt::red));
    EXPECT_EQ(QColor(first.pixel(at + QPoint(30, 0))), QColor(Qt::blue));
}

TEST(CategoryButtonsChooser, FromAMenuGivesTheItemsTag)
{
    QMenu menu;
    item(menu, "Faktura", 10);
    menu.addSeparator()->setStatusTip(QStringLiteral("Výkazy"));
    // The tag -1 is returned like any other, so for such an item the result equals that of a
    // closed dialog, as the Esc case below shows.
    item(menu, "OTE", -1);
    item(menu, "ERÚ", 30);
    ScopedScriptedDialogs dialogs;
    dialogs->push(clickButton(2));
    EXPECT_EQ(TCategoryButtonsMX::InputBtnFromMenu(&menu, nullptr, QStringLiteral("Menu tisku")), 30);
    dialogs->push(clickButton(1));
    EXPECT_EQ(TCategoryButtonsMX::InputBtnFromMenu(&menu, nullptr, QStringLiteral("Menu tisku 2")), -1);
    dialogs->push(ScriptedAnswer::Esc());
    // Without a menu the entries come from the action's submenu; the captions recorded below
    // confirm that they were read.
    EXPECT_EQ(TCategoryButtonsMX::InputBtnFromMenu(nullptr, menu.menuAction(), QStringLiteral("Menu tisku 3")), -1);
    EXPECT_EQ(dialogs->requests().last().buttons, L({"Faktura", "OTE", "ERÚ"}));
}

// The chooser shows every heading and button caption whole, one under the
// other inside the window, with the preset button selected.
TEST(CategoryButtonsChooser, HeadingsAndCaptionsShowWhole)
{
    ScopedScriptedDialogs dialogs;
    // Filled by the step while the dialog is open and compared after InputBtn has returned, so the
    // texts are copied and no pointers to items are kept.
    QStringList headings, captions;
    QString selected;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &dialog) {
        TCategoryButtonsMX &c = chooser(dialog);
        EXPECT_TRUE(InsideWindow(c));
        const QRect view = c.viewport()->rect();
        QFont bold = c.font(); // headings may be bold: measured so, they need the most
        bold.setBold(true);
        const QFontMetrics fm(c.font()), heading(bold);
        // The first row that is still free, carried across categories so that overlaps between
        // them are found too.
        int bottom = 0;
        for (int k = 0; k < c.CategoryCount(); ++k) {
            const TButtonCategory &category = *c.Category(k);
            headings << category.Caption;
            const QRect bounds = c.CategoryBounds(category);
            EXPECT_TRUE(view.contains(bounds)) << category.Caption.toStdString();
            // A heading is drawn 6 pixels in and 4 short of the edge.
            EXPECT_LE(heading.horizontalAdvance(category.Caption) + 10, bounds.width()) << category.Caption.toStdString();
            for (int b = 0; b < category.Count(); ++b) {
                const TButtonItem &item = *category.Item(b);
                captions << item.Caption;
                const QRect r = c.ButtonRect(item);
                EXPECT_TRUE(view.contains(r)) << item.Caption.toStdString();
                EXPECT_GE(r.top(), bottom) << item.Caption.toStdString() << " overlaps the button above";
                // QRect::bottom() is the last row inside: a button from 10 with height 20 ends at
                // 29, and the next may start at 30.
                bottom = r.bottom() + 1;
                // A caption is drawn 8 pixels in and 5 short of the edge.
                EXPECT_LE(fm.horizontalAdvance(item.Caption) + 13, r.width()) << item.Caption.toStdString();
            }
        }
        if (c.SelectedItem()) selected = c.SelectedItem()->Caption;
        SaveScreenshot(dialog, "category_buttons");
        // Ends the dialog without a choice, so no second answer is needed and InputBtn returns
        // false.
        dialog.reject();
    }));
    // Counted without headings, button 1 is "Faktura za výkup elektřiny", the caption expected as
    // selected.
    int index = 1;
    EXPECT_FALSE(TCategoryButtonsMX::InputBtn(index, QStringLiteral("Vyberte e-mailovou šablonu"),
                                              L({"+Bez šablony", "Bez šablony", "+Faktury", "Faktura za výkup elektřiny",
                                                 "Upomínka", "+Nastavení", "Definice šablon"}),
                                              false));
    EXPECT_EQ(headings, L({"Bez šablony", "Faktury", "Nastavení"}));
    EXPECT_EQ(captions, L({"Bez šablony", "Faktura za výkup elektřiny", "Upomínka", "Definice šablon"}));
    EXPECT_EQ(selected, QString::fromUtf8("Faktura za výkup elektřiny"));
    EXPECT_TRUE(dialogs->allAnswered());
}
