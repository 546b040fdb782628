// Detail collections of the edit form: loading, soft deletion, the footer
// over rows not struck out, and the phased write inside the master's save.

#include "EditFormFixture.h"


#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace editform;

namespace {

// Drives the lines of a document in an edit form: they are loaded into mdPol, changed there and
// shown in gridPol, and reach the table DoklPol only through the master's DataSave. Stored
// documents must first be switched to edit mode, while a form opened with -1 takes lines at once.
// Deleting, editing and reading fields work on the current row, so tests place the cursor with
// locate before them. Results are checked both in memory and by SQL.
class Detail : public EditFormDb {
protected:
    static bool locate(TfDokladEdit &f, const char *text)
    {
        return f.mdPol.Locate(qs("Text"), Variant(qs(text)));
    }
    // Leaves the cursor on the new row, which lets a caller delete it straight away. The form must
    // accept changes, as Append raises otherwise.
    static void addLine(TfDokladEdit &f, const char *text, int castka)
    {
        f.mdPol.Append();
        f.mdPol.FieldByName(qs("Text"))->SetValue(Variant(qs(text)));
        f.mdPol.FieldByName(qs("Castka"))->SetValue(Variant(Currency(castka)));
        f.mdPol.Post();
    }
    // Gives nullptr when the grid has no column for the field, so callers check the result before
    // using it.
    static GridColumn *column(DBGrid &grid, const char *field)
    {
        for (int i = 0; i < grid.ColumnCount(); ++i)
            if (grid.Column(i)->FieldName() == qs(field)) return grid.Column(i);
        return nullptr;
    }
};

} // namespace

TEST_F(Detail, RowsAddedEditedAndDeletedAreWrittenWithTheMaster)
{
    const int id = storedDoc(qs("D-1"), {qs("a"), qs("b"), qs("c")});
    auto f = open(id);
    ASSERT_EQ(f->mdPol.RecordCount(), 3);
    // The text after << is only printed when the check fails; it is not compared with the
    // exception's message.
    EXPECT_THROW(f->mdPol.Append(), EErrorMX) << "Záznam není v režimu oprav. Stiskněte tl. Opravit";
    ASSERT_TRUE(locate(*f, "a"));
    EXPECT_THROW(f->mdPol.Delete(), EErrorMX);

    f->SetEditMode(true);
    if (f->gridPol->ColumnCount() == 0) f->gridPol->AddDefaultColumns();
    f->gridPol->SetFooterRowCount(1);
    GridColumn *castka = column(*f->gridPol, "Castka");
    ASSERT_NE(castka, nullptr);
    castka->FooterValue = FooterValueType::Sum;
    GridColumn *text = column(*f->gridPol, "Text");
    text->FooterValue = FooterValueType::Count;

    // A stored row is struck out, stays visible and leaves the footer.
    ASSERT_TRUE(locate(*f, "b"));
    // For a stored row the EAbort is the normal outcome: the row is marked in _del and the abort
    // keeps it in the set. Code that deletes rows has to expect it.
    EXPECT_THROW(f->mdPol.Delete(), EAbort) << "the row stays, struck out";
    EXPECT_EQ(f->mdPol.RecordCount(), 3);
    EXPECT_TRUE(f->mdPol.FieldByName(qs("_del"))->AsBoolean());
    EXPECT_TRUE(f->DataChanged());
    const GridCellLook look = f->gridPol->GetCellLook(f->mdPol.CurrentRow(), f->gridPol->ColumnIndex(text));
    EXPECT_TRUE(look.Font.strikeOut());
    // Each stored line has the amount 10, so without the struck-out "b" the sum is 20 and the
    // count below is 2.
    EXPECT_EQ(f->gridPol->FooterValue(f->gridPol->ColumnIndex(castka)).toCurrency(), Currency(20));
    EXPECT_EQ(f->gridPol->FooterValue(f->gridPol->ColumnIndex(text)).toInt(), 2);
    EXPECT_THROW(f->mdPol.Edit(), EAbort) << "a struck-out row cannot be edited";

    // A row never stored goes at once.
    addLine(*f, "e", 5);
    EXPECT_EQ(f->mdPol.RecordCount(), 4);
    // The cursor is still on "e". The row has no stored counterpart to remove later, so there is
    // no mark and no EAbort.
    f->mdPol.Delete();
    EXPECT_EQ(f->mdPol.RecordCount(), 3);

    ASSERT_TRUE(locate(*f, "a"));
    f->mdPol.Edit();
    f->mdPol.FieldByName(qs("Text"))->SetValue(Variant(qs("a2")));
    f->mdPol.Post();
    addLine(*f, "d", 7);

    // Up to here all changes are in memory only; the table still has its three original lines.
    EXPECT_EQ(rows(qs("SELECT Text FROM DoklPol ORDER BY Id")), (QStringList{qs("a"), qs("b"), qs("c")}));
    ASSERT_TRUE(f->DataSave(true, true));
    // One save carries out all three kinds of change: "a" is updated in place, "b" is deleted and
    // "d" is inserted, while the untouched "c" stays.
    EXPECT_EQ(rows(Format("SELECT Text, Castka FROM DoklPol WHERE IdDokl = %d ORDER BY Id", {id})),
              (QStringList{qs("a2|10"), qs("c|10"), qs("d|7")}));
    // The struck-out row has left the memory set too: four rows less "b" makes three.
    EXPECT_EQ(f->mdPol.RecordCount(), 3);
}

