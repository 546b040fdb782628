/*
 * Checks the in-memory table as a whole: sorting, filtering, bulk loads, copying, access without
 * the cursor, write-back hooks, the tree view and refresh. Rows are stored first, then a view over
 * them is sorted, filtered or arranged as a tree, and the visible Id values are compared in view
 * order. Stored records and view rows are counted apart, so a hidden record still exists and its
 * bookmark still works. Bulk loads run between BeginLoad and EndLoad; EndLoad converts the values,
 * and one bad value discards that load.
 */
#include "DataLink.h"
#include "DataSource.h"
#include "DatabaseError.h"
#include "DbTestSupport.h"
#include "MemTableTree.h"

#include <functional>

namespace {

// Counts the notifications that reach a link attached to the table through a DataSource, changes
// of the whole set apart from those of a record.
class CountingLink : public DataLink {
public:
    int changes = 0;
    int records = 0;

protected:
    void DataSetChanged() override { ++changes; }
    void RecordChanged(Field *) override { ++records; }
};

// Reads by view row, so the cursor stays where it is. The name lookup ignores case, which lets it
// serve a table whose column is called NAZEV.
QStringList names(DataSet &ds)
{
    QStringList out;
    Field *f = ds.FieldByName(QStringLiteral("Nazev"));
    for (int row = 0; row < ds.RecordCount(); ++row) out << ds.RowValue(row, f).toString();
    return out;
}

TEST(MemTableTest, SortsByCzechRulesStablyAndByDirection)
{
    MemTable t;
    openSampleTable(t);
    appendRows(t, {{1, "chata"}, {2, "Hrad"}, {3, "čáp"}, {4, "Cesta"}, {5, "hrad"}, {6, "Zámek"}, {7, "ŽÁBA"}});
    t.Append();
    t.FieldByName(QStringLiteral("Id"))->SetAsInteger(8);
    t.Post(); // Nazev Null
    // Null comes first and č follows c, so the names run Null, Cesta, čáp, Hrad, hrad, chata,
    // Zámek, ŽÁBA.
    t.SortByFields(QStringLiteral("Nazev"));
    EXPECT_EQ(ids(t), (QList<int>{8, 4, 3, 2, 5, 1, 6, 7})); // ch after h; Hrad/hrad keep their order
    // Hrad and hrad are equal when case is ignored, so the second key decides and puts 5 before 2.
    t.SortByFields(QStringLiteral("Nazev DESC, Id DESC"));
    EXPECT_EQ(ids(t), (QList<int>{7, 6, 1, 5, 2, 3, 4, 8}));
    // A semicolon separates keys as well as a comma does, and the direction word may be in either
    // case.
    t.SortByFields(QStringLiteral("Nazev;Id desc"));
    EXPECT_EQ(ids(t), (QList<int>{8, 4, 3, 5, 2, 1, 6, 7}));
    // An empty sort order brings back the order in which the records were added.
    t.SortByFields(QString());
    EXPECT_EQ(ids(t), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    t.SetTextCaseInsensitive(false);
    t.SortByFields(QStringLiteral("Nazev"));
    EXPECT_EQ(ids(t).mid(3, 2), (QList<int>{5, 2})); // lower case first when case counts
    EXPECT_THROW(t.SortByFields(QStringLiteral("Neni")), EDatabaseError);
}

TEST(MemTableTest, SortKeepsTheCurrentRecordAndNumbersSortByValue)
{
    MemTable t;
    openSampleTable(t);
    // The last amount is 0.0005, a positive value that must fall between -5 and 10.
    const Currency amounts[] = {Currency(10), Currency(-5), Currency(100), Currency::fromRaw(5)};
    int id = 0;
    for (Currency c : amounts) t.AppendRecord({Variant(++id), Variant("x"), Variant(c)});
    // Makes the third row current; the sort moves that record to the fourth row, and the cursor
    // has to go with it.
    t.Locate(QStringLiteral("Id"), Variant(3));
    t.SortByFields(QStringLiteral("Castka"));
    EXPECT_EQ(ids(t), (QList<int>{2, 4, 1, 3}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Id"))->AsInteger(), 3);
    EXPECT_EQ(t.RecNo(), 4);
    // The sort survives a reopen of the view.
    t.Resync();
    EXPECT_EQ(ids(t), (QList<int>{2, 4, 1, 3}));
}

TEST(MemTableTest, BulkLoadNotifiesOnceAndConvertsValues)
{
    MemTable t;
    openSampleTable(t);
    DataSource src(&t);
    CountingLink link;
    link.SetDataSource(&src);
    QStringList events;
    recordEvents(t, events);

    t.BeginLoad(3);
    for (int i = 1; i <= 3; ++i) {
        // Gives direct access to the new record's values, indexed by column. Nothing is converted
        // at this point, so a loader may store whatever type it has; EndLoad turns each value into
        // its column's type.
        Variant *rec = t.AppendRecordData();
        rec[0] = Variant(int64_t(i)); // a provider delivers 64-bit integers
        rec[1] = Variant(QStringLiteral("Řádek %1").arg(i));
        rec[2] = Variant(1.25 * i);   // and floats for money
        rec[3] = Variant(41340.0);    // and plain numbers for dates
    }
    t.EndLoad();
    // The load adds its records without firing the dataset events, and attached links hear of it
    // once, at the end, instead of once a record.
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(link.changes, 1);
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.RecNo(), 1);
    t.Last();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Id"))->Value().type(), varInteger);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Castka"))->AsCurrency(), Currency::fromRaw(37500));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Datum"))->Value().type(), varDate);

