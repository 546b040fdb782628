/*
 * Drives the analysis result list through its public controls and reads the outcome back from its
 * table, grids, footers and INI file. The ResultsTest fixture builds one row per month of 2012
 * with a production of 100 times the month number, so a footer sum shows which rows were counted.
 * Tests call make(), or showSecondGrid() when clicks and keys need a visible window, before they
 * touch the list, and several free it and build it again to start from a known state. The last
 * test takes another path: it runs a whole analysis on the database fixture and checks the result
 * dialog from inside a scripted answer.
 */
#include "AnalysisFixture.h"

#include "AppUtilsMX.h"
#include "ChildControls.h"
#include "Exception.h"
#include "IniFile.h"
#include "MarkKeySteps.h"
#include "Screenshot.h"
#include "SeznGrid.h"
#include "SysUtilsMX.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

namespace {

// A result list whose layout goes to an INI file of the test's own.
class TIniResults : public TfInfoResults {
public:
    using TfInfoResults::TfInfoResults;
    // make() fills this right after creation and before Init, so the path is known before any
    // column exists.
    QString ini;
    QString UserIniFileName() const override { return ini; }
};

// A result list of period rows as an analysis leaves it.
class ResultsTest : public ::testing::Test {
protected:
    // Outlives every list of a test, because TearDown frees the last one before the fixture's
    // members are destroyed. Lists built one after another in the same test therefore share one
    // INI file.
    QTemporaryDir dir;
    // Stays null until make() runs. Tests that rebuild the list free the old one first, since
    // make() simply overwrites this pointer.
    TfInfoResults *list = nullptr;

    void TearDown() override
    {
        // The list goes first, while the directory of its INI file still exists. The modifier
        // query is set through a free function and outlives the fixture, so a Shift state
        // simulated by one test would otherwise carry over into the next.
        FreeSezn(list);
        SetModifierKeyQuery({});
    }

