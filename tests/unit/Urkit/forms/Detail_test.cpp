// Detail collections of the edit form: loading, soft deletion, the footer
// over rows not struck out, and the phased write inside the master's save.

#include "EditFormFixture.h"

using namespace editform;

namespace {

// The helpers work on the form's own line table, so the rules of the edit form apply to them as
// well: outside the edit mode addLine would throw.
class Detail : public EditFormDb {
protected:
    static bool locate(TfDokladEdit &f, const char *text)
    {
        // Besides telling whether the line exists, this moves the cursor to it; the Delete or Edit
        // that follows acts on that row.
        return f.mdPol.Locate(qs("Text"), Variant(qs(text)));
    }
    static void addLine(TfDokladEdit &f, const char *text, int castka)
    {
        f.mdPol.Append();
        f.mdPol.FieldByName(qs("Text"))->SetValue(Variant(qs(text)));
        f.mdPol.FieldByName(qs("Castka"))->SetValue(Variant(Currency(castka)));
        f.mdPol.Post();
    }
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
    EXPECT_THROW(f->mdPol.Append(), EErrorMX) << "Záznam není v režimu oprav. Stiskněte tl. Opravit";
    ASSERT_TRUE(locate(*f, "a"));
    // Deletion, like appending, is refused until the edit mode is on.
    EXPECT_THROW(f->mdPol.Delete(), EErrorMX);

    f->SetEditMode(true);
    // Columns are added only to an empty grid, so that none appears twice. The footer needs both
    // columns to exist.
    if (f->gridPol->ColumnCount() == 0) f->gridPol->AddDefaultColumns();
    f->gridPol->SetFooterRowCount(1);
    GridColumn *castka = column(*f->gridPol, "Castka");
    ASSERT_NE(castka, nullptr);
    castka->FooterValue = FooterValueType::Sum;
    GridColumn *text = column(*f->gridPol, "Text");
    text->FooterValue = FooterValueType::Count;

    // A stored row is struck out, stays visible and leaves the footer.
    ASSERT_TRUE(locate(*f, "b"));
    // The abort is how the row is kept: the line is marked in _del first, then the exception stops
    // the table from removing it.
    EXPECT_THROW(f->mdPol.Delete(), EAbort) << "the row stays, struck out";
    EXPECT_EQ(f->mdPol.RecordCount(), 3);
    EXPECT_TRUE(f->mdPol.FieldByName(qs("_del"))->AsBoolean());
    EXPECT_TRUE(f->DataChanged());
    const GridCellLook look = f->gridPol->GetCellLook(f->mdPol.CurrentRow(), f->gridPol->ColumnIndex(text));
    EXPECT_TRUE(look.Font.strikeOut());
    // The stored lines are 10 each. With b struck out the sum falls from 30 to 20 and the count
    // from 3 to 2, though the table still has three rows.
    EXPECT_EQ(f->gridPol->FooterValue(f->gridPol->ColumnIndex(castka)).toCurrency(), Currency(20));
    EXPECT_EQ(f->gridPol->FooterValue(f->gridPol->ColumnIndex(text)).toInt(), 2);
    EXPECT_THROW(f->mdPol.Edit(), EAbort) << "a struck-out row cannot be edited";

    // A row never stored goes at once.
    addLine(*f, "e", 5);
    EXPECT_EQ(f->mdPol.RecordCount(), 4);
    // No exception this time: the line e has no stored row to be deleted at the save, so it can
    // leave the table at once.
    f->mdPol.Delete();
    EXPECT_EQ(f->mdPol.RecordCount(), 3);

    ASSERT_TRUE(locate(*f, "a"));
    f->mdPol.Edit();
    f->mdPol.FieldByName(qs("Text"))->SetValue(Variant(qs("a2")));
    f->mdPol.Post();
    addLine(*f, "d", 7);

    // Edits, deletions and new lines live in memory until the save; the database still has the
    // three original texts.
    EXPECT_EQ(rows(qs("SELECT Text FROM DoklPol ORDER BY Id")), (QStringList{qs("a"), qs("b"), qs("c")}));
    ASSERT_TRUE(f->DataSave(true, true));
    // One save carries an update, a deletion and an insert. The changed line keeps its Id and so
    // stays first, while d gets a higher one and comes last.
    EXPECT_EQ(rows(Format("SELECT Text, Castka FROM DoklPol WHERE IdDokl = %d ORDER BY Id", {id})),
              (QStringList{qs("a2|10"), qs("c|10"), qs("d|7")}));
    // The struck-out line leaves the table once its deletion is stored: a2, c and d remain.
    EXPECT_EQ(f->mdPol.RecordCount(), 3);
}

TEST_F(Detail, LinesOfANewMasterCarryItsIdOnlyAfterASuccessfulSave)
{
    auto f = open(-1, {faefNeptatSeNaCiselnouRadu});
    type(*f, "Cislo", Variant(qs("N-1")));
    addLine(*f, "x", 1);
    addLine(*f, "y", 2);
    // The failure comes late in the save, so whatever was written before it has to be undone in
    // the database and in memory.
    f->afterSave = [] { throw EErrorMX(qs("Disk je plný.")); };
    EXPECT_THROW(f->DataSave(true, false), EErrorMX);
    EXPECT_EQ(rows(qs("SELECT Text FROM DoklPol")), QStringList{});
    // The lines must go back to the master Id -1. If they kept the Id from the failed attempt,
    // they would point to a document that was never stored.
    for (int row = 0; row < f->mdPol.RecordCount(); ++row)
        EXPECT_EQ(f->mdPol.RowValue(row, f->mdPol.FieldByName(qs("IdDokl"))).toInt(), -1);

    // The same form is saved again without retyping anything, which shows that the failed attempt
    // left it usable.
    f->afterSave = nullptr;
    ASSERT_TRUE(f->DataSave(true, false));
    EXPECT_EQ(rows(Format("SELECT Text FROM DoklPol WHERE IdDokl = %d ORDER BY Id", {f->ID()})),
              (QStringList{qs("x"), qs("y")}));
}

TEST_F(Detail, ReloadKeepsTheCursorRow)
{
    const int id = storedDoc(qs("D-1"), {qs("a"), qs("b"), qs("c"), qs("d")});
    auto f = open(id);
    f->mdPol.SetRecNo(3);
    // The lines are read again from the database, yet the cursor stays on the third one instead of
    // jumping to the first.
    f->Details().GetDetail(0).TableToMD(id);
    EXPECT_EQ(f->mdPol.RecNo(), 3);
    EXPECT_EQ(f->mdPol.FieldByName(qs("Text"))->AsString(), qs("c"));
}

TEST_F(Detail, SelectOfTheLines)
{
    auto f = open(-1, {faefNeptatSeNaCiselnouRadu});
    // The text is compared literally, including the two spaces before WHERE.
    EXPECT_EQ(f->Details().GetDetail(0).GetSqlSelect(12),
              qs("SELECT DoklPol.* FROM DoklPol  WHERE DoklPol.IdDokl = 12 order by DoklPol.id"));
    EXPECT_EQ(f->Details().GetDetail(0).GetLayoutSection(), qs("Detail_Edit_TDoklad_gridPol"));
}
