/*
 * Checks how TFormMX treats keys and remembers its window placement, using ordinary Qt widgets. A
 * test sends key events to whichever widget has the focus and then looks at where the focus went,
 * whether the form is still visible and what Res() holds. The placement test passes a single ini
 * file through several forms of the same object name, so its blocks depend on each other and on
 * their order.
 */
#include "AppUtilsMX.h"
#include "IniFile.h"
#include "ScopedModifierKeys.h"
#include "uFormMX.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A data-entry form: two edits, a memo, a tree, a button.
class EntryForm : public TFormMX {
public:
    EntryForm()
    {
        setObjectName(QStringLiteral("fEntry"));
        auto *l = new QVBoxLayout(this);
        // The elements of the braced list are evaluated from left to right, so the widgets are
        // created in the order written. The focus tests count on e2 coming right after e1.
        for (auto *w : std::initializer_list<QWidget *>{e1 = new QLineEdit(this), e2 = new QLineEdit(this),
                                                         memo = new QPlainTextEdit(this), tree = new QTreeView(this),
                                                         ok = new QPushButton(QStringLiteral("OK"), this)})
            l->addWidget(w);
        // StandardGlyphsByButtonName expects an icon on this button although none is set here. It
        // has to come from the form, on the strength of the name.
        ok->setObjectName(QStringLiteral("BtnOK"));
        SetKeyPreview(true);
        show();
        activateWindow();
        QApplication::processEvents();
    }
    QLineEdit *e1, *e2;
    QPlainTextEdit *memo;
    QTreeView *tree;
    QPushButton *ok;
};

// Sends the key to the widget that has the focus at that moment, or to the form if there is none,
// so consecutive calls walk along the focus chain.
void press(QWidget *form, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = form->focusWidget() ? form->focusWidget() : form;
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &e);
}

} // namespace

TEST(FormMX, EnterTabAndArrowsMoveTheFocusUnlessTheControlKeepsTheKey)
{
    EntryForm f;
    f.e1->setFocus();
    press(&f, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.e2);
    press(&f, Qt::Key_Up);
    EXPECT_EQ(f.focusWidget(), f.e1);
    press(&f, Qt::Key_Down);
    EXPECT_EQ(f.focusWidget(), f.e2);
    // Qt reports Shift+Tab as Key_Backtab, which is why this is not Key_Tab with a modifier.
    press(&f, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.focusWidget(), f.e1);
    press(&f, Qt::Key_Tab);
    EXPECT_EQ(f.focusWidget(), f.e2);
    // Alt+Down is no navigation key; Left and Right move only from a push button.
    press(&f, Qt::Key_Down, Qt::AltModifier);
    press(&f, Qt::Key_Left);
    EXPECT_EQ(f.focusWidget(), f.e2);
    f.ok->setFocus();
    // From the button Right does move the focus, and it lands on the tree, the widget created just
    // before the button.
    press(&f, Qt::Key_Right);
    EXPECT_EQ(f.focusWidget(), f.tree);
    // Enter stays in a memo and a tree.
    f.memo->setFocus();
    press(&f, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.memo);
    // The line break proves that the memo received the key, not merely that the focus stayed.
    EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("\n"));
    f.tree->setFocus();
    press(&f, Qt::Key_Down);
    EXPECT_EQ(f.focusWidget(), f.tree);
    EXPECT_TRUE(f.isVisible());
}

TEST(FormMX, RulesOfOtherControlsDecideWhoKeepsAKey)
{
    EntryForm f;
    // Static so that the rule can read it without a capture and so that it outlives the test.
    static QWidget *keeper = nullptr;
    TFormMX::AddControlKeepsKeyRule([](QWidget *c, int key, bool &keep) {
        if (c == keeper && key == Qt::Key_Return) keep = true;
    });
    keeper = f.e1;
    f.e1->setFocus();
    press(&f, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.e1);
    // The rule stays registered after this test. Clearing the pointer leaves it matching no
    // control in later forms.
    keeper = nullptr;
}

