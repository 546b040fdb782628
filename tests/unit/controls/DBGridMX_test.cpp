/*
 * Exercises the data grid over a small in-memory table: opening and refusing the cell editor,
 * moving between columns, saving and restoring the column layout, and painting formatted values.
 * SetUp creates one column per field in field order, makes Id read-only and shows the grid with
 * the focus, so tests address columns by the positions 0 to 3. Keys go to the cell editor while
 * one is open and to the grid otherwise. The tests then compare the editor's state with the
 * dataset's, since a change first lives in the editor, then in the edited record, and last in the
 * posted one.
 */
#include "uDBGridMX.h"

#include "DataSource.h"
#include "Field.h"
#include "IniFile.h"
#include "MemTable.h"
#include "Screenshot.h"
#include "ShownWhole.h"
#include "uFormMX.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Id (read-only column), Nazev, Mesto, Castka over three Czech records.
class DBGridMXTest : public ::testing::Test {
protected:
    // The grid is declared last and so destroyed first, while the source and table it reads still
    // exist.
    MemTable t;
    DataSource source{&t};
    TDBGridMX grid;

    void SetUp() override
    {
        t.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
        t.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 40);
        t.GetFieldDefs().add(QStringLiteral("Mesto"), ftWideString, 40);
        t.GetFieldDefs().add(QStringLiteral("Castka"), ftFloat);
        t.Open();
        const char *rows[][2] = {{"MVE Žďár", "Žďár nad Sázavou"}, {"FVE Úštěk", "Úštěk"}, {"VTE Křížová", "Brno"}};
        // Braced lists are evaluated from left to right, so the amount already uses the raised id:
        // 1250.5, 2501 and 3751.5.
        int id = 0;
        for (auto &r : rows)
            t.AppendRecord({Variant(++id), Variant(QString::fromUtf8(r[0])), Variant(QString::fromUtf8(r[1])),
                            Variant(id * 1250.5)});
        t.First();
        grid.setObjectName(QStringLiteral("DBGridMX1"));
        grid.SetDataSource(&source);
        grid.AddDefaultColumns();
        grid.Column(0)->SetReadOnly(true);
        grid.resize(500, 200);
        grid.show();
        grid.setFocus();
        QApplication::processEvents();
    }
    // Null when no editor is open or when it is not a line edit; key() relies on this to choose
    // its target.
    QLineEdit *editor() const { return qobject_cast<QLineEdit *>(grid.Editor()); }
    void key(int k) { QTest::keyClick(editor() ? static_cast<QWidget *>(editor()) : &grid, Qt::Key(k)); }
    void enter()
    {
        key(Qt::Key_Return);
        QApplication::processEvents();
    }
    QString selectedName() const { return grid.SelectedColumn()->FieldName(); }
};

TEST_F(DBGridMXTest, EditingVetoesPerColumn)
{
    grid.OnCanEditShow = [](QObject *, GridColumn *c, bool &enabled) {
        if (c->FieldName() == QLatin1String("Mesto")) enabled = false;
    };
    // Column 2 is Mesto, refused by the handler above; column 0 is refused by its own read-only
    // setting.
    grid.SetSelectedIndex(2);
    key(Qt::Key_F2);
    EXPECT_FALSE(grid.EditorVisible());
    grid.SetSelectedIndex(0); // read-only column
    grid.ShowEditor();
    EXPECT_FALSE(grid.EditorVisible());

    QStringList asked;
    // This veto works later than OnCanEditShow: the editor still opens, but read-only.
    grid.OnCanEditModify = [&asked](QObject *, GridColumn *c, bool &enabled) {
        asked << c->FieldName();
        enabled = false;
    };
    grid.SetSelectedIndex(1);
    key(Qt::Key_F2);
    ASSERT_TRUE(grid.EditorVisible());
    EXPECT_TRUE(editor()->isReadOnly());
    editor()->setText(QStringLiteral("jiný"));
    // setText works on a read-only line edit too and resets the modified flag. The flag is set by
    // hand so that Return would write the text if the veto did not hold.
    editor()->setModified(true);
    enter();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Nazev"))->AsString(), QString::fromUtf8("MVE Žďár"));
    EXPECT_TRUE(asked.contains(QStringLiteral("Nazev")));
}

