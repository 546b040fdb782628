/*
 * Checks the field-definition helpers (lookup, labels, SQL expressions, select lists, sorting,
 * copying), then period storage in INI files, month and year checks and the slicing of long ID
 * lists. Most field tests draw on one constant table, kDefs, and copy it into a TFieldDefsMXArray
 * when they need to change it, so an edit stays within its test. Expected positions such as
 * defs[3] follow the row order of that table, and a row appended to a copy lands at index 6. Tests
 * that build select lists call SetFieldDefsAlias first, because it turns the %0:s placeholders
 * into a real alias.
 */
#include "uClassMX.h"

#include "IniFile.h"
#include "QtTestText.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A constant table as record classes declare them: only the fields that matter.
const TFieldDefMX kDefs[] = {
    {.FieldName = "Id", .FieldType = ftAutoInc, .ExistsInDB = true, .Vlastnosti = {fdvNeexportovat, fdvNoSave}},
    {.FieldName = "Nazev", .FieldType = ftString, .Visible = true, .ExistsInDB = true, .Width = 50,
     .DisplayWidth = 200, .OrderIndex = 1010, .Requires = "Kod; Poznamka", .DefaultField = true},
    {.FieldName = "Kod", .TableName = "c", .FieldType = ftString, .Visible = true, .ExistsInDB = true},
    {.FieldName = "Celkem", .FieldType = ftCurrency, .Visible = true, .FSql = "(%0:s.Cena*%0:s.Mnozstvi)",
     .FSqlAccess = "CCur(%0:s.Cena*%0:s.Mnozstvi)"},
    {.FieldName = "Pole1", .FieldType = ftString, .Visible = true, .IsVP = true},
    {.FieldName = "_Vyber", .FieldType = ftBoolean, .JenDS = true},
};

} // namespace

TEST(FieldDefs, LookUpIgnoresCaseAndClearsWhenUnknown)
{
    // The result is the row's position in the view, and -1 for a miss; an empty view is a plain
    // miss too.
    EXPECT_EQ(IndexOfFieldDef("id", kDefs), 0);
    EXPECT_EQ(IndexOfFieldDef("NAZEV", kDefs), 1);
    EXPECT_EQ(IndexOfFieldDef("Id", TFieldDefsMXView()), -1);
    // Name and table must both match, each whatever the case. Kod carries the table "c", so "C"
    // finds it at 2 while "x" finds nothing.
    EXPECT_EQ(IndexOfFieldDefInTable("kod", "C", kDefs), 2);
    EXPECT_EQ(IndexOfFieldDefInTable("kod", "x", kDefs), -1);
    // A miss gives back a default definition instead of throwing, so a caller has to test for the
    // empty FieldName or for tfiNull.
    const TFieldDefMX unknown = FindFieldDef("Nic", kDefs);
    EXPECT_TRUE(unknown.FieldName.isEmpty());
    EXPECT_EQ(unknown.FieldItem.TypFieldItem, tfiNull);
    EXPECT_TRUE(FindFieldDef("id", kDefs).Vlastnosti.contains(fdvNoSave));
    EXPECT_FALSE(FindFieldDef("id", kDefs).Vlastnosti.contains(fdvProtokol));
}

