/*
 * Runs the lookup combo as a real widget on a shown form, sending it key presses, clicks and focus
 * changes. SetUp binds it to a list of plants and to one invoice whose plant is 2, then gives it
 * the focus; a second line edit exists so that tests can move the focus away, which writes the
 * pending key to the invoice. The tests follow the key from the record to the text and the info
 * beside it, through the drop-down grid with its special row and size grip, and back into the
 * field.
 */
#include "DataSource.h"
#include "EditButton.h"
#include "Field.h"
#include "MemTable.h"
#include "uDBEls.h"
#include "uDBGridMX.h"
#include "uFormMX.h"
#include "QtTestText.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>
#include <utility>

namespace {

// A form with a lookup combo of plants bound to an invoice's plant.
class DBElsTest : public ::testing::Test {
protected:
    MemTable plants;
    DataSource plantsSource{&plants};
    MemTable invoices;
    DataSource invoicesSource{&invoices};
    // Members are destroyed in reverse order, so the form goes first, while the tables and sources
    // its controls use still exist. It also deletes els and other, which are its children and need
    // no delete of their own.
    TFormMX form;
    TDBEls *els = new TDBEls(&form);
    QLineEdit *other = new QLineEdit(&form);

    void SetUp() override
    {
        plants.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
        plants.GetFieldDefs().add(QStringLiteral("Zkratka"), ftWideString, 10);
        plants.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 40);
        plants.Open();
        plants.AppendRecord({Variant(1), Variant("MVE1"), Variant(QString::fromUtf8("MVE Žďár"))});
        plants.AppendRecord({Variant(2), Variant("FVE2"), Variant(QString::fromUtf8("FVE Úštěk"))});
        plants.AppendRecord({Variant(3), Variant("VTE3"), Variant(QString::fromUtf8("VTE Křížová"))});
        invoices.GetFieldDefs().add(QStringLiteral("IdVyrobny"), ftInteger);
        invoices.Open();
        invoices.AppendRecord({Variant(2)});
        invoices.First();
        auto *l = new QVBoxLayout(&form);
        l->addWidget(els);
        l->addWidget(other);
        els->SetKeyFieldEditInfo(QStringLiteral("Nazev"));
        els->SetListSource(&plantsSource);
        els->SetKeyField(QStringLiteral("Id"));
        els->SetListField(QStringLiteral("Zkratka"));
        els->SetDataSource(&invoicesSource);
        els->SetDataField(QStringLiteral("IdVyrobny"));
        form.SetKeyPreview(true);
        form.resize(360, 90);
        form.show();
        // Focus and key handling depend on an active window, so the form is shown and activated
        // and its events are processed before els gets the focus.
        form.activateWindow();
        QApplication::processEvents();
        els->setFocus();
    }
    Field *idVyrobny() { return invoices.FieldByName(QStringLiteral("IdVyrobny")); }
};

TEST_F(DBElsTest, ShowsTheKeyAndTheNameBesideIt)
{
    EXPECT_EQ(els->text(), QStringLiteral("FVE2"));
    EXPECT_EQ(els->EditInfo()->text(), QString::fromUtf8("FVE Úštěk"));
    // The info starts where the combo part ends, at 80 by default; widening that part to 100 moves
    // it to 100.
    EXPECT_EQ(els->EditInfo()->geometry().left(), 80);
    EXPECT_GT(els->EditInfo()->width(), 100);
    EXPECT_FALSE(els->EditInfo()->isEnabled());
    els->SetWidthComboBox(100);
    EXPECT_EQ(els->EditInfo()->geometry().left(), 100);
}

TEST_F(DBElsTest, KeysTypedArrowsAndDelete)
{
    // With the form's key preview Up and Down move the focus while the list is closed.
    QTest::keyClick(els, Qt::Key_Down);
    EXPECT_EQ(form.focusWidget(), other);
    // Preview is switched off so that the arrows reach the combo instead of moving the focus.
    form.SetKeyPreview(false);
    els->setFocus();
    QTest::keyClick(els, Qt::Key_V);

    EXPECT_EQ(els->text(), QStringLiteral("VTE3"));
    // "V" is the typed part; the completed "TE3" stays selected for the next key to replace.
    EXPECT_EQ(els->selectedText(), QStringLiteral("TE3"));
    EXPECT_EQ(els->EditInfo()->text(), QString::fromUtf8("VTE Křížová"));
    QTest::keyClick(els, Qt::Key_Up);
    EXPECT_EQ(els->text(), QStringLiteral("FVE2"));
    QTest::keyClick(els, Qt::Key_Up);
    QTest::keyClick(els, Qt::Key_Up);
    EXPECT_EQ(els->text(), QStringLiteral("MVE1")); // stays on the first
    // Leaving the control writes the pending key, so the invoice now holds 1.
    other->setFocus();
    EXPECT_EQ(idVyrobny()->AsInteger(), 1);
    els->setFocus();
    QTest::keyClick(els, Qt::Key_Down);
    EXPECT_EQ(els->text(), QStringLiteral("FVE2"));
    // Delete with the whole text selected clears a required key.
    idVyrobny()->SetRequired(true);
    // Covers just "VE" of "FVE2"; a required key is not cleared by a partial selection.
    els->setSelection(1, 2);
    QTest::keyClick(els, Qt::Key_Delete);
    EXPECT_EQ(els->text(), QStringLiteral("FVE2"));
    els->selectAll();
    QTest::keyClick(els, Qt::Key_Delete);
    EXPECT_EQ(els->text(), QString());
    EXPECT_EQ(els->EditInfo()->text(), QStringLiteral("--"));
    EXPECT_TRUE(els->KeyValue().isNull());
}

