/*
 * Checks a list of validation messages and the window that shows it. Messages are added to the
 * list, Show opens the window, and its result tells whether the user agreed to go on. The kinds in
 * the list decide the buttons, the focus and the result, and an administrator can have errors
 * turned into warnings. Answers are queued before Show is called, because Show returns only when
 * the window has been answered. Program arguments, services and held keys are replaced by scoped
 * helpers, so one case does not leak into the next.
 */
#include "CapturedLog.h"
#include "ControlsServices.h"
#include "AppUtilsMX.h"
#include "MemTable.h"
#include "ScopedModifierKeys.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "ShownWhole.h"
#include "SysUtilsMX.h"
#include "uDBGridMX.h"
#include "uValidateMsg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The arguments are global to the program. The destructor sets an empty list; it does not bring
// back former arguments.
struct Arguments {
    explicit Arguments(const QStringList &args) { SetProgramArguments(args); }
    ~Arguments() { SetProgramArguments({}); }
};

// Answers the two questions of the override: whether the user is an administrator and what the
// user is called. The replaced services last as long as this object.
struct AdminHook {
    explicit AdminHook(bool admin)
    {
        services->mngrPristup = [admin] { return admin; };
        services->userName = [] { return QStringLiteral("Novák"); };
    }
    ScopedServices<TControlsServices> services;
};

// Ctrl+Enter in the window, as the base form's confirm key (which ends a modal window).
ScriptedAnswer ctrlEnter()
{
    return ScriptedAnswer::Do([](QDialog &d) {
        d.setModal(true);
        // Ctrl is both held as keyboard state and carried by the event, so code that asks either
        // way finds it. If no control has the focus, the key goes to the window itself.
        ScopedModifierKeys ctrl(Qt::ControlModifier);
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        QApplication::sendEvent(d.focusWidget() ? d.focusWidget() : &d, &e);
    });
}
} // namespace

// A text is listed once and keeps the kind it first came with. What remains is an error and a
// warning that differ in case, the information A and the error B; tvmNull counts all kinds, so 4.
TEST(ValidateMsg, TheSameTextIsListedOnceWithItsFirstKind)
{
    TValidateMsg vm;
    EXPECT_EQ(vm.Caption, QStringLiteral("Kontrola"));
    vm.AddValidateMsg(tvmError, QString::fromUtf8("Není zadána výrobna."));
    vm.AddValidateMsg(tvmWarning, QString::fromUtf8("Není zadána výrobna."));
    vm.AddValidateMsg(tvmWarning, QString::fromUtf8("není zadána výrobna.")); // another text: case counts
    vm.AddValidateMsg({{tvmInformation, QStringLiteral("A")}, {tvmQuestion, QStringLiteral("A")}, {tvmError, QStringLiteral("B")}});
    EXPECT_EQ(vm.PocetChyb(tvmNull), 4);
    EXPECT_EQ(vm.PocetChyb(tvmError), 2);
    EXPECT_EQ(vm.PocetChyb(tvmWarning), 1);
    EXPECT_EQ(vm.PocetChyb(tvmInformation), 1);
    // The question was dropped because its text A was already listed as information.
    EXPECT_EQ(vm.PocetChyb(tvmQuestion), 0);
    EXPECT_TRUE(vm.MaChyby());
    EXPECT_TRUE(vm.MaWarningy());
    vm.Clear();
    EXPECT_EQ(vm.PocetChyb(tvmNull), 0);
    EXPECT_TRUE(vm.Show(true)); // nothing to show
    // An empty list opens no window, so there is none to return.
    EXPECT_EQ(vm.Window(), nullptr);
    TValidateMsgRec rec{tvmError, QStringLiteral("x")};
    ClearValidateMsgRec(rec);
    EXPECT_EQ(rec.TypeVM, tvmNull);
    EXPECT_TRUE(rec.Msg.isEmpty());
}

