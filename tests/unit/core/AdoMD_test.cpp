/*
 * Checks a table held in memory that is filled through an ADO query and can later refresh, add,
 * delete or write back single records. Opening runs the query, copies each row through the read
 * hooks into a memory record and then closes the query. Refreshing takes the same way for chosen
 * rows, deleting touches memory alone, and PostRecordDB carries one record back to the database.
 * The fixture prepares the table but leaves it closed, because fields and hooks have to be set
 * before Open. Many checks therefore compare the memory records with a separate SELECT on the same
 * connection.
 */
#include "AdoMD.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "Field.h"
#include "JclSimpleXMLMX.h"
#include "MemTableTree.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The three rows get Ids 1 to 3. Alfa has parent 0, and Beta and Gama have parent 1, which gives
// the tree test its first two levels.
class AdoMDTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn.SetConnectionString(connectionString());
        conn.Open();
        exec("CREATE TABLE Vyrobny (Id COUNTER PRIMARY KEY, Nazev VarChar(50), Vykon Float, IdRodic Integer)");
        exec("INSERT INTO Vyrobny (Nazev, Vykon, IdRodic) VALUES ('Alfa', 10, 0)");
        exec("INSERT INTO Vyrobny (Nazev, Vykon, IdRodic) VALUES ('Beta', 20, 1)");
        exec("INSERT INTO Vyrobny (Nazev, Vykon, IdRodic) VALUES ('Gama', 30, 1)");
        md.SetName(QStringLiteral("mdVyrobny"));
        md.SetADOConnection(&conn);
        md.SetLoadFromAdo(true);
        md.SetCommandText(QStringLiteral("SELECT *\r\nFROM Vyrobny\r\nORDER BY Id"));
    }
    QString connectionString() const
    {
        return QStringLiteral("Data Source=%1").arg(dir.filePath(QStringLiteral("pvr.mdb")));
    }
    void exec(const char *sql) { ExecSQL(QString::fromUtf8(sql), &conn); }
    // Lists the visible rows as "Id:Nazev" in their present order, for example "1:Alfa 2:Beta".
    // Rows are read by index, so the current record does not move, and a filter shortens the list.
    QString nazvy()
    {
        QStringList out;
        for (int r = 0; r < md.RecordCount(); ++r)
            out << md.RowValue(r, md.FieldByName(QStringLiteral("Id"))).toString() + u':' +
                       md.RowValue(r, md.FieldByName(QStringLiteral("Nazev"))).toString();
        return out.join(u' ');
    }

    // The table holds a pointer to the connection, and the connection has its file in the
    // directory. Destruction in reverse order takes the table first and the directory last.
    QTemporaryDir dir;
    TAdoConnectionMX conn;
    TAdoMD md;
};

} // namespace

