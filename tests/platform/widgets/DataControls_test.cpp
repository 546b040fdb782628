/*
 * Tests the data-bound edits, check box, combo box, memo and calculator by acting as a user would:
 * focusing, typing, pasting, dropping and clicking. The fixture has a two-record MemTable, a
 * DataSource and a form to which add() attaches a control for a named field. Typed text lives in
 * the control first and reaches the field when the focus moves to another widget, so leave() is
 * the step that triggers validation and writing. Errors raised there arrive at the handler
 * installed in the widget services, which collects their messages. Tests that check focus must
 * call showForm() first.
 */
#include "Calculator.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DBNumberEdit.h"
#include "DataSource.h"
#include "Exception.h"
#include "Field.h"
#include "WidgetsServices.h"
#include "KeyAwareControl.h"
#include "MemTable.h"
#include "WidgetErrors.h"
#include "QtTestText.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>

namespace {

// One record of each kind of field, and a window with a control per field.
class DataControlsTest : public ::testing::Test {
protected:
    // The table and source are declared before the form, so the controls owned by the form are
    // destroyed while both still exist.
    MemTable t;
    DataSource source{&t};
    QWidget form;
    // A plain edit owned by the form; giving it the focus is how the tests leave a control.
    QLineEdit *other = new QLineEdit(&form);
    std::vector<QString> errors;

    void SetUp() override
    {
        t.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 30);
        t.GetFieldDefs().add(QStringLiteral("Castka"), ftFloat);
        t.GetFieldDefs().add(QStringLiteral("Datum"), ftDate);
        t.GetFieldDefs().add(QStringLiteral("Aktivni"), ftBoolean);
        t.GetFieldDefs().add(QStringLiteral("Druh"), ftWideString, 1);
        t.GetFieldDefs().add(QStringLiteral("Pozn"), ftMemo);
        t.Open();
        // Record 1 has a Null Aktivni and the value "X" in Druh, which the check box and combo
        // tests use as a Null and as a value outside the combo's list.
        t.AppendRecord({Variant("Žďár"), Variant(1234.5), Variant::fromDateTime(EncodeDate(2024, 3, 31)),
                        Variant::null(), Variant("X"), Variant("řádek")});
        // Record 2 has a Null Datum, Aktivni true and Druh "F", so scrolling to it changes what
        // the check boxes and the combo show.
        t.AppendRecord({Variant("Brno"), Variant(2.0), Variant::null(), Variant(true), Variant("F"), Variant()});
        t.First();
        // Constructing the layout with the form as parent installs it and hands its ownership
        // over, so the pointer need not be kept.
        new QVBoxLayout(&form);
        form.layout()->addWidget(other);
        // Captures the fixture itself, so each test can read the reported messages from errors.
        services->handleError = [this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const Exception &x) {
                errors.push_back(x.message());
            }
        };
    }
    // Declared after errors, so it is destroyed first and the handler cannot be called once the
    // vector is gone.
    ScopedServices<TWidgetsServices> services;

    // Creates a control owned by the form and binds it to the shared source and the given field.
    // The returned pointer stays valid for as long as the form lives.
    template <class C>
    C *add(const char *field)
    {
        auto *c = new C(&form);
        form.layout()->addWidget(c);
        c->SetDataSource(&source);
        c->SetDataField(QString::fromLatin1(field));
        return c;
    }
    void showForm()
    {
        form.show();
        // A widget reports hasFocus() only in the active window, so focus checks need this and the
        // event run after it.
        form.activateWindow();
        QApplication::processEvents();
    }
    // The control losing the focus writes its pending text to the field or reports why it cannot.
    void leave() { other->setFocus(); }
    // Types any text, letters with diacritics too, as key presses.
    static void type(QWidget *w, const QString &text)
    {
        for (QChar ch : text) {
            // Digits get their own key code, so '7' is sent as Key_0 + 7. Other characters go as
            // Key_A, and the receiving widget takes the character from the event's text.
            QKeyEvent press(QEvent::KeyPress, ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_A, Qt::NoModifier,
                            QString(ch));
            QApplication::sendEvent(w, &press);
        }
    }
    Field *field(const char *name) { return t.FieldByName(QString::fromLatin1(name)); }
};

// Follows one value from control to record. An edit shows formatted text until focused, the first
// typed character puts the dataset into edit, and the field receives the text only when the focus
// leaves. An edit that was focused but not changed must leave the dataset in browse.
TEST_F(DataControlsTest, EditShowsDisplayTextTypingEditsAndLeavingWrites)
{
    field("Castka")->SetDisplayFormat(QStringLiteral("#,##0.00"));
    auto *e = add<DBEdit>("Nazev");
    auto *n = add<DBNumberEdit>("Castka");
    showForm();
    EXPECT_EQ(e->text(), QString::fromUtf8("Žďár"));
    // The format "#,##0.00" turns 1234.5 into a text with a non-breaking space between thousands
    // and two decimals.
    EXPECT_EQ(n->text(), QString::fromUtf8("1\u00A0234,50"));
    n->setFocus();
    EXPECT_EQ(n->text(), QStringLiteral("1234,5")); // the edit text while focused

    e->setFocus();
    e->selectAll();
    type(e, QString::fromUtf8("Kroměříž"));
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(field("Nazev")->AsString(), QString::fromUtf8("Žďár")); // written only when leaving
    leave();
    EXPECT_EQ(field("Nazev")->AsString(), QString::fromUtf8("Kroměříž"));
    t.Post();

    // Scrolling shows the next record; an edit left untouched writes nothing.
    t.Next();
    EXPECT_EQ(e->text(), QStringLiteral("Brno"));
    e->setFocus();
    leave();
    EXPECT_EQ(t.State(), dsBrowse);

    // A read-only dataset refuses typing with the value unchanged.
    t.SetReadOnly(true);
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("x"));
    EXPECT_EQ(e->text(), QStringLiteral("Brno"));
    EXPECT_EQ(t.State(), dsBrowse);
}

