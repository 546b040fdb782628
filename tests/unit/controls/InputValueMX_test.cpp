/*
 * Checks how typed values are read out of input controls and how the value dialog built on them
 * behaves. The first test calls GetValue directly with a type code and a control, and the rest go
 * through TfInputValueMX or the InputInteger, InputLookup and InputBoolean calls. With the form
 * itself the order is fixed: values are added, their records are adjusted, InitForm lays them out,
 * and the form is then run, shown or measured. The layout tests compute the expected pixels from
 * the font in use, and the last test checks that the text is not cut off.
 */
#include "ChildControls.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "Exception.h"
#include "Field.h"
#include "MemTable.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "ShownWhole.h"
#include "uDBEls.h"
#include "uEditValue.h"
#include "uInputValueMX.h"
#include "QtTestText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <ostream>

namespace {
// Makes a control already holding the given UTF-8 text. The caller owns it, and in the table below
// that ownership moves into the row.
template <class T>
std::unique_ptr<T> withText(const char *text)
{
    auto w = std::make_unique<T>();
    w->setText(QString::fromUtf8(text));
    return w;
}

const int theme = 8; // themed windows are 8 pixels taller
} // namespace

TEST(InputValueGetValue, PerTypeCode)
{
    // Each row owns its control, which must stay alive until GetValue has read it in the loop at
    // the end.
    struct Row {
        const char *what;
        std::unique_ptr<QWidget> control;
        int code;
        bool allowNull;
        Variant expected; // Empty: Null expected
    };
    auto radio = std::make_unique<TRadioGroup>();
    radio->SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    radio->SetItemIndex(2);
    // A partially checked box stands for "not known", so it has to read as Null rather than false.
    auto grey = std::make_unique<QCheckBox>();
    grey->setTristate(true);
    grey->setCheckState(Qt::PartiallyChecked);
    auto checked = std::make_unique<QCheckBox>();
    checked->setChecked(true);
    auto memo = std::make_unique<QPlainTextEdit>();
    memo->setPlainText(QStringLiteral("a\nb"));
    auto combo = std::make_unique<DBComboBox>();
    // The first list is what the user sees and the second holds the keys. Index 1 shows Únor and
    // its key is "2", which is the value expected further down.
    combo->SetItems({QStringLiteral("Leden"), QStringLiteral("Únor")}, {QStringLiteral("1"), QStringLiteral("2")});
    combo->setCurrentIndex(1);
    auto els = std::make_unique<TDBEls>();
    els->setText(QStringLiteral("12"));
    auto elsText = std::make_unique<TDBEls>();
    elsText->setText(QStringLiteral("ab"));
    auto date = std::make_unique<DBDateEdit>();
    date->setText(QStringLiteral("29.2.2024"));
    // The unique_ptr makes a Row impossible to copy, and a braced list would need copies, so the
    // rows are moved in one at a time.
    std::vector<Row> rows;
    rows.push_back({"integer", withText<TEditValue>("42"), varInteger, false, Variant(42)});
    rows.push_back({"empty integer", withText<TEditValue>(""), varInteger, false, Variant()});
    rows.push_back({"integer of a lookup", std::move(els), varInteger, false, Variant(12)});
    // A lookup text that is no number reads as 0. The same kind of text in a TEditValue, "4x" near
    // the end of this test, raises EConvertError instead.
    rows.push_back({"integer of a lookup, no number", std::move(elsText), varInteger, false, Variant(0)});
    rows.push_back({"integer of a combo", std::move(combo), varInteger, false, Variant("2")});
    // The blank between thousands is dropped and the comma is the decimal separator, so "1 234,5"
    // reads as 1234.5.
    rows.push_back({"float, blanks and comma", withText<TEditValue>("1 234,5"), varDouble, false, Variant(1234.5)});
    rows.push_back({"float, no number", withText<TEditValue>("abc"), varDouble, false, Variant(0.0)});
    rows.push_back({"currency", withText<TEditValue>("12,50"), varCurrency, false, Variant(12.5)});
    rows.push_back({"empty currency", withText<TEditValue>(""), varCurrency, false, Variant()});
    rows.push_back({"date", std::move(date), varDate, false, Variant::fromDateTime(EncodeDate(2024, 2, 29))});
    rows.push_back({"empty date", std::make_unique<DBDateEdit>(), varDate, false, Variant()});
    rows.push_back({"text", withText<DBEdit>("Žďár"), varUString, false, Variant(QString::fromUtf8("Žďár"))});
    rows.push_back({"empty text", withText<DBEdit>(""), varString, false, Variant()});
    rows.push_back({"memo", std::move(memo), varOleStr, false, Variant("a\nb")});
    rows.push_back({"grey check box", std::move(grey), varBoolean, false, Variant()});
    rows.push_back({"check box", std::move(checked), varBoolean, false, Variant(true)});
    rows.push_back({"radio group", std::move(radio), -1, false, Variant(2)});
    rows.push_back({"text line", std::make_unique<QLabel>(), -2, false, Variant()});
    rows.push_back({"button", std::make_unique<QPushButton>(), -3, false, Variant()});
    // These two rows differ in allowNull alone: an empty percentage is Null where that is allowed
    // and a zero amount where it is not.
    rows.push_back({"empty percentage, nullable", withText<TEditValue>(""), -6, true, Variant()});
    rows.push_back({"empty percentage", withText<TEditValue>(""), -6, false, Variant(Currency())});
    // A directory gets a closing slash. In the next row an empty one stays an empty string,
    // neither Null nor a lone slash.
    rows.push_back({"directory", withText<DBEdit>("/data/zalohy"), -8, false, Variant("/data/zalohy/")});
    rows.push_back({"empty directory", withText<DBEdit>(""), -8, false, Variant("")});
    // Blanks around a file name are cut off.
    rows.push_back({"file name", withText<DBEdit>("  faktura.pdf "), -9, false, Variant("faktura.pdf")});
    for (Row &r : rows) {
        const Variant v = GetValue(r.control.get(), r.code, r.allowNull);
        // The other branch tests isNull before comparing, so a Null result cannot pass merely by
        // comparing equal to a zero or an empty text.
        if (r.expected.isEmpty()) EXPECT_TRUE(v.isNull()) << r.what << ": " << v.toString().toStdString();
        else EXPECT_TRUE(!v.isNull() && v == r.expected) << r.what << ": " << v.toString().toStdString();
    }
    // An amount with "%": the amount and the flag.
    bool proc = false;
    auto percent = withText<TEditValue>("10,5%");
    EXPECT_EQ(GetValue(percent.get(), -6, false, &proc).toCurrency(), StrToCurr(QStringLiteral("10,5")));
    EXPECT_TRUE(proc);
    // A malformed integer, an unknown code, a control of the wrong class.
    auto bad = withText<TEditValue>("4x");
    EXPECT_THROW(GetValue(bad.get(), varInteger, false), EConvertError);
    EXPECT_THROW(GetValue(bad.get(), -5, false), Exception);
    QCheckBox box;
    EXPECT_THROW(GetValue(&box, varInteger, false), EAssertionFailed);
    EXPECT_THROW(GetValue(&box, varUString, false), EAssertionFailed);
    EXPECT_TRUE(TfInputValueMX::IsValueTypeInputControl(0));
    EXPECT_FALSE(TfInputValueMX::IsValueTypeInputControl(-7));
}