TEST_F(DBElsTest, TheListDropsDownWithAsManyRowsAsItHasAndAcceptsWithEnter)
{
    els->Button()->Click();
    ASSERT_TRUE(els->ListVisible());
    TDBGridMX *grid = els->DataList();
    EXPECT_EQ(grid->model()->rowCount(), 3);
    // Three rows plus the frame at top and bottom: the list is as tall as its records need.
    EXPECT_EQ(grid->height(), 3 * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth());
    // While the list is open, Enter belongs to the control, so the form must not use it for
    // itself.
    EXPECT_TRUE(form.ControlKeepsKey(els, Qt::Key_Return));
    EXPECT_EQ(plants.RecNo(), 2); // on the key's record
    // Moves from record 2 to record 3; Enter then takes key 3 with its text VTE3.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_FALSE(els->ListVisible());
    EXPECT_EQ(els->text(), QStringLiteral("VTE3"));
    EXPECT_EQ(els->KeyValue().toInt(), 3);
    // Esc closes without taking the record.
    EXPECT_TRUE(els->FormChar(u' '));
    ASSERT_TRUE(els->ListVisible());
    // The grid moves to record 2, but Esc must leave the combo's key at 3.
    QTest::keyClick(grid, Qt::Key_Up);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(els->ListVisible());
    EXPECT_EQ(els->KeyValue().toInt(), 3);
    // The special row chooses its value.
    els->Logic().SpecRow.Visible = true;
    els->Logic().SpecRow.CellsText = QStringList{QString::fromUtf8("<žádná>"), QString::fromUtf8("(bez výrobny)")};
    els->DropDown();
    // The special row is a button beside the grid in the same container, found by its object name.
    auto *spec = grid->parentWidget()->findChild<QPushButton *>(QStringLiteral("SpecRow"));
    ASSERT_TRUE(spec && spec->isVisible());
    spec->click();
    EXPECT_FALSE(els->ListVisible());
    EXPECT_EQ(els->text(), QString::fromUtf8("<žádná>"));
    EXPECT_EQ(els->EditInfo()->text(), QString::fromUtf8("(bez výrobny)"));
    // Choosing the special row means no key, so leaving the control stores Null instead of 3.
    other->setFocus();
    EXPECT_TRUE(idVyrobny()->IsNull());
}

TEST_F(DBElsTest, FreeTextStyleTypesAndRefusesWhatTheKeyCannotHold)
{
    els->SetStyle(csDropDownEh);
    // List field and key field are now both Id, so the text shows the key itself, "2".
    els->SetListField(QStringLiteral("Id"));
    els->selectAll();
    QTest::keyClick(els, Qt::Key_Plus);
    QTest::keyClick(els, Qt::Key_A);
    EXPECT_EQ(els->text(), QStringLiteral("2")); // both refused
    els->selectAll();
    QTest::keyClick(els, Qt::Key_3);
    EXPECT_EQ(els->text(), QStringLiteral("3"));
    EXPECT_EQ(els->EditInfo()->text(), QString::fromUtf8("VTE Křížová"));
    // Appends to "3", giving "39". No plant has that key, so KeyValue is Null and the info is
    // "--", but the free text style still writes the typed number 39.
    QTest::keyClick(els, Qt::Key_9);
    EXPECT_TRUE(els->KeyValue().isNull());
    EXPECT_EQ(els->EditInfo()->text(), QStringLiteral("--"));
    other->setFocus();
    EXPECT_EQ(idVyrobny()->AsInteger(), 39);
}

