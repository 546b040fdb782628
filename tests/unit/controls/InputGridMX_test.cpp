/*
 * Runs the grid input dialog over a small in-memory code list and checks its modes, what its
 * buttons do to a pending edit, and how deleted rows are drawn. ShowInputGrid blocks until the
 * dialog closes, so each test first queues answers that act on the open dialog and then checks the
 * returned flag and the table. An answer that leaves the dialog open is followed by the next one
 * on the same dialog. The drawing test needs no answers, since it shows the form directly.
 */
#include "DataSource.h"
#include "Field.h"
#include "MemTable.h"
#include "ScriptedDialogService.h"
#include "uDBGridMX.h"
#include "uDBNavigatorMX.h"
#include "uInputGridMX.h"

#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {
// The cast to a reference throws std::bad_cast when some other dialog is open, so a script never
// goes on with the wrong form.
TfInputGridMX &gridForm(QDialog &dialog)
{
    return dynamic_cast<TfInputGridMX &>(dialog);
}

// Code-list items, the second one marked deleted.
class InputGridTest : public ::testing::Test {
protected:
    // Declared before the source, which takes its address, and so also destroyed after it.
    MemTable items;
    DataSource source{&items};
    ScopedScriptedDialogs dialogs;

    void SetUp() override
    {
        items.GetFieldDefs().add(QStringLiteral("Kod"), ftWideString, 10);
        items.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 40);
        items.GetFieldDefs().add(QStringLiteral("_del"), ftBoolean);
        items.Open();
        items.AppendRecord({Variant("FVE"), Variant(QStringLiteral("Fotovoltaika")), Variant(false)});
        items.AppendRecord({Variant("MVE"), Variant(QStringLiteral("Malá vodní")), Variant(true)});
        // The mark is null here, neither true nor false, for the drawing test to show that only a
        // true mark counts as deleted.
        items.AppendRecord({Variant("BPS"), Variant(QStringLiteral("Bioplyn")), Variant::null()});
        items.First();
    }
    // Reads from whichever record is current at the time of the call, so the cursor position
    // decides what a check sees.
    Field *nazev() { return items.FieldByName(QStringLiteral("Nazev")); }
};
} // namespace