    // Builds the list in the order an analysis does: definitions, fields, data set, rows, columns,
    // end of loading. The rows argument is the number of months and must be 0 to 12, because it is
    // also used as the month of the end date. Definitions in extra follow the three standard ones,
    // and their fields stay unfilled here.
    void make(int rows, TFieldDefsMXArray extra = {})
    {
        auto *withIni = CreateSeznForm<TIniResults>();
        withIni->ini = dir.filePath(QStringLiteral("IniAppLoc_ADM.ini"));
        list = withIni;
        list->setObjectName(QStringLiteral("InfoResult_TTest"));
        // Obdobi holds the real date and ObdobiStr the text shown for it. Sorting by the text
        // relies on the date being present beside it.
        TFieldDefsMXArray defs{AnalysisDef("Obdobi", ftDate, ""), AnalysisDef("ObdobiStr", ftWideString, "Období", ctNull, 40),
                               AnalysisDef("Vyroba", ftCurrency, "Výroba", ctSum)};
        for (TFieldDefMX &d : extra) defs.push_back(d);
        // Positions count from 1 in array order, so extra definitions come after the period and
        // the production.
        for (size_t i = 0; i < defs.size(); ++i) defs[i].OrderIndex = static_cast<int>(i) + 1;
        list->Init(false, QStringLiteral("Výroba po měsících"), defs, QStringLiteral("Výrobna Slunečná"));
        list->CreateResultFields();
        MemTable &t = *list->AdoMd();
        t.CreateDataSet();
        // Months whose names sort differently from their dates.
        const std::vector<TObdobiRozepsani> months =
            rows == 0 ? std::vector<TObdobiRozepsani>{}
                      : RozepsatObdobi({trMesice, 0}, EncodeDate(2012, 1, 1), EncodeDate(2012, rows, 1));
        for (const TObdobiRozepsani &m : months) {
            t.Append();
            t.FieldByName(QStringLiteral("Obdobi"))->SetAsDateTime(m.Od);
            t.FieldByName(QStringLiteral("ObdobiStr"))->SetAsString(m.Text);
            // January gives 100, February 200 and so on, so the sums of different row sets are
            // easy to tell apart: four rows make 1000, rows 2 and 4 make 600.
            t.FieldByName(QStringLiteral("Vyroba"))->SetAsFloat(100.0 * MonthOf(m.Od));
            t.Post();
        }
        list->CreateResultColumns();
        list->FinishLoad();
    }
    // The second grid with the period text and the production, shown.
    void showSecondGrid(int rows)
    {
        make(rows);
        list->CreateDBGridEh2Columns({QStringLiteral("ObdobiStr"), QStringLiteral("Vyroba")});
        list->SetDBGridEh2Visible(true);
        list->resize(900, 600);
        list->show();
        // Lets the pending show and layout events run, so that cell and title positions measured
        // afterwards are the final ones.
        QApplication::processEvents();
    }
    // Lists the columns in their present order, which makes a moved column visible to a test.
    // Hidden columns are listed too, since visibility is not examined.
    static QStringList columnNames(const TSeznGrid &grid)
    {
        QStringList out;
        for (int i = 0; i < grid.ColumnCount(); ++i) out << grid.Column(i)->FieldName();
        return out;
    }
    // The grid must have a column for the field, because the result of FindColumn is passed on
    // without a check.
    static QString footerOf(TSeznGrid &grid, const char *field)
    {
        return grid.FooterText(grid.FindColumn(QString::fromLatin1(field)));
    }
    // Returns record numbers counted from 1 in the current sort order. After a sort the same
    // marked record can therefore be reported under another number.
    QList<int> markedRows() const
    {
        QList<int> rows;
        MemTable &t = *list->AdoMd();
        for (int r = 1; r <= t.RecordCount(); ++r)
            if (Cell(t, r, "_vyber").toBool()) rows << r;
        return rows;
    }
    // Reads the values from the first record to the last in the current sort order, so comparing
    // the list also checks the sort.
    QStringList column(const char *field) const
    {
        QStringList out;
        MemTable &t = *list->AdoMd();
        for (int r = 1; r <= t.RecordCount(); ++r) out << Cell(t, r, field).toString();
        return out;
    }
};

} // namespace

TEST_F(ResultsTest, CaptionsSumsAndChronologicalSortByPeriodText)
{
    make(4);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Výsledky analýzy - Výroba po měsících"));
    EXPECT_EQ(list->labDetailPopisu->text(), QStringLiteral("Výrobna Slunečná"));
    // The first 17 characters are exactly "InfoResult_TTest_", the object name and an underscore.
    // What follows them is left out of the comparison.
    EXPECT_EQ(list->IniSection(QStringLiteral("FormSize")).left(17), QStringLiteral("InfoResult_TTest_"))
        << "each analysis keeps its own INI sections";
    const auto footer = [this] { return list->DBGridEh1->FooterText(list->DBGridEh1->FindColumn(QStringLiteral("Vyroba"))); };
    EXPECT_EQ(footer(), QStringLiteral("1000"));
    // Marks records 2 and 4, February and April: 200 + 400 = 600 replaces the total of 1000.
    list->SetSelRec(true, true, 2);
    list->SetSelRec(true, true, 4);
    EXPECT_EQ(footer(), QStringLiteral("600")) << "the marked rows only";

    // Descending by the period text. By letters the order would be únor, leden, duben, březen; the
    // expected one runs from April back to January, which shows that the date decides.
    list->Sort()->AddFiledName(QStringLiteral("ObdobiStr"), true, -1, true);
    list->ApplySort();
    EXPECT_EQ(column("ObdobiStr"), (QStringList{"duben 2012", "březen 2012", "únor 2012", "leden 2012"}));
    // The label is read after this call, and just its fixed beginning is compared.
    list->SaveLastSort();
    EXPECT_TRUE(list->LSetridenoDle->text().startsWith(QStringLiteral("Setříděno dle sloupce: ")));
}