TEST_F(DBElsTest, MovedListColumnsCarryTheTextFieldAndTheSpecialRow)
{
    els->SetListField(QStringLiteral("Zkratka;Nazev"));
    els->DropDownBox.ShowTitles = true;
    els->Logic().SpecRow.Visible = true;
    // One cell per list column: "--" stands under the code and "(žádná)" under the name.
    els->Logic().SpecRow.CellsText = QStringList{QStringLiteral("--"), QString::fromUtf8("(žádná)")};
    els->DropDown();
    ASSERT_TRUE(els->ListVisible());
    TDBGridMX *grid = els->DataList();
    ASSERT_EQ(grid->ColumnCount(), 2);
    // The user drags the name column in front of the code.
    grid->horizontalHeader()->moveSection(1, 0);
    // Closing with Esc takes no record but does keep the new column order. The text field's index
    // therefore goes from 0 to 1 and the cells swap with their columns, so the code remains the
    // shown text.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(els->ListField(), QStringLiteral("Nazev;Zkratka"));
    EXPECT_EQ(els->ListFieldIndex(), 1); // still the code
    EXPECT_EQ(els->text(), QStringLiteral("FVE2"));
    EXPECT_EQ(els->Logic().SpecRow.CellsText, (QStringList{QString::fromUtf8("(žádná)"), QStringLiteral("--")}));
    // Dropped again, the columns keep the user's order; the special row's text follows the index.
    els->DropDown();
    EXPECT_EQ(grid->Column(0)->FieldName(), QStringLiteral("Nazev"));
    auto *spec = grid->parentWidget()->findChild<QPushButton *>(QStringLiteral("SpecRow"));
    ASSERT_TRUE(spec);
    // The text is the cell at the list field index, now 1, which is "--" after the swap.
    spec->click();
    EXPECT_EQ(els->text(), QStringLiteral("--"));
}

TEST_F(DBElsTest, ASizableListKeepsTheUsersSize)
{
    els->SetRowHeight(20);
    els->DropDownBox.Sizable = true;
    els->DropDown();
    TDBGridMX *grid = els->DataList();
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 20);
    auto *grip = grid->parentWidget()->findChild<QWidget *>(QStringLiteral("SizeGrip"));
    ASSERT_TRUE(grip && grip->isVisible());
    QWidget *popup = grid->window();
    QApplication::processEvents(); // the window's limits follow its layout
    // What the grid needs besides its three rows of 20; used below to turn a row count into a
    // height.
    const int chrome = grid->height() - 3 * 20;
    // Dropped at its rows, then dragged smaller by the grip.
    popup->resize(popup->width() + 40, popup->height() - 20);
    QApplication::processEvents();
    EXPECT_EQ(grid->height(), 2 * 20 + chrome);
    const int width = popup->width();
    QTest::keyClick(grid, Qt::Key_Escape);
    // Closing stores the dragged size in DropDownBox, and the next DropDown opens with 2 rows and
    // the same width.
    EXPECT_EQ(els->DropDownBox.Rows, 2);
    EXPECT_EQ(els->DropDownBox.Width, width);
    els->DropDown();
    EXPECT_EQ(grid->height(), 2 * 20 + chrome);
    EXPECT_EQ(popup->width(), width);
    QTest::keyClick(grid, Qt::Key_Escape);
    // Without the grip nothing the list did is kept.
    els->DropDownBox.Sizable = false;
    els->DropDownBox.Rows = 7;
    els->DropDown();
    EXPECT_FALSE(grip->isVisible());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(els->DropDownBox.Rows, 7);
}

// A source that lets no control start an edit (its form browsing): the
// lookup shows its key, but its drop-down arrow and its further buttons are
// off, and neither a click on the text nor a key opens the list or changes
// the key. Let again, the arrow drops the list down.
TEST_F(DBElsTest, ASourceThatLetsNoControlEditHoldsTheListAndTheButtonsOff)
{
    int clicks = 0;
    EditButton *picker = els->AddEditButton(EditButtonStyle::Ellipsis);
    picker->OnClick = [&clicks](bool) { ++clicks; };
    // Finds the tool button that displays an edit button by comparing their actions; null when the
    // control shows none for it.
    const auto shown = [this](const EditButton *b) -> QToolButton * {
        for (QToolButton *t : els->findChildren<QToolButton *>())
            if (t->defaultAction() == b->Action()) return t;
        return nullptr;
    };
    // With preview on, the form would take Up and Down before the control could show that it
    // ignores them.
    form.SetKeyPreview(false);
    invoicesSource.SetAutoEdit(false);
    for (const EditButton *b : {els->Button(), picker}) {
        EXPECT_FALSE(b->Enabled());
        ASSERT_NE(shown(b), nullptr);
        QTest::mouseClick(shown(b), Qt::LeftButton);
    }
    QTest::mouseClick(els, Qt::LeftButton, {}, QPoint(10, els->height() / 2)); // the text of the list style
    // Keys that would otherwise open the list, move through it, search it or clear the key.
    for (const auto &[key, modifiers] : std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_F4, {}}, {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Down, {}}, {Qt::Key_Up, {}},
             {Qt::Key_V, {}}, {Qt::Key_Space, {}}, {Qt::Key_Delete, {}}})
        QTest::keyClick(els, key, modifiers);
    EXPECT_FALSE(els->ListVisible());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(els->text(), QStringLiteral("FVE2"));
    EXPECT_EQ(idVyrobny()->AsInteger(), 2);
    // Nothing above may even start an edit, so the dataset must still be browsing.
    EXPECT_EQ(invoices.State(), dsBrowse);

    invoicesSource.SetAutoEdit(true);
    EXPECT_TRUE(picker->Enabled());
    QTest::mouseClick(shown(els->Button()), Qt::LeftButton);
    EXPECT_TRUE(els->ListVisible());
    els->CloseUp(false);
}

} // namespace
