// User filters: the condition per dialect, the same conditions run on the
// local engine, stored texts (round trip, damaged and hostile ones) and the
// saved filters of the code-list table.
#include "Field.h"
#include "FrameworkTables.h"
#include "JetTestDb.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "uFiltrClass.h"
#include "uDBEditEhUr.h"
#include "uInputValueMX.h"

#include "DateTime.h"
#include "Exception.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// With vp set, the definition has no table name and is marked as not existing in the database; the
// conditions below address such a field as VolnePozice.Cislo. The bar in DisplayLabel separates
// two parts of the label: "Údaj|Pocet" appears in the value dialog as "Údaj - Pocet".
TFieldDefMX filterDef(const char *name, TFieldType type, bool vp = false)
{
    TFieldDefMX d;
    d.FieldName = QString::fromLatin1(name);
    d.TableName = vp ? QString() : QStringLiteral("Elektrarna");
    d.DisplayLabel = QStringLiteral("Údaj|") + d.FieldName;
    d.FieldType = type;
    d.Visible = true;
    d.ExistsInDB = !vp;
    d.IsVP = vp;
    return d;
}

// The order matters, because some tests take Pocet as index 1 and change or reuse that definition.
TFieldDefsMXArray defs()
{
    return {filterDef("Nazev", ftWideString), filterDef("Pocet", ftInteger), filterDef("Vykon", ftFloat),
            filterDef("Aktivni", ftBoolean),  filterDef("Datum", ftDateTime), filterDef("Cislo", ftInteger, true)};
}

TDateTime date(int y, int m, int d) { return EncodeDate(y, m, d); }

// Builds one condition row. The operator joins the row to those before it, so the first row
// normally has an empty one. The kind decides how the value is read: as a literal by default, as
// the name of another field with tpField, or as something to be asked for at run time with
// tpZadat.
TFiltrRec row(const char *op, const char *field, TFieldType type, TTypOperator cmp, Variant value,
              TTypPole kind = tpHodnota)
{
    TFiltrRec r;
    r.TypBoolOperator = QString::fromLatin1(op);
    r.Pole1_nazev = QString::fromLatin1(field);
    r.Pole1_hodnota = r.Pole1_nazev;
    r.Pole1_FieldType = type;
    r.TypOperator = cmp;
    r.Pole2_hodnota = value;
    r.Pole2_TypPole = kind;
    return r;
}

// Both bounds travel in Interval, lower first, while the ordinary value stays null. A null bound
// leaves that side open, and two null bounds give no condition at all.
TFiltrRec interval(const char *field, TFieldType type, Variant from, Variant to)
{
    TFiltrRec r = row("", field, type, toInterval, Variant::null(), tpInterval);
    r.Interval = {from, to};
    return r;
}

// Builds the condition without a database: the connection record carries only the dialect. The
// filter tests on the local engine use the same function, so the text compared here and the text
// executed there come from one path.
QString sqlOf(TTypDB typDB, const TFiltrRecs &rows)
{
    TPripojeni p;
    p.TypDB = typDB;
    TFiltr f(p, defs(), {}, QStringLiteral("Elektrárny"));
    f.Rows() = rows;
    return f.ListToSQL(QStringLiteral("Test"), TFiltrParam(), false);
}

// The expected text is compared exactly, including spaces and brackets.
struct SqlCase {
    const char *name;
    TTypDB typDB;
    TFiltrRecs rows;
    QString expected;
};