TEST_F(DBGridMXTest, EscHidesAnAlwaysShownEditorUntilTheNextEdit)
{
    grid.SetSelectedIndex(1);
    grid.SetOptions(grid.Options() | dgAlwaysShowEditor);
    ASSERT_TRUE(grid.EditorVisible());

    // In edit state Esc drops the change; the editor stays.
    key(Qt::Key_X);
    // Return passes the text to the record, which is now in edit state but not posted.
    enter();
    ASSERT_EQ(t.State(), dsEdit);
    key(Qt::Key_Escape);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_FALSE(grid.TmpDisable_AlwaysShowEditor());
    ASSERT_TRUE(grid.EditorVisible());
    EXPECT_EQ(editor()->text(), QString::fromUtf8("MVE Žďár"));

    // In browse state Esc hides it and suppresses the option.
    key(Qt::Key_Escape);
    EXPECT_TRUE(grid.TmpDisable_AlwaysShowEditor());
    EXPECT_FALSE(grid.EditorVisible());
    EXPECT_FALSE(grid.Options() & dgAlwaysShowEditor);
    // Changing the record is not enough to bring the editor back while the option is suppressed.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_FALSE(grid.EditorVisible());

    // Opening the editor again lifts the suppression.
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_TRUE(grid.EditorVisible());
    EXPECT_FALSE(grid.TmpDisable_AlwaysShowEditor());
    EXPECT_TRUE(grid.Options() & dgAlwaysShowEditor);
}

TEST_F(DBGridMXTest, NextColumnSkipsUneditableColumnsAndMovesOn)
{
    grid.OnCanEditShow = [](QObject *, GridColumn *c, bool &enabled) {
        if (c->FieldName() == QLatin1String("Mesto")) enabled = false;
    };
    grid.SetSelectedIndex(1);
    // From Nazev (1) the refused Mesto (2) is passed over and Castka (3) is next.
    grid.NextColumn();
    EXPECT_EQ(selectedName(), QStringLiteral("Castka"));
    grid.NextColumn(); // past the last: next record, first editable column
    EXPECT_EQ(t.RecNo(), 2);
    // Id is read-only, so the first editable column of the new record is Nazev.
    EXPECT_EQ(selectedName(), QStringLiteral("Nazev"));

    t.Last();
    grid.SetSelectedIndex(3);
    grid.SetAllowedOperations(alopUpdate);
    grid.NextColumn(); // last record, no append: nothing moves
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_EQ(selectedName(), QStringLiteral("Castka"));

    grid.SetAllowedOperations(alopUpdate | alopAppend);
    grid.NextColumn();
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_EQ(selectedName(), QStringLiteral("Nazev"));
    // Gives the new record a value, so there is something to post when NextColumn leaves its last
    // column.
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Nový"));
    grid.SetSelectedIndex(3);
    grid.NextColumn(); // the inserted record is posted first
    EXPECT_EQ(t.State(), dsInsert);
    // Three original records and the one just posted; the dataset is already inserting another,
    // which is not counted yet.
    EXPECT_EQ(t.RecordCount(), 4);
}

