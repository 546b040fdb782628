/*
 * Runs InputPanel against a panel borrowed from an owner form and checks that the dialog shows it,
 * obeys its buttons and hands it back in the same place and size. The answers are queued before
 * InputPanel is called, because that call runs the dialog and uses them up in the order pushed.
 * The fixture supplies the owner, the scripted dialogs and a list that collects the messages of
 * exceptions reaching the application handler. The tests then vary how the dialog ends, whether
 * the owner was showing the panel, the close handler, and the position and border.
 */
#include "ApplicationMX.h"
#include "ControlsServices.h"
#include "Exception.h"
#include "ScriptedDialogService.h"
#include "SysUtilsMX.h"
#include "uInputPanelMX.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// An owner form laid out as a form would be, with a group of two edits in the middle.
class InputPanelTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last. The raw pointers below are its children, directly or
    // through the panel, and Qt deletes them with it.
    QWidget owner;
    QVBoxLayout *layout = new QVBoxLayout(&owner);
    QLineEdit *above = new QLineEdit(&owner);
    QWidget *panel = new QWidget(&owner);
    QLineEdit *first = new QLineEdit(panel);
    QLineEdit *second = new QLineEdit(panel);
    QLineEdit *below = new QLineEdit(&owner);
    ScopedScriptedDialogs dialogs;
    // Declared before services, whose handler appends to it, so the list outlives the scope in
    // which that handler is installed.
    QStringList handled;
    ScopedServices<TControlsServices> services;

    void SetUp() override
    {
        // PlacementAndSize finds the panel inside the dialog by this name.
        panel->setObjectName(QStringLiteral("gbRejstrik"));
        auto *inner = new QVBoxLayout(panel);
        inner->addWidget(first);
        inner->addWidget(second);
        layout->addWidget(above);
        layout->addWidget(panel);
        layout->addWidget(below);
        owner.resize(300, 200);
        owner.show();
        panel->hide(); // the owner shows it only in the dialog
        services->appExceptionHandler = [this](Exception &e) { handled << e.message(); };
    }

    // Index 1 is the place between the two outer edits. isHidden reads the panel's own hidden
    // flag, while isVisible would also be false for a panel whose owner is not on screen.
    void expectGivenBack(const QSize &size)
    {
        EXPECT_EQ(panel->parentWidget(), &owner);
        EXPECT_EQ(layout->indexOf(panel), 1);
        EXPECT_TRUE(panel->isHidden());
        EXPECT_EQ(panel->size(), size);
        EXPECT_EQ(layout->count(), 3); // no stand-in left behind
    }
};

// The cast is to a reference, so a dialog of another class throws std::bad_cast instead of
// yielding a null pointer.
TfInputPanelMX &host(QDialog &dialog)
{
    return dynamic_cast<TfInputPanelMX &>(dialog);
}
} // namespace

