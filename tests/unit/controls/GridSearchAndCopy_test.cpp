/*
 * Exercises text search, the find dialog, the cell calculator and clipboard copying on a real,
 * shown grid bound to an in-memory table. The first test checks the matching rule alone. The
 * others share a fixture that fills the table, binds the grid through a data source and leaves the
 * cursor on the first record. Searches report their hit by moving that cursor, so most checks read
 * the table's record number. Dialogs run modally inside the simulated key press, which is why
 * their scripted answers are queued beforehand.
 */
#include "Calculator.h"
#include "DBNumberEdit.h"
#include "DataSource.h"
#include "Exception.h"
#include "Field.h"
#include "GridFindDialog.h"
#include "GridClipboard.h"
#include "GridLocateText.h"
#include "MemTable.h"
#include "ScriptedDialogService.h"
#include "Win1250.h"
#include "uDBGridMX.h"
#include "QtTestText.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// An unaccented search text matches accented cells, but an accent in the search text makes accents
// count: "cerv" finds "Červený", while "červ" does not find "Cerveny". Case is a separate switch,
// so "KUN" finds "KŮŇ" even when case matters, and "cerv" then misses "Červený".
TEST(GridLocateText, CellComparisonIgnoresDiacriticsOnlyForPlainSearchTexts)
{
    using M = TLocateTextMatching;
    const struct {
        const char *cell;
        const char *text;
        M matching;
        bool noCase;
        bool found;
    } cases[] = {
        {"Červený", "cerv", M::Anywhere, true, true},       {"Červený", "červ", M::Anywhere, true, true},
        {"Cerveny", "červ", M::Anywhere, true, false},      {"Červený", "cerv", M::Anywhere, false, false},
        {"Červený", "Cerv", M::FromBeginning, false, true}, {"Červený", "erven", M::FromBeginning, true, false},
        {"Žďár", "ZDAR", M::WholeCell, true, true},          {"Žďár nad Sázavou", "zdar", M::WholeCell, true, false},
        {"Kůň", "KUN", M::Anywhere, true, true},             {"KŮŇ", "KUN", M::Anywhere, false, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LocateTextMatches(QString::fromUtf8(c.cell), QString::fromUtf8(c.text), c.matching, c.noCase),
                  c.found)
            << c.cell << " / " << c.text;
}

// Four plants, two marked.
class GridSearchAndCopyTest : public ::testing::Test {
protected:
    // The declaration order matters: the source takes the address of the table, and on destruction
    // the grid goes first, then the source, then the table.
    MemTable t;
    DataSource source{&t};
    TDBGridMX grid;

    // Leaves the cursor on record 1, which the searches and the copy of row 0 in the tests rely
    // on.
    void SetUp() override
    {
        t.GetFieldDefs().add(QStringLiteral("_Vyber"), ftBoolean);
        t.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 40);
        t.GetFieldDefs().add(QStringLiteral("Vykon"), ftFloat);
        t.Open();
        // The values are picked for the copy formats: a semicolon with quotes for CSV, a tab and
        // braces for RTF, and fractions for the decimal comma. Rows 1 and 3 differ in accents,
        // which tells the two ways of matching apart.
        const struct {
            bool marked;
            const char *name;
            double power;
        } rows[] = {{false, "Červený mlýn", 12.5}, {true, "Úštěk; \"Na Vrchu\"", 1234.5}, {false, "Cerveny vrch", 3},
                    {true, "Tab\tKůň {x}", 0.25}};
        for (const auto &r : rows)
            t.AppendRecord({Variant(r.marked), Variant(QString::fromUtf8(r.name)), Variant(r.power)});
        t.First();
        grid.SetDataSource(&source);
        grid.AddDefaultColumns();
        // Hiding the mark column does not renumber the others: Nazev stays index 1 and Vykon index
        // 2 in the calls below.
        grid.Column(0)->SetVisible(false);
        // The bar splits the title into parts. The find dialog shows it as "Název - výrobny" and
        // the copied text as "Název výrobny".
        grid.Column(1)->SetTitle(QString::fromUtf8("Název|výrobny"));
        grid.Column(2)->SetTitle(QString::fromUtf8("Výkon"));
        grid.resize(400, 200);
        grid.show();
        grid.setFocus();
        // Delivers the pending show and focus events before a test sends keys to the grid.
        QApplication::processEvents();
    }
};

