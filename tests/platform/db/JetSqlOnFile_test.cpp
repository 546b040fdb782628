// Every construct the program emits, run through the layer on a real file.

#include "OleDate.h"
#include "SqliteError.h"
#include "TempDatabase.h"

namespace {

// Feeds SQL in the Jet dialect to db and checks the values, row counts and errors that come back.
// SetUp fills two small tables before a test body runs, and the expected numbers are counted from
// those seven rows, so an added or reordered insert shifts them. Single SELECTs sit in a table of
// cases: a loop runs them, keeps the first value and hands it to expectSame. What takes several
// steps on the same data, such as identity values, affected-row counts, stored booleans and
// refused input, has a test of its own.
class JetOnFile : public TempDatabase {
protected:
    // Runs again before each test of the fixture, and the CREATE TABLE statements need a database
    // that does not hold these tables yet.
    void SetUp() override
    {
        // The base fixture goes first because the statements below already use the db it provides.
        TempDatabase::SetUp();
        // The order matters. The counter hands out Ids by insertion: V1 is 1, v2 is 2, V10 is 3
        // and FV-2013/0001 is 4, and tests name these numbers directly. Vyroba refers to 1 and 3,
        // so its rows come after. Its codes 'V1' and 'v1' differ only in case, which feeds the
        // grouping and comparison cases. The fourth plant leaves Pozn, Vykon, Cena, dZaloz, Poradi
        // and Typ unset, so comparisons on those columns skip it.
        const char *const setup[] = {
            "CREATE TABLE Vyrobny (Id COUNTER PRIMARY KEY, Kod VarChar(15) NOT NULL, Nazev nVarChar(50), Pozn memo, "
            "Del bit NOT NULL DEFAULT 0, Vykon Double, Cena Currency, dZaloz DateTime, Poradi Byte, Typ SmallInt)",
            "CREATE TABLE Vyroba (Id integer identity PRIMARY KEY NONCLUSTERED, IdVyrobny Integer REFERENCES Vyrobny, "
            "KodVyrobny VarChar(15), Mesic Integer NOT NULL, Rok Integer NOT NULL, Vyroba Currency NOT NULL, "
            "Dodavka Currency NOT NULL)",
            "INSERT INTO Vyrobny (Kod, Nazev, Pozn, Del, Vykon, Cena, dZaloz, Poradi, Typ) VALUES "
            "('V1', 'Čechova elektrárna', '0012', True, 1.5, 10.1234, #2013-03-07 12:30:00#, 3, 1)",
            "INSERT INTO Vyrobny (Kod, Nazev, Pozn, Del, Vykon, Cena, dZaloz, Poradi, Typ) VALUES "
            "(\"v2\", \"chata u Hradce\", Null, False, 2, 0.1 + 0.2, #1899-12-29 06:00:00#, 255, -5)",
            "INSERT INTO Vyrobny (Kod, Nazev, Pozn, Del, Vykon, Cena, dZaloz, Poradi, Typ) VALUES "
            "('V10', 'hrad', 'x', 1, Null, 5, #1850-01-01#, 0, 0)",
            "INSERT INTO Vyrobny (Kod, Nazev, Del) VALUES ('FV-2013/0001', 'Ďáblice', 0)",
            "INSERT INTO Vyroba (IdVyrobny, KodVyrobny, Mesic, Rok, Vyroba, Dodavka) VALUES (1, 'V1', 1, 2013, 100, 80)",
            "INSERT INTO Vyroba (IdVyrobny, KodVyrobny, Mesic, Rok, Vyroba, Dodavka) VALUES (1, 'v1', 2, 2013, 50, 45.5)",
            "INSERT INTO Vyroba (IdVyrobny, KodVyrobny, Mesic, Rok, Vyroba, Dodavka) VALUES (3, 'V10', 12, 2012, 7, 7)",
        };
        // The texts hold Czech letters as UTF-8 bytes; reading them as Latin-1 would store two
        // wrong characters for each such letter and upset the length and collation cases.
        for (const char *sql : setup) db.execute(QString::fromUtf8(sql));
    }
};

// One statement with its expected outcome. The type held by first selects the comparison in
// expectSame, so a new case must pick its value helper with care: d() for a fraction, s() for
// text, i() for a whole number.
struct Case {
    const char *id;
    const char *jet;
    QVariant first; // first column of the first row; invalid = Null
    // An empty result and a Null first column both arrive as an invalid QVariant; set this count
    // where the two must be told apart.
    int rows = -1;  // -1: not checked
};

// Compares by the type of the wanted value, not of the one received. A whole number coming back as
// a double therefore still satisfies a wanted integer, while text has to be text.
void expectSame(const QVariant &got, const QVariant &want, const char *id)
{
    if (!want.isValid()) {
        EXPECT_FALSE(got.isValid()) << id << " gave " << got.toString().toStdString();
    } else if (want.typeId() == QMetaType::Double) {
        // Exact equality, with no tolerance. Cena of row 2 is written as 0.1 + 0.2, which is
        // 0.30000000000000004 in binary floating point, and must read back as exactly 0.3, so the
        // rounding to four decimals has to happen in the layer.
        EXPECT_EQ(got.toDouble(), want.toDouble()) << id;
    } else if (want.typeId() == QMetaType::QString) {
        // Without the type check a number would pass as its own text, since toString() converts
        // it; Cstr and the memo '0012' have to yield real strings.
        EXPECT_EQ(got.typeId(), QMetaType::QString) << id;
        EXPECT_EQ(got.toString(), want.toString()) << id;
    } else {
        EXPECT_EQ(got.toLongLong(), want.toLongLong()) << id << " gave " << got.toString().toStdString();
    }
}

// Runs the whole table in one test. All cases are SELECTs, so they share the fixture's rows
// without disturbing one another and can be reordered freely.
TEST_F(JetOnFile, EveryConstructRuns)
{
    // A default-constructed QVariant is invalid, which expectSame takes as Null.
    const QVariant null;
    // These helpers fix the QVariant's type and with it the branch taken in expectSame: s gives
    // QString, i gives a 64-bit integer, d gives a double.
    const auto s = [](const char *t) { return QVariant(QString::fromUtf8(t)); };
    const auto i = [](qint64 v) { return QVariant(v); };
    const auto d = [](double v) { return QVariant(v); };
    double at1230 = 0;
    // The expected value comes from OleDate::encode rather than from a typed decimal, so the date
    // read from the file must equal that routine's result to the last bit. It is day 41340 plus
    // 12.5/24, about 41340.5208.
    OleDate::encode({2013, 3, 7, 12, 30, 0, 0}, at1230);
    // Some results need working out. Dates count days from 1899-12-30, so 1850-01-01 is -18260,
    // and 1899-12-29 is a Friday, weekday 6. Clng gives 2 for 2.5 and 4 for 3.5, hence 2 + 4 * 10
    // = 42. Czech puts CH after H, so Čechova, Ďáblice and hrad sort below 'CH' and chata does
    // not: 3. The LEFT JOIN keeps its year test in the ON clause, so plant 1 gives two rows and
    // the other three plants one each: 5.
    const Case cases[] = {
        {"A1 quoted string, case-insensitive", "SELECT Nazev FROM Vyrobny WHERE Kod = 'v1'", s("Čechova elektrárna")},
        {"A1 apostrophes", "SELECT 'it''s'", s("it's")},
        {"A2 double-quoted string", "SELECT Count(*) FROM Vyrobny WHERE Kod = \"V1\"", i(1)},
        {"A3 date literal", "SELECT Kod FROM Vyrobny WHERE dZaloz >= #2013-03-07#", s("V1")},
        {"A3 date with time equals the shared routine", "SELECT dZaloz FROM Vyrobny WHERE dZaloz = #2013-03-07 12:30:00#",
         d(at1230)},
        {"A3 dates before 1900", "SELECT Count(*) FROM Vyrobny WHERE dZaloz <= #1899-12-30#", i(2)},
        {"A3 date arithmetic", "SELECT Kod FROM Vyrobny WHERE (dZaloz+1>=#2013-03-08#) and (dZaloz-1<=#2013-03-08#)",
         s("V1")},
        {"A4 time literal", "SELECT #12:30:00#", d(0.5208333333333334)},
        {"A5 null", "SELECT Count(*) FROM Vyrobny WHERE (dZaloz>=null)", i(0)},
        {"A6 True literal", "SELECT Count(*) FROM Vyrobny WHERE Del = True", i(2)},
        {"A6 -1 literal, 1 stored as -1", "SELECT Count(*) FROM Vyrobny WHERE Del = -1", i(2)},
        {"A6 False literal", "SELECT Count(*) FROM Vyrobny WHERE Del = 0 AND Typ = 0", i(0)},
        {"A7 exponent", "SELECT Count(*) FROM Vyrobny WHERE Vykon > 1.5E-5", i(2)},
        {"A8 digit classes", "SELECT Count(*) FROM Vyrobny WHERE Kod LIKE 'FV-2013/[0-9][0-9][0-9][0-9]'", i(1)},
        {"A8 class, one digit", "SELECT Kod FROM Vyrobny WHERE Kod LIKE 'v[0-9]' ORDER BY Kod", s("V1"), 2},
        {"A9 bracketed name", "SELECT Count(*) FROM [Vyrobny] WHERE [Kod] = 'v2'", i(1)},
        {"B1 IIF null substitute", "SELECT IIF(Pozn IS NULL, 'prázdné', Pozn) FROM Vyrobny WHERE Kod = 'v2'",
         s("prázdné")},
        {"B1 IIF compared case-insensitively", "SELECT Count(*) FROM Vyrobny WHERE IIF(Pozn IS NULL,'',Pozn)='X'", i(1)},
        {"B2 Mid", "SELECT Mid(Nazev,1,5) FROM Vyrobny WHERE Kod = 'v1'", s("Čecho")},
        {"B2 Mid to the end", "SELECT Mid(Kod,2) FROM Vyrobny WHERE Kod = 'V10'", s("10")},
        {"B2 Mid of Null", "SELECT Mid(Null,1,1)", null},
        {"B2 code-list condition", "SELECT Count(*) FROM Vyrobny WHERE Mid(Kod,1,1) <> '*'", i(4)},
        {"B3 Len in ORDER BY", "SELECT Kod FROM Vyrobny WHERE Kod LIKE 'V%' ORDER BY Len(Kod) DESC, Kod", s("V10")},
        {"B3 Len of Czech text", "SELECT Len(Nazev) FROM Vyrobny WHERE Id = 1", i(18)},
        {"B4 max over text is Czech and case-insensitive", "SELECT max(Kod) as MaxKod FROM Vyrobny", s("v2")},
        {"B4 count(*)+1", "SELECT count(*)+1 as pocet FROM Vyrobny", i(5)},
        {"B4 max of an expression", "select max(rok*100+mesic) from Vyroba", i(201302)},
        {"B4 MIN/MAX of dates", "SELECT MIN(dZaloz) AS MinDatum, MAX(dZaloz) AS MaxDatum FROM Vyrobny",
         d(-18260.0)},
        {"B6 CLng rounds to even", "SELECT Clng(2.5) + Clng(3.5) * 10", i(42)},
        {"B6 CStr", "SELECT Cstr(1.5)", s("1,5")},
        {"B6 CDbl", "SELECT Cdbl('2,5')", d(2.5)},
        {"B6 InStr, case-insensitive", "SELECT Instr('Čechova', 'ECH')", i(2)},
        {"B6 InStr from a start", "SELECT Instr(3, 'abcabc', 'A')", i(4)},
        {"B6 Int floors", "SELECT Int(-2.5)", d(-3.0)},
        {"B6 Abs", "SELECT Abs(-2)", i(2)},
        {"B6 NOW", "SELECT Count(*) WHERE NOW() > #2020-01-01#", i(1)},
        {"B6 Weekday, 1 = Sunday", "SELECT Weekday(#2013-03-07#)", i(5)},
        {"B6 Weekday before 1900", "SELECT Weekday(#1899-12-29 06:00:00#)", i(6)},
        {"B6 IIF as NullIf", "SELECT IIF(Kod = 'V1', NULL, Kod) FROM Vyrobny WHERE Id = 1", null},
        {"Left, Right, UCase, LCase", "SELECT Left('Čechy', 2) & Right('abc', 1) & UCase('ř') & LCase('Ž')", s("ČecŘž")},
        {"Year", "SELECT Year(dZaloz) * 10000 + Month(dZaloz) * 100 + Day(dZaloz) FROM Vyrobny WHERE Id = 1",
         i(20130307)},
        {"Hour and minute", "SELECT Hour(dZaloz) * 100 + Minute(dZaloz) FROM Vyrobny WHERE Id = 1", i(1230)},
        {"Day before 1900 with time", "SELECT Day(dZaloz) * 100 + Hour(dZaloz) FROM Vyrobny WHERE Id = 2", i(2906)},
        {"Year before 1900", "SELECT Year(dZaloz) FROM Vyrobny WHERE Id = 3", i(1850)},
        {"C1 = ignores case", "SELECT Count(*) FROM Vyrobny WHERE Nazev = 'HRAD'", i(1)},
        {"C1 = respects accents", "SELECT Count(*) FROM Vyrobny WHERE Nazev = 'hrád'", i(0)},
        {"C1 <> ignores case", "SELECT Count(*) FROM Vyrobny WHERE Kod <> 'v1'", i(3)},
        {"C1 < in Czech order", "SELECT Count(*) FROM Vyrobny WHERE Nazev < 'CH'", i(3)},
        {"C2 LIKE across Czech case", "SELECT Count(*) FROM Vyrobny WHERE Nazev LIKE '%ELEKTRÁRNA%'", i(1)},
        {"C2 LIKE starting with Č", "SELECT Count(*) FROM Vyrobny WHERE Nazev LIKE 'č%'", i(1)},
        {"C2 NOT LIKE", "SELECT Count(*) FROM Vyrobny WHERE Kod NOT LIKE 'v%'", i(1)},
        {"C2 negated class", "SELECT Kod FROM Vyrobny WHERE Kod LIKE 'V[!1]%'", s("v2")},
        {"C2 * is literal", "SELECT Count(*) FROM Vyrobny WHERE Kod LIKE 'V*'", i(0)},
        {"C2 _ is one character", "SELECT Count(*) FROM Vyrobny WHERE Kod LIKE 'v_'", i(2)},
        {"C3 IS NULL", "SELECT Count(*) FROM Vyrobny WHERE (Pozn IS NULL)", i(2)},
        {"C3 IS NOT NULL", "SELECT Count(*) FROM Vyrobny WHERE (Vykon IS NOT NULL)", i(2)},
        {"C4 chunked IN lists", "SELECT Count(*) FROM Vyrobny WHERE (Id IN (1, 2) OR Id IN (3))", i(3)},
        {"C4 empty list", "SELECT Count(*) FROM Vyrobny WHERE (Id IN(-1))", i(0)},
        {"C4 text IN list", "SELECT Count(*) FROM Vyroba WHERE KodVyrobny IN ('v1')", i(2)},
        {"C5 AND NOT", "SELECT Count(*) FROM Vyrobny WHERE (((Id = 1) OR (Id = 2)) AND (Del = 0)) AND NOT (Typ = 1)",
         i(1)},
        {"C6 arithmetic", "SELECT Vyroba - Dodavka AS SpotrebaVlastni FROM Vyroba WHERE Mesic = 2", d(4.5)},
        {"C6 float division", "SELECT 5/2", d(2.5)},
        {"C6 integer division", "SELECT 7 \\ 2", i(3)},
        {"C6 Mod", "SELECT 7 Mod 3", i(1)},
        {"C6 & treats Null as empty", "SELECT 'a' & Null & 'b'", s("ab")},
        {"C6 & of numbers", "SELECT Kod & '/' & Typ FROM Vyrobny WHERE Id = 2", s("v2/-5")},
        {"C6 probe", "SELECT 1+1", i(2)},
        {"C7 BETWEEN", "SELECT Count(*) FROM Vyrobny WHERE Id BETWEEN 2 AND 3", i(2)},
        {"D1 TOP n", "Select top 2 Kod\r\nfrom Vyrobny\r\norder by Kod", s("FV-2013/0001"), 2},
        {"D1 TOP 1 probe", "select top 1 * from Vyrobny ", i(1), 1},
        {"D2 Id and star", "SELECT Vyrobny.Id AS Id, Vyrobny.* FROM Vyrobny WHERE Kod = 'v2'", i(2)},
        {"D3 parenthesised LEFT JOIN",
         "SELECT Count(*) FROM (Vyrobny left join Vyroba on ((Vyroba.IdVyrobny=Vyrobny.id) and (Vyroba.Rok=2013)))",
         i(5)},
        {"D4 scalar subquery", "SELECT Kod FROM Vyrobny WHERE Id= (select max(Id) from Vyrobny )", s("FV-2013/0001")},
        {"D5 DISTINCT is case-insensitive", "SELECT DISTINCT KodVyrobny FROM Vyroba WHERE KodVyrobny LIKE 'v1%'",
         s("V1"), 2},
        {"D6 GROUP BY / HAVING", "SELECT KodVyrobny, Sum(Vyroba) FROM Vyroba GROUP BY KodVyrobny HAVING Sum(Vyroba) > 10",
         s("V1"), 1},
        {"D7 ORDER BY Czech", "SELECT Nazev FROM Vyrobny ORDER BY Nazev DESC", s("chata u Hradce")},
        {"D7 ORDER BY two columns", "Select Mesic from Vyroba Order by rok, mesic", i(12)},
        {"F3 MSysRelationships",
         "SELECT szObject AS NazevTab, szColumn AS NazevCol FROM MSysRelationShips WHERE szReferencedObject LIKE "
         "'vyrobny' AND szReferencedColumn LIKE 'id'",
         s("Vyroba"), 1},
        {"F8 version row", "SELECT Kod FROM Vyrobny WHERE Typ = -5", s("v2")},
        {"memo keeps leading zeros", "SELECT Pozn FROM Vyrobny WHERE Id = 1", s("0012")},
        {"currency read back to 4 decimals", "SELECT Cena FROM Vyrobny WHERE Id = 2", d(0.3)},
        {"byte keeps 255", "SELECT Poradi FROM Vyrobny WHERE Id = 2", i(255)},
    };
    for (const Case &c : cases) {
        // Adds the case id to failures reported inside the loop body, so expectSame's own messages
        // can be traced to their statement.
        SCOPED_TRACE(c.id);
        // The try stands inside the loop so that a statement that throws fails its own case and
        // the remaining ones still run.
        try {
            SqliteCursor cur = db.query(QString::fromUtf8(c.jet));
            int n = 0;
            QVariant first;
            // Reads on to the end although only the first value is kept: the row count needs it,
            // and an error raised while stepping to a later row then surfaces as well.
            while (cur.next())
                if (n++ == 0) first = cur.value(0);
            expectSame(first, c.first, c.id);
            if (c.rows >= 0) {
                EXPECT_EQ(n, c.rows) << c.id;
            }
        } catch (const Exception &e) {
            ADD_FAILURE() << c.id << ": " << e.message().toStdString();
        }
    }
}

// A date and a time go into separate DateTime columns, and the text carries a control character;
// all three must come back unchanged.
TEST_F(JetOnFile, ChangeLogInsertStoresDateAndTime)
{
    db.execute(QStringLiteral("CREATE TABLE Log (Id COUNTER PRIMARY KEY, KodUziv VarChar(15), dZapisu DateTime, "
                              "tZapisu DateTime, Zmena memo)"));
    // QChar(27) takes the place of %1 inside the quoted literal, so the statement text itself
    // holds the control character.
    db.execute(QStringLiteral("INSERT INTO Log (KodUziv, dZapisu, tZapisu, Zmena) VALUES ('ADM', #2013-03-07#, "
                              "#23:59:59#, 'a%1b')")
                   .arg(QChar(27)));
    // Leaves the time Null, to set against the row above that has one.
    db.execute(QStringLiteral("INSERT INTO Log (KodUziv, dZapisu, tZapisu, Zmena) VALUES ('ADM', #2013-03-07#, Null, '')"));
    EXPECT_EQ(db.lastInsertId(), 2);
    // Ordering by Id fixes which row is read first: the one with a time, then the one without.
    SqliteCursor c = db.query(QStringLiteral("SELECT dZapisu, tZapisu, Zmena FROM Log ORDER BY Id"));
    ASSERT_TRUE(c.next());
    // A date with no time is a whole number of days: 41340 from 1899-12-30 to 2013-03-07.
    EXPECT_EQ(c.value(0).toDouble(), 41340.0);
    double t = 0;
    // A time with no date falls on day zero, 1899-12-30, so the value is the bare fraction
    // 86399/86400, about 0.999988.
    OleDate::encode({1899, 12, 30, 23, 59, 59, 0}, t);
    EXPECT_EQ(c.value(1).toDouble(), t);
    EXPECT_EQ(c.value(2).toString(), QStringLiteral("a%1b").arg(QChar(27)));
    ASSERT_TRUE(c.next());
    // Null must not turn into 0, which would read as midnight on day zero.
    EXPECT_TRUE(c.isNull(1));
}

// The fixture has used Ids 1 to 4, so the first insert here gets 5. The number is read once
// through SQL and once through lastInsertId().
TEST_F(JetOnFile, IdentityAfterInsert)
{
    db.execute(QStringLiteral("INSERT INTO Vyrobny (Kod, Del) VALUES ('N', 0)"));
    EXPECT_EQ(value(QStringLiteral("SELECT @@IDENTITY")).toLongLong(), 5);
    // Ids are never reused, even after the last row is deleted.
    db.execute(QStringLiteral("DELETE FROM Vyrobny WHERE Id = 5"));
    // A plain SQLite integer key takes the largest rowid plus one, which would be 5 again now that
    // row 5 is gone. Getting 6 shows that the counter outlives its rows.
    db.execute(QStringLiteral("INSERT INTO Vyrobny (Kod, Del) VALUES ('M', 0)"));
    EXPECT_EQ(db.lastInsertId(), 6);
}

// The steps build on one another: the counts further down depend on which rows the earlier
// statements have changed or removed.
TEST_F(JetOnFile, UpdatesAndDeletesReportRowsAffected)
{
    // Pozn is Null in rows 2 and 4, hence 2. The double quotes must be read as an empty string
    // here, not as a column name.
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE Vyrobny SET Pozn = \"\" WHERE Pozn IS NULL")), 2);
    // The two rows now match '' where they matched IS NULL before; the two are different values.
    EXPECT_EQ(value(QStringLiteral("SELECT Count(*) FROM Vyrobny WHERE Pozn = ''")).toInt(), 2);
    // Changing a plant's code rewrites the rows that refer to it, whatever their case.
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE Vyroba SET KodVyrobny='W1' WHERE (KodVyrobny='V1')")), 2);
    // Ids 1 and 2 exist and 99 does not, so the count is of rows removed, not of Ids listed.
    EXPECT_EQ(db.execute(QStringLiteral("DELETE FROM Vyroba WHERE Id IN (1, 2, 99)")), 2);
    // Only the row with Id 3 is left by now.
    EXPECT_EQ(db.execute(QStringLiteral("delete from Vyroba ")), 1);
    // The table is empty, so the count must be 0 and not the 1 left over from the statement
    // before.
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE Vyroba SET Mesic = 1 WHERE Id = 1")), 0);
}

