/*
 * Drives a suggestion pop-up with simulated key and mouse events and checks the matching, the
 * filtering of its table, its visibility, the focus and the value written back. The pop-up tests
 * share one set of field definitions and three sample rows; text typed into a line edit or a grid
 * cell becomes the filter, and choosing a row puts its Kod into that control. The first fixture
 * keeps the rows in a memory table, the grid test builds its own form and tables, and the second
 * fixture queries a temporary database on a worker thread. Rows must be in place before typing can
 * open a pop-up, and the control must have the focus, because the fixture's key helpers send to
 * the focused widget.
 */
#include "uNaseptavac.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "DataSource.h"
#include "Field.h"
#include "MemTable.h"
#include "ScriptedDialogService.h"
#include "SysUtilsMX.h"
#include "ApplicationMX.h"
#include "ControlsServices.h"
#include "dbUtilsMX.h"
#include "uDBGridMX.h"
#include "uFormInfo.h"
#include "uNaseptavacData.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <future>
#include <gtest/gtest.h>

namespace {
// Kod is searched at its start, Nazev anywhere, Mesto only shown, Id hidden.
TFieldDefsMXArray suggestionDefs()
{
    TFieldDefsMXArray defs(4);
    defs[0] = {.FieldName = QStringLiteral("Id"), .FieldType = ftInteger, .ExistsInDB = true};
    defs[1] = {.FieldName = QStringLiteral("Kod"), .DisplayLabel = QStringLiteral("Kód"), .FieldType = ftWideString,
               .Visible = true, .ExistsInDB = true, .Width = 10, .DisplayWidth = 60};
    // The flag is added after the whole element has been assigned; done earlier, the assignment
    // would overwrite it. The same holds for Mesto below.
    defs[1].Vlastnosti.include(fdvNaseptavacZacatek);
    defs[2] = {.FieldName = QStringLiteral("Nazev"), .DisplayLabel = QStringLiteral("Název"),
               .FieldType = ftWideString, .Visible = true, .ExistsInDB = true, .Width = 40, .DisplayWidth = 140};
    defs[3] = {.FieldName = QStringLiteral("Mesto"), .DisplayLabel = QStringLiteral("Město"),
               .FieldType = ftWideString, .Visible = true, .ExistsInDB = true, .Width = 40, .DisplayWidth = 90};
    defs[3].Vlastnosti.include(fdvNaseptavacJenZobrazit);
    return defs;
}

// The texts are UTF-8 literals, so each use has to go through QString::fromUtf8 or the Czech
// letters are lost.
struct Row {
    int id;
    const char *kod, *nazev, *mesto;
};
// Key clicks of any text; Czech letters carry their upper-case code point as the key.
void typeInto(QWidget *w, const QString &text)
{
    // The text is passed along with the key code, so the control receives "ž" itself and need not
    // derive it from the code. The case of the typed character survives too, since only the key is
    // upper-cased.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
}

// The tests depend on these values. The codes are not in alphabetical order, so a sorted result
// differs from the insertion order; the names differ from their plain spelling by diacritics; and
// the first Mesto contains a "u" that would add a match for "ú" if that field were searched.
const Row Rows[] = {{1, "MVE1", "MVE Žďár", "Žďár nad Sázavou"},
                    {2, "FVE2", "FVE Úštěk", "Úštěk"},
                    {3, "VTE3", "VTE Křížová", "Brno"}};

// A form with two edits; the first gets a pop-up over a memory table.
class NaseptavacTest : public ::testing::Test {
protected:
    // The table gets its fields from the same definitions as the pop-up and is open, but still
    // empty, when the pop-up is created. The form has to be shown and activated before the events
    // are processed, otherwise the edit would not hold the focus that type() and key() rely on.
    void SetUp() override
    {
        form.setObjectName(QStringLiteral("fZadani"));
        auto *l = new QVBoxLayout(&form);
        l->addWidget(edit = new QLineEdit(&form));
        l->addWidget(other = new QLineEdit(&form));
        // With key preview the form also gets to see the keys of its controls, so the Down, Esc
        // and Enter checks show that it leaves them to an open pop-up.
        form.SetKeyPreview(true);
        CreateMissingFields(defs, table, {}, nullptr);
        table.Open();
        popup = TfNaseptavac::Create(&source, QString(), edit, defs, QStringLiteral("Kod"));
        form.show();
        form.activateWindow();
        edit->setFocus();
        QApplication::processEvents();
    }
    // Kept apart from SetUp so that a test can first type against an empty table. Appending leaves
    // the cursor on the last row, hence the return to the first one.
    void fill()
    {
        for (const Row &r : Rows)
            table.AppendRecord({Variant(r.id), Variant(QString::fromUtf8(r.kod)), Variant(QString::fromUtf8(r.nazev)),
                                Variant(QString::fromUtf8(r.mesto))});
        table.First();
    }
    // Looks the focused widget up on every call, so text follows the focus: after
    // other->setFocus() it would go to the second edit.
    void type(const QString &text) { typeInto(QApplication::focusWidget(), text); }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    }
    QString count() const { return popup->LPocetZaznamu->text(); }

