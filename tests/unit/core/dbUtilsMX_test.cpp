/*
 * Checks the database helpers that work without a server: building SQL text, mapping field types,
 * collecting values from a table, moving and posting in it, and making fields from definitions.
 * Rows come from small in-memory tables, and a query dataset is used just to have its fields
 * created. Several tests first put the table at a chosen position or into an edit, then check that
 * the helper left that as it was. The last test also goes through a log file and the program
 * arguments, which it has to put back.
 */
#include "dbUtilsMX.h"

#include "AdoDbMX.h"
#include "Field.h"
#include "LogMX.h"
#include "MemTable.h"
#include "SysUtilsMX.h"
#include "uListsMX.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AddSqlWhere, ReplacesInsertsOrAppendsTheWhereLine)
{
    // Every expected text ends in CR LF, even where the input does not. When a one-line select is
    // broken, the blank before the keyword stays at the end of the line above, hence "FROM T "
    // with a trailing blank.
    const struct {
        const char *sql, *expected;
    } cases[] = {
        // The WHERE line of a clause-per-line select is replaced.
        {"SELECT *\r\nFROM Vyrobny v\r\nWHERE v.Aktivni = -1", "SELECT *\r\nFROM Vyrobny v\r\nwhere Id=5\r\n"},
        // A one-line select is broken at WHERE and ORDER first.
        {"SELECT * FROM T WHERE a=1 ORDER BY b", "SELECT * FROM T \r\nwhere Id=5\r\nORDER BY b\r\n"},
        // Without WHERE the line goes before ORDER...
        {"SELECT *\r\nFROM T\r\nORDER BY b", "SELECT *\r\nFROM T\r\nwhere Id=5\r\nORDER BY b\r\n"},
        // ... and without both at the end; GROUP is only broken onto its own line.
        {"SELECT a FROM T GROUP BY a", "SELECT a FROM T \r\nGROUP BY a\r\nwhere Id=5\r\n"},
        // Continuation lines of a longer WHERE stay.
        {"SELECT *\r\nFROM T\r\nWHERE a=1\r\n  AND b=2", "SELECT *\r\nFROM T\r\nwhere Id=5\r\n  AND b=2\r\n"},
        // A keyword found twice is not broken; the last line naming WHERE is the one.
        {"SELECT * FROM T WHERE x IN (SELECT y FROM U WHERE z=1)", "SELECT * FROM T WHERE x IN (SELECT y FROM U WHERE z=1)\r\nwhere Id=5\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddSqlWhere(QString::fromUtf8(c.sql), QStringLiteral("where Id=5")), QString::fromUtf8(c.expected))
            << c.sql;
}

TEST(SqlTexts, ConditionsCaptionsAndNames)
{
    QString where;
    // A blank condition is ignored, so callers can pass optional ones without testing them first.
    AddSqlCondition(where, QStringLiteral("   "), QStringLiteral("AND"));
    EXPECT_EQ(where, QString());
    // The first condition is trimmed and put in alone, without the operator or brackets.
    AddSqlCondition(where, QStringLiteral(" a=1 "), QStringLiteral("AND"));
    EXPECT_EQ(where, QStringLiteral("a=1"));
    // Later conditions get the operator and brackets of their own. The text already there is not
    // bracketed, so a caller mixing AND with OR has to mind which binds first.
    AddSqlCondition(where, QStringLiteral("b=2"), QStringLiteral("OR"));
    EXPECT_EQ(where, QStringLiteral("a=1 OR (b=2)"));
    AddSqlCondition(where, QString(), QStringLiteral("OR"));
    EXPECT_EQ(where, QStringLiteral("a=1 OR (b=2)"));

    // No ids give an empty text and not "Id IN ()", which is not valid SQL; AddSqlCondition then
    // ignores it.
    EXPECT_EQ(IntArraySqlCondition(QStringLiteral("Id IN"), {}), QString());
    EXPECT_EQ(IntArraySqlCondition(QStringLiteral("Id IN"), {1, 2}), QStringLiteral("( Id IN (1, 2))"));
    IntegerArray many;
    // The numbers go in groups of 200. With 201 the last one falls into a second IN joined by OR,
    // which is the smallest case that shows the split.
    for (int i = 1; i <= 201; ++i) many << i;
    const QString chunked = IntArraySqlCondition(QStringLiteral("Id IN"), many);
    EXPECT_TRUE(chunked.contains(QStringLiteral("200) OR Id IN (201))"))) << chunked.toStdString();
    TIntegerList list;
    EXPECT_EQ(IntegerListSqlCondition(QStringLiteral("x.Id IN"), list), QString());
    // The order of the list is kept: 3 before 1, not sorted.
    list.Add(3);
    list.Add(1);
    EXPECT_EQ(IntegerListSqlCondition(QStringLiteral("x.Id IN"), list), QStringLiteral("( x.Id IN (3, 1))"));

    // With true, the leading pipe and the closing line end are dropped as well; with false, pipes
    // are replaced and the rest stays.
    EXPECT_EQ(PipeToSeparator(QStringLiteral("|Výroba|Měsíc\r\n"), QStringLiteral(" - "), true),
              QStringLiteral("Výroba - Měsíc"));
    EXPECT_EQ(PipeToSeparator(QStringLiteral("a|b\r\n"), QStringLiteral("/"), false), QStringLiteral("a/b\r\n"));
    EXPECT_EQ(StripTableAlias(QStringLiteral("v.Nazev")), QStringLiteral("Nazev"));
    EXPECT_EQ(StripTableAlias(QStringLiteral("Nazev")), QStringLiteral("Nazev"));
    QString field, table;
    // The split is at the first dot, so further dots stay in the field name.
    SplitTableField(QStringLiteral("v.Nazev.x"), field, table);
    EXPECT_EQ(field, QStringLiteral("Nazev.x"));
    EXPECT_EQ(table, QStringLiteral("v"));
    // Without a dot the table must be emptied; the variable still holds "v" from the call before.
    SplitTableField(QStringLiteral("Nazev"), field, table);
    EXPECT_EQ(field, QStringLiteral("Nazev"));
    EXPECT_EQ(table, QString());
}

TEST(FieldTypes, NormalizedAndAsVariantTypes)
{
    // Normalizing joins the small integer types into ftInteger, currency and BCD into ftFloat, and
    // strings, memos and blobs into ftWideString. Dates, times and ftLargeint stay as they are.
    // Far fewer types have a variant type of their own; the others give varEmpty.
    const struct {
        TFieldType in, normalized;
        VarTypeCode var;
    } cases[] = {
        {ftSmallint, ftInteger, varEmpty},   {ftAutoInc, ftInteger, varEmpty},  {ftWord, ftInteger, varEmpty},
        {ftInteger, ftInteger, varInteger},  {ftCurrency, ftFloat, varEmpty},   {ftBCD, ftFloat, varEmpty},
        {ftFloat, ftFloat, varDouble},       {ftString, ftWideString, varString}, {ftMemo, ftWideString, varEmpty},
        {ftBlob, ftWideString, varEmpty},    {ftWideString, ftWideString, varUString},
        {ftBoolean, ftBoolean, varBoolean},  {ftDate, ftDate, varDate},         {ftTime, ftTime, varDate},
        {ftDateTime, ftDateTime, varDate},   {ftLargeint, ftLargeint, varEmpty},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NormalizeFieldType(c.in), c.normalized) << c.in;
        EXPECT_EQ(FieldTypeToVarType(c.in, false), c.var) << c.in;
    }
    try {
        // With true, a type without a variant type throws instead of giving varEmpty. The message
        // carries the number of the field type, 25 for ftLargeint.
        FieldTypeToVarType(ftLargeint, true);
        ADD_FAILURE();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("FieldType: 25"))) << e.message().toStdString();
    }
}

