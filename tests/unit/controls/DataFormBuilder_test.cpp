// Fields declared with the data-aware builder: each control is named after
// its field, bound to it, and captioned from the record class's field
// definitions.

#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBNumberEdit.h"
#include "DataFormBuilder.h"
#include "DataSource.h"
#include "MemTable.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class DataFormBuilderTest : public ::testing::Test {
protected:
    MemTable md;
    DataSource ds{&md};
    QWidget form;
    TFieldDefsMXArray defs;

    void SetUp() override
    {
        md.AddField(QStringLiteral("Nazev"), ftWideString, 30);
        md.AddField(QStringLiteral("Vykon"), ftFloat);
        md.AddField(QStringLiteral("DruhOZE"), ftInteger);
        md.AddField(QStringLiteral("ZelenyBonus"), ftBoolean);
        md.CreateDataSet();
        md.AppendRecord({Variant("Mlýn"), Variant(12.5), Variant(2), Variant(true)});
        auto def = [this](const char *field, const char *label) {
            TFieldDefMX d;
            d.FieldName = QString::fromLatin1(field);
            d.DisplayLabel = QString::fromUtf8(label);
            defs.push_back(d);
        };
        def("NAZEV", "Název výrobny");
        def("Vykon", "Technické údaje|Výkon [kW]");
        def("DruhOZE", "");
    }
    // The label a form layout shows beside the control.
    static QString labelOf(QWidget *control)
    {
        // A control with a unit sits in a panel of its own, which is the row's field.
        QWidget *field = control;
        auto *form = qobject_cast<QFormLayout *>(field->parentWidget()->layout());
        if (!form) {
            field = control->parentWidget();
            form = qobject_cast<QFormLayout *>(field->parentWidget()->layout());
        }
        if (!form) return QStringLiteral("<no form>");
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(field, &row, &role);
        if (row < 0) return QStringLiteral("<not in the form>");
        QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
        return label ? qobject_cast<QLabel *>(label->widget())->text() : QStringLiteral("<none>");
    }
};

TEST_F(DataFormBuilderTest, CaptionsComeFromTheFieldDefinitionsUnlessGiven)
{
    const struct {
        const char *field;
        const char *caption;
    } cases[] = {
        {"Nazev", "Název výrobny"},   // names compare without case
        {"Vykon", "Výkon [kW]"},      // the last level of a grouped label
        {"DruhOZE", "DruhOZE"},       // no label: the field's name
        {"Neznamy", "Neznamy"},       // no definition
    };
    DataFormBuilder b(&form, Lay::fields(), &ds, defs);
    for (const auto &c : cases)
        EXPECT_EQ(b.caption(QString::fromLatin1(c.field)), QString::fromUtf8(c.caption)) << c.field;
    auto *own = b.field<DBEdit>(QStringLiteral("Nazev"), {.caption = QStringLiteral("Jméno"), .name = QStringLiteral("editJmeno")});
    auto *fromDefs = b.field<DBNumberEdit>(QStringLiteral("Vykon"));
    EXPECT_EQ(labelOf(own), QStringLiteral("Jméno:"));
    EXPECT_EQ(labelOf(fromDefs), QStringLiteral("Výkon [kW]:"));
}

TEST_F(DataFormBuilderTest, ControlsAreNamedAfterTheirFieldsAndShowTheirValues)
{
    DataFormBuilder b(&form, Lay::column(), &ds, defs);
    DBEdit *nazev = nullptr;
    DBNumberEdit *vykon = nullptr;
    DBComboBox *druh = nullptr;
    DBCheckBox *bonus = nullptr;
    b.group(QStringLiteral("gbZaklad"), QStringLiteral("Základní údaje"), Lay::fields(), [&] {
        nazev = b.field<DBEdit>(QStringLiteral("Nazev"));
        vykon = b.field<DBNumberEdit>(QStringLiteral("Vykon"), {.unit = QStringLiteral("[kW]"), .unitName = QStringLiteral("labJednotka1")});
        druh = b.combo(QStringLiteral("DruhOZE"), {QStringLiteral("Voda"), QStringLiteral("Slunce")}, {QStringLiteral("1"), QStringLiteral("2")});
        bonus = b.check(QStringLiteral("ZelenyBonus"), QStringLiteral("Dodávka v režimu bonusů"));
    });
    b.nest(Lay::row(), [&] { b.okCancel(QStringLiteral("BtnOK"), QStringLiteral("BtnZavrit"), QStringLiteral("Zavřít")); });

    EXPECT_EQ(nazev->objectName(), QStringLiteral("Nazev"));
    EXPECT_EQ(nazev->GetDataSource(), &ds);
    EXPECT_EQ(nazev->DataField(), QStringLiteral("Nazev"));
    EXPECT_EQ(nazev->text(), QStringLiteral("Mlýn"));
    // The unit stands after the number in a panel of the row.
    EXPECT_EQ(vykon->objectName(), QStringLiteral("Vykon"));
    EXPECT_EQ(vykon->DataField(), QStringLiteral("Vykon"));
    EXPECT_EQ(labelOf(vykon), QStringLiteral("Výkon [kW]:"));
    auto *unit = form.findChild<QLabel *>(QStringLiteral("labJednotka1"));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->parentWidget(), vykon->parentWidget());
    EXPECT_EQ(unit->text(), QStringLiteral("[kW]"));
    // The bound value picks its item.
    EXPECT_EQ(druh->currentText(), QStringLiteral("Slunce"));
    EXPECT_EQ(labelOf(druh), QStringLiteral("DruhOZE:"));
    // A check box says its own text and stands in the field column.
    EXPECT_TRUE(bonus->isChecked());
    EXPECT_EQ(bonus->text(), QStringLiteral("Dodávka v režimu bonusů"));
    EXPECT_EQ(labelOf(bonus), QStringLiteral("<none>"));

    auto *ok = form.findChild<QPushButton *>(QStringLiteral("BtnOK"));
    auto *zavrit = form.findChild<QPushButton *>(QStringLiteral("BtnZavrit"));
    ASSERT_TRUE(ok && zavrit);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(zavrit->text(), QStringLiteral("Zavřít"));
}

} // namespace
