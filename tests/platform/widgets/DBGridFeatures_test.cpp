/*
 * Drives a DBGrid bound through a DataSource to a small in-memory table, and checks its footer,
 * frozen columns, searches, cell editors and row detail panel. The grid and the table share the
 * current record, so a click or a search in the grid is verified through the table's RecNo, and
 * moves in the table show in the grid. The tests change the table or the columns, process pending
 * events where layout or focus has to settle, and then read back values and geometry. The fixture
 * builds the table and grid afresh for each test.
 */
#include "Calculator.h"
#include "DBComboBox.h"
#include "DBGrid.h"
#include "DBNumberEdit.h"
#include "DataSource.h"
#include "Field.h"
#include "MemTable.h"
#include "QtTestText.h"
#include "Screenshot.h"
#include "ShownWhole.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Five plants with an amount, a quantity and a kind key.
class GridFeaturesTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the grid goes before the source it shows and the
    // source before its table. Keep this order.
    MemTable t;
    DataSource source{&t};
    DBGrid grid;

    void SetUp() override
    {
        // The order of the fields matters: some tests address columns by number, with Nazev
        // expected at index 1.
        t.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
        t.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 30);
        t.GetFieldDefs().add(QStringLiteral("Castka"), ftCurrency);
        t.GetFieldDefs().add(QStringLiteral("Vykon"), ftFloat);
        t.GetFieldDefs().add(QStringLiteral("Druh"), ftWideString, 1);
        t.Open();
        const struct {
            const char *name;
            int amount;
            const char *kind;
        } rows[] = {{"Žďár", 100, "V"}, {"Brno", 250, "F"}, {"Úštěk", 50, "F"}, {"Břeclav", 0, "B"}, {"Cheb", 75, "V"}};
        int id = 0;
        for (const auto &r : rows) {
            ++id;
            // Vykon becomes 1.5, 3, 4.5, Null and 7.5; the Null in the fourth row is there for the
            // average test.
            t.AppendRecord({Variant(id), Variant(QString::fromUtf8(r.name)), Variant(Currency(r.amount)),
                            id == 4 ? Variant::null() : Variant(id * 1.5), Variant(r.kind)});
        }
        // Appending moves the current record, and the tests count on starting at row 1.
        t.First();
        grid.setObjectName(QStringLiteral("Grid"));
        grid.SetDataSource(&source);
        grid.AddDefaultColumns();
        grid.resize(420, 220);
        grid.show();
        grid.activateWindow();
        grid.setFocus();
        // Lets the show, resize and focus events take effect before a test reads geometry or sends
        // keys.
        QApplication::processEvents();
    }
    GridColumn *column(const char *name) { return grid.Column(grid.ColumnIndex(columnOf(name))); }
    // Returns null for a field that no column shows. The tests use the result of column() without
    // a check, so names have to match those defined in SetUp.
    GridColumn *columnOf(const char *name)
    {
        for (int i = 0; i < grid.ColumnCount(); ++i)
            if (grid.Column(i)->FieldName() == QLatin1String(name)) return grid.Column(i);
        return nullptr;
    }
    int indexOf(const char *name) { return grid.ColumnIndex(columnOf(name)); }
    Field *field(const char *name) { return t.FieldByName(QString::fromLatin1(name)); }
    // Each event carries the same key code, so only its text tells the characters apart. The
    // target is looked up again for each character because the first one may open an editor, which
    // then has to receive the rest.
    void type(const QString &text)
    {
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(grid.Editor() ? grid.Editor() : static_cast<QWidget *>(&grid), &press);
        }
    }
};