TEST_F(DataControlsTest, ARefusedValueStaysInTheEditWithTheFocus)
{
    auto *e = add<DBEdit>("Nazev");
    // While validating, the field already reads as the new value, which is how the handler sees
    // "?x". After the throw it reads "Žďár" again, as the last check confirms.
    field("Nazev")->OnValidate = [](Field &f) {
        if (f.AsString().startsWith(u'?')) throw Exception(QStringLiteral("Neplatný název"));
    };
    showForm();
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("?x"));
    // The write fails during this focus change, so the error goes to the handler and is not thrown
    // out of leave().
    leave();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], QString::fromUtf8("Neplatný název"));
    EXPECT_EQ(e->text(), QStringLiteral("?x"));
    EXPECT_TRUE(e->ValueModified());
    // The focus is checked only after queued events have run, by which time it must be back in the
    // refusing edit.
    QApplication::processEvents();
    EXPECT_TRUE(e->hasFocus());
    // Posting asks the edit again: the same refusal, and the record stays in edit.
    EXPECT_THROW(t.Post(), Exception);
    // A failed post must lose nothing: the record is still being edited and the user can correct
    // the text.
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(field("Nazev")->AsString(), QString::fromUtf8("Žďár"));
}

// What the application raises for a user's mistake, in the test's services.
PELVAR_DECLARE_EXCEPTION(EUserError, Exception);

// A text its field cannot take gets the control's own message naming the
// field and what it takes, raised through the services as the
// application's user error; the text stays for correcting.
TEST(DataControlValues, ATextTheFieldCannotTakeGetsTheControlsMessage)
{
    MemTable t;
    // Each case has a field name and type, a text to refuse, the start of the message expected for
    // it, and a text to accept. "1,5" is refused for the small integer because it is not whole,
    // not because of its size; 31.2.2024 is no calendar day, while 29.2.2024 is one in a leap
    // year.
    const struct {
        const char *name;
        TFieldType type;
        const char *text, *zprava, *platny;
    } cases[] = {
        {"Vykon", ftCurrency, "99999999999999999999999",
         "Hodnota \"99999999999999999999999\" není v poli \"Vykon\" platná: zadejte číslo od -922\u00A0337\u00A0203"
         "\u00A0685\u00A0477 do 922\u00A0337\u00A0203\u00A0685\u00A0477.", "150,5"},
        {"Pocet", ftInteger, "3000000000",
         "Hodnota \"3000000000\" není v poli \"Pocet\" platná: zadejte celé číslo od -2\u00A0147\u00A0483\u00A0648 do "
         "2\u00A0147\u00A0483\u00A0647.", "12"},
        {"Maly", ftSmallint, "1,5",
         "Hodnota \"1,5\" není v poli \"Maly\" platná: zadejte celé číslo od -32\u00A0768 do 32\u00A0767.", "-5"},
        {"Podil", ftFloat, "1,2,3", "Hodnota \"1,2,3\" není v poli \"Podil\" platná: zadejte číslo.", "0,25"},
        {"Den", ftDate, "31.2.2024", "Hodnota \"31.2.2024\" není v poli \"Den\" platná: zadejte datum, například ", "29.2.2024"},
    };
    for (const auto &c : cases) t.GetFieldDefs().add(QString::fromLatin1(c.name), c.type);
    t.Open();
    // The record stays in insert for the whole test, which is why the state expected after the
    // failed post is dsInsert.
    t.Append();
    for (const auto &c : cases) {
        const Field &f = *t.FieldByName(QString::fromLatin1(c.name));
        // Only the start is compared, because the date message continues after "například " with
        // an example that this table does not fix.
        EXPECT_TRUE(FieldTextError(f, QString::fromUtf8(c.text)).startsWith(QString::fromUtf8(c.zprava)))
            << FieldTextError(f, QString::fromUtf8(c.text)).toStdString();
        EXPECT_EQ(FieldTextError(f, QString::fromLatin1(c.platny)), QString()) << c.name;
        // An empty text is valid for each of these types.
        EXPECT_EQ(FieldTextError(f, QString()), QString()) << c.name;
    }

    // The number edit: the message once, raised as the services raise it, the
    // text kept and pending, the field unchanged; a post asks again.
    ScopedServices<TWidgetsServices> services;
    QStringList chyby;
    services->handleError = [&chyby](std::exception_ptr e) {
        try {
            // The derived type has to be caught first; with the clauses swapped, the general one
            // would take it and the prefix that proves the type would be missing.
            std::rethrow_exception(e);
        } catch (const EUserError &x) {
            chyby << QStringLiteral("user error: ") + x.message();
        } catch (const Exception &x) {
            chyby << x.message();
        }
    };
    // The control supplies the message and this hook decides which exception type carries it. It
    // has to throw for the value to be refused.
    services->raiseValueError = [](const QString &zprava) { throw EUserError(zprava); };
    DataSource source(&t);
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *vykon = new DBNumberEdit(&form);
    auto *jinam = new QLineEdit(&form);
    layout->addWidget(vykon);
    layout->addWidget(jinam);
    vykon->SetDataSource(&source);
    vykon->SetDataField(QStringLiteral("Vykon"));
    form.show();
    form.activateWindow();
    QApplication::processEvents();
    vykon->setFocus();
    QTest::keyClicks(vykon, QStringLiteral("99999999999999999999999"));
    jinam->setFocus(Qt::TabFocusReason);
    // Exactly one message: neither the write attempt nor the return of the focus may report a
    // second time.
    ASSERT_EQ(chyby.size(), 1) << chyby.join(u'\n').toStdString();
    EXPECT_TRUE(chyby[0].startsWith(QString::fromUtf8("user error: Hodnota \"99999999999999999999999\" není v poli"))) << chyby[0].toStdString();
    QApplication::processEvents();
    EXPECT_TRUE(vykon->hasFocus());
    EXPECT_EQ(vykon->text(), QStringLiteral("99999999999999999999999"));
    EXPECT_TRUE(vykon->ValueModified());
    EXPECT_TRUE(t.FieldByName(QStringLiteral("Vykon"))->IsNull());
    // A post called from code gets the exception directly. The handler is not involved, so the
    // message count is still 1 further down.
    EXPECT_THROW(t.Post(), EUserError);
    EXPECT_EQ(t.State(), dsInsert);
    // Corrected, it is written.
    vykon->selectAll();
    // The selected digits are replaced, so the text is a plain "150", which the field takes
    // without another message.
    QTest::keyClicks(vykon, QStringLiteral("150"));
    jinam->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(chyby.size(), 1);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Vykon"))->AsCurrency(), Currency(150));
}