TEST_F(JetOnFile, BooleansAreStoredMinusOne)
{
    // The cancel statement writes 1; Jet stores -1, and filters look for -1.
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE Vyrobny SET Del = 1 WHERE Id = 2")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT Del FROM Vyrobny WHERE Id = 2")).toInt(), -1);
    // 7 is neither 1 nor -1 and still ends up as -1, on an insert just as on the update above.
    db.execute(QStringLiteral("INSERT INTO Vyrobny (Kod, Del) VALUES ('B', 7)"));
    EXPECT_EQ(value(QStringLiteral("SELECT Del FROM Vyrobny WHERE Kod = 'B'")).toInt(), -1);
    db.execute(QStringLiteral("UPDATE Vyrobny SET Del = False WHERE Kod = 'B'"));
    EXPECT_EQ(value(QStringLiteral("SELECT Del FROM Vyrobny WHERE Kod = 'B'")).toInt(), 0);
}

// The class opened by "[" has no closing "]". That must raise an error instead of quietly matching
// no rows.
TEST_F(JetOnFile, LikeWithAnUnclosedClassFails)
{
    try {
        rows(QStringLiteral("SELECT * FROM Vyrobny WHERE Kod LIKE 'V[0-9'"));
        // Reached only if nothing was thrown. FAIL() records the failure and returns; it does not
        // throw, so the handler below does not swallow it.
        FAIL();
    } catch (const ESqliteError &e) {
        // The exception type alone would also fit a syntax error or an unknown column, so the
        // message has to name the pattern.
        EXPECT_TRUE(e.message().contains(QLatin1String("Invalid pattern string")));
    }
}