TEST_F(GridFeaturesTest, FooterSumsCountsAveragesAndFieldValues)
{
    column("Castka")->FooterValue = FooterValueType::Sum;
    column("Vykon")->FooterValue = FooterValueType::Avg;
    column("Nazev")->FooterValue = FooterValueType::Count;
    column("Druh")->FooterValue = FooterValueType::FieldValue;
    column("Id")->FooterValue = FooterValueType::Sum;
    grid.SetFooterRowCount(1);
    QApplication::processEvents();
    // 100 + 250 + 50 + 0 + 75 = 475, and the Ids 1 to 5 add up to 15.
    EXPECT_EQ(grid.FooterValue(indexOf("Castka")).toCurrency(), Currency(475));
    EXPECT_EQ(grid.FooterValue(indexOf("Id")).toInt(), 15);
    EXPECT_EQ(grid.FooterValue(indexOf("Nazev")).toInt(), 5);
    // The average leaves the Null value out: (1.5 + 3 + 4.5 + 7.5) / 4.
    EXPECT_DOUBLE_EQ(grid.FooterValue(indexOf("Vykon")).toDouble(), 4.125);
    // FieldValue shows the value of the current record, here the first row's kind.
    EXPECT_EQ(grid.FooterText(indexOf("Druh")), QStringLiteral("V"));
    EXPECT_EQ(grid.FooterText(indexOf("Castka")), field("Castka")->FormatValue(Variant(Currency(475)), true));
    column("Castka")->SetDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(grid.FooterText(indexOf("Castka")), QString::fromUtf8("475,00"));
    EXPECT_EQ(grid.FooterText(indexOf("Vykon")), QStringLiteral("4,125"));

    // An edit counts while the record is still being edited; the current record's value follows scrolling.
    t.Edit();
    // The first amount goes from 100 to 200, so the sum rises from 475 to 575 before the record is
    // posted.
    field("Castka")->SetAsCurrency(Currency(200));
    EXPECT_EQ(grid.FooterValue(indexOf("Castka")).toCurrency(), Currency(575));
    t.Post();
    t.Next();
    EXPECT_EQ(grid.FooterText(indexOf("Druh")), QStringLiteral("F"));
    // Removes Brno with its 250, which leaves 575 - 250 = 325.
    t.Delete();
    EXPECT_EQ(grid.FooterValue(indexOf("Castka")).toCurrency(), Currency(325));

    // A filter: only the rows shown count.
    t.SetFilter(QStringLiteral("Druh = 'V'"));
    t.SetFiltered(true);
    // Two rows of kind V remain visible: 200 for Žďár and 75 for Cheb.
    EXPECT_EQ(grid.FooterValue(indexOf("Castka")).toCurrency(), Currency(275));
    EXPECT_EQ(grid.FooterValue(indexOf("Nazev")).toInt(), 2);
    t.SetFiltered(false);

    // Computed by the owner (marked rows): the external values show, with the owner's look.
    column("Castka")->FooterExternalValue = Variant(Currency(50));
    column("Nazev")->FooterExternalValue = Variant(1);
    // From here on the footer shows FooterExternalValue in place of its own results. The Id column
    // still asks for a sum but has no external value, so its cell turns blank.
    grid.SetFooterExternalRecalc(true);
    // The handler receives the background and the finished text by reference and may change both,
    // so the count "1" becomes "Počet: 1".
    grid.OnGetFooterParams = [](GridColumn &c, QColor &background, QString &text) {
        background = QColor(192, 192, 192);
        if (c.FooterValue == FooterValueType::Count) text = QString::fromUtf8("Počet: ") + text;
    };
    EXPECT_EQ(grid.FooterText(indexOf("Castka")), QStringLiteral("50,00"));
    EXPECT_EQ(grid.FooterText(indexOf("Nazev")), QString::fromUtf8("Počet: 1"));
    EXPECT_EQ(grid.FooterBackground(indexOf("Nazev")), QColor(192, 192, 192));
    EXPECT_EQ(grid.FooterText(indexOf("Id")), QString()); // no external value given
}