// Without a source the control itself stores the value, and SetValue and Value convert between it
// and the text. A text that cannot be converted reads as Null and throws nothing.
TEST_F(DataControlsTest, UnboundEditsHoldTheirOwnValues)
{
    DBEdit e;
    DBNumberEdit n;
    DBDateEdit d;
    EXPECT_TRUE(e.Value().isNull());
    e.SetValue(Variant("abc"));
    EXPECT_EQ(e.Value().toString(), QStringLiteral("abc"));
    n.SetValue(Variant(12.5));
    EXPECT_EQ(n.text(), QStringLiteral("12,5"));
    EXPECT_EQ(n.Value().toDouble(), 12.5);
    // The blank between thousands is skipped when reading, so "1 234,5" gives 1234.5.
    n.setText(QStringLiteral("1 234,5"));
    EXPECT_EQ(n.Value().toDouble(), 1234.5);
    n.setText(QStringLiteral("abc"));
    EXPECT_TRUE(n.Value().isNull());
    d.SetValue(Variant::fromDateTime(EncodeDate(2024, 2, 29)));
    EXPECT_EQ(d.text(), QStringLiteral("29.2.2024"));
    EXPECT_EQ(d.Value().toDateTime(), EncodeDate(2024, 2, 29));
    // February has no 31st day, so the text stays in the edit but its value is Null.
    d.setText(QStringLiteral("31.2.2024"));
    EXPECT_TRUE(d.Value().isNull());
}

TEST_F(DataControlsTest, NumberEditTypesOneSeparatorAndStartsTheCalculatorFromItsText)
{
    auto *n = add<DBNumberEdit>("Castka");
    showForm();
    n->setFocus();
    n->selectAll();
    // The point is entered as a comma, the letter is dropped and so is the second separator, which
    // leaves "12,56".
    QTest::keyClicks(n, QStringLiteral("12.5a,6"));
    EXPECT_EQ(n->text(), QStringLiteral("12,56"));

    // FormChar is handed a character and returns true when the control has used it; here 'k' opens
    // the calculator.
    EXPECT_TRUE(n->FormChar(u'k'));
    ASSERT_TRUE(n->CalculatorVisible());
    EXPECT_TRUE(n->PopupOpen());
    // While the popup is open, Return belongs to the calculator, so the edit claims the key.
    EXPECT_TRUE(n->KeepsKey(Qt::Key_Return));
    Calculator *c = n->GetCalculator();
    EXPECT_EQ(c->DisplayText(), QStringLiteral("12,56"));
    // The calculator starts from 12,56; times 2 gives 25,12, and OK puts the result into the edit
    // and closes the popup. The field gets it only when the edit is left.
    for (const char *k : {"*", "2", "OK"}) c->Press(QString::fromLatin1(k));
    EXPECT_FALSE(n->CalculatorVisible());
    EXPECT_EQ(n->text(), QStringLiteral("25,12"));
    leave();
    EXPECT_DOUBLE_EQ(field("Castka")->AsFloat(), 25.12);

    // Esc in the calculator leaves the value alone.
    n->setFocus();
    // The first edit button opens the same calculator as 'k' did, and the pointer taken earlier is
    // used again for the keys below.
    n->GetEditButton(0)->Click();
    ASSERT_TRUE(n->CalculatorVisible());
    QTest::keyClick(c, Qt::Key_9);
    // The 9 had changed only the calculator's own display, so closing with Esc leaves "25,12" in
    // the edit.
    QTest::keyClick(c, Qt::Key_Escape);
    EXPECT_FALSE(n->CalculatorVisible());
    EXPECT_EQ(n->text(), QStringLiteral("25,12"));
}