TEST(FieldDefs, LabelsTypesAndSearchability)
{
    TFieldDefMX d;
    d.DisplayLabel = "Cena|bez DPH";
    // The bar in DisplayLabel comes out as " - " in the full label.
    EXPECT_EQ(GetFieldDefFullLabel(d), "Cena - bez DPH");
    d.FDisplayLabelSezn = "Cena";
    // Once FDisplayLabelSezn is filled it wins over DisplayLabel here.
    EXPECT_EQ(GetFieldDefLabel(d), "Cena");

    // Declared types are mapped before use: ftAutoInc counts as ftInteger and ftString as
    // ftWideString, while ftCurrency stays as it is.
    EXPECT_EQ(GetFieldDefDataType(kDefs[0]), ftInteger);
    EXPECT_EQ(GetFieldDefDataType(kDefs[1]), ftWideString);
    EXPECT_EQ(GetFieldDefDataType(kDefs[3]), ftCurrency);

    EXPECT_FALSE(CannotSearchBySql(kDefs[1])); // a column
    EXPECT_FALSE(CannotSearchBySql(kDefs[3])); // computed
    EXPECT_FALSE(CannotSearchBySql(kDefs[4])); // user-defined field
    EXPECT_TRUE(CannotSearchBySql(kDefs[5]));  // memory table only
    // The copy is the Nazev row, found searchable above, so only the flag set on the next line can
    // turn the answer round.
    TFieldDefMX blocked = kDefs[1];
    blocked.FNelzeHledatSql = true;
    EXPECT_TRUE(CannotSearchBySql(blocked));
}

TEST(FieldDefs, SqlExpressionPerDialect)
{
    const struct {
        // Index of the row in kDefs: 1 is the plain column Nazev, 3 the computed Celkem.
        int def;
        TTypDB db;
        const char *select;
        // True when the text comes from the definition's own expression, false when it is just
        // alias and column name.
        bool maSql;
    } cases[] = {
        {1, tdMSSQL, "t.Nazev", false},
        {1, tdMSJet, "t.Nazev", false},
        {3, tdMSSQL, "(t.Cena*t.Mnozstvi)", true},
        {3, tdMSJet, "CCur(t.Cena*t.Mnozstvi)", true},
    };
    for (const auto &c : cases) {
        const TFieldDefSql r = GetFieldSqlExpr(kDefs[c.def], c.db, "t");
        EXPECT_EQ(r.SqlSelect, c.select);
        EXPECT_EQ(r.MaSql, c.maSql);
    }
    // With no Access variant, the Access dialect falls back to FSql, so the CCur wrapper is
    // missing from the result.
    TFieldDefMX noAccess = kDefs[3];
    noAccess.FSqlAccess.clear();
    EXPECT_EQ(GetFieldSqlExpr(noAccess, tdMSJet, "t").SqlSelect, "(t.Cena*t.Mnozstvi)");
    // GetFieldDefSql only picks the expression for the dialect; the placeholders stay in, since it
    // gets no alias to fill them with.
    EXPECT_EQ(GetFieldDefSql(kDefs[3], tdMSJet), "CCur(%0:s.Cena*%0:s.Mnozstvi)");
    EXPECT_EQ(GetFieldDefSql(kDefs[3], tdMSSQL), "(%0:s.Cena*%0:s.Mnozstvi)");
    EXPECT_THROW(GetFieldSqlExpr(kDefs[3], tdNull, "t"), Exception);
    // The check above proves only that something of the right type is thrown. The call is repeated
    // to read the message and to rule out EErrorMX, which carries user errors such as a wrong
    // month in CheckMesicRok.
    try {
        GetFieldSqlExpr(kDefs[3], tdNull, "t");
    } catch (const EErrorMX &) {
        FAIL() << "an unexpected state is no user error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(qs("Došlo k neočekávané výjimce.")));
    }
}

TEST(FieldDefs, SetAliasFillsTablesAndFormatsExpressions)
{
    TFieldDefsMXArray defs(std::begin(kDefs), std::end(kDefs));
    defs.push_back({.FieldName = "X", .FSqlAccess = "%s.Y"}); // no FSql: FSqlAccess stays
    SetFieldDefsAlias("F", defs);
    EXPECT_EQ(defs[1].TableName, "F");
    EXPECT_EQ(defs[2].TableName, "c"); // already qualified
    // The placeholder is positional, so one alias fills both uses: "(%0:s.Cena*%0:s.Mnozstvi)"
    // with F gives "(F.Cena*F.Mnozstvi)".
    EXPECT_EQ(defs[3].FSql, "(F.Cena*F.Mnozstvi)");
    EXPECT_EQ(defs[3].FSqlAccess, "CCur(F.Cena*F.Mnozstvi)");
    EXPECT_EQ(defs[6].FSqlAccess, "%s.Y");
}