TEST_F(GridFeaturesTest, FooterSitsUnderTheRowsAndTheLastRowScrollsAboveIt)
{
    column("Castka")->FooterValue = FooterValueType::Sum;
    grid.SetFooterRowCount(1);
    // Forty more rows do not fit into a grid 220 pixels high, so the last one can be reached only
    // by scrolling.
    for (int i = 0; i < 40; ++i) t.AppendRecord({Variant(100 + i), Variant("x"), Variant(Currency(1)), Variant(1.0)});
    QApplication::processEvents();
    QWidget *footer = grid.FooterWidget();
    ASSERT_TRUE(footer && footer->isVisible());
    const QRect vp = grid.viewport()->geometry();
    // QRect::bottom() is the last pixel row inside the rectangle, so a footer directly below
    // starts one pixel further down.
    EXPECT_EQ(footer->geometry().top(), vp.bottom() + 1);
    EXPECT_GT(footer->height(), 10);
    // The lower limit is the top of the horizontal scroll bar when there is one, otherwise the
    // height of the grid.
    EXPECT_LE(footer->geometry().bottom(), grid.horizontalScrollBar()->isVisible()
                                               ? grid.horizontalScrollBar()->geometry().top()
                                               : grid.height());
    t.Last();
    QApplication::processEvents();
    const QRect last = grid.visualRect(grid.currentIndex());
    // visualRect is in viewport coordinates, and the viewport ends above the footer, so this shows
    // that the footer does not cover the last row.
    EXPECT_LE(last.bottom(), grid.viewport()->height());
    grid.SetFooterRowCount(0);
    QApplication::processEvents();
    // The footer is hidden and not destroyed, which is why the pointer taken earlier can still be
    // used.
    EXPECT_FALSE(footer->isVisible());
}

TEST_F(GridFeaturesTest, FrozenColumnsStayWhenTheGridScrollsSideways)
{
    // Five columns of 150 pixels make 750, wider than the 420 pixel grid, so there is something to
    // scroll. Two of them frozen give the width of 300 checked below.
    for (int i = 0; i < grid.ColumnCount(); ++i) grid.Column(i)->SetWidth(150);
    grid.SetFrozenCols(2);
    QApplication::processEvents();
    QTableView *frozen = grid.FrozenView();
    ASSERT_TRUE(frozen && frozen->isVisible());
    // The frozen part is a second table view laid over the left edge of the grid; it shows the
    // first two columns and hides those that scroll.
    EXPECT_FALSE(frozen->isColumnHidden(0));
    EXPECT_FALSE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));
    EXPECT_EQ(frozen->width(), 300);
    EXPECT_EQ(frozen->geometry().left(), grid.viewport()->geometry().left());

    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_LT(grid.horizontalHeader()->sectionViewportPosition(0), 0); // scrolled away under the frozen view
    EXPECT_EQ(frozen->columnViewportPosition(0), 0);                  // still shown
    EXPECT_EQ(frozen->model()->index(0, 1).data().toString(), QString::fromUtf8("Žďár"));

    // A click on a frozen cell moves the record; the rows scroll together.
    const QRect cell = frozen->visualRect(frozen->model()->index(2, 1));
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, cell.center());
    // Model rows count from 0 and RecNo from 1, so clicking row 2 makes record 3 current.
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_EQ(grid.SelectedIndex(), 1);
    EXPECT_EQ(frozen->verticalScrollBar()->value(), grid.verticalScrollBar()->value());

    // Moving to a scrolled column never leaves it under the frozen part.
    grid.SetSelectedIndex(2);
    QApplication::processEvents();
    // The left edge of the current cell must lie at or beyond the 300 pixels taken by the frozen
    // columns.
    EXPECT_GE(grid.visualRect(grid.currentIndex()).left(), 300);
}