TEST_F(DataControlsTest, CalculatorKeySequences)
{
    // Keys are separated by blanks, one per button. Operations run left to right without
    // precedence, so 2 + 3 * 4 is 5 * 4 = 20. A second operator replaces the first, so 5 + - 2 is
    // 3. A repeated comma is ignored, a leading one gets a zero, and C clears the error left by
    // dividing by zero.
    const struct {
        const char *keys;
        const char *shown;
    } cases[] = {
        {"1 2 , 5 + 7 , 5 =", "20"}, {"7 / 2 =", "3,5"},  {"2 + 3 * 4 =", "20"}, {"9 <- 8 +/- =", "-8"},
        {"1 / 0 =", "Chyba"},        {"1 / 0 = 5 C", "0"}, {"5 + - 2 =", "3"},    {", , 5", "0,5"},
    };
    for (const auto &c : cases) {
        Calculator calc;
        for (const QString &k : QString::fromLatin1(c.keys).split(u' ')) calc.Press(k);
        EXPECT_EQ(calc.DisplayText(), QString::fromUtf8(c.shown)) << c.keys;
    }
    Calculator calc;
    // Starts at a value the calculation cannot give, so a callback that never ran would be
    // noticed.
    double accepted = -1;
    calc.OnAccept = [&](double v) { accepted = v; };
    calc.SetValue(1234.5);
    QTest::keyClicks(&calc, QStringLiteral("+0.5"));
    // Return finishes the pending addition and accepts it in one key: 1234.5 + 0.5 = 1235. Both
    // halves are exact in binary, so comparing for equality is sound.
    QTest::keyClick(&calc, Qt::Key_Return);
    EXPECT_EQ(accepted, 1235.0);
}

TEST_F(DataControlsTest, DateEditCalendarAndInvalidDates)
{
    auto *d = add<DBDateEdit>("Datum");
    showForm();
    EXPECT_EQ(d->text(), QStringLiteral("31.3.2024"));
    d->setFocus();
    // A space opens the calendar, and it starts at the date the edit shows.
    EXPECT_TRUE(d->FormChar(u' '));
    ASSERT_TRUE(d->CalendarVisible());
    EXPECT_EQ(d->GetCalendar()->selectedDate(), QDate(2024, 3, 31));
    // Emitting the calendar's signal stands in for a mouse click on a day; the pick closes the
    // calendar and fills the edit, and leaving then writes it.
    emit d->GetCalendar()->clicked(QDate(2024, 4, 2));
    EXPECT_FALSE(d->CalendarVisible());
    EXPECT_EQ(d->text(), QStringLiteral("2.4.2024"));
    leave();
    EXPECT_EQ(field("Datum")->AsDateTime(), EncodeDate(2024, 4, 2));

    // A text that is no date: without a handler the error is reported and the focus stays.
    d->setFocus();
    d->selectAll();
    QTest::keyClicks(d, QStringLiteral("32.1.2024"));
    leave();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], QStringLiteral("\"32.1.2024\" není platný datum."));
    QApplication::processEvents();
    EXPECT_TRUE(d->hasFocus());
    // A handler that accepts brings the stored date back.
    QString asked;
    // The handler receives the refused text and decides through accept. With true, the edit gives
    // up the text and shows the field's value, 2.4.2024, so the focus may leave.
    d->OnInvalidDate = [&](DBDateEdit &, const QString &text, bool &accept) {
        asked = text;
        accept = true;
    };
    leave();
    EXPECT_EQ(asked, QStringLiteral("32.1.2024"));
    EXPECT_EQ(d->text(), QStringLiteral("2.4.2024"));
    // An emptied date is Null.
    d->setFocus();
    d->selectAll();
    // Deleting the whole text is a change like any other, so leaving writes Null rather than
    // keeping the old date.
    QTest::keyClick(d, Qt::Key_Delete);
    leave();
    EXPECT_TRUE(field("Datum")->IsNull());
}

// Compares a box on a boolean field that allows grey with one on a text field that maps "F" and
// "X" to its two states. Unlike the text edits, a click is written to the field at once, without
// leaving the control.
TEST_F(DataControlsTest, CheckBoxStatesAndValues)
{
    auto *c = new DBCheckBox(&form);
    c->SetAllowGrayed(true);
    c->SetDataSource(&source);
    c->SetDataField(QStringLiteral("Aktivni"));
    auto *k = new DBCheckBox(&form);
    // The two stored values are set before binding, so the first display already uses them.
    k->ValueChecked = Variant("F");
    k->ValueUnchecked = Variant("X");
    k->SetDataSource(&source);
    k->SetDataField(QStringLiteral("Druh"));
    showForm();
    EXPECT_EQ(c->checkState(), Qt::PartiallyChecked); // Null
    EXPECT_EQ(k->checkState(), Qt::Unchecked);        // "X"
    // Qt's three-state order goes from partially checked to checked, so one click on the grey box
    // is enough.
    c->click();
    EXPECT_EQ(c->checkState(), Qt::Checked);
    EXPECT_TRUE(field("Aktivni")->AsBoolean()); // written at once
    k->click();
    EXPECT_EQ(field("Druh")->AsString(), QStringLiteral("F"));
    t.Post();
    t.Next();
    EXPECT_EQ(c->checkState(), Qt::Checked);
    EXPECT_EQ(k->checkState(), Qt::Checked);
    // A value neither checked nor unchecked shows grey only where grey is allowed.
    t.Edit();
    field("Druh")->SetAsString(QStringLiteral("?"));
    field("Aktivni")->Clear();
    EXPECT_EQ(k->checkState(), Qt::Unchecked);
    EXPECT_EQ(c->checkState(), Qt::PartiallyChecked);
    t.Cancel();
    t.SetReadOnly(true);
    // After the cancel Aktivni is true again, and the click on the read-only dataset must leave
    // both the box and the state as they are.
    c->click();
    EXPECT_EQ(c->checkState(), Qt::Checked);
    EXPECT_EQ(t.State(), dsBrowse);
}

