/*
 * Drives a DBGrid bound through a DataSource to an in-memory MemTable and checks both sides after
 * each step. The fixture opens the table, fills it with three records and shows the grid; tests
 * then send key presses or change columns and compare the grid's model and header with the
 * dataset's state and fields. Column changes, typed text and the current row all pass between the
 * two, so many tests depend on the order of focusing, selecting, typing and running queued events.
 * One test builds its own table and a grid subclass instead of using the fixture.
 */
#include "DBGrid.h"

#include "DataSource.h"
#include "Field.h"
#include "IniFile.h"
#include "MemTable.h"
#include "QtTestText.h"
#include "WidgetsServices.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Id, Nazev, Castka over three records; a grid with a column per field.
class DBGridTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the grid goes before the source it points to, and
    // the source before the table.
    MemTable t;
    DataSource source{&t};
    DBGrid grid;

    void SetUp() override
    {
        t.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
        t.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 30);
        t.GetFieldDefs().add(QStringLiteral("Castka"), ftFloat);
        t.Open();
        // The third value is id * 1.5, giving 1.5, 3 and 4.5; the display format test relies on
        // the 3 of the second record.
        for (auto [id, name] : {std::pair{1, "Žďár"}, {2, "Brno"}, {3, "Ústí"}})
            t.AppendRecord({Variant(id), Variant(QString::fromUtf8(name)), Variant(id * 1.5)});
        t.First();
        // The object name becomes the prefix of the saved layout keys, as in "Grid.Nazev".
        grid.setObjectName(QStringLiteral("Grid"));
        grid.SetDataSource(&source);
        // The default columns come from the dataset's fields, so the table must be open and the
        // source set by now.
        grid.AddDefaultColumns();
        grid.resize(400, 200);
        grid.show();
        QApplication::processEvents();
    }
    QString cell(int row, int column) const { return grid.model()->index(row, column).data().toString(); }
    Field *field(const char *name) { return t.FieldByName(QString::fromLatin1(name)); }
    // Null when no editor is open or when it is not a line edit, so tests assert on it before
    // typing into it.
    QLineEdit *editor() const { return qobject_cast<QLineEdit *>(grid.Editor()); }
    // Enter commits the editor through a queued call.
    void enter()
    {
        QTest::keyClick(editor(), Qt::Key_Return);
        // Without running the queue here, the checks after enter() would still see the state
        // before the commit.
        QApplication::processEvents();
    }
};

TEST_F(DBGridTest, ColumnsShowTheirFieldsAsSet)
{
    ASSERT_EQ(grid.ColumnCount(), 3);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nazev"));
    EXPECT_EQ(cell(0, 1), QString::fromUtf8("Žďár"));

    // Column changes up to EndLayout are stored in the columns but reach the header only when the
    // lock is released.
    grid.BeginLayout();
    GridColumn *c = grid.Column(2);
    // With multi titles on, the bar splits the title into lines, so the header returns it with a
    // line break in its place.
    c->SetTitle(QStringLiteral("Částka|Kč"));
    c->SetDisplayFormat(QStringLiteral("0.00"));
    c->SetAlignment(taCenter);
    c->SetWidth(77);
    grid.Column(0)->SetVisible(false);
    grid.SetUseMultiTitle(true);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(2), 64); // nothing applied while locked
    grid.EndLayout();
    // Record 2 holds 2 * 1.5 = 3, which the format "0.00" shows with two decimals and a decimal
    // comma.
    EXPECT_EQ(cell(1, 2), QStringLiteral("3,00"));
    // The column sets only the horizontal alignment; vertical centring is added to it.
    EXPECT_EQ(grid.model()->index(1, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("Částka\nKč"));
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(2), 77);
    EXPECT_TRUE(grid.horizontalHeader()->isSectionHidden(0));

    // A field hidden in the dataset still shows in a column bound to it.
    field("Nazev")->SetVisible(false);
    EXPECT_EQ(cell(2, 1), QString::fromUtf8("Ústí"));

    // Moving a column keeps the selected one selected.
    grid.SetSelectedIndex(1);
    grid.MoveColumn(2, 0);
    EXPECT_EQ(grid.Column(0)->FieldName(), QStringLiteral("Castka"));
    // Selection is compared by field name because a move can change the index of a column that was
    // not itself moved. The width of 77 has to travel with Castka too.
    EXPECT_EQ(grid.SelectedColumn()->FieldName(), QStringLiteral("Nazev"));
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 77);
}