    // A value that does not convert drops the whole load.
    t.BeginLoad();
    t.AppendRecordData()[0] = Variant(7);
    t.AppendRecordData()[0] = Variant("sedm");
    // The 7 in the first record would convert, yet it goes too: neither the view nor the store
    // keeps any part of a failed load.
    EXPECT_THROW(t.EndLoad(), EDatabaseError);
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.StoredRecordCount(), 3);
}

TEST(MemTableTest, CopiesStructureAndRowsByFieldName)
{
    MemTable src;
    openSampleTable(src);
    appendRows(src, {{1, "a"}, {2, "b"}});
    // The descending sort makes the view order differ from the stored order 1, 2, so the copy
    // shows which of the two CopyRows follows.
    src.SortByFields(QStringLiteral("Id desc"));

    MemTable copy;
    copy.CopyStructure(src);
    copy.Open();
    copy.CopyRows(src);
    EXPECT_EQ(ids(copy), (QList<int>{2, 1})); // in the source's view order
    EXPECT_EQ(copy.FieldByName(QStringLiteral("Nazev"))->Size(), 20);

    MemTable partial; // only some columns, one extra
    // Columns are matched by name ignoring case, so NAZEV is filled from Nazev. Source columns
    // without a partner are skipped, and Jine, which the source lacks, stays Null.
    partial.GetFieldDefs().add(QStringLiteral("NAZEV"), ftWideString, 20);
    partial.GetFieldDefs().add(QStringLiteral("Jine"), ftInteger);
    partial.Open();
    partial.CopyRows(src);
    EXPECT_EQ(names(partial), (QStringList{"b", "a"}));
    EXPECT_TRUE(partial.RowValue(0, partial.FieldByName(QStringLiteral("Jine"))).isNull());
}

TEST(MemTableTest, RecordsAreReadAndWrittenWithoutTheCursor)
{
    MemTable t;
    openSampleTable(t);
    appendRows(t, {{1, "a"}, {2, "b"}, {3, "c"}});
    t.SetFilter(QStringLiteral("Id <> 2"));
    t.SetFiltered(true);
    t.First();
    Field *nazev = t.FieldByName(QStringLiteral("Nazev"));
    QStringList events;
    recordEvents(t, events);

    ASSERT_EQ(t.StoredRecordCount(), 3); // the filtered-out record too
    // StoredRecord counts from 0 in stored order and ignores the filter, so 1 is the record with
    // Id 2, which has no row in the view.
    const Bookmark hidden = t.StoredRecord(1);
    EXPECT_EQ(t.RecordValue(hidden, nazev).toString(), QStringLiteral("b"));
    t.SetRecordValue(hidden, nazev, Variant("B"));
    EXPECT_EQ(t.RecordValue(hidden, nazev).toString(), QStringLiteral("B"));
    EXPECT_EQ(t.RowOf(hidden), -1);

    // The new record passes the filter and appears at the end of the view, while the cursor stays
    // on the first row. Columns beyond the two values given get none.
    const Bookmark added = t.AddRecord({Variant(4), Variant("d")});
    EXPECT_EQ(ids(t), (QList<int>{1, 3, 4}));
    EXPECT_EQ(t.RecNo(), 1);
    t.RemoveRecord(hidden);
    t.RemoveRecord(t.RowBookmark(0));
    EXPECT_EQ(ids(t), (QList<int>{3, 4}));
    EXPECT_EQ(t.StoredRecordCount(), 2);
    EXPECT_TRUE(t.RecordExists(added));
    EXPECT_TRUE(events.isEmpty());
    // The bookmark of a removed record is dead. Writing through it must throw and not reach some
    // other record.
    EXPECT_THROW(t.SetRecordValue(hidden, nazev, Variant("x")), EDatabaseError);
}