// Without errors and with cancelling allowed there are OK and Storno, with the focus on OK for
// information alone and on Storno once a warning is listed. An error, or no cancelling, leaves
// only the close button. That button gives false, whereas Ctrl+Enter still gives true as long as
// there is no error.
TEST(ValidateMsg, ShowResultsButtonsAndFocus)
{
    struct Row {
        const char *what;
        std::vector<TTypeVM> kinds;
        bool allowCancel;
        ScriptedAnswer answer;
        QStringList buttons;
        const char *focus;
        bool result;
    };
    const QStringList okStorno{QStringLiteral("OK"), QStringLiteral("Storno")};
    const QStringList zavrit{QString::fromUtf8("&Zavřít")};
    const Row rows[] = {
        {"information, OK", {tvmInformation}, true, ScriptedAnswer::Press(0), okStorno, "btnOK", true},
        {"information, Storno", {tvmInformation}, true, ScriptedAnswer::Press(1), okStorno, "btnOK", false},
        {"warnings, Esc", {tvmWarning, tvmInformation}, true, ScriptedAnswer::Esc(), okStorno, "btnCancel", false},
        {"warnings, close box", {tvmWarning}, true, ScriptedAnswer::CloseBox(), okStorno, "btnCancel", false},
        {"warnings, Ctrl+Enter", {tvmWarning}, true, ctrlEnter(), okStorno, "btnCancel", true},
        {"an error", {tvmWarning, tvmError}, true, ScriptedAnswer::Press(0), zavrit, "btnZavrit", false},
        {"an error, Ctrl+Enter", {tvmError}, true, ctrlEnter(), zavrit, "btnZavrit", false},
        {"no cancel, Zavřít", {tvmWarning}, false, ScriptedAnswer::Press(0), zavrit, "btnZavrit", false},
        {"no cancel, Ctrl+Enter", {tvmInformation}, false, ctrlEnter(), zavrit, "btnZavrit", true},
    };
    for (const Row &r : rows) {
        ScopedScriptedDialogs dialogs;
        QString focused;
        // This answer only notes the focus and leaves the window open, so the row's own answer
        // goes to the same window; hence the single request below. Pending events run first to let
        // the focus settle.
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            QApplication::processEvents();
            if (d.focusWidget()) focused = d.focusWidget()->objectName();
        }));
        dialogs->push(r.answer);
        TValidateMsg vm;
        int n = 0;
        for (TTypeVM k : r.kinds) vm.AddValidateMsg(k, QStringLiteral("Zpráva %1").arg(++n));
        EXPECT_EQ(vm.Show(r.allowCancel), r.result) << r.what;
        ASSERT_EQ(dialogs->requests().size(), 1) << r.what;
        EXPECT_EQ(dialogs->requests()[0].buttons, r.buttons) << r.what;
        EXPECT_EQ(focused, QString::fromLatin1(r.focus)) << r.what;
    }
}

// One or two lines get a row of 45 and three lines one of 54. The window takes 60, the row height
// plus 20 for each message, and the theme's 8, but no more than 500: 30 messages would need 60 +
// 30 * 65 + 8 = 2018.
TEST(ValidateMsg, RowsAndWindowSize)
{
    EXPECT_EQ(ValidateMsgRowHeight(1), 45);
    EXPECT_EQ(ValidateMsgRowHeight(2), 45);
    EXPECT_EQ(ValidateMsgRowHeight(3), 54);
    const int theme = 8; // themed windows are 8 pixels taller
    EXPECT_EQ(ValidateMsgWindowHeight(2, 45), 60 + 2 * 65 + theme);
    EXPECT_EQ(ValidateMsgWindowHeight(1, 54), 60 + 74 + theme);
    EXPECT_EQ(ValidateMsgWindowHeight(30, 45), 500);

    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0));
    TValidateMsg vm;
    // The tallest message sets the height of all rows, so the one-line question gets 54 as well.
    // The window is then 60 + 2 * 74 + 8 = 216 high.
    vm.AddValidateMsg(tvmError, QString::fromUtf8("Řádek 1\nŘádek 2\nŘádek 3"));
    vm.AddValidateMsg(tvmQuestion, QStringLiteral("Dotaz"));
    vm.Show(true);
    // The window object still exists after Show has returned, so its table and sizes can be read
    // here.
    TfValidateMsgForm *w = vm.Window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->md1().RecordCount(), 2);
    EXPECT_EQ(w->md1().RowValue(0, w->md1().FieldByName(QStringLiteral("idBmp"))).toInt(), 2);
    EXPECT_EQ(w->md1().RowValue(1, w->md1().FieldByName(QStringLiteral("idBmp"))).toInt(), 3);
    EXPECT_EQ(w->DBGridEh1->RowHeight(), 54);
    EXPECT_EQ(w->height(), ValidateMsgWindowHeight(2, 54));
    EXPECT_EQ(w->width(), 450);
}

