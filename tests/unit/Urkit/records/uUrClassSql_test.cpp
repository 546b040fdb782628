/*
 * Checks the SQL text that record classes build and how records take values from query results.
 * The first tests compare WHERE, SELECT, FROM and ORDER BY texts without running them. The loading
 * tests put a scripted runner in place: it logs each query text and answers with an in-memory
 * dataset, from which the record fills its values and old values. Descriptors are singletons, so a
 * switch set on one has to be put back before the test ends, and user field definitions apply only
 * while their scope object lives.
 */
#include "UrTestClasses.h"
#include "uRelace.h"
#include "uZaznamList.h"

using namespace urtest;

namespace {
const TZaznamClass &VyrobnaTrida = TVyrobnaClass::Instance();
const TZaznamClass &Cis = TCisTestClass::Instance();

// A table of type 8 without a type column, with user fields.
class TVPClassTest : public TZaznamClassOf<TVPClassTest, TVyrobnaClass, TVyrobna> {
public:
    QString ClassName() const override { return QStringLiteral("TVPClassTest"); }
    int GetTypTab() const override { return 8; }
    // Turning user fields on is what adds the VolnePozice join and the second SELECT; the parent
    // TVyrobna builds neither.
    bool GetMaVP() const override { return true; }
};

// A numbered document on table Fak.
class TDokladSqlClass : public TZaznamClassOf<TDokladSqlClass, TZaznamClass, TVyrobna> {
public:
    // These two switches are plain members of a shared singleton. Tests change them to reach the
    // different ways of sorting by number and must restore false and true afterwards.
    bool fix = false;
    bool series = true;
    QString ClassName() const override { return QStringLiteral("TDoklad"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 6; }
    QString GetTableName() const override { return QStringLiteral("Fak"); }
    QString GetFieldNumber(bool) const override { return QStringLiteral("Cislo"); }
    bool CislujeZCiselnychRad() const override { return series; }
    bool MaKodVarKodFix() const override { return fix; }
};

struct SqlVPDefs : IUrVPDefinitions {
    bool Loaded() const override { return true; }
    // Knows two names and leaves info untouched for others, so an unknown user field is reported
    // by the return value alone.
    bool FindField(const TTypTabAg &, const QString &name, TUrVPFieldInfo &info) const override
    {
        if (name != QLatin1String("Pole2") && name != QLatin1String("Pole31")) return false;
        info.Nazev = name;
        return true;
    }
    QString SelectSQL(const TTypTabAg &) const override { return QStringLiteral("Pole2,Pole31"); }
};

// Builds one column of each kind that ORDER BY treats differently: plain, computed by SQL, without
// any SQL, and stored in another table. The presence of CisloFix decides whether numbers can be
// sorted by length or by their split parts.
TFieldDefsMXArray dokladDefs(bool withFix)
{
    TFieldDefsMXArray defs;
    defs.push_back(def("Cislo", ftWideString, 0, 20));
    if (withFix) defs.push_back(def("CisloFix", ftWideString, 1, 20));
    TFieldDefMX datum = def("Datum", ftDateTime, 2);
    defs.push_back(datum);
    TFieldDefMX vyraz = def("Rok", ftInteger, 3, 0, false);
    // The %s takes the table name, so this becomes Year(Fak.Datum). Access gets its own expression
    // because the two dialects take the year differently.
    vyraz.FSql = QStringLiteral("Year(%s.Datum)");
    vyraz.FSqlAccess = QStringLiteral("DatePart('yyyy', %s.Datum)");
    defs.push_back(vyraz);
    defs.push_back(def("Jinde", ftInteger, 4, 0, false)); // no SQL for it
    TFieldDefMX vp = def("Pole2", ftWideString, 5);
    vp.IsVP = true;
    // The column is not in Fak itself; with TableName set, sorting has to qualify it as
    // VolnePozice.Pole2.
    vp.ExistsInDB = false;
    vp.TableName = QStringLiteral("VolnePozice");
    defs.push_back(vp);
    return defs;
}
} // namespace

TEST(ZaznamSql, WhereConditions)
{
    // The argument says whether deleted rows are included: false adds the Del condition. TVyrobna
    // has neither a type nor a deletion condition, so its text is empty.
    EXPECT_EQ(Cis.GetWhereSQL(false), QStringLiteral("(T.TypAg = 7) AND (T.Del = 0)"));
    EXPECT_EQ(Cis.GetWhereSQL(true), QStringLiteral("(T.TypAg = 7)"));
    EXPECT_EQ(VyrobnaTrida.GetWhereSQL(false), QString());
    EXPECT_EQ(Cis.GetWhereSQL(5, QString(), false), QStringLiteral("T.Id = 5"));
    // Id -1 means that the condition text selects the rows. The last argument adds the type
    // condition, and both parts are put in parentheses so that an OR inside the caller's text
    // can't escape the type limit.
    EXPECT_EQ(Cis.GetWhereSQL(-1, QStringLiteral("Kod='A'"), true), QStringLiteral("(T.TypAg = 7) AND (Kod='A')"));
    EXPECT_EQ(VyrobnaTrida.GetWhereSQL(-1, QStringLiteral("Kod='A'"), true), QStringLiteral("Kod='A'"));
    // With id 0 and no condition text there is nothing to select by, so an assertion stops it
    // instead of returning a condition that fits too many rows.
    EXPECT_THROW(Cis.GetWhereSQL(0, QString(), true), EAssertionFailed);
    IntegerArray ids;
    // One id more than a single IN list takes: 1 to 200 fill the first list and 201 goes to a
    // second one joined by OR. The outer parentheses keep that OR together when further conditions
    // follow.
    for (int i = 1; i <= 201; ++i) ids << i;
    const QString in = Cis.GetWhereSQL(ids, QString(), false);
    EXPECT_TRUE(in.startsWith(QStringLiteral("( T.Id IN (1, 2,"))) << in.toStdString();
    EXPECT_TRUE(in.endsWith(QStringLiteral("200) OR T.Id IN (201))"))) << in.toStdString();
    // This text begins with AND because it is meant to be appended to an existing condition, and
    // the column is left unqualified.
    EXPECT_EQ(Cis.GetTypeWhereSQL(true), QStringLiteral(" AND (TypAg = 7)"));
    EXPECT_EQ(VyrobnaTrida.GetTypeWhereSQL(true), QString());
    // An empty id list means no limit by record, so just the table type remains.
    EXPECT_EQ(TVPClassTest::Instance().GetWhereVP({}), QStringLiteral(" WHERE TypTab = 8"));
    EXPECT_EQ(Cis.GetWhereVP({1, 2}), QStringLiteral(" WHERE TypTab = 1 AND (( IdRec IN (1, 2))) ")
                                          + QStringLiteral(" AND TypAg = 7"));
}

TEST(ZaznamSql, SelectAndFromTexts)
{
    EXPECT_EQ(VyrobnaTrida.GetLoadSQL(5, QString(), QString()),
              QStringLiteral("SELECT Vyrobna.Id AS Id, Vyrobna.* FROM Vyrobna WHERE Vyrobna.Id = 5"));
    // With a column list given, the key is still put in front of it, so the loaded record can
    // always learn its id.
    EXPECT_EQ(Cis.GetLoadSQL(-1, QStringLiteral("Kod='A'"), QStringLiteral("Kod, Nazev")),
              QStringLiteral("SELECT T.id, Kod, Nazev FROM T WHERE (T.TypAg = 7) AND (Kod='A')"));
    // The join also compares TypTab, because VolnePozice holds rows of several tables whose ids
    // may coincide. A left join keeps plants that have no user field row.
    EXPECT_EQ(TVPClassTest::Instance().GetFromSQL(true, false),
              QStringLiteral("Vyrobna left join VolnePozice on ((VolnePozice.IdRec=Vyrobna.id) and "
                             "(VolnePozice.TypTab=8)) "));
    EXPECT_EQ(VyrobnaTrida.GetFromSQL(true, false), QStringLiteral("Vyrobna"));

    SqlVPDefs vp;
    // Held in an optional so that the definitions can be withdrawn in mid-test; the last check
    // needs them gone.
    std::optional<ScopedVPDefinitions> scoped(std::in_place, &vp);
    QString sel, selVP;
    TVPClassTest::Instance().GetSelectSQL(nullptr, sel, selVP);
    scoped.reset();
    EXPECT_EQ(sel, QStringLiteral("id, Kod, Nazev, Pozn, Vykon, Aktivni, Cena, Datum, PoznamkaVolna"));
    EXPECT_EQ(selVP, QStringLiteral("Id, IdRec, TypTab, TypAg, Pole2, Pole31"));
    // Without loaded definitions the user columns are unknown, so the same call that worked above
    // now fails an assertion.
    EXPECT_THROW(TVPClassTest::Instance().GetSelectSQL(nullptr, sel, selVP), EAssertionFailed);
}

namespace {
class TMasterTyped : public TZaznamClassOf<TMasterTyped, TCisTestClass, TCisTest> {
public:
    // Inherits TypAg 7 from TCisTest, which is the value its detail is filtered by.
    QString ClassName() const override { return QStringLiteral("TMasterTyped"); }
};
class TDetailOfTyped : public TZaznamClassOf<TDetailOfTyped, TFakturaClass, TFaktura> {
public:
    QString ClassName() const override { return QStringLiteral("TDetailOfTyped"); }
    const TZaznamClass *GetMasterClass() const override { return &TMasterTyped::Instance(); }
};
class TDetailOfPlain : public TZaznamClassOf<TDetailOfPlain, TFakturaClass, TFaktura> {
public:
    QString ClassName() const override { return QStringLiteral("TDetailOfPlain"); }
    const TZaznamClass *GetMasterClass() const override { return &TVyrobnaClass::Instance(); }
    // Names the column that holds the master's id, which turns master 3 into Fak.IdVyrobny=3.
    QString GetFieldIdMaster() const override { return QStringLiteral("IdVyrobny"); }
};
} // namespace

TEST(ZaznamSql, DetailConditions)
{
    // Both details derive from TFaktura, so the type condition here comes from the master's TypAg,
    // not from the detail's own class. No link column is named, and the master's id does not
    // appear.
    EXPECT_EQ(TDetailOfTyped::Instance().GetWhereSQLDetail(3), QStringLiteral("(Fak.TypAg = 7)"));
    EXPECT_EQ(TDetailOfPlain::Instance().GetWhereSQLDetail(3), QStringLiteral("Fak.IdVyrobny=3"));
    try {
        // TVyrobna has no master, so a detail condition makes no sense and the assertion names the
        // class.
        VyrobnaTrida.GetWhereSQLDetail(3);
        FAIL();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Není přiřazen MasterClass na třídě: TVyrobna")));
    }
}

TEST(ZaznamSql, OrderByOfNumberedDocuments)
{
    // Instance returns a const reference; the cast is needed to set the switches, and they stay
    // set for later tests unless restored.
    TDokladSqlClass &doc = const_cast<TDokladSqlClass &>(TDokladSqlClass::Instance());
    MemTable withKodVar, plain;
    withKodVar.AddField(QStringLiteral("Cislo"), ftWideString, 20);
    withKodVar.AddField(QStringLiteral("KodVar"), ftInteger);
    plain.AddField(QStringLiteral("Cislo"), ftWideString, 20);
    // Numbers are texts, so F10 would sort before F9; ordering by length first puts F9 ahead. That
    // needs CisloFix among the definitions and is dropped for the classic order. Without SQL the
    // order is for a memory table, and it is given only if the table has the extra column KodVar,
    // otherwise the text is empty.
    struct Case {
        bool sql, fix, withFixDef, klasicke;
        const DataSet *mt;
        QString expected;
    } cases[] = {
        {true, false, true, false, nullptr, "Len(Fak.Cislo), Fak.Cislo"},
        {true, true, true, false, nullptr, "Fak.CisloFix, Fak.CisloVar"},
        {true, false, false, false, nullptr, "Fak.Cislo"},
        {true, false, true, true, nullptr, "Fak.Cislo"},
        {false, false, true, false, &plain, ""},
        {false, false, true, false, &withKodVar, "KodVar, Cislo"},
        {false, true, true, false, &plain, ""}, // the table lacks the split columns
    };
    for (const Case &c : cases) {
        doc.fix = c.fix;
        // GetOrderBy writes into both arrays, so each case needs fresh ones.
        StringArray names;
        BooleanArray desc;
        EXPECT_EQ(doc.GetOrderBy(names, desc, tdMSJet, c.mt, dokladDefs(c.withFixDef), c.sql, c.klasicke, QString()),
                  c.expected)
            << c.sql << c.fix << c.withFixDef << c.klasicke;
    }
    // Puts the shared descriptor back to its default for the tests that follow.
    doc.fix = false;
}

TEST(ZaznamSql, OrderByPerDialectDropsWhatCannotBeSorted)
{
    TDokladSqlClass &doc = const_cast<TDokladSqlClass &>(TDokladSqlClass::Instance());
    // With series off, the number is sorted as a plain column, which keeps the expected texts
    // about the other columns.
    doc.series = false;
    struct Case {
        TTypDB typDB;
        QString expected;
    } cases[] = {
        {tdMSJet, "DatePart('yyyy', Fak.Datum) desc, Fak.Datum, VolnePozice.Pole2, Fak.Cislo"},
        {tdMSSQL, "Year(Fak.Datum) desc, Fak.Datum, VolnePozice.Pole2, Fak.Cislo"},
    };
    for (const Case &c : cases) {
        // Traced through: Rok becomes the dialect's expression, Jinde has no SQL, Nic is not
        // defined, the second Datum repeats the first, and Cislo is added at the end as the final
        // key. Six names in, four out.
        StringArray names{"Rok", "Datum", "Jinde", "Nic", "Pole2", "Datum"};
        BooleanArray desc{true, false, false, false, false, false};
        EXPECT_EQ(doc.GetOrderBy(names, desc, c.typDB, nullptr, dokladDefs(false), true, false, QString()), c.expected);
        EXPECT_EQ(names, (StringArray{"Rok", "Datum", "Pole2", "Cislo"}));
        // The two arrays are read by the same index, so a dropped name must take its direction
        // with it.
        EXPECT_EQ(desc.size(), names.size());
    }
    // A table that is not in the FROM text cannot sort.
    StringArray names{"Pole2", "Datum"};
    BooleanArray desc{false, true};
    // VolnePozice is missing from the given FROM text, so Pole2 goes. Datum moves to index 0 and
    // still sorts descending, which shows that its flag moved along.
    EXPECT_EQ(doc.GetOrderBy(names, desc, tdMSJet, nullptr, dokladDefs(false), true, false, QStringLiteral("Fak")),
              QStringLiteral("Fak.Datum desc, Fak.Cislo"));
    doc.series = true;
}

// --- Loading, through a scripted query runner ---

namespace {
// One plant row as a query would return it. Aktivni is left Null so that tests can tell a kept
// Null from one turned into False.
std::unique_ptr<DataSet> vyrobnaRow(int id, const QString &kod)
{
    return table({"Id", "Kod", "Nazev", "Vykon", "Aktivni"}, {ftInteger, ftWideString, ftWideString, ftInteger, ftBoolean},
                 {{id, kod, "Mlýn", 120, Variant::null()}});
}
} // namespace

TEST(ZaznamLoad, ByIdFillsValuesAndOldValues)
{
    ScriptedSql sql;
    // The same row is returned whatever the query, so the SQL text has to be checked separately
    // through the logged queries.
    sql.answer = [](const QString &) { return vyrobnaRow(5, QStringLiteral("M1")); };
    auto z = VyrobnaTrida.Create(TPripojeni());
    z->Load(5);
    EXPECT_EQ(sql.queries, QStringList{"SELECT Vyrobna.Id AS Id, Vyrobna.* FROM Vyrobna WHERE Vyrobna.Id = 5"});
    EXPECT_EQ(z->Id(), 5);
    EXPECT_EQ(z->GetStringValue(TVyrobna::iNazev), QStringLiteral("Mlýn"));
    // Loading fills the old values too; they equal the current ones, which is why the record
    // counts as unchanged.
    EXPECT_EQ(z->GetOldFieldValue(QStringLiteral("Vykon")), Variant(120));
    // A record that is not bound to a dataset keeps the Null of a Boolean; a bound one turns it
    // into False.
    EXPECT_TRUE(z->GetVariantValue(TVyrobna::iAktivni).isNull());
    EXPECT_FALSE(z->GetDataChanged());
    EXPECT_FALSE(z->DataSaved());
    EXPECT_EQ(static_cast<TVyrobna &>(*z).loads, 1);
}

TEST(ZaznamLoad, MissingRowRaisesAndKeepsValues)
{
    ScriptedSql sql;
    // No answer is scripted, so the query finds nothing. Load by id treats that as an error, and
    // must raise before it touches the values already in the record.
    auto z = VyrobnaTrida.Create(TPripojeni());
    z->SetStringValue(TVyrobna::iKod, QStringLiteral("keep"));
    try {
        z->Load(5);
        FAIL();
    } catch (const EUrErrorZaznamNenalezen &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Záznam nebyl nalezen, pravděpodobně již neexistuje."));
        EXPECT_EQ(e.Ikona(), MB_ICONWARNING);
    }
    EXPECT_EQ(z->GetStringValue(TVyrobna::iKod), QStringLiteral("keep"));
}

TEST(ZaznamLoad, ByNumberQuotesItAndReportsWhetherFound)
{
    ScriptedSql sql;
    auto z = VyrobnaTrida.Create(TPripojeni());
    // Loading by number returns false when nothing is found, unlike loading by id, which raises.
    // The apostrophe is doubled so that it can't end the SQL literal.
    EXPECT_FALSE(z->Load(QStringLiteral("O'Neil")));
    EXPECT_EQ(sql.queries, QStringList{"SELECT Vyrobna.Id AS Id, Vyrobna.* FROM Vyrobna WHERE Kod='O''Neil'"});
    // The number searched for is not left behind in the record after a miss.
    EXPECT_TRUE(z->GetVariantValue(TVyrobna::iKod).isNull());
    sql.answer = [](const QString &) { return vyrobnaRow(9, QStringLiteral("X")); };
    EXPECT_TRUE(z->Load(QStringLiteral("X")));
}

TEST(ZaznamLoad, IntoTheBoundRowAndItsUserFields)
{
    SqlVPDefs vp;
    std::optional<ScopedVPDefinitions> scoped(std::in_place, &vp);
    ScriptedSql sql;
    sql.answer = [](const QString &text) -> std::unique_ptr<DataSet> {
        // A load with user fields runs two queries, one for the row and one for VolnePozice; the
        // table name in the text tells them apart.
        if (text.contains(QStringLiteral("VolnePozice")))
            return table({"Pole2", "Pole31"}, {ftWideString, ftBoolean}, {{"dodavatel", Variant::null()}});
        return vyrobnaRow(5, QStringLiteral("M1"));
    };
    // The row the record is bound to starts out empty except for its bookmark, so each value
    // checked later must have come from the load.
    auto t = table({"_TqrBookmark", "Id", "Kod", "Nazev", "Vykon", "Aktivni", "Pole2", "Pole31"},
                   {ftInteger, ftInteger, ftWideString, ftWideString, ftInteger, ftBoolean, ftWideString, ftBoolean},
                   {{1, Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null(),
                     Variant::null(), Variant::null()}});
    TZaznamList list;
    TZaznamBase *z = TVPClassTest::Instance().Create(&list, TPripojeni(), t.get());
    z->Load(5);
    // The definitions are needed during Load only; the values are then read from the dataset and
    // the record.
    scoped.reset();
    ASSERT_EQ(sql.queries.size(), 2);
    EXPECT_EQ(sql.queries[1],
              QStringLiteral("SELECT Pole2,Pole31 FROM VolnePozice WHERE TypTab = 8 AND IdRec = 5 and TypAg = 0"));
    // Load has posted the row, so the caller does not find it still in edit state.
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("M1"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Pole2"))->AsString(), QStringLiteral("dodavatel"));
    EXPECT_FALSE(t->FieldByName(QStringLiteral("Pole31"))->IsNull()); // Null Booleans become False
    EXPECT_EQ(z->GetOldFieldValue(QStringLiteral("Pole2")), Variant("dodavatel"));
    // Comes from the _TqrBookmark column and lets the record find its row again.
    EXPECT_EQ(z->BookmarkValue(), 1);
    EXPECT_FALSE(z->FieldChanged(QStringLiteral("Kod")));
}

TEST(ZaznamLoad, FromDataSetRows)
{
    auto row = table({"Id", "KodPuvodni", "Nazev"}, {ftInteger, ftWideString, ftWideString}, {{7, "K7", "Sedm"}});
    auto z = VyrobnaTrida.Create(TPripojeni());
    // The mapping reads source=target: the value of KodPuvodni goes to Kod. With false the old
    // values are not filled, so the record counts as changed until LoadOldDataFromDataSet supplies
    // them.
    z->LoadFromDataSet(row.get(), false, StringArray{"KodPuvodni=Kod"});
    EXPECT_EQ(z->GetStringValue(TVyrobna::iKod), QStringLiteral("K7"));
    EXPECT_TRUE(z->GetOldFieldValue(QStringLiteral("Kod")).isNull());
    EXPECT_TRUE(z->GetDataChanged());
    z->LoadOldDataFromDataSet(*row, StringArray{"KodPuvodni=Kod"});
    EXPECT_FALSE(z->GetDataChanged());
    try {
        // A null dataset stands for the record's own dataset. This record has none and holds its
        // values internally, so there is nothing to load from.
        z->LoadFromDataSet(nullptr, true);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Toto nelze činit s interními hodnotami!"));
    }
    TZaznamList list;
    TZaznamBase *bound = VyrobnaTrida.Create(&list, TPripojeni(), row.get());
    try {
        // For a bound record the same null gives a different error, since here a dataset exists
        // but none was passed in.
        bound->LoadFromDataSet(nullptr, false);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Není zadán dataset!"));
    }
    auto target = table({"Id", "Kod"}, {ftInteger, ftWideString}, {{0, ""}});
    // Writes into the current row and leaves posting to the caller.
    z->SaveToDataSet(target.get());
    target->Post();
    EXPECT_EQ(target->FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("K7"));
}

TEST(ZaznamLoad, QueriesOverTheClassRows)
{
    ScriptedSql sql;
    // Two rows for each query show that CisloToId returns the first id, while the list functions
    // return both.
    sql.answer = [](const QString &) { return table({"Id"}, {ftInteger}, {{3}, {4}}); };
    EXPECT_EQ(Cis.GetPoleId(QStringLiteral("Kod > 'A'"), TPripojeni()), (IntegerArray{3, 4}));
    EXPECT_EQ(Cis.StringUdajeToIntegerUdaje({"a", "b'c"}, QStringLiteral("Kod"), QStringLiteral("Id"), TPripojeni()),
              (IntegerArray{3, 4}));
    EXPECT_EQ(VyrobnaTrida.CisloToId(QStringLiteral("x"), TPripojeni()), 3);
    EXPECT_EQ(sql.queries, (QStringList{"SELECT Id FROM T WHERE Kod > 'A' AND (TypAg = 7)",
                                        "SELECT Id FROM T WHERE ( Kod IN ('a', 'b''c'))  AND TypAg = 7",
                                        "SELECT Id FROM Vyrobna WHERE ( Kod IN ('x')) "}));
    // An empty list of numbers gives an empty list of ids instead of an invalid empty IN list.
    EXPECT_TRUE(VyrobnaTrida.CislaToId({}, TPripojeni()).isEmpty());
    EXPECT_THROW(Cis.CisloToId(QStringLiteral("x"), TPripojeni()), Exception); // no number field

    UrFramework fw;
    MemTable mt;
    mt.AddField(QStringLiteral("Id"), ftInteger);
    Cis.SetMemoryTable(&mt, nullptr, false);
    EXPECT_EQ(Cis.GetRecordCount(), 0); // opened when closed
    EXPECT_TRUE(mt.Active());
}