TEST(FieldDefs, AddFieldsToSelectSkipsWhatTheListHasWhateverTheCase)
{
    TFieldDefsMXArray defs(std::begin(kDefs), std::end(kDefs));
    SetFieldDefsAlias("F", defs);
    const struct {
        const char *before;
        StringArray names;
        const char *alias;
        const char *after;
    } cases[] = {
        // qualified name, bare name and "expr as name" already there
        {"f.NAZEV, kod", {"Nazev", "Kod"}, "", "f.NAZEV, kod"},
        {"F.Id, (f.cena*f.mnozstvi) AS celkem", {"Celkem"}, "", "F.Id, (f.cena*f.mnozstvi) AS celkem"},
        // a computed field goes last as "expression as name"
        {"F.Id,F.Nazev", {"Celkem"}, "", "F.Id, F.Nazev, (F.Cena*F.Mnozstvi) as Celkem"},
        // the definition's own table even with an alias; user fields from VolnePozice
        {"", {"Kod", "Pole1", "_Vyber", "Neznamy"}, "x", "c.Kod, VolnePozice.Pole1"},
        {"", {}, "", ""},
    };
    // A list that gains a field comes back joined with ", " even where the input had bare commas,
    // as "F.Id,F.Nazev" shows. The unknown Neznamy and the memory-only _Vyber are dropped without
    // an error.
    for (const auto &c : cases) {
        QString list = c.before;
        AddFieldsToSelect(c.names, defs, list, tdMSSQL, c.alias);
        EXPECT_EQ(list, c.after) << c.before;
    }
}

TEST(FieldDefs, BuildSelectListTakesStoredFieldsAndTheirRequirements)
{
    TFieldDefsMXArray defs(std::begin(kDefs), std::end(kDefs));
    defs.push_back({.FieldName = "Poznamka", .FieldType = ftMemo, .ExistsInDB = true});
    SetFieldDefsAlias("F", defs);
    // The old text must disappear: BuildSelectList replaces the list, whereas AddFieldsToSelect
    // extends it.
    QString list = "stale";
    BuildSelectList(defs, tdMSJet, list);
    // Without a name list the fields come in definition order. Celkem gets in through its
    // expression and Pole1 as a user field, though neither has ExistsInDB; _Vyber stays out.
    EXPECT_EQ(list, "F.Id, F.Nazev, c.Kod, CCur(F.Cena*F.Mnozstvi) as Celkem, VolnePozice.Pole1, F.Poznamka");
    // A name list narrows the choice. The column keeps the caller's spelling, hence F.nazev, and
    // its required fields follow in the order of Requires.
    BuildSelectList(defs, tdMSSQL, list, {"nazev"});
    EXPECT_EQ(list, "F.nazev, c.Kod, F.Poznamka"); // "Kod; Poznamka" required, one level
}

TEST(FieldDefs, AddRequiredFieldsIsOneLevelAndSkipsPresentNames)
{
    const TFieldDefMX defs[] = {{.FieldName = "A", .Requires = "b;C"},
                                {.FieldName = "B", .Requires = "D"},
                                {.FieldName = "C"}};
    // "a" asks for "b;C". C is already there as " c ", since blanks and case are ignored, so only
    // "b" is added, spelled as in Requires. The D that B asks for is not followed.
    StringArray names = {"a", " c "};
    AddRequiredFields(names, defs);
    EXPECT_EQ(names, (StringArray{"a", " c ", "b"}));
}