TEST_F(DataControlsTest, ComboWritesKeyItemsAndLeavesAnUnknownStoredValue)
{
    auto *cb = add<DBComboBox>("Druh");
    // The first list is what the user sees and the second holds the values stored in the field,
    // matched by position.
    cb->SetItems({QString::fromUtf8("Fyzická osoba"), QString::fromUtf8("Právnická osoba")},
                 {QStringLiteral("F"), QStringLiteral("P")});
    showForm();
    EXPECT_EQ(cb->currentIndex(), -1); // "X" is in no line
    cb->setFocus();
    leave();
    t.Edit();
    // Focusing and leaving the combo and then posting must not replace "X", although no line shows
    // it.
    t.Post();
    EXPECT_EQ(field("Druh")->AsString(), QStringLiteral("X"));
    t.Next();
    EXPECT_EQ(cb->currentText(), QString::fromUtf8("Fyzická osoba"));
    cb->setFocus();
    // Moving from the first line to the second stores its key "P" immediately, with no need to
    // leave the combo.
    QTest::keyClick(cb, Qt::Key_Down);
    EXPECT_EQ(field("Druh")->AsString(), QStringLiteral("P"));
    EXPECT_EQ(cb->Value().toString(), QStringLiteral("P"));
    EXPECT_TRUE(cb->FormChar(u' '));
    EXPECT_TRUE(cb->PopupOpen());
    // With the list open, Return has to choose a line, so the combo keeps it from the form.
    EXPECT_TRUE(cb->KeepsKey(Qt::Key_Return));
    cb->hidePopup();

    DBComboBox unbound;
    unbound.SetItems({QStringLiteral("a"), QStringLiteral("b")});
    // Either result is accepted, since filling an unbound combo may or may not select its first
    // line.
    EXPECT_TRUE(unbound.Value().isNull() || unbound.Value().toString() == QStringLiteral("a"));
    unbound.SetValue(Variant("b"));
    EXPECT_EQ(unbound.currentIndex(), 1);
    EXPECT_EQ(unbound.Value().toString(), QStringLiteral("b"));
}

TEST_F(DataControlsTest, MemoKeepsKeysAndWritesWhenLeft)
{
    auto *m = add<DBMemo>("Pozn");
    showForm();
    EXPECT_EQ(m->toPlainText(), QString::fromUtf8("řádek"));
    // Return inserts a line break in a memo, so the memo claims it, while Escape is left to the
    // form.
    EXPECT_TRUE(m->KeepsKey(Qt::Key_Return));
    EXPECT_FALSE(m->KeepsKey(Qt::Key_Escape));
    m->setFocus();
    // Typing goes in at the cursor, so it is moved behind the existing text first.
    m->moveCursor(QTextCursor::End);
    QTest::keyClick(m, Qt::Key_Return);
    type(m, QString::fromUtf8("druhý"));
    leave();
    EXPECT_EQ(field("Pozn")->AsString(), QString::fromUtf8("řádek\ndruhý"));
}

// A pick of a subclass's own (a calendar, a file dialog) as the edit gets it.
struct PickingEdit : DBEdit {
    using DBEdit::DBEdit;
    using DBEdit::SetUserText;
};

