// The filter editor and its operand dialog: the checks on OK, the comparison
// offers, the operand kinds and what the editor hands back.
#include "uFiltrMX.h"

#include "DateTime.h"
#include "Exception.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "ShownWhole.h"
#include "SysUtilsMX.h"
#include "uDBEditEhUr.h"
#include "uInputValueMX.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include "FiltrTestColumns.h"

#include <gtest/gtest.h>

namespace {

// Exercises the filter editor in three ways: as a form driven through its row methods, as a modal
// call that takes and returns strings, and through the dialog that edits one row's operand. The
// fixture's column definitions feed both the filter and the list of fields offered, so the two
// must agree. Rows are edited by index, checked by Potvrdit, and then turned into a where clause
// and a storable text. Message boxes and modal dialogs are answered from a queue, which must be
// filled before the call that shows them.
class FiltrEditor : public ::testing::Test {
protected:
    ScopedScriptedDialogs dialogs;
    // The order matters, since tests pick fields by position, such as Items()[1] for Pocet and
    // Items()[3] for Datum. The bar in "Počet|kusů" is there to show that the editor writes it as
    // "Počet - kusů".
    TFieldDefsMXArray defs = {
        ElektrarnaColumn("Nazev", ftWideString, "Název"),  ElektrarnaColumn("Pocet", ftInteger, "Počet|kusů"),
        ElektrarnaColumn("Vykon", ftFloat, "Výkon"),        ElektrarnaColumn("Datum", ftDateTime, "Datum"),
        ElektrarnaColumn("Aktivni", ftBoolean, "Aktivní"), ElektrarnaColumn("Cas", ftTime, "Čas")};
    TPripojeni pripojeni = [] {
        TPripojeni p;
        p.TypDB = tdMSJet;
        return p;
    }();
    // Members are initialised in the order they are declared, so pripojeni and defs have to stay
    // above filtr, which is built from them.
    TFiltr filtr{pripojeni, defs, {}, QStringLiteral("Elektrárny")};
    TPole1Class pole1;

    void SetUp() override { pole1.InitFieldDefs(defs); }
    // Gives an empty string when nothing was shown, so a missing message fails the comparison
    // instead of calling last() on an empty list.
    QString lastMessage() { return dialogs->requests().isEmpty() ? QString() : dialogs->requests().last().text; }
};

TEST_F(FiltrEditor, FilterableFields)
{
    // Cas is the one column left out; a time field has no comparison to offer, as the next test
    // shows. The others keep the order of the definitions and carry the table name in front.
    QStringList names;
    for (const TPole1 &p : pole1.Items()) names << p.Name + QLatin1Char('=') + p.DisplayLabel;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Elektrarna.Nazev=Název"), QStringLiteral("Elektrarna.Pocet=Počet - kusů"),
                                  QStringLiteral("Elektrarna.Vykon=Výkon"), QStringLiteral("Elektrarna.Datum=Datum"),
                                  QStringLiteral("Elektrarna.Aktivni=Aktivní")}));
}

TEST_F(FiltrEditor, ComparisonsOfferedByFieldType)
{
    // The lists are compared with their order, so a reordered offer fails too.
    const QList<TTypOperator> numbers = {toRovno, toPriblizne, toMensi, toMensiRovno,
                                         toVetsi, toVetsiRovno, toRuzne, toInterval};
    EXPECT_EQ(TfFiltrMX::NabidkaOperatoru(ftWideString), (QList<TTypOperator>{toRovno, toRuzne}));
    EXPECT_EQ(TfFiltrMX::NabidkaOperatoru(ftInteger), numbers);
    EXPECT_EQ(TfFiltrMX::NabidkaOperatoru(ftDate), numbers);
    EXPECT_FALSE(TfFiltrMX::NabidkaOperatoru(ftDateTime).contains(toPriblizne));
    // Seven is the eight comparisons of numbers less toPriblizne.
    EXPECT_EQ(TfFiltrMX::NabidkaOperatoru(ftDateTime).size(), 7);
    EXPECT_EQ(TfFiltrMX::NabidkaOperatoru(ftBoolean), (QList<TTypOperator>{toRovno}));
    EXPECT_TRUE(TfFiltrMX::NabidkaOperatoru(ftTime).isEmpty());
}

