// The edit form base: opening, edit mode, the record lock, saving with its
// questions and checks, the concurrency check and closing.

#include "EditFormFixture.h"

#include "AppUtilsMX.h"
#include "DBEdit.h"
#include "UrFormsServices.h"
#include "uFormUrEditClass.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace editform;

namespace {

// An empty subclass is enough here: gtest takes the suite name from the class, so the tests run as
// EditForm.* while the fixture's state and setup are inherited from EditFormDb.
class EditForm : public EditFormDb {};

} // namespace

TEST_F(EditForm, NewRecordOpensInEditModeAndSavesWithANumberDrawnAtSave)
{
    addSeries({});
    auto f = open(-1);
    EXPECT_TRUE(f->EditMode());
    EXPECT_FALSE(f->sbSysInfo->isVisibleTo(f.get()));
    EXPECT_TRUE(f->FieldCisRadaPending()) << "one series: chosen without a dialog, the number comes at save";
    // While the number is pending the field displays a word in place of a number. DisplayText is
    // compared because that text is what the user sees.
    EXPECT_EQ(f->md.FieldByName(qs("Cislo"))->DisplayText(), qs("Řada"));
    EXPECT_TRUE(dialogs->requests().isEmpty());

    type(*f, "Datum", Variant::fromDateTime(Dnes));
    EXPECT_TRUE(f->DataChanged());
    EXPECT_TRUE(f->btnSave->isEnabled());
    // With true as the first argument the save goes ahead without the question that
    // DataSave(false, true) raises in SaveQuestionAnswers, so no answer is scripted here.
    ASSERT_TRUE(f->DataSave(true, true));
    EXPECT_GT(f->ID(), 0);
    EXPECT_FALSE(f->NewRecord());
    EXPECT_FALSE(f->DataChanged());
    // The first number of a fresh series is stored in two forms: as the text 2013/0001 in Cislo
    // and as the bare 1 in CisloVar.
    EXPECT_EQ(rows(qs("SELECT Cislo, CisloVar FROM Dokl")), QStringList{qs("2013/0001|1")});
}

TEST_F(EditForm, NumberAssignedInAdvanceIsShownAtOnceAndItsCounterStoredAtSave)
{
    // With this switch on, the number is drawn while the form opens, so nothing is pending
    // afterwards and the field already holds 2013/0001.
    SetPridelovatCisloPredem(true);
    const int rada = addSeries({});
    auto f = open(-1);
    EXPECT_FALSE(f->FieldCisRadaPending());
    EXPECT_EQ(f->md.FieldByName(qs("Cislo"))->AsString(), qs("2013/0001"));
    ASSERT_TRUE(f->DataSave(true, false));
    EXPECT_EQ(rows(qs("SELECT Cislo FROM Dokl")), QStringList{qs("2013/0001")});
    // The counter has to be written along with the record. If it stayed empty, the draw below
    // would hand out 2013/0001 a second time instead of 2013/0002.
    EXPECT_FALSE(data1(rada).isEmpty());
    EXPECT_EQ(draw(rada, Dnes), qs("2013/0002"));
}

TEST_F(EditForm, AFailedSaveLeavesTheSeriesAsItWasAndTheNextSaveDrawsAgain)
{
    const int rada = addSeries({});
    auto f = open(-1);
    // The hook makes the save fail late, when the number has already been drawn, so both the
    // record and the counter have something to roll back.
    f->afterSave = [] { throw EErrorMX(qs("Disk je plný.")); };
    EXPECT_THROW(f->DataSave(true, false), EErrorMX);
    // The form itself must also return to its state before the save: Id back to -1, still new,
    // number still pending. Otherwise the next save would treat a row that does not exist as
    // stored.
    EXPECT_EQ(f->ID(), -1);
    EXPECT_TRUE(f->NewRecord());
    EXPECT_TRUE(f->FieldCisRadaPending());
    EXPECT_EQ(rows(qs("SELECT Cislo FROM Dokl")), QStringList{});
    EXPECT_EQ(data1(rada), QString()) << "the rollback took the counter back";

    f->afterSave = nullptr;
    ASSERT_TRUE(f->DataSave(true, false));
    EXPECT_EQ(rows(qs("SELECT Cislo FROM Dokl")), QStringList{qs("2013/0001")}) << "no gap";
}

