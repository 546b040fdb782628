/*
 * Builds a column-chooser tree from field definitions and checks its shape, its check boxes and
 * how it shares the arrow keys with a form. SetUp fills, expands and shows the tree before a test
 * runs; the helpers then read it back as indented text, find a node by its label or click its box.
 * Calling InitFieldDefsMX again replaces the nodes, so node pointers taken earlier must not be
 * kept.
 */
#include "uColumnsEditMX.h"

#include "uFormMX.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TFieldDefMX def(const char *name, const char *label, const char *group = "", bool visible = true)
{
    TFieldDefMX d;
    d.FieldName = QString::fromLatin1(name);
    d.DisplayLabel = QString::fromUtf8(label);
    d.Group = QString::fromUtf8(group);
    d.Visible = visible;
    return d;
}

class ColumnsEditMXTest : public ::testing::Test {
protected:
    TColumnsEditMX tree;

    void SetUp() override
    {
        // Positions matter: entries 5 (BezPopisu) and 6 (Poznamka) are changed by index below, so
        // inserting a definition before them shifts both changes.
        TFieldDefsMXArray defs{
            def("Nazev", "Název"),
            def("Ulice", "Adresa|Ulice", "Adresa"),
            def("Mesto", "Adresa Město", "Adresa"),
            def("Telefon", "Telefon", "Adresa|Kontakt"),
            def("Skryte", "Skryté", "", false),
            def("BezPopisu", ""),
            def("Poznamka", "Poznámka"),
            def("Email", "E-mail", "Název"), // hangs under the field node "Název"
        };
        defs[5].FDisplayLabelSezn.clear();
        TFieldDefMX rtf = def("Popis", "Popis");
        rtf.Vlastnosti.include(fdvRtfFormat);
        defs.push_back(rtf);
        defs[6].FDisplayLabelSezn = QString::fromUtf8("Pozn.");
        // Names match regardless of case and surrounding blanks, so " mesto " checks Mesto and
        // "EMAIL" checks Email.
        tree.InitFieldDefsMX(defs, {QStringLiteral(" mesto "), QStringLiteral("EMAIL"), QStringLiteral("Poznamka")});
        // A child of a collapsed node has no usable visualItemRect, and clickBox needs one.
        tree.expandAll();
        tree.resize(300, 300);
        tree.show();
        QApplication::processEvents();
    }
    QStringList texts() const
    {
        QStringList out;
        for (QTreeWidgetItem *n : tree.AllNodes())
            out << QString(n->parent() ? QStringLiteral("  ") : QString()).repeated(depth(n)) + n->text(0);
        return out;
    }
    static int depth(const QTreeWidgetItem *n)
    {
        int d = 0;
        while ((n = n->parent())) ++d;
        return d;
    }
    QTreeWidgetItem *node(const char *text) const
    {
        // The first match in tree order wins; an unknown label gives null, which the callers do
        // not test for.
        for (QTreeWidgetItem *n : tree.AllNodes())
            if (n->text(0) == QString::fromUtf8(text)) return n;
        return nullptr;
    }
    void clickBox(QTreeWidgetItem *n)
    {
        QStyleOptionViewItem option;
        option.initFrom(&tree);
        option.rect = tree.visualItemRect(n);
        // The style reserves room for a box only when this feature is set; without it the
        // rectangle to click would be empty.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
    }
};

TEST_F(ColumnsEditMXTest, TreeIsGroupedByTheGroupPaths)
{
    // A label loses its group's name: "Adresa|Ulice" becomes "Ulice", while "Adresa Město" keeps
    // its blank, hence three blanks before "Město". Hidden, unlabelled and RTF fields get no node.
    EXPECT_EQ(texts(), (QStringList{QString::fromUtf8("Název"), QString::fromUtf8("  E-mail"),
                                    QStringLiteral("Adresa"), QStringLiteral("  Ulice"),
                                    QString::fromUtf8("   Město"), QStringLiteral("  Kontakt"),
                                    QStringLiteral("    Telefon"), QStringLiteral("Pozn.")}));
    // The index counts nodes in tree order: 0 is Název, 1 its child E-mail, 2 the group Adresa,
    // which has no field.
    EXPECT_EQ(tree.GetFieldName(2), QString());
    EXPECT_EQ(tree.GetFieldName(1), QStringLiteral("Email"));
    EXPECT_FALSE(node("Adresa")->data(0, Qt::CheckStateRole).isValid());
    // The names come back in tree order with the definitions' spelling, not in the order they were
    // passed.
    EXPECT_EQ(tree.GetSelectFieldNames(),
              (QStringList{QStringLiteral("Email"), QStringLiteral("Mesto"), QStringLiteral("Poznamka")}));
    tree.InitFieldDefsMX({def("A", "A")}, {});
    EXPECT_EQ(tree.GetSelectFieldNames(), QStringList());
}

TEST_F(ColumnsEditMXTest, ClickOnTheBoxTogglesAfterTellingKeysDoNot)
{
    QStringList log;
    tree.OnClickCheck = [&](QObject *, QTreeWidgetItem *n) {
        log << n->text(0) + (TColumnsEditMX::GetNodeChecked(n) ? QStringLiteral(":on") : QStringLiteral(":off"));
    };
    clickBox(node("Ulice"));
    // The handler runs before the toggle, so it still sees the old state, off, although the node
    // ends up checked.
    EXPECT_EQ(log, QStringList{QStringLiteral("Ulice:off")});
    EXPECT_TRUE(TColumnsEditMX::GetNodeChecked(node("Ulice")));
    // The centre of the row lies outside the box, so this click must leave the check alone.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node("Ulice")).center());
    EXPECT_TRUE(TColumnsEditMX::GetNodeChecked(node("Ulice")));
    tree.setCurrentItem(node("Ulice"));
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_TRUE(TColumnsEditMX::GetNodeChecked(node("Ulice")));
    EXPECT_EQ(log.size(), 1);
}

TEST_F(ColumnsEditMXTest, LastNodeAndTheFormsArrowKeys)
{
    TFormMX form;
    tree.setCurrentItem(node("Pozn."));
    EXPECT_TRUE(tree.SelectedPosledniNode());
    EXPECT_FALSE(form.ControlKeepsKey(&tree, Qt::Key_Down));
    EXPECT_TRUE(form.ControlKeepsKey(&tree, Qt::Key_Up));

    tree.setCurrentItem(node("Adresa"));
    EXPECT_FALSE(tree.SelectedPosledniNode()); // expanded
    tree.collapseAll();
    EXPECT_FALSE(tree.SelectedPosledniNode()); // a node without children follows
    tree.setCurrentItem(node("Název"));
    // On the first node Up is left to the form, just as Down is on the last one.
    EXPECT_FALSE(form.ControlKeepsKey(&tree, Qt::Key_Up));
    EXPECT_TRUE(form.ControlKeepsKey(&tree, Qt::Key_Down));

    // Nodes in tree order, hidden ones included: G, H, X.
    tree.InitFieldDefsMX({def("X", "X", "G|H")}, {});
    tree.setCurrentItem(tree.topLevelItem(0));
    EXPECT_TRUE(tree.SelectedPosledniNode()); // collapsed groups up to the last node
    tree.topLevelItem(0)->setExpanded(true);
    EXPECT_FALSE(tree.SelectedPosledniNode());
}

} // namespace
