/*
 * Checks an edit that holds a typed value and a group of radio buttons that share one integer
 * field. For the edit it follows a text from typing, pasting or assignment through the check of
 * its type to Value and the percent sign, with message boxes answered by a script. For the radio
 * buttons it follows a click into the field and the field back into the checked marks. Tests that
 * depend on focus put their controls in a small window, which must be shown and active first.
 */
#include "DataSource.h"
#include "Field.h"
#include "MemTable.h"
#include "ScriptedDialogService.h"
#include "uDBRadioButton.h"
#include "uEditValue.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A window that stacks the controls under test and owns them as their parent. It also has a plain
// line edit for the focus to go to. Call add() for the controls first and show() afterwards.
struct Window {
    QWidget w;
    QLineEdit *other = new QLineEdit(&w);
    Window() { new QVBoxLayout(&w); }
    template <class T>
    T *add()
    {
        auto *c = new T(&w);
        w.layout()->addWidget(c);
        return c;
    }
    void show()
    {
        // The spare edit joins the layout here, not in the constructor, so it stands below the
        // controls added before.
        w.layout()->addWidget(other);
        w.show();
        w.activateWindow();
        QApplication::processEvents();
        // Focus is given for real only in an active window. A failed ASSERT here leaves show() but
        // not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};
} // namespace

TEST(EditValue, TextIsCheckedByTypeAndKeptAsTyped)
{
    // Empty text passes for both number types. A float may have a grouping space and either a
    // comma or a point, while an integer refuses the comma. Plain strings and the
    // percentage-or-amount type let "x" through in this check.
    const struct {
        TEditValueType type;
        const char *text;
        bool valid;
    } cases[] = {
        {evtInteger, "123", true},   {evtInteger, "", true},      {evtInteger, "12a", false},
        {evtInteger, "1,5", false},  {evtFloat, "1 234,5", true}, {evtFloat, "12.5", true},
        {evtFloat, "", true},        {evtCurrency, "x", false},   {evtString, "x", true},
        {evtCurrencyProc, "x", true},
    };
    for (const auto &c : cases) {
        ScopedScriptedDialogs dialogs;
        if (!c.valid) dialogs->push(ScriptedAnswer::Press(0));
        TEditValue e;
        e.SetEditValueType(c.type);
        e.SetText(QString::fromUtf8(c.text));
        // A bad text may bring up one box for setting and testing together, and it stays in the
        // edit so that the user can correct it.
        EXPECT_EQ(e.TestResult(), c.valid) << c.text;
        EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(dialogs->requests().size(), c.valid ? 0 : 1) << c.text;
        if (!c.valid) {
            EXPECT_EQ(dialogs->requests()[0].icon, 16);
        }
    }
}

TEST(EditValue, ValueAndPercent)
{
    TEditValue e;
    e.SetEditValueType(evtFloat);
    const struct {
        const char *text;
        const char *value; // nullptr: Null
        bool proc;
    } cases[] = {{" 12,5 ", "12,5", false}, {"15%", "15", true}, {"%", nullptr, true},
                 {"-", nullptr, false},     {"+", nullptr, false}, {"", nullptr, false}};
    // The percent flag and the value are separate: "15%" gives 15 with the flag, while "%" alone
    // sets the flag although its value is Null. A lone sign is Null too, and spaces around a
    // number are cut off.
    for (const auto &c : cases) {
        e.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(e.Proc(), c.proc) << c.text;
        if (c.value) EXPECT_EQ(e.Value().toString(), QString::fromUtf8(c.value)) << c.text;
        else EXPECT_TRUE(e.Value().isNull()) << c.text;
    }
    e.SetEditValueType(evtCurrencyProc);
    e.setText(QStringLiteral("10"));
    e.SetProc(true);
    EXPECT_EQ(e.text(), QStringLiteral("10%"));
    // A second call must not add a second sign.
    e.SetProc(true);
    EXPECT_EQ(e.text(), QStringLiteral("10%"));
    e.SetProc(false);
    EXPECT_EQ(e.text(), QStringLiteral("10"));

    // A value that is no number empties the edit quietly (no message box may appear).
    e.SetEditValueType(evtFloat);
    ScopedScriptedDialogs dialogs;
    e.SetValue(Variant("abc"));
    EXPECT_EQ(e.text(), QString());
    e.SetValue(Variant(2.5));
    // A number is written with a decimal comma, whatever the text of the value before it was.
    EXPECT_EQ(e.text(), QStringLiteral("2,5"));
    e.SetValue(Variant::null());
    EXPECT_EQ(e.text(), QString());
    EXPECT_TRUE(dialogs->requests().isEmpty());
}

TEST(EditValue, PercentAmountKeysAndLeavingWithABadNumber)
{
    Window w;
    auto *e = w.add<TEditValue>();
    e->SetEditValueType(evtCurrencyProc);
    auto *n = w.add<TEditValue>();
    n->SetEditValueType(evtInteger);
    n->SetAlignment(taRightJustify);
    w.show();
    e->setFocus();
    // Keys are filtered one by one: the point becomes a comma, "a" is dropped, the second comma is
    // dropped because there is one already, "p" becomes the percent sign, and a plus at the end is
    // refused.
    QTest::keyClicks(e, QStringLiteral("-12.5a,3p+"));
    EXPECT_EQ(e->text(), QStringLiteral("-12,53%"));

    // Right alignment holds while the edit is not being used; with the focus the text goes to the
    // left and returns on leaving.
    EXPECT_EQ(n->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    n->setFocus();
    EXPECT_EQ(n->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // The integer edit lets the "x" be typed and complains when the focus leaves, unlike the
    // percentage edit above.
    QTest::keyClicks(n, QStringLiteral("42x"));
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0));
    w.other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].text, QString::fromUtf8("Hodnota \"42x\" není platné celé číslo."));
    // The refused edit takes the focus back with its text unchanged.
    EXPECT_TRUE(n->hasFocus());
    EXPECT_EQ(n->text(), QStringLiteral("42x"));
    n->setText(QStringLiteral("42"));
    w.other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(w.other->hasFocus());
    EXPECT_EQ(n->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// A percentage or amount takes a paste as it takes typing: letters refused
// whole with a message, the text as it was; a number goes in, its decimal
// point and "p" put as typed.
TEST(EditValue, APasteIntoAPercentAmountIsCheckedAsTyping)
{
    Window w;
    auto *e = w.add<TEditValue>();
    e->SetEditValueType(evtCurrencyProc);
    w.show();
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("12"));
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0));
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].text,
              QString::fromUtf8("Hodnota \"abc\" není platná: zadejte číslo, případně s \"%\" na konci."));
    EXPECT_EQ(e->text(), QStringLiteral("12"));
    // The line break is dropped, the point becomes a comma and "p" the sign, so 12 turns into
    // 12,5%.
    QApplication::clipboard()->setText(QStringLiteral(".5p\n"));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), QStringLiteral("12,5%"));
    EXPECT_EQ(dialogs->requests().size(), 1);
}