TEST(FieldDefs, SortNumbersUnorderedFrom901)
{
    const TFieldDefMX defs[] = {{.FieldName = "A", .OrderIndex = 1010},
                                {.FieldName = "B"},
                                {.FieldName = "C", .OrderIndex = 1020},
                                {.FieldName = "D"},
                                {.FieldName = "E", .OrderIndex = 5}};
    // Rows with OrderIndex 0 get 901, 902 and so on in input order before sorting. B and D
    // therefore land after E with 5 and before A with 1010.
    const TFieldDefsMXArray sorted = TFieldDefsMXClass::FieldDefsMXSort(defs);
    QStringList order;
    QList<int> indexes;
    for (const auto &d : sorted) {
        order << d.FieldName;
        indexes << d.OrderIndex;
    }
    EXPECT_EQ(order, (QStringList{"E", "B", "D", "A", "C"}));
    EXPECT_EQ(indexes, (QList<int>{5, 901, 902, 1010, 1020}));
    EXPECT_EQ(defs[1].OrderIndex, 0); // the input is not touched
}

TEST(FieldDefs, CopyIndexesAndRefusesDuplicates)
{
    const TFieldDefsMXArray first = {{.FieldName = "A", .Index = 7}};
    const TFieldDefMX second[] = {{.FieldName = "B"}, {.FieldName = "a"}};
    // With false as the last argument, "a" may stand beside "A".
    const TFieldDefsMXArray all = TFieldDefsMXClass::CopyFieldDefsMX(first, second, false);
    ASSERT_EQ(all.size(), 3u);
    // The row from the first array keeps its Index of 7; those from the second get their position
    // in the joined array, 1 and 2.
    EXPECT_EQ(all[0].Index, 7);
    EXPECT_EQ(all[1].Index, 1);
    EXPECT_EQ(all[2].Index, 2);
    try {
        TFieldDefsMXClass::CopyFieldDefsMX(first, second, true);
        FAIL();
    } catch (const Exception &e) {
        // With true, names are compared whatever their case, and the message ends with the
        // clashing name as the second array spells it.
        EXPECT_TRUE(e.message().endsWith("\r\nDuplicita: a"));
    }
}

TEST(FieldDefs, DeleteVisibleAndItems)
{
    TFieldDefsMXArray defs(std::begin(kDefs), std::end(kDefs));
    // Deleting moves later rows up, so Celkem goes from index 3 to 2.
    TFieldDefsMXClass::DeleteFieldDefs("KOD", defs);
    EXPECT_EQ(defs.size(), 5u);
    EXPECT_EQ(defs[2].FieldName, "Celkem");
    try {
        TFieldDefsMXClass::DeleteFieldDefs("Nic", defs);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), qs("Nenalezena položka \"Nic\" ve funkci DeleteFieldDefs "));
    }

    // An unknown name is passed over here, while DeleteFieldDefs throws for one.
    TFieldDefsMXClass::VisibleFieldDefs({"id", "nic"}, defs, true);
    EXPECT_TRUE(defs[0].Visible);
    EXPECT_EQ(GetVisibleFieldNames(defs), (StringArray{"Id", "Nazev", "Celkem", "Pole1"}));
    EXPECT_EQ(GetDefaultFieldNames(defs), StringArray{"Nazev"});

    // Keys run from 1 to 3 but there are four texts: the empty text in front gets an empty key, so
    // keys and texts stay paired.
    SetFieldDefValueList(1, 3, {"", "jedna", "dva", "tři"}, defs[1]);
    EXPECT_EQ(defs[1].KeyItems, (StringArray{"", "1", "2", "3"}));
    EXPECT_EQ(defs[1].FieldItem.TypFieldItem, tfiItem);
    // Only definitions that have items are returned, which leaves Nazev alone.
    const TFieldDefsMXArray withItems = TFieldDefsMXClass::FieldDefsItem(defs);
    ASSERT_EQ(withItems.size(), 1u);
    EXPECT_EQ(withItems[0].FieldName, "Nazev");
}