// The text so far is bracketed when the operator changes from one row to the next. For OR 1, OR 2,
// AND Aktivni, AND NOT Nazev this gives (((1) OR (2)) AND (Aktivni)) AND NOT (Nazev). SQL binds
// AND tighter than OR, so without the brackets the AND would apply to the second condition only.
// An OR on the first row is not written out, but it still counts as a change before a following
// AND, hence the doubled brackets in "first row or".
TEST(FiltrSql, ConditionPerDialect)
{
    // Only the SQL Server text condition names a collation; the Jet ones do without. In the same
    // case the apostrophe in O'Brien is doubled and the double quotes around x are dropped, giving
    // 'O''Brien x'.
    const QString collate = QStringLiteral(" COLLATE SQL_Latin1_General_CP1250_CI_AS");
    // A star in a text value becomes % and turns equality into like, or inequality into not like;
    // text without a star keeps = or <>. True is -1 for Jet and 1 for SQL Server, and dates are
    // written #2024-03-01# and '20240301' respectively. "Approximately" allows one unit either
    // way, so 2.5 accepts 1.5 to 3.5. A user field has its null replaced by 0 before the
    // comparison, and a null integer value is likewise compared as 0.
    const std::vector<SqlCase> cases = {
        {"text like", tdMSJet, {row("", "Elektrarna.Nazev", ftWideString, toRovno, "Nová*")},
         QStringLiteral("(Elektrarna.Nazev like 'Nová%')")},
        {"text not like", tdMSJet, {row("", "Elektrarna.Nazev", ftWideString, toRuzne, "Nov*")},
         QStringLiteral("(Elektrarna.Nazev not like 'Nov%')")},
        {"apostrophe and quotes", tdMSSQL, {row("", "Elektrarna.Nazev", ftWideString, toRuzne, "O'Brien \"x\"")},
         QStringLiteral("(Elektrarna.Nazev") + collate + QStringLiteral("<>'O''Brien x')")},
        {"integer", tdMSJet, {row("", "Elektrarna.Pocet", ftInteger, toVetsiRovno, 5)},
         QStringLiteral("(Elektrarna.Pocet>=5)")},
        {"null integer is 0", tdMSJet, {row("", "Elektrarna.Pocet", ftInteger, toRovno, Variant::null())},
         QStringLiteral("(Elektrarna.Pocet=0)")},
        {"boolean sql server", tdMSSQL, {row("", "Elektrarna.Aktivni", ftBoolean, toRovno, true)},
         QStringLiteral("(Elektrarna.Aktivni=1)")},
        {"boolean jet", tdMSJet, {row("", "Elektrarna.Aktivni", ftBoolean, toRovno, true)},
         QStringLiteral("(Elektrarna.Aktivni=-1)")},
        {"float approximately", tdMSJet, {row("", "Elektrarna.Vykon", ftFloat, toPriblizne, 2.5)},
         QStringLiteral("((Elektrarna.Vykon+1>=2.5) and (Elektrarna.Vykon-1<=2.5))")},
        {"date jet", tdMSJet,
         {row("", "Elektrarna.Datum", ftDateTime, toMensi, Variant::fromDateTime(date(2024, 3, 1)))},
         QStringLiteral("(Elektrarna.Datum<#2024-03-01#)")},
        {"date sql server", tdMSSQL,
         {row("", "Elektrarna.Datum", ftDateTime, toMensi, Variant::fromDateTime(date(2024, 3, 1)))},
         QStringLiteral("(Elektrarna.Datum<'20240301')")},
        {"integer interval", tdMSJet, {interval("Elektrarna.Pocet", ftInteger, 1, 3)},
         QStringLiteral("((Elektrarna.Pocet>=1) and (Elektrarna.Pocet<=3))")},
        {"date interval without lower bound", tdMSJet,
         {interval("Elektrarna.Datum", ftDateTime, Variant::null(), Variant::fromDateTime(date(2024, 12, 31)))},
         QStringLiteral("((Elektrarna.Datum<=#2024-12-31#))")},
        {"float interval without upper bound", tdMSSQL,
         {interval("Elektrarna.Vykon", ftFloat, 1.5, Variant::null())}, QStringLiteral("((Elektrarna.Vykon>=1.5))")},
        {"interval without bounds", tdMSJet, {interval("Elektrarna.Pocet", ftInteger, Variant::null(), Variant::null())},
         QString()},
        {"user field jet", tdMSJet, {row("", "VolnePozice.Cislo", ftInteger, toRovno, 5)},
         QStringLiteral("(IIF(VolnePozice.Cislo IS NULL, 0, VolnePozice.Cislo)=5)")},
        {"user field sql server", tdMSSQL, {row("", "VolnePozice.Cislo", ftInteger, toRovno, 5)},
         QStringLiteral("(COALESCE(VolnePozice.Cislo, 0)=5)")},
        {"another field", tdMSJet,
         {row("", "Elektrarna.Pocet", ftInteger, toVetsi, "Elektrarna.Vykon", tpField)},
         QStringLiteral("(Elektrarna.Pocet>Elektrarna.Vykon)")},
        {"or then and wraps", tdMSJet,
         {row("OR", "Elektrarna.Pocet", ftInteger, toRovno, 1), row("OR", "Elektrarna.Pocet", ftInteger, toRovno, 2),
          row("AND", "Elektrarna.Aktivni", ftBoolean, toRovno, true),
          row("AND NOT", "Elektrarna.Nazev", ftWideString, toRovno, "x")},
         QStringLiteral("(((Elektrarna.Pocet=1) OR (Elektrarna.Pocet=2)) AND (Elektrarna.Aktivni=-1)) AND NOT "
                        "(Elektrarna.Nazev='x')")},
        {"and only", tdMSJet,
         {row("", "Elektrarna.Pocet", ftInteger, toRovno, 1), row("AND", "Elektrarna.Pocet", ftInteger, toRovno, 2)},
         QStringLiteral("(Elektrarna.Pocet=1) AND (Elektrarna.Pocet=2)")},
        {"first row or", tdMSJet,
         {row("OR", "Elektrarna.Pocet", ftInteger, toRovno, 1), row("AND", "Elektrarna.Pocet", ftInteger, toRovno, 2)},
         QStringLiteral("((Elektrarna.Pocet=1)) AND (Elektrarna.Pocet=2)")},
        {"empty row skipped", tdMSJet,
         {row("", "Elektrarna.Pocet", ftInteger, toRovno, Variant::null(), tpPoleNull),
          row("AND", "Elektrarna.Pocet", ftInteger, toRovno, 2)},
         QStringLiteral("(Elektrarna.Pocet=2)")},
        {"no rows", tdMSJet, {}, QString()},
    };
    // The trace names the failing case, and EXPECT rather than ASSERT lets the remaining cases
    // run.
    for (const SqlCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sqlOf(c.typDB, c.rows), c.expected);
    }
}