TEST(DBRadioButton, ThreeButtonsOnOneIntegerField)
{
    MemTable t;
    t.GetFieldDefs().add(QStringLiteral("Typ"), ftInteger);
    t.Open();
    t.AppendRecord({Variant(2)});
    t.AppendRecord({Variant(7)});
    t.First();
    DataSource source(&t);
    Window w;
    TDBRadioButton *b[3];
    int clicks = 0;
    QList<int> seen;
    for (int i = 0; i < 3; ++i) {
        b[i] = w.add<TDBRadioButton>();
        // The buttons stand for 1, 2 and 3. The first record holds 2 and the second 7, which
        // matches none of them.
        b[i]->SetValue(i + 1);
        b[i]->SetDataSource(&source);
        b[i]->SetDataField(QStringLiteral("Typ"));
        b[i]->OnClick = [&](TDBRadioButton &) {
            ++clicks;
            // Reads the field at the moment of the call, so the list shows whether the click had
            // been written yet: 2 before, 3 after.
            seen << t.FieldByName(QStringLiteral("Typ"))->AsInteger();
        };
    }
    w.show();
    EXPECT_FALSE(b[0]->isChecked());
    EXPECT_TRUE(b[1]->isChecked());
    EXPECT_FALSE(b[2]->isChecked());

    // A click of the focused third button writes 3; OnClick runs before and after.
    b[2]->setFocus();
    b[2]->click();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Typ"))->AsInteger(), 3);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(seen, (QList<int>{2, 3}));
    EXPECT_FALSE(b[1]->isChecked());
    EXPECT_TRUE(b[2]->isChecked());
    // Stores the 3 and ends the edit that the click began, before the table moves on.
    t.Post();

    // A value none of them has: none checked. Clicking a checked button keeps it checked.
    t.Next();
    for (auto *x : b) EXPECT_FALSE(x->isChecked());
    t.Prior();
    b[2]->click();
    EXPECT_TRUE(b[2]->isChecked());

    // A read-only dataset: the field stays.
    t.CheckBrowseMode();
    t.SetReadOnly(true);
    b[0]->setFocus();
    b[0]->click();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Typ"))->AsInteger(), 3);
}