TEST_F(FiltrEditor, NewFilterAndItsChecks)
{
    TfFiltrMX form(nullptr, filtr, pole1);
    // Empty strings start a new filter, which already holds one blank row.
    form.Load(QString(), QString(), QString(), QString());
    ASSERT_EQ(form.Radky().size(), 1u);
    // The first row has nothing before it to combine with, so it shows a fixed text in place of a
    // choice.
    EXPECT_EQ(form.grid->item(0, 1)->text(), QStringLiteral("Pro které platí"));
    // The only row left cannot be deleted; the attempt raises an error and the filter keeps at
    // least one row.
    EXPECT_THROW(form.SmazatRadek(0), EErrorMX);

    // Potvrdit reports its findings in a message box, so the answer must be waiting before the
    // call.
    dialogs->push(ScriptedAnswer::Press(0));
    EXPECT_FALSE(form.Potvrdit());
    const QString msg = lastMessage();
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Definice filtru není úplná nebo korektní<br><br>")));
    // One message gathers all the findings: the missing code, the missing name and the faulty row.
    // Rows are numbered from 1 in the text, though the methods take an index from 0.
    EXPECT_TRUE(msg.contains(QStringLiteral(" - Zadejte kód\n"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral(" - Zadejte název definice filtru\n")));
    EXPECT_TRUE(msg.contains(QStringLiteral("<b> - Chyba na řádku číslo 1</b> - Není zapsané pole: Údaj")));

    // Choosing a field resets the comparison and presets the value.
    form.SetPole1(0, QStringLiteral("Elektrarna.Pocet"));
    EXPECT_EQ(form.Radky()[0].TypOperator, toRovno);
    EXPECT_EQ(form.Radky()[0].Pole2_TypPole, tpHodnota);
    EXPECT_EQ(form.Radky()[0].Pole2_hodnota.toInt(), 0);
    // An empty string means the row has no error; the preset 0 is already a valid operand for a
    // number.
    EXPECT_EQ(form.KontrolaRadku(0), QString());

    // "Interval" chosen without an interval value fails; an interval operand sets it.
    form.SetOperator(0, toInterval);
    EXPECT_EQ(form.KontrolaRadku(0), QStringLiteral("Nesoulad datových typů interval: Znaménko"));
    form.SetOperator(0, toRovno);
    // The single value is passed as Null because an interval operand carries its bounds in the
    // last argument.
    form.SetPole2(0, tpInterval, Variant::null(), {1, 5});
    EXPECT_EQ(form.Radky()[0].TypOperator, toInterval);
    EXPECT_EQ(form.TextPole2(form.Radky()[0]), QStringLiteral("Od:1 Do:5"));
    // Going back to a single value also takes the comparison back from toInterval to toRovno, so
    // the mismatch checked above cannot remain.
    form.SetPole2(0, tpHodnota, 3, {});
    EXPECT_EQ(form.Radky()[0].TypOperator, toRovno);

    // OR rows must come before AND rows.
    form.PridatRadek();
    form.SetBoolOperator(1, QStringLiteral("AND"));
    form.SetPole1(1, QStringLiteral("Elektrarna.Aktivni"));
    form.PridatRadek();
    // A new row starts with OR even when the row above it is AND, so the third row breaks the
    // order rule until something is changed.
    EXPECT_EQ(form.Radky()[2].TypBoolOperator, QStringLiteral("OR"));
    form.SetPole1(2, QStringLiteral("Elektrarna.Nazev"));
    form.SetPole2(2, tpHodnota, "Nová*", {});
    form.editKod->setText(QStringLiteral("0001"));
    form.editNazev->setText(QStringLiteral("Moje"));
    dialogs->push(ScriptedAnswer::Press(0));
    // The code, the name and the operands are filled in by now, so the order of the rows is what
    // stops the confirmation. The message quotes the Czech captions: "A k tomu přidat" is OR and
    // "A z toho vybrat" is AND.
    EXPECT_FALSE(form.Potvrdit());
    EXPECT_TRUE(lastMessage().contains(
        QStringLiteral("<b> - Chyba na řádku číslo 3</b> - Podmínka \"A k tomu přidat\" nesmí být za podmínkou \"A z "
                       "toho vybrat\".")));

    // Removing the AND row moves the Nazev row from index 2 to index 1, and its number in the grid
    // must follow, from 3 to 2. That also leaves an order of rows that passes the check.
    form.SmazatRadek(1);
    EXPECT_EQ(form.grid->item(1, 0)->text(), QStringLiteral("2"));
    ASSERT_TRUE(form.Potvrdit());
    // A text with a wildcard changes the form of the condition: equality with "Nová*" becomes like
    // 'Nová%', while the number is compared with a plain equals sign and no quotes.
    EXPECT_EQ(form.SqlWhere, QStringLiteral("(Elektrarna.Pocet=3) OR (Elektrarna.Nazev like 'Nová%')"));
    // Reading SqlData into a fresh filter shows that the stored text alone restores the rows, with
    // the label and type of each field.
    TFiltr back(pripojeni, defs, {}, QString());
    back.StrHexToList(form.SqlData);
    ASSERT_EQ(back.Rows().size(), 2u);
    EXPECT_EQ(back.Rows()[1].Pole1_hodnota, QStringLiteral("Název"));
    EXPECT_EQ(back.Rows()[1].Pole1_FieldType, ftWideString);
}

TEST_F(FiltrEditor, RunTimeRowsStoreTheRaiseErrorCondition)
{
    // A stored row is one line of tab-separated parts that starts with the combination, the field
    // and its label; the combination is empty for the first row. #Null stands for a Null value.
    QString kod = QStringLiteral("0002"), nazev = QStringLiteral("Ptát se"), pozn,
            data = QStringLiteral("\tElektrarna.Pocet\tPočet\t3\t5\t#Null\t4\t\t\r\n"), where;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = static_cast<TfFiltrMX &>(d);
        // An operand asked for at run time has no value yet, so its cell text is empty.
        EXPECT_EQ(form.TextPole2(form.Radky()[0]), QString());
        form.editPozn->setText(QStringLiteral("poznámka"));
        form.btnOK->click();
    }));
    // The strings are passed by reference and serve as both input and output; on OK they hold the
    // edited filter.
    ASSERT_TRUE(TfFiltrMX::FiltrMX(pole1, filtr, kod, nazev, pozn, data, where));
    // Without the operand no usable condition can be written, so the where clause is this fixed
    // marker instead.
    EXPECT_EQ(where, TFiltr::RaiseErrorZadat);
    EXPECT_EQ(pozn, QStringLiteral("poznámka"));
    // The label went in as "Počet" and comes back as "Počet - kusů": it is taken from the current
    // column definitions, not from the stored text.
    EXPECT_EQ(data, QStringLiteral("\tElektrarna.Pocet\tPočet - kusů\t3\t5\t#Null\t4\t\t\r\n"));

    // "Zrušit" changes nothing.
    const QString before = data;
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) { static_cast<TfFiltrMX &>(d).btnZrusit->click(); }));
    EXPECT_FALSE(TfFiltrMX::FiltrMX(pole1, filtr, kod, nazev, pozn, data, where));
    EXPECT_EQ(data, before);
}