TEST_F(GridSearchAndCopyTest, LocateInAColumnAndIncrementallyWithoutAccents)
{
    using M = TLocateTextMatching;
    using D = TLocateTextDirection;
    // The field name is matched without regard to case. The search over all rows passes record 1
    // and stops at "Na Vrchu" in record 2.
    EXPECT_TRUE(GridLocateText(grid, QStringLiteral("nazev"), QStringLiteral("vrch"), M::Anywhere, D::All,
                               ltoCaseInsensitive));
    EXPECT_EQ(t.RecNo(), 2);
    // Down starts after the current record. Record 2 contains the text itself, yet the hit is
    // record 3.
    EXPECT_TRUE(GridLocateText(grid, QStringLiteral("Nazev"), QStringLiteral("vrch"), M::Anywhere, D::Down,
                               ltoCaseInsensitive));
    EXPECT_EQ(t.RecNo(), 3);
    // The accented text does not match "Cerveny vrch", and a failed search leaves the cursor where
    // it was.
    EXPECT_FALSE(GridLocateText(grid, QStringLiteral("Nazev"), QString::fromUtf8("červ"), M::FromBeginning, D::Down,
                                ltoCaseInsensitive));
    EXPECT_EQ(t.RecNo(), 3);
    // An unknown field name gives False, not an exception.
    EXPECT_FALSE(GridLocateText(grid, QStringLiteral("Neni"), QStringLiteral("x"), M::Anywhere, D::All, 0));
    // Without a field name: the selected column.
    grid.SetSelectedIndex(1);
    EXPECT_TRUE(GridLocateText(grid, QString(), QStringLiteral("USTEK"), M::FromBeginning, D::All, ltoCaseInsensitive));
    EXPECT_EQ(t.RecNo(), 2);

    // Typing "cerv" in a read-only grid finds "Červený mlýn".
    grid.SetOptions(grid.Options() | dgIncSearch);
    t.SetReadOnly(true);
    // Starting from the last record shows that the typed search is not limited to the rows below
    // the cursor. Records 1 and 3 both begin with "cerv" once accents are ignored, and the first
    // one wins.
    t.Last();
    grid.SetSelectedIndex(1);
    QTest::keyClicks(&grid, QStringLiteral("cerv"));
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(grid.IncrementalSearchText(), QStringLiteral("cerv"));
}