namespace {

struct Walked : MemTable {
    Walked()
    {
        SetName(QStringLiteral("mdTest"));
        AddField(QStringLiteral("Id"), ftInteger);
        AddField(QStringLiteral("Nazev"), ftWideString, 20);
        AddField(QStringLiteral("Skupina"), ftInteger);
        CreateDataSet();
        // The ids are out of order so that sorting shows. The names hold an empty text and a pair
        // that differs only in case and a trailing blank.
        const struct {
            int id;
            const char *nazev;
            int skupina;
        } rows[] = {{3, "Beta", 1}, {1, "alfa", 2}, {2, "", 1}, {4, "ALFA ", 1}};
        for (const auto &r : rows) AppendRecord({Variant(r.id), Variant(r.nazev), Variant(r.skupina)});
    }
};

} // namespace

TEST(CollectingValues, IdsTextsAndIntegersInViewOrder)
{
    Walked t;
    // The view now runs 1, 2, 3, 4 over rows stored as 3, 1, 2, 4. Standing on record 3 lets the
    // checks below see that the position is put back.
    t.SortByFields(QStringLiteral("Id"));
    t.SetRecNo(3);
    IntegerArray ids;
    GetDataSetIds(t, ids);
    EXPECT_EQ(ids, (IntegerArray{1, 2, 3, 4}));
    EXPECT_EQ(t.RecNo(), 3);

    TIntegerList list;
    // Collects the ids of rows where Skupina is 1; id 1 belongs to group 2 and is left out.
    GetDataSetIdList(t, list, QStringLiteral("Skupina"), Variant(1));
    EXPECT_EQ(list.AsIntegerArray(), (IntegerArray{2, 3, 4}));
    list.Clear();
    // A condition on a field the table lacks gives no ids at all, whereas an empty field name
    // below means no condition and gives all four.
    GetDataSetIdList(t, list, QStringLiteral("Neni"), Variant(1));
    EXPECT_EQ(list.Count(), 0);
    GetDataSetIdList(t, list, QString(), Variant());
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(t.RecNo(), 3);

    Field *nazev = t.FieldByName(QStringLiteral("Nazev"));
    // In view order the names are "alfa", "", "Beta" and "ALFA ". Without the two flags the empty
    // one is dropped, and the last counts as a repeat of "alfa" despite its case and blank.
    EXPECT_EQ(FieldValuesToStrArray(nazev, false, false), (StringArray{QStringLiteral("alfa"), QStringLiteral("Beta")}));
    EXPECT_EQ(FieldValuesToStrArray(nazev, true, true).size(), 4);
    // Skupina runs 2, 1, 1, 1 in the view; repeats are dropped and the order of first appearance
    // is kept.
    EXPECT_EQ(FieldValuesToIntArray(t.FieldByName(QStringLiteral("Skupina")), false), (IntegerArray{2, 1}));
    EXPECT_EQ(FieldValuesToIntArray(t.FieldByName(QStringLiteral("Skupina")), true), (IntegerArray{2, 1, 1, 1}));

    t.SetFilter(QStringLiteral("Skupina = 1"));
    // The filter text has no effect until it is switched on. After that the hidden row with id 1
    // is not collected.
    t.SetFiltered(true);
    EXPECT_EQ(FieldValuesToIntArray(t.FieldByName(QStringLiteral("Id")), true), (IntegerArray{2, 3, 4}));
}