TEST_F(AdoMDTest, OpeningTakesTheQuerysColumnsOrKeepsItsOwnFields)
{
    md.Open();
    ASSERT_EQ(md.FieldCount(), 4);
    EXPECT_EQ(md.FieldByName(QStringLiteral("Id"))->DataType(), ftInteger);
    EXPECT_EQ(md.FieldByName(QStringLiteral("Vykon"))->DataType(), ftFloat);
    EXPECT_EQ(nazvy(), QStringLiteral("1:Alfa 2:Beta 3:Gama"));
    // Once loaded, the records no longer need the query, so it is closed although the table stays
    // open.
    EXPECT_FALSE(md.AdoDataSet().Active());
    md.Close();

    // Defined fields: query columns without a field are not loaded, a field without a column stays Null.
    TAdoMD own;
    own.SetADOConnection(&conn);
    own.SetLoadFromAdo(true);
    own.SetCommandText(QStringLiteral("SELECT * FROM Vyrobny"));
    own.AddField(QStringLiteral("Id"), ftInteger);
    own.AddField(QStringLiteral("Nazev"), ftWideString, 50);
    // Navic has no column in the query and IdRodic has no field here, so both kinds of mismatch
    // are covered at once.
    own.AddField(QStringLiteral("Navic"), ftInteger);
    own.AddField(QStringLiteral("Vykon"), ftCurrency);
    own.Open();
    EXPECT_EQ(own.RecordCount(), 3);
    EXPECT_EQ(own.FieldCount(), 4);
    own.Last();
    EXPECT_TRUE(own.FieldByName(QStringLiteral("Navic"))->IsNull());
    // Currency keeps four decimal places in its raw number: 30 becomes 30 * 10000 = 300000.
    EXPECT_EQ(own.FieldByName(QStringLiteral("Vykon"))->AsCurrency(), Currency::fromRaw(300000));

    // Without LoadFromAdo the table opens empty.
    TAdoMD plain;
    plain.AddField(QStringLiteral("Id"), ftInteger);
    plain.Open();
    EXPECT_EQ(plain.RecordCount(), 0);

    // A connection string gives the table a connection of its own.
    TAdoMD byString;
    byString.SetADOConnectionString(connectionString());
    byString.SetLoadFromAdo(true);
    byString.SetCommandText(QStringLiteral("SELECT Nazev FROM Vyrobny WHERE Id = 2"));
    byString.Open();
    EXPECT_EQ(byString.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("Beta"));
    // The connection made from the string stays internal; the property still shows that none was
    // assigned.
    EXPECT_EQ(byString.ADOConnection(), nullptr);

    // A failing query leaves the table closed.
    md.SetCommandText(QStringLiteral("SELECT * FROM Neni"));
    EXPECT_THROW(md.Open(), EDbError);
    EXPECT_FALSE(md.Active());
}

TEST_F(AdoMDTest, ReadHooksFillOrCompleteRecords)
{
    md.AddField(QStringLiteral("Id"), ftInteger);
    md.AddField(QStringLiteral("Nazev"), ftWideString, 50);
    md.AddField(QStringLiteral("Popis"), ftWideString, 80);
    // The hook runs after the columns have been copied, so Nazev already has its value. It
    // addresses the record by bookmark and not through the current position.
    md.OnReadRecordAfter = [](MemTable &data, Bookmark rec) {
        const Field *nazev = data.FieldByName(QStringLiteral("Nazev"));
        data.SetRecordValue(rec, data.FieldByName(QStringLiteral("Popis")),
                            Variant(QStringLiteral("Výrobna ") + data.RecordValue(rec, nazev).toString()));
    };
    md.Open();
    md.Last();
    EXPECT_EQ(md.FieldByName(QStringLiteral("Popis"))->AsString(), QStringLiteral("Výrobna Gama"));
    md.Close();

    // OnReadRecord fills alone, reading the source's current record; OnReadRecordAfter is skipped.
    md.OnReadRecord = [this](MemTable &data, Bookmark rec) {
        // The source query is still open while the hook runs and stands on the row being read; it
        // is closed only when loading ends.
        const QString nazev = md.AdoDataSet().FieldByName(QStringLiteral("Nazev"))->AsString();
        data.SetRecordValue(rec, data.FieldByName(QStringLiteral("Nazev")), Variant(nazev.toUpper()));
    };
    md.Open();
    EXPECT_EQ(md.RecordCount(), 3);
    md.First();
    EXPECT_EQ(md.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("ALFA"));
    // With OnReadRecord set no column is copied automatically. Only Nazev, written by the hook,
    // has a value.
    EXPECT_TRUE(md.FieldByName(QStringLiteral("Id"))->IsNull());
    EXPECT_TRUE(md.FieldByName(QStringLiteral("Popis"))->IsNull());
    md.Close();

    // A failing hook fails the open.
    md.OnReadRecord = nullptr;
    md.OnReadRecordAfter = [](MemTable &, Bookmark) { throw Exception(QStringLiteral("hook")); };
    EXPECT_THROW(md.Open(), Exception);
    EXPECT_FALSE(md.Active());
}

