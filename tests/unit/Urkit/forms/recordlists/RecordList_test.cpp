// The record list over a real database: loading, filters, record actions,
// mass edit and staying current.

#include "RecordListFixture.h"

#include "GridColumn.h"
#include "RtfReader.h"
#include "SeznDetailPanel.h"
#include "SeznGrid.h"
#include "uSortBase.h"
#include "uAktualizujDataZLogu.h"
#include "uZaznamLog.h"

#include <QCheckBox>
#include <QLabel>

namespace {

using namespace reclist;

// Drives a list form over a real table and compares what it shows with what the database holds. A
// test builds the list with make(), whose optional lambda sets the mandatory condition, mode or
// cap before the table is opened, and then opens it and acts on it. Answers to modal dialogs are
// queued in dialogs before the call that raises them, in the order in which the dialogs appear.
// Expected counts come mostly from expected(), which takes a predicate over Row. SQL executed
// directly on db goes around the list, which is how the tests imitate changes made elsewhere.
const QString Zkracen = QStringLiteral("Seznam byl zkrácen na %1 záznamů. Použijte filtr pro omezení.");

// --- Loading -------------------------------------------------------------------

TEST_F(RecordListDb, LoadsTheMandatoryConditionAndCapsTheRows)
{
    const struct Case {
        const char *name;
        QString povinne;
        TRozpracMod mode;
        // The truncation hint depends on the row count reaching the cap, not on rows really being
        // left out: with 3000 rows a cap of 3000 gives the hint and a cap of 3001 does not.
        int cap;
        QString where; // given to OpenTable
        std::function<bool(const Row &)> expect;
        bool truncated;
    } cases[] = {
        {"everything", {}, rmNeresit, 100000, {}, [](const Row &) { return true; }, false},
        {"cap reached", {}, rmNeresit, Rows, {}, [](const Row &) { return true; }, true},
        {"cap one above", {}, rmNeresit, Rows + 1, {}, [](const Row &) { return true; }, false},
        // An OR in the list's own condition stays apart from the mode's condition.
        {"or-condition and finished only", QStringLiteral("Zakazka.Mnozstvi < 10 or Zakazka.Mnozstvi > 89"), rmNe,
         100000, {}, [](const Row &r) { return (r.mnozstvi() < 10 || r.mnozstvi() > 89) && !r.rozprac(); }, false},
        {"in progress only", {}, rmAno, 100000, {}, [](const Row &r) { return r.rozprac(); }, false},
        {"where already given", {}, rmNeresit, 100000, QStringLiteral("where Zakazka.Mnozstvi = 5"),
         [](const Row &r) { return r.mnozstvi() == 5; }, false},
        {"empty brackets", {}, rmNeresit, 100000, QStringLiteral("()"), [](const Row &) { return true; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make([&](TZakazkaSezn &l) {
            l.cap = c.cap;
            // The list has to bracket this condition when it adds the mode's. AND binds tighter
            // than OR, so an unbracketed "< 10 or > 89 and finished" would let in unfinished rows
            // with a quantity below 10.
            l.SetPovinneSQLWhere(c.povinne);
            l.SetRozpracMod(c.mode);
        });
        // Only a null where stands for the mandatory condition. The "()" case is not null, so it
        // is passed on as it is and must come out as no condition.
        list->OpenTable(c.where.isNull() ? list->PovinnaPodminka() : c.where);
        // The cap cuts the expected count too, so the same check serves the truncated and the
        // complete loads.
        EXPECT_EQ(rowCount(), std::min(c.cap, expected(c.expect)));
        EXPECT_EQ(list->LastHint(), c.truncated ? Zkracen.arg(c.cap) : QString());
        // The condition kept for refreshes never carries "where" or "()".
        EXPECT_FALSE(list->PravePouzivaneSQLWhere().startsWith(QLatin1String("where"), Qt::CaseInsensitive));
        EXPECT_NE(list->PravePouzivaneSQLWhere(), QStringLiteral("()"));
    }
}

TEST_F(RecordListDb, AFailingConditionFallsBackToTheMandatoryOneAndSaysSo)
{
    make([](TZakazkaSezn &l) { l.SetPovinneSQLWhere(QStringLiteral("Zakazka.Mnozstvi = 7")); });
    try {
        // The column does not exist, so the database rejects the statement. The error still has to
        // reach the caller, with the note about the fallback appended to its text.
        list->OpenTable(QStringLiteral("Zakazka.Neexistuje = 1"));
        FAIL() << "no error";
    } catch (const EErrorMX &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("\r\n\r\nSeznam byl otevřen bez filtru s výchozím řazením")));
    }
    // Although OpenTable threw, the list is left open and filled by the mandatory condition alone.
    EXPECT_EQ(rowCount(), expected([](const Row &r) { return r.mnozstvi() == 7; }));
}

TEST_F(RecordListDb, TheUsersSortIsKeptForTheNextOpening)
{
    make();
    list->OpenTable(list->PovinnaPodminka());
    EXPECT_EQ(table().FieldByName(QStringLiteral("Cislo"))->AsString(), QStringLiteral("Z0001")); // the default sort
    list->Sort()->AddFiledName(QStringLiteral("Castka"), true, -1, true);
    // Changing the sort object does not reorder the loaded rows by itself here; the table is
    // opened again, without a condition argument, to apply it.
    list->OpenTable();
    EXPECT_EQ(table().FieldByName(QStringLiteral("Cislo"))->AsString(), QStringLiteral("Z3000"));
    // The sort has to outlive the form, so the list is really freed and a new one made. The
    // pointer is cleared at once so that it does not dangle in between.
    FreeSezn(list);
    list = nullptr;
    make();
    list->OpenTable(list->PovinnaPodminka());
    // Z3000 comes first only under the sort by Castka; the default sort would put Z0001 here
    // again.
    EXPECT_EQ(table().FieldByName(QStringLiteral("Cislo"))->AsString(), QStringLiteral("Z3000"));
    EXPECT_EQ(list->labStatusSort->text(), QStringLiteral("Řazeno: Částka"));
}

// --- Filters -------------------------------------------------------------------

TEST_F(RecordListDb, DefaultFilterWorkingBrokenOrMissing)
{
    const QString repair = QStringLiteral("Opravte výchozí filtr v menu Nastavení programu - Uživatelské nastavení");
    const struct Case {
        const char *name;
        QString povinne;
        QString kod;
        bool stored;        // the engine knows the code
        QString condition;  // of the stored filter
        // Goes to OpenTableDefFiltr as its first argument. With false a missing filter falls back
        // without a message, as the two cases with code 0009 show.
        bool hlasit;
        QString status;
        std::function<bool(const Row &)> expect;
        QString message; // "" for none
    } cases[] = {
        {"working", {}, QStringLiteral("0002"), true, QStringLiteral("Zakazka.Mnozstvi < 5"), true,
         QStringLiteral("Filtr: Malé"), [](const Row &r) { return r.mnozstvi() < 5; }, {}},
        {"missing, reported", QStringLiteral("Zakazka.Del = 0"), QStringLiteral("0009"), false, {}, true,
         QStringLiteral("Filtr: Vše"), [](const Row &r) { return !r.del(); },
         QStringLiteral("Filtr neexistuje. Kód filtru: 0009\n") + repair}, // the box shows lines
        {"missing, silent", {}, QStringLiteral("0009"), false, {}, false, QStringLiteral("Filtr: Vše"),
         [](const Row &) { return true; }, {}},
        {"missing 0001 is no error", {}, QStringLiteral("0001"), false, {}, true, QStringLiteral("Filtr: Vše"),
         [](const Row &) { return true; }, {}},
        {"empty condition with a mandatory one", QStringLiteral("Zakazka.Del = 0"), QStringLiteral("0003"), true, {},
         true, QStringLiteral("Filtr: Malé"), [](const Row &r) { return !r.del(); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded requests pile up over the cases, so the number before this case is kept and
        // only the difference is compared below.
        const qsizetype asked = dialogs->requests().size();
        if (!c.message.isEmpty()) dialogs->push(ScriptedAnswer::Press(0));
        make([&](TZakazkaSezn &l) { l.SetPovinneSQLWhere(c.povinne); });
        // A case with stored false leaves the code unknown to the engine, which is what makes the
        // filter missing. The engine belongs to the list, so it is filled again after each make().
        if (c.stored) list->engine->filters[c.kod] = {c.condition, QStringLiteral("Malé")};
        // The record only names the filter; the condition is looked up when the list opens, so
        // both this and the engine's entry have to be in place before the next call.
        list->SetDefFiltrRec({tnfKod, 0, c.kod});
        list->OpenTableDefFiltr(c.hlasit, false);
        // When the filter is missing or its condition is empty, the mandatory condition still
        // applies: the two cases with "Zakazka.Del = 0" must not show cancelled orders.
        EXPECT_EQ(rowCount(), expected(c.expect));
        EXPECT_EQ(list->labStatusFiltr->text(), c.status);
        // The default filter itself offers no cancelling.
        EXPECT_TRUE(list->BtnZrusFiltr->isHidden());
        EXPECT_EQ(dialogs->requests().size() - asked, c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) { EXPECT_EQ(lastDialogText(), c.message); }
    }
}

TEST_F(RecordListDb, AnotherFilterIsCancelledBackToTheDefaultOne)
{
    make();
    list->engine->filters[QStringLiteral("0002")] = {QStringLiteral("Zakazka.Mnozstvi < 5"), QStringLiteral("Malé")};
    list->engine->filters[QStringLiteral("0003")] = {QStringLiteral("Zakazka.Mnozstvi = 50"), QStringLiteral("Půlka")};
    list->SetDefFiltrRec({tnfKod, 0, QStringLiteral("0002")});
    list->OpenTableDefFiltr(true, false);
    list->OpenTableFiltr(QStringLiteral("0003"), false);
    // Filter 0003 replaces the default one instead of narrowing it. Quantity 50 and quantity below
    // 5 exclude each other, so joined together they would give no rows rather than 30.
    EXPECT_EQ(rowCount(), 30);
    EXPECT_FALSE(list->BtnZrusFiltr->isHidden());
    EXPECT_EQ(list->LastHint(), QStringLiteral("Počet zobrazených záznamů 30\r\nZ celkového počtu 3000\r\n\r\nKliknutím "
                                               "na tlačítko \"Zrušit filtr\" zobrazíte všechny záznamy."));
    // The first cancelling returns to the default filter 0002 and its 150 rows, not to the whole
    // list.
    list->BtnZrusFiltr->click();
    EXPECT_EQ(rowCount(), 150);
    // The menu's cancelling goes one step further and drops the default filter as well, which
    // brings back all 3000 rows.
    list->ZrusitFiltrMenu();
    EXPECT_EQ(rowCount(), Rows);
    EXPECT_EQ(list->labStatusFiltr->text(), QStringLiteral("Filtr: Vše"));
}

TEST_F(RecordListDb, TheQuickFilterWinsOverACodeAndAnEmptyDateLoadsTheMandatoryCondition)
{
    // Ids up to 100 are dated today and the others 30 days back, so a quick filter starting five
    // days ago separates them exactly at id 100.
    ExecSQL(QStringLiteral("UPDATE Zakazka SET Datum = %1 WHERE Id <= 100").arg(DateToSQL(tdMSJet, false, Date())), &db);
    ExecSQL(QStringLiteral("UPDATE Zakazka SET Datum = %1 WHERE Id > 100").arg(DateToSQL(tdMSJet, false, Date() - 30)),
            &db);
    make([](TZakazkaSezn &l) { l.SetPovinneSQLWhere(QStringLiteral("Zakazka.Del = 0")); });
    list->engine->filters[QStringLiteral("0002")] = {QStringLiteral("Zakazka.Mnozstvi < 5"), QStringLiteral("Malé")};
    list->SetQuickFiltr(true, Date() - 5);
    // The code is given but must not count while the quick filter is on: the rows are those with a
    // recent date, whatever their quantity.
    list->OpenTableFiltr(QStringLiteral("0002"), false);
    EXPECT_EQ(rowCount(), expected([](const Row &r) { return r.i <= 100 && !r.del(); }));
    EXPECT_EQ(list->labStatusFiltr->text(), QStringLiteral("Filtr: Datum"));
    // The row count is checked with no opening in between, so on an open list this call has to
    // reload the rows itself. A date of 0 counts as empty and leaves only the mandatory condition,
    // not an empty list.
    list->SetQuickFiltr(true, 0);
    EXPECT_EQ(rowCount(), expected([](const Row &r) { return !r.del(); }));
    // Off again: the code applies.
    list->SetQuickFiltr(false, 0);
    list->OpenTableFiltr(QStringLiteral("0002"), false);
    EXPECT_EQ(rowCount(), expected([](const Row &r) { return r.mnozstvi() < 5 && !r.del(); }));
}

TEST_F(RecordListDb, MarkingByAFilterAddsToTheMarksOrSaysNothingWasMarked)
{
    make();
    // This condition is narrower than the filters below: quantities under 2 lie wholly inside it,
    // those over 50 wholly outside.
    list->OpenTable(QStringLiteral("Zakazka.Mnozstvi < 20"));
    list->engine->filters[QStringLiteral("0002")] = {QStringLiteral("Zakazka.Mnozstvi < 2"), QStringLiteral("Malé")};
    list->engine->filters[QStringLiteral("0004")] = {QStringLiteral("Zakazka.Mnozstvi > 50"), QStringLiteral("Velké")};
    list->MarkByFiltr(QStringLiteral("0002"));
    EXPECT_EQ(list->SelCount(), 60);
    // Rows outside the list's own condition are never marked.
    dialogs->push(ScriptedAnswer::Press(0)); // "Přidat k označeným"
    // Answers the message that nothing was marked, which follows the question whether to add to
    // the marks.
    dialogs->push(ScriptedAnswer::Press(0));
    list->MarkByFiltr(QStringLiteral("0004"));
    // The attempt that finds nothing must not clear the 60 marks made before.
    EXPECT_EQ(list->SelCount(), 60);
    EXPECT_EQ(lastDialogText(), QStringLiteral("Žádný záznam nebyl označen."));
    // A filter without a condition on a list without one marks everything, no dangling WHERE.
    list->engine->filters[QStringLiteral("0005")] = {QString(), QStringLiteral("Vše")};
    list->OpenTable(QString());
    list->MarkByFiltr(QStringLiteral("0005"));
    EXPECT_EQ(list->SelCount(), Rows);
}

// --- Deleting ------------------------------------------------------------------

TEST_F(RecordListDb, DeletingMarkedRecordsOneOfWhichIsGoneMeanwhile)
{
    make();
    list->OpenTable(list->PovinnaPodminka());
    markIds({10, 20, 30});
    // Deleted directly in the database, so the list still shows row 20 and keeps its mark until
    // DeleteRecords runs into it.
    ExecSQL(QStringLiteral("DELETE FROM Zakazka WHERE Id = 20"), &db);
    dialogs->push(ScriptedAnswer::Press(1)); // "Označené záznamy"
    try {
        // Only the question which records to delete is answered here. The missing row stops the
        // deletion before any confirmation.
        list->DeleteRecords();
        FAIL() << "no error";
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Zatím co jste pracoval/a, byl tento záznam smazán."));
    }
    EXPECT_FALSE(listHas(20));
    EXPECT_EQ(list->SelCount(), 2);
    // The one missing record is the row removed by the SQL above. Records 10 and 30 are untouched
    // and still marked, ready for the second attempt.
    EXPECT_EQ(count(QStringLiteral("Zakazka")), Rows - 1);

    // Again: asked which, then confirmed with "Smazat".
    dialogs->push(ScriptedAnswer::Press(1));
    dialogs->push(ScriptedAnswer::Press(0));
    list->DeleteRecords();
    EXPECT_EQ(dialogs->requests().last().text, QStringLiteral("Záznam číslo: \"Z0010\"\nZáznam číslo: \"Z0030\""));
    // Three records are gone in all: 20 through the SQL, 10 and 30 through the list.
    EXPECT_EQ(count(QStringLiteral("Zakazka")), Rows - 3);
    EXPECT_FALSE(listHas(10));
    EXPECT_FALSE(listHas(30));
    EXPECT_EQ(list->SelCount(), 0);
    EXPECT_EQ(rowCount(), Rows - 3);
}

TEST_F(RecordListDb, DeletingTheCurrentRecordDespiteMarksAndCancelling)
{
    make();
    list->OpenTable(list->PovinnaPodminka());
    markIds({1, 2});
    // Moves to a row outside the marks, so that the result shows whether the current record or the
    // marked ones were deleted.
    ASSERT_TRUE(table().Locate(QStringLiteral("id"), Variant(5)));
    dialogs->push(ScriptedAnswer::Press(0)); // "Aktuální záznam"
    dialogs->push(ScriptedAnswer::Press(1)); // "Storno": the silent abort
    // The abort has used up both queued answers, so the next attempt needs a fresh pair.
    EXPECT_THROW(list->DeleteRecords(), EAbort);
    EXPECT_EQ(count(QStringLiteral("Zakazka")), Rows);
    dialogs->push(ScriptedAnswer::Press(0));
    dialogs->push(ScriptedAnswer::Press(0)); // "Smazat"
    list->DeleteRecords();
    EXPECT_EQ(count(QStringLiteral("Zakazka")), Rows - 1);
    EXPECT_FALSE(listHas(5));
    EXPECT_TRUE(listHas(1));
    // The marks on 1 and 2 belong to rows that were not deleted, so they stay.
    EXPECT_EQ(list->SelCount(), 2);
}

TEST_F(RecordListDb, OnlyErrorsLeaveNothingToDelete)
{
    make();
    // Stands in for the record's check before deleting. It marks whatever record it is asked about
    // as an error, so nothing remains that could be deleted.
    list->dotazDelete = [](DataSet &, QString &text, TTypeVM &type) {
        type = tvmError;
        text = QStringLiteral("Záznam je fakturován.");
    };
    list->OpenTable(list->PovinnaPodminka());
    // Starts as true so that the test fails also when the dialog never appears or has no such
    // button.
    bool enabled = true;
    dialogs->push(ScriptedAnswer::Do([&enabled](QDialog &d) {
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Smazat")) enabled = b->isEnabled();
        // With the delete button disabled, rejecting the dialog is the way out, and DeleteRecords
        // turns it into EAbort.
        d.reject();
    }));
    EXPECT_THROW(list->DeleteRecords(), EAbort);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(count(QStringLiteral("Zakazka")), Rows);
}

TEST_F(RecordListDb, CancellingTwiceSaysTheRecordIsAlreadyCancelled)
{
    // In this mode deleting only sets Del and keeps the row, which is why the record can be
    // deleted a second time.
    make([](TZakazkaSezn &l) { l.storno = tsdStorno; });
    list->OpenTable(list->PovinnaPodminka());
    ASSERT_TRUE(table().Locate(QStringLiteral("id"), Variant(7)));
    // Nothing is marked, so the question which records to delete is not asked and a single
    // confirmation is enough.
    dialogs->push(ScriptedAnswer::Press(0));
    list->DeleteRecords();
    EXPECT_EQ(rows(QStringLiteral("SELECT Del FROM Zakazka WHERE Id = 7")), QStringList{QStringLiteral("True")});
    ASSERT_TRUE(listHas(7)); // the row stays, cancelled
    // DeleteRecords works on the current row, so the position is set again rather than relied on
    // after the first deletion.
    ASSERT_TRUE(table().Locate(QStringLiteral("id"), Variant(7)));
    EXPECT_TRUE(table().FieldByName(QStringLiteral("Del"))->AsBoolean());
    dialogs->push(ScriptedAnswer::Press(0));
    dialogs->push(ScriptedAnswer::Press(0));
    list->DeleteRecords();
    EXPECT_EQ(lastDialogText(), QStringLiteral("Záznam je již smazán."));
}

// --- Mass edit -----------------------------------------------------------------

TEST_F(RecordListDb, MassEditOfEachKindSkipsAFailingRow)
{
    // Reads the definitions from the current list when it is called, so it must not be called
    // before make(). For the same reason the cases carry field names and not definitions.
    auto defOf = [this](const char *name) {
        return FindFieldDef(QString::fromLatin1(name), list->FieldDefsMX());
    };
    // An empty text in row 3 shows that no separator is added where there is nothing to separate:
    // prepending "A" with "-" gives "A-N1" in row 1 but plain "A" here.
    ExecSQL(QStringLiteral("UPDATE Zakazka SET Nazev = '' WHERE Id = 3"), &db);
    ExecSQL(QStringLiteral("UPDATE Zakazka SET Pozn = '{\\rtf1\\ansi Prvni\\par }' WHERE Id = 1"), &db);
    const struct Case {
        const char *name;
        const char *field;
        Variant value;
        // Without extended the value replaces the old one; with it the two are combined, texts
        // joined and numbers added. atEnd decides for texts whether the new part goes after the
        // old one or before it.
        bool extended, atEnd;
        QString separator;
        int marked; // ids 1..marked; 49 re-reads the rows, 60 reloads the list
        QStringList expected; // SELECT <field> of ids 1..3 afterwards
    } cases[] = {
        {"replace", "Nazev", Variant(QStringLiteral("Nový")), false, false, {}, 3,
         {QStringLiteral("Nový"), QStringLiteral("N2"), QStringLiteral("Nový")}},
        {"append at the end, cut to the width", "Cislo", Variant(QStringLiteral("XXXXXXXXXXXXXXXXXXXX")), true, true,
         QStringLiteral("; "), 49, {QStringLiteral("Z0001; XXXXXXXXXXXXX"), QStringLiteral("Z0002"), QStringLiteral("Z0003; XXXXXXXXXXXXX")}},
        {"prepend; an empty text takes no separator", "Nazev", Variant(QStringLiteral("A")), true, false,
         QStringLiteral("-"), 60, {QStringLiteral("A-N1"), QStringLiteral("N2"), QStringLiteral("A")}},
        {"add a number", "Mnozstvi", Variant(5), true, false, {}, 3,
         {QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("8")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Row 2 refuses to be saved in every case, so its expected value is the old one, while row
        // 3 behind it proves that the edit goes on after the failure.
        make([](TZakazkaSezn &l) { l.failingId = 2; });
        list->OpenTable(list->PovinnaPodminka());
        IntegerArray ids;
        for (int i = 1; i <= c.marked; ++i) ids << i;
        markIds(ids);
        dialogs->push(ScriptedAnswer::Press(0)); // "Zavřít" on the report of the failed row
        // The last argument is true for 3 and 49 marked rows and false for 60. In the latter case
        // the list is reloaded by the call below instead.
        list->DoHromadnaOprava(defOf(c.field), c.value, c.separator, c.extended, c.atEnd, c.marked < 50);
        if (c.marked >= 50) list->RefreshTable();
        EXPECT_EQ(lastDialogText(),
                  QStringLiteral("Záznam číslo \"Z0002\" nebylo možné upravit.\r\nZáznam je zamčen."));
        EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM Zakazka WHERE Id <= 3 ORDER BY Id").arg(QString::fromLatin1(c.field))),
                  c.expected);
        // The list shows what the database holds.
        const int row = table().FindRec(QStringLiteral("id"), Variant(1));
        // Reads the value by row index, without depending on which row is current after the edit.
        EXPECT_EQ(table().RowValue(row, table().FieldByName(QString::fromLatin1(c.field))).toString(), c.expected.first());
        // Puts rows 1 to 3 back for the next case, as only these are compared. Rows from 4 up keep
        // what the larger cases wrote into them.
        ExecSQL(QStringLiteral("UPDATE Zakazka SET Cislo = 'Z000' & Id, Nazev = 'N' & Id, Mnozstvi = Id WHERE Id <= 3"),
                &db);
        // The line above has given row 3 the name N3, so it is emptied again for the prepending
        // case.
        ExecSQL(QStringLiteral("UPDATE Zakazka SET Nazev = '' WHERE Id = 3"), &db);
    }
    // An RTF note of one paragraph stays RTF with the text appended.
    make();
    list->OpenTable(list->PovinnaPodminka());
    markIds({1});
    // No separator is passed, yet the text below reads "Prvni; Druhý": appending to this note
    // falls back to "; ".
    list->DoHromadnaOprava(defOf("Pozn"), Variant(QStringLiteral("Druhý")), QString(), true, true, true);
    const QString pozn = rows(QStringLiteral("SELECT Pozn FROM Zakazka WHERE Id = 1")).value(0);
    EXPECT_TRUE(pozn.startsWith(QLatin1String("{\\rtf")));
    // The plain text is trimmed because the note's paragraph mark may leave a line break at its
    // end.
    EXPECT_EQ(RtfToPlainText(pozn).trimmed(), QStringLiteral("Prvni; Druhý"));
}

TEST_F(RecordListDb, MassEditNeedsMarks)
{
    make();
    list->OpenTable(list->PovinnaPodminka());
    try {
        // The marks are checked first, so the error comes before any dialog and no answer is
        // queued.
        list->HromadnaOprava();
        FAIL();
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nejprve označte položky pro hromadnou opravu"));
    }
}

// --- Staying current -----------------------------------------------------------

TEST_F(RecordListDb, SavesAndDeletesOfThisInstanceReachTheList)
{
    make();
    list->OpenTable(QStringLiteral("Zakazka.Mnozstvi < 50"));
    const int before = rowCount();
    markIds({4});
    // A new record that matches: it appears and becomes current.
    auto z = nova(QStringLiteral("Z9001"), QStringLiteral("Nová"));
    z->SetIntegerValue(TZakazka::iMnozstvi, 1);
    // Post alone has to bring the record into the list; the test calls no refresh. Quantity 1
    // meets the list's condition of less than 50.
    z->Post();
    EXPECT_EQ(rowCount(), before + 1);
    EXPECT_EQ(table().FieldByName(QStringLiteral("Cislo"))->AsString(), QStringLiteral("Z9001"));
    // A changed marked record keeps its mark.
    auto four = nacti(4);
    four->SetStringValue(TZakazka::iNazev, QStringLiteral("Změna"));
    four->Post();
    EXPECT_EQ(nazevOf(4), QStringLiteral("Změna"));
    EXPECT_EQ(list->SelCount(), 1);
    // A record changed so that it no longer matches leaves the list, and its mark with it.
    four->SetIntegerValue(TZakazka::iMnozstvi, 70);
    four->Post();
    EXPECT_FALSE(listHas(4));
    EXPECT_EQ(list->SelCount(), 0);
    // A new record that does not match: the hint, once.
    auto velka = nova(QStringLiteral("Z9002"));
    velka->SetIntegerValue(TZakazka::iMnozstvi, 90);
    velka->Post();
    // The hint arrives through a posted event and no event loop runs here, so the event is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(list);
    EXPECT_EQ(list->LastHint(), QStringLiteral("Přidaný/upravený záznam neodpovídá definici filtru"));
    EXPECT_FALSE(listHas(velka->Id()));
    // A deleted one leaves.
    TZakazkaClass::Instance().Delete(nullptr, 1, 0, QString(), pripojeni, false, tsdSmazat, 0, false);
    EXPECT_FALSE(listHas(1));
    // Counted from the start: Z9001 came in, 4 went out, Z9002 never got in and 1 was deleted, so
    // before + 1 - 1 - 1.
    EXPECT_EQ(rowCount(), before - 1);
}

TEST_F(RecordListDb, AReloadKeepsTheCurrentRowAndNothingHappensWhenClosed)
{
    make();
    list->OpenTable(QStringLiteral("Zakazka.Mnozstvi < 50"));
    ASSERT_TRUE(table().Locate(QStringLiteral("id"), Variant(1234)));
    // Written past the list, so the new name can appear only if RefreshTable really reads the row
    // again.
    ExecSQL(QStringLiteral("UPDATE Zakazka SET Nazev = 'Jinak' WHERE Id = 1234"), &db);
    list->RefreshTable();
    EXPECT_EQ(table().FieldByName(QStringLiteral("id"))->AsInteger(), 1234);
    EXPECT_EQ(table().FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("Jinak"));
    EXPECT_EQ(list->PravePouzivaneSQLWhere(), QStringLiteral("Zakazka.Mnozstvi < 50"));
    list->CloseTable();
    // Notifications can reach a list whose table is closed. They have to pass without an error and
    // without opening the table again.
    list->RefreshRecord(IntegerArray{1, 2}, false, nullptr, true);
    list->DeleteRecordAdoMD(IntegerArray{1});
    EXPECT_FALSE(table().Active());
}

// The registry of open lists reaches the list through its adapter: its
// answers are the list's own, and a font change reaches the list's grid.
TEST_F(RecordListDb, TheRegistryReachesTheListThroughItsAdapter)
{
    make();
    list->setWindowTitle(QStringLiteral("Zakázky"));
    IFormUrSezn *registered = nullptr;
    for (int i = 0; i < FormUrSeznList()->Count(); ++i) {
        // The registry hands out interfaces, so the adapter is recognised by its type first and
        // then by the form it wraps, since other lists may be registered too.
        auto *adapter = dynamic_cast<TFormUrSeznAdapter *>(FormUrSeznList()->GetItem(i));
        if (adapter && adapter->Form() == list) registered = adapter;
    }
    // Stops the test here, as the checks below would go through a null pointer.
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->GetZaznamClass(), &TZakazkaClass::Instance());
    EXPECT_EQ(registered->MemoryTable(), list->AdoMd());
    EXPECT_EQ(registered->FormName(), list->objectName());
    EXPECT_EQ(registered->Caption(), QStringLiteral("Zakázky"));
    EXPECT_EQ(registered->DetailCardKind(), list->DetailPanel()->Kind());

    const QString family = list->DBGridEh1->font().family();
    // An empty family means no change of family: only the size becomes 11.
    FormUrSeznList()->RefreshFontSize(11, QString());
    EXPECT_EQ(list->DBGridEh1->font().pointSize(), 11);
    EXPECT_EQ(list->DBGridEh1->font().family(), family);
    FormUrSeznList()->RefreshFontSize(0, QStringLiteral("DejaVu Serif"));
    // A size of 0 does not keep the 11 set before but goes back to 8.
    EXPECT_EQ(list->DBGridEh1->font().pointSize(), 8);
    EXPECT_EQ(list->DBGridEh1->font().family(), QStringLiteral("DejaVu Serif"));
}

TEST_F(RecordListDb, ChangesOfAnotherInstanceArriveThroughTheChangeLog)
{
    make();
    list->OpenTable(list->PovinnaPodminka());
    // Taken before the changes, so that the log rows written below are newer than it. MAX over an
    // empty log is null and becomes 0.
    int idPosl = VarToIntDef(SelectValue(QStringLiteral("SELECT MAX(Id) FROM Log"), QString(), &db), 0);
    // Instance "eva" changes a row, adds one and deletes one, each with its log row.
    ExecSQL(QStringLiteral("UPDATE Zakazka SET Nazev = 'Od Evy' WHERE Id = 2"), &db);
    ExecSQL(QStringLiteral("INSERT INTO Zakazka (Cislo, Nazev, Mnozstvi, Del, Rozprac) VALUES ('Z5000', 'E', 1, 0, 0)"),
            &db);
    // The new row gets its id from the database. The highest one is the row just inserted, because
    // nothing else adds orders in between.
    const int added = VarToIntDef(SelectValue(QStringLiteral("SELECT MAX(Id) FROM Zakazka"), QString(), &db), 0);
    ExecSQL(QStringLiteral("DELETE FROM Zakazka WHERE Id = 3"), &db);
    const int typTab = TZakazkaClass::Instance().GetTypTab();
    DoLog({2}, typTab, 0, tdMSJet, &db, sqlUpdate, 0, 1, QStringLiteral("eva"), QString(),
          QStringLiteral("Nazev=Od Evy") + ZmenaOddelovac);
    // Plain SQL writes no log row, so the test adds them itself, under another instance's name;
    // the list learns of the changes from these.
    DoLog({added}, typTab, 0, tdMSJet, &db, sqlInsert, 0, 1, QStringLiteral("eva"), QString(), QString());
    DoLog({3}, typTab, 0, tdMSJet, &db, sqlDelete, 0, 1, QStringLiteral("eva"), QString(), QString());
    AktualizujDataZLogu(false, pripojeni, false, {}, aplPelvar, idPosl, nullptr);
    EXPECT_EQ(nazevOf(2), QStringLiteral("Od Evy"));
    EXPECT_TRUE(listHas(added));
    EXPECT_FALSE(listHas(3));
    // One row was added and one deleted, so the total is again 3000.
    EXPECT_EQ(rowCount(), Rows);
}

// --- Read-only and keys --------------------------------------------------------

TEST_F(RecordListDb, ReadOnlyListRefusesNewRecords)
{
    make([](TZakazkaSezn &l) { l.SetReadOnlySezn(true); });
    list->OpenTable(list->PovinnaPodminka());
    EXPECT_FALSE(list->mNovaPolozka->isEnabled());
    EXPECT_TRUE(list->panelDBNavig->isHidden());
    try {
        // Called directly, past the disabled menu item and the hidden navigator, to show that the
        // insertion itself refuses too.
        list->DBNavigatorV1ClickInsert();
        FAIL();
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Seznam je v režimu pouze pro čtení."));
    }
    EXPECT_FALSE(list->IsInsertKey(Qt::Key_F3, Qt::NoModifier));
    // The switch works on a list that is already open, and the insert key is accepted again at
    // once. With Ctrl held, F3 is still no insert key.
    list->SetReadOnlySezn(false);
    EXPECT_TRUE(list->IsInsertKey(Qt::Key_F3, Qt::NoModifier));
    EXPECT_FALSE(list->IsInsertKey(Qt::Key_F3, Qt::ControlModifier));
}

TEST_F(RecordListDb, PickingDocumentsInProgressAllowsNoNewOne)
{
    make([](TZakazkaSezn &l) { l.SetRozpracMod(rmAno); });
    try {
        // The table is not opened here: the mode alone is enough to refuse a new record.
        list->InsertRecord(-1, false);
        FAIL();
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), QStringLiteral("V režimu výběru rozpracovaného dokladu nelze zakládat nové doklady."));
    }
}

} // namespace