TEST_F(EditForm, ANumberTakenMeanwhileIsRedrawnAfterRecountingTheSeries)
{
    const int rada = addSeries({});
    auto f = open(-1);
    // The row appears behind the back of the counter, so the first draw gives 2013/0001 and
    // collides. Recounting the series from the stored documents then gives 2013/0002, and because
    // that counter is saved, the next draw gives 2013/0003.
    addDoc(qs("2013/0001"), Dnes); // saved by another instance, counter not stored
    ASSERT_TRUE(f->DataSave(true, false));
    EXPECT_EQ(rows(qs("SELECT Cislo FROM Dokl ORDER BY Id")), (QStringList{qs("2013/0001"), qs("2013/0002")}));
    EXPECT_EQ(draw(rada, Dnes), qs("2013/0003"));
}

TEST_F(EditForm, SaveQuestionAnswers)
{
    addSeries({});
    struct Case {
        int button; // "Ano", "Ne", "Storno"
        bool saved;
        bool aborted;
    };
    // Yes returns true, No returns false, and Cancel throws EAbort. A caller can therefore tell
    // "not saved, carry on" from "stop what you were doing", which a plain bool could not express.
    for (const Case c : {Case{0, true, false}, Case{1, false, false}, Case{2, false, true}}) {
        auto f = open(-1);
        dialogs->push(ScriptedAnswer::Press(c.button));
        bool result = false;
        bool aborted = false;
        try {
            result = f->DataSave(false, true);
        } catch (const EAbort &) {
            aborted = true;
        }
        EXPECT_EQ(lastText(), qs("Uložit záznam?"));
        EXPECT_EQ(result, c.saved) << c.button;
        EXPECT_EQ(aborted, c.aborted) << c.button;
        // The pass answered Yes leaves a stored document behind, so the table is emptied before
        // the next form opens.
        exec(qs("DELETE FROM Dokl"));
    }
}

TEST_F(EditForm, ChecksBeforeSaving)
{
    storedDoc(qs("X-1"));
    struct Case {
        const char *cislo;
        double dZaloz;
        const char *message;
    };
    // Each case breaks one rule and keeps the others: a forbidden character, a number already held
    // by the stored X-1, and a date the form does not accept, 31 December 1989.
    const Case cases[] = {
        {"A'1", Dnes, "Nepovolený znak \" ' \" v poli Číslo."},
        {"X-1", Dnes, "Záznam s číslem \"X-1\" již existuje. Zadejte jiné číslo."},
        {"B-1", EncodeDate(1989, 12, 31), "Chybně zadané datum na položce \"Datum založení\""},
    };
    for (const Case &c : cases) {
        // No series is set up in this test. With this flag the form opens without one and accepts
        // a number typed by hand.
        auto f = open(-1, {faefNeptatSeNaCiselnouRadu});
        type(*f, "Cislo", Variant(qs(c.cislo)));
        type(*f, "dZaloz", Variant::fromDateTime(c.dZaloz));
        // The answer has to be queued before the save, because the window opens and waits for it
        // inside DataSave.
        dialogs->push(ScriptedAnswer::Press(0)); // the validation window
        EXPECT_THROW(f->DataSave(true, true), EAbort) << c.cislo;
        // This must be an ASSERT: last() may not be called on an empty list, so the test has to
        // stop here if no window was shown.
        ASSERT_FALSE(dialogs->requests().isEmpty());
        EXPECT_EQ(dialogs->requests().last().kind, qs("ValidateMsg"));
        EXPECT_TRUE(dialogs->requests().last().text.contains(qs(c.message))) << dialogs->requests().last().text.toStdString();
    }
    EXPECT_EQ(rows(qs("SELECT Cislo FROM Dokl")), QStringList{qs("X-1")});
}

