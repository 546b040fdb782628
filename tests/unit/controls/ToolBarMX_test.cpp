/*
 * Drives a toolbar that shows a main menu as drop-down buttons, then the plain toolbar and the
 * painting of menu items on their own. The menu tests share a fixture with a window, a menu bar
 * and a toolbar. An open drop-down blocks its caller in a loop, so a script of steps must be
 * installed before the click or call that opens it. The script waits for a menu's show event and
 * then sends keys or mouse moves from inside the loop. The main toolbar pointer and the DPI factor
 * are globals that helpers reset afterwards, while the last menu name is set anew for each fixture
 * test.
 */
#include "uToolBarMX.h"

#include "AppUtilsMX.h"
#include "Exception.h"
#include "SysUtilsMX.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

namespace {
// Runs one step on each menu that pops up, in order; a menu left without a
// step is closed, so a test never hangs in a menu loop.
class MenuScript : public QObject {
public:
    using Step = std::function<void(QMenu *)>;
    // On the application object the filter sees the events of all objects, including menus that do
    // not exist yet when the script starts.
    explicit MenuScript(std::initializer_list<Step> steps) : m_steps(steps) { qApp->installEventFilter(this); }
    ~MenuScript() override { qApp->removeEventFilter(this); }
    // True once the last step has been taken from the queue, which happens just before that step
    // runs.
    bool allRun() const { return m_steps.empty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *menu = qobject_cast<QMenu *>(watched);
        // The menu is the context of the timer below, so a menu destroyed before it fires cancels
        // the call. The script is captured by pointer and has to outlive the call.
        if (!menu || event->type() != QEvent::Show) return false;
        // After the menu's own show handling, inside its loop.
        QTimer::singleShot(0, menu, [this, menu] {
            if (m_steps.empty()) {
                menu->close();
                return;
            }
            // Copied and taken off the queue before it runs: a step may open another menu in a
            // nested loop, and that menu must get the next step, not this one again.
            const Step step = m_steps.front();
            m_steps.pop_front();
            step(menu);
        });
        // False lets the menu handle its own show event as usual.
        return false;
    }

private:
    std::deque<Step> m_steps;
};

void press(QMenu *menu, int key)
{
    QTest::keyClick(menu, Qt::Key(key));
}

// The object name is what LastMenuName is compared with; the text is only the caption the user
// sees.
QAction *item(QMenu *menu, const QString &name, const QString &text)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

// Soubor (Nový, heading "Tisk", "Tisk|Ctrl+P", Export > PDF, Konec), Úpravy (Kopírovat), Nápověda (O programu).
struct MainMenu {
    // The bar owns the menus made by addMenu, so the raw pointers below are valid as long as this
    // struct lives.
    QMenuBar bar;
    QMenu *soubor, *upravy, *napoveda, *exportMenu;
    MainMenu()
    {
        soubor = bar.addMenu(QStringLiteral("&Soubor"));
        soubor->menuAction()->setObjectName(QStringLiteral("Soubor1"));
        item(soubor, QStringLiteral("Novy1"), QStringLiteral("Nový"));
        // addSection makes a separator action with the heading as its text and no object name. It
        // counts as an action, so Export is at index 3.
        soubor->addSection(QStringLiteral("Tisk"));
        item(soubor, QStringLiteral("Tisk1"), QStringLiteral("Tisk sestavy|Ctrl+P"));
        exportMenu = soubor->addMenu(QStringLiteral("Export"));
        exportMenu->menuAction()->setObjectName(QStringLiteral("Export1"));
        item(exportMenu, QStringLiteral("ExportPdf1"), QStringLiteral("PDF"));
        item(soubor, QStringLiteral("Konec1"), QStringLiteral("Konec"));
        upravy = bar.addMenu(QStringLiteral("Ú&pravy"));
        item(upravy, QStringLiteral("Kopirovat1"), QStringLiteral("Kopírovat"));
        napoveda = bar.addMenu(QStringLiteral("&Nápověda"));
        item(napoveda, QStringLiteral("Oprogramu1"), QStringLiteral("O programu"));
    }
};

// Puts the toolbar into a shown window with the three menus above. The window owns the toolbar as
// its parent, and menu is declared after window, so the menus are destroyed while the toolbar
// still exists.
class ToolBarMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 100);
        bar = new TToolBarMX(&window);
        // The order matters: SetMenu gives the menus the owner-drawn style only if XPMenu is
        // already on. The first test shows this with a bar set up the other way round.
        bar->SetXPMenu(true);
        bar->SetMenu(&menu.bar);
        bar->resize(400, 29);
        window.show();
        QApplication::processEvents();
        // A choice is remembered only for the bar that MainToolBar points to. The starting name
        // belongs to no menu item, so an unchanged value is easy to tell from a remembered one.
        MainToolBar = bar;
        LastMenuName = QStringLiteral("Puvodni1");
    }
    // The toolbar dies with the fixture's window, so the global pointer must not outlive the test.
    void TearDown() override { MainToolBar = nullptr; }
    TToolButtonMX *button(int i) const { return bar->Button(i); }
    // For a button with a menu this returns only after the menu loop has ended, so the script has
    // to be in place first.
    void click(TToolButtonMX *b) { QTest::mouseClick(b, Qt::LeftButton); }

    QWidget window;
    MainMenu menu;
    TToolBarMX *bar = nullptr;
};