TEST_F(GridFeaturesTest, IncrementalSearchInAGridThatCannotBeEdited)
{
    grid.SetOptions(grid.Options() | dgIncSearch);
    // With a read-only table, typed characters go to the search; the end of the test shows that
    // they open the editor once the table can be written.
    t.SetReadOnly(true);
    grid.SetSelectedIndex(indexOf("Nazev"));
    type(QStringLiteral("b"));
    EXPECT_EQ(t.RecNo(), 2); // Brno
    EXPECT_TRUE(grid.IncrementalSearching());
    type(QString::fromUtf8("ř"));
    // The search ignores case but tells ř from r: "bř" passes over Brno and moves on to Břeclav in
    // row 4.
    EXPECT_EQ(field("Nazev")->AsString(), QString::fromUtf8("Břeclav"));
    EXPECT_EQ(grid.IncrementalSearchText(), QString::fromUtf8("bř"));
    type(QStringLiteral("x")); // no row goes on like that: the search stays
    EXPECT_EQ(grid.IncrementalSearchText(), QString::fromUtf8("bř"));
    EXPECT_EQ(t.RecNo(), 4);
    QTest::keyClick(&grid, Qt::Key_Backspace);
    // Backspace takes back one letter and the search goes on with what is left.
    EXPECT_EQ(grid.IncrementalSearchText(), QStringLiteral("b"));
    // Esc ends the search first; then it is the form's again.
    EXPECT_TRUE(grid.KeepsKey(Qt::Key_Return));
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_FALSE(grid.IncrementalSearching());
    // From the current row on, then from the top.
    type(QStringLiteral("c"));
    EXPECT_EQ(field("Nazev")->AsString(), QStringLiteral("Cheb"));
    // Moving with an arrow key ends the search as well.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_FALSE(grid.IncrementalSearching());

    // An editable grid edits what is typed.
    t.SetReadOnly(false);
    t.First();
    type(QStringLiteral("Z"));
    // The dgIncSearch option is still set here; being able to edit takes precedence over it.
    EXPECT_FALSE(grid.IncrementalSearching());
    EXPECT_TRUE(grid.EditorVisible());
}

TEST_F(GridFeaturesTest, LocateTextFromTheFirstOrAfterTheCurrentRow)
{
    const int nazev = indexOf("Nazev");
    auto contains = [](const char *what) {
        // The matcher holds its own QString copy of the wanted text, so it does not depend on the
        // pointer passed in.
        return [w = QString::fromUtf8(what)](const QString &cell) { return cell.contains(w, Qt::CaseInsensitive); };
    };
    // With false the search starts at the first row and includes it; with true it starts after the
    // current row, which is how the next call gets from Žďár to Brno.
    EXPECT_TRUE(grid.LocateText(nazev, false, contains("r")));
    EXPECT_EQ(t.RecNo(), 1); // Žďár
    EXPECT_TRUE(grid.LocateText(nazev, true, contains("r")));
    EXPECT_EQ(t.RecNo(), 2); // Brno
    EXPECT_FALSE(grid.LocateText(nazev, true, contains("xyz")));
    // A search without a hit leaves the current record where it was.
    EXPECT_EQ(t.RecNo(), 2);
    t.Last();
    // Earlier rows do contain an r, but the search does not wrap round from the last row to the
    // top.
    EXPECT_FALSE(grid.LocateText(nazev, true, contains("r")));
    EXPECT_EQ(t.RecNo(), 5);
    grid.SetOptions(grid.Options() | dgRowSelect);
    grid.SetSelectedIndex(3);
    // When whole rows are selected, the search uses column 0 even though column 3 was selected.
    EXPECT_EQ(grid.SearchColumn(), 0);
}

TEST_F(GridFeaturesTest, PickListsShowTheirLinesAndWriteKeys)
{
    GridColumn *druh = column("Druh");
    druh->PickList = QStringList{QString::fromUtf8("Fotovoltaická"), QString::fromUtf8("Vodní"), QStringLiteral("Bio")};
    // The two lists are paired by position: the stored key V is at index 1, so the cell shows the
    // second line, Vodní.
    druh->KeyList = QStringList{QStringLiteral("F"), QStringLiteral("V"), QStringLiteral("B")};
    EXPECT_EQ(grid.model()->index(0, indexOf("Druh")).data().toString(), QString::fromUtf8("Vodní"));
    grid.SetSelectedIndex(indexOf("Druh"));
    grid.ShowEditor();
    auto *combo = dynamic_cast<DBComboBox *>(grid.Editor());
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("Vodní"));
    // A space offered through FormChar opens the list of the active editor.
    EXPECT_TRUE(grid.FormChar(u' '));
    EXPECT_TRUE(combo->PopupOpen());
    combo->hidePopup();
    combo->setCurrentIndex(2);
    // Setting the index from code does not emit activated, so the signal is sent by hand to stand
    // for a choice made by the user.
    emit combo->activated(2);
    grid.HideEditor(); // dropping the editor does not write
    EXPECT_EQ(field("Druh")->AsString(), QStringLiteral("V"));
    grid.ShowEditor();
    // The previous editor was dropped, so the pointer has to be fetched again.
    combo = dynamic_cast<DBComboBox *>(grid.Editor());
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    QTest::keyClick(combo, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(field("Druh")->AsString(), QStringLiteral("B"));
}