TEST_F(EditForm, ExistingRecordOpensForBrowsingAndLocksOnTheFirstChange)
{
    const int id = storedDoc(qs("D-7"));
    auto f = open(id);
    EXPECT_FALSE(f->EditMode());
    EXPECT_TRUE(f->editCislo->isReadOnly());
    // Read-only controls are not the only barrier: the dataset itself refuses Edit() while the
    // form is browsing, so code that bypasses the controls is stopped as well.
    EXPECT_THROW(f->md.Edit(), EErrorMX) << "Záznam nelze upravovat";

    f->SetEditMode(true);
    EXPECT_FALSE(f->editCislo->isReadOnly());
    auto eva = otherInstance(qs("eva"));
    // Entering edit mode does not take the lock yet. The second instance is used as a probe:
    // CanLockTable gives true until the first change to the record.
    EXPECT_TRUE(eva->CanLockTable(f->GetTypTabAg(), id));
    type(*f, "Cislo", Variant(qs("D-8")));
    EXPECT_FALSE(eva->CanLockTable(f->GetTypTabAg(), id)) << "locked while changed";

    ASSERT_TRUE(f->DataSave(true, true));
    EXPECT_TRUE(eva->CanLockTable(f->GetTypTabAg(), id)) << "the save gives the lock back";
    EXPECT_EQ(rows(qs("SELECT Cislo FROM Dokl")), QStringList{qs("D-8")});
}

TEST_F(EditForm, TwoInstancesEditingOneRecord)
{
    const int id = storedDoc(qs("D-7"));
    auto eva = otherInstance(qs("eva"));
    eva->LockTable(cisrada::TDokladClass::Instance().GetTypTabAg(), id, lbError);
    // Opening in edit mode succeeds although eva holds the record, since the lock is requested at
    // the first change and not at opening.
    auto f = open(id, {faefEditMode});
    ASSERT_TRUE(f->EditMode());
    try {
        type(*f, "Cislo", Variant(qs("D-8")));
        // FAIL() returns from the test body instead of throwing, so the handler below does not
        // swallow it.
        FAIL() << "the change must be refused";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(qs("eva"))) << e.message().toStdString();
    }
    // The refused change must leave no trace: the form is not marked as changed and the dataset
    // has gone back to browsing.
    EXPECT_FALSE(f->DataChanged());
    EXPECT_EQ(f->md.State(), dsBrowse);
}

TEST_F(EditForm, CloseWithChangesKeepsTheLockUntilTheUserChose)
{
    const int id = storedDoc(qs("D-7"));
    auto eva = otherInstance(qs("eva"));
    auto f = open(id, {faefEditMode});
    // The form is shown first so that isVisible() can tell a refused close from an accepted one.
    f->show();
    type(*f, "Cislo", Variant(qs("D-8")));

    dialogs->push(ScriptedAnswer::Press(2)); // Storno
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(eva->CanLockTable(f->GetTypTabAg(), id)) << "Cancel keeps the form open and locked";

    // When closing, No discards the change: the form closes, the lock is released and the database
    // keeps D-7.
    dialogs->push(ScriptedAnswer::Press(1)); // Ne
    EXPECT_TRUE(f->close());
    EXPECT_TRUE(eva->CanLockTable(f->GetTypTabAg(), id));
    EXPECT_EQ(rows(qs("SELECT Cislo FROM Dokl")), QStringList{qs("D-7")});
}

TEST_F(EditForm, LeavingEditModeWithChangesAsksToSave)
{
    const int id = storedDoc(qs("D-7"));
    auto f = open(id, {faefEditMode});
    type(*f, "Cislo", Variant(qs("D-9")));
    // No means something different here than when closing: the changes are not discarded, the
    // switch is abandoned with EAbort and the form goes on editing.
    dialogs->push(ScriptedAnswer::Press(1)); // Ne: stays in edit mode
    EXPECT_THROW(f->SetEditMode(false), EAbort);
    EXPECT_TRUE(f->EditMode());
    // The button has to agree with the mode. If it were left unchecked after the refusal, it would
    // show browsing while the form is still editing.
    EXPECT_TRUE(f->SBEdit->isChecked());
    dialogs->push(ScriptedAnswer::Press(0)); // Ano
    f->SetEditMode(false);
    EXPECT_FALSE(f->EditMode());
    EXPECT_EQ(rows(qs("SELECT Cislo FROM Dokl")), QStringList{qs("D-9")});
}