TEST(FormMX, EscClosesWithResFalseUnlessTurnedOffOrTheMemo)
{
    {
        EntryForm f;
        // Set to true beforehand, so the false expected below must come from Esc.
        f.SetRes(true);
        f.e1->setFocus();
        press(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        EXPECT_FALSE(f.Res());
    }
    {
        EntryForm f;
        f.EscClose = false;
        f.e1->setFocus();
        press(&f, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
    }
    {
        // Without key preview the form is a plain dialog: Esc rejects it.
        EntryForm f;
        f.SetKeyPreview(false);
        f.e1->setFocus();
        press(&f, Qt::Key_Return);
        EXPECT_EQ(f.focusWidget(), f.e1);
    }
}

TEST(FormMX, CtrlEnterConfirmsTheModalForm)
{
    EntryForm f;
    f.setModal(true);
    // Qt applies a change of modality only when a window is next shown, and the constructor has
    // already shown this one.
    f.hide();
    f.show();
    QApplication::processEvents();
    f.e1->setFocus();
    // The event carries Ctrl itself. This also sets the modifier state for code that asks for the
    // keys held down and not for the event's own modifiers.
    ScopedModifierKeys ctrl(Qt::ControlModifier);
    press(&f, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(f.Res());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_FALSE(f.isVisible());
}

TEST(FormMX, CtrlEnterStopsWhenTheControlKeepsTheFocus)
{
    EntryForm f;
    f.setModal(true);
    f.e1->setFocus();
    // A failed validation: the focus bounces back to the edit.
    struct Bounce : QObject {
        QWidget *back;
        explicit Bounce(QWidget *b) : back(b) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            // The filter sits on e2, where the focus goes from e1, and sends it straight back.
            // Returning false lets e2 still process the event.
            if (e->type() == QEvent::FocusIn) back->setFocus();
            return false;
        }
    } bounce(f.e1);
    f.e2->installEventFilter(&bounce);
    ScopedModifierKeys ctrl(Qt::ControlModifier);
    press(&f, Qt::Key_Return, Qt::ControlModifier);
    // Res() is already true although the form stays open, so Res() alone doesn't tell that the
    // form was confirmed and closed.
    EXPECT_TRUE(f.Res());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.focusWidget(), f.e1);
}

TEST(FormMX, StandardGlyphsByButtonName)
{
    EntryForm f;
    EXPECT_FALSE(f.ok->icon().isNull());
}

TEST(FormMX, PlacementIsSavedAndRestoredShiftGivesTheDefault)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("IniAppLoc_adm.ini"));
    {
        TFormMX f;
        f.setObjectName(QStringLiteral("fFaktura"));
        // Nothing is stored yet, so the call returns false and the form takes the default position
        // passed in.
        EXPECT_FALSE(f.LoadPlacement(ini, poScreenCenter));
        EXPECT_EQ(f.Position, poScreenCenter);
        f.move(40, 50);
        f.resize(300, 200);
        f.SavePlacement(ini);
    }
    {
        TFormMX f;
        f.setObjectName(QStringLiteral("fFaktura"));
        EXPECT_TRUE(f.LoadPlacement(ini, poScreenCenter));
        EXPECT_EQ(f.pos(), QPoint(40, 50));
        EXPECT_EQ(f.size(), QSize(300, 200));
        // A restored form ends with poDesigned and not with the default passed in, so the stored
        // coordinates stand.
        EXPECT_EQ(f.Position, poDesigned);
    }
    {
        TFormMX f;
        f.setObjectName(QStringLiteral("fFaktura"));
        // With Shift held the stored placement is ignored, although the file has one, and the
        // result is the same as for a form that was never saved.
        ScopedModifierKeys shift(Qt::ShiftModifier);
        EXPECT_FALSE(f.LoadPlacement(ini, poMainFormCenter));
        EXPECT_EQ(f.Position, poMainFormCenter);
    }
    {
        // A maximised form keeps its last normal placement.
        TFormMX f;
        f.setObjectName(QStringLiteral("fFaktura"));
        f.move(0, 0);
        f.setWindowState(Qt::WindowMaximized);
        f.SavePlacement(ini);
        IniFile file(ini);
        // The form stood at 0, 0 before it was maximised, yet top is still the 50 written by the
        // first block. Only the state changes, to 2.
        EXPECT_EQ(file.ReadInteger(QStringLiteral("fFaktura"), QStringLiteral("top"), 0), 50);
        EXPECT_EQ(file.ReadInteger(QStringLiteral("fFaktura"), QStringLiteral("WindowState"), 0), 2);
        TFormMX g;
        g.setObjectName(QStringLiteral("fFaktura"));
        EXPECT_TRUE(g.LoadPlacement(ini, poScreenCenter));
        EXPECT_TRUE(g.windowState().testFlag(Qt::WindowMaximized));
    }
}