TEST_F(FiltrEditor, EnterMovesThroughTheEditsAndConfirmsFromTheGridNeverAddingARow)
{
    QString kod, nazev, pozn, data, where;
    size_t radku = 0;
    QStringList fokus;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &form = static_cast<TfFiltrMX &>(d);
        // A QDialog with a default button normally confirms on Enter. The edits therefore have to
        // take the key themselves, or Enter in the code edit would try to confirm before a name
        // was entered.
        EXPECT_TRUE(form.btnOK->isDefault());
        form.editKod->setFocus();
        form.editKod->setText(QStringLiteral("0003"));
        QTest::keyClick(form.editKod, Qt::Key_Return);
        // The names are collected here and compared after the dialog has closed.
        fokus << form.focusWidget()->objectName();
        form.editNazev->setText(QStringLiteral("Velké"));
        QTest::keyClick(form.editNazev, Qt::Key_Return);
        fokus << form.focusWidget()->objectName();
        // The row must be complete before Enter is pressed in the grid, because confirming runs
        // the same checks as the OK button and would otherwise stop at a message.
        form.SetPole1(0, QStringLiteral("Elektrarna.Pocet"));
        form.SetPole2(0, tpHodnota, 10, {});
        radku = form.Radky().size();
        form.grid->setFocus();
        QTest::keyClick(form.grid, Qt::Key_Down); // the grid keeps its keys
        fokus << form.focusWidget()->objectName();
        QTest::keyClick(form.grid, Qt::Key_Return);
    }));
    ASSERT_TRUE(TfFiltrMX::FiltrMX(pole1, filtr, kod, nazev, pozn, data, where)) << "Enter in the grid confirms";
    EXPECT_EQ(fokus, (QStringList{QStringLiteral("editNazev"), QStringLiteral("editPozn"), QStringLiteral("DBGridEh1")}));
    EXPECT_EQ(radku, 1u);
    EXPECT_EQ(kod, QStringLiteral("0003"));
    // A single condition comes out, so neither Down nor Enter in the grid left another row in the
    // filter.
    EXPECT_EQ(where, QStringLiteral("(Elektrarna.Pocet=10)"));
}