TEST_F(InputPanelTest, PanelGoesBackUnchangedAfterOkCancelAndAnException)
{
    // Measured once before the loop, so a size that drifted a little in each round would show up
    // as well.
    const QSize size = panel->size();
    struct Row {
        const char *what;
        ScriptedAnswer answer;
        bool result;
    };
    const Row rows[] = {
        {"OK", ScriptedAnswer::Press(0), true},
        {"Zrušit", ScriptedAnswer::Press(1), false},
        {"Esc", ScriptedAnswer::Esc(), false},
        {"close box", ScriptedAnswer::CloseBox(), false},
        {"an exception", ScriptedAnswer::Do([](QDialog &) { throw Exception(QStringLiteral("Porucha")); }), false},
    };
    for (const Row &r : rows) {
        // Two answers serve one call: this one looks at the open dialog and leaves it open, and
        // the row's own answer then ends it.
        dialogs->push(ScriptedAnswer::Do([this](QDialog &dialog) {
            EXPECT_EQ(panel->window(), &dialog);
            EXPECT_TRUE(panel->isVisible());
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Obchodní rejstřík"));
            EXPECT_TRUE(second->hasFocus());
        }));
        dialogs->push(r.answer);
        EXPECT_EQ(InputPanel(panel, second, QStringLiteral("Obchodní rejstřík"), true), r.result) << r.what;
        expectGivenBack(size);
    }
    // The list is not cleared between rows, so a single entry means that the four ordinary endings
    // reported nothing. The exception went to the handler, and InputPanel returned false instead
    // of throwing.
    EXPECT_EQ(handled, QStringList{QStringLiteral("Porucha")});
    EXPECT_EQ(dialogs->requests().first().buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Zrušit")}));
}

TEST_F(InputPanelTest, VisiblePanelKeepsItsPlaceForTheOwner)
{
    // Undoes the hide from SetUp. The events are processed before measuring, so that the layout
    // has already made room for the panel.
    panel->show();
    QCoreApplication::processEvents();
    const QRect geometry = panel->geometry();
    const QRect belowGeometry = below->geometry();
    dialogs->push(ScriptedAnswer::Do([&](QDialog &dialog) {
        // The owner's other controls do not move while the panel is away.
        QCoreApplication::processEvents();
        EXPECT_EQ(below->geometry(), belowGeometry);
        host(dialog).btnClose->click();
    }));
    // With false as the fourth argument there is one button, Zavřít, and closing with it counts as
    // success.
    EXPECT_TRUE(InputPanel(panel, nullptr, QStringLiteral("Tisk"), false));
    EXPECT_EQ(panel->geometry(), geometry);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(dialogs->requests().first().buttons, QStringList{QStringLiteral("Zavřít")});
}

TEST_F(InputPanelTest, CloseHandlerChecksOnlyAConfirmation)
{
    int calls = 0;
    bool keepOpen = true;
    QObject *sender = nullptr;
    // A refusal is made by changing the action from caHide to caNone. The captures are by
    // reference, so a later answer can flip keepOpen while the dialog is still running.
    const TCloseEvent check = [&](QObject *s, TCloseAction &action) {
        ++calls;
        sender = s;
        EXPECT_EQ(action, caHide);
        if (keepOpen) action = caNone;
    };
    // Cancelled: the handler is not asked.
    dialogs->push(ScriptedAnswer::Press(1));
    EXPECT_FALSE(InputPanel(panel, first, QStringLiteral("Kumulované hodnoty výrobny"), true, 0, 0, bsSingle, check));
    EXPECT_EQ(calls, 0);

    // Refused once, then accepted.
    dialogs->push(ScriptedAnswer::Press(0));
    // Reached because the first OK was refused and the dialog stayed open. That press made calls
    // 1; the click below makes it 2 and closes the dialog.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &dialog) {
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(sender, &dialog);
        keepOpen = false;
        host(dialog).BtnOK->click();
    }));
    EXPECT_TRUE(InputPanel(panel, first, QStringLiteral("Kumulované hodnoty výrobny"), true, 0, 0, bsSingle, check));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(InputPanelTest, ACheckThatRaisesKeepsTheWindowOpen)
{
    // Raises while the edit is empty. The exception must end up in handled and leave the dialog
    // running, or the second answer would have no window to type 12 into.
    const TCloseEvent check = [&](QObject *, TCloseAction &) {
        if (first->text().isEmpty()) RaiseError(QStringLiteral("Zadejte číslo"));
    };
    dialogs->push(ScriptedAnswer::Press(0));
    dialogs->push(ScriptedAnswer::Do([&](QDialog &dialog) {
        EXPECT_TRUE(dialog.isVisible());
        first->setText(QStringLiteral("12"));
        host(dialog).BtnOK->click();
    }));
    EXPECT_TRUE(InputPanel(panel, nullptr, QStringLiteral("Dvoutarifní sazba"), true, 0, 0, bsSingle, check));
    EXPECT_EQ(handled, QStringList{QStringLiteral("Zadejte číslo")});
}

TEST_F(InputPanelTest, PlacementAndSize)
{
    // With 240 by 90 the dialog has to be 240 + 2 * 5 = 250 wide, and as high as 90 plus the
    // button row plus 10.
    panel->resize(240, 90);
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfInputPanelMX &f = host(dialog);
        EXPECT_EQ(dialog.pos(), QPoint(120, 80));
        // The client area holds the panel, the button row and the borders.
        EXPECT_EQ(dialog.width(), 240 + 2 * 5);
        EXPECT_EQ(dialog.height(), 90 + f.PanelBtn->height() + 2 * 5);
        EXPECT_EQ(f.Content()->findChild<QWidget *>(QStringLiteral("gbRejstrik"))->pos(), QPoint(0, 0));
        dialog.reject();
    }));
    InputPanel(panel, nullptr, QStringLiteral("Obchodní rejstřík"), true, 120, 80);
    EXPECT_EQ(panel->size(), QSize(240, 90));

    // With a sizeable border the panel follows the window: at a width of 400 it gets 400 - 10 =
    // 390. It must still go back to the owner as 240 by 90.
    dialogs->push(ScriptedAnswer::Do([this](QDialog &dialog) {
        dialog.resize(400, 300);
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->width(), 400 - 2 * 5);
        dialog.reject();
    }));
    InputPanel(panel, nullptr, QStringLiteral("Obchodní rejstřík"), true, 0, 0, bsSizeable);
    EXPECT_EQ(panel->size(), QSize(240, 90));
}