TEST(FiltrSql, RunTimeValues)
{
    const TFiltrRecs rows = {row("", "Elektrarna.Pocet", ftInteger, toVetsi, Variant::null(), tpZadat)};
    TPripojeni p;
    p.TypDB = tdMSJet;
    TFiltr f(p, defs(), {}, QStringLiteral("Elektrárny"));
    f.Rows() = rows;
    // BezDotazu forbids asking. The filter needs a value, so the result is a statement that raises
    // an error when executed, instead of a condition that would quietly select the wrong rows.
    TFiltrParam bez;
    bez.BezDotazu = true;
    EXPECT_EQ(f.ListToSQL(QStringLiteral("F"), bez, false),
              QStringLiteral("RAISERROR('Tento filtr vyžaduje ruční zadání hodnot při spuštění.', 1, 1)"));

    // Answers are queued before the call that opens the dialog, because that call does not return
    // until the dialog is closed.
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Esc());
    // Cancelling the value dialog leaves through EAbort, so the caller gets no partial condition.
    // The row still asks for its value in the next call.
    EXPECT_THROW(f.ListToSQL(QStringLiteral("F"), TFiltrParam(), false), EAbort);

    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &dialog = static_cast<TfInputValueMX &>(d);
        const int idx = dialog.FindTag(0);
        // A failed ASSERT here leaves only the lambda; the test function itself goes on.
        ASSERT_GE(idx, 0);
        EXPECT_EQ(dialog.Item(idx)->DisplayLabel, QStringLiteral("Údaj - Pocet >"));
        // The value goes into the input control and reaches the condition through the OK button: 7
        // typed for Pocet with "greater than" gives (Elektrarna.Pocet>7).
        SetControlValue(dialog.Item(idx)->wc, 7);
        dialog.btnOK()->click();
    }));
    EXPECT_EQ(f.ListToSQL(QStringLiteral("F"), TFiltrParam(), false), QStringLiteral("(Elektrarna.Pocet>7)"));
    EXPECT_TRUE(dialogs->requests().last().text.contains(QStringLiteral("Spouštěný filtr \"F\" evidence \"Elektrárny\"")));
}

