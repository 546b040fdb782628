/*
 * Exercises the marking of rows in a list: by keys, by mouse, by menu and by calls with lists of
 * hits, together with what follows from the marks. Each route changes one set of marks, which the
 * tests read through markedRows and SelCount, and the footer, the mark column and the cell colours
 * are derived from it. Record numbers count from 1, while the grid's own row indexes count from 0.
 * Steps within a test build on the marks and the current row left by the previous step, so their
 * order matters.
 */
#include "SeznFixture.h"

#include "Colors.h"
#include "MarkKeySteps.h"
#include "Screenshot.h"
#include "SysUtilsMX.h"

#include <QAction>
#include <QHeaderView>
#include <QTest>

namespace {

using SeznMarks = SeznTest;

const QString AllRowsSum = QStringLiteral("1127,75"); // 100,50 + 20 + 7,25 + 1000 + 0

TEST_F(SeznMarks, KeysMarkAndMove)
{
    make();
    EXPECT_FALSE(list->SelFieldVisible());
    // Space through the grid's own key handling.
    QTest::keyClick(list->DBGridEh1, Qt::Key_Space);
    EXPECT_EQ(markedRows(), QList<int>{1});
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_TRUE(list->SelFieldVisible());
    EXPECT_EQ(list->DBGridEh1->FindColumn(QStringLiteral("_vyber")), 0) << "the mark column comes first";
    EXPECT_EQ(list->DBGridEh1->FrozenCols(), 1);

    // Each step gives a label, the key with its modifiers, the rows marked afterwards and the
    // current row afterwards. The steps run as one sequence: Insert on row 1 marks it and goes to
    // 2, Shift+Down marks 2 and goes to 3, Shift+Up marks 3 and returns to 2. Inverting {1, 2, 3}
    // of five rows then leaves {4, 5}, with the current row unmoved.
    const MarkKeyStep steps[] = {
        {"Space unmarks", Qt::Key_Space, Qt::NoModifier, {}, 1},
        {"Insert marks and moves on", Qt::Key_Insert, Qt::NoModifier, {1}, 2},
        {"Shift+Down marks and moves down", Qt::Key_Down, Qt::ShiftModifier, {1, 2}, 3},
        {"Shift+Up marks and moves up", Qt::Key_Up, Qt::ShiftModifier, {1, 2, 3}, 2},
        {"Ctrl+Down jumps to the next marked row", Qt::Key_Down, Qt::ControlModifier, {1, 2, 3}, 3},
        {"Ctrl+Down with none below stays", Qt::Key_Down, Qt::ControlModifier, {1, 2, 3}, 3},
        {"Ctrl+Up jumps back", Qt::Key_Up, Qt::ControlModifier, {1, 2, 3}, 2},
        {"keypad * inverts", Qt::Key_Asterisk, Qt::KeypadModifier, {4, 5}, 2},
        {"keypad + marks all", Qt::Key_Plus, Qt::KeypadModifier, {1, 2, 3, 4, 5}, 2},
        {"keypad - clears", Qt::Key_Minus, Qt::KeypadModifier, {}, 2},
        {"+ of the main keyboard does not mark", Qt::Key_Plus, Qt::NoModifier, {}, 2},
    };
    // The function is called to read the marks as they are at that moment, so it must not return a
    // saved copy.
    PressMarkKeys(list->DBGridEh1, *list, [this] { return markedRows(); }, steps);
    EXPECT_FALSE(list->SelFieldVisible()) << "clearing the marks hides the mark column";
    EXPECT_EQ(list->DBGridEh1->FrozenCols(), 0);
}

TEST_F(SeznMarks, FooterFollowsTheMarks)
{
    make();
    EXPECT_EQ(footer("Castka"), AllRowsSum);
    EXPECT_EQ(footer("Pocet"), QStringLiteral("Počet: 5"));
    EXPECT_EQ(footer("Sazba"), QStringLiteral("6"));
    const int castka = list->DBGridEh1->FindColumn(QStringLiteral("Castka"));
    // Silver is the sign that the footer covers marked rows alone, so without marks the background
    // must differ from it.
    EXPECT_NE(list->DBGridEh1->FooterBackground(castka), TColorToQColor(clSilver));

    // Rows 1, 3 and 4 give 100,50 + 7,25 + 1000 = 1107,75.
    list->SetSelRecAll(tsOznacitDleVyberu_Pridat, {1, 3, 4}, true);
    EXPECT_EQ(markedRows(), (QList<int>{1, 3, 4}));
    EXPECT_EQ(footer("Castka"), QStringLiteral("1107,75"));
    EXPECT_EQ(footer("Pocet"), QStringLiteral("Počet: 3")) << "a count counts the marked rows";
    EXPECT_EQ(footer("Sazba"), QStringLiteral("5,3333")) << "an average of the marked rows";
    EXPECT_EQ(list->DBGridEh1->FooterBackground(castka), TColorToQColor(clSilver));

    // Marking a marked row changes nothing.
    goTo(1);
    // Row 1 is already marked. If it were added again the sum would grow by 100,50 to 1208,25 and
    // the count of marks to 4.
    list->SetSelRec(true, true);
    EXPECT_EQ(list->SelCount(), 3);
    EXPECT_EQ(footer("Castka"), QStringLiteral("1107,75"));

    // The footer follows single changes: 1107,75 - 100,50 = 1007,25, and adding row 2 with its 20
    // gives 1027,25.
    list->SetSelRec(false, true); // row 1 leaves
    EXPECT_EQ(footer("Castka"), QStringLiteral("1007,25"));
    goTo(2);
    list->SetSelRec(true, true);
    EXPECT_EQ(footer("Castka"), QStringLiteral("1027,25"));

    list->SetSelRecAll(tsZrusitOznaceni);
    EXPECT_EQ(footer("Castka"), AllRowsSum) << "without marks the footer covers every row again";
    EXPECT_NE(list->DBGridEh1->FooterBackground(castka), TColorToQColor(clSilver));

    // The last mark removed one by one also gives every row back.
    goTo(4);
    // A single mark on row 4 makes the sum 1000. Taking it off leaves no marks, and the footer
    // must return to all rows rather than show zero.
    list->SetSelRec(true, true);
    EXPECT_EQ(footer("Castka"), QStringLiteral("1000"));
    list->SetSelRec(false, true);
    EXPECT_EQ(footer("Castka"), AllRowsSum);
}

TEST_F(SeznMarks, MouseMarks)
{
    make();
    // The mark column is visible only while something is marked, so one row is marked up front to
    // have a cell to click on.
    list->SetSelRecAll(tsOznacitDleVyberu_Pridat, {1}, true);
    ASSERT_TRUE(list->SelFieldVisible());
    TSeznGrid *grid = list->DBGridEh1;
    // Takes the grid's row index from 0, so cellCentre(2, ...) is a point in record 3. The point
    // is in viewport coordinates, which is why the clicks go to the viewport and not to the grid.
    const auto cellCentre = [grid](int row, const char *field) {
        return grid->visualRect(grid->model()->index(row, grid->FindColumn(QString::fromLatin1(field)))).center();
    };
    // A click in the mark column toggles that row and does not move.
    goTo(1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(2, "_vyber"));
    EXPECT_EQ(markedRows(), (QList<int>{1, 3}));
    EXPECT_EQ(table().RecNo(), 1);
    // Takes the mark off row 1 and leaves 3, so the column stays visible for the steps that
    // follow.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0, "_vyber"));
    EXPECT_EQ(markedRows(), QList<int>{3});
    // Ctrl+click elsewhere makes the row current and toggles it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(3, "Nazev"));
    EXPECT_EQ(markedRows(), (QList<int>{3, 4}));
    EXPECT_EQ(table().RecNo(), 4);
    // A plain click only moves.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, "Nazev"));
    EXPECT_EQ(markedRows(), (QList<int>{3, 4}));
    EXPECT_EQ(table().RecNo(), 2);
}

TEST_F(SeznMarks, MarkColumnRefusesDirectWrites)
{
    make();
    Field *vyber = table().FieldByName(QStringLiteral("_Vyber"));
    // The table is put into the edit state first, so that the write gets as far as the mark
    // field's own refusal.
    table().Edit();
    try {
        vyber->SetAsBoolean(true);
        FAIL() << "a direct write went through";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nelze přiřazovat hodnotu \"_Vyber\" přímo. Použit SetSelRec"));
    }
    // Ends the edit begun above; the refused write must have left neither a value nor a mark.
    table().Cancel();
    EXPECT_FALSE(vyber->AsBoolean());
    EXPECT_EQ(list->SelCount(), 0);
}

