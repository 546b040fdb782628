/*
 * Runs a list as a dialog for picking records and checks how it closes, what it reports and who
 * frees it. Scripted answers are queued first and then used up in order while Dialogs().exec runs,
 * both by the list and by any question it opens. Res and ResMultiSelect carry the outcome, and the
 * list stays alive for its caller to read the chosen record. Further tests replace the form
 * services to watch the main window, the pager and the find dialog.
 */
#include "SeznFixture.h"

#include "DialogService.h"
#include "SysUtilsMX.h"
#include "UrFormsServices.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

// Keeps the scripted dialogs as a member, so they are in place for the whole of each test.
class SeznPick : public SeznTest {
protected:
    ScopedScriptedDialogs dialogs;

    // Runs the list modally; the actions act on it while it is shown.
    int runModal(std::initializer_list<std::function<void()>> actions)
    {
        // Each action is copied into its answer, because the initializer list is gone once the
        // call ends. With several actions the next one runs when the list is still open after the
        // previous one.
        for (const auto &a : actions) dialogs->push(ScriptedAnswer::Do([a](QDialog &) { a(); }));
        list->setModal(true);
        return Dialogs().exec(*list, DialogRequest{QStringLiteral("Sezn"), {}, {}, {}, 0});
    }
};

TEST_F(SeznPick, PickModeOkAndCancel)
{
    make(false);
    list->SetVyberZaznamu(true);
    EXPECT_TRUE(list->PanelVyber->isVisibleTo(list));
    EXPECT_FALSE(list->BtnZavrit->isVisibleTo(list));
    goTo(2);
    EXPECT_EQ(runModal({[this] { list->btnOK->click(); }}), QDialog::Accepted);
    EXPECT_TRUE(list->Res());
    EXPECT_EQ(id(), 2);

    // The same list is run again; the result of the first run must not linger, so Res has to go
    // back to false.
    EXPECT_EQ(runModal({[this] { list->btnZrusit->click(); }}), QDialog::Rejected);
    EXPECT_FALSE(list->Res());

    // The window system's close is no confirmation.
    dialogs->push(ScriptedAnswer::CloseBox());
    list->setModal(true);
    EXPECT_EQ(Dialogs().exec(*list, {}), QDialog::Rejected);
    EXPECT_FALSE(list->Res());

    list->SetVyberZaznamu(false);
    EXPECT_FALSE(list->PanelVyber->isVisibleTo(list));
    EXPECT_TRUE(list->BtnZavrit->isVisibleTo(list));
}

// The dialog service runs a list modally, as QDialog::exec does: closed, the
// list is not freed under its caller (a list that is not modal frees itself),
// and the service reads nothing of a dialog that is gone.
TEST_F(SeznPick, AListRunThroughTheDialogServiceStaysForItsCaller)
{
    make(false);
    list->SetVyberZaznamu(true);
    goTo(2);
    // A guarded pointer turns null if the list is deleted, so the check below does not touch freed
    // memory.
    const QPointer<TTestSezn> alive(list);
    dialogs->push(ScriptedAnswer::Do([this](QDialog &) { list->btnOK->click(); }));
    EXPECT_EQ(Dialogs().exec(*list, {}), QDialog::Accepted);
    // A deleteLater takes effect when its event is delivered. Delivering such events now would
    // expose a deletion that was merely postponed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive);
    EXPECT_EQ(id(), 2);
    EXPECT_FALSE(list->isModal()); // as before the run

    // A dialog that frees itself on Enter counts as rejected, as in QDialog::exec.
    auto *dialog = new QDialog;
    auto *ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    // The dialog deletes itself once finished, so the test does not delete it. Enter presses the
    // default button, which accepts, yet the run returns Rejected because the dialog no longer
    // exists by then.
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    const QPointer<QDialog> dialogAlive(dialog);
    dialogs->push(ScriptedAnswer::Do([dialog](QDialog &) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &enter);
    }));
    EXPECT_EQ(Dialogs().exec(*dialog, {}), QDialog::Rejected);
    EXPECT_FALSE(dialogAlive);
}