TEST_F(DBGridMXTest, ColumnLookups)
{
    // Looking up by name ignores case and gives a position, with -1 for none; GetFieldColumn gives
    // the column itself or null.
    EXPECT_EQ(grid.FindColumn(QStringLiteral("MESTO")), 2);
    EXPECT_EQ(grid.FindColumn(QStringLiteral("Nic")), -1);
    EXPECT_EQ(grid.GetFieldColumn(QStringLiteral("castka")), grid.Column(3));
    EXPECT_EQ(grid.GetFieldColumn(QStringLiteral("Nic")), nullptr);
    EXPECT_EQ(grid.FindColumn(t.FieldByName(QStringLiteral("Nazev"))), grid.Column(1));
    MemTable other;
    other.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 10);
    other.Open();
    // Lookup by field goes by the field object: another table's Nazev has the same name but
    // belongs to no column here.
    EXPECT_EQ(grid.FindColumn(other.FieldByName(QStringLiteral("Nazev"))), nullptr);
}

TEST_F(DBGridMXTest, LayoutWrittenIsReadBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    const QString section = QStringLiteral("fSeznam");
    auto names = [this] {
        QStringList n;
        for (int i = 0; i < grid.ColumnCount(); ++i) n << grid.Column(i)->FieldName();
        return n;
    };
    // The result counts the restored columns; nothing has been saved yet, so it is 0 here and 4
    // after the save.
    EXPECT_EQ(grid.RestoreColumnsLayoutIniMX(file, section, TColumnRestoreParams(0x3F)), 0);

    // The order becomes Id, Castka, Nazev, Mesto. The indices below follow it: 2 is Nazev, 3 is
    // Mesto and 1 is Castka.
    grid.MoveColumn(3, 1);
    grid.Column(2)->SetWidth(150);
    grid.Column(3)->SetVisible(false);
    grid.Column(1)->SetTitleSortMarker(SortMarker::Down);
    grid.Column(1)->TitleSortIndex = 1;
    grid.Column(1)->DropDownRows = 12;
    grid.SaveColumnsLayoutIni(file, section, true);
    const QStringList saved = names(); // Id, Castka, Nazev, Mesto

    // Castka returns to the end, so the indices shift again: 1 is Nazev, 2 is Mesto and 3 is
    // Castka. The changes undo the saved state, so the restore has something to bring back.
    grid.MoveColumn(1, 3);
    grid.Column(1)->SetWidth(40);
    grid.Column(2)->SetVisible(true);
    grid.Column(3)->SetTitleSortMarker(SortMarker::None);
    grid.Column(3)->TitleSortIndex = 0;
    EXPECT_EQ(grid.RestoreColumnsLayoutIniMX(file, section, TColumnRestoreParams(0x3F)), 4);
    EXPECT_EQ(names(), saved);
    EXPECT_EQ(grid.Column(2)->Width(), 150);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(2), 150);
    EXPECT_FALSE(grid.Column(3)->Visible());
    EXPECT_EQ(grid.Column(1)->TitleSortMarker(), SortMarker::Down);
    EXPECT_EQ(grid.Column(1)->TitleSortIndex, 1);
    EXPECT_EQ(grid.Column(1)->DropDownRows, 12);

    // Only the asked parts; a frozen column keeps its place and width.
    IniFile ini(file);
    // Entries may be separated by blanks or commas. Id asks for position 3 and width 999, which
    // the frozen column must ignore, yet it still takes over being hidden.
    ini.WriteString(section, QStringLiteral("DBGridMX1.Id"), QStringLiteral("3 999 0 0"));
    ini.WriteString(section, QStringLiteral("DBGridMX1.Nazev"), QStringLiteral("1,x,0,1"));
    grid.SetFrozenCols(1);
    EXPECT_EQ(grid.RestoreColumnsLayoutIniMX(file, section, crpColIndex | crpColWidths | crpColVisible), 4);
    EXPECT_EQ(grid.Column(0)->FieldName(), QStringLiteral("Id"));
    EXPECT_NE(grid.Column(0)->Width(), 999);
    EXPECT_FALSE(grid.Column(0)->Visible());
    // Castka and Nazev both at 1: the entry text decides ("001=Castka" < "001=Nazev").
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Id"), QStringLiteral("Castka"), QStringLiteral("Nazev"),
                                    QStringLiteral("Mesto")}));
    EXPECT_EQ(grid.GetFieldColumn(QStringLiteral("Nazev"))->Width(), 150); // "x" keeps the width
}