// The first row meets all the conditions and each other row lacks one. When the override applies,
// the error becomes a warning, so the window has OK and Storno and its first button agrees.
// Otherwise the first button is the lone close button, which gives false.
TEST(ValidateMsg, AdministratorOverrideNeedsTheSwitchShiftAndTheRight)
{
    ScopedCapturedLog log;
    // The warnings written to the program's log.
    const auto logged = [&log] {
        QStringList out;
        // A log line begins with its severity number and a colon. Taking the sections from 1 to
        // the last keeps later colons, such as the one before the quoted error text.
        for (const QString &line : log.lines())
            if (line.startsWith(QStringLiteral("%1:").arg(int(lsWarning)))) out << line.section(QLatin1Char(':'), 1, -1);
        return out;
    };
    struct Row {
        const char *what;
        bool shift;
        bool adminSwitch;
        int hook; // -1 none, 0 not an administrator, 1 administrator
        bool overridden;
    };
    const Row rows[] = {
        {"all three", true, true, 1, true},      {"no right", true, true, 0, false},
        {"nobody answers", true, true, -1, false}, {"no switch", true, false, 1, false},
        {"no Shift", false, true, 1, false},
    };
    for (const Row &r : rows) {
        // The rows share one log, so each has to start with an empty one.
        log.lines().clear();
        ScopedModifierKeys keys(r.shift ? Qt::ShiftModifier : Qt::NoModifier);
        Arguments args(r.adminSwitch ? QStringList{QStringLiteral("ADMIN")} : QStringList{});
        // Minus 1 leaves the services without an answer about the right, and that must count as
        // no.
        std::unique_ptr<AdminHook> hook = r.hook < 0 ? nullptr : std::make_unique<AdminHook>(r.hook == 1);
        ScopedScriptedDialogs dialogs;
        dialogs->push(ScriptedAnswer::Press(0));
        TValidateMsg vm;
        vm.AddValidateMsg(tvmError, QString::fromUtf8("Faktura za tento měsíc již existuje."));
        vm.AddValidateMsg(tvmWarning, QString::fromUtf8("Dodávka je vyšší než výroba."));
        EXPECT_EQ(vm.Show(true), r.overridden) << r.what;
        EXPECT_EQ(vm.PocetChyb(tvmError), r.overridden ? 0 : 1) << r.what;
        EXPECT_EQ(dialogs->requests()[0].buttons.size(), r.overridden ? 2 : 1) << r.what;
        if (r.overridden) {
            // One line only: the error is logged because its kind changed, while the message that
            // was a warning from the start is not.
            ASSERT_EQ(logged().size(), 1);
            EXPECT_EQ(logged()[0], QString::fromUtf8("Uživatel Novák změnil chybu kontroly na upozornění: "
                                                   "Faktura za tento měsíc již existuje."));
        } else {
            EXPECT_TRUE(logged().isEmpty()) << r.what;
        }
    }
}

// Every message, the one of three lines too, stands whole in its row under
// the caller's caption, and the buttons' captions fit.
TEST(ValidateMsg, MessagesShowWholeInTheirRows)
{
    ScopedScriptedDialogs dialogs;
    // This answer checks the open window without closing it. The second one then presses Storno,
    // so Show gives false.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        QApplication::processEvents();
        auto *form = dynamic_cast<TfValidateMsgForm *>(&d);
        ASSERT_TRUE(form);
        TfValidateMsgForm &w = *form;
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Kontrola faktury"));
        EXPECT_TRUE(CaptionsShownWhole(w));
        TDBGridMX &grid = *w.DBGridEh1;
        EXPECT_TRUE(InsideWindow(grid));
        ASSERT_EQ(grid.model()->rowCount(), 3);
        for (int column = 0; column < grid.ColumnCount(); ++column) EXPECT_TRUE(ColumnShownWhole(grid, column));
        // The lower edge of each row must lie within the viewport, so the messages can be read
        // without scrolling.
        for (int row = 0; row < 3; ++row)
            EXPECT_LE(grid.rowViewportPosition(row) + grid.rowHeight(row), grid.viewport()->height()) << row;
        SaveScreenshot(d, "validate_msg");
    }));
    dialogs->push(ScriptedAnswer::Press(1));
    TValidateMsg vm;
    vm.Caption = QString::fromUtf8("Kontrola faktury");
    vm.AddValidateMsg(tvmWarning, QString::fromUtf8("Dodávka do sítě je vyšší než svorková výroba."));
    vm.AddValidateMsg(tvmInformation, QString::fromUtf8("Faktura bude uložena s nulovou částkou DPH.\n"
                                                         "Odběratel není plátcem DPH.\nZkontrolujte údaje."));
    vm.AddValidateMsg(tvmQuestion, QString::fromUtf8("Přejete si fakturu rovnou vytisknout?"));
    EXPECT_FALSE(vm.Show(true));
    // Both answers were used, so the checks inside the window did run.
    EXPECT_TRUE(dialogs->allAnswered());
}