TEST_F(AdoMDTest, ReadDataAppendsAndDropsOnlyTheRecordBeingRead)
{
    MemTable data;
    data.AddField(QStringLiteral("ID"), ftInteger);
    data.AddField(QStringLiteral("Vykon"), ftCurrency);
    data.AddField(QStringLiteral("Navic"), ftWideString, 10);
    data.CreateDataSet();
    std::unique_ptr<TADODataSetMX> source = OpenQuery(QStringLiteral("SELECT * FROM Vyrobny"), true, true, &conn);
    // ReadData fills a table given by the caller and returns the number of records read. The
    // object itself lends only its hooks and need not be open.
    EXPECT_EQ(md.ReadData(data, *source), 3);
    EXPECT_EQ(data.RecordCount(), 3);
    data.Last();
    EXPECT_EQ(data.FieldByName(QStringLiteral("Vykon"))->AsCurrency(), Currency::fromRaw(300000));
    EXPECT_TRUE(data.FieldByName(QStringLiteral("Navic"))->IsNull());

    std::unique_ptr<RowCursor> cursor = conn.Engine().query(QStringLiteral("SELECT Id, Vykon FROM Vyrobny"));
    // Reading again adds to what is there: 3 + 3 = 6. A plain row cursor works as a source just
    // like a dataset.
    EXPECT_EQ(md.ReadData(data, *cursor), 3);
    EXPECT_EQ(data.RecordCount(), 6);

    int calls = 0;
    md.OnReadRecordAfter = [&](MemTable &, Bookmark) {
        if (++calls == 2) throw Exception(QStringLiteral("druhý"));
    };
    // The source was read to its end earlier, so ReadData has to go back to the first record by
    // itself for the hook to be reached.
    EXPECT_THROW(md.ReadData(data, *source), Exception);
    // Of the three records the first is kept, the second is dropped when its hook throws, and the
    // third is never read: 6 + 1 = 7.
    EXPECT_EQ(data.RecordCount(), 7);

    // A value that does not fit its field names the field.
    MemTable ints;
    ints.AddField(QStringLiteral("Nazev"), ftInteger);
    ints.CreateDataSet();
    // Without the hook, the only failure left is putting the text 'Alfa' into an integer field.
    md.OnReadRecordAfter = nullptr;
    try {
        md.ReadData(ints, *source);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(". Field: Nazev"))) << e.message().toStdString();
    }
    // The record was already added when its value failed, so it has to be taken out again.
    EXPECT_EQ(ints.RecordCount(), 0);
}

TEST_F(AdoMDTest, ReadDataRunsOnALoaderThreadWithItsOwnConnection)
{
    md.OnReadRecordAfter = [](MemTable &data, Bookmark rec) {
        data.SetRecordValue(rec, data.FieldByName(QStringLiteral("Nazev")), Variant("načteno"));
    };
    // No read can return -1, so the value shows whether the thread reached its end.
    int read = -1;
    QString error;
    MemTable data;
    data.AddField(QStringLiteral("Id"), ftInteger);
    data.AddField(QStringLiteral("Nazev"), ftWideString, 50);
    data.CreateDataSet();
    std::thread loader([&] {
        // An exception leaving a thread's function would end the whole program, so it is caught
        // here and handed over as text.
        try {
            // The thread opens a connection of its own and leaves the fixture's to the main
            // thread. The source is declared later and so is destroyed before its connection.
            TAdoConnectionMX own;
            own.SetConnectionString(connectionString());
            own.Open();
            std::unique_ptr<TADODataSetMX> source = OpenQuery(QStringLiteral("SELECT * FROM Vyrobny"), true, true, &own);
            read = md.ReadData(data, *source);
        } catch (const Exception &e) {
            error = e.message();
        }
    });
    // The count, the error text and the table are written by the thread without a lock; they may
    // be read only after the join.
    loader.join();
    EXPECT_EQ(error, QString());
    EXPECT_EQ(read, 3);
    data.First();
    EXPECT_EQ(data.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("načteno"));
    EXPECT_FALSE(md.Active());
}