TEST_F(InputGridTest, PickModeIsReadOnlyAndPicksByDoubleClick)
{
    dialogs->push(ScriptedAnswer::Do([](QDialog &dialog) {
        TfInputGridMX &f = gridForm(dialog);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Druh OZE"));
        EXPECT_FALSE(f.Navigator->isVisible());
        EXPECT_FALSE(f.Grid->Options().testFlag(dgEditing));
        EXPECT_EQ(f.JvPLButtons->currentWidget(), f.JvSPVyber);
        // Model rows count from 0, so row 2 is the third record, "BPS".
        f.Grid->setCurrentIndex(f.Grid->model()->index(2, 0));
        // The grid's own mouse handling moves the record first; the pick hangs on its double-click signal.
        emit f.Grid->doubleClicked(f.Grid->model()->index(2, 0));
    }));
    EXPECT_TRUE(ShowInputGrid(&source, QStringLiteral("Druh OZE"), igmVyber));
    // The pick is handed over as the cursor position: the table stays on the chosen record after
    // the dialog has closed.
    EXPECT_EQ(items.FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("BPS"));
    EXPECT_EQ(dialogs->requests().first().buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Storno")}));
}

TEST_F(InputGridTest, StornoCancelsAPendingEditAndOkPostsIt)
{
    dialogs->push(ScriptedAnswer::Do([this](QDialog &dialog) {
        EXPECT_TRUE(gridForm(dialog).Navigator->isVisible());
        EXPECT_TRUE(gridForm(dialog).Grid->Options().testFlag(dgEditing));
        // The edit is left unposted on purpose; the button pressed next decides its fate.
        items.Edit();
        nazev()->SetAsString(QStringLiteral("změněno"));
    }));
    dialogs->push(ScriptedAnswer::Press(1)); // "Storno"
    EXPECT_FALSE(ShowInputGrid(&source, QStringLiteral("Druh OZE"), igmVyberEdit));
    // Back in browse mode with the old value: the dialog cancelled the edit itself, and the caller
    // has nothing to clean up.
    EXPECT_EQ(items.State(), dsBrowse);
    EXPECT_EQ(nazev()->AsString(), QStringLiteral("Fotovoltaika"));

    dialogs->push(ScriptedAnswer::Do([this](QDialog &dialog) {
        // Plain editing shows another button page than picking, with one button to close the
        // dialog.
        EXPECT_EQ(gridForm(dialog).JvPLButtons->currentWidget(), gridForm(dialog).JvSPZavrit);
        // A double click picks nothing while editing.
        gridForm(dialog).GridDblClick();
        EXPECT_TRUE(dialog.isVisible());
        items.Edit();
        nazev()->SetAsString(QStringLiteral("Slunce"));
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // the single "OK"
    EXPECT_TRUE(ShowInputGrid(&source, QStringLiteral("Druh OZE"), igmEdit));
    // This time the pending edit was posted, so the new text stays in the record.
    EXPECT_EQ(items.State(), dsBrowse);
    EXPECT_EQ(nazev()->AsString(), QStringLiteral("Slunce"));
}

TEST_F(InputGridTest, InsertAppendsAtTheEnd)
{
    dialogs->push(ScriptedAnswer::Do([this](QDialog &dialog) {
        gridForm(dialog).Navigator->BtnClick(nbInsert);
        // The new record is still unposted here. The OK queued below posts it, as in the test
        // above.
        EXPECT_EQ(items.State(), dsInsert);
        items.FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("VTE"));
    }));
    dialogs->push(ScriptedAnswer::Press(0));
    EXPECT_TRUE(ShowInputGrid(&source, QString(), igmEdit));
    // The insert was started from the first record, so finding "VTE" at the end shows that it was
    // appended and not put before the cursor. The count is the three original items plus this one.
    items.Last();
    EXPECT_EQ(items.FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("VTE"));
    EXPECT_EQ(items.RecordCount(), 4);
}

TEST_F(InputGridTest, DeletedRowsGreyAndStruckOut)
{
    TfInputGridMX form;
    form.Grid->SetDataSource(&source);
    form.Grid->AddDefaultColumns();
    form.show();
    // The arguments are row and column, both from 0. The three rows carry the marks false, true
    // and null, in this order.
    const GridCellLook normal = form.Grid->GetCellLook(0, 1);
    const GridCellLook deleted = form.Grid->GetCellLook(1, 1);
    const GridCellLook nullMark = form.Grid->GetCellLook(2, 1);
    EXPECT_FALSE(normal.Font.strikeOut());
    EXPECT_TRUE(deleted.Font.strikeOut());
    EXPECT_EQ(deleted.Foreground, QColor(0x80, 0x80, 0x80));
    EXPECT_FALSE(nullMark.Font.strikeOut());
    EXPECT_NE(normal.Foreground, deleted.Foreground);

    // A data set without the mark draws normally.
    MemTable plain;
    plain.GetFieldDefs().add(QStringLiteral("Kod"), ftWideString, 10);
    plain.Open();
    plain.AppendRecord({Variant("X")});
    DataSource plainSource(&plain);
    // The same form switches to a table without a _del field, so the drawing must cope with the
    // mark being absent, not only false.
    form.Grid->SetDataSource(&plainSource);
    form.Grid->AddDefaultColumns();
    EXPECT_FALSE(form.Grid->GetCellLook(0, 0).Font.strikeOut());

    GridCellLook look;
    // Bold is set beforehand to show that the deleted look removes it as well as adding the
    // strike-out.
    look.Font.setBold(true);
    DeletedRowLook(look);
    EXPECT_FALSE(look.Font.bold());
    EXPECT_TRUE(look.Font.strikeOut());
}