// Sets the global DPI factor for one scope. The destructor goes back to 1.0, not to the former
// value, so a nested use would not restore the outer factor.
struct DpiFactor {
    explicit DpiFactor(double f) { SetDPIFactor(f); }
    ~DpiFactor() { SetDPIFactor(1.0); }
};
} // namespace

// Changes to a menu's action, in caption, visibility or enabled state, must reach its button at
// once: no new SetMenu and no event processing stand between a change and its check.
TEST_F(ToolBarMenuTest, OneGroupedButtonPerTopLevelItemFollowingTheItem)
{
    ASSERT_EQ(bar->ButtonCount(), 3);
    EXPECT_EQ(button(1)->text(), QStringLiteral("Ú&pravy"));
    EXPECT_TRUE(button(1)->Grouped());
    EXPECT_EQ(button(1)->MenuItem(), menu.upravy->menuAction());
    EXPECT_EQ(button(2)->Index(), 2);
    EXPECT_EQ(bar->EdgeBorders(), ebTop) << "a new bar has the top edge only";
    // The menus took the owner-drawn look, down to the sub-menus.
    EXPECT_EQ(menu.soubor->style(), &bar->MenuStyle());
    EXPECT_EQ(menu.exportMenu->style(), &bar->MenuStyle());

    const int left = button(2)->x();
    menu.upravy->menuAction()->setText(QStringLiteral("Úpravy a další"));
    EXPECT_GT(button(2)->x(), left) << "a longer caption moves its neighbours";
    menu.upravy->menuAction()->setVisible(false);
    EXPECT_FALSE(button(1)->isVisibleTo(bar));
    // QRect::right() is the last column inside the rectangle, hence the 1 added for the
    // neighbour's left edge.
    EXPECT_EQ(button(2)->x(), button(0)->geometry().right() + 1) << "a hidden item's button takes no room";
    menu.napoveda->menuAction()->setEnabled(false);
    EXPECT_FALSE(button(2)->isEnabled());

    TToolBarMX plain;
    MainMenu other;
    plain.SetMenu(&other.bar);
    plain.SetXPMenu(true);
    EXPECT_NE(other.soubor->style(), &plain.MenuStyle()) << "setting XPMenu afterwards changes nothing";
}