TEST_F(AdoMDTest, RefreshFollowsRowsAddedUpdatedAndDeletedInTheDatabase)
{
    md.SetCommandText(QStringLiteral("SELECT *\r\nFROM Vyrobny\r\nWHERE Vykon > 15\r\nORDER BY Id"));
    md.Open();
    EXPECT_EQ(nazvy(), QStringLiteral("2:Beta 3:Gama"));
    md.First();
    exec("UPDATE Vyrobny SET Nazev = 'Beta 2' WHERE Id = 2");
    // The database gives this row Id 4; its IdRodic stays Null.
    exec("INSERT INTO Vyrobny (Nazev, Vykon) VALUES ('Delta', 40)");
    exec("DELETE FROM Vyrobny WHERE Id = 3");
    // The list's own condition is replaced: a row it would not show comes too.
    const Bookmark last = md.RefreshRecord(QStringLiteral("Id IN (1, 2, 3, 4)"), nullptr, false, Bookmark(), true);
    EXPECT_EQ(nazvy(), QStringLiteral("2:Beta 2 3:Gama 1:Alfa 4:Delta"));
    EXPECT_EQ(md.FieldByName(QStringLiteral("Id"))->AsInteger(), 4); // the added record is current
    EXPECT_EQ(md.GetValue(QStringLiteral("Nazev"), last).toString(), QStringLiteral("Delta"));
    EXPECT_FALSE(md.AdoDataSet().Active());

    // The current record again; deleted in the database, it stays as it was.
    md.SetRecNo(2);
    // A Null bookmark says that the database returned no row to refresh from.
    EXPECT_TRUE(md.RefreshRecordAktual().isNull());
    EXPECT_EQ(md.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("Gama"));
    exec("UPDATE Vyrobny SET Nazev = 'Alfa 2' WHERE Id = 1");
    md.SetRecNo(3);
    md.RefreshRecordAktual();
    EXPECT_EQ(md.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("Alfa 2"));
    EXPECT_EQ(md.RecNo(), 3);

    // A filtered-out record is refreshed too, without showing it.
    md.SetFilter(QStringLiteral("Vykon > 35"));
    md.SetFiltered(true);
    exec("UPDATE Vyrobny SET Nazev = 'Beta 3' WHERE Id = 2");
    md.RefreshRecord(QStringLiteral("Id = 2"));
    EXPECT_EQ(md.RecordCount(), 1);
    // The index counts stored records, hidden ones included: Beta is at 0 although only Delta is
    // visible.
    EXPECT_EQ(md.FindFilteredRecord(QStringLiteral("Nazev"), Variant("Beta 3")), 0);
    md.SetFiltered(false);

    // A source of the caller's, only its current record, into a given record.
    std::unique_ptr<TADODataSetMX> src =
        OpenQuery(QStringLiteral("SELECT Id, Nazev FROM Vyrobny WHERE Id = 4"), true, true, &conn);
    const Bookmark target = md.RowBookmark(0);
    // With a target given, the key is not used to find the record: Beta's record receives the
    // values of row 4.
    md.RefreshRecord(QString(), src.get(), true, target);
    EXPECT_EQ(md.GetValue(QStringLiteral("Nazev"), target).toString(), QStringLiteral("Delta"));
    // One target cannot take several source rows, so a target without the "current record only"
    // flag is refused.
    EXPECT_THROW(md.RefreshRecord(QString(), src.get(), false, target), EAssertionFailed);

    TAdoMD memOnly;
    memOnly.AddField(QStringLiteral("Id"), ftInteger);
    // A closed table returns a Null bookmark quietly, while an open one without a connection
    // throws.
    EXPECT_TRUE(memOnly.RefreshRecord(QStringLiteral("Id = 1")).isNull()); // closed
    memOnly.Open();
    EXPECT_THROW(memOnly.RefreshRecord(QStringLiteral("Id = 1")), Exception);
}

