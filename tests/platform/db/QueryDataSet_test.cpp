// Query results read into memory and written back to their base table.

#include "LocalConnection.h"
#include "QueryDataSet.h"
#include "SqliteError.h"

#include "DbTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class QueryDataSetTest : public testing::Test {
protected:
    // The tests rely on these rows: F1 has Id 1, a date and a matching VolnePozice row with TypTab
    // 5; F2 has Id 2, Rozprac set and no date. The next Id handed out in Fak is therefore 3.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.setConnectionString(QStringLiteral("Data Source=%1").arg(dir.filePath(QStringLiteral("q.mdb"))));
        db.open();
        db.execute(QStringLiteral("CREATE TABLE Fak (Id COUNTER PRIMARY KEY, Cislo VarChar(15) NOT NULL, "
                                  "Rozprac bit DEFAULT 0, Castka CURRENCY, dVystav DateTime, Pozn memo)"));
        db.execute(QStringLiteral("CREATE TABLE VolnePozice (Id COUNTER PRIMARY KEY, IdRec Integer, TypTab Integer, "
                                  "Pole1 VarChar(30))"));
        db.execute(QStringLiteral("INSERT INTO Fak (Cislo, Rozprac, Castka, dVystav) VALUES ('F1', 0, 10.5, #2013-03-07#)"));
        db.execute(QStringLiteral("INSERT INTO Fak (Cislo, Rozprac, Castka) VALUES ('F2', -1, 20)"));
        db.execute(QStringLiteral("INSERT INTO VolnePozice (IdRec, TypTab, Pole1) VALUES (1, 5, 'vp1')"));
    }
    // Opens a dataset on the fixture's connection. Exceptions pass through, but tests that expect
    // Open() to fail spell out the steps so that only that call is checked.
    void open(QueryDataSet &q, const QString &sql)
    {
        q.SetConnection(&db);
        q.SetCommandText(sql);
        q.Open();
    }
    // Reads the first column of the first row straight from the database, past the dataset, to
    // show what was really written. Without a row it returns a default Variant.
    Variant stored(const QString &sql)
    {
        std::unique_ptr<RowCursor> c = db.query(sql);
        return c->next() ? c->value(0, ftVariant) : Variant();
    }

    // Declared before db so that it is destroyed after it: the database is closed before its
    // directory is removed.
    QTemporaryDir dir;
    LocalConnection db;
};

} // namespace

TEST_F(QueryDataSetTest, ReadsTypedFieldsAndNamesRepeatedColumns)
{
    QueryDataSet q;
    // Id comes twice, by name and again through the star. The first keeps the plain name and the
    // repeat is found as "Fak.Id". Castka * 2 is an expression without a declared column type,
    // which is why its field is ftVariant.
    open(q, QStringLiteral("SELECT Fak.Id AS Id, Fak.*, Castka * 2 AS Dvakrat FROM Fak ORDER BY Id"));
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Id"))->DataType(), ftAutoInc);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Fak.Id"))->AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Cislo"))->DataType(), ftWideString);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Cislo"))->Size(), 15);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Rozprac"))->DataType(), ftBoolean);
    EXPECT_FALSE(q.FieldByName(QStringLiteral("Rozprac"))->AsBoolean());
    // The raw value counts ten-thousandths, so 10.5 is 105000.
    EXPECT_EQ(q.FieldByName(QStringLiteral("Castka"))->AsCurrency(), Currency::fromRaw(105000));
    EXPECT_EQ(q.FieldByName(QStringLiteral("dVystav"))->AsDateTime(), EncodeDate(2013, 3, 7));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Dvakrat"))->DataType(), ftVariant);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("Dvakrat"))->AsFloat(), 21.0);
    q.Next();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("Rozprac"))->AsBoolean());
    EXPECT_TRUE(q.FieldByName(QStringLiteral("dVystav"))->IsNull());
}

TEST_F(QueryDataSetTest, AppendEditDeleteWriteBackByKey)
{
    QueryDataSet q;
    // Matches no row but still supplies the fields, which is all that an append needs.
    open(q, QStringLiteral("SELECT Id, Cislo, Rozprac, Castka FROM Fak WHERE Id = -1"));
    ASSERT_TRUE(q.IsEmpty());
    q.Append();
    q.FieldByName(QStringLiteral("Cislo"))->SetAsString(QStringLiteral("F3"));
    q.FieldByName(QStringLiteral("Rozprac"))->SetAsBoolean(true);
    q.Post();
    // The key was never set here; after Post the record already carries the number the database
    // assigned, and the edit and deletion below depend on it to find the row.
    EXPECT_EQ(q.FieldByName(QStringLiteral("Id"))->AsInteger(), 3);
    EXPECT_EQ(q.BaseTable(), QStringLiteral("Fak"));
    // True is stored as Jet's -1; a column never set takes its default.
    EXPECT_EQ(stored(QStringLiteral("SELECT Rozprac FROM Fak WHERE Id = 3")).toInt(), -1);
    EXPECT_TRUE(stored(QStringLiteral("SELECT Castka FROM Fak WHERE Id = 3")).isNull());

    q.Edit();
    q.FieldByName(QStringLiteral("Castka"))->SetAsCurrency(Currency(7));
    q.FieldByName(QStringLiteral("Rozprac"))->SetAsBoolean(false);
    q.Post();
    EXPECT_EQ(stored(QStringLiteral("SELECT Castka FROM Fak WHERE Id = 3")).toDouble(), 7.0);
    EXPECT_EQ(stored(QStringLiteral("SELECT Rozprac FROM Fak WHERE Id = 3")).toInt(), 0);
    // Cislo was not touched by the second edit and must come through it unchanged.
    EXPECT_EQ(stored(QStringLiteral("SELECT Cislo FROM Fak WHERE Id = 3")).toString(), QStringLiteral("F3"));

    q.Delete();
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Fak")).toInt(), 2);
}

