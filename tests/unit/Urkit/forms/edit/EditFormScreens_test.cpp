// An edit form with lines and a wizard page as the user sees them: the
// values, the lines, the help text and the captions stand whole.

#include "EditFormFixture.h"

#include "GridColumn.h"
#include "Screenshot.h"
#include "ShownWhole.h"
#include "uUrPruvodce.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>

using namespace editform;

namespace {

class Screens : public EditFormDb {};

// A minimal two-page wizard. The number of pages matches the two phase names the test sets, and
// the first holds a sentence long enough to need wrapping.
class TfScreenPruvodce : public TfUrPruvodce {
public:
    TfScreenPruvodce()
    {
        auto *page = new QLabel(qs("Vyberte výrobnu, za kterou zadáváte odečty elektroměru."), PGFaze);
        page->setWordWrap(true);
        PGFaze->addWidget(page);
        PGFaze->addWidget(new QWidget(PGFaze));
    }
    TApl GetApl() const override { return aplPelvar; }
    int GetFazeImageIndex(int) const override { return -1; }
};

} // namespace

TEST_F(Screens, EditFormWithLinesAndAWizardPage)
{
    // The fixture points the help at dir, so the file is written and closed before the form opens.
    // Its elements are the form's class name and the control's object name; the bytes are
    // converted to match the declared encoding. The escaped tags arrive as text, so the help shows
    // "<b>".
    QFile help(dir.filePath(qs("PopisEditorPvr.xml")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write(ToWin1250(qs("<?xml version=\"1.0\" encoding=\"windows-1250\"?><root><TfDokladEdit><editCislo>Číslo "
                            "dokladu přidělí program z &lt;b&gt;číselné řady&lt;/b&gt;; lze je přepsat.</editCislo>"
                            "</TfDokladEdit></root>")));
    help.close();
    const int id = storedDoc(qs("2013/0007"), {qs("Dodávka do sítě"), qs("Vlastní spotřeba"), qs("Úprava")});
    auto f = open(id, {faefEditMode});
    f->setWindowTitle(qs("Doklad"));
    f->resize(560, 380);
    // The lines' columns as a document form sets them.
    for (const auto &[field, width] : {std::pair{"Text", 160}, std::pair{"Castka", 80}}) {
        // The grid has no columns of its own choosing until these are added, before it is shown.
        GridColumn *column = f->gridPol->AddColumn();
        column->SetFieldName(QString::fromLatin1(field));
        column->SetWidth(width);
    }
    ASSERT_TRUE(f->mdPol.Locate(qs("Text"), Variant(qs("Úprava"))));
    try {
        // The delete marks the line and then raises EAbort to stop the real removal, so the catch
        // is the normal path and three rows remain.
        f->mdPol.Delete(); // struck out, stays in the grid
    } catch (const EAbort &) {
    }
    f->show();
    f->editCislo->setFocus();
    QApplication::processEvents();
    // Tells the help panel directly which control is active, so the text does not depend on the
    // test window really receiving the focus.
    f->KratkyPopis()->ActiveControlChanged(f->editCislo);
    QApplication::processEvents();
    SaveScreenshot(*f, "editform");
    EXPECT_EQ(f->editCislo->text(), qs("2013/0007"));
    EXPECT_TRUE(TextShownWhole(*f->editCislo));
    DBGrid &grid = *f->gridPol;
    ASSERT_EQ(grid.model()->rowCount(), 3) << "the struck-out line stays";
    for (int column = 0; column < grid.ColumnCount(); ++column)
        if (!grid.isColumnHidden(column)) { EXPECT_TRUE(ColumnShownWhole(grid, column)); }
    // Row 2 is the last of the three; its top plus its height must fit the viewport, otherwise the
    // user would have to scroll.
    EXPECT_LE(grid.rowViewportPosition(2) + grid.rowHeight(2), grid.viewport()->height()) << "every line on screen";
    ASSERT_TRUE(f->KratkyPopis());
    EXPECT_TRUE(f->KratkyPopis()->CurrentText().contains(qs("z <b>číselné řady</b>;")))
        << f->KratkyPopis()->CurrentText().toStdString();
    EXPECT_TRUE(CaptionsShownWhole(*f->KratkyPopis()));

    TfScreenPruvodce w;
    // The names are static, set for the class and not for this window. They must be there before
    // GotoFaze, which adds the phase to the title: "Zadání výroby" becomes "Zadání výroby -
    // Výrobna".
    TfUrPruvodce::SetFazeStr({qs("Výrobna"), qs("Období")});
    w.setWindowTitle(qs("Zadání výroby"));
    w.GotoFaze(0);
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), qs("Zadání výroby - Výrobna"));
    EXPECT_EQ(w.labAktualniFazeQueloVer02->text(), qs("Výrobna"));
    auto *page = qobject_cast<QLabel *>(w.PGFaze->currentWidget());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(TextShownWhole(*page));
    EXPECT_TRUE(CaptionsShownWhole(w));
    SaveScreenshot(w, "wizard");
}
