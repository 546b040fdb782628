/*
 * Exercises small GUI helpers against real Qt widgets, menus and actions: DPI scaling, modifier
 * keys, window placement, menu tags and cloning, pager tabs, form lookup, balloon hints and Qt's
 * translations. The DPI factor, the modifier key query and the balloon's owner are state held
 * outside the tests, so the first two are put back at the end of their test and the balloon is
 * hidden again. The menu test is one sequence: tags first, then click handlers, then the clone,
 * because the clone has to carry both over.
 */
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "Exception.h"
#include "uFormMX.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <gtest/gtest.h>

TEST(AppUtils, ScaleByDpiAtOneAndOneQuarter)
{
    // Exact halves go to the even neighbour: at 1.25, 2 gives 2.5 and becomes 2, 6 gives 7.5 and
    // becomes 8, 10 gives 12.5 and becomes 12. Rounding halves up would break the first and the
    // last of these.
    const struct {
        double factor;
        int in, out;
    } cases[] = {{1.0, 35, 35}, {1.25, 35, 44}, {1.25, 2, 2}, {1.25, 6, 8}, {1.25, 10, 12}, {1.25, 75, 94}};
    for (const auto &c : cases) {
        SetDPIFactor(c.factor);
        EXPECT_EQ(ScaleByDPI(c.in), c.out) << c.factor << " " << c.in;
    }
    // The factor outlives this test; left at 1.25 it would scale sizes in later ones.
    SetDPIFactor(1.0);
    EXPECT_EQ(DPIFactor(), 1.0);
}

TEST(AppUtils, ModifierKeysComeFromTheInjectedQuery)
{
    SetModifierKeyQuery([] { return Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier); });
    EXPECT_TRUE(IsShiftDown());
    EXPECT_TRUE(IsAltDown());
    EXPECT_FALSE(IsCtrlDown());
    // An empty query takes the injected one away, so Shift and Alt do not stay down for later
    // tests.
    SetModifierKeyQuery({});
}

TEST(AppUtils, KeepFormOnScreen)
{
    QWidget w;
    // The right edge 800 + 300 = 1100 passes 1024, so x becomes 1024 - 300 = 724. The bottom is
    // held 20 pixels above the screen's end: y = 768 - 20 - 200 = 548.
    w.setGeometry(800, 600, 300, 200);
    KeepFormOnScreen(&w, {QRect(0, 0, 1024, 768)});
    EXPECT_EQ(w.geometry(), QRect(724, 548, 300, 200));
    // Too tall to fit: the height is cut to 768 - 20 = 748 and negative positions become 0.
    w.setGeometry(-10, -5, 300, 900);
    KeepFormOnScreen(&w, {QRect(0, 0, 1024, 768)});
    EXPECT_EQ(w.geometry(), QRect(0, 0, 300, 748));
    // With a second screen on the right, a window lying across both keeps its place.
    w.setGeometry(900, 700, 300, 200);
    KeepFormOnScreen(&w, {QRect(0, 0, 1024, 768), QRect(1024, 0, 1024, 768)});
    EXPECT_EQ(w.geometry(), QRect(900, 700, 300, 200));
}

TEST(AppUtils, MenuTagsClonesAndClickHandlers)
{
    QMenu popup;
    QAction *parent = popup.addAction(QStringLiteral("Rodič"));
    SetMenuItemTag(parent, 5);
    QMenu *sub = new QMenu(&popup);
    parent->setMenu(sub);
    QAction *child = sub->addAction(QStringLiteral("Dítě"));
    // The submenu's owner and its child share tag 5 on purpose; the last argument of
    // FindPopupItemByTag decides whether an item that opens a submenu may match.
    SetMenuItemTag(child, 5);
    sub->addSeparator();
    QAction *check = sub->addAction(QStringLiteral("Volba"));
    check->setCheckable(true);
    SetMenuItemTag(check, 7);

    EXPECT_EQ(FindPopupItemByTag(&popup, 5, false), child);
    EXPECT_EQ(FindPopupItemByTag(&popup, 5, true), parent);
    EXPECT_EQ(FindPopupItemByTag(&popup, 9, true), nullptr);

    int clicks = 0;
    AssignPopupLeafOnClick(&popup, [&](QAction *) { ++clicks; });
    child->trigger();
    check->trigger();
    // Two triggers but one click: the checkable item gets no handler.
    EXPECT_EQ(clicks, 1);

    std::unique_ptr<QMenu> clone(CloneMenu(&popup, nullptr));
    ASSERT_EQ(clone->actions().size(), 1);
    QAction *clonedChild = FindPopupItemByTag(clone.get(), 5, false);
    ASSERT_NE(clonedChild, nullptr);
    EXPECT_NE(clonedChild, child);
    EXPECT_EQ(clonedChild->text(), QStringLiteral("Dítě"));
    // The cloned action runs the same handler, so the counter goes from 1 to 2.
    clonedChild->trigger();
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(FindPopupItemByTag(clone.get(), 7, false)->isCheckable());
}