TEST_F(GridFeaturesTest, NumericCellsEditWithTheCalculator)
{
    grid.SetSelectedIndex(indexOf("Vykon"));
    // FormChar reports whether the grid used the character; without an open editor it declines.
    EXPECT_FALSE(grid.FormChar(u'K')); // no editor open
    grid.ShowEditor();
    auto *number = dynamic_cast<DBNumberEdit *>(grid.Editor());
    ASSERT_TRUE(number);
    number->selectAll();
    // Replaces the selected text. The blank between the thousands is accepted here and is gone
    // from the calculator's display below.
    type(QStringLiteral("1 234,5"));
    // The letter opens the calculator, which starts with the number being edited.
    EXPECT_TRUE(grid.FormChar(u'k'));
    ASSERT_TRUE(number->CalculatorVisible());
    EXPECT_EQ(number->GetCalculator()->DisplayText(), QStringLiteral("1234,5"));
    // 1234,5 + 1 = 1235,5; OK puts the result into the editor, and the field receives it with the
    // Return key below.
    for (const char *k : {"+", "1", "OK"}) number->GetCalculator()->Press(QString::fromLatin1(k));
    EXPECT_EQ(number->text(), QStringLiteral("1235,5"));
    QTest::keyClick(number, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(field("Vykon")->AsFloat(), 1235.5);
}

// Scrolled to its right end, the grid still shows its frozen Czech titles
// whole, the last column at the right edge, the amounts in their format and
// the footer's count and sum under the rows.
TEST_F(GridFeaturesTest, ScrolledGridShowsFrozenTitlesFooterAndAmountsWhole)
{
    column("Nazev")->SetTitle(QString::fromUtf8("Název výrobny"));
    column("Castka")->SetTitle(QString::fromUtf8("Částka"));
    column("Castka")->FooterValue = FooterValueType::Sum;
    column("Castka")->SetDisplayFormat(QString::fromUtf8("#,##0.00 Kč"));
    column("Nazev")->FooterValue = FooterValueType::Count;
    column("Nazev")->SetWidth(140);
    column("Castka")->SetWidth(120);
    grid.SetFooterRowCount(1);
    grid.SetFooterColor(QColor(0xD8, 0xE4, 0xF8));
    grid.SetFrozenCols(2);
    // Narrower than the columns together, so scrolling to the maximum really moves them.
    grid.resize(380, 220);
    QApplication::processEvents();
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QApplication::processEvents();

    QTableView *frozen = grid.FrozenView();
    ASSERT_TRUE(frozen && frozen->isVisible());
    EXPECT_EQ(frozen->model()->headerData(indexOf("Nazev"), Qt::Horizontal).toString(), QString::fromUtf8("Název výrobny"));
    EXPECT_TRUE(ColumnShownWhole(*frozen, indexOf("Id")));
    EXPECT_TRUE(ColumnShownWhole(*frozen, indexOf("Nazev")));
    const int last = grid.ColumnCount() - 1;
    // At the end of the scroll range the last column must finish exactly at the right edge,
    // neither cut off nor followed by a gap.
    EXPECT_EQ(grid.columnViewportPosition(last) + grid.columnWidth(last), grid.viewport()->width());
    EXPECT_TRUE(ColumnShownWhole(grid, last));

    // Row 1 is Brno with 250; the cells and the footer use the same display format.
    EXPECT_EQ(grid.model()->index(1, indexOf("Castka")).data().toString(), QString::fromUtf8("250,00 Kč"));
    EXPECT_TRUE(ColumnShownWhole(grid, indexOf("Castka")));
    EXPECT_EQ(grid.FooterText(indexOf("Castka")), QString::fromUtf8("475,00 Kč"));
    EXPECT_EQ(grid.FooterText(indexOf("Nazev")), QStringLiteral("5"));
    ASSERT_TRUE(grid.FooterWidget());
    EXPECT_TRUE(InsideWindow(*grid.FooterWidget()));
    SaveScreenshot(grid, "grid_footer_frozen");
}

} // namespace