// The batch object holds the layout lock for its lifetime, and its destructor releases it and
// applies what is waiting. The width therefore goes from 64 to 77 on a normal scope end and to 90
// when EAbort unwinds the scope, with the lock count back at 0 both times.
TEST_F(DBGridTest, LayoutBatchAppliesOnceHoweverTheScopeEnds)
{
    {
        const DBGridLayoutBatch batch(grid);
        grid.Column(2)->SetWidth(77);
        EXPECT_EQ(grid.LayoutLock(), 1);
        EXPECT_EQ(grid.horizontalHeader()->sectionSize(2), 64); // nothing applied while locked
    }
    EXPECT_EQ(grid.LayoutLock(), 0);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(2), 77);
    EXPECT_THROW(
        {
            const DBGridLayoutBatch batch(grid);
            grid.Column(2)->SetWidth(90);
            throw EAbort(QString());
        },
        EAbort);
    EXPECT_EQ(grid.LayoutLock(), 0);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(2), 90);
}

TEST_F(DBGridTest, CurrentRowFollowsTheDatasetBothWays)
{
    t.Last();
    EXPECT_EQ(grid.currentIndex().row(), 2);
    grid.setCurrentIndex(grid.model()->index(1, 1));
    // RecNo counts from 1 and model rows from 0, so row 1 is record 2.
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(grid.SelectedIndex(), 1);
    t.First();
    // A move made by the dataset changes the row alone; the column picked before, 1, stays
    // current.
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(0, 1));
}

TEST_F(DBGridTest, TypedValueStaysPendingUntilTheRecordIsLeft)
{
    grid.setFocus();
    grid.SetSelectedIndex(1);
    // The first key opens the editor and replaces the cell's text, so "x" stands alone instead of
    // following "Žďár".
    QTest::keyClick(&grid, Qt::Key_X);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("x"));
    EXPECT_EQ(editor()->maxLength(), 30); // the text field's size
    enter();
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(field("Nazev")->AsString(), QStringLiteral("x"));
    // Moving to another row posts the record that was being edited, which is why the state returns
    // to dsBrowse.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(cell(0, 1), QStringLiteral("x"));

    // Esc in the editor drops both the text and the record's changes.
    QTest::keyClick(&grid, Qt::Key_Y);
    enter();
    ASSERT_EQ(t.State(), dsEdit);
    // enter() has already put "y" into the field, so this key goes to the grid and cancels the
    // record's edit, bringing "Brno" back.
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(cell(1, 1), QStringLiteral("Brno"));

    // A value typed but not yet committed is written when the dataset posts.
    QTest::keyClick(&grid, Qt::Key_Z);
    t.CheckBrowseMode();
    EXPECT_EQ(cell(1, 1), QStringLiteral("z"));
}

TEST_F(DBGridTest, ACellTextTheFieldCannotTakeGetsTheEditsMessage)
{
    ScopedServices<TWidgetsServices> services;
    QStringList chyby;
    services->handleError = [&chyby](std::exception_ptr e) {
        try {
            // Rethrowing is the way to read the message out of an exception_ptr; an exception not
            // derived from Exception would pass through.
            std::rethrow_exception(e);
        } catch (const Exception &x) {
            chyby << x.message();
        }
    };
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, 0), QStringLiteral("99999999999"), Qt::EditRole));
    // The range in the message groups its digits with non-breaking spaces, so an ordinary space
    // here would not match.
    EXPECT_EQ(chyby, QStringList{qs("Hodnota \"99999999999\" není v poli \"Id\" platná: zadejte celé číslo od "
                                    "-2\u00A0147\u00A0483\u00A0648 do 2\u00A0147\u00A0483\u00A0647.")});
    EXPECT_EQ(field("Id")->AsInteger(), 1);

    // Typed into the cell: Enter and Tab leave the text in its editor for
    // the user to correct, and the message comes once per attempt.
    chyby.clear();
    grid.setFocus();
    grid.SetSelectedIndex(0);
    QTest::keyClick(&grid, Qt::Key_9);
    ASSERT_NE(editor(), nullptr);
    // The key before opened the editor with one 9; these ten make the same eleven digits as above,
    // beyond the integer limit of 2147483647.
    QTest::keyClicks(editor(), QStringLiteral("9999999999"));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        QTest::keyClick(editor(), key);
        QApplication::processEvents();
        // The queue has run, so an editor closed by a queued commit would be noticed here.
        ASSERT_NE(editor(), nullptr) << key;
        EXPECT_EQ(editor()->text(), QStringLiteral("99999999999")) << key;
        EXPECT_TRUE(editor()->hasFocus()) << key;
    }
    EXPECT_EQ(chyby.size(), 2);
    EXPECT_EQ(field("Id")->AsInteger(), 1);
    EXPECT_EQ(t.State(), dsBrowse);

    // Leaving the record stops at the refused text, told once more.
    EXPECT_THROW(t.Next(), EAbort);
    EXPECT_EQ(t.RecNo(), 1);
    // The count goes from 2 to 3: the refusal is reported once and the EAbort that stops the move
    // adds no message.
    EXPECT_EQ(chyby.size(), 3);
    EXPECT_EQ(editor()->text(), QStringLiteral("99999999999"));
    editor()->selectAll();
    QTest::keyClicks(editor(), QStringLiteral("7"));
    enter();
    EXPECT_EQ(field("Id")->AsInteger(), 7);

    // A cancel of the record's changes is not stopped by a refused text.
    QTest::keyClick(&grid, Qt::Key_9);
    ASSERT_NE(editor(), nullptr);
    QTest::keyClicks(editor(), QStringLiteral("9999999999"));
    enter();
    EXPECT_EQ(chyby.size(), 4);
    // The 7 written above was never posted, so the cancel takes Id back to 1 and drops the refused
    // text without trying it again.
    EXPECT_NO_THROW(t.Cancel());
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(field("Id")->AsInteger(), 1);
    EXPECT_EQ(chyby.size(), 4);
}