TEST(InputValueDialog, RefusesAnEmptyRequiredValueAndStaysOpen)
{
    ScopedScriptedDialogs dialogs;
    // Makes an answer that types into the dialog's edit and leaves the dialog open. Only the
    // pointer is captured, which is enough for the string literals passed in, as they live as long
    // as the program.
    auto edit = [](const char *text) {
        return ScriptedAnswer::Do([text](QDialog &d) {
            FindChildControl<TEditValue>(d)->setText(QString::fromUtf8(text));
        });
    };
    dialogs->push(edit(""));
    dialogs->push(ScriptedAnswer::Press(0)); // OK: refused
    dialogs->push(ScriptedAnswer::Press(0)); // the message
    dialogs->push(edit("4x"));
    dialogs->push(ScriptedAnswer::Press(0)); // OK: not a number
    dialogs->push(ScriptedAnswer::Press(0)); // the message
    dialogs->push(edit("42"));
    dialogs->push(ScriptedAnswer::Press(0)); // OK
    int value = 7;
    EXPECT_TRUE(InputInteger(value, QString::fromUtf8("Počet měsíců:"), QStringLiteral("Zadání")));
    EXPECT_EQ(value, 42);
    // The prompt counts once although OK was pressed in it three times, because it stayed open
    // through both refusals. The other two requests are the messages.
    ASSERT_EQ(dialogs->requests().size(), 3);
    // The label was passed as "Počet měsíců:", and the message quotes it without the colon.
    EXPECT_EQ(dialogs->requests()[1].text, QString::fromUtf8("Hodnota není zadaná\nPole: \"Počet měsíců\""));
    EXPECT_EQ(dialogs->requests()[1].icon, 16);
    // Text that cannot be converted gets another message than a missing value.
    EXPECT_EQ(dialogs->requests()[2].text, QString::fromUtf8("Chyba zadání."));

    // Storno leaves the value alone.
    dialogs->push(ScriptedAnswer::Press(1));
    EXPECT_FALSE(InputInteger(value, QStringLiteral("X"), QStringLiteral("Y")));
    EXPECT_EQ(value, 42);
}

