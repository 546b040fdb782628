// The find dialog: which inputs it offers, the request it answers, the
// comparison list and interval, the rebuild with every column and the state
// it remembers per list.
#include "uFindMX.h"

#include "DateTime.h"
#include "Exception.h"
#include "Field.h"
#include "IniFile.h"
#include "ScriptedDialogService.h"
#include "SysUtilsMX.h"
#include "uInputDBGrid.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include "FiltrTestColumns.h"

#include <gtest/gtest.h>

namespace {

// Runs the find dialog against a small set of columns and a private ini file. A search has two
// stages: ShowForm takes the typed value, and GetValueFind then turns it into a request, which may
// open the comparison list and after it a dialog for the two bounds. The answers are therefore
// queued in that order before ShowForm is called. The ini path and the owner's name are shared by
// the dialogs of one test, which is how a later dialog finds what an earlier one remembered.
class FindDialog : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from dir, so it must stay declared below it. The folder is removed with the fixture,
    // and no remembered state passes from one test to the next.
    QString ini = dir.filePath(QStringLiteral("IniAppLoc_test.ini"));
    QWidget owner;
    ScopedScriptedDialogs dialogs;
    TFieldDefsMXArray defs;

    void SetUp() override
    {
        // The name becomes part of the ini section, here fElektrarnySezn_FindMX, so each list
        // keeps its own state.
        owner.setObjectName(QStringLiteral("fElektrarnySezn"));
        defs = {ElektrarnaColumn("Nazev", ftWideString, "Název"), ElektrarnaColumn("Popis", ftWideString, "Popis"),
                ElektrarnaColumn("Pocet", ftInteger, "Počet"),     ElektrarnaColumn("Datum", ftDateTime, "Datum"),
                ElektrarnaColumn("Cas", ftTime, "Čas"),            ElektrarnaColumn("_vyber", ftBoolean, "Výběr"),
                ElektrarnaColumn("Skryty", ftInteger, "Skrytý")};
        // Makes Popis search for contained text, unlike Nazev: "abc" typed there becomes "*abc*".
        defs[1].TypVyhledavani = tvfOba;
        defs[6].Visible = false;
    }
    // An empty list of names means no restriction, and the dialog then has no button to show every
    // column.
    std::unique_ptr<TfInputValueFind> open(const StringArray &visible = {})
    {
        auto d = std::make_unique<TfInputValueFind>(&owner, ini, defs, false, nullptr);
        d->VisibleFieldNames = visible;
        d->Init();
        d->InitForm(-1);
        return d;
    }
    static QWidget *input(TfInputValueFind &d, const QString &label)
    {
        for (int i = 0; i < d.Count(); ++i)
            if (d.Item(i)->DisplayLabel == label) return d.Item(i)->wc;
        return nullptr;
    }
    // Types a value into an input, makes it the one that counts and presses OK.
    void enter(TfInputValueFind &d, const QString &label, const Variant &value)
    {
        // Only queued here; it runs later, inside ShowForm. The dialog is captured by reference
        // and must still exist then, while the label and the value are copied.
        dialogs->push(ScriptedAnswer::Do([&d, label, value](QDialog &) {
            QWidget *w = input(d, label);
            ASSERT_TRUE(w) << label.toStdString();
            SetControlValue(w, value);
            d.ActivateInput(w);
            d.btnOK()->click();
        }));
    }
    // Picks the comparison of the given id in the comparison list.
    void pickOperator(int id)
    {
        // The list is a dataset with a row for each comparison, its id being the operator's value.
        // Locate makes the row current and OK takes the current row.
        dialogs->push(ScriptedAnswer::Do([id](QDialog &d) {
            auto &grid = static_cast<TfInputDBGrid &>(d);
            ASSERT_TRUE(grid.md1.Locate(QStringLiteral("id"), id));
            grid.btnOK->click();
        }));
    }
};