// Rows of kind "F" have a detail panel: it follows the current row, grows
// that row only, stays above the frozen columns and goes when switched off.
TEST_F(GridFeaturesTest, RowDetailPanelGrowsTheCurrentRowThatHasOne)
{
    // One frozen column, so that the row heights of the frozen view can be compared as well.
    grid.SetFrozenCols(1);
    // The panel has no parent and stays in the test's hands: it is detached from the grid before
    // the delete at the end.
    auto *panel = new QWidget;
    // Records each row for which the grid announces the panel.
    std::vector<int> shownUnder;
    // Rows count from 0 here, so Brno and Úštěk, rows 1 and 2, have a detail.
    grid.OnRowHasDetail = [this](int row) { return grid.RowValue(row, QStringLiteral("Druh")).toString() == "F"; };
    grid.OnRowDetailPanelShow = [&shownUnder](int row) { shownUnder.push_back(row); };
    grid.SetRowDetailPanel(panel, 60);
    QApplication::processEvents();
    const int base = grid.verticalHeader()->defaultSectionSize();
    const auto heights = [this] {
        std::vector<int> h;
        for (int r = 0; r < 5; ++r) h.push_back(grid.rowHeight(r));
        return h;
    };
    const std::vector<int> plain(5, base);
    // The current row is 0, of kind V, so there is no detail row and the heights are unchanged.
    EXPECT_EQ(grid.RowDetailRow(), -1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(heights(), plain);

    struct Step {
        int row;
        int detailRow;
    };
    // Goes through two rows with a detail, then row 3 of kind B, where the panel must vanish, and
    // back to row 1, where it must return.
    for (const Step step : {Step{1, 1}, Step{2, 2}, Step{3, -1}, Step{1, 1}}) {
        t.SetRecNo(step.row + 1);
        QApplication::processEvents();
        // Adds the row to failure messages, since the same checks run for each step.
        SCOPED_TRACE(step.row);
        EXPECT_EQ(grid.RowDetailRow(), step.detailRow);
        EXPECT_EQ(panel->isVisible(), step.detailRow >= 0);
        std::vector<int> expected = plain;
        if (step.detailRow >= 0) {
            // Only the current row grows, by the 60 pixels given to the panel; the others keep the
            // base height.
            expected[step.detailRow] = base + 60;
            const QRect vp = grid.viewport()->geometry();
            // The panel starts below the row's normal height and spans the whole viewport, frozen
            // column included. The viewport's offset is added because the geometry is in the
            // grid's coordinates.
            EXPECT_EQ(panel->geometry(),
                      QRect(vp.left(), vp.top() + grid.rowViewportPosition(step.detailRow) + base, vp.width(), 60));
            // The frozen view has to grow the same row, or its rows would no longer line up with
            // the grid's.
            EXPECT_EQ(grid.FrozenView()->rowHeight(step.detailRow), base + 60);
        }
        EXPECT_EQ(heights(), expected);
    }
    // Row 3 is missing because nothing was shown there, and row 1 appears twice because the panel
    // came back to it.
    EXPECT_EQ(shownUnder, (std::vector<int>{1, 2, 1}));

    // A row that gains the flag gets its panel at once.
    t.SetRecNo(4);
    t.Edit();
    // Record 4 is row 3, which had kind B and no panel until now.
    field("Druh")->SetAsString(QStringLiteral("F"));
    t.Post();
    QApplication::processEvents();
    EXPECT_EQ(grid.RowDetailRow(), 3);

    grid.SetRowDetailPanel(nullptr);
    QApplication::processEvents();
    // Detaching the panel hides it and returns the row to its base height.
    EXPECT_EQ(grid.RowDetailRow(), -1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(heights(), plain);
    delete panel;
}
