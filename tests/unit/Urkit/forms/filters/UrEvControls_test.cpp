/*
 * Creates edit controls from field definitions and checks their type, contents and settings, then
 * colours the labels of a form. The field item's kind decides the control: a combo box for a value
 * list, a lookup for a code list, an edit with a button for a register, and a failed assertion
 * where there is no editor. Code-list tests first lend the record class a data source over the
 * fixture's table and take it back before that source is destroyed. The filter dialog is driven
 * through the same kind of lookup, value in and value out.
 */
#include "uUrEvControls.h"

#include "CodeListFixture.h"
#include "DataSource.h"
#include "EditButton.h"
#include "FiltrTestColumns.h"
#include "uDBEditEhUr.h"
#include "uDBEls.h"
#include "uFiltrMX.h"

#include <QComboBox>
#include <QLabel>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

// Base definition that other tests copy and alter. Items and KeyItems pair up by position; the
// empty second caption makes key 2 drop out of the editor, while Textová keeps key 3.
TFieldDefMX valueList()
{
    TFieldDefMX d;
    d.FieldName = QStringLiteral("TypFak");
    d.FieldType = ftInteger;
    d.Items = {QStringLiteral("Měsíční"), QString(), QStringLiteral("Textová")};
    d.KeyItems = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    d.FieldItem.TypFieldItem = tfiItem;
    return d;
}

QStringList entries(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i) + QLatin1Char('=') + c->itemData(i).toString();
    return out;
}

TEST(UrEvControls, ValueListEditor)
{
    QWidget owner;
    // With true the list starts with "<Vše>", whose data is "#Null"; it is the current entry, at
    // index 0.
    auto *all = qobject_cast<QComboBox *>(CreateEditControlVse(&owner, valueList(), true));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->parentWidget(), &owner);
    EXPECT_EQ(all->width(), 100);
    EXPECT_EQ(entries(all), (QStringList{"<Vše>=#Null", "Měsíční=1", "Textová=3"}));
    EXPECT_EQ(all->currentIndex(), 0);

    // A caption is passed, but false leaves the extra entry out, so the first value becomes
    // current.
    auto *plain = qobject_cast<QComboBox *>(CreateEditControl(&owner, valueList(), false, QStringLiteral("Vše")));
    EXPECT_EQ(entries(plain), (QStringList{"Měsíční=1", "Textová=3"}));
    EXPECT_EQ(plain->currentText(), QStringLiteral("Měsíční"));
}

TEST(UrEvControls, KindsWithoutAnEditor)
{
    TFieldDefMX none = valueList();
    none.FieldItem.TypFieldItem = tfiNull;
    // A code list no record class is registered for.
    TFieldDefMX unknownCis = valueList();
    unknownCis.FieldItem.TypFieldItem = tfiCis;
    unknownCis.FieldItem.Apl = 9;
    unknownCis.FieldItem.TypTab = 99;
    for (const TFieldDefMX &def : {none, unknownCis}) {
        SCOPED_TRACE(int(def.FieldItem.TypFieldItem));
        QWidget owner;
        EXPECT_THROW(CreateEditControl(&owner, def, false, {}), EAssertionFailed);
        // A failed call must leave no half-made widget behind in the owner.
        EXPECT_TRUE(owner.findChildren<QWidget *>().isEmpty());
    }
}

struct EditControls : codelist::CodeListDb {};