// A run-time value of a field looked up in a register is typed or picked in its lookup edit.
TEST(FiltrSql, RunTimeValueOfARegisterLookup)
{
    TFieldDefsMXArray d = defs();
    // Index 1 is Pocet. Making it a register lookup is what changes its input control to a
    // TDBEditEhUr, which the cast below checks.
    d[1].FieldItem.TypFieldItem = tfiEvidence;
    d[1].FieldItem.IdEvidence = 4;
    d[1].FieldItem.EvdFieldName = QStringLiteral("Pocet");
    TPripojeni p;
    p.TypDB = tdMSJet;
    TFiltr f(p, d, {}, QStringLiteral("Elektrárny"));
    f.Rows() = {row("", "Elektrarna.Pocet", ftInteger, toVetsi, Variant::null(), tpZadat)};
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Do([](QDialog &dlg) {
        auto &dialog = static_cast<TfInputValueMX &>(dlg);
        const int idx = dialog.FindTag(0);
        ASSERT_GE(idx, 0);
        auto *edit = dynamic_cast<TDBEditEhUr *>(dialog.Item(idx)->wc);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->width(), 100);
        // Real key events pass through the edit's own input handling, which setting the value
        // directly might not. The letter is refused for an integer field, so "1x2" becomes 12 in
        // the condition.
        QTest::keyClicks(edit, QStringLiteral("1x2"));
        SaveScreenshot(dialog, "FiltrRegisterLookup");
        dialog.btnOK()->click();
    }));
    EXPECT_EQ(f.ListToSQL(QStringLiteral("F"), TFiltrParam(), false), QStringLiteral("(Elektrarna.Pocet>12)"));
}

TEST(FiltrSql, FindRequests)
{
    TPripojeni p;
    p.TypDB = tdMSSQL;
    TFieldDefsMXArray d = defs();
    // The memo is hidden, yet the search over all fields still includes it, so visibility does not
    // limit that search.
    TFieldDefMX memo = filterDef("Upzn", ftMemo);
    memo.Visible = false;
    d.push_back(memo);
    TFiltr f(p, d, {}, QStringLiteral("Elektrárny"));
    TValueFind all;
    // Searching everywhere joins the text and memo fields with OR and leaves out numbers, dates
    // and booleans. The value is wrapped in % on both sides and its apostrophe doubled: ab'c
    // becomes '%ab''c%'.
    all.FindType = ftVse;
    all.Value = QStringLiteral("ab'c");
    EXPECT_EQ(f.GetSqlWhere(all), QStringLiteral("(Elektrarna.Nazev  like '%ab''c%') OR (Elektrarna.Upzn  like "
                                                 "'%ab''c%')"));

    TValueFind one;
    // A request for one field carries its own definition, comparison and bounds, and gives the
    // same text as an interval row of a filter: 2 and 4 become >=2 and <=4.
    one.FindType = ftJednoPole;
    one.FieldDefMX = d[1];
    one.TypPole = tpInterval;
    one.TypOperator = toInterval;
    one.Interval = {2, 4};
    EXPECT_EQ(f.GetSqlWhere(one), QStringLiteral("((Elektrarna.Pocet>=2) and (Elektrarna.Pocet<=4))"));
}