TEST(InputValueDialog, GreyCheckBoxDirectoryAndLookup)
{
    // A check box from Null is grey and refused until set.
    {
        TfInputValueMX d;
        // The directory value is there to show that one refused value does not spoil the others:
        // both are read when OK finally succeeds.
        d.Add(QStringLiteral("Plátce DPH"), Variant::null(), varBoolean);
        d.Add(QString::fromUtf8("Záloha"), Variant("/data/zalohy"), -8);
        d.InitForm(-1);
        auto *check = qobject_cast<QCheckBox *>(d.Item(0)->wc);
        ASSERT_TRUE(check);
        EXPECT_EQ(check->checkState(), Qt::PartiallyChecked);
        // Ends with this block, before the second half of the test creates a scope of its own.
        ScopedScriptedDialogs dialogs;
        dialogs->push(ScriptedAnswer::Press(0));
        dialogs->push(ScriptedAnswer::Press(0)); // "Hodnota není zadaná"
        dialogs->push(ScriptedAnswer::Do([check](QDialog &) { check->setCheckState(Qt::Checked); }));
        dialogs->push(ScriptedAnswer::Press(0));
        d.Execute();
        EXPECT_TRUE(d.Res());
        EXPECT_TRUE(d.Item(0)->Value.toBool());
        // The value was added without a closing slash, so the text here was read back from the
        // control and is not the one passed in.
        EXPECT_EQ(d.Item(1)->Value.toString(), QStringLiteral("/data/zalohy/"));
    }
    // The lookup value refers to its data source by type; the text chosen comes back.
    MemTable months;
    // The fields are defined first, then the table is opened, and the records come last.
    months.GetFieldDefs().add(QStringLiteral("Mesic"), ftInteger);
    months.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 20);
    months.Open();
    months.AppendRecord({Variant(1), Variant("leden")});
    months.AppendRecord({Variant(2), Variant(QString::fromUtf8("únor"))});
    DataSource source(&months);
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto *els = FindChildControl<TDBEls>(d);
        // Chooses by key, as picking the second record would: key 2 belongs to únor.
        els->SetKeyValue(Variant(2));
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    // Starts at 1, so the "2" expected at the end can only come from the choice made in the
    // dialog.
    Variant value(1);
    EXPECT_TRUE(InputLookup(value, csDropDownListEh, &source, QStringLiteral("Mesic"), QStringLiteral("Nazev"),
                            QStringLiteral("Mesic"), QString::fromUtf8("Měsíc:"), QStringLiteral("Období")));
    EXPECT_EQ(value.toString(), QStringLiteral("2"));
}