TEST_F(FiltrEditor, OperandDialog)
{
    const TPole1 nazev = pole1.Items()[0], pocet = pole1.Items()[1], datum = pole1.Items()[3];
    struct Case {
        const char *name;
        TPole1 pole;
        std::function<void(TfFiltrMX_EditPole2 &)> fill;
        TTypPole typ;
        QString value; // the value's text, or the message raised
    };
    // Each case starts from an empty single value, set by Nastavit below, and fill changes only
    // what the case is about. In RadioGroup1, index 1 compares with another field and index 2 with
    // an interval.
    const std::vector<Case> cases = {
        {"typed #Null is Null", nazev, [](TfFiltrMX_EditPole2 &d) { d.editHodnota->setText(QStringLiteral("#null")); },
         tpHodnota, QStringLiteral("<null>")},
        {"a number", pocet, [](TfFiltrMX_EditPole2 &d) { d.editHodnota->setText(QStringLiteral("12")); }, tpHodnota,
         QStringLiteral("12")},
        {"not a number", pocet, [](TfFiltrMX_EditPole2 &d) { d.editHodnota->setText(QStringLiteral("x")); }, tpHodnota,
         QStringLiteral("Chybný formát zadané hodnoty. Očekává se číselná hodnota")},
        {"another field missing", pocet, [](TfFiltrMX_EditPole2 &d) { d.RadioGroup1->SetItemIndex(1); }, tpField,
         QStringLiteral("Není zadaný údaj s čím se má pole porovnat")},
        {"asked at run time", pocet, [](TfFiltrMX_EditPole2 &d) { d.CheckBoxZadat->setChecked(true); }, tpZadat,
         QStringLiteral("<null>")},
        {"interval without a bound", pocet,
         [](TfFiltrMX_EditPole2 &d) {
             d.RadioGroup1->SetItemIndex(2);
             d.editOd->setText(QStringLiteral("1"));
         },
         tpInterval, QStringLiteral("Není zadané pole interval")},
        {"interval", pocet,
         [](TfFiltrMX_EditPole2 &d) {
             d.RadioGroup1->SetItemIndex(2);
             d.editOd->setText(QStringLiteral("1"));
             d.editDo->setText(QStringLiteral("4"));
         },
         tpInterval, QStringLiteral("1|4")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TfFiltrMX_EditPole2 d(nullptr, filtr, pole1, c.pole);
        d.Nastavit(tpHodnota, Variant::null(), {});
        c.fill(d);
        // Starts as a type that no case expects, so a Precist that forgot to set it would be
        // noticed.
        TTypPole typ = tpPoleNull;
        Variant value;
        VariantArray interval;
        try {
            // Precist either fills its three results or raises an error. A case that should fail
            // but does not is still caught, because its value text is then compared with the
            // expected message.
            d.Precist(typ, value, interval);
        } catch (const EErrorMX &e) {
            EXPECT_EQ(e.message(), c.value);
            // After an error there are no results to compare, so the type named in such a case is
            // not checked.
            continue;
        }
        EXPECT_EQ(typ, c.typ);
        // Brings the results to one text for comparison: the bounds 1 and 4 become "1|4", and Null
        // is written out so that it differs from an empty string.
        const QString text = typ == tpInterval ? interval[0].toString() + QLatin1Char('|') + interval[1].toString()
                             : value.isNull()  ? QStringLiteral("<null>")
                                               : value.toString();
        EXPECT_EQ(text, c.value);
    }

    // The other field offers only fields of the same type; the third choice
    // is hidden for text fields.
    TfFiltrMX_EditPole2 d(nullptr, filtr, pole1, nazev);
    d.Nastavit(tpField, QStringLiteral("Elektrarna.Nazev"), {});
    // Nazev is the only text column in the definitions, so the list offers just the field itself.
    EXPECT_EQ(d.comboPole->count(), 1);
    EXPECT_EQ(d.comboPole->currentData().toString(), QStringLiteral("Elektrarna.Nazev"));
    // The dialog is never shown here, so isVisible() would be false for every button; isHidden()
    // tells whether this one was hidden on purpose.
    EXPECT_TRUE(d.RadioGroup1->Button(2)->isHidden());

    // A stored value a date control cannot take becomes today with a warning.
    TfFiltrMX_EditPole2 dd(nullptr, filtr, pole1, datum);
    // The warning appears inside Nastavit, while the value is being loaded, so its answer has to
    // be queued first.
    dialogs->push(ScriptedAnswer::Press(0));
    dd.Nastavit(tpHodnota, QStringLiteral("abc"), {});
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Uložená hodnota nebyla typu datum.")));
}

// A field looked up in a register takes its value in the register's lookup edit.
TEST_F(FiltrEditor, OperandOfARegisterLookup)
{
    // A copy, so that the fixture's plain columns stay as they are; index 1 is Pocet.
    TFieldDefsMXArray lookupDefs = defs;
    lookupDefs[1].FieldItem.TypFieldItem = tfiEvidence;
    lookupDefs[1].FieldItem.IdEvidence = 4;
    lookupDefs[1].FieldItem.EvdFieldName = QStringLiteral("Pocet");
    // The lookup reaches the dialog through the filter's definitions: pole1 is reused as it was
    // built from the plain columns.
    TFiltr lookupFiltr{pripojeni, lookupDefs, {}, QStringLiteral("Elektrárny")};
    TfFiltrMX_EditPole2 d(nullptr, lookupFiltr, pole1, pole1.Items()[1]);
    // The dialog decides at run time which class of edit it creates, so the cast is what proves
    // that the lookup edit was chosen.
    auto *edit = dynamic_cast<TDBEditEhUr *>(d.editHodnota);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->objectName(), QStringLiteral("editHodnota"));
    d.Nastavit(tpHodnota, 12, {});
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    // The column is an integer, so the letter is dropped and only the 3 is added after 12, giving
    // 123.
    QTest::keyClicks(edit, QStringLiteral("a3"));
    TTypPole typ = tpPoleNull;
    Variant value;
    VariantArray interval;
    d.Precist(typ, value, interval);
    EXPECT_EQ(typ, tpHodnota);
    EXPECT_EQ(value.toString(), QStringLiteral("123"));
}

