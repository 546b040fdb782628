// Data changes run through kept statements with their literals bound store
// exactly what their translated text stores, follow structure changes made
// by any connection, and fail as the text would.

#include "JetTranslator.h"
#include "SqliteError.h"
#include "TempDatabase.h"

namespace {

// Runs the same Jet statements two ways and demands the same outcome. On db they go through
// execute(); on a second database the output of TranslateJetSql runs as plain text, with its
// literals still in it. Both start from this one table definition, so equal statements give equal
// Ids and dump() can compare the contents row by row. Two more tests repeat a statement after its
// table has been rebuilt or altered, and after it has failed.
const char kTable[] = "CREATE TABLE Vyrobny (Id COUNTER PRIMARY KEY, Kod VarChar(15), Nazev nVarChar(50), Pozn memo, "
                      "Del bit NOT NULL DEFAULT 0, Vykon Double, Cena Currency, dZaloz DateTime, Poradi Integer)";

// Holds the pair of databases. A statement that changes Vyrobny on one side only would put the Ids
// and contents out of step, so the comparing test goes through both().
class KeptStatements : public TempDatabase {
protected:
    // The yardstick: it lives in its own file and receives the translated text directly.
    SqliteConnection reference;

    void SetUp() override
    {
        // Has to come first, because dir and db, used just below, belong to the base fixture.
        TempDatabase::SetUp();
        reference.open({dir.filePath(QStringLiteral("Data/reference.mdb"))});
        db.execute(QString::fromLatin1(kTable));
        reference.execute(QString::fromLatin1(kTable));
    }
    // Every stored value with its storage class, row by row.
    static QStringList dump(SqliteConnection &c)
    {
        QStringList rows;
        // quote() writes a value as an SQL literal, so Null, '' and '1.5' against 1.5 stay
        // distinct once everything is turned into strings. typeof() adds the storage class, which
        // shows whether a number was kept as integer, real or text. Ordering by Id makes the two
        // lists line up.
        SqliteCursor cur = c.queryNative(QStringLiteral(
            "SELECT quote(Id), typeof(Kod), quote(Kod), quote(Nazev), typeof(Pozn), quote(Pozn), quote(Del), "
            "typeof(Vykon), quote(Vykon), typeof(Cena), quote(Cena), typeof(dZaloz), quote(dZaloz), "
            "typeof(Poradi), quote(Poradi) FROM Vyrobny ORDER BY Id"));
        while (cur.next()) {
            QStringList cols;
            for (int i = 0; i < cur.columnCount(); ++i) cols << cur.value(i).toString();
            rows << cols.join(u'|');
        }
        return rows;
    }
    // Runs a statement on the connection and its bare translation on the reference.
    void both(const char *jet)
    {
        const QString sql = QString::fromUtf8(jet);
        // Takes the Jet text as it is; this is the path under test.
        const qint64 kept = db.execute(sql);
        // The same text is translated here and run with its literals in place, so a difference
        // between the two sides comes from how db handles the literals.
        const qint64 translated = reference.executeNative(TranslateJetSql(sql).sql);
        // Affected rows are compared after each statement, contents once at the end.
        EXPECT_EQ(kept, translated) << jet;
    }
};

// The literals cover the forms that could change on the way from text to bound value: doubled
// quotes, exponents, a leading point, leading zeros, Null, dates and constant expressions.
// 9223372036854775807 is the largest 64-bit integer; the next number up no longer fits one, and
// SQLite reads such a literal as a real.
TEST_F(KeptStatements, StoreWhatTheTranslatedTextStores)
{
    // Statements of one shape come several times with other literals: the second runs the kept statement.
    const char *const statements[] = {
        "INSERT INTO Vyrobny (Kod, Nazev, Pozn, Vykon, Cena, dZaloz, Poradi) VALUES "
        "('V1', 'Čechova elektrárna', '0012', 1.5, 10.1234, #2013-03-07 12:30:00#, 3)",
        "INSERT INTO Vyrobny (Kod, Nazev, Pozn, Vykon, Cena, dZaloz, Poradi) VALUES "
        "('v2', 'it''s', '', 2, 0.1, #2013-03-07#, -5)",
        "INSERT INTO Vyrobny (Kod, Nazev, Pozn, Vykon, Cena, dZaloz, Poradi) VALUES "
        "('V3', '''', 'x', 1.5E-5, 123456789012.3456, #1850-01-01 06:00:00#, 9223372036854775807)",
        "INSERT INTO Vyrobny (Kod, Nazev, Pozn, Vykon, Cena, dZaloz, Poradi) VALUES "
        "(\"V4\", \"a \"\"quoted\"\" 'name'\", Null, .5, 0.1 + 0.2, #12:30:00#, 007)",
        "INSERT INTO Vyrobny (Kod, Nazev, Pozn, Vykon, Cena, dZaloz, Poradi) VALUES "
        "('V5', 'chata' & ' u ' & 'Hradce', '1' & 2, 10 / 4, 1 - 0.9, #3/7/2013 1:15 PM#, 9223372036854775808)",
        "INSERT INTO Vyrobny (Kod, Nazev, Del, Poradi) VALUES ('V6', IIF(1 = 2, 'ano', 'ne'), True, 1)",
        "INSERT INTO Vyrobny (Kod, Nazev, Del, Poradi) VALUES ('V7', IIF(2 = 2, 'ano', 'ne'), False, 2)",
        "INSERT INTO Vyrobny (Kod, Nazev, Poradi) VALUES ('1.50', 'kód jako číslo', 4)",
        "UPDATE Vyrobny SET Nazev = 'malé písmeno' WHERE Kod = 'v1'",
        "UPDATE Vyrobny SET Nazev = 'VELKÉ' WHERE Kod = 'V2'",
        "UPDATE Vyrobny SET Cena = Cena * 2, Pozn = Pozn & '!' WHERE dZaloz >= #2013-03-07# AND Poradi <> 3",
        "UPDATE Vyrobny SET Vykon = 7 WHERE Nazev LIKE '%písm%'",
        "UPDATE Vyrobny SET Vykon = 8 WHERE Nazev LIKE '%quoted%'",
        "UPDATE Vyrobny SET Poradi = 0 WHERE Kod = 'nikdo'",
        // A text column meets a number as text: '1.50' is not 1.5.
        "UPDATE Vyrobny SET Pozn = 'shoda' WHERE Kod = 1.5",
        // A memo column keeps a number as the text of the value SQLite made of the literal.
        "UPDATE Vyrobny SET Pozn = 1.50 WHERE Kod = 'V2'",
        "UPDATE Vyrobny SET Pozn = #2013-03-08# WHERE Kod = 'V3'",
        "UPDATE Vyrobny SET Pozn = #2013-03-08 18:00# WHERE Kod = 'V5'",
        "INSERT INTO Vyrobny (Kod, Nazev) SELECT Kod & '-kopie', 'kopie' FROM Vyrobny WHERE Poradi IN (1, 2)",
        "DELETE FROM Vyrobny WHERE Kod = 'v6' OR Poradi IN (1, 2, 3)",
        "DELETE FROM Vyrobny WHERE Kod = 'V7-KOPIE'",
    };
    // The order is part of the test: updates, the INSERT ... SELECT and the deletes work on what
    // earlier statements left behind.
    for (const char *jet : statements) both(jet);
    const QStringList rows = dump(db);
    // Eight rows are inserted and two copied, from V6 and V7, which makes ten. The first DELETE
    // removes V1, V6 and V7, the second V7-kopie, which leaves six. The fixed number also guards
    // against two equally wrong or empty dumps.
    EXPECT_EQ(rows.size(), 6);
    EXPECT_EQ(rows, dump(reference));
}

TEST_F(KeptStatements, FollowStructureChangesOfAnyConnection)
{
    // The first arg() fills both places marked %1, the code and the name; the second then fills
    // %2.
    const QString insert = QStringLiteral("INSERT INTO Vyrobny (Kod, Nazev, Poradi) VALUES ('%1', 'Výrobna %1', %2)");
    // Runs the insert once against the old layout, so that a statement of this shape has been used
    // before the table changes.
    db.execute(insert.arg(QStringLiteral("A")).arg(1));
    // Another connection builds the table anew with its columns in another order.
    {
        // The inner block ends this connection before db is used again.
        SqliteConnection other;
        other.open({path()});
        // Row A goes with the old table, which is why the expected result starts at B.
        other.execute(QStringLiteral("DROP TABLE Vyrobny"));
        // Poradi now comes first and Id last. A statement that still went by the old column
        // positions would put values in the wrong columns.
        other.execute(QStringLiteral("CREATE TABLE Vyrobny (Poradi Integer, Nazev nVarChar(50), Extra Integer DEFAULT 5, "
                                     "Kod VarChar(15), Id COUNTER PRIMARY KEY)"));
    }
    // Same shape as the insert of A, now against a table that db did not rebuild itself.
    db.execute(insert.arg(QStringLiteral("B")).arg(2));
    // A column added on this connection, inside a transaction.
    db.beginTransaction();
    // The layout changes again, this time on the same connection and before any commit.
    db.execute(QStringLiteral("ALTER TABLE Vyrobny ADD COLUMN Pozn memo"));
    db.execute(insert.arg(QStringLiteral("C")).arg(3));
    // Pozn exists only since the ALTER above, and 'c' finds the row 'C' because codes compare
    // without regard to case.
    db.execute(QStringLiteral("UPDATE Vyrobny SET Pozn = 'nová' WHERE Kod = 'c'"));
    db.commit();
    SqliteCursor cur = db.queryNative(QStringLiteral("SELECT Kod, Nazev, Poradi, Extra, Pozn FROM Vyrobny ORDER BY Id"));
    QStringList rows;
    while (cur.next())
        rows << QStringList{cur.value(0).toString(), cur.value(1).toString(), cur.value(2).toString(),
                            cur.value(3).toString(), cur.value(4).toString()}
                    .join(u'|');
    // Extra holds its default of 5 because the insert does not name it. The Pozn of B is Null,
    // which toString() turns into the empty last field.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("B|Výrobna B|2|5|"), QStringLiteral("C|Výrobna C|3|5|nová")}));
}

// Takes the error code and message from the reference, then expects the same from db on a first
// and on a repeated run.
TEST_F(KeptStatements, FailAsTheTextWould)
{
    db.execute(QStringLiteral("CREATE TABLE Povinne (Id COUNTER PRIMARY KEY, Kod VarChar(15) NOT NULL)"));
    reference.execute(QStringLiteral("CREATE TABLE Povinne (Id COUNTER PRIMARY KEY, Kod VarChar(15) NOT NULL)"));
    const QString bad = QStringLiteral("INSERT INTO Povinne (Kod) VALUES (Null)");
    const QString good = QStringLiteral("INSERT INTO Povinne (Kod) VALUES ('%1')");
    int expectedCode = 0;
    QString expectedMessage;
    try {
        // Storing Null in a NOT NULL column fails here; the code and text of that error become the
        // expectation.
        reference.executeNative(TranslateJetSql(bad).sql);
    } catch (const ESqliteError &e) {
        expectedCode = e.nativeError();
        expectedMessage = e.message();
    }
    // Stops the test if the reference raised no error, since the comparisons below would then have
    // nothing to go by.
    ASSERT_NE(expectedCode, 0);
    // Two runs, so that the second repeats statements whose shape has already been used, one of
    // them after a failure.
    for (int run = 0; run < 2; ++run) {
        // Provides the row for the update to fail on. An UPDATE that matches nothing sets nothing
        // and would raise no error.
        db.execute(good.arg(run));
        try {
            // The expectation came from an INSERT, but a Null refused by the same column gives the
            // same code and message from an UPDATE.
            db.execute(QStringLiteral("UPDATE Povinne SET Kod = Null WHERE Kod = '%1'").arg(run));
            ADD_FAILURE() << "a Null key was stored";
        } catch (const ESqliteError &e) {
            EXPECT_EQ(e.nativeError(), expectedCode);
            EXPECT_EQ(e.message(), expectedMessage);
        }
    }
    // The rows '0' and '1' both keep their codes: a refused update leaves the old value in place.
    EXPECT_EQ(value(QStringLiteral("SELECT Count(*) FROM Povinne WHERE Kod IS NOT NULL")).toInt(), 2);
    // A literal the translation refuses is refused by name, however often it comes.
    for (int run = 0; run < 2; ++run) {
        try {
            // Gives #2013-13-40# and then #2013-13-41#: same shape, different literal, and no such
            // month or day.
            db.execute(QStringLiteral("INSERT INTO Povinne (Kod) VALUES (#2013-13-%1#)").arg(40 + run));
            ADD_FAILURE() << "an impossible date was stored";
        } catch (const EJetUnsupported &e) {
            // Compares only the part the two literals share, so one check serves both runs.
            EXPECT_TRUE(e.construct().startsWith(QLatin1String("date literal #2013-13-"))) << e.message().toStdString();
        }
    }
}

} // namespace
