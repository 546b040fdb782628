/*
 * Pins down how a dataset behaves, using a MemTable: the order of its events, its states,
 * navigation, searching, bookmarks, filters, and calculated and lookup fields. The fixture opens a
 * sample table with three records and puts the cursor on the first. Operations are called on the
 * table, and the tests compare what its event handlers, data links and data sources recorded. Many
 * tests continue from the cursor position and state their previous step left behind, so the order
 * of calls within a test matters.
 */
#include "DataLink.h"
#include "DataSource.h"
#include "DatabaseError.h"
#include "DbTestSupport.h"
#include "FieldDataLink.h"

#include <functional>

namespace {

class DataSetTest : public ::testing::Test {
protected:
    MemTable t;
    QStringList log;

    void SetUp() override
    {
        openSampleTable(t);
        appendRows(t, {{1, "Alfa"}, {2, "Beta"}, {3, "Gama"}});
        t.First();
        recordEvents(t, log);
    }
    Field *id() { return t.FieldByName(QStringLiteral("Id")); }
    Field *nazev() { return t.FieldByName(QStringLiteral("Nazev")); }
};

TEST_F(DataSetTest, OperationsFireTheirEventsInOrder)
{
    // One operation and the events it must fire; prepare brings the table into the starting state.
    struct Case {
        const char *name;
        std::function<void(MemTable &)> prepare;
        std::function<void(MemTable &)> op;
        QStringList events;
    };
    auto none = [](MemTable &) {};
    // BeforeScroll without AfterScroll means that the move was tried but the cursor stayed, as
    // with Next on the last record or a Locate that finds nothing. First fires both even when the
    // cursor is already on the first record. An insert counts as a scroll too, and OnNewRecord
    // comes between its before and after events.
    const Case cases[] = {
        {"Append", none, [](MemTable &d) { d.Append(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"Insert", none, [](MemTable &d) { d.Insert(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"Edit", none, [](MemTable &d) { d.Edit(); }, {"BeforeEdit", "AfterEdit"}},
        {"Post after edit", [](MemTable &d) { d.Edit(); }, [](MemTable &d) { d.Post(); }, {"BeforePost", "AfterPost"}},
        {"Cancel", [](MemTable &d) { d.Edit(); }, [](MemTable &d) { d.Cancel(); }, {"BeforeCancel", "AfterCancel"}},
        {"Delete", none, [](MemTable &d) { d.Delete(); },
         {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {"Delete while inserting cancels", [](MemTable &d) { d.Append(); }, [](MemTable &d) { d.Delete(); },
         {"BeforeCancel", "AfterCancel"}},
        {"Next", none, [](MemTable &d) { d.Next(); }, {"BeforeScroll", "AfterScroll"}},
        {"Next at the end", [](MemTable &d) { d.Last(); }, [](MemTable &d) { d.Next(); }, {"BeforeScroll"}},
        {"First", none, [](MemTable &d) { d.First(); }, {"BeforeScroll", "AfterScroll"}},
        {"Scroll posts a modified edit",
         [](MemTable &d) {
             // The changed value is what makes the scroll post the record; an insert without
             // changes is cancelled instead, as the next case shows.
             d.Edit();
             d.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("x"));
         },
         [](MemTable &d) { d.Next(); }, {"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
        {"Scroll cancels an untouched insert", [](MemTable &d) { d.Append(); }, [](MemTable &d) { d.First(); },
         {"BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"}},
        {"Edit of an empty dataset inserts", [](MemTable &d) { d.EmptyTable(); }, [](MemTable &d) { d.Edit(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"Locate found", none, [](MemTable &d) { d.Locate(QStringLiteral("Id"), Variant(2)); },
         {"BeforeScroll", "AfterScroll"}},
        {"Locate not found", none, [](MemTable &d) { d.Locate(QStringLiteral("Id"), Variant(9)); },
         {"BeforeScroll"}},
        {"Close and open", none,
         [](MemTable &d) {
             d.Close();
             d.Open();
         },
         {"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh table for each case, so no state or handler carries over to the next one.
        MemTable d;
        openSampleTable(d);
        appendRows(d, {{1, "Alfa"}, {2, "Beta"}});
        d.First();
        c.prepare(d);
        QStringList events;
        // Recording starts only after prepare, so its events do not show up in the comparison.
        recordEvents(d, events);
        c.op(d);
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(DataSetTest, StatesFollowTheOperations)
{
    EXPECT_EQ(t.State(), dsBrowse);
    t.Edit();
    EXPECT_EQ(t.State(), dsEdit);
    t.Cancel();
    t.Append();
    EXPECT_EQ(t.State(), dsInsert);
    // The new record already has position 4, but it is not counted until it is posted.
    EXPECT_EQ(t.RecNo(), 4);
    EXPECT_EQ(t.RecordCount(), 3);
    id()->SetAsInteger(4);
    t.Post();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.RecordCount(), 4);
    EXPECT_EQ(t.RecNo(), 4);
    t.Close();
    EXPECT_EQ(t.State(), dsInactive);
    EXPECT_EQ(t.RecordCount(), 0);
}

TEST_F(DataSetTest, AbortInABeforeEventLeavesTheDataSetAsItWas)
{
    t.BeforeEdit = [](DataSet &) { Abort(); };
    EXPECT_THROW(t.Edit(), EAbort);
    EXPECT_EQ(t.State(), dsBrowse);

    t.BeforeInsert = [](DataSet &) { Abort(); };
    EXPECT_THROW(t.Append(), EAbort);
    EXPECT_EQ(t.State(), dsBrowse);
    // The refused Append must not have moved the cursor to the end either.
    EXPECT_EQ(t.RecNo(), 1);

    // The handler has to go first, or this Edit would be aborted as well.
    t.BeforeEdit = nullptr;
    t.Edit();
    nazev()->SetAsString(QStringLiteral("Změna"));
    t.BeforePost = [](DataSet &) { Abort(); };
    // An aborted Post keeps both the edit state and the typed value, so the user can go on
    // editing; Cancel can still bring back the stored "Alfa".
    EXPECT_THROW(t.Post(), EAbort);
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(nazev()->AsString(), QStringLiteral("Změna"));
    t.Cancel();
    EXPECT_EQ(nazev()->AsString(), QStringLiteral("Alfa"));

    t.BeforeDelete = [](DataSet &) { Abort(); };
    EXPECT_THROW(t.Delete(), EAbort);
    EXPECT_EQ(t.RecordCount(), 3);
}

TEST_F(DataSetTest, WritingAFieldOutsideEditRaises)
{
    // Caught by hand and not with EXPECT_THROW, because the text is checked too; it starts with
    // the name of the dataset.
    try {
        nazev()->SetAsString(QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("mdTest: Dataset not in edit or insert mode"));
    }
    // Posting needs an open edit or insert, and moving needs an open dataset.
    EXPECT_THROW(t.Post(), EDatabaseError);
    t.Close();
    EXPECT_THROW(t.First(), EDatabaseError);
}

TEST_F(DataSetTest, RequiredAndReadOnlyFieldsAreEnforced)
{
    id()->SetRequired(true);
    t.Append();
    try {
        // The missing value is noticed at Post, not at Append, and the dataset stays in insert so
        // that the value can still be filled in.
        t.Post();
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'Id' must have a value"));
    }
    EXPECT_EQ(t.State(), dsInsert);
    t.Cancel();
    nazev()->SetReadOnly(true);
    // The display label, once set, replaces the field name in messages.
    nazev()->SetDisplayLabel(QStringLiteral("Název"));
    // Edit succeeds with a read-only field present; only writing to that field is refused.
    t.Edit();
    try {
        nazev()->SetAsString(QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'Název' cannot be modified"));
    }
}

TEST_F(DataSetTest, ValidateRefusesAValueAndChangeSeesTheNewOne)
{
    QStringList seen;
    // While OnValidate runs, the field already returns the new value. An exception puts the
    // previous value back and skips OnChange: the empty string is validated, refused, and the
    // field reads "Nové" again.
    nazev()->OnValidate = [&](Field &f) {
        seen << QStringLiteral("validate ") + f.AsString();
        if (f.AsString().isEmpty()) throw EDatabaseError(QStringLiteral("empty"));
    };
    nazev()->OnChange = [&](Field &f) { seen << QStringLiteral("change ") + f.AsString(); };
    t.Edit();
    nazev()->SetAsString(QStringLiteral("Nové"));
    EXPECT_THROW(nazev()->SetAsString(QString()), EDatabaseError);
    EXPECT_EQ(nazev()->AsString(), QStringLiteral("Nové"));
    EXPECT_EQ(seen, (QStringList{"validate Nové", "change Nové", "validate "}));
    // OldValue is the value from before the edit, not the one before the last assignment.
    EXPECT_EQ(nazev()->OldValue().toString(), QStringLiteral("Alfa"));
}

TEST_F(DataSetTest, NavigationSetsBofAndEof)
{
    EXPECT_TRUE(t.Bof());
    EXPECT_FALSE(t.Eof());
    QList<int> walked;
    // Next on the last record does not move; it only sets Eof. The loop therefore ends with the
    // cursor still on record 3.
    while (!t.Eof()) {
        walked << id()->AsInteger();
        t.Next();
    }
    EXPECT_EQ(walked, (QList<int>{1, 2, 3}));
    EXPECT_EQ(t.RecNo(), 3);
    t.Prior();
    EXPECT_FALSE(t.Eof());
    // MoveBy returns the distance really moved. Prior has led from record 3 to 2, so -5 gets only
    // one step back to record 1, and 5 from there only two steps to record 3.
    EXPECT_EQ(t.MoveBy(-5), -1);
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.MoveBy(5), 2);
    EXPECT_TRUE(t.Eof());
    t.SetRecNo(2);
    EXPECT_EQ(id()->AsInteger(), 2);

    // Deleting while walking: a deleted last record ends the walk.
    t.First();
    // After a Delete the following record moves up to the cursor, so calling Next as well would
    // skip it: once 1 is gone the cursor is on 2, which is kept, and Next leads to 3.
    while (!t.Eof()) {
        if (id()->AsInteger() != 2) t.Delete();
        else t.Next();
    }
    EXPECT_EQ(ids(t), (QList<int>{2}));
}

TEST_F(DataSetTest, InsertPlacesTheRecordBeforeTheCurrentOne)
{
    // With the cursor on record 2 the new record takes position 2, and the old one moves to 3.
    t.Next();
    t.Insert();
    id()->SetAsInteger(9);
    t.Post();
    EXPECT_EQ(ids(t), (QList<int>{1, 9, 2, 3}));
    EXPECT_EQ(t.RecNo(), 2);
    t.Append();
    t.Cancel();
    // Cancelling an Append leaves the cursor on the last record, not on record 2 where it stood
    // before.
    EXPECT_EQ(t.RecNo(), 4);
    EXPECT_EQ(t.RecordCount(), 4);
}

TEST_F(DataSetTest, LocateAndLookupOptions)
{
    // A name with accented letters, so that ignoring case is tried beyond ASCII: "čt" has to find
    // "Čtvrtý".
    t.Append();
    id()->SetAsInteger(4);
    nazev()->SetAsString(QStringLiteral("Čtvrtý"));
    t.Post();
    // Text must match in full and in case unless an option relaxes it, and a partial key matches
    // the beginning of the value. With several key fields all values must fit the same record, so
    // 2 with "Gama" finds nothing. The text "3" finds the integer 3, and a null finds the first
    // record whose field is null.
    struct Case {
        const char *fields;
        std::vector<Variant> values;
        TLocateOptions options;
        int expectedId; // 0: not found
    } const cases[] = {
        {"Nazev", {Variant("beta")}, {}, 0},
        {"Nazev", {Variant("beta")}, loCaseInsensitive, 2},
        {"Nazev", {Variant("Ga")}, loPartialKey, 3},
        {"Nazev", {Variant("ga")}, loPartialKey, 0},
        {"Nazev", {Variant("čt")}, loPartialKey | loCaseInsensitive, 4},
        {"Nazev", {Variant("Gama")}, loPartialKey | loCaseInsensitive, 3},
        {"Id;Nazev", {Variant(2), Variant("Beta")}, {}, 2},
        {"Id;Nazev", {Variant(2), Variant("Gama")}, {}, 0},
        {"Id", {Variant("3")}, {}, 3},
        {"Castka", {Variant::null()}, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields);
        t.First();
        const bool found = t.Locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.expectedId != 0);
        // The search starts from the first record, so a failed one must leave the cursor on Id 1.
        EXPECT_EQ(id()->AsInteger(), c.expectedId != 0 ? c.expectedId : 1);
    }
    // Starting from the last record makes it visible if Lookup moved the cursor to the record it
    // finds.
    t.Last();
    EXPECT_EQ(t.Lookup(QStringLiteral("Id"), Variant(2), QStringLiteral("Nazev")).toString(), QStringLiteral("Beta"));
    EXPECT_TRUE(t.Lookup(QStringLiteral("Id"), Variant(7), QStringLiteral("Nazev")).isNull());
    EXPECT_EQ(id()->AsInteger(), 4); // Lookup does not move

    // An unknown key name raises, naming it, even when no record would match.
    try {
        t.Locate(QStringLiteral("Id;Neni"), std::vector<Variant>{Variant(99), Variant(1)});
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("mdTest: Field 'Neni' not found"));
    }
}

TEST_F(DataSetTest, BookmarksStayWithTheirRecords)
{
    t.Locate(QStringLiteral("Id"), Variant(2));
    const Bookmark b = t.GetBookmark();
    t.SortByFields(QStringLiteral("Id DESC"));
    // Moves off record 2, so that GotoBookmark has to do the work.
    t.First();
    t.GotoBookmark(b);
    EXPECT_EQ(id()->AsInteger(), 2);

    // A bookmark to a record hidden by the filter is invalid only while the filter is on.
    t.SetFilter(QStringLiteral("Id <> 2"));
    t.SetFiltered(true);
    EXPECT_FALSE(t.BookmarkValid(b));
    EXPECT_THROW(t.GotoBookmark(b), EDatabaseError);
    t.SetFiltered(false);
    EXPECT_TRUE(t.BookmarkValid(b));
    t.GotoBookmark(b);
    EXPECT_EQ(id()->AsInteger(), 2);

    t.Delete();
    EXPECT_FALSE(t.BookmarkValid(b));
    appendRows(t, {{5, "Nový"}});
    EXPECT_FALSE(t.BookmarkValid(b)); // a deleted record's bookmark never comes back
    t.EmptyTable();
    EXPECT_FALSE(t.BookmarkValid(b));
}

// Writes each notification down as a word, so a test can compare the whole sequence. It does not
// react in any other way; UpdateData leaves the fields as they are.
class RecordingLink : public DataLink {
public:
    QStringList events;

protected:
    void ActiveChanged() override { events << (Active() ? "active" : "inactive"); }
    void EditingChanged() override { events << (Editing() ? "editing" : "browsing"); }
    // A null field stands for the record as a whole.
    void RecordChanged(Field *f) override { events << (f ? "field " + f->FieldName() : QStringLiteral("record")); }
    void DataSetChanged() override { events << "dataset"; }
    void DataSetScrolled(int) override { events << "scrolled"; }
    void UpdateData() override { events << "update"; }
};

TEST_F(DataSetTest, DataLinksHearOfActivityEditingAndChanges)
{
    DataSource src(&t);
    RecordingLink link;
    link.SetDataSource(&src);
    // Connecting to a dataset that is already open reports it as active at once.
    EXPECT_EQ(link.events, QStringList{"active"});
    link.events.clear();

    t.Next();
    t.Edit();
    nazev()->SetAsString(QStringLiteral("x"));
    t.Post();
    t.Close();
    // Next gives "scrolled", Edit "editing" and "record", the assignment "field Nazev". Post asks
    // for pending values with "update" before it returns to browsing and reports the dataset, and
    // Close ends with "inactive".
    EXPECT_EQ(link.events, (QStringList{"scrolled", "editing", "record", "field Nazev", "update", "browsing",
                                        "dataset", "inactive"}));
}

TEST_F(DataSetTest, DisableControlsNestsAndEndsInOneChange)
{
    DataSource src(&t);
    RecordingLink link;
    link.SetDataSource(&src);
    link.events.clear();

    // The calls are counted: after two DisableControls the first EnableControls changes nothing,
    // and only the second reports. The edit was cancelled in between, so no state change is left
    // to tell and one "dataset" stands for everything.
    t.DisableControls();
    t.DisableControls();
    EXPECT_TRUE(t.ControlsDisabled());
    t.Next();
    t.Edit();
    t.Cancel();
    t.EnableControls();
    EXPECT_TRUE(t.ControlsDisabled());
    EXPECT_TRUE(link.events.isEmpty());
    t.EnableControls();
    EXPECT_FALSE(t.ControlsDisabled());
    EXPECT_EQ(link.events, QStringList{"dataset"});

    // A state left changed is reported first.
    link.events.clear();
    t.DisableControls();
    t.Edit();
    t.EnableControls();
    EXPECT_EQ(link.events, (QStringList{"editing", "dataset"}));
}

TEST_F(DataSetTest, DisableControlsGuardEnablesThemHoweverTheScopeEnds)
{
    DataSource src(&t);
    RecordingLink link;
    link.SetDataSource(&src);
    link.events.clear();
    {
        // The guards nest like the plain calls, so the links hear one change, when the outer guard
        // goes out of scope.
        const DisableControls off(t);
        const DisableControls inner(t);
        t.Next();
        EXPECT_TRUE(t.ControlsDisabled());
    }
    EXPECT_FALSE(t.ControlsDisabled());
    EXPECT_EQ(link.events, QStringList{"dataset"});

    // Unwinding destroys the guard before the exception is caught, so the controls are enabled
    // again by the time of the check below.
    EXPECT_THROW(
        {
            const DisableControls off(t);
            t.Next();
            throw EAbort(QString());
        },
        EAbort);
    EXPECT_FALSE(t.ControlsDisabled());
}

TEST_F(DataSetTest, FieldDataLinkFollowsItsFieldAndWritesThePendingValue)
{
    DataSource src(&t);
    FieldDataLink link;
    QString shown;
    QString pending;
    // The field has to be checked for null, since the link has none once the dataset is closed.
    link.OnDataChange = [&](FieldDataLink &l) { shown = l.Field() ? l.Field()->AsString() : QString(); };
    link.OnUpdateData = [&](FieldDataLink &l) { l.Field()->SetAsString(pending); };
    link.SetDataSource(&src);
    link.SetFieldName(QStringLiteral("Nazev"));
    EXPECT_EQ(shown, QStringLiteral("Alfa"));
    t.Next();
    EXPECT_EQ(shown, QStringLiteral("Beta"));

    // The control edits: it puts the dataset into edit and marks its value.
    EXPECT_TRUE(link.Edit());
    pending = QStringLiteral("Z ovládacího prvku");
    // Marks the link as having a value to hand over. Post then calls OnUpdateData, which writes
    // the pending text into the field before the record is stored.
    link.Modified();
    t.Post();
    EXPECT_EQ(nazev()->AsString(), pending);
    EXPECT_EQ(shown, pending);

    // Without AutoEdit the link may not start an edit itself, and Edit returns false.
    src.SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    t.Close();
    EXPECT_EQ(link.Field(), nullptr);
}

TEST_F(DataSetTest, DataSourceReportsStateAndDataChanges)
{
    DataSource src(&t);
    QStringList seen;
    src.OnStateChange = [&](DataSource &s) { seen << QStringLiteral("state %1").arg(s.State()); };
    src.OnDataChange = [&](DataSource &, Field *f) { seen << (f ? "data " + f->FieldName() : QStringLiteral("data")); };
    t.Edit();
    id()->SetAsInteger(7);
    t.Cancel();
    // Edit reports state 2 (dsEdit) and the data, the assignment reports its field, and Cancel
    // reports state 1 (dsBrowse) and the data again.
    EXPECT_EQ(seen, (QStringList{"state 2", "data", "data Id", "state 1", "data"}));
}

TEST_F(DataSetTest, CalculatedAndLookupFieldsFollowTheRecord)
{
    MemTable names;
    names.GetFieldDefs().add(QStringLiteral("Kod"), ftInteger);
    names.GetFieldDefs().add(QStringLiteral("Popis"), ftWideString, 20);
    names.Open();
    // Only code 2 is known here, so the record with Id 1 must get a null lookup value.
    names.AppendRecord({Variant(2), Variant("dva")});

    MemTable d;
    d.AddField(QStringLiteral("Id"), ftInteger);
    d.AddField(QStringLiteral("Nazev"), ftWideString, 20);
    Field *upper = d.AddField(QStringLiteral("Velky"), ftWideString, 20, fkCalculated);
    Field *popis = d.AddField(QStringLiteral("Popis"), ftWideString, 20, fkLookup);
    // The value of Id is searched for in Kod of the other table, and Popis of the record found
    // becomes the value: Id 2 gives "dva".
    popis->SetLookupDataSet(&names);
    popis->SetKeyFields(QStringLiteral("Id"));
    popis->SetLookupKeyFields(QStringLiteral("Kod"));
    popis->SetLookupResultField(QStringLiteral("Popis"));
    int calcs = 0;
    d.OnCalcFields = [&](DataSet &ds) {
        ++calcs;
        ds.FieldByName(QStringLiteral("Velky"))->SetAsString(ds.FieldByName(QStringLiteral("Nazev"))->AsString().toUpper());
    };
    d.Open();
    // Only the two data fields are given; the other two follow from them.
    d.AppendRecord({Variant(1), Variant("jedna")});
    d.AppendRecord({Variant(2), Variant("dva")});
    d.First();
    EXPECT_EQ(upper->AsString(), QStringLiteral("JEDNA"));
    EXPECT_TRUE(popis->IsNull());
    d.Next();
    EXPECT_EQ(upper->AsString(), QStringLiteral("DVA"));
    EXPECT_EQ(popis->AsString(), QStringLiteral("dva"));
    EXPECT_EQ(d.RowValue(0, upper).toString(), QStringLiteral("JEDNA")); // by position, cursor stays
    EXPECT_EQ(d.RecNo(), 2);

    d.Edit();
    d.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("tři"));
    // A calculated field follows a changed value already during the edit, before anything is
    // posted.
    EXPECT_EQ(upper->AsString(), QStringLiteral("TŘI"));
    d.Cancel();
    EXPECT_GT(calcs, 0);
    // A calculated field may be written in any state; a data field may not while calculating.
    d.OnCalcFields = [](DataSet &ds) { ds.FieldByName(QStringLiteral("Id"))->SetAsInteger(5); };
    d.First();
    // First must get through without an error: the handler runs when a calculated value is read,
    // and its write to the data field Id raises there.
    EXPECT_THROW(upper->AsString(), EDatabaseError);
}

TEST_F(DataSetTest, FilterTextAndOnFilterRecordBothApply)
{
    appendRows(t, {{4, "Alfons"}, {5, "Delta"}});
    // Gives record 2 the only amount in the table; the others stay null, which the Castka filters
    // below depend on.
    t.Locate(QStringLiteral("Id"), Variant(2));
    t.Edit();
    t.FieldByName(QStringLiteral("Castka"))->SetAsCurrency(Currency(100));
    t.Post();
    // Text and field names are compared without regard to case, and a trailing star matches any
    // ending, so 'al*' finds Alfa and Alfons. A field name may stand in brackets. Unlike in SQL,
    // "= null" selects the same records as "is null".
    struct Case {
        const char *filter;
        QList<int> ids;
    } const cases[] = {
        {"Id > 2", {3, 4, 5}},
        {"Nazev = 'al*'", {1, 4}},
        {"nazev = 'ALFA' or Id = 5", {1, 5}},
        {"not (Id < 3) and Id <> 4", {3, 5}},
        {"Castka is null", {1, 3, 4, 5}},
        {"Castka is not null and Castka >= 100", {2}},
        {"[Nazev] >= 'D'", {3, 5}},
        {"Castka = null", {1, 3, 4, 5}},
    };
    t.SetFiltered(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        // With filtering switched on, a new filter text applies at once.
        t.SetFilter(QString::fromLatin1(c.filter));
        EXPECT_EQ(ids(t), c.ids);
    }
    t.SetFilter(QStringLiteral("Id > 1"));
    t.OnFilterRecord = [](DataSet &ds, bool &accept) {
        accept = ds.FieldByName(QStringLiteral("Id"))->AsInteger() % 2 == 1;
    };
    // Assigning the handler does not filter anew by itself; Resync does. The text leaves 2 to 5
    // and the handler keeps the odd ones, 3 and 5, while 1 is odd but stopped by the text.
    t.Resync();
    EXPECT_EQ(ids(t), (QList<int>{3, 5}));
    t.SetFiltered(false);
    EXPECT_EQ(t.RecordCount(), 5);
    // A broken or unknown expression is refused as soon as it is set, even though filtering is off
    // at this point.
    EXPECT_THROW(t.SetFilter(QStringLiteral("Id >")), EDatabaseError);
    EXPECT_THROW(t.SetFilter(QStringLiteral("Neni = 1")), EDatabaseError);
}

TEST_F(DataSetTest, BooleanFilterOnAMarkColumn)
{
    MemTable d;
    d.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    d.GetFieldDefs().add(QStringLiteral("_Filtr"), ftBoolean);
    d.Open();
    d.AppendRecord({Variant(1), Variant(true)});
    d.AppendRecord({Variant(2), Variant(false)});
    // A null mark is neither true nor an error, so this record is left out just like the one
    // marked false.
    d.AppendRecord({Variant(3), Variant::null()});
    d.SetFilter(QStringLiteral("_Filtr=true"));
    d.SetFiltered(true);
    EXPECT_EQ(ids(d), QList<int>{1});
}

} // namespace