TEST_F(EditForm, ConcurrencyCheckWhenAnotherInstanceChangedOrDeletedTheRecord)
{
    const int id = storedDoc(qs("D-7"));
    {
        auto f = open(id, {faefEditMode});
        type(*f, "Cislo", Variant(qs("D-8")));
        // Setting the state by hand stands in for a change made by another instance. The row in
        // the database stays as it was, which is why D-7 is still expected after No.
        f->Zaznam()->SetState(zsModified);
        dialogs->push(ScriptedAnswer::Press(1)); // Ne
        EXPECT_THROW(f->DataSave(true, true), EAbort);
        EXPECT_TRUE(lastText().startsWith(qs("Zatím co jste pracoval/a, byl tento záznam změněn.")));
        EXPECT_EQ(rows(qs("SELECT Cislo FROM Dokl")), QStringList{qs("D-7")});
        // The aborted save kept the typed D-8 in the form, so the same save can be repeated. Yes
        // overwrites the other user's change and leaves a line in the log.
        dialogs->push(ScriptedAnswer::Press(0)); // Ano
        EXPECT_TRUE(f->DataSave(true, true));
        EXPECT_EQ(rows(qs("SELECT Cislo FROM Dokl")), QStringList{qs("D-8")});
        EXPECT_TRUE(log.text().contains(qs("Uživatel uložil záznam, který byl již změněn jiným uživatelem.")));
    }
    {
        auto f = open(id, {faefEditMode});
        type(*f, "Cislo", Variant(qs("D-9")));
        f->Zaznam()->SetState(zsDeleted);
        // For a deleted record there is no way to save anyway: the message is answered and the
        // save still ends in EAbort, leaving the D-8 stored by the first block.
        dialogs->push(ScriptedAnswer::Press(0));
        EXPECT_THROW(f->DataSave(true, true), EAbort);
        EXPECT_TRUE(lastText().startsWith(qs("Zatím co jste pracoval/a, byl tento záznam smazán.")));
        EXPECT_TRUE(lastText().contains(qs(" Id: %1").arg(id)));
        EXPECT_EQ(rows(qs("SELECT Cislo FROM Dokl")), QStringList{qs("D-8")});
    }
}

TEST_F(EditForm, ModalRunReturnsItsResult)
{
    addSeries({});
    // The script runs while the modal call below is in progress, and the dialog it receives is the
    // edit form itself, hence the cast.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &f = static_cast<TfDokladEdit &>(d);
        type(f, "Datum", Variant::fromDateTime(Dnes));
        f.btnSave->click();
    }));
    TFormUrEditResult result;
    // A modal run hands back no form pointer. What the caller may use afterwards is in the result:
    // whether it was saved and under which Id.
    EXPECT_EQ(TfFormUrEdit::OpenForm<TfDokladEdit>(args(-1, fsShowModal), &result), nullptr);
    EXPECT_TRUE(result.Saved);
    EXPECT_GT(result.Id, 0);
    EXPECT_EQ(rows(qs("SELECT Cislo FROM Dokl")), QStringList{qs("2013/0001")});
}

TEST_F(EditForm, OpenStylesRefuseASecondWindowOfTheSameRecord)
{
    const int a = storedDoc(qs("A"));
    const int b = storedDoc(qs("B"));
    auto first = open(a);
    first->show();
    // The three styles react differently while A is open: modal on the same record throws an
    // error, single refuses even record B with a message and EAbort, and multiple returns the
    // window already open.
    EXPECT_THROW(TfFormUrEdit::OpenForm<TfDokladEdit>(args(a, fsShowModal)), EErrorMX);
    dialogs->push(ScriptedAnswer::Press(0)); // "Uzavřete otevřené okno"
    EXPECT_THROW(TfFormUrEdit::OpenForm<TfDokladEdit>(args(b, fsShowSingle)), EAbort);
    EXPECT_EQ(lastText(), qs("Uzavřete otevřené okno"));
    EXPECT_EQ(TfFormUrEdit::OpenForm<TfDokladEdit>(args(a, fsShowMultiple)), first.get());
}