// Each kind of field item gets its own editor, of one size, named by the field.
TEST_F(EditControls, EditorOfEachKindOfFieldItem)
{
    openPvr();
    // The lookup lists the code list through the class's data source.
    DataSource source(&table());
    cls.SetMemoryTable(&table(), &source, false);
    // Declared after source, so it runs before source is destroyed and the class doesn't keep a
    // pointer to a dead object.
    const auto restore = qScopeGuard([this] { cls.SetMemoryTable(&table(), nullptr, false); });
    // With the table closed here, the Active() check below proves that creating the lookup opens
    // it.
    table().Close();
    TFieldDefMX cis = valueList();
    cis.FieldName = QStringLiteral("KodNas");
    cis.FieldType = ftWideString;
    cis.FieldItem.TypFieldItem = tfiCis;
    cis.FieldItem.Apl = cls.GetTypTabAg().Apl;
    cis.FieldItem.TypTab = cls.GetTypTabAg().TypTab;
    cis.FieldItem.TypAg = cls.GetTypTabAg().TypAg;
    // Own key field and list width: "id" replaces the default "Kod" in the list fields, giving
    // "id;Nazev", and 400 replaces 250.
    TFieldDefMX cisWide = cis;
    cisWide.FieldItem.KeyField = QStringLiteral("id");
    cisWide.FieldItem.DropDownBox_Width = 400;
    TFieldDefMX evidence = valueList();
    evidence.FieldName = QStringLiteral("IdVyrobny");
    evidence.FieldItem.TypFieldItem = tfiEvidence;
    evidence.FieldItem.IdEvidence = 4;
    evidence.FieldItem.EvdFieldName = QStringLiteral("id");

    const struct {
        const char *name;
        TFieldDefMX def;
        // Returns void because the ASSERT_ macros need it; a failed one leaves just the check, and
        // the loop goes on to the next case.
        std::function<void(QWidget *)> check;
    } cases[] = {
        {"value list", valueList(), [](QWidget *w) { EXPECT_TRUE(qobject_cast<QComboBox *>(w)); }},
        {"code list", cis,
         [this](QWidget *w) {
             auto *els = dynamic_cast<TDBEls *>(w);
             ASSERT_TRUE(els);
             ASSERT_TRUE(els->ListSource());
             EXPECT_EQ(els->ListSource()->GetDataSet(), &table());
             EXPECT_TRUE(table().Active()) << "the code list is opened for the lookup";
             EXPECT_EQ(els->KeyField(), QStringLiteral("Kod"));
             EXPECT_EQ(els->ListField(), QStringLiteral("Kod;Nazev"));
             EXPECT_EQ(els->KeyFieldEditInfo(), QStringLiteral("nazev"));
             EXPECT_EQ(els->Style(), csDropDownEh);
             EXPECT_EQ(els->WidthComboBox(), 50);
             EXPECT_EQ(els->DropDownBox.Rows, 20);
             EXPECT_EQ(els->DropDownBox.Width, 250);
             EXPECT_TRUE(els->DropDownBox.Sizable);
         }},
        {"code list with its own key and list width", cisWide,
         [](QWidget *w) {
             auto *els = dynamic_cast<TDBEls *>(w);
             ASSERT_TRUE(els);
             EXPECT_EQ(els->ListField(), QStringLiteral("id;Nazev"));
             EXPECT_EQ(els->DropDownBox.Width, 400);
         }},
        {"register", evidence,
         [](QWidget *w) {
             auto *edit = dynamic_cast<TDBEditEhUr *>(w);
             ASSERT_TRUE(edit);
             EXPECT_EQ(edit->FieldType(), ftInteger);
             EXPECT_EQ(edit->FieldItem().IdEvidence, 4);
             EXPECT_EQ(edit->FieldItem().EvdFieldName, QStringLiteral("id"));
             ASSERT_EQ(edit->EditButtonCount(), 1);
             EXPECT_EQ(edit->GetEditButton(0)->Style(), EditButtonStyle::Ellipsis);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new owner for each case destroys its editor at the end of the pass, before the data
        // source goes away.
        QWidget owner;
        QWidget *w = CreateEditControlVse(&owner, c.def, true);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->parentWidget(), &owner);
        EXPECT_EQ(w->width(), 100);
        EXPECT_EQ(w->objectName(), c.def.FieldName);
        c.check(w);
    }
}

// The filter editor's value of a code-list field is picked in the code-list
// lookup, which shows the row's name beside the code.
TEST_F(EditControls, FilterValueOfACodeListField)
{
    // Inserted before openPvr, so that the opened table already has the row whose name is looked
    // up.
    insertCis(QStringLiteral("002"), qs("Měsíční souhrn"), 0);
    openPvr();
    DataSource source(&table());
    cls.SetMemoryTable(&table(), &source, false);
    const auto restore = qScopeGuard([this] { cls.SetMemoryTable(&table(), nullptr, false); });
    TFieldDefMX cis = ElektrarnaColumn("KodNas", ftWideString, "Nastavení");
    cis.FieldItem.TypFieldItem = tfiCis;
    cis.FieldItem.Apl = cls.GetTypTabAg().Apl;
    cis.FieldItem.TypTab = cls.GetTypTabAg().TypTab;
    cis.FieldItem.TypAg = cls.GetTypTabAg().TypAg;
    const TFieldDefsMXArray defs{cis};
    const TFiltr filtr{pvr->GetPripojeni(), defs, {}, QStringLiteral("Elektrárny")};
    TPole1Class pole1;
    pole1.InitFieldDefs(defs);
    // Created after the guard, filtr and pole1, so it is destroyed before the data source is taken
    // away and before the objects it was given.
    TfFiltrMX_EditPole2 dialog(nullptr, filtr, pole1, pole1.Items().at(0));
    auto *els = dynamic_cast<TCustomDBEls *>(dialog.editHodnota);
    ASSERT_TRUE(els);
    EXPECT_EQ(els->objectName(), QStringLiteral("editHodnota"));
    dialog.Nastavit(tpHodnota, QStringLiteral("002"), {});
    EXPECT_EQ(els->text(), QStringLiteral("002"));
    EXPECT_EQ(els->EditInfo()->text(), qs("Měsíční souhrn"));
    // Starts as a different value, so tpHodnota afterwards must have come from Precist.
    TTypPole typ = tpPoleNull;
    Variant value;
    VariantArray interval;
    dialog.Precist(typ, value, interval);
    EXPECT_EQ(typ, tpHodnota);
    EXPECT_EQ(value.toString(), QStringLiteral("002"));
}

TEST(UrEvControls, FontColourOfAWholeForm)
{
    QWidget form;
    auto *label = new QLabel(QStringLiteral("Výrobna"), &form);
    // A grandchild of the form: the colour has to reach nested widgets, not just direct children.
    auto *inner = new QLabel(label);
    SetFontColorAll(&form, Qt::gray);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::gray));
    EXPECT_EQ(inner->palette().color(QPalette::Text), QColor(Qt::gray));
}

} // namespace