TEST_F(ResultsTest, SortFieldsOfCodesAndNumbers)
{
    // Sorting by a code or number expands to the companion fields the list really has, and the
    // direction spreads to all of them. Kod is preceded by KodFix and KodVar where they exist.
    // Cislo goes last after CisloFix and CisloVar, but when CisloFix is absent it moves ahead of
    // CisloVar. A joined name such as KodZbozi_KodPodskladu is resolved to Kod and KodPodskladu.
    const struct {
        const char *defs; // definitions the list has, besides the period columns
        const char *sort;
        const char *expected;
    } cases[] = {
        {"", "ObdobiStr", "Obdobi"},
        {"KodFix;KodVar;Kod", "Kod desc", "KodFix desc, KodVar desc, Kod desc"},
        {"KodVar;Kod", "Kod", "KodVar, Kod"},
        {"Kod;KodPodskladu", "KodZbozi_KodPodskladu desc", "Kod desc, KodPodskladu desc"},
        {"CisloFix;CisloVar;Cislo", "Cislo", "CisloFix, CisloVar, Cislo"},
        {"CisloVar;Cislo", "Vyroba;Cislo desc", "Vyroba, Cislo desc, CisloVar desc"},
    };
    for (const auto &c : cases) {
        TFieldDefsMXArray extra;
        // Empty parts are skipped so that a case without further definitions adds none, instead of
        // one definition with no name.
        for (const QString &name : QString::fromLatin1(c.defs).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            extra.push_back(AnalysisDef("x", ftWideString, "x", ctNull, 10));
            // The definition is created under a placeholder name and gets its real one here,
            // before make() creates the fields from it.
            extra.back().FieldName = name;
        }
        // Every case needs a new list, because the available fields come from the definitions
        // given to Init. One row is enough, since the test compares the text of the order and not
        // the sorted data.
        FreeSezn(list);
        make(1, extra);
        TSortBase &sort = *list->Sort();
        sort.Clear();
        for (const QString &part : QString::fromLatin1(c.sort).split(QLatin1Char(';'))) {
            const QStringList words = part.split(QLatin1Char(' '));
            // A second word means descending, whatever it says: "Kod desc" splits into two words
            // and passes true, "Kod" passes false.
            sort.AddFiledName(words[0], words.size() > 1);
        }
        QString order;
        // Asks for the order as text, so the expansion can be compared field by field without
        // looking at rows.
        sort.GetOrderBy(false, QString(), order);
        EXPECT_EQ(order, QLatin1String(c.expected)) << c.sort;
    }
}