TEST_F(EditForm, TheEditorOfARecordClassIsFoundInAListOfFormClasses)
{
    const int id = storedDoc(qs("A"));
    // This entry serves for lookups and is not opened in the test, so its last member can stay
    // null.
    const TfFormUrEditClass pol{qs("TfDoklPolEdit"), &TDoklPolClass::Instance(), nullptr};
    const TfFormUrEditClass dokl = TfFormUrEditClass::Of<TfDokladEdit>(qs("TfDokladEdit"), cisrada::TDokladClass::Instance());
    const std::vector<const TfFormUrEditClass *> list{&pol, &dokl};
    // The search returns the address of the list's own entry, not a copy, and null when no entry
    // matches the record class.
    EXPECT_EQ(FindEditFormClass(list, cisrada::TDokladClass::Instance()), &dokl);
    EXPECT_EQ(FindEditFormClass(list, TDoklPolClass::Instance()), &pol);
    EXPECT_EQ(FindEditFormClass({&pol}, cisrada::TDokladClass::Instance()), nullptr);

    std::unique_ptr<TfFormUrEdit> f(static_cast<TfFormUrEdit *>(dokl.Open(args(id), nullptr)));
    ASSERT_NE(dynamic_cast<TfDokladEdit *>(f.get()), nullptr);
    EXPECT_EQ(f->ID(), id);
}

TEST_F(EditForm, TheNotificationEditorIsBuiltOnceAndOnlyAChangedTextIsStored)
{
    int built = 0;
    QPlainTextEdit *editor = nullptr;
    TUrFormsServices services;
    bool shortLayout = true;
    services.CreateUpznEdit = [&](QWidget *parent, const TZaznamClass &, DataSet *, const QString &upzn,
                                  bool zkracenaVerze) {
        ++built;
        shortLayout = zkracenaVerze;
        editor = new QPlainTextEdit(upzn, parent);
        // The flag is shared because both lambdas outlive this call. The signal is connected after
        // the constructor has set the initial text, so loading the text does not count as a
        // modification.
        auto modified = std::make_shared<bool>(false);
        QObject::connect(editor, &QPlainTextEdit::textChanged, editor, [modified] { *modified = true; });
        return TUpznEditPage{[modified] { return *modified; }, [editor] { return editor->toPlainText(); }};
    };
    const ScopedServices<TUrFormsServices> scope(std::move(services));
    auto f = open(storedDoc(qs("A")), {faefEditMode});
    {
        // The block limits the lock object to this one assignment, so it is gone before the page
        // is shown.
        TFormLockEvent lock(*f);
        type(*f, "Upzn", Variant(qs("<Upzn>staré</Upzn>")));
    }
    // Showing the page twice must not build a second editor, which would start again from the
    // field's text.
    f->tsUpznShow();
    f->tsUpznShow();
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(shortLayout) << "the full layout unless the form asks for the short one";
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget()->objectName(), qs("PanelUpzn"));
    EXPECT_EQ(editor->toPlainText(), qs("<Upzn>staré</Upzn>"));

    editor->setPlainText(qs("<Upzn>nové</Upzn>"));
    // Text typed into the plain editor does not pass through a dataset field, so the form is
    // marked as changed by hand before saving.
    f->SetDataChanged(true);
    ASSERT_TRUE(f->DataSave(true, false));
    EXPECT_EQ(f->md.FieldByName(qs("Upzn"))->AsString(), qs("<Upzn>nové</Upzn>"));
    // An emptied editor is stored as NULL and not as an empty string.
    editor->clear();
    f->SetDataChanged(true);
    ASSERT_TRUE(f->DataSave(true, false));
    EXPECT_TRUE(f->md.FieldByName(qs("Upzn"))->IsNull());
}

TEST_F(EditForm, CopyOfATemplateGetsTheCopySuffixOnce)
{
    EXPECT_EQ(TfFormUrEdit::GetNazevKopie(qs("Faktura")), qs("Faktura - Kopie"));
    // A name that already ends with the suffix comes back unchanged, so copying a copy does not
    // make the name grow.
    EXPECT_EQ(TfFormUrEdit::GetNazevKopie(qs("Faktura - Kopie")), qs("Faktura - Kopie"));
}