TEST(Obdobi, IniRoundTripAndMissingKeys)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("obdobi.ini");
    TObdobi p{EncodeDateTime(2013, 3, 7, 13, 5, 0, 0), EncodeDate(2013, 3, 31), toCtvrtleti};
    WriteObdobiIni(p, ini, "Sezn");
    // The text holds day, month, year, then minutes before hours: 7 March 2013 13:05 gives 07 03
    // 2013 05 13. Reader and writer must agree on this order.
    EXPECT_EQ(IniFile(ini).ReadString("Sezn", "OddObdobi", ""), "070320130513");

    TObdobi back;
    ASSERT_TRUE(ReadObdobiIni(back, ini, "Sezn"));
    EXPECT_DOUBLE_EQ(back.Odd, p.Odd);
    EXPECT_DOUBLE_EQ(back.Dod, p.Dod);
    EXPECT_EQ(back.Typ, toCtvrtleti);

    TObdobi untouched{1, 2, toRok};
    // A section that is not there returns false and leaves the caller's period as it was.
    EXPECT_FALSE(ReadObdobiIni(untouched, ini, "Jina"));
    EXPECT_DOUBLE_EQ(untouched.Odd, 1);
    EXPECT_EQ(untouched.Typ, toRok);

    // 30 December 1899 is day zero of the date type, so a stored zero start counts as no period.
    IniFile(ini).WriteString("Zero", "OddObdobi", "301218990000");
    EXPECT_FALSE(ReadObdobiIni(untouched, ini, "Zero"));

    IniFile(ini).WriteString("BezTypu", "OddObdobi", "010120130000");
    // A fixed clock makes the default for the end date predictable.
    SetNowProvider([] { return EncodeDateTime(2013, 5, 6, 10, 0, 0, 0); });
    ASSERT_TRUE(ReadObdobiIni(back, ini, "BezTypu"));
    // An empty provider ends the use of the fixed clock, which would otherwise outlast this test.
    SetNowProvider({});
    // Without a stored type the period is monthly, and the end is the current day with its time
    // cut off: 10:00 on 6 May becomes midnight.
    EXPECT_EQ(back.Typ, toMesic);
    EXPECT_DOUBLE_EQ(back.Dod, EncodeDate(2013, 5, 6)); // today by default
}

TEST(MesicRok, CheckPreviousAndDate)
{
    const struct {
        uint16_t mesic, rok;
        bool ok;
    } cases[] = {{1, 2013, true}, {12, 1950, true}, {13, 2013, false}, {0, 2013, false},
                 {6, 2050, true}, {6, 2051, false}, {6, 1949, false}};
    // With false the answer is returned instead of thrown. Months 1 to 12 and years 1950 to 2050
    // pass, limits included.
    for (const auto &c : cases) EXPECT_EQ(CheckMesicRok({c.mesic, c.rok}, false), c.ok) << c.mesic << "/" << c.rok;
    try {
        CheckMesicRok({0, 1000}, true); // the month is checked first
        FAIL();
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), qs("Chybně zadaný měsíc"));
        EXPECT_EQ(e.Ikona(), 48);
    }
    EXPECT_THROW(CheckMesicRok({5, 2051}, true), EErrorMX);

    // January steps back to December of the year before; in other months only the month changes.
    const TMesicRok prev = PrevMesicRok({1, 2013});
    EXPECT_EQ(prev.Mesic, 12);
    EXPECT_EQ(prev.Rok, 2012);
    EXPECT_EQ(PrevMesicRok({7, 2013}).Mesic, 6);
    EXPECT_DOUBLE_EQ(MesicRokToDate({2, 2012}), EncodeDate(2012, 2, 1));
}

TEST(IntegerArrayIterator, SlicesUntilEmpty)
{
    IntegerArray ids;
    for (int i = 0; i < 25000; ++i) ids << i;
    TIntegerArrayIterator it(ids, 10000);
    EXPECT_EQ(it.Count(), 25000);
    QList<qsizetype> sizes;
    // An empty slice is the end signal, so 25000 IDs in steps of 10000 give 10000, 10000 and 5000.
    // Further calls keep returning an empty slice.
    for (IntegerArray slice = it.GetNext(); !slice.isEmpty(); slice = it.GetNext()) sizes << slice.size();
    EXPECT_EQ(sizes, (QList<qsizetype>{10000, 10000, 5000}));
    EXPECT_TRUE(it.GetNext().isEmpty());
}