TEST_F(Detail, LinesOfANewMasterCarryItsIdOnlyAfterASuccessfulSave)
{
    auto f = open(-1, {faefNeptatSeNaCiselnouRadu});
    type(*f, "Cislo", Variant(qs("N-1")));
    addLine(*f, "x", 1);
    addLine(*f, "y", 2);
    // Raises during the save, which must then leave no line in the table and no new master id in
    // the lines held in memory.
    f->afterSave = [] { throw EErrorMX(qs("Disk je plný.")); };
    EXPECT_THROW(f->DataSave(true, false), EErrorMX);
    EXPECT_EQ(rows(qs("SELECT Text FROM DoklPol")), QStringList{});
    for (int row = 0; row < f->mdPol.RecordCount(); ++row)
        EXPECT_EQ(f->mdPol.RowValue(row, f->mdPol.FieldByName(qs("IdDokl"))).toInt(), -1);

    // The same form is saved again without entering anything anew, which works only if the failed
    // attempt left its lines intact.
    f->afterSave = nullptr;
    ASSERT_TRUE(f->DataSave(true, false));
    EXPECT_EQ(rows(Format("SELECT Text FROM DoklPol WHERE IdDokl = %d ORDER BY Id", {f->ID()})),
              (QStringList{qs("x"), qs("y")}));
}

TEST_F(Detail, ReloadKeepsTheCursorRow)
{
    const int id = storedDoc(qs("D-1"), {qs("a"), qs("b"), qs("c"), qs("d")});
    auto f = open(id);
    // Record numbers start at 1, so 3 is the line "c".
    f->mdPol.SetRecNo(3);
    // Loads the lines from the table again; the cursor has to return to its row instead of the
    // first one.
    f->Details().GetDetail(0).TableToMD(id);
    EXPECT_EQ(f->mdPol.RecNo(), 3);
    EXPECT_EQ(f->mdPol.FieldByName(qs("Text"))->AsString(), qs("c"));
}

TEST_F(Detail, SelectOfTheLines)
{
    auto f = open(-1, {faefNeptatSeNaCiselnouRadu});
    // The id is only put into the text, so no document 12 has to exist. The comparison is exact,
    // down to the double space and the lower-case "order by".
    EXPECT_EQ(f->Details().GetDetail(0).GetSqlSelect(12),
              qs("SELECT DoklPol.* FROM DoklPol  WHERE DoklPol.IdDokl = 12 order by DoklPol.id"));
    EXPECT_EQ(f->Details().GetDetail(0).GetLayoutSection(), qs("Detail_Edit_TDoklad_gridPol"));
}

TEST_F(Detail, AProgressWindowFromAHundredRowsOnAndItsCancelAbortsTheSave)
{
    QStringList lines;
    for (int i = 0; i < 99; ++i) lines << QString::number(i);
    const int small = storedDoc(qs("D-99"), lines);
    // Appends a hundredth line to the same list, after the 99-line document has been stored.
    const int big = storedDoc(qs("D-100"), lines << qs("99"));

    // Has to exist before the forms are opened, since loading already reports progress.
    ProgressProbe probe;
    auto f = open(small);
    EXPECT_EQ(probe.maxima, QList<int>{});
    auto g = open(big);
    EXPECT_EQ(probe.maxima, QList<int>{100}); // one step a row while loading
    EXPECT_EQ(probe.steps, 100);

    // Saving weighs 13 a row; a cancel half-way leaves the database as it was.
    g->SetEditMode(true);
    ASSERT_TRUE(locate(*g, "5"));
    g->mdPol.Edit();
    g->mdPol.FieldByName(qs("Text"))->SetValue(Variant(qs("pět")));
    g->mdPol.Post();
    // Loading has counted 100 steps already; the cancel position is meant for the save alone.
    probe.steps = 0;
    // Half of the save's total: 100 rows at 13 each make 1300.
    probe.cancelAt = 650;
    EXPECT_THROW(g->DataSave(true, true), EAbort);
    EXPECT_EQ(probe.maxima.last(), 1300);
    EXPECT_EQ(rows(qs("SELECT Count(*) FROM DoklPol WHERE Text = 'pět'")), QStringList{qs("0")});
}