    // The order of the members matters: the source needs the table when it is constructed, and the
    // pop-up, declared last, is destroyed first, while the edit, the source and the table still
    // exist.
    TFieldDefsMXArray defs = suggestionDefs();
    TFormMX form;
    QLineEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    MemTable table;
    DataSource source{&table};
    std::unique_ptr<TfNaseptavac> popup;
};
} // namespace

TEST(NaseptavacFilter, MatchesByModeIgnoringCaseAndDiacriticsUnlessAsked)
{
    const TNasVyhledatText loose;
    const TNasVyhledatText caseSensitive{.CaseSensitive = true};
    const TNasVyhledatText diacritics{.Diakritika = true};
    // One row per rule: the filter is looked for in the value under the given mode and options.
    // The two options are independent: with diacritics respected, "žďár" still matches "ŽĎÁR"
    // because case stays ignored. vdsNe rejects even "mve" against "MVE Žďár", which both other
    // modes accept.
    struct Case {
        const char *filter, *value;
        TVyhledavatDleSloupce mode;
        TNasVyhledatText options;
        bool match;
    } cases[] = {
        {"zdar", "MVE Žďár", vdsAno, loose, true},
        {"ŽĎÁR", "mve zdar", vdsAno, loose, true},
        {"mve", "MVE Žďár", vdsJenZacatek, loose, true},
        {"zdar", "MVE Žďár", vdsJenZacatek, loose, false}, // contains it, but not at the start
        {"mve", "MVE Žďár", vdsNe, loose, false},
        {"mve", "MVE Žďár", vdsAno, caseSensitive, false},
        {"MVE", "MVE Žďár", vdsAno, caseSensitive, true},
        {"zdar", "MVE Žďár", vdsAno, diacritics, false},
        {"žďár", "MVE ŽĎÁR", vdsAno, diacritics, true},
        {"x", "", vdsAno, loose, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NaseptavacMatch(QString::fromUtf8(c.filter), QString::fromUtf8(c.value), c.mode, c.options), c.match)
            << c.filter << " / " << c.value;
}

TEST_F(NaseptavacTest, SearchesOnlyTheFieldsItsDefinitionsAllow)
{
    // The pairs of field and mode follow the order of the definitions. Id is missing as it is not
    // visible, Mesto because of its show-only flag.
    const auto &searched = popup->SearchedFields();
    ASSERT_EQ(searched.size(), 2u);
    EXPECT_EQ(searched[0].first->FieldName(), QStringLiteral("Kod"));
    EXPECT_EQ(searched[0].second, vdsJenZacatek);
    EXPECT_EQ(searched[1].first->FieldName(), QStringLiteral("Nazev"));
    EXPECT_EQ(searched[1].second, vdsAno);
    // Visible definitions only, each scaled, plus the margin.
    EXPECT_EQ(popup->width(), 60 + 140 + 90 + 10);
    EXPECT_EQ(popup->Grid->ColumnCount(), 3);

    QWidget plain;
    // The inner handler checks the message and rethrows; without the rethrow EXPECT_THROW would
    // see no exception and fail.
    EXPECT_THROW(
        try { TfNaseptavac::Create(&source, QString(), &plain, defs, QStringLiteral("Kod")); } catch (
            const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Nepodporovaný typ komponenty!"));
            throw;
        },
        Exception);
}

TEST_F(NaseptavacTest, TypingOpensThePopupOnlyWithSuggestionsAndWithoutAltOrCtrl)
{
    // The table is still empty here, so a plain letter that would otherwise match MVE1 must leave
    // the pop-up closed.
    type(QStringLiteral("m"));
    EXPECT_FALSE(popup->isVisible()) << "no suggestions yet";
    edit->clear();
    fill();
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_X, Qt::AltModifier);
    key(Qt::Key_F5);
    key(Qt::Key_PageDown);
    EXPECT_FALSE(popup->isVisible());
    // Everything typed below goes to the focused widget, so the test stops here if one of the keys
    // above moved the focus.
    ASSERT_EQ(QApplication::focusWidget(), edit);
    edit->clear(); // an edit takes Alt+X as a character

    type(QStringLiteral("ž"));
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(FindNaseptavac(edit, true) == popup.get());
    EXPECT_EQ(popup->pos(), edit->mapToGlobal(QPoint(0, edit->height())));
    EXPECT_EQ(QApplication::focusWidget(), edit) << "the control keeps the focus";
    EXPECT_EQ(popup->FiltrStr(), QStringLiteral("ž"));
    EXPECT_EQ(table.RecordCount(), 2); // "MVE Žďár", "VTE Křížová"
    EXPECT_EQ(count(), QStringLiteral("2"));
    // The filter is the whole text of the edit, now "žď". It still fits "MVE Žďár" but no longer
    // "VTE Křížová", which has only the first letter.
    type(QStringLiteral("ď"));
    EXPECT_EQ(table.RecordCount(), 1);

    type(QStringLiteral("x"));
    EXPECT_EQ(table.RecordCount(), 0);
    // With no match the pop-up stays informative: the label that otherwise shows the bare count
    // quotes the filter instead.
    EXPECT_EQ(count(), QStringLiteral("Zadanému řetězci \"žďx\" neodpovídají žádné záznamy."));
    // Three steps back remove "žďx" completely, so the next character starts a new filter.
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    type(QStringLiteral("3"));
    EXPECT_EQ(table.RecordCount(), 0) << "Kod is searched at its start only; \"VTE3\" merely contains it";
    key(Qt::Key_Backspace);
    type(QStringLiteral("vt"));
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("VTE3"));
}