TEST_F(ResultsTest, BreakdownMenusAndOpeningTheRecord)
{
    make(3);
    QList<int> breakdowns;
    list->OnRozepsani = [&](DataSet &ds, int tag) {
        EXPECT_EQ(&ds, list->AdoMd());
        breakdowns << tag;
    };
    int opened = 0;
    list->OnOpenRecord = [&](TfInfoResults &) { ++opened; };

    list->btnRozepsat->click(); // no menu: tag 0
    EXPECT_EQ(breakdowns, QList<int>{0});
    EXPECT_EQ(list->miRozepsat->text(), QStringLiteral("Rozepsat údaje..."));

    QMenu menu;
    // The tag is what the callback later receives, so the tests recognise an item by it and not by
    // its caption.
    for (int tag : {1, 2, 3}) SetMenuItemTag(menu.addAction(QStringLiteral("Položka %1").arg(tag)), tag);
    // The second argument names tags to be disabled, here tag 2, the middle item. With a menu
    // attached the popup item becomes a submenu, which is why its text loses the dots.
    list->SetRozepsatMenu(&menu, {2});
    EXPECT_EQ(list->miRozepsat->text(), QStringLiteral("Rozepsat údaje"));
    // Both menus are dereferenced in the loop below, so a missing one has to end the test here.
    ASSERT_NE(list->ButtonMenu(), nullptr);
    ASSERT_NE(list->miRozepsat->menu(), nullptr);
    for (QMenu *m : {list->ButtonMenu(), list->miRozepsat->menu()}) {
        ASSERT_EQ(m->actions().size(), 3);
        EXPECT_TRUE(m->actions()[0]->isEnabled());
        EXPECT_FALSE(m->actions()[1]->isEnabled()) << "excluded in both menus";
        // Tag 3 is triggered once in each of the two menus, which adds two threes after the 0 of
        // the plain click.
        m->actions()[2]->trigger();
    }
    EXPECT_EQ(breakdowns, (QList<int>{0, 3, 3}));

    // The button and the action lead to the same callback, so the counter reaches 2.
    list->btnOtevrit->click();
    list->aOtevrit->trigger();
    EXPECT_EQ(opened, 2);
    list->SetPovolitOtevreni(false);
    EXPECT_FALSE(list->btnOtevrit->isEnabled());
    // Calls the method directly, past the disabled button: the permission is checked in the method
    // as well, and the counter stays at 2.
    list->OtevritKartu();
    EXPECT_EQ(opened, 2);

    // Withdrawing the permission also takes the menu off the button, so code that uses
    // ButtonMenu() must expect null afterwards.
    list->SetPovolitRozepsani(false);
    EXPECT_FALSE(list->btnRozepsat->isEnabled());
    EXPECT_EQ(list->ButtonMenu(), nullptr);
}

TEST_F(ResultsTest, EmptyResultRefusesBreakdownAndOpensNothing)
{
    make(0);
    ASSERT_EQ(list->AdoMd()->RecordCount(), 0);
    int calls = 0;
    list->OnRozepsani = [&](DataSet &, int) { ++calls; };
    list->OnOpenRecord = [&](TfInfoResults &) { ++calls; };
    // Caught by hand because both the text and the icon of the exception are compared. Without
    // ADD_FAILURE a call that returns normally would pass unnoticed.
    try {
        list->Rozepsat(0);
        ADD_FAILURE() << "no error";
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Není vybrán žádný záznam!"));
        EXPECT_EQ(e.Ikona(), MB_ICONWARNING);
    }
    // Opening on an empty list does nothing and raises no error, unlike the breakdown above. The
    // shared counter proves that neither callback ran.
    list->OtevritKartu();
    EXPECT_EQ(calls, 0);
}

TEST_F(ResultsTest, ItemInformationMenu)
{
    make(2);
    EXPECT_FALSE(list->btnKomplexInfo->isEnabled()) << "no menu, nothing to do";
    QMenu menu;
    for (int tag : {7, 8}) SetMenuItemTag(menu.addAction(QStringLiteral("Info %1").arg(tag)), tag);
    QList<int> tags;
    list->OnKomplexInfo = [&](DataSet &, int tag) { tags << tag; };
    list->SetKomplexInfoMenu(&menu);
    EXPECT_TRUE(list->btnKomplexInfo->isEnabled());
    // The item is addressed by its tag, 8, which is the second action. The button's menu and the
    // popup submenu must both follow.
    list->SetKomplexInfoEnabled(8, false);
    EXPECT_FALSE(list->KomplexInfoMenu()->actions()[1]->isEnabled());
    EXPECT_FALSE(list->miKomplexInfo->menu()->actions()[1]->isEnabled());
    list->KomplexInfoMenu()->actions()[0]->trigger();
    EXPECT_EQ(tags, QList<int>{7});
    // Taking the menu away also drops the callback, so a caller that attaches a menu again has to
    // set OnKomplexInfo again too.
    list->SetKomplexInfoMenu(nullptr);
    EXPECT_FALSE(list->btnKomplexInfo->isEnabled());
    EXPECT_FALSE(list->OnKomplexInfo);
}