TEST_F(AdoMDTest, RefreshFromARecordJustSavedAndDeletionByKey)
{
    md.Open();
    // The query is opened before Delta is inserted and holds only row 2.
    std::unique_ptr<TADODataSetMX> saved =
        OpenQuery(QStringLiteral("SELECT Id, Nazev FROM Vyrobny WHERE Id = 2"), true, true, &conn);
    exec("INSERT INTO Vyrobny (Nazev, Vykon) VALUES ('Delta', 40)");
    // The refresh takes its values from the source passed in. Delta, already in the database, does
    // not appear, and the count stays 3.
    md.RefreshRecord(QStringLiteral("Id"), Variant(2), *saved);
    EXPECT_EQ(md.RecordCount(), 3);
    std::unique_ptr<TADODataSetMX> fresh =
        OpenQuery(QStringLiteral("SELECT * FROM Vyrobny WHERE Id = 4"), true, true, &conn);
    // No memory record has key 4, so one is added and its bookmark returned.
    const Bookmark added = md.RefreshRecord(QStringLiteral("Id"), Variant(4), *fresh);
    EXPECT_EQ(md.RecordCount(), 4);
    EXPECT_EQ(md.GetValue(QStringLiteral("Vykon"), added).toDouble(), 40.0);

    // Deleting by key reaches records the filter hides; the database is not touched.
    md.SetFilter(QStringLiteral("Id < 3"));
    md.SetFiltered(true);
    md.DeleteRecord(QStringLiteral("Id"), Variant(4));
    // Key 99 matches nothing and is passed over without an error.
    md.DeleteRecord(QStringLiteral("Id"), IntegerArray{3, 99});
    md.DeleteRecord(QStringLiteral("Id;Nazev"), std::vector<Variant>{Variant(2), Variant("beta")}); // exact: no match
    md.SetFiltered(false);
    EXPECT_EQ(nazvy(), QStringLiteral("1:Alfa 2:Beta"));
    // Three rows from SetUp plus Delta: nothing was deleted in the database.
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Vyrobny"), &conn).toInt(), 4);

    md.Close();
    try {
        md.DeleteRecord(QStringLiteral("Id"), Variant(1));
        ADD_FAILURE();
    } catch (const EAssertionFailed &e) {
        // The message carries the name set in SetUp, which tells which table was closed.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("AdoMD mdVyrobny není aktivní!")));
    }
}