TEST(MemTableTest, EditedRecordKeepsItsPlaceUntilTheViewIsRebuilt)
{
    MemTable t;
    openSampleTable(t);
    appendRows(t, {{1, "a"}, {2, "b"}, {3, "c"}});
    t.SortByFields(QStringLiteral("Nazev"));
    t.First();
    t.Edit();
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("z"));
    // Post leaves the record in its row although z now belongs last. Only Resync sorts again, and
    // the cursor then follows the record to row 3.
    t.Post();
    EXPECT_EQ(ids(t), (QList<int>{1, 2, 3}));
    EXPECT_EQ(t.RecNo(), 1);
    t.Resync();
    EXPECT_EQ(ids(t), (QList<int>{2, 3, 1}));
    EXPECT_EQ(t.RecNo(), 3);
}

// A table that writes its changes somewhere, as a query dataset writes back to its table.
class WritingTable : public MemTable {
public:
    QStringList writes;
    // Makes the next WriteRecord throw, as a database that rejects the change would.
    bool refuse = false;

protected:
    // Called by Post with the values indexed by column, here 0 for Id and 1 for Nazev. A null
    // oldValues means an insert. Changes made to newValues end up in the stored record: the first
    // write finds the log empty and so sets Id 100. A throw stops the post, and as it comes before
    // the logging, a refused write leaves no entry.
    void WriteRecord(const Variant *oldValues, std::vector<Variant> &newValues) override
    {
        if (refuse) throw EDatabaseError(QStringLiteral("refused"));
        if (!oldValues) {
            newValues[0] = Variant(100 + static_cast<int>(writes.size())); // a key the database generated
            writes << QStringLiteral("insert %1").arg(newValues[1].toString());
        } else {
            writes << QStringLiteral("update %1: %2 -> %3")
                          .arg(oldValues[0].toInt())
                          .arg(oldValues[1].toString(), newValues[1].toString());
        }
    }
    void WriteDelete(const Variant *values) override { writes << QStringLiteral("delete %1").arg(values[0].toInt()); }
};

TEST(MemTableTest, WriteBackHooksSeeOldAndNewValues)
{
    WritingTable t;
    openSampleTable(t);
    t.Append();
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("nový"));
    t.Post();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Id"))->AsInteger(), 100);
    t.Edit();
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("změněný"));
    t.Post();
    t.Edit();
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("odmítnutý"));
    t.refuse = true;
    EXPECT_THROW(t.Post(), EDatabaseError);
    // A refused write keeps the edit open with its new text, so the user could correct it or, as
    // here, cancel and return to the last posted values.
    EXPECT_EQ(t.State(), dsEdit);
    t.Cancel();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("změněný"));
    t.refuse = false;
    t.Delete();
    EXPECT_EQ(t.writes, (QStringList{"insert nový", "update 100: nový -> změněný", "delete 100"}));
}

class TreeTest : public ::testing::Test {
protected:
    MemTable t;