TEST(DataSetState, SafeAccessorsAndMemoryRecordPost)
{
    Walked t;
    t.First();
    EXPECT_EQ(GetFieldValueSafe(t, QStringLiteral("Id")).toInt(), 3);
    // Rows are counted from 0 here and RecNo from 1, so row 1 is record 2 below.
    const Bookmark second = t.RowBookmark(1);
    t.Last();
    // An empty bookmark leaves the table where it is, on record 4, and does not throw.
    GotoBookmarkSafe(t, Bookmark());
    EXPECT_EQ(t.RecNo(), 4);
    GotoBookmarkSafe(t, second);
    EXPECT_EQ(t.RecNo(), 2);
    t.RemoveRecord(second);
    GotoBookmarkSafe(t, second); // gone: stays
    EXPECT_EQ(t.RecordCount(), 3);

    t.Edit();
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("x"));
    PostIfEditing(&t);
    EXPECT_EQ(t.State(), dsBrowse);
    t.Edit();
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("y"));
    // The edit is dropped, so the field is back at the "x" posted before it.
    CancelIfEditing(&t);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("x"));
    EXPECT_THROW(PostIfEditing(nullptr), EAssertionFailed);

    // A record written directly: the table stays where and as it was.
    const int recNo = t.RecNo();
    const Bookmark first = t.RowBookmark(0);
    // An edit is left open on purpose: posting another record through its bookmark must neither
    // end the edit nor move the table.
    t.Edit();
    t.SetRecordValue(first, t.FieldByName(QStringLiteral("Nazev")), Variant("direct"));
    PostMemoryRecordEh(first, &t);
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(t.RecNo(), recNo);
    t.Cancel();
    // Read by row number, so the check does not depend on the current record.
    EXPECT_EQ(t.RowValue(0, t.FieldByName(QStringLiteral("Nazev"))).toString(), QStringLiteral("direct"));
    EXPECT_THROW(PostMemoryRecordEh(Bookmark(), &t), EAssertionFailed);

    t.Close();
    // A closed table gives Null instead of an exception, and so does the open one without records
    // below.
    EXPECT_TRUE(GetFieldValueSafe(t, QStringLiteral("Id")).isNull());
    MemTable empty;
    empty.AddField(QStringLiteral("Id"), ftInteger);
    empty.CreateDataSet();
    EXPECT_TRUE(GetFieldValueSafe(empty, QStringLiteral("Id")).isNull());
    // The new record is not posted yet, but its value can be read already.
    empty.Append();
    empty.FieldByName(QStringLiteral("Id"))->SetAsInteger(9);
    EXPECT_EQ(GetFieldValueSafe(empty, QStringLiteral("Id")).toInt(), 9);
}