TEST_F(DBGridMXTest, ColMovingDecidesWhetherAHeaderDragMayBegin)
{
    QHeaderView *h = grid.horizontalHeader();
    const QPoint at(h->sectionViewportPosition(1) + 5, h->height() / 2);
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(h->sectionsMovable());
    // ColMoving is assigned directly, so the header is checked after another press, the moment
    // when a drag could begin.
    grid.ColMoving = false;
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(h->sectionsMovable());
}

TEST_F(DBGridMXTest, AssignCopiesTheLookOnlyFromAnotherGrid)
{
    TDBGridMX copy;
    grid.SetFlat(true);
    grid.SetRowHeight(30);
    grid.SetUseMultiTitle(true);
    copy.Assign(&grid);
    // The data source and the look are taken over, but the columns are not, so the copy has none.
    EXPECT_EQ(copy.GetDataSource(), &source);
    EXPECT_TRUE(copy.Flat());
    EXPECT_EQ(copy.RowHeight(), 30);
    EXPECT_TRUE(copy.UseMultiTitle());
    EXPECT_EQ(copy.ColumnCount(), 0);
    QObject other;
    EXPECT_THROW(copy.Assign(&other), EConvertError);
    // This height follows the font, even though the copied RowHeight is 30.
    EXPECT_EQ(copy.RowHeightMX(), QFontMetrics(copy.font()).height() + 1 + 1);
}

// The base form leaves Esc to a grid whose record is edited.
TEST_F(DBGridMXTest, FormKeepsEscForAGridInEdit)
{
    TFormMX form;
    // While browsing, Esc is left to the form but Enter stays with the grid.
    EXPECT_FALSE(form.ControlKeepsKey(&grid, Qt::Key_Escape));
    EXPECT_TRUE(form.ControlKeepsKey(&grid, Qt::Key_Return));
    t.Edit();
    EXPECT_TRUE(form.ControlKeepsKey(&grid, Qt::Key_Escape));
    t.Cancel();
}

// Amounts show in the column's display format, and the Czech titles and
// values stand whole in their columns, every column on screen.
TEST_F(DBGridMXTest, FormattedAmountsAndCzechTitlesShowWhole)
{
    grid.Column(3)->SetDisplayFormat(QStringLiteral("#,##0.00 Kč"));
    grid.Column(1)->SetTitle(QStringLiteral("Název elektrárny"));
    grid.Column(2)->SetTitle(QStringLiteral("Město"));
    // The three widths take 420 of the grid's 500 pixels, leaving 80 for Id and the grid's own
    // parts.
    grid.Column(1)->SetWidth(160);
    grid.Column(2)->SetWidth(150);
    grid.Column(3)->SetWidth(110);
    QApplication::processEvents();
    const auto shown = [this](int row, int column) { return grid.model()->index(row, column).data().toString(); };
    // The thousands are separated by a no-break space and the decimals by a comma, so 1250.5 shows
    // as 1 250,50 Kč.
    EXPECT_EQ(shown(0, 3), QStringLiteral("1\u00a0250,50 Kč"));
    EXPECT_EQ(shown(1, 3), QStringLiteral("2\u00a0501,00 Kč"));
    EXPECT_EQ(shown(2, 1), QStringLiteral("VTE Křížová"));
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Název elektrárny"));
    for (int column = 0; column < grid.ColumnCount(); ++column) EXPECT_TRUE(ColumnShownWhole(grid, column));
    // The right edge of the last column must lie inside the viewport, so no scrolling is needed to
    // see it.
    EXPECT_LE(grid.columnViewportPosition(3) + grid.columnWidth(3), grid.viewport()->width());
    SaveScreenshot(grid, "dbgrid");
}

} // namespace