    void SetUp() override
    {
        t.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
        // The parent column is wider than the key column, so parents must be found by value across
        // the two integer types.
        t.GetFieldDefs().add(QStringLiteral("IdParent"), ftLargeint);
        t.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 20);
        t.Open();
        // 1 Kořen B: 3 b2, 2 b1 (with child 5); 4 Kořen A; 6 sirotek (parent 99); 7/8 a cycle
        const struct {
            int id;
            int parent;
            const char *name;
        } rows[] = {{1, 0, "Kořen B"}, {2, 1, "b1"}, {3, 1, "b2"}, {4, 0, "Kořen A"},
                    {5, 2, "b1a"},     {6, 99, "sirotek"}, {7, 8, "cyklus 7"}, {8, 7, "cyklus 8"}};
        // A parent of 0 in the list above is stored as Null, which makes the record a root.
        for (const auto &r : rows)
            t.AppendRecord({Variant(r.id), r.parent ? Variant(int64_t(r.parent)) : Variant::null(), Variant(r.name)});
        // The sort order decides the order of siblings. The key and parent fields are named before
        // the tree is made active, and default expansion shows every node at the start.
        t.SortByFields(QStringLiteral("Nazev"));
        t.TreeList().SetKeyFieldName(QStringLiteral("Id"));
        t.TreeList().SetRefParentFieldName(QStringLiteral("IdParent"));
        t.TreeList().SetDefaultNodeExpanded(true);
        t.TreeList().SetActive(true);
    }
};

TEST_F(TreeTest, ShowsNodesDepthFirstInSortOrder)
{
    // Roots in sort order, the orphan among them; the cycle's records after them.
    EXPECT_EQ(ids(t), (QList<int>{4, 1, 2, 5, 3, 6, 7, 8}));
    // The rows hold Ids 4, 1, 2, 5, 3, 6, 7, 8. The cycle is cut at 7, which stands as a root with
    // 8 below it, so both stay visible and the walk ends.
    QList<int> levels;
    for (int row = 0; row < t.RecordCount(); ++row) levels << t.TreeList().NodeLevel(row);
    EXPECT_EQ(levels, (QList<int>{0, 0, 1, 2, 1, 0, 0, 1}));
    EXPECT_TRUE(t.TreeList().NodeHasChildren(1));
    EXPECT_FALSE(t.TreeList().NodeHasChildren(5));
    const std::vector<Bookmark> roots = t.TreeList().Roots();
    EXPECT_EQ(roots.size(), 4u);
    // Children gives direct children only: 2 and 3 for Id 1, without the grandchild 5.
    EXPECT_EQ(t.TreeList().Children(t.RowBookmark(1)).size(), 2u);
    EXPECT_EQ(t.TreeList().Parent(t.RowBookmark(3)), t.RowBookmark(2));
}

TEST_F(TreeTest, CollapsingHidesChildrenAndLocateOpensThePath)
{
    t.Locate(QStringLiteral("Id"), Variant(5));
    t.TreeList().FullCollapse();
    EXPECT_EQ(ids(t), (QList<int>{4, 1, 6, 7}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Id"))->AsInteger(), 1); // the hidden current node's visible ancestor
    EXPECT_TRUE(t.TreeList().Locate(QStringLiteral("Nazev"), Variant("B1A"), loCaseInsensitive));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Id"))->AsInteger(), 5);
    // Opening the path to 5 expands 1 and 2, which also brings back 3 as a child of 1. Record 8
    // stays hidden because 7 is still collapsed.
    EXPECT_EQ(ids(t), (QList<int>{4, 1, 2, 5, 3, 6, 7}));
    t.TreeList().SetNodeExpanded(1, false);
    EXPECT_EQ(ids(t), (QList<int>{4, 1, 6, 7}));
    EXPECT_FALSE(t.TreeList().Locate(QStringLiteral("Id"), Variant(42)));
}

TEST_F(TreeTest, NewAndDeletedNodesFindTheirPlace)
{
    t.Append();
    t.FieldByName(QStringLiteral("Id"))->SetAsInteger(9);
    t.FieldByName(QStringLiteral("IdParent"))->SetAsInteger(4);
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("a1"));
    // With the tree active the posted record goes straight below its parent 4, not to the end, and
    // stays current.
    t.Post();
    EXPECT_EQ(ids(t), (QList<int>{4, 9, 1, 2, 5, 3, 6, 7, 8}));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Id"))->AsInteger(), 9);
    t.Locate(QStringLiteral("Id"), Variant(2));
    t.Delete(); // its child becomes a root
    // Record 5 still names the deleted 2 as its parent, so it counts as an orphan. Its name b1a
    // sorts before Kořen A, which makes it the first root.
    EXPECT_EQ(ids(t), (QList<int>{5, 4, 9, 1, 3, 6, 7, 8}));
    t.TreeList().SetActive(false);
    EXPECT_EQ(t.RecordCount(), 8);
}

} // namespace