TEST_F(NaseptavacTest, KeysOfTheOpenPopupChooseMoveAndCloseWithoutClosingTheForm)
{
    fill();
    type(QStringLiteral("e"));
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(table.RecordCount(), 3);
    // Sets a known starting row, so that one Down must end on record 2.
    table.First();
    key(Qt::Key_Down);
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_EQ(QApplication::focusWidget(), edit) << "Down goes to the suggestions, not to the next control";

    key(Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(form.isVisible()) << "Esc closed the pop-up, not the form";
    EXPECT_FALSE(table.Filtered());

    edit->clear();
    // Only "FVE Úštěk" matches. The "u" in "Žďár nad Sázavou" does not count because Mesto is not
    // searched, so Enter has a single row to choose.
    type(QStringLiteral("ú"));
    ASSERT_TRUE(popup->isVisible());
    key(Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("FVE2"));
    EXPECT_EQ(QApplication::focusWidget(), edit) << "Enter chose, it did not move the focus";
    EXPECT_EQ(table.RecordCount(), 3) << "the suggestions are unfiltered again";
}

TEST_F(NaseptavacTest, AHandledChoiceLeavesTheTextAlone)
{
    fill();
    QString chosen;
    // Setting handled to true takes over the choice: the handler receives the Kod of the current
    // row and the pop-up still closes, but the edit keeps what was typed.
    popup->OnVyberZaznam = [&chosen](const QString &kod, bool &handled) {
        chosen = kod;
        handled = true;
    };
    type(QStringLiteral("krizova"));
    ASSERT_TRUE(popup->isVisible());
    key(Qt::Key_Enter);
    EXPECT_EQ(chosen, QStringLiteral("VTE3"));
    EXPECT_EQ(edit->text(), QStringLiteral("krizova"));
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(NaseptavacTest, LeavingTheControlHidesThePopupButAClickIntoItDoesNot)
{
    fill();
    type(QStringLiteral("ve"));
    ASSERT_TRUE(popup->isVisible());
    // The filter "ve" leaves MVE1 and FVE2, so index 1 is FVE2. The rectangle is in viewport
    // coordinates, which is why the clicks go to the viewport and not to the grid.
    const QRect second = popup->Grid->visualRect(popup->Grid->model()->index(1, 0));
    QTest::mouseClick(popup->Grid->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(table.RecNo(), 2);
    // A single click only moves to the row; the double click chooses it, writes its Kod and closes
    // the pop-up.
    QTest::mouseDClick(popup->Grid->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(edit->text(), QStringLiteral("FVE2"));
    EXPECT_FALSE(popup->isVisible());

    type(QStringLiteral("x"));
    // Replaces the text without a key event. The following "v" then makes the filter "mv", which
    // matches MVE1 and reopens the pop-up for the focus check.
    edit->setText(QStringLiteral("m"));
    type(QStringLiteral("v"));
    ASSERT_TRUE(popup->isVisible());
    other->setFocus();
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(NaseptavacTest, ThePreviousFilterDecidesFirstAndComesBack)
{
    fill();
    int asked = 0;
    // Drops the record with Id 2 and counts its calls, which later shows whether this handler is
    // the one in use.
    table.OnFilterRecord = [&asked](DataSet &ds, bool &accept) {
        ++asked;
        accept = ds.FieldByName(QStringLiteral("Id"))->AsInteger() != 2;
    };
    table.SetFiltered(true);
    type(QStringLiteral("ve"));
    ASSERT_TRUE(popup->isVisible());
    // Both filters must accept a row: "ve" fits MVE1 and FVE2, and the handler drops FVE2, leaving
    // one.
    EXPECT_EQ(table.RecordCount(), 1) << "FVE2 contains the text but the table's filter drops it";
    popup->HideNaseptavac();
    EXPECT_TRUE(table.Filtered());
    // The count already includes calls made while the pop-up was open, so it restarts before the
    // table is read again. Ids 1 and 3 then remain.
    asked = 0;
    table.Resync();
    EXPECT_GT(asked, 0) << "the table's own filter handler is back";
    EXPECT_EQ(table.RecordCount(), 2);
}

TEST_F(NaseptavacTest, TheMatchedTextIsDrawnInRed)
{
    fill();
    // Counts clearly red pixels in a picture of the grid. The limits leave room for shades at the
    // edges of letters while excluding black text and light backgrounds.
    const auto redPixels = [this] {
        const QImage image = popup->Grid->viewport()->grab().toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        return red;
    };
    type(QStringLiteral("k"));
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->FiltrStr(), QStringLiteral("k"));
    EXPECT_GT(redPixels(), 0);
    // The counter-check: with an empty filter nothing is highlighted, so the red found before came
    // from the match and not from the grid's own colours.
    popup->SetFiltrStr(QString());
    EXPECT_EQ(redPixels(), 0);
}

TEST_F(NaseptavacTest, FormsAskAboutAndHideTheirPopups)
{
    fill();
    type(QStringLiteral("e"));
    ASSERT_TRUE(popup->isVisible());
    // An open pop-up makes the form leave Enter to its edit; the neighbouring edit without one
    // gets no such exception.
    EXPECT_TRUE(form.ControlKeepsKey(edit, Qt::Key_Return));
    EXPECT_FALSE(form.ControlKeepsKey(other, Qt::Key_Return));
    EXPECT_EQ(FindNaseptavac(other, false), nullptr);
    QWidget elsewhere;
    // Hiding is limited to the pop-ups belonging to the given widget, so an unrelated one changes
    // nothing.
    HideAllNaseptavac(&elsewhere);
    EXPECT_TRUE(popup->isVisible());
    HideAllNaseptavac(&form);
    EXPECT_FALSE(popup->isVisible());
    // The second argument limits the search to visible pop-ups: a hidden one is found only with
    // false.
    EXPECT_EQ(FindNaseptavac(edit, true), nullptr);
    EXPECT_EQ(FindNaseptavac(edit, false), popup.get());
}

// A grid whose Kod column gets suggestions.
TEST(NaseptavacGrid, TypingInTheColumnOpensAndEnterWritesTheKeyIntoTheEditorAndTheField)
{
    const TFieldDefsMXArray defs = suggestionDefs();
    MemTable suggestions;
    CreateMissingFields(defs, suggestions, {}, nullptr);
    suggestions.Open();
    for (const Row &r : Rows)
        suggestions.AppendRecord({Variant(r.id), Variant(QString::fromUtf8(r.kod)),
                                  Variant(QString::fromUtf8(r.nazev)), Variant(QString::fromUtf8(r.mesto))});
    DataSource suggestionSource(&suggestions);

    MemTable records;
    records.GetFieldDefs().add(QStringLiteral("Poradi"), ftInteger);
    records.GetFieldDefs().add(QStringLiteral("Kod"), ftWideString, 10);
    records.Open();
    records.AppendRecord({Variant(1), Variant(QStringLiteral("—"))});
    records.First();
    DataSource recordSource(&records);
    TFormMX form;
    auto *grid = new TDBGridMX(&form);
    (new QVBoxLayout(&form))->addWidget(grid);
    grid->SetDataSource(&recordSource);
    grid->AddDefaultColumns();
    form.resize(400, 200);
    form.show();
    form.activateWindow();
    grid->setFocus();
    QApplication::processEvents();
    // The field name ties the pop-up to the Kod column of the grid; the tests on a plain edit pass
    // an empty name there.
    auto popup = TfNaseptavac::Create(&suggestionSource, QStringLiteral("Kod"), grid, defs, QStringLiteral("Kod"));

    grid->SetSelectedIndex(0);
    QTest::keyClick(grid, Qt::Key_7);
    EXPECT_FALSE(popup->isVisible()) << "another column";
    // The digit may have opened the editor of the first column; it is cancelled so that the next
    // typing starts in Kod.
    if (grid->EditorVisible()) QTest::keyClick(grid->Editor(), Qt::Key_Escape);
    grid->SetSelectedIndex(1);
    typeInto(grid, QStringLiteral("f"));
    ASSERT_TRUE(popup->isVisible());
    ASSERT_TRUE(grid->EditorVisible());
    const QRect cell = grid->visualRect(grid->currentIndex());
    // QRect::bottom() is the last pixel row inside the cell, so one more is added to place the
    // pop-up directly below it.
    EXPECT_EQ(popup->pos(), grid->viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom() + 1)));
    // The first letter went to the grid and opened the editor; from here on keys must go to the
    // editor, which now holds the text used as the filter.
    typeInto(grid->Editor(), QStringLiteral("v"));
    EXPECT_EQ(popup->FiltrStr(), QStringLiteral("fv"));
    EXPECT_EQ(suggestions.RecordCount(), 1);
    QTest::keyClick(grid->Editor(), Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    ASSERT_TRUE(grid->EditorVisible());
    EXPECT_EQ(qobject_cast<QLineEdit *>(grid->Editor())->text(), QStringLiteral("FVE2"));
    EXPECT_EQ(records.FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("FVE2"));

    // Esc in the editor closes the pop-up, not the form (the record is not being edited).
    records.CheckBrowseMode();
    ASSERT_EQ(records.State(), dsBrowse);
    if (!grid->EditorVisible()) grid->ShowEditor();
    form.SetKeyPreview(true);
    typeInto(grid->Editor(), QStringLiteral("m"));
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(FindNaseptavac(grid->Editor(), true), popup.get()) << "the editor is part of the grid";
    QTest::keyClick(grid->Editor(), Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(form.isVisible());

    // Moving to another column hides the pop-up.
    typeInto(grid->Editor(), QStringLiteral("m"));
    ASSERT_TRUE(popup->isVisible());
    grid->SetSelectedIndex(0);
    EXPECT_FALSE(popup->isVisible());
}

// Suggestions loaded from a database on a thread of their own.
class NaseptavacDbTest : public ::testing::Test {
protected:
    // Id is a counter left out of the inserts, so the database numbers the rows itself. The
    // definitions get the table name "v" to match the alias in the FROM text; AddDataSet then
    // takes the ordering, the condition and the source, in that order.
    void SetUp() override
    {
        conn.SetConnectionString(connectionString());
        conn.Open();
        ExecSQL(QStringLiteral("CREATE TABLE Vyrobny (Id COUNTER PRIMARY KEY, Kod VarChar(10), Nazev VarChar(40), "
                               "Mesto VarChar(40))"),
                &conn);
        for (const Row &r : Rows)
            ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev, Mesto) VALUES ('%1', '%2', '%3')")
                        .arg(QString::fromUtf8(r.kod), QString::fromUtf8(r.nazev), QString::fromUtf8(r.mesto)),
                    &conn);
        for (TFieldDefMX &def : defs) def.TableName = QStringLiteral("v");
        item = data.AddDataSet(QStringLiteral("Vyrobny"), defs, QStringLiteral("v.Kod"), QStringLiteral("v.Id > 0"),
                               QStringLiteral("Vyrobny v"));
    }
    QString connectionString() const
    {
        return QStringLiteral("Data Source=%1").arg(dir.filePath(QStringLiteral("pvr.mdb")));
    }
    // Reads the rows by index without moving the cursor. A table that is not open yet gives an
    // empty list, which lets a test poll for the arrival of the rows.
    QStringList kody() const
    {
        QStringList out;
        TAdoMD &t = item->AdoMd();
        for (int r = 0; t.Active() && r < t.RecordCount(); ++r)
            out << t.RowValue(r, t.FieldByName(QStringLiteral("Kod"))).toString();
        return out;
    }

    // Must stay ahead of data, whose initializer calls connectionString() and so needs the
    // directory to exist.
    QTemporaryDir dir;
    TAdoConnectionMX conn;
    TFieldDefsMXArray defs = suggestionDefs();
    TNaseptavacData data{connectionString(), nullptr, tdMSJet};
    TNaseptavacDataItem *item = nullptr;
};

TEST_F(NaseptavacDbTest, AnItemQueriesItsDefinitionsAndIsFoundByName)
{
    EXPECT_EQ(item->CommandText(), QStringLiteral("SELECT v.Id, v.Kod, v.Nazev, v.Mesto\r\n FROM Vyrobny v\r\n"
                                                  " WHERE v.Id > 0\r\n ORDER BY v.Kod"));
    TFieldDefsMXArray fewer = defs;
    // A definition not in the database is left out of the SELECT but still gets a field. The empty
    // ordering and condition leave out their clauses altogether.
    fewer[3].ExistsInDB = false;
    TNaseptavacDataItem *other = data.AddDataSet(QStringLiteral("Jen kódy"), fewer, {}, {}, QStringLiteral("Vyrobny v"));
    EXPECT_EQ(other->CommandText(), QStringLiteral("SELECT v.Id, v.Kod, v.Nazev\r\n FROM Vyrobny v"));
    EXPECT_NE(other->AdoMd().FindField(QStringLiteral("Mesto")), nullptr) << "every definition has a field";
    // Names are compared without regard to case, including accented letters: "KÓDY" finds "kódy".
    EXPECT_EQ(data.FindItem(QStringLiteral("jen KÓDY")), other);
    EXPECT_EQ(data.FindItem(QStringLiteral("nic")), nullptr);
}

TEST_F(NaseptavacDbTest, ALoadRunsOnItsOwnThreadAndHandsTheRowsBack)
{
    data.LoadData();
    // The rows arrive by a queued call once the thread has finished.
    for (int i = 0; i < 500 && kody().isEmpty(); ++i) QTest::qWait(10);
    EXPECT_FALSE(data.InThread());
    EXPECT_EQ(kody(), QStringList({QStringLiteral("FVE2"), QStringLiteral("MVE1"), QStringLiteral("VTE3")}));
    EXPECT_EQ(item->AdoMd().ADOConnectionString(), connectionString()) << "bound for later refreshes";

    ExecSQL(QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev, Mesto) VALUES ('BPS4', 'BPS Lhota', 'Lhota')"), &conn);
    // Loads just this item again. The wait is needed before counting, since the load returns while
    // its thread may still be running.
    data.LoadData(item);
    ASSERT_TRUE(data.WaitForLoad());
    EXPECT_EQ(kody().size(), 4) << "a wait takes the rows over without the event loop";
}

TEST_F(NaseptavacDbTest, AFailedLoadReachesTheExceptionHandlerAndKeepsTheOldRows)
{
    // Loads directly on the open connection, without a thread, so the data is known to be readable
    // before the failure is provoked.
    item->LoadData(conn);
    ASSERT_EQ(kody().size(), 3);
    QStringList reported;
    ScopedServices<TControlsServices> services;
    services->appExceptionHandler = [&reported](Exception &e) { reported << e.message(); };
    // The string points into a directory that was never created, so the threaded load fails to
    // connect, while the explicit connection still works and supplies the three old rows.
    TNaseptavacData broken(QStringLiteral("Data Source=%1").arg(dir.filePath(QStringLiteral("chybi/x.mdb"))), &conn,
                           tdMSJet);
    TNaseptavacDataItem *brokenItem = broken.AddDataSet(QStringLiteral("x"), defs, {}, {}, QStringLiteral("Vyrobny v"));
    brokenItem->LoadData(conn);
    broken.LoadData();
    // True means that the load has ended, not that it succeeded; the failure shows only in the
    // reported message.
    EXPECT_TRUE(broken.WaitForLoad());
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(brokenItem->AdoMd().RecordCount(), 3);
    EXPECT_EQ(brokenItem->AdoMd().ADOConnection(), &conn) << "the explicit connection serves the table";
}

TEST_F(NaseptavacDbTest, ALoadThatNeverAnswersEndsTheWaitWithAMessage)
{
    // Gives the item its rows in advance. Typing "m" would match MVE1, so the pop-up staying
    // closed is due to the stalled load and not to a lack of suggestions.
    item->LoadData(conn);
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QApplication::processEvents();
    auto popup = TfNaseptavac::Create(item, QString(), &edit, QStringLiteral("Kod"));

    std::promise<void> release;
    // A shared future can be copied into the handler, which a plain one cannot. The load thread
    // then blocks in the handler until the promise is fulfilled, so the handler has to be set
    // before the load starts.
    std::shared_future<void> released = release.get_future().share();
    data.OnLoadThreadStart = [released] { released.wait(); };
    // Short enough for typing to run into the limit quickly; it is raised again before the wait
    // that is meant to succeed.
    data.LoadWaitLimitMs = 50;
    data.LoadData();
    ASSERT_TRUE(data.InThread());

    ScopedScriptedDialogs dialogs;
    // Queues the answer before the key is sent, because the message appears while the key is being
    // handled.
    dialogs->push(ScriptedAnswer::Press(0));
    typeInto(&edit, QStringLiteral("m"));
    EXPECT_FALSE(popup->isVisible());
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].text, NaseptavacLoadStalledText);
    EXPECT_EQ(TfFormInfo::GetForm(), nullptr) << "the information window is gone";

    // Starting another load waits for the running one first and throws once the limit is over, so
    // two loads never run side by side here.
    try {
        data.LoadData();
        ADD_FAILURE() << "a second load started beside the stalled one";
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), NaseptavacLoadStalledText);
    }

    // Lets the blocked thread go on. Once its rows have been taken over, the same key that failed
    // before opens the pop-up.
    release.set_value();
    data.LoadWaitLimitMs = 10000;
    ASSERT_TRUE(data.WaitForLoad());
    edit.clear();
    typeInto(&edit, QStringLiteral("m"));
    EXPECT_TRUE(popup->isVisible());
}