// The same filters run on the local engine.
class FiltrDb : public ::testing::Test {
protected:
    JetTestDb db;
    void SetUp() override
    {
        // The counter numbers the rows 1 to 4 in the order they are inserted. The expected id
        // lists rely on this, so a new row belongs at the end.
        db.exec(QStringLiteral("CREATE TABLE Elektrarna (Id COUNTER PRIMARY KEY, Nazev TEXT(50), Pocet INTEGER, "
                               "Vykon DOUBLE, Aktivni YESNO, Datum DATETIME)"));
        const char *rows[] = {
            "('Nová Ves', 1, 2.0, True, #2024-01-15#)", "('Žďár', 2, 3.5, False, #2024-06-01#)",
            "('O''Brien', 3, 1.0, True, #2025-02-01#)", "('nová hráz', 5, 9.0, False, #2023-12-31#)"};
        for (const char *r : rows)
            db.exec(QStringLiteral("INSERT INTO Elektrarna (Nazev, Pocet, Vykon, Aktivni, Datum) VALUES ") +
                    QString::fromUtf8(r));
        // The Cis table holds the saved filters read in the SavedFilters test.
        CreateFrameworkTables(db.db, "Pvr", {"Cis"});
    }
    // Returns the ids of the matching rows in ascending order, so that lists can be compared
    // directly. The condition is placed straight after WHERE and therefore must not be empty.
    QList<int> ids(const QString &where)
    {
        QList<int> r;
        auto q = OpenQuery(QStringLiteral("SELECT Id FROM Elektrarna WHERE ") + where + QStringLiteral(" ORDER BY Id"),
                           true, true, &db.db);
        for (; !q->Eof(); q->Next()) r << q->GetFields()[0]->AsInteger();
        return r;
    }
};