// The detail page list moves into the row detail panel of rows whose
// "MaDetail" is set and back under the list when the panel is switched off.
TEST_F(ResultsTest, DetailPagesInTheRowDetailPanel)
{
    make(4, {AnalysisDef("MaDetail", ftBoolean, "")});
    MemTable &t = *list->AdoMd();
    for (int r : {2, 4}) {
        // Edit works on the current record, so the cursor has to be moved first.
        t.SetRecNo(r);
        t.Edit();
        t.FieldByName(QStringLiteral("MaDetail"))->SetAsBoolean(true);
        t.Post();
    }
    // Back to a record without a detail, so the panel's moves start from a known place.
    t.First();
    list->SetDetailVisible(true);
    list->show();
    QApplication::processEvents();
    EXPECT_EQ(list->PLDetail->parentWidget(), list->Splitter);

    list->SetRowDetailPanelVisible(true);
    // Makes the record current and lets the events run, because the list reacts to the cursor
    // through them. Both parts of the test matter: on rows without a detail either a different
    // parent or a hidden panel counts as not shown.
    const auto inPanelUnder = [this, &t](int recNo) {
        t.SetRecNo(recNo);
        QApplication::processEvents();
        return list->PLDetail->parentWidget() == list->DBGridEh1 && list->PLDetail->isVisible();
    };
    EXPECT_FALSE(inPanelUnder(1));
    EXPECT_TRUE(inPanelUnder(2));
    EXPECT_FALSE(inPanelUnder(3));
    EXPECT_TRUE(inPanelUnder(4));
    // Grid rows count from 0 while record numbers count from 1, so record 4 is row 3.
    EXPECT_EQ(list->DBGridEh1->RowDetailRow(), 3);

    list->SetRowDetailPanelVisible(false);
    QApplication::processEvents();
    EXPECT_EQ(list->PLDetail->parentWidget(), list->Splitter);
    EXPECT_TRUE(list->PLDetail->isVisible());
    // A mask left from the time in the grid would go on clipping the page list in its old place
    // under the list.
    EXPECT_TRUE(list->PLDetail->mask().isEmpty());
    // Row 3 carried the panel last, so it must shrink back to the height of a row that never had
    // one.
    EXPECT_EQ(list->DBGridEh1->rowHeight(3), list->DBGridEh1->rowHeight(0));
}

// The second grid stays hidden and empty until an analysis gives it columns;
// then it shows the same rows, follows the current row and has its own
// footer over the list's sums (the marked rows while any are marked).
TEST_F(ResultsTest, SecondGridShowsTheSameRows)
{
    make(3);
    TSeznGrid &grid2 = *list->DBGridEh2;
    EXPECT_FALSE(list->DBGridEh2Visible());
    EXPECT_EQ(grid2.ColumnCount(), 0);
    // A name without a definition is refused with an assertion instead of being skipped.
    EXPECT_THROW(list->CreateDBGridEh2Columns({QStringLiteral("NeniPole")}), EAssertionFailed);

    list->CreateDBGridEh2Columns();
    EXPECT_EQ(columnNames(grid2), (QStringList{"ObdobiStr", "Vyroba"})) << "every visible definition, no mark column";
    list->CreateDBGridEh2Columns({QStringLiteral("Vyroba")});
    EXPECT_EQ(columnNames(grid2), QStringList{"Vyroba"}) << "the named ones replace the others";
    EXPECT_TRUE(columnNames(*list->DBGridEh1).contains(QStringLiteral("ObdobiStr"))) << "the first grid keeps its own";

    list->SetDBGridEh2Visible(true);
    list->show();
    QApplication::processEvents();
    EXPECT_TRUE(grid2.isVisible());
    EXPECT_EQ(grid2.model()->rowCount(), 3);
    // All three rows count: 100 + 200 + 300.
    EXPECT_EQ(footerOf(grid2, "Vyroba"), QStringLiteral("600"));
    list->AdoMd()->SetRecNo(2);
    QApplication::processEvents();
    EXPECT_EQ(grid2.currentIndex().row(), 1) << "one current row for both grids";

    // Marking record 3 through the list brings both footers to 300. Clearing the marks returns
    // them to the full sum and not to zero.
    list->SetSelRec(true, true, 3);
    EXPECT_EQ(footerOf(grid2, "Vyroba"), QStringLiteral("300"));
    EXPECT_EQ(footerOf(*list->DBGridEh1, "Vyroba"), QStringLiteral("300"));
    list->SetSelRecAll(tsZrusitOznaceni);
    EXPECT_EQ(footerOf(grid2, "Vyroba"), QStringLiteral("600"));

    list->SetDBGridEh2Visible(false);
    EXPECT_FALSE(list->DBGridEh2Visible());

    // Definitions taken anew without a field: neither grid keeps its column.
    list->CreateDBGridEh2Columns({QStringLiteral("ObdobiStr"), QStringLiteral("Vyroba")});
    list->Init(false, QStringLiteral("Výroba po měsících"),
               {AnalysisDef("Obdobi", ftDate, ""), AnalysisDef("ObdobiStr", ftWideString, "Období", ctNull, 40)}, {});
    // Init hands over the shorter definitions, and this call brings the existing columns of both
    // grids into line with them.
    list->RefreshFieldDefsMX();
    EXPECT_EQ(columnNames(grid2), QStringList{"ObdobiStr"});
    EXPECT_FALSE(columnNames(*list->DBGridEh1).contains(QStringLiteral("Vyroba")));
}