namespace {

// A table that reloads its rows from a source on Refresh, as a query does.
class ReloadingTable : public MemTable {
public:
    QList<int> source;

protected:
    // Runs between BeforeRefresh and AfterRefresh. The old records must be cleared first, because
    // a load appends to what is there and the rows would otherwise double.
    void InternalRefresh() override
    {
        ClearRecords();
        BeginLoad(source.size());
        for (int id : source) AppendRecordData()[0] = Variant(id);
        EndLoad();
    }
};

TEST(MemTableTest, RefreshReloadsThroughTheSubclass)
{
    ReloadingTable t;
    t.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    t.Open();
    // The order is set while the table is empty and must hold for the rows that each refresh
    // loads.
    t.SortByFields(QStringLiteral("Id DESC"));
    t.source = {1, 2, 3};
    QStringList events;
    t.BeforeRefresh = [&](DataSet &) { events << QStringLiteral("BeforeRefresh"); };
    t.AfterRefresh = [&](DataSet &) { events << QStringLiteral("AfterRefresh"); };
    t.Refresh();
    EXPECT_EQ(ids(t), (QList<int>{3, 2, 1}));
    // Puts the cursor at position 3, one beyond the two records that the next refresh leaves.
    t.Last();
    t.source = {5, 4};
    t.Refresh();
    EXPECT_EQ(ids(t), (QList<int>{5, 4}));
    EXPECT_EQ(t.RecNo(), 2); // the old position, clipped
    EXPECT_EQ(events, (QStringList{"BeforeRefresh", "AfterRefresh", "BeforeRefresh", "AfterRefresh"}));
}

} // namespace

// A table that exposes the packed bulk load a query uses.
class PackedTable : public MemTable {
public:
    using MemTable::AppendPackedRecord;
};

enum class Fill { RecordByRecord, PackedLoad };

// A table of every kind of value, grown past the places where its storage
// takes a new block (16, 32, ..., 1 024, 2 048 records): record by record,
// or in one packed load whose records become values when first read.
class GrownTableTest : public ::testing::TestWithParam<Fill> {
protected:
    // 2100 is past 2 048 and divisible by 7, so the table ends with a record that has only an Id;
    // the sort test counts on it for the last place.
    static constexpr int Count = 2100;
    PackedTable t;