TEST_F(SeznPick, NoRowOrRefusedSelectionKeepsTheListOpen)
{
    make(false);
    list->SetVyberZaznamu(true);
    table().EmptyTable();
    try {
        // Called directly instead of through a click, so the exception reaches the catch below.
        list->btnOKClick();
        FAIL() << "no error";
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Není vybrán žádný záznam!"));
    }

    make(false);
    list->SetVyberZaznamu(true);
    list->acceptSelection = false;
    bool stillOpen = false;
    // Two actions for one run: OK is refused and must leave the list open, then the second records
    // its visibility and cancels, without which the run would not end.
    EXPECT_EQ(runModal({[this] { list->btnOK->click(); },
                        [this, &stillOpen] {
                            stillOpen = list->isVisible();
                            list->btnZrusit->click();
                        }}),
              QDialog::Rejected);
    EXPECT_TRUE(stillOpen);
}

TEST_F(SeznPick, CurrentOrMarkedRecords)
{
    make(false);
    list->SetVyberZaznamu(true);
    list->SetMultiSelect(true);
    list->SetSelRecAll(tsOznacitDleVyberu_Pridat, {1, 4}, true);
    bool stillOpen = false;
    // The answers alternate between list and question: OK opens the question, button 2 returns to
    // the list, OK asks again, and button 1 takes the marked records.
    dialogs->push(ScriptedAnswer::Do([this](QDialog &) { list->btnOK->click(); }));
    dialogs->push(ScriptedAnswer::Press(2)); // Storno: the list stays
    dialogs->push(ScriptedAnswer::Do([this, &stillOpen](QDialog &) {
        stillOpen = list->isVisible();
        list->btnOK->click();
    }));
    dialogs->push(ScriptedAnswer::Press(1)); // "Označené záznamy"
    list->setModal(true);
    EXPECT_EQ(Dialogs().exec(*list, {}), QDialog::Accepted);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(list->ResMultiSelect());
    // Request 0 is the run of the list itself, so the first question is at index 1.
    const DialogRequest &question = dialogs->requests().at(1);
    EXPECT_EQ(question.title, QStringLiteral("Vložit"));
    EXPECT_EQ(question.text, QStringLiteral("Přejete si vybrat aktuální záznam nebo všechny označené?"));
    EXPECT_EQ(list->GetSelRecList(), (IntegerArray{1, 4}));
}

TEST_F(SeznPick, CloseOnTheLastPageClosesTheMainWindow)
{
    int closed = 0;
    TUrFormsServices s;
    // Both answers are needed for this case: the list sits on a page of the main window, and it is
    // the only one visible there.
    s.IsOnMainPage = [](const QWidget *) { return true; };
    s.IsOnlyVisiblePage = [](const QWidget *) { return true; };
    s.CloseMainWindow = [&closed] { ++closed; };
    QList<QWidget *> pagesClosed;
    s.ListPageClosed = [&pagesClosed](QWidget *l) { pagesClosed << l; };
    const ScopedServices<TUrFormsServices> scope(std::move(s));
    make(false);
    list->BtnZavritClick();
    EXPECT_EQ(closed, 1);
    // Kept for comparing the address after the list is freed; it must not be dereferenced.
    TTestSezn *freed = list;
    // The service is told of the closed page during this call, so scope has to be alive still.
    FreeSezn(list);
    list = nullptr;
    EXPECT_EQ(pagesClosed, QList<QWidget *>{freed}) << "the page leaves the main window's pager";
}

TEST_F(SeznPick, FindOpensWhenShown)
{
    int runs = 0;
    ScopedServices<TUrFormsServices> forms;
    // Stands in for the find dialog: it counts the calls and returns false, as if nothing had been
    // looked up.
    forms->FindDialog = [&runs](TfFormUrSeznBase &, const StringArray &, TValueFind &) {
        ++runs;
        return false;
    };
    make(false);
    // Set before the list is shown, as showing it is what opens the dialog. The request is used up
    // by that, so the flag reads false afterwards.
    list->SetShowVyhledavani(true);
    list->show();
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(list->ShowVyhledavani());
}

} // namespace