// The style's answer for each state is checked first, then the painted pixels of real buttons.
// Selected wins over hot: a dropped down button looks the same with or without the mouse over it.
TEST_F(ToolBarMenuTest, TheMenuButtonsAreDrawnAsMenuBarItems)
{
    const TXPMenuStyle &style = bar->MenuStyle();
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    struct Row {
        const char *what;
        bool selected, hot, disabled;
        QColor fill;
        bool outline;
        QColor text;
    };
    const Row rows[] = {
        {"idle", false, false, false, face, false, style.Colors().NotSelFontColor},
        {"under the mouse", false, true, false, style.Colors().SelColor, true, style.Colors().NotSelFontColor},
        {"dropped down", true, false, false, style.Colors().BackColor, true, style.Colors().SelFontColor},
        {"dropped down and hot", true, true, false, style.Colors().BackColor, true, style.Colors().SelFontColor},
        {"disabled", false, false, true, face, false, style.Colors().NotActiveColor},
    };
    for (const Row &r : rows) {
        const TBarItemLook look = style.BarItemLook(r.selected, r.hot, r.disabled);
        EXPECT_EQ(look.Fill, r.fill) << r.what;
        EXPECT_EQ(look.Outline, r.outline) << r.what;
        EXPECT_EQ(look.Text, r.text) << r.what;
    }

    // The bar's buttons take that look: the face when idle, white with an
    // outline while the button's menu is down.
    TToolButtonMX *b = button(1);
    // Each call grabs the button afresh, so it sees the state set just before. The point near the
    // top right lies inside the outline and shows the fill; the corner at 0, 0 shows the outline.
    const auto pixel = [b](int x, int y) { return b->grab().toImage().pixelColor(x, y); };
    EXPECT_EQ(pixel(b->width() - 3, 2), face);
    b->SetDown(true);
    EXPECT_EQ(pixel(b->width() - 3, 2), style.Colors().BackColor);
    EXPECT_EQ(pixel(0, 0), QGuiApplication::palette().color(QPalette::WindowText));
    b->SetDown(false);
    // A bar that does not draw its menus leaves its buttons to the style.
    TToolBarMX plain;
    MainMenu other;
    plain.SetMenu(&other.bar);
    plain.resize(400, 29);
    plain.Button(0)->SetDown(true);
    EXPECT_NE(plain.Button(0)->grab().toImage().pixelColor(plain.Button(0)->width() - 3, 2), style.Colors().BackColor);
}

// Each case clicks the first button and compares the remembered name. In the sub-menu case the
// first step opens Export and the second chooses PDF in it, so one click runs two menus.
TEST_F(ToolBarMenuTest, ALeafChosenFromTheMainBarIsRememberedButEscOrAnotherBarIsNot)
{
    struct Case {
        const char *what;
        std::function<void(QMenu *)> first, second;
        bool main;
        const char *expected;
    } cases[] = {
        {"leaf", [](QMenu *m) { press(m, Qt::Key_Down), press(m, Qt::Key_Return); }, nullptr, true, "Novy1"},
        {"Esc", [](QMenu *m) { press(m, Qt::Key_Down), press(m, Qt::Key_Escape); }, nullptr, true, "Puvodni1"},
        {"sub-menu leaf",
         [](QMenu *m) {
             m->setActiveAction(m->actions().at(3)); // Export
             press(m, Qt::Key_Right);                 // opens it, does not move on
         },
         [](QMenu *m) { press(m, Qt::Key_Down), press(m, Qt::Key_Return); }, true, "ExportPdf1"},
        {"other bar", [](QMenu *m) { press(m, Qt::Key_Down), press(m, Qt::Key_Return); }, nullptr, false,
         "Puvodni1"},
    };
    for (const Case &c : cases) {
        LastMenuName = QStringLiteral("Puvodni1");
        // With no main toolbar set, the same choice of a leaf leaves the name as it was.
        MainToolBar = c.main ? bar : nullptr;
        // The script needs a callable for the second menu, so an empty function is replaced by one
        // that does nothing. Without a sub-menu it stays in the queue, as no second menu opens.
        MenuScript script{c.first, c.second ? c.second : MenuScript::Step([](QMenu *) {})};
        click(button(0));
        EXPECT_EQ(LastMenuName, QString::fromUtf8(c.expected)) << c.what;
        EXPECT_FALSE(bar->InMenuLoop());
    }

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("IniAppLoc_adm.ini"));
    LastMenuName = QStringLiteral("ExportPdf1");
    SaveLastMenuName(ini, QStringLiteral("fHlavniPvr"));
    // The name is cleared between saving and loading, so it can only come back from the file.
    LastMenuName.clear();
    LoadLastMenuName(ini, QStringLiteral("fHlavniPvr"));
    EXPECT_EQ(LastMenuName, QStringLiteral("ExportPdf1"));
}