// The list's keys, marks by mouse and sort by title clicks work the same in
// whichever grid they come from.
TEST_F(ResultsTest, MarksKeysAndTitleSortInEitherGrid)
{
    // Everything runs twice on a newly built list, so marks and sorting left by the first grid
    // cannot help the second one pass.
    for (const char *gridName : {"DBGridEh1", "DBGridEh2"}) {
        SCOPED_TRACE(gridName);
        FreeSezn(list);
        showSecondGrid(4);
        MemTable &t = *list->AdoMd();
        TSeznGrid *grid = FindChildControl<TSeznGrid>(*list, QLatin1String(gridName));
        ASSERT_NE(grid, nullptr);

        // Each step gives the key, its modifiers, the records marked afterwards and the current
        // record. The steps continue from one another, so their order matters: inverting {2, 3}
        // among four rows gives {1, 4} just because the two Shift+Down steps came before.
        const MarkKeyStep steps[] = {
            {"Space marks", Qt::Key_Space, Qt::NoModifier, {1}, 1},
            {"Insert unmarks and moves on", Qt::Key_Insert, Qt::NoModifier, {}, 2},
            {"Shift+Down marks and moves down", Qt::Key_Down, Qt::ShiftModifier, {2}, 3},
            {"Shift+Down again", Qt::Key_Down, Qt::ShiftModifier, {2, 3}, 4},
            {"Ctrl+Up jumps to the marked row above", Qt::Key_Up, Qt::ControlModifier, {2, 3}, 3},
            {"keypad * inverts", Qt::Key_Asterisk, Qt::KeypadModifier, {1, 4}, 3},
            {"keypad + marks all", Qt::Key_Plus, Qt::KeypadModifier, {1, 2, 3, 4}, 3},
            {"keypad - clears", Qt::Key_Minus, Qt::KeypadModifier, {}, 3},
        };
        // The sequence ends with no marks and record 3 current, so the Ctrl+click below has to
        // change both.
        PressMarkKeys(grid, *list, [this] { return markedRows(); }, steps);

        // Ctrl+click marks the row clicked in this grid and makes it current.
        const auto cellCentre = [grid](int row, const char *field) {
            // visualRect gives viewport coordinates, so the clicks must go to the viewport and not
            // to the grid itself.
            return grid->visualRect(grid->model()->index(row, grid->FindColumn(QString::fromLatin1(field)))).center();
        };
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(1, "Vyroba"));
        EXPECT_EQ(markedRows(), QList<int>{2});
        EXPECT_EQ(t.RecNo(), 2);
        // Read from the second grid whichever grid was clicked, which shows that the footer
        // follows marks made in the other one.
        EXPECT_EQ(footerOf(*list->DBGridEh2, "Vyroba"), QStringLiteral("200"));

        // Title clicks sort; the period text sorts by its date; both grids show the marker.
        QHeaderView *header = grid->horizontalHeader();
        // Looks the section up at the moment of the click and aims at its middle, away from the
        // edges, where a drag would resize the column.
        const auto clickTitle = [&](const char *field) {
            const int section = grid->FindColumn(QString::fromLatin1(field));
            const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        };
        clickTitle("Vyroba");
        // The second click on the same title reverses the order, so the values run from 400 down.
        clickTitle("Vyroba");
        EXPECT_EQ(column("Vyroba"), (QStringList{"400", "300", "200", "100"}));
        for (TSeznGrid *g : {list->DBGridEh1, list->DBGridEh2})
            EXPECT_EQ(g->Column(g->FindColumn(QStringLiteral("Vyroba")))->TitleSortMarker(), SortMarker::Up)
                << g->objectName().toStdString();
        // The marked February row, 200, was record 2 and is third in 400, 300, 200, 100.
        EXPECT_EQ(markedRows(), QList<int>{3}) << "the mark goes with its row";
        // A single click on another title starts ascending again, by date. By letters the order
        // would be březen, duben, leden, únor.
        clickTitle("ObdobiStr");
        EXPECT_EQ(column("ObdobiStr"), (QStringList{"leden 2012", "únor 2012", "březen 2012", "duben 2012"}));
    }
}

