// The base form's keyboard model over the data-aware controls.
#include "AppUtilsMX.h"
#include "Calculator.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBNumberEdit.h"
#include "DataSource.h"
#include "Field.h"
#include "MemTable.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "ShownWhole.h"
#include "uDBGridMX.h"
#include "uFormMX.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A form with one bound control for each field and a grid over the same data source. The controls
// are created in the order edit, date, number, check, grid, and the tests rely on it: Enter in the
// edit has to reach the date.
class ControlsForm : public TFormMX {
public:
    MemTable t;
    // Takes the address of t, so t is declared before it and is destroyed after it.
    DataSource source{&t};
    DBEdit *edit;
    DBDateEdit *date;
    DBNumberEdit *number;
    DBCheckBox *check;
    TDBGridMX *grid;

    ControlsForm()
    {
        t.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 30);
        t.GetFieldDefs().add(QStringLiteral("Datum"), ftDate);
        t.GetFieldDefs().add(QStringLiteral("Castka"), ftFloat);
        t.GetFieldDefs().add(QStringLiteral("Aktivni"), ftBoolean);
        t.Open();
        t.AppendRecord({Variant("Brno"), Variant::fromDateTime(EncodeDate(2024, 1, 5)), Variant(10.0), Variant(true)});
        t.AppendRecord({Variant("Cheb"), Variant::null(), Variant(2.0), Variant(false)});
        // The tests expect the first record in the controls: "Brno", 5.1.2024 and 10. The Down key
        // in the grid then has a second record to go to.
        t.First();
        auto *l = new QVBoxLayout(this);
        l->addWidget(edit = new DBEdit(this));
        l->addWidget(date = new DBDateEdit(this));
        l->addWidget(number = new DBNumberEdit(this));
        l->addWidget(check = new DBCheckBox(this));
        l->addWidget(grid = new TDBGridMX(this));
        // The two arrays are paired by index, for example i = 1 binds the date control to "Datum".
        // A new field needs an entry in both at the same place and a higher loop limit.
        const char *fields[] = {"Nazev", "Datum", "Castka", "Aktivni"};
        DBFieldControl *controls[] = {edit, date, number, check};
        for (int i = 0; i < 4; ++i) {
            controls[i]->SetDataSource(&source);
            controls[i]->SetDataField(QString::fromLatin1(fields[i]));
        }
        grid->SetDataSource(&source);
        grid->AddDefaultColumns();
        // Key preview lets the form handle keys such as Enter and Esc ahead of the focused
        // control.
        SetKeyPreview(true);
        show();
        // Focus takes effect only in an active window, so the form is shown, activated and its
        // events are processed before a test calls setFocus.
        activateWindow();
        QApplication::processEvents();
    }
    void press(int key, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The target is looked up on each call, so a series of presses follows the focus as it
        // moves. The form itself gets the key when nothing has the focus.
        QWidget *target = focusWidget() ? focusWidget() : this;
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &e);
    }
};
} // namespace

TEST(FormMXDataControls, EnterMovesOnUnlessTheControlKeepsIt)
{
    ControlsForm f;
    f.edit->setFocus();
    f.press(Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.date);
    f.edit->setFocus();
    // The same key in the same control now stays put, so the flag alone decides whether Enter
    // moves on.
    f.edit->WantReturns = true;
    f.press(Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.edit);
    // The grid keeps Enter and the arrows.
    f.grid->setFocus();
    // Down goes to the table, from record 1 to record 2, and not to the form's focus navigation.
    f.press(Qt::Key_Down);
    EXPECT_EQ(f.focusWidget(), f.grid);
    EXPECT_EQ(f.t.RecNo(), 2);
}

