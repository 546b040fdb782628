// Pictures of an edit form with lines and of a wizard page, written when
// PELVAR_SCREENSHOTS names a folder (to look at, never compared).

#include "EditFormFixture.h"

#include "uUrPruvodce.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>

using namespace editform;

namespace {

// Without the environment variable the test is skipped before its body runs, so an ordinary run
// draws nothing and writes no pictures.
class Screens : public EditFormDb {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("PELVAR_SCREENSHOTS");
        if (folder.isEmpty()) GTEST_SKIP() << "PELVAR_SCREENSHOTS not set";
    }
    void save(QWidget &w, const char *name)
    {
        // The widget is shown and its pending events handled before the grab, so that layout and
        // painting triggered by the show are already done.
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name)));
    }
    QString folder;
};

class TfScreenPruvodce : public TfUrPruvodce {
public:
    TfScreenPruvodce()
    {
        auto *page = new QLabel(qs("Vyberte výrobnu, za kterou zadáváte odečty elektroměru."), PGFaze);
        page->setWordWrap(true);
        PGFaze->addWidget(page);
        // A second, empty page matches the second of the two phase names set in the test.
        PGFaze->addWidget(new QWidget(PGFaze));
    }
    TApl GetApl() const override { return aplPelvar; }
    int GetFazeImageIndex(int) const override { return -1; }
};

} // namespace

TEST_F(Screens, EditFormWithLinesAndAWizardPage)
{
    // The help file is complete and closed before the form opens, and ToWin1250 gives it the
    // encoding its XML header declares.
    QFile help(dir.filePath(qs("PopisEditorPvr.xml")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write(ToWin1250(qs("<?xml version=\"1.0\" encoding=\"windows-1250\"?><root><TfDokladEdit><editCislo>Číslo "
                            "dokladu přidělí program z <b>číselné řady</b>; lze je přepsat.</editCislo>"
                            "</TfDokladEdit></root>")));
    help.close();
    const int id = storedDoc(qs("2013/0007"), {qs("Dodávka do sítě"), qs("Technologická spotřeba"), qs("Úprava")});
    auto f = open(id, {faefEditMode});
    f->setWindowTitle(qs("Doklad"));
    f->resize(560, 380);
    ASSERT_TRUE(f->mdPol.Locate(qs("Text"), Variant(qs("Úprava"))));
    // An EAbort from Delete is swallowed so that the pictures are still made; any other exception
    // would fail the test.
    try {
        f->mdPol.Delete(); // struck out, stays in the grid
    } catch (const EAbort &) {
    }
    f->show();
    f->editCislo->setFocus();
    QApplication::processEvents();
    // The panel is told of the control directly, so its text does not depend on a focus event
    // arriving in time.
    f->KratkyPopis()->ActiveControlChanged(f->editCislo);
    save(*f, "editform.png");

    TfScreenPruvodce w;
    TfUrPruvodce::SetFazeStr({qs("Výrobna"), qs("Období")});
    w.setWindowTitle(qs("Zadání výroby"));
    w.GotoFaze(0);
    save(w, "wizard.png");
}