TEST_F(AdoMDTest, PostRecordDBUpdatesByItsKeyColumnOrAppends)
{
    // "Id" here is not the key: a write by "Id" would hit the wrong row.
    exec("CREATE TABLE Ceny (IdCeny COUNTER PRIMARY KEY, Id Integer, Cena Float)");
    // The two columns are crossed on purpose: IdCeny 1 has Id 2, and IdCeny 2 has Id 1. Writing by
    // the wrong column would change the row with 100, which the checks below would show.
    exec("INSERT INTO Ceny (Id, Cena) VALUES (2, 100)");
    exec("INSERT INTO Ceny (Id, Cena) VALUES (1, 200)");
    TAdoMD ceny;
    ceny.SetADOConnection(&conn);
    ceny.SetLoadFromAdo(true);
    ceny.SetCommandText(QStringLiteral("SELECT * FROM Ceny ORDER BY IdCeny"));
    ceny.Open();
    ceny.Last(); // IdCeny 2, Id 1
    ceny.Edit();
    ceny.FieldByName(QStringLiteral("Cena"))->SetAsFloat(250);
    // The record is still being edited here. PostRecordDB finishes the edit first, hence the
    // browse state and the 250 in the database.
    ceny.PostRecordDB(QStringLiteral("Ceny"), QStringLiteral("IdCeny"));
    EXPECT_EQ(ceny.State(), dsBrowse);
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT Cena FROM Ceny WHERE IdCeny = 2"), &conn).toDouble(), 250.0);
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT Cena FROM Ceny WHERE IdCeny = 1"), &conn).toDouble(), 100.0);

    // A key the table does not have appends a row with a key of the database's.
    ceny.Append();
    ceny.FieldByName(QStringLiteral("IdCeny"))->SetAsInteger(99);
    ceny.FieldByName(QStringLiteral("Id"))->SetAsInteger(7);
    ceny.FieldByName(QStringLiteral("Cena"))->SetAsFloat(70);
    ceny.Post();
    ceny.PostRecordDB(QStringLiteral("Ceny"), QStringLiteral("IdCeny"));
    // The counter continues with 3 for the new row, and the 99 is not written to the database.
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Ceny"), &conn).toInt(), 3);
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT IdCeny FROM Ceny WHERE Id = 7"), &conn).toInt(), 3);
    EXPECT_EQ(ceny.FieldByName(QStringLiteral("IdCeny"))->AsInteger(), 99); // the memory record keeps its key

    TAdoMD noConnection;
    noConnection.AddField(QStringLiteral("Id"), ftInteger);
    noConnection.Open();
    EXPECT_THROW(noConnection.PostRecordDB(QStringLiteral("Ceny"), QStringLiteral("Id")), EAssertionFailed);
}

TEST_F(AdoMDTest, SearchValuesAndEditingRules)
{
    md.AddField(QStringLiteral("Id"), ftInteger);
    md.AddField(QStringLiteral("Nazev"), ftWideString, 50);
    Field *dvojnasobek = md.AddField(QStringLiteral("Dvojnasobek"), ftInteger, 0, fkCalculated);
    md.FieldByName(QStringLiteral("Nazev"))->SetOrigin(QStringLiteral("Vyrobny.Nazev"));
    // The calculated field has no column in the query; its value is worked out from Id, so the
    // last record gives 3 * 2 = 6.
    md.OnCalcFields = [&](DataSet &ds) {
        dvojnasobek->SetAsInteger(ds.FieldByName(QStringLiteral("Id"))->AsInteger() * 2);
    };
    md.Open();
    md.Last();
    EXPECT_EQ(dvojnasobek->AsInteger(), 6);
    try {
        md.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("Dataset not in edit or insert mode")));
    }
    EXPECT_EQ(md.FindFieldOrigin(QStringLiteral("Vyrobny.Nazev")), md.FieldByName(QStringLiteral("Nazev")));
    // Unlike field names, origins are compared with regard to case.
    EXPECT_EQ(md.FindFieldOrigin(QStringLiteral("vyrobny.nazev")), nullptr);

    md.SetFilter(QStringLiteral("Id = 3"));
    md.SetFiltered(true);
    // The filter shows only Gama, yet Beta is found at stored index 1. "be" needs both options:
    // one to match the beginning, the other to ignore case.
    EXPECT_EQ(md.FindFilteredRecord(QStringLiteral("Nazev"), Variant("be"), loPartialKey | loCaseInsensitive), 1);
    EXPECT_EQ(md.FindFilteredRecord(QStringLiteral("Nazev"), Variant("be")), -1);
    EXPECT_EQ(md.FindFilteredRecord(QStringLiteral("Nazev"), Variant("Beta")), 1);
    EXPECT_EQ(md.FindFilteredRecord(QStringLiteral("Id;Nazev"), std::vector<Variant>{Variant(3), Variant("Gama")}), 2);
    EXPECT_EQ(md.FindFilteredRecord(QString(), Variant()), 0);

    // StoredRecord also counts past the filter, so 0 is Alfa while Gama is the current record.
    const Bookmark first = md.StoredRecord(0);
    // SetValue writes straight into the record and needs no edit mode, unlike the field assignment
    // refused above. Without a bookmark, GetValue reads the current record.
    md.SetValue(QStringLiteral("Nazev"), Variant("přímo"), first);
    EXPECT_EQ(md.GetValue(QStringLiteral("Nazev"), first).toString(), QStringLiteral("přímo"));
    EXPECT_EQ(md.GetValue(QStringLiteral("Nazev")).toString(), QStringLiteral("Gama"));

    bool cancelling = false;
    // The flag is true only while Cancel runs, so it is captured inside the event and checked
    // again afterwards.
    md.BeforeCancel = [&](DataSet &) { cancelling = md.Cancelling(); };
    md.Edit();
    md.Cancel();
    EXPECT_TRUE(cancelling);
    EXPECT_FALSE(md.Cancelling());

    md.SetFiltered(false);
    int scrolls = 0;
    // The event is attached after the filter changes, so only the sort can raise the counter, and
    // it must do so exactly once.
    md.AfterScroll = [&](DataSet &) { ++scrolls; };
    md.SortByFields(QStringLiteral("Nazev DESC"));
    EXPECT_EQ(scrolls, 1);

    // Changing the connection of an open table that keeps its query open is refused.
    md.SetAdoDatasetClose(false);
    TAdoConnectionMX other;
    EXPECT_THROW(md.SetADOConnection(&other), EDatabaseError);
}