TEST(FieldsFromDefinitions, CreatedAsDefinedAndMissingOnesLogged)
{
    // Values not set here matter too: Datum and Bez keep the default of ExistsInDB, and Bez has no
    // width.
    TFieldDefsMXArray defs(4);
    defs[0].FieldName = QStringLiteral("Vykon");
    defs[0].FieldType = ftCurrency;
    defs[0].DisplayLabel = QStringLiteral("Výkon|kW");
    defs[0].FDisplayLabelSezn = QStringLiteral("Výkon");
    defs[0].DisplayFormat = QStringLiteral("0.00");
    defs[0].Alignment = aldCenter;
    defs[0].DisplayWidth = 80;
    defs[0].Visible = true;
    defs[0].ExistsInDB = true;
    defs[1].FieldName = QStringLiteral("Datum");
    defs[1].FieldType = ftDate;
    defs[1].DisplayFormat = QStringLiteral("d.m.yyyy");
    defs[2].FieldName = QStringLiteral("Nazev");
    defs[2].FieldType = ftString;
    defs[2].Width = 40;
    defs[2].ExistsInDB = true;
    defs[3].FieldName = QStringLiteral("Bez");
    defs[3].FieldType = ftString;

    MemTable mem;
    mem.SetName(QStringLiteral("mdVyrobny"));
    Field *vykon = CreateFieldFromFieldDefMX(defs[0], mem);
    EXPECT_EQ(vykon->DataType(), ftCurrency);
    EXPECT_EQ(vykon->DisplayLabel(), QStringLiteral("Výkon"));
    EXPECT_EQ(vykon->DisplayFormat(), QStringLiteral("0.00"));
    EXPECT_FALSE(vykon->IsCurrency());
    EXPECT_EQ(vykon->Alignment(), taCenter);
    EXPECT_EQ(vykon->DisplayWidth(), 80);
    EXPECT_EQ(vykon->FieldKind(), fkData);
    // No size for a string is refused before a field exists.
    try {
        // A string without a width throws before the field is added, so the table does not end up
        // with a half-made field, as the lookup below confirms.
        CreateFieldFromFieldDefMX(defs[3], mem);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Chybná délka string field. Bez"));
    }
    EXPECT_EQ(mem.FindField(QStringLiteral("Bez")), nullptr);

    // On a query dataset a field the table does not have is calculated.
    TADODataSetMX ado;
    // Datum is not marked as existing in the database, so on a query dataset it is calculated. The
    // same definition on a memory table gives a data field. Its alignment was not set either, and
    // a date then goes to the right.
    Field *datum = CreateFieldFromFieldDefMX(defs[1], ado);
    EXPECT_EQ(datum->FieldKind(), fkCalculated);
    EXPECT_EQ(datum->Alignment(), taRightJustify);
    EXPECT_EQ(datum->DisplayFormat(), QStringLiteral("d.m.yyyy"));
    EXPECT_EQ(CreateFieldFromFieldDefMX(defs[2], ado)->FieldKind(), fkData);
    EXPECT_EQ(CreateFieldFromFieldDefMX(defs[1], mem)->FieldKind(), fkData);

    QTemporaryDir dir;
    TLogMX log;
    // QTemporaryDir::path() has no closing slash, so it is added here.
    log.SetLogDir(dir.path() + u'/');
    log.SetLogFile(QStringLiteral("PvrLog.txt"));
    MemTable missing;
    missing.SetName(QStringLiteral("mdSeznam"));
    // Only the names given are looked at. Nazev has a definition and is made; Neni has none, so
    // its name and that of the dataset go to the log.
    CreateMissingFields(defs, missing, {QStringLiteral("Nazev"), QStringLiteral("Neni")}, &log);
    EXPECT_NE(missing.FindField(QStringLiteral("Nazev")), nullptr);
    QFile f(dir.filePath(log.LogFile()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("Nenalezeno pole: Neni, Dataset: mdSeznam")));
    // With "admin" among the program arguments and no log, a name without a definition throws. The
    // arguments are set outside the test's own objects, so they are emptied again for what runs
    // later.
    SetProgramArguments({QStringLiteral("admin")});
    EXPECT_THROW(CreateMissingFields(defs, missing, {QStringLiteral("Neni")}, nullptr), EAssertionFailed);
    SetProgramArguments({});
    // Without names every definition the dataset lacks is made.
    MemTable all;
    // Only the first three definitions are passed, because Bez, the string without a width, would
    // throw here.
    CreateMissingFields(TFieldDefsMXView(defs).first(3), all, {}, nullptr);
    EXPECT_EQ(all.FieldCount(), 3);
}