TEST_F(FindDialog, OffersTheSearchableColumnsAndTheTextOfAll)
{
    auto d = open();
    QStringList labels;
    for (int i = 0; i < d->Count(); ++i) labels << d->Item(i)->DisplayLabel;
    // Missing are the time column, "_vyber" and the invisible Skryty. The last label, "Řetězec",
    // is no column but the input that searches all of them.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Název"), QStringLiteral("Popis"), QStringLiteral("Počet"),
                                   QStringLiteral("Datum"), QStringLiteral("Řetězec")}));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Vyhledávání"));
    EXPECT_TRUE(d->findChild<QPushButton *>(QStringLiteral("btnObdobi_Datum")));
    EXPECT_FALSE(d->findChild<QPushButton *>(QStringLiteral("btnZobrazitVse")));
}

TEST_F(FindDialog, Requests)
{
    struct Case {
        const char *name;
        const char *label;
        Variant typed;
        TFindType type;
        QString value;
    };
    // Nazev passes the text on as typed. Popis adds an asterisk at both ends, except when the text
    // already has one: "a*c" stays "a*c". No comparison list is queued, because text inputs do not
    // ask for one.
    const std::vector<Case> cases = {
        {"all columns", "Řetězec", "ves", ftVse, QStringLiteral("ves")},
        {"plain text keeps wildcards", "Název", "No*", ftJednoPole, QStringLiteral("No*")},
        {"contained text", "Popis", "abc", ftJednoPole, QStringLiteral("*abc*")},
        {"contained text with a wildcard", "Popis", "a*c", ftJednoPole, QStringLiteral("a*c")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = open();
        enter(*d, QString::fromUtf8(c.label), c.typed);
        ASSERT_TRUE(d->ShowForm());
        const TValueFind f = d->GetValueFind();
        EXPECT_EQ(f.FindType, c.type);
        EXPECT_EQ(f.Value.toString(), c.value);
        if (c.type == ftJednoPole) {
            EXPECT_EQ(f.TypOperator, toRovno);
        }
    }
}

TEST_F(FindDialog, NumbersAskForTheComparison)
{
    auto d = open();
    enter(*d, QStringLiteral("Počet"), 5);
    pickOperator(toVetsiRovno);
    ASSERT_TRUE(d->ShowForm());
    TValueFind f = d->GetValueFind();
    EXPECT_EQ(f.TypOperator, toVetsiRovno);
    EXPECT_EQ(f.Value.toInt(), 5);
    EXPECT_EQ(dialogs->requests().last().title, QStringLiteral("Počet"));

    // "Interval" asks for both bounds.
    d = open();
    enter(*d, QStringLiteral("Počet"), 5);
    pickOperator(toInterval);
    // The third dialog in turn, after the find dialog and the comparison list. The 5 typed at
    // first gives way to the bounds 2 and 9.
    dialogs->push(ScriptedAnswer::Do([](QDialog &dlg) {
        auto &two = static_cast<TfInputValueMX &>(dlg);
        SetControlValue(two.Item(0)->wc, 2);
        SetControlValue(two.Item(1)->wc, 9);
        two.btnOK()->click();
    }));
    ASSERT_TRUE(d->ShowForm());
    f = d->GetValueFind();
    EXPECT_EQ(f.TypOperator, toInterval);
    EXPECT_EQ(f.TypPole, tpInterval);
    ASSERT_EQ(f.Interval.size(), 2);
    EXPECT_EQ(f.Interval[0].toInt(), 2);
    EXPECT_EQ(f.Interval[1].toInt(), 9);

    // Cancelling the comparison list aborts silently.
    d = open();
    enter(*d, QStringLiteral("Počet"), 5);
    dialogs->push(ScriptedAnswer::Esc());
    // The find dialog itself was confirmed, so ShowForm is still true; the cancellation shows only
    // when the request is asked for.
    ASSERT_TRUE(d->ShowForm());
    EXPECT_THROW(d->GetValueFind(), EAbort);
}

TEST_F(FindDialog, DateTimeOffersNoApproximately)
{
    auto d = open();
    enter(*d, QStringLiteral("Datum"), Variant::fromDateTime(EncodeDate(2024, 5, 1)));
    QStringList offered;
    dialogs->push(ScriptedAnswer::Do([&offered](QDialog &dlg) {
        auto &grid = static_cast<TfInputDBGrid &>(dlg);
        // Reads the rows while the list is open, since its dataset belongs to the dialog.
        for (grid.md1.First(); !grid.md1.Eof(); grid.md1.Next())
            offered << grid.md1.FieldByName(QStringLiteral("vyraz"))->AsString();
        // Leaves the list without a choice, which ends in the same EAbort as Esc.
        grid.BitBtn1->click();
    }));
    ASSERT_TRUE(d->ShowForm());
    EXPECT_THROW(d->GetValueFind(), EAbort);
    // Six comparisons and the closing "Více >>". Each text is worded with the typed value, the
    // date written without leading zeros or a time.
    EXPECT_EQ(offered.size(), 7);
    EXPECT_EQ(offered.first(), QStringLiteral("Datum = 1.5.2024"));
    EXPECT_EQ(offered.last(), QStringLiteral("Více >>"));
}

TEST_F(FindDialog, NothingEnteredIsRefused)
{
    auto d = open();
    enter(*d, QStringLiteral("Řetězec"), Variant::null());
    // OK is accepted even with nothing entered; the refusal comes from GetValueFind.
    ASSERT_TRUE(d->ShowForm());
    try {
        d->GetValueFind();
        ADD_FAILURE() << "accepted";
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nesprávně vložená hodnota"));
    }
}

TEST_F(FindDialog, RebuildWithEveryColumn)
{
    auto d = open({QStringLiteral("Nazev")});
    // Count takes in every item of the dialog, not just the inputs.
    EXPECT_EQ(d->Count(), 4); // Název, Řetězec, the line and the button
    auto *btn = d->findChild<QPushButton *>(QStringLiteral("btnZobrazitVse"));
    ASSERT_TRUE(btn);
    btn->click();
    QApplication::processEvents();
    // processEvents alone does not carry out deleteLater when no event loop is running, so the
    // deletions are sent explicitly; otherwise the old button could still be found below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(d->Count(), 5);
    EXPECT_FALSE(d->findChild<QPushButton *>(QStringLiteral("btnZobrazitVse")));
    EXPECT_TRUE(input(*d, QStringLiteral("Počet")));
}

TEST_F(FindDialog, RemembersTheLastInputAndRecentTexts)
{
    {
        // The inner blocks destroy each dialog before the next one opens, so the second starts
        // from what the first one saved.
        auto d = open();
        enter(*d, QStringLiteral("Název"), "Nová");
        ASSERT_TRUE(d->ShowForm());
    }
    {
        auto d = open();
        enter(*d, QStringLiteral("Název"), "Žďár");
        ASSERT_TRUE(d->ShowForm());
    }
    IniFile file(ini);
    // The input is remembered by its field name, "Nazev", not by the label "Název".
    EXPECT_EQ(file.ReadString(QStringLiteral("fElektrarnySezn_FindMX"), QStringLiteral("ActiveCtrl"), QString()),
              QStringLiteral("Nazev"));
    EXPECT_EQ(file.ReadString(QStringLiteral("fElektrarnySezn_FindMX"), QStringLiteral("LastValue"), QString()),
              QStringLiteral("Žďár"));

    auto d = open();
    QWidget *nazev = input(*d, QStringLiteral("Název"));
    EXPECT_EQ(d->ActiveInput(), nazev);
    auto *edit = qobject_cast<QLineEdit *>(nazev);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("Žďár"));
    ASSERT_TRUE(edit->completer());
    // Both texts are offered again, Nová and Žďár, though only the last one is filled in.
    EXPECT_EQ(edit->completer()->model()->rowCount(), 2);
    // The input that counts is lit: its label underlined; the others dimmed.
    for (int i = 0; i < d->Count(); ++i)
        if (d->Item(i)->LabelControl) {
            // Compared for each item that has a label, so it fails both when the active input is
            // not underlined and when another one is.
            EXPECT_EQ(d->Item(i)->LabelControl->font().underline(), d->Item(i)->wc == nazev)
                << d->Item(i)->DisplayLabel.toStdString();
        }
}

} // namespace