// A double click in either grid opens the record; Enter does in the second grid.
TEST_F(ResultsTest, SecondGridOpensTheRecord)
{
    showSecondGrid(2);
    int opened = 0;
    list->OnOpenRecord = [&](TfInfoResults &) { ++opened; };
    // Qt reports the main Return key and the keypad Enter as different keys, so both are tried.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        opened = 0;
        QTest::keyClick(list->DBGridEh2, key);
        EXPECT_EQ(opened, 1) << "key " << key;
    }
    for (TSeznGrid *grid : {list->DBGridEh1, list->DBGridEh2}) {
        opened = 0;
        // The signal is emitted directly, which tests the list's reaction to it without producing
        // mouse events.
        emit grid->doubleClicked(grid->model()->index(0, 0));
        EXPECT_EQ(opened, 1) << grid->objectName().toStdString();
    }
}

// The second grid keeps the order, widths and visibility the user left, in
// a section of its own; an unchanged grid writes nothing; Shift ignores them.
TEST_F(ResultsTest, SecondGridLayoutRoundTrip)
{
    const QString ini = dir.filePath(QStringLiteral("IniAppLoc_ADM.ini"));
    // Closes the list and builds a new one over the same INI file. The old list has to be freed
    // first, because its layout must be stored before the new one reads it.
    const auto reopen = [this] {
        FreeSezn(list);
        list = nullptr;
        make(2);
        list->CreateDBGridEh2Columns({QStringLiteral("ObdobiStr"), QStringLiteral("Vyroba")});
    };
    reopen();
    const QString section = list->IniSection(QStringLiteral("DBGridEh2"));
    EXPECT_TRUE(section.startsWith(QStringLiteral("InfoResult_TTest_DBGridEh2_"))) << section.toStdString();
    reopen();
    EXPECT_FALSE(IniFile(ini).SectionExists(section)) << "nothing changed, nothing stored";

    // This reference belongs to the present list and ends with the next reopen(). The checks after
    // it therefore fetch the grid from the list again.
    TSeznGrid &grid2 = *list->DBGridEh2;
    // Vyroba moves to the front, which makes ObdobiStr column 1. The width and visibility checks
    // below use that index.
    grid2.MoveColumn(grid2.FindColumn(QStringLiteral("Vyroba")), 0);
    grid2.Column(grid2.FindColumn(QStringLiteral("ObdobiStr")))->SetWidth(217);
    reopen();
    EXPECT_TRUE(IniFile(ini).SectionExists(section));
    EXPECT_EQ(columnNames(*list->DBGridEh2), (QStringList{"Vyroba", "ObdobiStr"}));
    EXPECT_EQ(list->DBGridEh2->Column(1)->Width(), 217);
    EXPECT_LT(list->DBGridEh1->FindColumn(QStringLiteral("ObdobiStr")), list->DBGridEh1->FindColumn(QStringLiteral("Vyroba")))
        << "the first grid has its own";

    list->DBGridEh2->Column(1)->SetVisible(false);
    reopen();
    EXPECT_FALSE(list->DBGridEh2->Column(1)->Visible());

    // Replaces the real keyboard state, so the test does not depend on a held key. The layout
    // stored above, with its moved and hidden column, must be ignored while Shift is reported.
    SetModifierKeyQuery([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
    reopen();
    EXPECT_EQ(columnNames(*list->DBGridEh2), (QStringList{"ObdobiStr", "Vyroba"})) << "Shift: as defined";
    EXPECT_TRUE(list->DBGridEh2->Column(0)->Visible());
}

// An analysis that shows the plants' names and shares in the second grid
// beside the production in the first: both over the loaded rows and sums.
TEST_F(AnalysisDbTest, ResultShownInBothGrids)
{
    struct TDvaGridy : TVyrobaVyrobenAnalyza {
        void InitResultGrid(TfInfoResults &results) override
        {
            // The base class sets up the first grid, and the second one is then added to the same
            // result list.
            TVyrobaVyrobenAnalyza::InitResultGrid(results);
            results.CreateDBGridEh2Columns({QStringLiteral("Nazev"), QStringLiteral("Pocet"), QStringLiteral("Podil")});
            results.SetDBGridEh2Visible(true);
        }
    };
    ScopedScriptedDialogs dialogs;
    // Queued before Run, because the result dialog is modal and its checks can run only while it
    // is open.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &dialog) {
        auto &results = dynamic_cast<TfInfoResults &>(dialog);
        TSeznGrid &grid1 = *results.DBGridEh1;
        TSeznGrid &grid2 = *results.DBGridEh2;
        results.resize(960, 560);
        QApplication::processEvents();
        EXPECT_TRUE(grid2.isVisible());
        EXPECT_EQ(grid2.model()->rowCount(), 2);
        const auto footer = [](TSeznGrid &g, const char *field) {
            // The grid groups digits with no-break spaces, which are removed so that plain numbers
            // can be compared.
            return g.FooterText(g.FindColumn(QString::fromLatin1(field))).remove(QChar(0xA0));
        };
        EXPECT_EQ(footer(grid2, "Pocet"), QStringLiteral("4"));
        // Space marks the current plant. Its count is 3 of the total 4, and the first grid's
        // footer narrows to the production of the same plant, 400.
        QTest::keyClick(&grid2, Qt::Key_Space);
        EXPECT_EQ(footer(grid2, "Pocet"), QStringLiteral("3")) << "the marked plant only";
        EXPECT_EQ(footer(grid1, "Vyroba"), QStringLiteral("400"));
        QApplication::processEvents();
        SaveScreenshot(results, "analyses-result-two-grids");
        // Ends the modal dialog so that Run can return.
        dialog.close();
    }));
    TInfoFunkceBase::Run([this] {
        // Run calls this factory to get the analysis, which has to receive its database before it
        // is handed over.
        auto a = std::make_unique<TDvaGridy>();
        a->db = &db;
        return std::unique_ptr<TInfoFunkceBase>(std::move(a));
    });
    // Proves that the result dialog really appeared. Without it the checks inside the answer could
    // be skipped unnoticed.
    EXPECT_TRUE(dialogs->allAnswered());
}