// Binds an edit and a memo to the same one-character field and separates two ways of exceeding it.
// Extra typed characters are ignored silently, while a paste or a programmatic pick is refused
// whole and reported. The order of focus changes matters, because leaving the memo writes its text
// to the field and so changes what the edit shows.
TEST_F(DataControlsTest, TextControlsTakeNoMoreThanTheirTextFieldAndRefuseWhatWouldNotFit)
{
    auto *e = add<PickingEdit>("Druh"); // one character, "X"
    auto *m = add<DBMemo>("Druh");
    showForm();
    EXPECT_EQ(e->maxLength(), 1);
    EXPECT_EQ(m->MaxLength(), 1);

    // Typed: nothing past the size; a replaced selection fits.
    for (QWidget *w : {static_cast<QWidget *>(e), static_cast<QWidget *>(m)}) {
        w->setFocus();
        type(w, QStringLiteral("a"));
    }
    EXPECT_EQ(e->text(), QStringLiteral("X"));
    EXPECT_EQ(m->toPlainText(), QStringLiteral("X"));
    m->selectAll();
    // The selected "X" makes room, so "b" replaces it and the length stays 1.
    type(m, QStringLiteral("b"));
    EXPECT_EQ(m->toPlainText(), QStringLiteral("b"));
    EXPECT_TRUE(errors.empty());

    // Pasted or picked: refused whole with a word why, never cut.
    QApplication::clipboard()->setText(QStringLiteral("YZ"));
    // Focusing the edit first makes the memo write "b", so both controls hold one character when
    // they are pasted into: 1 + 2 gives the 3 characters named in the message.
    for (QWidget *w : {static_cast<QWidget *>(e), static_cast<QWidget *>(m)}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    }
    // A pick replaces the whole text instead of adding to it, so the message counts 2 characters,
    // not 3.
    EXPECT_FALSE(e->SetUserText(QStringLiteral("YZ")));
    const QString nevejde = qs("Vkládaný text se do pole \"Druh\" nevejde: text by měl 3 znaky, pole pojme nejvýše 1 znak.");
    EXPECT_EQ(errors, (std::vector<QString>{nevejde, nevejde, qs("Text v poli \"Druh\" má 2 znaky, pole pojme nejvýše 1 znak.")}));
    // Both show the field, which the memo wrote when it was left.
    EXPECT_EQ(e->text(), QStringLiteral("b"));
    EXPECT_EQ(m->toPlainText(), QStringLiteral("b"));

    // A memo field or a field of another type sets no limit.
    e->SetDataField(QStringLiteral("Pozn"));
    // 32767 is QLineEdit's default maximum length, so the limit of the former field has been
    // removed; the memo uses 0 for no limit.
    EXPECT_EQ(e->maxLength(), 32767);
    m->SetDataField(QStringLiteral("Castka"));
    EXPECT_EQ(m->MaxLength(), 0);
}