    static bool hasNulls(int id) { return id % 7 == 0; }
    // Serves both as input and as the expected result, with values in the order of the field
    // definitions. A record with Nulls gives only its Id, and expectValues takes each missing
    // value as Null. For Id 5 the amount is raw 625, that is 0.0625, and the share 1.25. The shift
    // by 33 bits makes the large number exceed 32 bits, so a truncation would show.
    static std::vector<Variant> row(int id)
    {
        if (hasNulls(id)) return {Variant(id)};
        return {Variant(id),
                Variant(QStringLiteral("Řádek %1").arg(id)),
                Variant(Currency::fromRaw(int64_t(id) * 125)),
                Variant::fromDateTime(41340 + id % 28),
                Variant(id % 2 == 0),
                Variant(id / 4.0),
                Variant(int64_t(id) << 33),
                Variant(QByteArray(1 + id % 5, char(id % 256)))};
    }
    // The row as a loader that knows its values writes it; some values come
    // in another type than their column's, to be converted when the load ends.
    static void pack(PackedRecord &r, int id)
    {
        // Every third Id is handed over as a 64-bit integer, although the column holds 32-bit
        // ones.
        r.setInteger(0, id, id % 3 == 0 ? varInt64 : varInteger);
        if (hasNulls(id)) return;
        const QByteArray name = QStringLiteral("Řádek %1").arg(id).toUtf8();
        // The length is in UTF-8 bytes, not characters: "Řádek 1" has 7 characters and 9 bytes.
        r.setText(1, name.constData(), name.size());
        r.setCurrency(2, Currency::fromRaw(int64_t(id) * 125));
        r.setFloat(3, 41340 + id % 28, varDate);
        r.setInteger(4, id % 2 == 0, varBoolean);
        // A share that is whole goes in as an integer, 2 for Id 8, and any other as a float, 1.5
        // for Id 6. Both must read back as floats.
        if (id % 4 == 0) r.setInteger(5, id / 4, varInt64);
        else r.setFloat(5, id / 4.0, varDouble);
        r.setInteger(6, int64_t(id) << 33, varInt64);
        r.setValue(7, Variant(QByteArray(1 + id % 5, char(id % 256))));
    }
    // Fills the table in the way the parameter names. Either way the records are stored in Id
    // order without gaps, and the tests rely on this when they take StoredRecord(id - 1) for a
    // given Id.
    void SetUp() override
    {
        t.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
        t.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 20);
        t.GetFieldDefs().add(QStringLiteral("Castka"), ftCurrency);
        t.GetFieldDefs().add(QStringLiteral("Datum"), ftDateTime);
        t.GetFieldDefs().add(QStringLiteral("Aktivni"), ftBoolean);
        t.GetFieldDefs().add(QStringLiteral("Podil"), ftFloat);
        t.GetFieldDefs().add(QStringLiteral("Velke"), ftLargeint);
        t.GetFieldDefs().add(QStringLiteral("Data"), ftBlob);
        t.Open();
        if (GetParam() == Fill::RecordByRecord) {
            for (int id = 1; id <= Count; ++id) t.AddRecord(row(id));
            return;
        }
        t.BeginLoad(Count);
        for (int id = 1; id <= Count; ++id) {
            PackedRecord r = t.AppendPackedRecord();
            pack(r, id);
        }
        t.EndLoad();
    }
    // Every column of a stored record against what was added, type included.
    void expectRecord(Bookmark b, int id)
    {
        expectValues(id, [&](const Field *f) { return t.RecordValue(b, f); });
    }
    // The same read through the view, one value at a time.
    void expectRow(int id)
    {
        const int viewRow = t.RowOf(t.StoredRecord(id - 1));
        expectValues(id, [&](const Field *f) { return t.RowValue(viewRow, f); });
    }
    // Takes the way of reading as a function, so the same comparison covers access by bookmark and
    // by view row.
    void expectValues(int id, const std::function<Variant(const Field *)> &valueOf)
    {
        const std::vector<Variant> want = row(id);
        for (int c = 0; c < t.ColumnCount(); ++c) {
            const Variant got = valueOf(t.ColumnField(c));
            SCOPED_TRACE(testing::Message() << "Id " << id << ", column " << c);
            if (c >= static_cast<int>(want.size())) {
                EXPECT_TRUE(got.isNull());
                continue;
            }
            // The type must be the column's own, even where the value was delivered in another
            // one.
            EXPECT_EQ(got.type(), FieldValueVarType(t.ColumnField(c)->DataType()));
            if (c == 7) EXPECT_EQ(got.toByteArray(), want[c].toByteArray());
            else EXPECT_EQ(got.toString(), want[c].toString());
        }
    }
};

// Runs each test of the fixture twice, once for each way of filling.
INSTANTIATE_TEST_SUITE_P(Fills, GrownTableTest, ::testing::Values(Fill::RecordByRecord, Fill::PackedLoad));

TEST_P(GrownTableTest, KeepsEveryValueAndBookmarkAcrossStorageBlocks)
{
    ASSERT_EQ(t.RecordCount(), Count);
    std::vector<Bookmark> marks;
    for (int i = 0; i < Count; ++i) marks.push_back(t.StoredRecord(i));
    // The Ids lie on both sides of the block edges, and 7, 511 and 2100 are multiples of 7, so
    // records with Nulls are covered too.
    for (int id : {1, 7, 15, 16, 17, 32, 511, 512, 1023, 1024, 1025, 2047, 2048, 2100}) expectRecord(marks[id - 1], id);

    // Deleting records leaves the others and their bookmarks alone.
    for (int id : {16, 1024, 1025, 2048}) t.RemoveRecord(marks[id - 1]);
    EXPECT_FALSE(t.RecordExists(marks[1023]));
    EXPECT_EQ(t.RecordCount(), Count - 4);
    for (int id : {15, 17, 1023, 1026, 2047, 2049}) expectRecord(marks[id - 1], id);
    ASSERT_TRUE(t.Locate(QStringLiteral("Id"), Variant(1026)));
    EXPECT_EQ(t.GetBookmark(), marks[1025]);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("Řádek 1026"));

    // A record added after the deletes takes a new place; Null where no value was given.
    const Bookmark added = t.AddRecord({Variant(5000)});
    EXPECT_TRUE(t.RecordValue(added, t.FieldByName(QStringLiteral("Nazev"))).isNull());
    EXPECT_EQ(t.RowOf(added), t.RecordCount() - 1);
}