TEST_F(AdoMDTest, AsStringAndTheTree)
{
    md.SetCommandText(QStringLiteral("SELECT * FROM Vyrobny WHERE Id < 0"));
    md.Open();
    // Without records the text is just the version line.
    EXPECT_EQ(md.AsString(), QStringLiteral("ver1\r\n"));
    md.Close();

    md.SetCommandText(QStringLiteral("SELECT Id, Nazev, Vykon, IdRodic FROM Vyrobny"));
    // This row becomes Id 4 under Beta and adds a third level to the tree.
    exec("INSERT INTO Vyrobny (Nazev, Vykon, IdRodic) VALUES ('Pod Betou', 5, 2)");
    exec("UPDATE Vyrobny SET Vykon = NULL WHERE Id = 3");
    md.Open();
    md.SortByFields(QStringLiteral("Nazev DESC"));
    md.SetFilter(QStringLiteral("Id <> 1"));
    md.SetFiltered(true);
    // Each value is followed by a tab, the last one too, and each record ends with CRLF. The rows
    // keep the descending sort, the filter leaves out Alfa, and a Null is written as #Null.
    EXPECT_EQ(md.AsString(), QStringLiteral("ver1\r\n4\tPod Betou\t5\t2\t\r\n3\tGama\t#Null\t1\t\r\n2\tBeta\t20\t1\t\r\n"));
    md.SetFiltered(false);

    md.TreeList().SetKeyFieldName(QStringLiteral("Id"));
    md.TreeList().SetRefParentFieldName(QStringLiteral("IdRodic"));
    md.TreeList().SetActive(true);
    SimpleXmlElem root(QStringLiteral("strom"));
    // An old child is put in beforehand to check that saving replaces the element's content: one
    // node remains, not two.
    root.Items().Add(QStringLiteral("stary"));
    // Names of fields to leave out are trimmed and compared without regard to case, so " vykon "
    // removes Vykon.
    md.SaveTreeListToXML(&root, {QStringLiteral(" vykon ")});
    ASSERT_EQ(root.Items().Count(), 1);
    const SimpleXmlElem &alfa = root.Items().Item(0);
    EXPECT_EQ(alfa.Name, QStringLiteral("node"));
    EXPECT_EQ(alfa.Properties().Value(QStringLiteral("Nazev")), QStringLiteral("Alfa"));
    EXPECT_EQ(alfa.Properties().ItemNamed(QStringLiteral("Vykon")), nullptr);
    ASSERT_EQ(alfa.Items().Count(), 2);
    // Siblings follow the table's sort, Nazev descending, so Gama comes before Beta and Pod Betou
    // hangs under the second child.
    EXPECT_EQ(alfa.Items().Item(0).Properties().Value(QStringLiteral("Nazev")), QStringLiteral("Gama"));
    EXPECT_EQ(alfa.Items().Item(1).Items().Item(0).Properties().Value(QStringLiteral("Id")), QStringLiteral("4"));

    // The current record goes with its subtree, the database stays.
    int deletes = 0;
    md.BeforeDelete = [&](DataSet &) { ++deletes; };
    // DeleteTree starts from the current record, so Beta has to be made current first.
    ASSERT_TRUE(md.TreeList().Locate(QStringLiteral("Id"), Variant(2)));
    md.DeleteTree(QStringLiteral("Id"), QStringLiteral("IdRodic"));
    // The event comes once per record, for Beta and for Pod Betou below it. Alfa and Gama remain.
    EXPECT_EQ(deletes, 2);
    EXPECT_EQ(md.RecordCount(), 2);
    EXPECT_EQ(md.FindFilteredRecord(QStringLiteral("Id"), Variant(4)), -1);
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Vyrobny"), &conn).toInt(), 4);

    md.TreeList().SetActive(false);
    EXPECT_THROW(md.SaveTreeListToXML(&root, {}), EAssertionFailed);
}