// Each kind of number edit (bound to an integer, a float, an amount, not
// bound and named by its label, a grid's cell) and the date edit: letters
// pasted or dropped are refused whole with the edit's own message, as the
// same text typed and left would be; the text and the value stay. A number
// copied with blanks and a line break around it goes in without them.
TEST_F(DataControlsTest, APasteOrADropIsCheckedAsTypingIsAndRefusedWholeWithTheEditsOwnMessage)
{
    MemTable cisla;
    cisla.GetFieldDefs().add(QStringLiteral("Pocet"), ftInteger);
    cisla.GetFieldDefs().add(QStringLiteral("Castka"), ftFloat);
    cisla.GetFieldDefs().add(QStringLiteral("Cena"), ftCurrency);
    cisla.GetFieldDefs().add(QStringLiteral("Datum"), ftDate);
    cisla.Open();
    cisla.AppendRecord({Variant(7), Variant(2.5), Variant(Currency(480)), Variant::fromDateTime(EncodeDate(2024, 3, 31))});
    DataSource zdroj(&cisla);
    // The messages name a field by its display label when it has one, so the amount case expects
    // this text and not "Cena".
    cisla.FieldByName(QStringLiteral("Cena"))->SetDisplayLabel(QString::fromUtf8("Výkupní cena"));
    // Puts a new edit into the form and binds it to the local table, not to the fixture's.
    const auto vazany = [&](DBEdit *e, const char *pole) {
        form.layout()->addWidget(e);
        e->SetDataSource(&zdroj);
        e->SetDataField(QString::fromLatin1(pole));
        return e;
    };
    auto *sazba = new DBNumberEdit(&form);
    auto *popisek = new QLabel(QString::fromUtf8("Sazba za &spotřebu:"), &form);
    // An unbound edit has no field to be named by, so the message takes the label whose buddy it
    // is, without the "&" marker and the final colon.
    popisek->setBuddy(sazba);
    form.layout()->addWidget(popisek);
    form.layout()->addWidget(sazba);
    sazba->SetValue(Variant(4.8));
    DBGrid grid(&form);
    form.layout()->addWidget(&grid);
    grid.SetDataSource(&zdroj);
    grid.AddDefaultColumns();
    showForm();
    const QString celeCislo = QString::fromUtf8(": zadejte celé číslo od -2\u00A0147\u00A0483\u00A0648 do 2\u00A0147\u00A0483\u00A0647.");
    const QString castka = QString::fromUtf8(": zadejte číslo od -922\u00A0337\u00A0203\u00A0685\u00A0477 do 922\u00A0337\u00A0203\u00A0685\u00A0477.");
    struct Druh {
        const char *nazev;
        // A function rather than a pointer, so that each edit is created, or the grid's cell
        // editor opened, only when its turn comes.
        std::function<QLineEdit *()> edit;
        QString zprava; // for "12ab"
        // Left empty where "12,5" would not be valid, for the integer and the date; the loop then
        // skips the accepting half.
        QString dobre;  // pasted as " 12,5\n"
    };
    const Druh druhy[] = {
        {"integer", [&] { return vazany(new DBNumberEdit(&form), "Pocet"); },
         qs("Hodnota \"12ab\" není v poli \"Pocet\" platná") + celeCislo, QString()},
        {"float", [&] { return vazany(new DBNumberEdit(&form), "Castka"); },
         qs("Hodnota \"12ab\" není v poli \"Castka\" platná: zadejte číslo."), qs("12,5")},
        {"amount", [&] { return vazany(new DBNumberEdit(&form), "Cena"); },
         qs("Hodnota \"12ab\" není v poli \"Výkupní cena\" platná") + castka, qs("12,5")},
        {"unbound", [&]() -> QLineEdit * { return sazba; },
         qs("Hodnota \"12ab\" není v poli \"Sazba za spotřebu\" platná: zadejte číslo."), qs("12,5")},
        {"grid cell", [&]() -> QLineEdit * {
             grid.setFocus();
             // Column 1 is Castka, so the cell editor has to give the same message as the edit
             // bound to that field.
             grid.setCurrentIndex(grid.model()->index(0, 1));
             QTest::keyClick(&grid, Qt::Key_F2);
             QApplication::processEvents();
             return qobject_cast<QLineEdit *>(grid.Editor());
         },
         qs("Hodnota \"12ab\" není v poli \"Castka\" platná: zadejte číslo."), qs("12,5")},
        {"date", [&] { return vazany(new DBDateEdit(&form), "Datum"); }, qs("\"12ab\" není platný datum."), QString()},
    };
    for (const Druh &d : druhy) {
        SCOPED_TRACE(d.nazev);
        QLineEdit *e = d.edit();
        ASSERT_NE(e, nullptr);
        e->setFocus();
        QApplication::processEvents();
        // Read after focusing, because a focused edit may show a different text from an idle one.
        const QString pred = e->text();
        // Takes a snapshot of all fields of the record, so a change to any of them would be
        // noticed, not just to the one being edited.
        const auto hodnoty = [&cisla] {
            QStringList out;
            for (const auto &f : cisla.GetFields()) out << VarToStr(f->Value());
            return out;
        };
        const QStringList predtim = hodnoty();
        errors.clear();
        // With everything selected, a paste that was let through would replace the whole text, so
        // the unchanged text proves the refusal.
        e->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("12ab"));
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        // Dropped from another program.
        QMimeData mime;
        mime.setText(QStringLiteral("12ab"));
        // A drop arrives as enter, move and drop events in that order, so the test sends all
        // three.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e, &enter);
        QDragMoveEvent move(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e, &move);
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e, &drop);
        // One message for the paste and one for the drop, with the same wording.
        EXPECT_EQ(errors, (std::vector<QString>{d.zprava, d.zprava}));
        EXPECT_EQ(e->text(), pred);
        // The unbound edit's value is in no field, so it is compared separately from the snapshot.
        EXPECT_EQ(sazba->Value().toDouble(), 4.8);
        EXPECT_EQ(hodnoty(), predtim);
        if (d.dobre.isEmpty()) continue;
        errors.clear();
        e->selectAll();
        QApplication::clipboard()->setText(QStringLiteral(" 12,5\n"));
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(errors.empty());
        // The blank in front and the line break behind are trimmed, and what remains is the number
        // as typed.
        EXPECT_EQ(e->text(), d.dobre);
        // Dropped into an empty edit so too.
        e->clear();
        mime.setText(QStringLiteral(" 12,5\n"));
        // The drop event is built anew, while the enter and move events are sent again; they refer
        // to the same mime data, which now holds the new text.
        QDropEvent dobryDrop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e, &enter);
        QApplication::sendEvent(e, &move);
        QApplication::sendEvent(e, &dobryDrop);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(e->text(), d.dobre);
        // Restores the starting text before the next round. For the unbound edit, 12,5 would
        // otherwise remain and fail the 4.8 check in the rounds that follow.
        e->setText(pred);
    }
    // The unbound edit's text that is no number (typed so) is named, not read as none.
    sazba->setText(QStringLiteral("1-2"));
    EXPECT_TRUE(sazba->Value().isNull());
    EXPECT_EQ(sazba->TextError(), qs("Hodnota \"1-2\" není v poli \"Sazba za spotřebu\" platná: zadejte číslo."));
    sazba->setText(QStringLiteral("4,8"));
    EXPECT_EQ(sazba->TextError(), QString());
}

// The search starts at the focused widget and goes on to its parent, so an inner widget leads to
// the control that holds it. A plain line edit on a plain form gives null.
TEST_F(DataControlsTest, FormsFindTheKeyInterfaceOfAControlOrItsParent)
{
    auto *e = add<DBEdit>("Nazev");
    EXPECT_EQ(FindKeyAwareControl(e), static_cast<KeyAwareControl *>(e));
    EXPECT_EQ(FindKeyAwareControl(other), nullptr);
    // A child on the stack is destroyed before the form, and so removes itself from its parent in
    // time.
    QLineEdit inner(e);
    EXPECT_EQ(FindKeyAwareControl(&inner), static_cast<KeyAwareControl *>(e));
    e->WantReturns = true;
    EXPECT_TRUE(e->KeepsKey(Qt::Key_Return));
    // WantReturns claims Return alone; Tab still moves the focus.
    EXPECT_FALSE(e->KeepsKey(Qt::Key_Tab));

    // Space clicks an ellipsis button of an empty or read-only edit.
    int clicks = 0;
    e->AddEditButton(EditButtonStyle::Ellipsis);
    // The comparison counts only clicks that arrive with index 0, the one button added.
    e->OnButtonClick = [&](DBEdit &, int index, bool) { clicks += index == 0; };
    // In an editable edit with text a space is ordinary input, so FormChar declines it and no
    // click is counted.
    EXPECT_FALSE(e->FormChar(u' ')); // has text
    e->SetReadOnly(true);
    EXPECT_TRUE(e->FormChar(u' '));
    EXPECT_EQ(clicks, 1);
}
// The button QLineEdit shows for an edit button, for a click of the mouse.
QToolButton *shownButton(QLineEdit *edit, const EditButton *button)
{
    // The tool buttons are children of the line edit, and the one sought is found by its default
    // action. The result is null when the button is not shown, so callers check it or rely on the
    // button being there.
    for (QToolButton *b : edit->findChildren<QToolButton *>())
        if (b->defaultAction() == button->Action()) return b;
    return nullptr;
}