TEST_F(FiltrDb, FiltersSelectTheExpectedRows)
{
    struct Case {
        const char *name;
        TFiltrRecs rows;
        QList<int> expected;
    };
    // The results follow from the four rows above. "Approximately" 2.5 accepts 2.0 and 3.5 but not
    // 1.0 or 9.0. "Another field" compares 2.0>1, 3.5>2, 1.0>3 and 9.0>5, so only row 3 drops out.
    // In the last case the two OR rows leave 1, 3 and 4, the boolean leaves 1 and 3, and AND NOT
    // removes O'Brien, leaving 1.
    const std::vector<Case> cases = {
        {"czech text, any case", {row("", "Elektrarna.Nazev", ftWideString, toRovno, "nová*")}, {1, 4}},
        {"apostrophe", {row("", "Elektrarna.Nazev", ftWideString, toRovno, "O'Brien")}, {3}},
        {"not like", {row("", "Elektrarna.Nazev", ftWideString, toRuzne, "*á*")}, {3}},
        {"boolean", {row("", "Elektrarna.Aktivni", ftBoolean, toRovno, true)}, {1, 3}},
        {"approximately", {row("", "Elektrarna.Vykon", ftFloat, toPriblizne, 2.5)}, {1, 2}},
        {"date open lower bound",
         {interval("Elektrarna.Datum", ftDateTime, Variant::null(), Variant::fromDateTime(date(2024, 1, 31)))},
         {1, 4}},
        {"integer interval", {interval("Elektrarna.Pocet", ftInteger, 2, 3)}, {2, 3}},
        {"another field", {row("", "Elektrarna.Vykon", ftFloat, toVetsi, "Elektrarna.Pocet", tpField)}, {1, 2, 4}},
        {"or, and, and not",
         {row("OR", "Elektrarna.Pocet", ftInteger, toRovno, 1), row("OR", "Elektrarna.Pocet", ftInteger, toVetsi, 2),
          row("AND", "Elektrarna.Aktivni", ftBoolean, toRovno, true),
          row("AND NOT", "Elektrarna.Nazev", ftWideString, toRovno, "O*")},
         {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(sqlOf(tdMSJet, c.rows)), c.expected);
    }
}

// Each line is one row of eight fields, each closed by a tab: operator, field, label, field type,
// comparison, value, kind of value and note. The bounds of an interval are parted by a bar, a
// missing value is #Null, and a line break inside a value is #Enter, since a real one would end
// the row. Numbers use a decimal comma, and 311220240000 reads as 31 December 2024, midnight.
const QString Stored =
    QStringLiteral("\tElektrarna.Nazev\tNázev\t24\t1\tNov*\t3\tčeská poznámka\t\r\n"
                   "OR\tElektrarna.Pocet\tPočet\t3\t8\t1|#Null\t5\t\t\r\n"
                   "AND\tElektrarna.Datum\tDatum\t11\t8\t#Null|311220240000\t5\t\t\r\n"
                   "AND\tElektrarna.Vykon\tVýkon\t6\t2\t2,5\t3\t\t\r\n"
                   "AND NOT\tElektrarna.Aktivni\tAktivní\t5\t1\t1\t3\t\t\r\n"
                   "AND\tElektrarna.Pocet\tPočet\t3\t5\tElektrarna.Vykon\t2\t\t\r\n"
                   "AND\tVolnePozice.Cislo\tČíslo\t3\t1\t#Null\t4\t\t\r\n"
                   "AND\tElektrarna.Nazev\tNázev\t24\t7\tdva#Enterřádky\t3\t\t\r\n");

TEST(FiltrText, RoundTripByteForByte)
{
    TFiltr f({}, defs(), {}, QStringLiteral("Elektrárny"));
    f.StrHexToList(Stored);
    // ASSERT stops the test here, because the checks below index rows up to 7.
    ASSERT_EQ(f.Rows().size(), 8u);
    EXPECT_TRUE(f.Rows()[1].Interval.at(1).isNull());
    EXPECT_EQ(f.Rows()[2].Interval.at(1).toDateTime(), date(2024, 12, 31));
    EXPECT_EQ(f.Rows()[7].Pole2_hodnota.toString(), QStringLiteral("dva\r\nřádky"));
    // Writing the rows back must give the very text that was read, so loading and saving a filter
    // does not alter it.
    EXPECT_EQ(f.ListToStrHex(), Stored);
    EXPECT_EQ(f.ListToStrHex().toUtf8(), Stored.toUtf8());
}

// The search compares the label, not the field name, together with the value, and both must match
// exactly, including case. Stored fills rows 0 to 7 and the added line is row 8. Rows 0 and 8 both
// match "Název" and "Nov*", and the answer is 8.
TEST(FiltrText, FindFilterNameTakesTheLastMatchingRow)
{
    TFiltr f({}, defs(), {}, QStringLiteral("Elektrárny"));
    f.StrHexToList(Stored + QStringLiteral("OR\tElektrarna.Nazev\tNázev\t24\t1\tNov*\t3\t\t\r\n"));
    EXPECT_EQ(f.FindFilterName(QStringLiteral("Název"), QStringLiteral("Nov*")), 8);
    EXPECT_EQ(f.FindFilterName(QStringLiteral("Počet"), QStringLiteral("Elektrarna.Vykon")), 5);
    EXPECT_EQ(f.FindFilterName(QStringLiteral("Název"), QStringLiteral("nov*")), -1);
    EXPECT_EQ(f.FindFilterName(QStringLiteral("Nazev"), QStringLiteral("Nov*")), -1);
}

TEST(FiltrText, DamagedOrHostileTextIsRefused)
{
    struct Case {
        const char *name;
        QString line;
        bool atLoad; // refused when read, else when the condition is built
        const char *message;
    };
    // Lines that are malformed are refused on reading: too few fields, numbers out of range, or a
    // value that does not fit the field type. An unknown operator or field name passes the reading
    // and is refused only when the condition is built, so both steps are needed before a stored
    // text may reach a query.
    const std::vector<Case> cases = {
        {"sql in the operator", QStringLiteral("1=1) OR (1\tElektrarna.Pocet\tP\t3\t1\t1\t3\t\t"), false,
         "neplatná podmínka"},
        {"sql in the field", QStringLiteral("\tElektrarna.Pocet=1 OR 1\tP\t3\t1\t1\t3\t\t"), false, "nemá údaj"},
        {"sql in the other field", QStringLiteral("\tElektrarna.Pocet\tP\t3\t1\t0; DROP TABLE Cis\t2\t\t"), false,
         "Chybně zadaná hodnota pole ve filtru"},
        {"operator out of range", QStringLiteral("\tElektrarna.Pocet\tP\t3\t99\t1\t3\t\t"), true, "Znaménko"},
        {"kind out of range", QStringLiteral("\tElektrarna.Pocet\tP\t3\t1\t1\t9\t\t"), true, "Druh hodnoty"},
        {"field type not filterable", QStringLiteral("\tElektrarna.Pocet\tP\t15\t1\t1\t3\t\t"), true, "Typ údaje"},
        {"integer that is not one", QStringLiteral("\tElektrarna.Pocet\tP\t3\t1\t1 OR 1=1\t3\t\t"), true,
         "neodpovídá typu"},
        {"short line", QStringLiteral("\tElektrarna.Pocet\tP"), true, "osm polí"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPripojeni p;
        p.TypDB = tdMSJet;
        TFiltr f(p, defs(), {}, QStringLiteral("Elektrárny"));
        // Eight good rows are loaded first, so that the check at the end can tell whether a
        // refused text left them untouched.
        f.StrHexToList(Stored);
        try {
            f.StrHexToList(c.line + QStringLiteral("\r\n"), QStringLiteral("Zlý"));
            // Reaching this point means the text was read without an error, which is right only
            // for the cases refused later.
            ASSERT_FALSE(c.atLoad);
            f.ListToSQL(QStringLiteral("Zlý"), TFiltrParam(), false);
            ADD_FAILURE() << "accepted";
        } catch (const EUrError &e) {
            // The message must name the filter by the name passed to the call, whichever of the
            // two steps refused it.
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"Zlý\""))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
        if (c.atLoad) {
            EXPECT_EQ(f.Rows().size(), 8u); // the rows stay as they were
        }
    }
}

TEST_F(FiltrDb, SavedFilters)
{
    // The saved filters share TypAg 77 with the settings passed to TFiltr below. The first works
    // without questions, the second needs a value at run time, and the third has SQL in place of
    // its field name.
    db.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev, Data) VALUES (77, '0001', 'Aktivní', "
                           "'\tElektrarna.Aktivni\tAktivní\t5\t1\t1\t3\t\t\r\n')"));
    db.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev, Data) VALUES (77, '0002', 'Ptát se', "
                           "'\tElektrarna.Pocet\tPočet\t3\t1\t#Null\t4\t\t\r\n')"));
    db.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev, Data) VALUES (77, '0003', 'Útok', "
                           "'\tElektrarna.Pocet) OR (1=1\tPočet\t3\t1\t1\t3\t\t\r\n')"));
    TTypTabAg ag;
    ag.TypAg = 77;
    TFiltr f(db.pripojeni, defs(), ag, QStringLiteral("Elektrárny"));
    QString nazev, sql;
    ASSERT_TRUE(f.GetFiltrSqlWhere(QStringLiteral("0001"), false, nazev, sql));
    EXPECT_EQ(nazev, QStringLiteral("Aktivní"));
    EXPECT_EQ(ids(sql), (QList<int>{1, 3}));
    // With the second argument true, a filter that needs a typed value is reported as unusable by
    // returning false. No dialog answers are prepared in this test.
    EXPECT_FALSE(f.GetFiltrSqlWhere(QStringLiteral("0002"), true, nazev, sql));
    // An unknown code is no error: the result is false and the name is set to "--".
    EXPECT_FALSE(f.GetFiltrSqlWhere(QStringLiteral("0009"), false, nazev, sql));
    EXPECT_EQ(nazev, QStringLiteral("--"));
    // The quotes stay part of the code being looked up, so nothing is found. Pasted into the query
    // unescaped, this code would turn the condition into one that is true for every row.
    EXPECT_FALSE(f.GetFiltrSqlWhere(QStringLiteral("x' OR ''='"), false, nazev, sql));
    // Here the filter exists but its content is refused, which raises an error instead of
    // returning false. The message uses the name stored in the table, "Útok".
    try {
        f.GetFiltrSqlWhere(QStringLiteral("0003"), false, nazev, sql);
        ADD_FAILURE() << "hostile filter accepted";
    } catch (const EUrError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Filtr \"Útok\" evidence \"Elektrárny\" nelze použít")))
            << e.message().toStdString();
    }
}

} // namespace