// A stored filter shows its conditions in Czech, every combination, field,
// operator and operand whole in its cell; the operand dialog shows an
// interval's two dates whole.
TEST_F(FiltrEditor, AStoredFilterShowsItsConditionsWhole)
{
    TfFiltrMX form(nullptr, filtr, pole1);
    // The four rows cover each kind of cell: no combination, AND twice and AND NOT, with a yes/no
    // value, an interval, an operand asked for at run time and a text with wide accented letters.
    form.Load(QStringLiteral("0001"), QStringLiteral("Aktivní elektrárny"), QStringLiteral("Výroba nad limit"),
              QStringLiteral("\tElektrarna.Aktivni\tAktivní\t5\t1\t1\t3\t\t\r\n"
                             "AND\tElektrarna.Pocet\tPočet\t3\t8\t1|5\t5\tkusy\t\r\n"
                             "AND\tElektrarna.Vykon\tVýkon\t6\t5\t#Null\t4\t\t\r\n"
                             "AND NOT\tElektrarna.Nazev\tNázev\t24\t1\tŽďár*\t3\t\t\r\n"));
    form.show();
    // The sizes are final only once the form has been shown and its layout events handled;
    // measured earlier, the texts could be judged against widths that still change.
    QApplication::processEvents();
    EXPECT_EQ(form.editNazev->text(), QStringLiteral("Aktivní elektrárny"));
    for (const QLineEdit *edit : {form.editKod, form.editNazev, form.editPozn}) EXPECT_TRUE(TextShownWhole(*edit));
    EXPECT_TRUE(CaptionsShownWhole(form));
    ASSERT_EQ(form.grid->rowCount(), 4);
    // The first row's combination is a plain grid item, so it is read apart; the later rows have a
    // combo box named after the row index.
    QStringList combinations{form.grid->item(0, 1)->text()}, fields;
    for (int row = 0; row < 4; ++row) {
        if (row > 0) combinations << form.grid->findChild<QComboBox *>(QStringLiteral("comboBool%1").arg(row))->currentText();
        fields << form.grid->findChild<QComboBox *>(QStringLiteral("comboPole1_%1").arg(row))->currentText();
    }
    EXPECT_EQ(combinations, (QStringList{QStringLiteral("Pro které platí"), QStringLiteral("A z toho vybrat"),
                                         QStringLiteral("A z toho vybrat"), QStringLiteral("A z toho odebrat")}));
    // The second field was stored as "Počet" but shows the current label, "Počet - kusů".
    EXPECT_EQ(fields, (QStringList{QStringLiteral("Aktivní"), QStringLiteral("Počet - kusů"), QStringLiteral("Výkon"),
                                   QStringLiteral("Název")}));
    for (int column = 0; column < form.grid->columnCount(); ++column) EXPECT_TRUE(ColumnShownWhole(*form.grid, column));
    int cells = 0;
    // Widgets placed in cells are children of the grid's viewport and are not covered by the
    // items' text, so they are measured one by one.
    for (const QWidget *w : form.grid->viewport()->findChildren<QWidget *>()) {
        if (!qobject_cast<const QComboBox *>(w) && !qobject_cast<const QLabel *>(w)) continue;
        ++cells;
        EXPECT_TRUE(TextShownWhole(*w));
    }
    // The first row has no combination box, hence 3, and each of the 4 rows has a field, an
    // operator and two operand cells: 3 + 4 + 4 + 8 = 19. The count also keeps the loop from
    // passing when it finds no widgets.
    EXPECT_EQ(cells, 3 + 4 + 4 + 2 * 4) << "combinations, fields, operators, operand kinds and values";
    SaveScreenshot(form, "filtr_editor");

    TfFiltrMX_EditPole2 d(nullptr, filtr, pole1, pole1.Items()[3]);
    d.Nastavit(tpInterval, Variant::null(), {Variant::fromDateTime(EncodeDate(2024, 1, 1)),
                                             Variant::fromDateTime(EncodeDate(2024, 12, 31))});
    d.show();
    QApplication::processEvents();
    // A date column takes its interval in the date panel, whose visibility can be tested because
    // the dialog has been shown.
    EXPECT_TRUE(d.panelDatum->isVisible());
    EXPECT_EQ(d.dateOd->date(), QDate(2024, 1, 1));
    EXPECT_EQ(d.dateDo->date(), QDate(2024, 12, 31));
    EXPECT_TRUE(TextShownWhole(*d.dateOd));
    EXPECT_TRUE(TextShownWhole(*d.dateDo));
    EXPECT_TRUE(CaptionsShownWhole(d));
    SaveScreenshot(d, "filtr_hodnota");
}

} // namespace