// Besides the Null conversions, the list holds calls whose arguments are out of range. Mid counts
// from 1, so a start of 0 is refused, and 3000000000 is above 2147483647, the largest 32-bit
// integer. Plain SQLite answers a division by zero with Null, but here it must raise an error.
// Mid(Null,1,1), by contrast, yields Null, as the case table shows.
TEST_F(JetOnFile, JetConversionsRefuseNull)
{
    for (const char *sql : {"SELECT Clng(Null)", "SELECT Cdbl(Null)", "SELECT Cstr(Null)", "SELECT Mid('abc', 0, 1)",
                            "SELECT Clng(3000000000)", "SELECT 1 \\ 0", "SELECT RAISERROR('x', 1, 1)"})
        EXPECT_THROW(rows(QString::fromUtf8(sql)), ESqliteError) << sql;
}

// An index name that carries "]" and ";" stays a name: nothing else runs.
TEST_F(JetOnFile, IndexNameCannotCarryAStatement)
{
    // The backticks delimit the name, so everything between them, bracket and semicolons included,
    // belongs to one identifier.
    const QString name = QStringLiteral("`ix]; DROP TABLE Vyroba; --`");
    db.execute(QStringLiteral("CREATE INDEX %1 ON Vyrobny (Kod)").arg(name));
    // The drop has to arrive at the same stored name as the create, or the index count below would
    // not be 0.
    db.execute(QStringLiteral("DROP INDEX %1 ON Vyrobny").arg(name));
    // Had the text after "]" run as SQL, Vyroba would be gone and this query would throw.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Vyroba")), 3);
    // A "]" with no "[" before it stands for itself in the pattern, so this looks for names that
    // begin with ix].
    EXPECT_EQ(value(QStringLiteral("SELECT Count(*) FROM sqlite_schema WHERE type = 'index' AND name LIKE 'ix]%'"))
                  .toInt(),
              0);
}

TEST_F(JetOnFile, NamedParameterIsBound)
{
    SqliteCursor c = db.query(QStringLiteral("SELECT Count(*) FROM Vyroba WHERE Vyroba.IdVyrobny=:id"));
    // The name is given without its colon, and the binding comes before the first next(), which
    // needs the value. Two rows of Vyroba refer to plant 1.
    c.bind(QStringLiteral("id"), 1);
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toInt(), 2);
}

} // namespace