// One click starts a loop that passes from menu to menu, as each step but the last causes the next
// drop-down. The path is Soubor, Right to Úpravy, Left to Soubor, Left past the start to Nápověda,
// the mouse to Úpravy, then Alt.
TEST_F(ToolBarMenuTest, LeftRightAndTheMouseMoveBetweenNeighbouringDropDowns)
{
    QStringList shown;
    QList<bool> firstHighlighted;
    const auto note = [&](QMenu *m) {
        QApplication::processEvents(); // the simulated Down of a keyboard switch
        shown << bar->MenuButton()->text().remove(u'&');
        firstHighlighted << (m->activeAction() == m->actions().value(0));
        EXPECT_TRUE(bar->InMenuLoop());
        EXPECT_EQ(bar->TempMenu(), m);
    };
    MenuScript script{
        [&](QMenu *m) { note(m), press(m, Qt::Key_Right); },
        [&](QMenu *m) { note(m), press(m, Qt::Key_Left); },
        [&](QMenu *m) { note(m), press(m, Qt::Key_Left); }, // from the first to the last
        [&](QMenu *m) {
            note(m);
            // An open popup menu receives the application's mouse moves, so the move goes to the
            // menu itself, with a global position over the second button.
            const QPoint over = button(1)->mapToGlobal(button(1)->rect().center());
            QMouseEvent move(QEvent::MouseMove, m->mapFromGlobal(over), over, Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(m, &move);
        },
        [&](QMenu *m) { note(m), press(m, Qt::Key_Alt); }, // Alt ends the loop
    };
    click(button(0));
    EXPECT_TRUE(script.allRun());
    EXPECT_EQ(shown, QStringList({QStringLiteral("Soubor"), QStringLiteral("Úpravy"), QStringLiteral("Soubor"),
                                  QStringLiteral("Nápověda"), QStringLiteral("Úpravy")}));
    // The first item is highlighted after a switch by key, as in the three middle menus, but not
    // after the click or the mouse move.
    EXPECT_EQ(firstHighlighted, QList<bool>({false, true, true, true, false}));
    EXPECT_FALSE(bar->InMenuLoop());
    // The button's state is read only after pending events have run.
    QApplication::processEvents();
    EXPECT_FALSE(button(1)->isDown());
}

// OnPopupMenu runs while a drop-down is being prepared. A request for another one from there must
// return false, and the first menu must still open.
TEST_F(ToolBarMenuTest, ASecondDropDownWhilePreparingIsRefusedAndAnErrorLeavesTheBarUsable)
{
    // Minus 1 means the handler never ran, so that case cannot pass for a refusal.
    int refused = -1;
    bar->OnPopupMenu = [&](QObject *sender) {
        EXPECT_EQ(sender, bar);
        refused = bar->CheckMenuDropdown(button(1)) ? 0 : 1;
    };
    QStringList items;
    {
        // The block ends this script's life before the next one starts. Left installed with its
        // queue empty, it would close the menu meant for the second script.
        MenuScript script{[&](QMenu *m) {
            for (QAction *a : m->actions()) items << a->objectName();
            EXPECT_EQ(m->style(), &bar->MenuStyle());
            press(m, Qt::Key_Escape);
        }};
        // The result is true although Esc closes the menu without a choice.
        EXPECT_TRUE(bar->CheckMenuDropdown(button(0)));
        EXPECT_TRUE(script.allRun());
    }
    EXPECT_EQ(refused, 1);
    // The empty name is the separator of the heading.
    EXPECT_EQ(items, QStringList({QStringLiteral("Novy1"), QString(), QStringLiteral("Tisk1"),
                                  QStringLiteral("Export1"), QStringLiteral("Konec1")}));
    EXPECT_EQ(menu.soubor->actions().size(), 5) << "the menu item keeps its sub-items";

    bar->OnPopupMenu = [](QObject *) { RaiseError(QStringLiteral("Nabídku nelze připravit.")); };
    // The error passes out through CheckMenuDropdown, so the state that refuses a second drop-down
    // must be undone on the way. The same button then opens normally below.
    EXPECT_THROW(bar->CheckMenuDropdown(button(1)), EErrorMX);
    bar->OnPopupMenu = nullptr;
    MenuScript script{[](QMenu *m) { press(m, Qt::Key_Escape); }};
    EXPECT_TRUE(bar->TrackMenu(button(1)));
    EXPECT_TRUE(script.allRun());
    EXPECT_FALSE(bar->CheckMenuDropdown(nullptr));
}

// Buttons are 23 wide and 22 high and the top edge takes 2, so n rows need 2 + 22 * n: 24, 46, 68
// and 90 for one to four rows. The event comes only when this height changes.
TEST(ToolBarMX, WrappingRaisesTheHeightEventOncePerChange)
{
    TToolBarMX bar;
    bar.resize(300, 29);
    // Qt holds back the resize event of a hidden widget until it is shown, so the bar is shown for
    // the resizes below to act at once.
    bar.show();
    EXPECT_EQ(bar.ActualHeight(), 29) << "the bar's height until buttons are placed";
    QList<int> raised;
    bar.OnActualHeightChange = [&raised](int value) { raised << value; };
    for (int i = 0; i < 6; ++i) bar.AddButton(QString::number(i));
    EXPECT_EQ(raised, QList<int>({24})) << "one row under the top edge";
    raised.clear();

    // A row holds as many buttons of 23 pixels as fit: widths 80 and 70 take 3, 60 takes 2, and
    // 300 takes all six.
    struct Step {
        int width;
        QList<int> raised;
    } steps[] = {
        {80, {46}}, // three buttons a row: two rows
        {70, {}},   // still two rows
        {60, {68}}, // two a row: three rows
        {300, {24}},
    };
    for (const Step &s : steps) {
        bar.resize(s.width, 29);
        EXPECT_EQ(raised, s.raised) << s.width;
        raised.clear();
    }
    // One row uses 24 of the design height of 29, which leaves 5 to spare. Three rows need 68, so
    // the result is 73.
    EXPECT_EQ(bar.heightForWidth(60), 68 + 5) << "more rows add to the design height";

    bar.resize(80, 29);
    raised.clear();
    // Until EndUpdate the event is held back. Six more buttons make twelve, at three a row four
    // rows, reported once as 90.
    bar.BeginUpdate();
    for (int i = 0; i < 6; ++i) bar.AddButton(QString::number(i));
    EXPECT_EQ(raised, QList<int>());
    bar.EndUpdate();
    EXPECT_EQ(raised, QList<int>({90}));
    // Index 11 is the third button of the fourth row: x = 2 * 23 and y = 2 + 3 * 22.
    EXPECT_EQ(bar.Button(11)->geometry(), QRect(46, 68, 23, 22));
}

// Exact halves go to the even neighbour: 34.5 becomes 34, while 43.5 becomes 44 and 37.5 becomes
// 38. Rounding halves up would give 35 for the first.
TEST(ToolBarMX, AdjustDPIScalesHeightAndButtonWidthsRoundingHalvesToEven)
{
    struct Case {
        double factor;
        int height, width, scaledHeight, scaledWidth;
    } cases[] = {
        {1.25, 29, 23, 36, 29}, // 36.25, 28.75
        {1.5, 29, 23, 44, 34},  // 43.5, 34.5
        {1.5, 25, 25, 38, 38},  // 37.5
    };
    for (const Case &c : cases) {
        DpiFactor dpi(c.factor);
        TToolBarMX bar;
        bar.resize(300, c.height);
        bar.SetButtonWidth(c.width);
        TToolButtonMX *b = bar.AddButton();
        bar.AdjustDPI();
        EXPECT_EQ(bar.height(), c.scaledHeight) << c.factor << " " << c.height;
        EXPECT_EQ(b->width(), c.scaledWidth) << c.factor << " " << c.width;
    }
}

TEST(ToolBarMX, AButtonAsksForItsIndexOnlyOnABarWithAButtonList)
{
    TToolBarMX bar;
    bar.AddButton();
    TToolButtonMX *b = bar.AddButton();
    EXPECT_EQ(b->Index(), 1);
    bar.RemoveButton(b);
    // RemoveButton takes the button off the bar without deleting it, so the test has to own it
    // from here on.
    std::unique_ptr<TToolButtonMX> owned(b);
    // A removed button has no list to look itself up in, so Index() throws instead of returning a
    // number.
    try {
        b->Index();
        ADD_FAILURE();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("uToolBarMX"))) << e.message().toStdString();
    }
    EXPECT_EQ(bar.ButtonCount(), 1);
}