TEST_P(GrownTableTest, ReadsSingleValuesThroughTheViewWhereverTheRecordIs)
{
    // Nothing has read the records yet: a packed load still holds them packed.
    for (int id : {1, 16, 17, 1024, 1025, 2100}) expectRow(id);
    // The last block made into values, then a second load appends packed records behind them.
    expectRecord(t.StoredRecord(Count - 1), Count);
    t.BeginLoad();
    // The Ids go on from the last stored one because expectRow finds a record by its position, Id
    // less 1.
    for (int id = Count + 1; id <= Count + 5; ++id) {
        PackedRecord r = t.AppendPackedRecord();
        pack(r, id);
    }
    t.EndLoad();
    for (int id : {Count - 1, Count, Count + 1, Count + 5}) expectRow(id);
}

TEST_P(GrownTableTest, SortsAndFiltersOverTheWholeTable)
{
    t.SortByFields(QStringLiteral("Castka DESC"));
    QList<int> order = ids(t);
    // 2100 has a Null amount, so the highest amount belongs to 2099.
    EXPECT_EQ(order.mid(0, 3), (QList<int>{2099, 2098, 2097}));
    EXPECT_EQ(order.last(), 2100); // the Nulls, first in ascending order, come last, in stored order
    // The range lies across the block edge at 1 024 and includes 1022, whose other columns are
    // Null.
    t.SetFilter(QStringLiteral("Id > 1020 AND Id < 1030"));
    t.SetFiltered(true);
    t.SortByFields(QStringLiteral("Id"));
    EXPECT_EQ(ids(t), (QList<int>{1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029}));
}

TEST_P(GrownTableTest, FailedLoadLeavesTheEarlierRecordsAndFreshSlotsNull)
{
    t.BeginLoad();
    for (int i = 0; i < 1500; ++i) {
        Variant *rec = t.AppendRecordData();
        rec[0] = Variant(10000 + i);
        rec[1] = Variant(QStringLiteral("nahráno"));
    }
    // One bad value after 1500 good records; all 1501 must go.
    t.AppendRecordData()[0] = Variant("není číslo");
    EXPECT_THROW(t.EndLoad(), EDatabaseError);
    EXPECT_EQ(t.StoredRecordCount(), Count);
    expectRecord(t.StoredRecord(Count - 1), Count);
    // The places the load had used start empty again.
    const Bookmark next = t.AddRecord({Variant(1)});
    EXPECT_TRUE(t.RecordValue(next, t.FieldByName(QStringLiteral("Nazev"))).isNull());
}

TEST_P(GrownTableTest, FailedPackedLoadLeavesNothingForTheNextLoad)
{
    Field *id = t.FieldByName(QStringLiteral("Id"));
    t.BeginLoad();
    for (int i = 0; i < 10; ++i) t.AppendPackedRecord().setInteger(0, 10000 + i, varInteger);
    const QByteArray bad = QStringLiteral("není číslo").toUtf8();
    // A text may be packed into an integer column; it is only tried as a number when the load
    // ends, and this one fails.
    t.AppendPackedRecord().setText(0, bad.constData(), bad.size());
    EXPECT_THROW(t.EndLoad(), EDatabaseError);
    EXPECT_EQ(t.StoredRecordCount(), Count);

    // The next load into the same storage block converts only its own values.
    t.BeginLoad();
    // This text does parse, so the load succeeds and the Id is stored as the integer 12. Values
    // left behind by the failed load would make it fail or show up in Nazev.
    t.AppendPackedRecord().setText(0, "12", 2);
    t.EndLoad();
    ASSERT_EQ(t.StoredRecordCount(), Count + 1);
    const Bookmark loaded = t.StoredRecord(Count);
    // Adds a single record right behind the packed one, so both kinds of record must keep their
    // own values.
    const Bookmark added = t.AddRecord({Variant(13)});
    EXPECT_EQ(t.RecordValue(loaded, id).type(), varInteger);
    EXPECT_EQ(t.RecordValue(loaded, id).toInt(), 12);
    EXPECT_TRUE(t.RecordValue(loaded, t.FieldByName(QStringLiteral("Nazev"))).isNull());
    EXPECT_EQ(t.RecordValue(added, id).toInt(), 13);
    expectRecord(t.StoredRecord(Count - 1), Count);
}