TEST_F(Detail, EnterInALineMovesOnOrDropsTheListOfAnEmptyPickListCell)
{
    const int id = storedDoc(qs("D-1"), {qs("a")});
    auto f = open(id);
    DBGrid &grid = *f->gridPol;
    if (grid.ColumnCount() == 0) grid.AddDefaultColumns();
    GridColumn *text = column(grid, "Text");
    GridColumn *castka = column(grid, "Castka");
    ASSERT_TRUE(text && castka);
    f->SetEditMode(true);
    grid.SetOptions(grid.Options() | dgAlwaysShowEditor);
    f->show();
    grid.setFocus();

    // A typed cell: the value is kept and the cursor goes to the next column.
    grid.SetSelectedIndex(text->Index());
    grid.ShowEditor();
    auto *line = qobject_cast<QLineEdit *>(grid.Editor());
    ASSERT_NE(line, nullptr);
    line->setText(qs("b"));
    // QLineEdit::setText clears the modified flag, so it is set by hand to make the text count as
    // typed.
    line->setModified(true);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(grid.SelectedColumn(), castka);
    // Posts the edit still open in the row, so the field below shows the kept value.
    f->mdPol.CheckBrowseMode();
    EXPECT_EQ(f->mdPol.FieldByName(qs("Text"))->AsString(), qs("b"));

    // An empty cell with a pick list opens the list and stays.
    text->PickList = {qs("x"), qs("y")};
    f->mdPol.Edit();
    f->mdPol.FieldByName(qs("Text"))->Clear();
    grid.SetSelectedIndex(text->Index());
    // The editor is closed and opened again so that it is built with the new pick list: a combo
    // box now, not a line edit.
    grid.HideEditor();
    grid.ShowEditor();
    auto *combo = qobject_cast<QComboBox *>(grid.Editor());
    ASSERT_NE(combo, nullptr);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(grid.SelectedColumn(), text);
    EXPECT_TRUE(combo->view()->isVisible());
    combo->hidePopup();
}

TEST_F(Detail, EnterInAnEmptyCellWithOneButtonPressesIt)
{
    const int id = storedDoc(qs("D-1"), {qs("a")});
    auto f = open(id);
    DBGrid &grid = *f->gridPol;
    if (grid.ColumnCount() == 0) grid.AddDefaultColumns();
    GridColumn *text = column(grid, "Text");
    GridColumn *castka = column(grid, "Castka");
    ASSERT_TRUE(text && castka);
    int pressed = 0;
    QString choice;    // what the button's list gives, empty: the user cancelled
    // The handler reports a cancelled choice by setting handled to false. On a choice it leaves
    // the flag alone and writes the field itself.
    text->EditButtons.push_back({EditButtonStyle::Ellipsis, [&](bool &handled) {
                                     ++pressed;
                                     if (choice.isEmpty()) {
                                         handled = false;
                                         return;
                                     }
                                     f->mdPol.Edit();
                                     f->mdPol.FieldByName(qs("Text"))->SetAsString(choice);
                                 }});
    f->SetEditMode(true);
    grid.SetOptions(grid.Options() | dgAlwaysShowEditor);
    f->show();
    grid.setFocus();
    f->mdPol.Edit();
    f->mdPol.FieldByName(qs("Text"))->Clear();

    struct Case {
        const char *name;
        const char *typed;
        const char *choice;
        int pressed;
        bool movesOn;
    };
    // The cases share one row and their order matters: the cancelled one leaves the cell empty for
    // the next, which fills in "z", and the last types "b" over it.
    for (const Case &c : {Case{"cancelled: the cursor stays", "", "", 1, false},
                          Case{"chosen: the cursor moves on", "", "z", 1, true},
                          Case{"a typed cell does not press it", "b", "", 0, true}}) {
        SCOPED_TRACE(c.name);
        pressed = 0;
        choice = qs(c.choice);
        grid.SetSelectedIndex(text->Index());
        grid.HideEditor();
        grid.ShowEditor();
        auto *line = qobject_cast<QLineEdit *>(grid.Editor());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->actions().size(), 1) << "the button is in the cell editor";
        line->setText(qs(c.typed));
        // Only typed text counts as a change; in the first two cases the editor stays unmodified
        // and empty, which is when Enter presses the button.
        line->setModified(*c.typed != 0);
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(grid.SelectedColumn(), c.movesOn ? castka : text);
        if (*c.choice) {
            EXPECT_EQ(f->mdPol.FieldByName(qs("Text"))->AsString(), qs(c.choice));
        }
    }
    f->mdPol.CheckBrowseMode();
    // The typed "b" has replaced the "z" that the button wrote in the case before.
    EXPECT_EQ(f->mdPol.FieldByName(qs("Text"))->AsString(), qs("b"));
}