// A group is a run of adjacent grouped buttons. The ungrouped third button leaves 0 and 1 as one
// group and 3 and 4 as another, each with its own button down.
TEST(ToolBarMX, NeighbouringGroupedCheckButtonsAreDownOneAtATime)
{
    TToolBarMX bar;
    std::vector<TToolButtonMX *> b;
    for (int i = 0; i < 5; ++i) {
        b.push_back(bar.AddButton(QString::number(i)));
        b.back()->SetStyle(tbsCheck);
        b.back()->SetGrouped(i != 2); // the third one splits two groups
    }
    bar.show();
    const auto down = [&b] {
        QString s;
        for (TToolButtonMX *x : b) s += x->Down() ? u'1' : u'0';
        return s;
    };
    b[0]->click();
    b[3]->click();
    EXPECT_EQ(down(), QStringLiteral("10010"));
    b[1]->click();
    b[4]->click();
    EXPECT_EQ(down(), QStringLiteral("01001"));
    b[1]->click();
    EXPECT_EQ(down(), QStringLiteral("01001")) << "without AllowAllUp the last one stays down";
    // With AllowAllUp on, a click on the button that is down releases it and leaves its group with
    // none down; button 4 in the other group is not touched.
    b[1]->SetAllowAllUp(true);
    b[1]->click();
    EXPECT_EQ(down(), QStringLiteral("00001"));
}