TEST(InputValueDialog, LayoutHeightCapWidthAndMemo)
{
    // No values: the bottom panel + 30 + 20.
    {
        TfInputValueMX d;
        // With -1 the whole form is laid out. Further down an index is passed instead, to place a
        // value added after the first layout.
        d.InitForm(-1);
        // The sum is 30 + 30 + 20 + 8 = 88 pixels, and the width below is 9 + 25 = 34. The 20 is
        // the top of the first caption, which an empty form also reports through AktualTopCaption.
        EXPECT_EQ(d.height(), 30 + 30 + 20 + theme);
        EXPECT_EQ(d.width(), 9 + 25);
    }
    // Widths follow the widest label and control.
    TfInputValueMX small;
    small.Add(QString::fromUtf8("Název:"), Variant("x"), varUString);
    small.Add(QString::fromUtf8("Výkon elektrárny:"), Variant(12.5), varDouble);
    small.InitForm(-1);
    // Measured with the form's own font, because the pixel width differs between machines. If the
    // label took 100 pixels, the controls would start at 9 + 100 + 10 = 119 and the form would be
    // 9 + 25 + 100 + 180 + 15 = 329 wide.
    const int ml = QFontMetrics(small.font()).horizontalAdvance(QString::fromUtf8("Výkon elektrárny:"));
    EXPECT_EQ(small.LeftControl(), 9 + ml + 10);
    EXPECT_EQ(small.width(), 9 + 25 + ml + 180 + 15);
    EXPECT_EQ(small.Item(1)->wc->geometry().left(), small.LeftControl());
    // AktualTopCaption now stands where the 20 stood for the empty form: it is the top at which
    // the next caption would go.
    EXPECT_EQ(small.height(), 30 + 30 + small.AktualTopCaption() + theme);
    // A value added later goes below the last one; the width stays.
    const int width = small.width();
    // Read before the next Add, since laying out another value moves it further down.
    const int bottom = small.AktualTopCaption();
    small.Add(QStringLiteral("Kod:"), Variant("A"), varUString);
    small.InitForm(2);
    EXPECT_EQ(small.width(), width);
    EXPECT_EQ(small.Item(2)->LabelControl->y(), bottom);

    // Many values: the height stops at 500 and a scroll bar gets room.
    TfInputValueMX many;
    // Adds 41 values. The long label goes in once, so the label column is as wide as in the small
    // form and the two widths differ by the 14 pixels for the scroll bar alone.
    for (int i = 0; i < 40; ++i) {
        many.Add(QString::fromUtf8("Název:"), Variant("x"), varUString);
        if (i == 0) many.Add(QString::fromUtf8("Výkon elektrárny:"), Variant(12.5), varDouble);
    }
    many.InitForm(-1);
    EXPECT_EQ(many.height(), 500);
    EXPECT_EQ(many.width(), width + 14);

    // A long text value becomes a memo in a group box, without a label of its own.
    TfInputValueMX memo;
    PInputValue v = memo.Add(QString::fromUtf8("Poznámka"), Variant("a"), varUString);
    // Has to be set between Add and InitForm, because the layout uses it to decide on a memo in a
    // group box instead of a single line.
    v->PolohaControl.Height = 80;
    memo.InitForm(-1);
    ASSERT_TRUE(qobject_cast<QPlainTextEdit *>(v->wc));
    auto *group = qobject_cast<QGroupBox *>(v->wc->parentWidget());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->height(), 80);
    EXPECT_EQ(group->title(), QString::fromUtf8("Poznámka"));
    EXPECT_EQ(v->LabelControl, nullptr);

    // The label is matched with its case: "Kod:" is found at index 2, while "kod:" gives -1.
    EXPECT_EQ(small.FindDisplayLabel(QStringLiteral("Kod:")), 2);
    EXPECT_EQ(small.FindDisplayLabel(QStringLiteral("kod:")), -1);
    small.Item(1)->Tag = 7;
    EXPECT_EQ(small.FindTag(7), 1);
    // Clearing also resets the layout position to 20, so values added afterwards would start at
    // the top again.
    small.ClearForm();
    EXPECT_EQ(small.Count(), 0);
    EXPECT_EQ(small.AktualTopCaption(), 20);
}