TEST_F(DBGridTest, ReadOnlyColumnsAndDatasetsOpenNoEditor)
{
    grid.setFocus();
    grid.Column(1)->SetReadOnly(true);
    grid.SetSelectedIndex(1);
    QTest::keyClick(&grid, Qt::Key_X);
    EXPECT_EQ(grid.Editor(), nullptr);
    // Column 0 is not read-only, so from here on only the source's AutoEdit setting can keep the
    // editor closed.
    grid.SetSelectedIndex(0);
    source.SetAutoEdit(false);
    QTest::keyClick(&grid, Qt::Key_5);
    EXPECT_EQ(grid.Editor(), nullptr);
    EXPECT_EQ(t.State(), dsBrowse);
}

// A grid whose values may be looked at in the editor but not changed.
class LookOnlyGrid : public DBGrid {
public:
    bool CanEditModify() override { return false; }
};

TEST(DBGridEdit, EditorOfAnUnmodifiableCellIsReadOnly)
{
    MemTable t;
    t.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 30);
    t.Open();
    t.AppendRecord({Variant(QStringLiteral("a"))});
    DataSource source(&t);
    LookOnlyGrid grid;
    grid.SetDataSource(&source);
    grid.AddDefaultColumns();
    grid.show();
    grid.setFocus();
    // F2 opens the editor although the cell cannot be modified; what CanEditModify denies is
    // changing the text.
    QTest::keyClick(&grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(grid.Editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isReadOnly());
    editor->setText(QStringLiteral("b"));
    // setText works on a read-only line edit but clears its modified flag, so the flag is set
    // afterwards. Even a text marked as changed must not put the dataset into edit.
    editor->setModified(true);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(t.State(), dsBrowse);
}

TEST_F(DBGridTest, LayoutIsWrittenOneValuePerColumn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grid.ini"));
    grid.Column(1)->SetWidth(120);
    grid.Column(2)->SetVisible(false);
    grid.Column(2)->SetTitleSortMarker(SortMarker::Up);
    grid.Column(2)->TitleSortIndex = 1;
    // A key for a column the grid does not have; after the save the section holds just the three
    // real columns.
    IniFile(file).WriteString(QStringLiteral("Seznam"), QStringLiteral("Grid.Stary"), QStringLiteral("x"));
    grid.SaveColumnsLayoutIni(file, QStringLiteral("Seznam"), true);
    IniFile ini(file);
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Seznam")),
              (QStringList{QStringLiteral("Grid.Id"), QStringLiteral("Grid.Nazev"), QStringLiteral("Grid.Castka")}));
    // The number 120 is the width set above. In the Castka line, 2, 0 and 1 after the width are
    // the Up marker, the hidden state and the sort index, where Nazev has 0, 1 and 0.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Seznam"), QStringLiteral("Grid.Nazev"), {}),
              QStringLiteral("1, 120, 0, 1, 0, 7, 0, 0, 1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Seznam"), QStringLiteral("Grid.Castka"), {}),
              QStringLiteral("2, 64, 2, 0, 1, 7, 0, 0, 1"));
}

} // namespace