TEST_F(SeznMarks, OperationsOnAClosedOrUnmarkableList)
{
    make();
    table().Close();
    // The menu item's error is shown by the exception boundary.
    ScopedScriptedDialogs dialogs;
    // The answer has to be waiting before the menu item is triggered, since the error dialog opens
    // within that call.
    dialogs->push(ScriptedAnswer::Press(0));
    list->mOznacitAktualni->trigger();
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].text, QStringLiteral("Seznam je prázdný"));
    // Clearing the marks of a closed list raises no error, unlike marking the current row.
    list->SetSelRecAll(tsZrusitOznaceni);
    EXPECT_EQ(list->SelCount(), 0);

    // A list without a definition of "_Vyber" has no marks.
    make(true, QStringLiteral("fTestSezn"), [](TTestSezn &l) {
        // Removes the definition while the list is being made, so the mark field is never created.
        // Marking by key or by call must then do nothing and raise no error.
        l.tweakDefs = [](TFieldDefsMXArray &defs) { TFieldDefsMXClass::DeleteFieldDefs(QStringLiteral("_Vyber"), defs); };
    });
    key(Qt::Key_Space);
    list->SetSelRecAll(tsOznacitVse);
    EXPECT_EQ(list->SelCount(), 0);
    EXPECT_FALSE(list->GetSelRec());
}