// A source that lets no control start an edit (a form browsing its record):
// each control shows the record read-only, its buttons and drop-downs are
// off, and nothing the user does changes the record. Let again, every
// control is as its own settings say: an edit set read-only and a button
// its owner disabled meanwhile stay so.
TEST_F(DataControlsTest, ControlsFollowTheirSourcesAutoEditAndKeepTheirOwnSettings)
{
    int clicks = 0;
    auto *e = add<DBEdit>("Nazev");
    // Two edits share the Nazev field: this one keeps default settings, while the second gets its
    // own restrictions during the locked phase.
    EditButton *ellipsis = e->AddEditButton(EditButtonStyle::Ellipsis);
    ellipsis->OnClick = [&clicks](bool) { ++clicks; };
    auto *own = add<DBEdit>("Nazev");
    EditButton *ownButton = own->AddEditButton(EditButtonStyle::Ellipsis);
    ownButton->OnClick = [&clicks](bool) { ++clicks; };
    auto *n = add<DBNumberEdit>("Castka");
    auto *d = add<DBDateEdit>("Datum");
    auto *c = add<DBCheckBox>("Aktivni");
    auto *cb = add<DBComboBox>("Druh");
    cb->SetItems({QStringLiteral("F"), QStringLiteral("X")});
    auto *m = add<DBMemo>("Pozn");
    showForm();
    // Reads the six fields as text, so one comparison shows whether any user action changed the
    // record.
    const auto stored = [this] {
        QStringList values;
        for (const char *name : {"Nazev", "Castka", "Datum", "Aktivni", "Druh", "Pozn"}) values << field(name)->AsString();
        return values;
    };
    const QStringList before = stored();

    source.SetAutoEdit(false);
    // Meanwhile the form's own rules: one edit read-only, one button off.
    own->SetReadOnly(true);
    // Set while AutoEdit is off, when the button is disabled anyway, so the control has to
    // remember this setting apart from the source's.
    ownButton->SetEnabled(false);
    for (QLineEdit *line : {static_cast<QLineEdit *>(e), static_cast<QLineEdit *>(n), static_cast<QLineEdit *>(d)}) {
        EXPECT_TRUE(line->isReadOnly()) << line->metaObject()->className();
        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("7"));
        // Typing and deleting are both tried, since each would change the text of an edit that was
        // not read-only.
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClick(line, Qt::Key_Down, Qt::AltModifier); // the calculator or the calendar
    }
    EXPECT_FALSE(n->CalculatorVisible());
    EXPECT_FALSE(d->CalendarVisible());
    for (DBEdit *edit : {e, static_cast<DBEdit *>(n), static_cast<DBEdit *>(d)})
        for (int i = 0; i < edit->EditButtonCount(); ++i) {
            // Checked on the button object and on the widget the user sees, since the two could
            // differ; the click then goes to the visible one.
            EXPECT_FALSE(edit->GetEditButton(i)->Enabled());
            QToolButton *shown = shownButton(edit, edit->GetEditButton(i));
            ASSERT_NE(shown, nullptr);
            EXPECT_FALSE(shown->isEnabled());
            QTest::mouseClick(shown, Qt::LeftButton);
        }
    EXPECT_FALSE(n->CalculatorVisible());
    EXPECT_FALSE(d->CalendarVisible());
    EXPECT_EQ(clicks, 0);
    // A point near the left edge at half height, where the box itself is drawn, so the click would
    // toggle it if that were allowed.
    const QPoint box(6, c->height() / 2);
    QTest::mouseClick(c, Qt::LeftButton, {}, box);
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Space);
    QTest::mouseClick(cb, Qt::LeftButton);
    EXPECT_FALSE(cb->PopupOpen());
    cb->setFocus();
    QTest::keyClick(cb, Qt::Key_Down);
    EXPECT_TRUE(m->isReadOnly());
    m->setFocus();
    QTest::keyClicks(m, QStringLiteral("x"));
    QTest::keyClick(m, Qt::Key_Return);
    // Leaves the memo as well, so a pending text would have had its chance to be written before
    // the comparison.
    leave();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(stored(), before);

    source.SetAutoEdit(true);
    EXPECT_FALSE(e->isReadOnly());
    EXPECT_TRUE(own->isReadOnly()) << "its own setting";
    EXPECT_TRUE(ellipsis->Enabled());
    // Turning AutoEdit on again must not simply enable everything: the source's permission and the
    // owner's setting both have to allow it.
    EXPECT_FALSE(ownButton->Enabled()) << "its owner's setting";
    EXPECT_FALSE(m->isReadOnly());
    QTest::mouseClick(shownButton(e, ellipsis), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(c, Qt::LeftButton, {}, box);
    // The same click that did nothing before now starts the edit and turns the Null of Aktivni
    // into true.
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_TRUE(field("Aktivni")->AsBoolean());
}

} // namespace