TEST_F(QueryDataSetTest, JoinedQueryWritesOnlyItsBaseTable)
{
    QueryDataSet q;
    open(q, QStringLiteral("SELECT Fak.Id, Fak.Cislo, VolnePozice.Pole1 FROM Fak LEFT JOIN VolnePozice ON "
                           "((VolnePozice.IdRec = Fak.Id) AND (VolnePozice.TypTab = 5)) ORDER BY Fak.Id"));
    // The current row is F1 joined with 'vp1', so the edit changes one column from each table.
    q.Edit();
    q.FieldByName(QStringLiteral("Cislo"))->SetAsString(QStringLiteral("F1x"));
    q.FieldByName(QStringLiteral("Pole1"))->SetAsString(QStringLiteral("changed"));
    q.Post();
    EXPECT_EQ(stored(QStringLiteral("SELECT Cislo FROM Fak WHERE Id = 1")).toString(), QStringLiteral("F1x"));
    // The post succeeds although Pole1 belongs to the joined table: its new value stays in the
    // dataset's record and never reaches VolnePozice.
    EXPECT_EQ(stored(QStringLiteral("SELECT Pole1 FROM VolnePozice")).toString(), QStringLiteral("vp1"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Pole1"))->AsString(), QStringLiteral("changed"));
}

TEST_F(QueryDataSetTest, RowDeletedMeanwhile)
{
    // Opened after the deletion: editing the empty result appends, so the key is Null.
    db.execute(QStringLiteral("DELETE FROM Fak WHERE Id = 2"));
    QueryDataSet gone;
    open(gone, QStringLiteral("SELECT Id, Cislo FROM Fak WHERE Id = 2"));
    // There is no record to edit, so the dataset goes into insert state, and code that calls
    // Edit() without checking for an empty result would add a row on Post().
    gone.Edit();
    EXPECT_EQ(gone.State(), dsInsert);
    EXPECT_TRUE(gone.FieldByName(QStringLiteral("Id"))->IsNull());
    gone.Cancel();

    // Deleted after the read: the post fails and the edit stays pending.
    QueryDataSet q;
    open(q, QStringLiteral("SELECT Id, Cislo FROM Fak WHERE Id = 1"));
    // Deleted behind the dataset's back: q still holds the record in memory, so Edit() works and
    // the loss shows only when Post() looks for the row.
    db.execute(QStringLiteral("DELETE FROM Fak WHERE Id = 1"));
    q.Edit();
    q.FieldByName(QStringLiteral("Cislo"))->SetAsString(QStringLiteral("late"));
    try {
        q.Post();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QString::fromLatin1(QueryDataSet::RowNotFoundForUpdate));
    }
    // The typed value is not thrown away by the failed post; the caller has to Cancel() before
    // going on.
    EXPECT_EQ(q.State(), dsEdit);
    q.Cancel();
    // Delete() meets the same missing row and throws too, leaving the record in the dataset.
    EXPECT_THROW(q.Delete(), EDatabaseError);
    EXPECT_EQ(q.RecordCount(), 1);
}

TEST_F(QueryDataSetTest, RefreshRereadsAndAggregatesCannotInsert)
{
    QueryDataSet q;
    open(q, QStringLiteral("SELECT Id, Cislo FROM Fak ORDER BY Id"));
    // Inserted past the dataset, so its rows in memory know nothing of F9 until Refresh() runs the
    // query again.
    db.execute(QStringLiteral("INSERT INTO Fak (Cislo) VALUES ('F9')"));
    q.Refresh();
    EXPECT_EQ(ids(q), (QList<int>{1, 2, 3}));

    QueryDataSet count;
    open(count, QStringLiteral("SELECT COUNT(*) AS Pocet FROM Fak"));
    EXPECT_EQ(count.FieldByName(QStringLiteral("Pocet"))->AsInteger(), 3);
    // Append and setting the field are accepted; the refusal comes only at Post(), as a count has
    // no table column to be written to.
    count.Append();
    count.FieldByName(QStringLiteral("Pocet"))->SetAsInteger(1);
    EXPECT_THROW(count.Post(), EDatabaseError);
}

// A query that fails part way through its rows leaves the dataset closed
// and able to open again.
TEST_F(QueryDataSetTest, AQueryFailingPartWayCanBeOpenedAgain)
{
    QueryDataSet q;
    q.SetConnection(&db);
    // The second row overflows the integer range while it is read.
    q.SetCommandText(QStringLiteral("SELECT Id, IIf(Id = 2, Abs(-9223372036854775807 - 1), Id) AS Hodnota FROM Fak ORDER BY Id"));
    // The expression gives the smallest 64-bit integer, whose absolute value does not fit, so
    // SQLite raises an overflow. Id 1 is read without trouble first, which makes this a failure in
    // the middle of reading and not in preparing the statement.
    EXPECT_THROW(q.Open(), ESqliteError);
    EXPECT_FALSE(q.Active());
    q.SetCommandText(QStringLiteral("SELECT Id, Cislo FROM Fak ORDER BY Id"));
    ASSERT_NO_THROW(q.Open());
    // Exactly two: the row read before the failure must not linger in the new result.
    EXPECT_EQ(q.RecordCount(), 2);
}

// Whatever a column holds - SQLite keeps what it is given - the dataset ends
// up with the values a field gets when each stored value is read and
// converted to the field's type.
TEST_F(QueryDataSetTest, ReadsEveryStoredKindAsItsFieldConvertsIt)
{
    db.execute(QStringLiteral("CREATE TABLE Mix (Id COUNTER PRIMARY KEY, Cele Integer, Slovo Byte, Velke BigInt, "
                              "Mala Short, Penize Currency, Kdy DateTime, Ano bit, Realne Double, Text VarChar(20), "
                              "Data LongBinary)"));
    // Row 2 puts values into columns they do not suit: 2.5 into Integer, 300 into Byte, 70000 into
    // Short and the number 42 into text. Row 3 is all Null, and row 4 has five decimals for
    // Currency, 5 for a bit and text outside ASCII.
    for (const char *values : {"1, 1, 1, 1, 7, 41340, -1, 3, 'jedna', NULL",
                               "2.5, 300, 1099511627776, 70000, 2.5, 41340.75, 0, 2.25, 42, NULL",
                               "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL",
                               "-3, 0, -5, -1, 123456.78901, 0, 5, -1, 'Žluťoučký kůň', NULL"})
        db.execute(QStringLiteral("INSERT INTO Mix (Cele, Slovo, Velke, Mala, Penize, Kdy, Ano, Realne, Text, Data) "
                                  "VALUES (%1)")
                       .arg(QString::fromUtf8(values)));
    // The length is given because the first byte is zero and would otherwise end the data at once.
    const QByteArray bytes("\x00\xff\x41", 3);
    // Rows 5 and 6 cross the kinds: bytes in a text column here, then text in the binary column.
    db.executeWithParams(QStringLiteral("INSERT INTO Mix (Text, Data) VALUES (?, ?)"),
                         {{Variant(bytes), ftBlob}, {Variant(bytes), ftBlob}});
    db.executeWithParams(QStringLiteral("INSERT INTO Mix (Data) VALUES (?)"),
                         {{Variant(QStringLiteral("text")), ftWideString}});

    const QString sql = QStringLiteral("SELECT *, Cele * 2 AS Dvakrat, Text AS Jakkoli FROM Mix ORDER BY Id");
    QueryDataSet q;
    open(q, sql);
    // A second, independent run of the same query supplies the expected values; the order by Id
    // keeps its rows in step with the dataset's.
    std::unique_ptr<RowCursor> c = db.query(sql);
    ASSERT_EQ(q.RecordCount(), 6);
    for (int row = 0; c->next(); ++row) {
        for (int i = 0; i < c->columnCount(); ++i) {
            const Field *f = q.FieldByName(c->column(i).name);
            Variant want = c->value(i, f->DataType());
            const VarTypeCode target = FieldValueVarType(f->DataType());
            // Repeats by hand the conversion the dataset must have made: a value that did not
            // arrive in the field's own type is coerced to it. Nulls stay Null, and fields without
            // a fixed type, whose target is varEmpty, keep the value as read.
            if (!want.isNull() && target != varEmpty && want.type() != target) want = f->Coerce(want);
            const Variant got = q.RowValue(row, f);
            SCOPED_TRACE(testing::Message() << "row " << row << ", " << f->FieldName().toStdString());
            // The type is compared as well as the value, so that a number left in the wrong kind
            // is noticed.
            EXPECT_EQ(got.type(), want.type());
            EXPECT_TRUE(got == want) << got.toString().toStdString() << " / " << want.toString().toStdString();
        }
    }

    // A text where a number belongs fails the open and leaves the dataset closed.
    db.execute(QStringLiteral("UPDATE Mix SET Cele = 'abc' WHERE Id = 4"));
    QueryDataSet failing;
    failing.SetConnection(&db);
    failing.SetCommandText(sql);
    // Rows 1 to 3 convert before 'abc' is met, so this too fails part way, with the error coming
    // from the conversion and not from SQLite's own reading.
    EXPECT_THROW(failing.Open(), Exception);
    EXPECT_FALSE(failing.Active());
}