TEST_F(AdoMDTest, FindRecFilterTextCommandTextAndEmptying)
{
    EXPECT_EQ(md.GetCommandText(), QStringLiteral("SELECT *\r\nFROM Vyrobny\r\nORDER BY Id"));
    md.Open();
    // FindRec returns a row index counted from 0, and -1 when the value is not found.
    EXPECT_EQ(md.FindRec(QStringLiteral("Nazev"), Variant("Gama")), 2);
    EXPECT_EQ(md.FindRec(QStringLiteral("Nazev"), Variant("gam"), loCaseInsensitive | loPartialKey), 2);
    // Beta in row 1 has the same parent but lies before the starting row; the starting row itself
    // is included in the search.
    EXPECT_EQ(md.FindRec(QStringLiteral("IdRodic"), Variant(1), {}, 2), 2); // from the third row on
    EXPECT_EQ(md.FindRec(QStringLiteral("Nazev"), Variant("Delta")), -1);
    // An unknown field is an error, not a search without a result.
    EXPECT_THROW(md.FindRec(QStringLiteral("Neni"), Variant(1)), Exception);

    // The filter text is the dataset's filter; rows are found in the filtered view.
    md.SetFilterText(QStringLiteral("Vykon >= 20"));
    md.SetFiltered(true);
    EXPECT_EQ(md.FilterText(), QStringLiteral("Vykon >= 20"));
    EXPECT_EQ(md.RecordCount(), 2);
    // Gama moves from row 2 to row 1 once Alfa is hidden. FindFilteredRecord differs here, as it
    // counts hidden records too.
    EXPECT_EQ(md.FindRec(QStringLiteral("Nazev"), Variant("Gama")), 1);
    EXPECT_EQ(md.FindRec(QStringLiteral("Nazev"), Variant("Alfa")), -1);
    md.SetFiltered(false);

    // Emptying drops the records from memory only; a key refresh then adds the row again.
    md.DeleteRecord(QStringLiteral("Id"), Variant(2)); // fills the key index
    // The index filled by the deletion still knows the old records, so emptying has to clear it.
    // Otherwise the refresh by key could take Id 1 for present and add nothing.
    md.EmptyTable();
    EXPECT_EQ(md.RecordCount(), 0);
    EXPECT_EQ(SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Vyrobny"), &conn).toInt(), 3);
    md.RefreshRecord(QStringLiteral("Id = 1"));
    EXPECT_EQ(nazvy(), QStringLiteral("1:Alfa"));
    md.Close();
    EXPECT_THROW(md.FindRec(QStringLiteral("Nazev"), Variant("Alfa")), EAssertionFailed);
}
