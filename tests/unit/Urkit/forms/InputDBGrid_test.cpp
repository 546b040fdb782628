/*
 * Drives a dialog that shows a small data set in a grid and lets the user pick a row. Each test
 * prepares its actions first, then calls Execute, which runs them while the dialog is open and
 * returns true only for a confirmed choice. The chosen row is not returned but read from the
 * cursor of md1 afterwards.
 */
#include "uInputDBGrid.h"

#include "Field.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "uDBGridMX.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The comparison list of the find dialog: a hidden id, a name and an expression.
class InputDBGrid : public ::testing::Test {
protected:
    TfInputDBGrid dlg;
    ScopedScriptedDialogs dialogs;

    void SetUp() override
    {
        // The fields are added before CreateDataSet, which builds the data set from them. The id
        // is invisible but remains readable after the choice.
        dlg.AddField(QStringLiteral("id"), QString(), 0, false, 0, ftInteger);
        dlg.AddField(QStringLiteral("nazev"), QStringLiteral("Název"), 15, true, 30, ftWideString);
        dlg.AddField(QStringLiteral("vyraz"), QStringLiteral("Výraz"), 40, true, 80, ftWideString);
        dlg.md1.CreateDataSet();
        const char *rows[][2] = {{"Rovno", "Částka = 5"}, {"Menší", "Částka < 5"}, {"Interval", "Více >>"}};
        int id = 0;
        for (auto &r : rows)
            dlg.md1.AppendRecord({Variant(++id), Variant(QString::fromUtf8(r[0])), Variant(QString::fromUtf8(r[1]))});
        dlg.md1.First();
        dlg.resize(400, 300);
    }
    // Queues a step to run inside the open dialog, so it must be called before Execute.
    void act(std::function<void()> f)
    {
        dialogs->push(ScriptedAnswer::Do([f](QDialog &) { f(); }));
    }
    QModelIndex cell(int row) const { return dlg.DBGridMX1->model()->index(row, 0); }
};

TEST_F(InputDBGrid, ColumnsAndConfirmations)
{
    act([this] {
        dlg.md1.SetRecNo(2);
        dlg.btnOK->click();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.md1.FieldByName(QStringLiteral("id"))->AsInteger(), 2);
    ASSERT_EQ(dlg.DBGridMX1->ColumnCount(), 2) << "hidden fields get no column";
    EXPECT_EQ(dlg.DBGridMX1->Column(0)->Title(), QStringLiteral("Název"));

    // Cancelling by the button makes Execute return false.
    act([this] { dlg.BitBtn1->click(); });
    EXPECT_FALSE(dlg.Execute());

    // Closing by the window's button is no confirmation.
    dialogs->push(ScriptedAnswer::CloseBox());
    EXPECT_FALSE(dlg.Execute());

    // A double click picks the row.
    act([this] {
        // Grid rows count from 0 and the ids from 1, so row 2 gives id 3.
        QTest::mouseDClick(dlg.DBGridMX1->viewport(), Qt::LeftButton, {}, dlg.DBGridMX1->visualRect(cell(2)).center());
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.md1.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
}

TEST_F(InputDBGrid, EnterConfirmsOnlyWhenAsked)
{
    // Two steps serve a single Execute. The first Enter must leave the dialog open, or the second
    // step could not record it as visible; once FKeyEnterClose is set, the same key confirms.
    bool stillOpen = false;
    act([this] { QTest::keyClick(dlg.DBGridMX1, Qt::Key_Return); });
    act([this, &stillOpen] {
        stillOpen = dlg.isVisible();
        dlg.FKeyEnterClose = true;
        QTest::keyClick(dlg.DBGridMX1, Qt::Key_Return);
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_TRUE(stillOpen);
}

TEST_F(InputDBGrid, ListBoxStyle)
{
    dlg.SetListBoxStyle(330, 225);
    EXPECT_EQ(dlg.size(), QSize(330, 225));
    EXPECT_FALSE(dlg.DBGridMX1->Options() & dgEditing);
    EXPECT_TRUE(dlg.DBGridMX1->Options() & dgRowSelect);
    EXPECT_EQ(dlg.DBGridMX1->selectionBehavior(), QAbstractItemView::SelectRows);
    // Asking for the editor has no effect, as this style switches editing off.
    dlg.DBGridMX1->ShowEditor();
    EXPECT_FALSE(dlg.DBGridMX1->EditorVisible());
    dlg.setWindowTitle(QStringLiteral("Porovnání"));
    dlg.md1.SetRecNo(2);
    dlg.show();
    QApplication::processEvents();
    SaveScreenshot(dlg, "input-dbgrid");
}

} // namespace