TEST_F(SeznMarks, HitListsByRecordNumberAndById)
{
    make();
    // Sorted by name descending the record numbers differ from the ids.
    list->Sort()->AddFiledName(QStringLiteral("Nazev"), true, -1, true);
    list->ApplySort();
    QStringList order;
    for (int r = 0; r < table().RecordCount(); ++r)
        order << table().RowValue(r, table().FieldByName(QStringLiteral("id"))).toString();
    ASSERT_EQ(order.join(','), QStringLiteral("4,3,1,2,5")); // Gama, Beta, Alfa, Ábel, --

    // The last argument tells how the numbers are read. As ids, 1 and 2 are found in records 3 and
    // 4; the next call passes true, and its 1 is the first record, id 4.
    list->SetSelRecAll(tsOznacitDleVyberu_Pridat, {1, 2}, false); // ids
    EXPECT_EQ(markedRows(), (QList<int>{3, 4}));
    list->SetSelRecAll(tsOznacitDleVyberu_Pridat, {1}, true); // record numbers
    EXPECT_EQ(markedRows(), (QList<int>{1, 3, 4}));
    // This mode replaces the marks: records 1 and 3 lose theirs, 4 keeps its own and 5 gains one.
    list->SetSelRecAll(tsOznacitDleVyberu_ZrusOzn, {4, 5}, true);
    EXPECT_EQ(markedRows(), (QList<int>{4, 5}));
    EXPECT_EQ(list->SelCount(), 2);
    EXPECT_EQ(footer("Castka"), QStringLiteral("20"));

    // The result holds ids, not record numbers: records 4 and 5 are ids 2 and 5.
    EXPECT_EQ(list->GetSelRecList(), (IntegerArray{2, 5}));
    IntegerArray accepted;
    goTo(2);
    // The condition reads the data set's current record, so the list has to step through the
    // marked rows and then return to where it was. Id 5 has a zero amount and is left out.
    list->GetSelRecList(accepted, [](DataSet &ds) { return ds.FieldByName(QStringLiteral("Castka"))->AsCurrency() > Currency(); });
    EXPECT_EQ(accepted, IntegerArray{2});
    EXPECT_EQ(table().RecNo(), 2) << "the current row stays";

    // The marks narrowed to the marked hits; unmarked hits stay unmarked.
    TZpusobVyberuCls(list).SelZpusobVyberu(zvJenOznacene, {1, 2, 3, 4}, true);
    EXPECT_EQ(markedRows(), QList<int>{4});
    EXPECT_FALSE(list->details.isEmpty());
    EXPECT_EQ(list->details.last(), 0) << "marking refreshes the detail with reason 0";
}

TEST_F(SeznMarks, CellLook)
{
    make();
    list->SetSelRecAll(tsOznacitDleVyberu_Pridat, {2}, true);
    TSeznGrid *grid = list->DBGridEh1;
    const int nazev = grid->FindColumn(QStringLiteral("Nazev"));
    // Row index 1 is record 2, the marked one. The checks use different rows so that the yellow of
    // a mark does not mix with the text colours.
    EXPECT_EQ(grid->GetCellLook(1, nazev).Background, TColorToQColor(clYellow));
    EXPECT_NE(grid->GetCellLook(0, nazev).Background, TColorToQColor(clYellow));
    EXPECT_EQ(grid->GetCellLook(2, nazev).Foreground, TColorToQColor(clGray)) << "a deleted row is grey";
    EXPECT_EQ(grid->GetCellLook(4, nazev).Foreground, TColorToQColor(clSilver)) << "\"--\" is silver";
    // Focus needs both the row and the column: goTo sets the first and SetSelectedIndex the
    // second.
    goTo(5);
    grid->SetSelectedIndex(nazev);
    EXPECT_NE(grid->GetCellLook(4, nazev).Foreground, TColorToQColor(clSilver)) << "unless it is the focused cell";
    // The view paints from the model's roles, so the colour has to arrive there as well as in
    // GetCellLook.
    EXPECT_EQ(grid->model()->data(grid->model()->index(1, nazev), Qt::BackgroundRole).value<QColor>(),
              TColorToQColor(clYellow));
}

} // namespace

namespace {

// The list as the user sees it with marks, a sort marker and the footer.
TEST_F(SeznMarks, LooksRight)
{
    make();
    list->setWindowTitle(QStringLiteral("Výrobny"));
    list->resize(760, 330);
    list->Sort()->AddFiledName(QStringLiteral("Castka"), true, -1, true);
    list->ApplySort();
    // The marker in the title is set separately here, after the sort has been applied.
    list->Sort()->SetSortMarkerTitle();
    list->SetSelRecAll(tsOznacitDleVyberu_Pridat, {1, 3, 4}, true);
    // Lets pending layout and paint events run before the image is grabbed.
    QApplication::processEvents();
    EXPECT_EQ(list->DBGridEh1->FooterRowCount(), 1);
    EXPECT_TRUE(list->DBGridEh1->horizontalHeader()->isSortIndicatorShown());
    const QImage image = list->grab().toImage();
    EXPECT_FALSE(image.isNull());
    SaveScreenshot(*list, "sezn-marks");
}

} // namespace