TEST(FormMXDataControls, SpaceAndKOpenCalendarAndCalculator)
{
    ControlsForm f;
    f.date->setFocus();
    // The key carries its character as text, so if it were not swallowed a space would turn up in
    // the date compared below.
    f.press(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(f.date->CalendarVisible());
    // While the calendar is open the date control claims Enter, which otherwise would move the
    // focus on.
    EXPECT_TRUE(f.ControlKeepsKey(f.date, Qt::Key_Return));
    f.date->CloseCalendar();
    EXPECT_EQ(f.date->text(), QStringLiteral("5.1.2024")); // the character went nowhere
    f.number->setFocus();
    // The calculator opens in place of typing. The text is still "10" afterwards, so the letter
    // was not inserted.
    f.press(Qt::Key_K, QStringLiteral("K"));
    EXPECT_TRUE(f.number->CalculatorVisible());
    f.number->CloseCalculator();
    EXPECT_EQ(f.number->text(), QStringLiteral("10"));
    // In a plain edit both are ordinary characters.
    f.edit->setFocus();
    // Position 4 is the end of "Brno", which makes the typed letter land behind it.
    f.edit->setCursorPosition(4);
    f.press(Qt::Key_K, QStringLiteral("k"));
    EXPECT_EQ(f.edit->text(), QStringLiteral("Brnok"));
}

TEST(FormMXDataControls, EscEndsTheGridSearchFirstAndACheckBoxSwallowsIt)
{
    ControlsForm f;
    f.grid->SetOptions(f.grid->Options() | dgIncSearch);
    f.t.SetReadOnly(true);
    f.grid->setFocus();
    f.press(Qt::Key_C, QStringLiteral("c"));
    // Asserted before Esc is pressed: with no search running, the first Esc would close the form
    // and the checks after it would mean nothing.
    ASSERT_TRUE(f.grid->IncrementalSearching());
    f.press(Qt::Key_Escape);
    EXPECT_FALSE(f.grid->IncrementalSearching());
    EXPECT_TRUE(f.isVisible());
    f.EscClose = false;
    f.check->setFocus();
    f.press(Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    // The grid has the focus again, but the search ended earlier, so this Esc has nothing left to
    // end and closes the form.
    f.EscClose = true;
    f.grid->setFocus();
    f.press(Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

TEST(FormMXDataControls, AnInvalidDateShowsTheFormsMessageAndKeepsTheStoredDate)
{
    ScopedScriptedDialogs dialogs;
    // The answer is queued first because the message opens inside the setFocus call that leaves
    // the date control.
    dialogs->push(ScriptedAnswer::Press(0));
    ControlsForm f;
    f.date->setFocus();
    f.date->setText(QStringLiteral("30.2.2024"));
    // QLineEdit emits textEdited only for the user's own typing, not for setText, so the signal is
    // sent by hand to make the control treat the text as an edit.
    emit f.date->textEdited(f.date->text());
    // Leaving the control starts the validation. February 2024 has 29 days, so the 30th is
    // refused, and the control goes back to the date stored in the field.
    f.edit->setFocus();
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].text, QString::fromUtf8("\"30.2.2024\" není platný datum."));
    EXPECT_EQ(f.date->text(), QStringLiteral("5.1.2024"));
    EXPECT_EQ(f.t.FieldByName(QStringLiteral("Datum"))->AsDateTime(), EncodeDate(2024, 1, 5));
}

#include "DBComboBox.h"
#include "DBMemo.h"
#include "uDBEls.h"
#include "uDBRadioButton.h"
#include "uEditValue.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

// A form with every edit control: each shows its record's value in Czech
// formats, and every caption and value stands whole inside the form; the
// drop-down list and the calculator show theirs whole too.
TEST(FormMXDataControls, EveryControlShowsItsValueWhole)
{
    MemTable plants;
    plants.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    plants.GetFieldDefs().add(QStringLiteral("Zkratka"), ftWideString, 10);
    plants.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 40);
    plants.Open();
    plants.AppendRecord({Variant(1), Variant("MVE1"), Variant(QString::fromUtf8("MVE Žďár nad Sázavou"))});
    // The invoice record below holds 2 in IdVyrobny, so this is the row whose short code and name
    // the lookup control has to show.
    plants.AppendRecord({Variant(2), Variant("FVE2"), Variant(QString::fromUtf8("FVE Úštěk – Křížová"))});
    plants.AppendRecord({Variant(3), Variant("VTE3"), Variant(QString::fromUtf8("VTE Břeclav"))});
    DataSource plantsSource(&plants);
    MemTable t;
    // Only the first entry spells out std::tuple, and the loop deduces the element type from it.
    // The size matters for the string fields, the others pass 0.
    for (auto [name, type, size] : {std::tuple{"Cislo", ftWideString, 20}, {"Datum", ftDate, 0}, {"Castka", ftCurrency, 0},
                                    {"Zaplaceno", ftBoolean, 0}, {"Druh", ftWideString, 1}, {"Pozn", ftMemo, 0},
                                    {"Obdobi", ftInteger, 0}, {"IdVyrobny", ftInteger, 0}})
        t.GetFieldDefs().add(QString::fromLatin1(name), type, size);
    t.Open();
    // The last two values choose among alternatives: Obdobi 2 has to check the second radio
    // button, and IdVyrobny 2 has to find the second plant by its Id.
    t.AppendRecord({Variant("FV-2024/0012"), Variant::fromDateTime(EncodeDate(2024, 4, 30)), Variant(Currency(12345)),
                    Variant(true), Variant("F"), Variant(QString::fromUtf8("Fakturace za duben.\nSplatnost 14 dní.")),
                    Variant(2), Variant(2)});
    t.First();
    // The pattern is written with a comma for thousands and a point for decimals, but the control
    // shows the Czech form: 12345 becomes "12 345,00 Kč" with a no-break space between the groups.
    t.FieldByName(QStringLiteral("Castka"))->SetDisplayFormat(QString::fromUtf8("#,##0.00 Kč"));
    t.FieldByName(QStringLiteral("Cislo"))->SetRequired(true);
    DataSource source(&t);

    TFormMX form;
    form.setWindowTitle(QString::fromUtf8("Faktura vydaná"));
    auto *layout = new QFormLayout(&form);
    auto bind = [&](DBFieldControl *c, const char *field) {
        c->SetDataSource(&source);
        c->SetDataField(QString::fromLatin1(field));
    };
    auto *cislo = new DBEdit(&form);
    cislo->AddEditButton(EditButtonStyle::Ellipsis);
    bind(cislo, "Cislo");
    layout->addRow(QString::fromUtf8("Číslo faktury:"), cislo);
    // Never bound to a data source, so it has to stay empty while its neighbours show the record.
    auto *empty = new DBEdit(&form);
    layout->addRow(QString::fromUtf8("Variabilní symbol:"), empty);
    auto *datum = new DBDateEdit(&form);
    bind(datum, "Datum");
    layout->addRow(QString::fromUtf8("Datum vystavení:"), datum);
    auto *castka = new DBNumberEdit(&form);
    bind(castka, "Castka");
    layout->addRow(QString::fromUtf8("Částka:"), castka);
    auto *zaplaceno = new DBCheckBox(&form);
    zaplaceno->setText(QString::fromUtf8("Zaplaceno převodem"));
    bind(zaplaceno, "Zaplaceno");
    layout->addRow(QString(), zaplaceno);
    auto *druh = new DBComboBox(&form);
    // The two lists are paired by position: the first holds what the user sees, the second what
    // the field stores. The record's "F" therefore appears as "Fyzická osoba".
    druh->SetItems({QString::fromUtf8("Fyzická osoba"), QString::fromUtf8("Právnická osoba")},
                   {QStringLiteral("F"), QStringLiteral("P")});
    bind(druh, "Druh");
    layout->addRow(QString::fromUtf8("Odběratel:"), druh);
    auto *radios = new QWidget(&form);
    auto *radioLayout = new QHBoxLayout(radios);
    // Without its own margins, the row of radio buttons takes no more height in the form than the
    // buttons need.
    radioLayout->setContentsMargins(0, 0, 0, 0);
    radios->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const char *periods[] = {"Měsíční", "Čtvrtletní", "Roční"};
    std::vector<TDBRadioButton *> radioButtons;
    for (int i = 0; i < 3; ++i) {
        auto *r = new TDBRadioButton(radios);
        radioButtons.push_back(r);
        r->setText(QString::fromUtf8(periods[i]));
        // All three buttons are bound to Obdobi and differ only in this value, which runs from 1
        // to 3. The record's 2 therefore checks the button with i == 1.
        r->SetValue(i + 1);
        r->SetDataSource(&source);
        r->SetDataField(QStringLiteral("Obdobi"));
        radioLayout->addWidget(r);
    }
    layout->addRow(QString::fromUtf8("Fakturace:"), radios);
    auto *els = new TDBEls(&form);
    // Three fields of the list take part: Id is matched with IdVyrobny, Zkratka is the text in the
    // control itself, and Nazev is shown in the adjoining EditInfo.
    els->SetKeyFieldEditInfo(QStringLiteral("Nazev"));
    els->SetListSource(&plantsSource);
    els->SetKeyField(QStringLiteral("Id"));
    els->SetListField(QStringLiteral("Zkratka;Nazev"));
    els->SetDataSource(&source);
    els->SetDataField(QStringLiteral("IdVyrobny"));
    els->DropDownBox.ShowTitles = true;
    layout->addRow(QString::fromUtf8("Výrobna:"), els);
    auto *procenta = new TEditValue(&form);
    procenta->SetEditValueType(evtCurrencyProc);
    procenta->SetAlignment(taRightJustify);
    // Not bound to the record: the text is set directly, so here only its display is under test.
    procenta->SetText(QStringLiteral("21%"));
    layout->addRow(QString::fromUtf8("Sleva (Kč nebo %):"), procenta);
    auto *pozn = new DBMemo(&form);
    pozn->setFixedHeight(60);
    bind(pozn, "Pozn");
    layout->addRow(QString::fromUtf8("Poznámka:"), pozn);
    form.resize(460, 420);
    form.show();
    // The layout has to be worked out before anything is measured, otherwise the checks for whole
    // texts would use stale sizes.
    QApplication::processEvents();
    EXPECT_EQ(cislo->text(), QStringLiteral("FV-2024/0012"));
    EXPECT_EQ(empty->text(), QString());
    EXPECT_EQ(datum->text(), QStringLiteral("30.4.2024"));
    // The group separator is U+00A0, so a literal with an ordinary space would not match.
    EXPECT_EQ(castka->text(), QString::fromUtf8("12\u00a0345,00 Kč"));
    EXPECT_TRUE(zaplaceno->isChecked());
    EXPECT_EQ(druh->currentText(), QString::fromUtf8("Fyzická osoba"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(radioButtons[size_t(i)]->isChecked(), i == 1) << periods[i];
    EXPECT_EQ(els->text(), QStringLiteral("FVE2"));
    EXPECT_EQ(els->EditInfo()->text(), QString::fromUtf8("FVE Úštěk – Křížová"));
    EXPECT_EQ(pozn->toPlainText(), QString::fromUtf8("Fakturace za duben.\nSplatnost 14 dní."));
    EXPECT_TRUE(CaptionsShownWhole(form));
    for (QWidget *w : std::initializer_list<QWidget *>{cislo, datum, castka, druh, els, els->EditInfo(), procenta, pozn})
        EXPECT_TRUE(TextShownWhole(*w));
    SaveScreenshot(form, "edit_controls");

    els->setFocus();
    els->DropDown();
    QApplication::processEvents();
    // Stops the test if the list did not open, since the next line dereferences the list's grid.
    ASSERT_TRUE(els->ListVisible());
    TDBGridMX &list = *els->DataList();
    EXPECT_EQ(list.model()->rowCount(), 3);
    for (int column = 0; column < list.ColumnCount(); ++column) EXPECT_TRUE(ColumnShownWhole(list, column));
    SaveScreenshot(*list.window(), "els_list");
    els->CloseUp(false);
    castka->setFocus();
    castka->DropDownCalculator();
    QApplication::processEvents();
    Calculator &calculator = *castka->GetCalculator();
    // The calculator starts from the bare number, without the grouping, the decimals and the
    // currency that the edit shows.
    EXPECT_EQ(calculator.DisplayText(), QStringLiteral("12345"));
    EXPECT_TRUE(CaptionsShownWhole(*calculator.window()));
    SaveScreenshot(*calculator.window(), "calculator");
    castka->CloseCalculator();
}