TEST(AppUtils, PagerTabsFormsAndFocusLabels)
{
    QTabWidget pager;
    pager.addTab(new QWidget, QStringLiteral("A"));
    pager.addTab(new QWidget, QStringLiteral("B"));
    SetPagerTabsVisible(&pager, false, false);
    EXPECT_EQ(VisiblePagerTabCount(&pager), 0);
    SetPagerTabsVisible(&pager, true, false);
    EXPECT_EQ(VisiblePagerTabCount(&pager), 2);

    auto *form = new TFormMX;
    form->setObjectName(QStringLiteral("fHledani"));
    form->setWindowTitle(QStringLiteral("Hledání"));
    auto *edit = new QLineEdit(form);
    auto *label = new QLabel(QStringLiteral("&Název"), form);
    // The buddy link is what ties the label to the edit.
    label->setBuddy(edit);
    DisableFocusLabels(edit);
    EXPECT_FALSE(label->isEnabled());
    EXPECT_EQ(FindOpenForm<TFormMX>(), form);
    // No form has this class, so a match can come from the title alone. The object name has no
    // accents and could not match; the title does, with case ignored for accented letters too.
    struct NoSuchForm : QWidget {};
    EXPECT_EQ(FindOpenForm<NoSuchForm>(QStringLiteral("HLEDÁNÍ")), form);
    EXPECT_EQ(FindOpenForm<NoSuchForm>(), nullptr);
    CloseFormsOfClass<TFormMX>();
    EXPECT_EQ(FindOpenForm<TFormMX>(), nullptr);
}

TEST(AppUtils, BalloonHintBelongsToItsForm)
{
    QWidget form;
    form.setObjectName(QStringLiteral("fEdit"));
    form.show();
    ShowBalloonHint(&form, &form, QStringLiteral("Vyplňte"), TBalloonIcon::Warning, QStringLiteral("Pozor"), 3000, 300);
    EXPECT_EQ(BalloonOwnerForm(), QStringLiteral("fEdit"));
    HideBalloonHint(QStringLiteral("fJiny"));
    EXPECT_EQ(BalloonOwnerForm(), QStringLiteral("fEdit"));
    // The owner's name is compared without regard to case.
    HideBalloonHint(QStringLiteral("FEDIT"));
    EXPECT_TRUE(BalloonOwnerForm().isEmpty());
    EXPECT_THROW(ShowBalloonHint(nullptr, &form, QString(), TBalloonIcon::None, QString(), 0, 0), Exception);
}

// Qt's own texts of the standard dialogs come in Czech once the program
// loaded its translations (scripts/setup installs them).
TEST(AppUtils, QtStandardDialogsSpeakCzech)
{
    ASSERT_TRUE(InstallQtTranslations());
    EXPECT_TRUE(InstallQtTranslations()) << "a second call keeps the one translator";
    // translate() returns the source text when it finds nothing, so a differing text proves that a
    // translation was found.
    for (const char *text : {"Look in:", "File &name:"})
        EXPECT_NE(QCoreApplication::translate("QFileDialog", text), QString::fromLatin1(text)) << text;
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("Save"));
    // What a file dialog lists: "qtbase_cs" lacks these, the program's supplement has them.
    const struct {
        const char *english, *czech;
    } druhy[] = {{"Folder", "Složka"}, {"Drive", "Jednotka"}, {"Shortcut", "Zástupce"}, {"Unknown", "Neznámý"}};
    for (const auto &d : druhy)
        EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", d.english, "All other platforms"),
                  QString::fromUtf8(d.czech))
            << d.english;
    // "qtbase_cs" still answers first for what it has.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Folder"), QString::fromUtf8("Složka"));
    // Neither translation has this text, so it comes back in English.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Volume"), QStringLiteral("Volume"));
}