// Text after the first bar replaces the shortcut and gets a trailing space; a shortcut gets none.
// Further bars stay in the right part, so a|b|c gives a on the left and b|c with a space on the
// right.
TEST(XPMenuStyle, SplitsCaptionsAtTheFirstBar)
{
    struct Case {
        const char *caption, *shortcut, *left, *right;
    } cases[] = {
        {"Tisk sestavy|Ctrl+P", "Ctrl+T", "Tisk sestavy", "Ctrl+P "}, // the shortcut is not shown
        {"Tisk", "Ctrl+T", "Tisk", "Ctrl+T"},
        {"a|b|c", "", "a", "b|c "},
        {"|vpravo", "", "", "vpravo "},
    };
    for (const Case &c : cases) {
        const TMenuCaptionParts parts = SplitMenuCaption(QString::fromUtf8(c.caption), QString::fromUtf8(c.shortcut));
        EXPECT_EQ(parts.Caption, QString::fromUtf8(c.left)) << c.caption;
        EXPECT_EQ(parts.Right, QString::fromUtf8(c.right)) << c.caption;
    }
}

// The same option is measured without and with a text, so the difference is the heading's share
// alone: 10 pixels at factor 1.0 and 15 at 1.5.
TEST(XPMenuStyle, AHeadingMakesASeparatorTallerByTenScaledPixels)
{
    for (const double factor : {1.0, 1.5}) {
        DpiFactor dpi(factor);
        TXPMenuStyle style;
        QMenu menu;
        QStyleOptionMenuItem option;
        option.initFrom(&menu);
        option.menuItemType = QStyleOptionMenuItem::Separator;
        const QSize plain = style.sizeFromContents(QStyle::CT_MenuItem, &option, QSize(2, 2), &menu);
        option.text = QStringLiteral("Tisk");
        const QSize heading = style.sizeFromContents(QStyle::CT_MenuItem, &option, QSize(2, 2), &menu);
        EXPECT_EQ(heading.height() - plain.height(), ScaleByDPI(10)) << factor;
        EXPECT_GE(heading.height(), option.fontMetrics.height() + 1) << "the heading fits under its line";
    }
}

// Paints an item in the four combinations of selected and disabled and counts pixels of the exact
// text colours. Only the disabled state decides between grey and black; the selection must not.
TEST(XPMenuStyle, TextIsGreyWhenDisabledSelectedOrNot)
{
    TXPMenuStyle style;
    QMenu menu;
    const QColor grey = style.Colors().NotActiveColor;
    for (const bool selected : {false, true})
        for (const bool disabled : {false, true}) {
            QStyleOptionMenuItem option;
            option.initFrom(&menu);
            // Smoothed glyph edges blend text and background, and the counts below need pixels of
            // the exact text colour.
            option.font.setStyleStrategy(QFont::NoAntialias);
            option.text = QStringLiteral("Kopírovat");
            option.rect = QRect(0, 0, 160, 22);
            option.state = QStyle::State_None;
            if (!disabled) option.state |= QStyle::State_Enabled;
            if (selected) option.state |= QStyle::State_Selected;
            QImage image(option.rect.size(), QImage::Format_RGB32);
            // A colour that is neither grey nor black keeps unpainted pixels out of both counts.
            image.fill(Qt::magenta);
            QPainter painter(&image);
            style.drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
            painter.end();
            // The count starts right of the strip on the left, so nothing drawn there can pass for
            // text.
            int greyPixels = 0, blackPixels = 0;
            for (int y = 1; y < image.height() - 1; ++y) // inside the selection's outline
                for (int x = style.Colors().StripWidth; x < image.width() - 1; ++x) {
                    greyPixels += image.pixelColor(x, y) == grey;
                    blackPixels += image.pixelColor(x, y) == QColor(Qt::black);
                }
            EXPECT_EQ(greyPixels > 0, disabled) << selected << disabled;
            EXPECT_EQ(blackPixels > 0, !disabled) << selected << disabled;
        }
}