TEST(InputValueDialog, BooleanWithoutStatePanelIsNarrower)
{
    int widthWith = 0;
    int widthWithout = 0;
    ScopedScriptedDialogs dialogs;
    for (bool panel : {true, false}) {
        // The width has to be read while the dialog is open. The second answer then cancels it, so
        // each round uses up two answers.
        dialogs->push(ScriptedAnswer::Do([&, panel](QDialog &d) { (panel ? widthWith : widthWithout) = d.width(); }));
        dialogs->push(ScriptedAnswer::Press(1));
        bool value = true;
        InputBoolean(value, QString::fromUtf8("Zahrnout storna:"), QStringLiteral("X"), panel);
    }
    // Both rounds use the same label and font, so these cancel out in the difference and only the
    // room for the state panel is left.
    EXPECT_EQ(widthWith - widthWithout, 100);
}

// A dialog with a value of every kind: every label, unit, caption and value
// stands whole inside the window, nothing scrolled away.
TEST(InputValueDialog, EveryKindOfValueShowsWhole)
{
    TfInputValueMX d;
    d.setWindowTitle(QString::fromUtf8("Nastavení fakturace"));
    d.Add(QString::fromUtf8("Výrobna:"), Variant(QString::fromUtf8("MVE Žďár nad Sázavou")), varUString);
    // Add returns the value's record, so that the unit, the items and the keys can still be filled
    // in before InitForm builds the controls.
    d.Add(QString::fromUtf8("Počet měsíců:"), Variant(12), varInteger)->Jednotka = QString::fromUtf8("měs.");
    d.Add(QString::fromUtf8("Výkupní cena:"), Variant(Currency(3125)), varCurrency)->Jednotka = QString::fromUtf8("Kč");
    d.Add(QString::fromUtf8("Datum od:"), Variant::fromDateTime(EncodeDate(2024, 1, 1)), varDate);
    PInputValue sleva = d.Add(QString::fromUtf8("Sleva:"), Variant(Currency(5)), -6);
    sleva->Proc = true;
    d.Add(QString::fromUtf8("Plátce DPH:"), Variant(true), varBoolean);
    // The value is a key and not an index: "2" is the second key, so the combo should show
    // Čtvrtletní. The radio group below takes an index, where 0 is Náhled.
    PInputValue combo = d.Add(QString::fromUtf8("Období:"), Variant("2"), -10);
    combo->Items = {QString::fromUtf8("Měsíční"), QString::fromUtf8("Čtvrtletní")};
    combo->KeyItems = {QStringLiteral("1"), QStringLiteral("2")};
    d.Add(QString::fromUtf8("Hodnoty se použijí pro všechny nové faktury."), Variant(), -2);
    PInputValue radio = d.Add(QString::fromUtf8("Tisk"), Variant(0), -1);
    radio->Items = {QString::fromUtf8("Náhled"), QString::fromUtf8("Přímo na tiskárnu")};
    d.Add(QString::fromUtf8("Složka záloh:"), Variant("/home/pelvar/zalohy"), -8)->OddelovatPred = true;
    d.InitForm(-1);
    d.show();
    // Lets the pending layout and paint events run, so that the checks see final sizes.
    QApplication::processEvents();
    for (const QWidget *w : d.findChildren<QWidget *>()) {
        // Hidden children have no text on the screen, and their sizes need not have been laid out.
        if (!w->isVisible()) continue;
        if (qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w)) {
            EXPECT_TRUE(TextShownWhole(*w));
        }
    }
    // The first loop looked at labels and buttons. This one goes through the values, so edits,
    // combos and the other controls are checked too. Either pointer may be null, as a value need
    // not have a label of its own.
    for (int i = 0; i < d.Count(); ++i) {
        const PInputValue v = d.Item(i);
        if (v->LabelControl) { EXPECT_EQ(v->LabelControl->text(), v->DisplayLabel); }
        if (v->wc) { EXPECT_TRUE(TextShownWhole(*v->wc)) << v->DisplayLabel.toStdString(); }
    }
    // The name is also compared as text, because a field showing too little could still fit its
    // box.
    const auto *name = qobject_cast<QLineEdit *>(d.Item(0)->wc);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QString::fromUtf8("MVE Žďár nad Sázavou"));
    SaveScreenshot(d, "input_value");
}
