/*
 * Checks the editors that are built at run time from a field definition, and the recolouring of a
 * whole widget tree. One definition, with a blank item between two named ones, feeds both editor
 * cases, and the combo boxes are compared as "text=key" strings so that a key shifted against its
 * text shows up. The parent widget in each case lives on the stack and deletes the created
 * children with it.
 */
#include "uUrEvControls.h"

#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

TFieldDefMX valueList()
{
    TFieldDefMX d;
    d.FieldName = QStringLiteral("TypFak");
    d.FieldType = ftInteger;
    // The blank item has its own key "2" in the parallel list, so leaving it out must drop the key
    // as well: the entries end as 1 and 3, not 1 and 2.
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
    auto *all = qobject_cast<QComboBox *>(CreateEditControlVse(&owner, valueList(), true));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->parentWidget(), &owner);
    EXPECT_EQ(all->width(), 100);
    EXPECT_EQ(entries(all), (QStringList{"<Vše>=#Null", "Měsíční=1", "Textová=3"}));
    EXPECT_EQ(all->currentIndex(), 0);

    auto *plain = qobject_cast<QComboBox *>(CreateEditControl(&owner, valueList(), false, QStringLiteral("Vše")));
    EXPECT_EQ(entries(plain), (QStringList{"Měsíční=1", "Textová=3"}));
    EXPECT_EQ(plain->currentText(), QStringLiteral("Měsíční"));
}

TEST(UrEvControls, KindsWithoutAnEditor)
{
    QWidget owner;
    TFieldDefMX none = valueList();
    none.FieldItem.TypFieldItem = tfiNull;
    EXPECT_THROW(CreateEditControl(&owner, none, false, {}), EAssertionFailed);
    // A refused kind must not leave a half-made child behind on the owner.
    EXPECT_TRUE(owner.findChildren<QWidget *>().isEmpty());
}

TEST(UrEvControls, FontColourOfAWholeForm)
{
    QWidget form;
    auto *label = new QLabel(QStringLiteral("Výrobna"), &form);
    auto *inner = new QLabel(label);
    // inner is a grandchild of the form, so colouring the direct children alone would fail here.
    SetFontColorAll(&form, Qt::gray);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::gray));
    EXPECT_EQ(inner->palette().color(QPalette::Text), QColor(Qt::gray));
}

} // namespace