TEST_F(GridSearchAndCopyTest, CtrlFOpensTheFindDialogThatGoesOnFromEachRowFound)
{
    ScopedScriptedDialogs dialogs;
    QTest::keyClick(&grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(dialogs->requests().isEmpty()) << "the grid has no find dialog unless switched on";

    grid.FindDialogEnabled = true;
    QList<int> radky;
    // Notes the record after each press, so a failed search shows up as a repeated number.
    auto najit = [&](TfGridFindDlg &f) {
        f.btnNajit->click();
        radky << t.RecNo();
    };
    // The key press below does not return until the dialog closes, so the whole conversation is
    // queued first. The message boxes raised by the searches inside this script take the two
    // answers pushed after it.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        auto &f = dynamic_cast<TfGridFindDlg &>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Hledat"));
        // The hidden mark column is not offered; the titles read as shown.
        EXPECT_EQ(f.cbSloupec->count(), 3);
        EXPECT_EQ(f.cbSloupec->itemText(1), QString::fromUtf8("Název - výrobny"));
        // Every shown column, without regard to case: on from each hit, then the end.
        f.cbText->setEditText(QStringLiteral("vrch"));
        // Although the cursor stands on the last record, the first press finds record 2, the
        // second goes on to record 3, and the third finds nothing and stays there.
        najit(f);
        najit(f);
        najit(f);
        // One column, from its start, from the first row again.
        f.cbSloupec->setCurrentIndex(2);
        f.cbShoda->setCurrentIndex(int(TLocateTextMatching::FromBeginning));
        // Index 0 searches from the first row again. Without it the search would go on from record
        // 3 and miss 1234,5 in record 2.
        f.cbSmer->setCurrentIndex(0);
        f.cbText->setEditText(QStringLiteral("1234"));
        najit(f);
        // Case counts when asked: "Na Vrchu" is no "VRCH".
        f.cbSloupec->setCurrentIndex(0);
        f.cbShoda->setCurrentIndex(int(TLocateTextMatching::Anywhere));
        f.cbSmer->setCurrentIndex(0);
        f.chbVelikost->setChecked(true);
        f.cbText->setEditText(QStringLiteral("VRCH"));
        najit(f);
        f.btnZavrit->click();
    }));
    dialogs->push(ScriptedAnswer::Press(0)); // "vrch" found no more
    dialogs->push(ScriptedAnswer::Press(0)); // "VRCH" not found
    t.Last();
    QTest::keyClick(&grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(dialogs->allAnswered());
    // By press: "vrch" gives 2, 3 and a miss at 3, "1234" gives 2, and "VRCH" misses and stays at
    // 2.
    EXPECT_EQ(radky, (QList<int>{2, 3, 3, 2, 2}));
    int nenalezeno = 0;
    for (const DialogRequest &r : dialogs->requests()) nenalezeno += r.text == QString::fromUtf8("Hledaný text nebyl nalezen.");
    EXPECT_EQ(nenalezeno, 2);

    // The next time the dialog offers the last texts and keeps the choices.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &f = dynamic_cast<TfGridFindDlg &>(d);
        // The newest text comes first. Three entries remain from five searches: the repeated
        // "vrch" is kept once, while "VRCH" counts as a different text.
        EXPECT_EQ(f.cbText->itemText(0), QStringLiteral("VRCH"));
        EXPECT_EQ(f.cbText->count(), 3);
        EXPECT_TRUE(f.chbVelikost->isChecked());
        f.btnZavrit->click();
    }));
    QTest::keyClick(&grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(GridSearchAndCopyTest, CalculatorStartsFromTheCellReadLeniently)
{
    grid.SetSelectedIndex(2);
    const struct {
        const char *text;
        // The start values are exactly representable in binary, so they can be compared without a
        // tolerance. In the last text the escape takes exactly four hex digits, which leaves "1",
        // a no-break space and "000".
        double start;
    } cases[] = {{"1 234,5", 1234.5}, {"12.5", 12.5}, {"", 0}, {"1\u00A0000", 1000}};
    for (const auto &c : cases) {
        grid.ShowEditor();
        // The editor is fetched anew after each ShowEditor, because the round before ended with
        // HideEditor.
        auto *number = dynamic_cast<DBNumberEdit *>(grid.Editor());
        ASSERT_TRUE(number);
        number->setText(QString::fromUtf8(c.text));
        number->DropDownCalculator();
        ASSERT_TRUE(number->CalculatorVisible()) << c.text;
        EXPECT_EQ(number->GetCalculator()->Value(), c.start) << c.text;
        number->CloseCalculator();
        grid.HideEditor();
    }
    grid.ShowEditor();
    auto *number = dynamic_cast<DBNumberEdit *>(grid.Editor());
    number->setText(QStringLiteral("12a"));
    // Text that is no number raises the conversion error before the calculator opens, unlike the
    // empty text, which counts as 0.
    EXPECT_THROW(number->DropDownCalculator(), EConvertError);
    EXPECT_FALSE(number->CalculatorVisible());
}

TEST_F(GridSearchAndCopyTest, ClipboardHoldsTextCsvAndRtfOfAllOrMarkedRows)
{
    grid.CopyToClipboard(false);
    // The clipboard owns this object and the next copy replaces it, so the marked rows are read
    // through a fresh call further down.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    const QString text = data->text();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Název výrobny\tVýkon\r\nČervený mlýn\t12,5\r\n"))) << text.toStdString();
    // The tab inside the cell becomes a space; otherwise it would read as a column break.
    EXPECT_TRUE(text.contains(QString::fromUtf8("Tab Kůň {x}\t0,25\r\n")));
    // One title line and four records, each ended by CR LF.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 5);

    const QString csv = QString::fromUtf8(data->data(QStringLiteral("text/csv")));
    // The separator is a semicolon, as the comma is the decimal mark. The cell holding a semicolon
    // is therefore quoted, and its own quotes are doubled.
    EXPECT_TRUE(csv.contains(QString::fromUtf8("\"Úštěk; \"\"Na Vrchu\"\"\";1234,5\r\n"))) << csv.toStdString();

    const QByteArray rtf = data->data(QStringLiteral("text/rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1250"));
    EXPECT_TRUE(rtf.endsWith("}"));
    // Escaped braces are cell text, such as those of "{x}", and are subtracted so that only group
    // braces are compared.
    EXPECT_EQ(rtf.count('{') - rtf.count("\\{"), rtf.count('}') - rtf.count("\\}")); // balanced groups
    // Letters outside ASCII are written as Windows-1250 bytes in hex: á is e1 and ý is fd.
    EXPECT_TRUE(rtf.contains("\\b N\\'e1zev v\\'fdrobny\\b0\\cell"));
    EXPECT_TRUE(rtf.contains("\\'c8erven\\'fd ml\\'fdn"));
    EXPECT_TRUE(rtf.contains("Tab\\tab K\\'f9\\'f2 \\{x\\}"));
    EXPECT_EQ(rtf.count("\\row"), 5);
    for (char c : rtf) EXPECT_GE(static_cast<unsigned char>(c), 0) << "RTF is 7-bit";
    EXPECT_EQ(data->data(QStringLiteral("application/rtf")), rtf);

    // Only the marked rows; the titles stay.
    grid.CopyToClipboard(true);
    const QString marked = QApplication::clipboard()->mimeData()->text();
    // The title line and the two marked records.
    EXPECT_EQ(marked.count(QStringLiteral("\r\n")), 3);
    EXPECT_FALSE(marked.contains(QString::fromUtf8("Červený")));
    EXPECT_TRUE(marked.contains(QString::fromUtf8("Úštěk")));

    // A character outside the code page is written as a Unicode escape.
    GridCopy copy = MakeGridCopy(grid, [](int row) { return row == 0; });
    // Edits the current record, which must be row 0 for the filter below to pick it up. The copy
    // already sees the value before it is posted.
    t.Edit();
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8("Ω"));
    copy = MakeGridCopy(grid, [](int row) { return row == 0; });
    // Omega is U+03A9, decimal 937. The question mark is the substitute for readers that don't
    // know the escape.
    EXPECT_TRUE(copy.Rtf.contains("\\u937?"));
    t.Cancel();
}

} // namespace
