// Code-list records: the columns of "Cis", the kind from the memory table,
// defaults and the user stamp, validation, the class-level lookups by code,
// codes of trees, and the settings kept in "Data".

#include "CisRadaFixture.h"
#include "StrUtilsMX.h"
#include "TempProgramLog.h"
#include "uUrServiceWrapper.h"

using namespace cisrada;

namespace {
// A kind that keeps its settings in "Data" as name=value lines.
class TCisPokusClass : public TZaznamClassOf<TCisPokusClass, TCisZaznamClass, TCisZaznam> {
public:
    // The class name is checked further down: it appears in the error for an unassigned memory
    // table and as the table name in the validation messages.
    QString ClassName() const override { return QStringLiteral("TCisPokus"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
    // Splits on CRLF and drops empty lines, then hands each value on as text. Nothing is converted
    // or checked here, so "Barva=abc" passes through as the pair Barva and "abc", and it shows as
    // bad only when it meets the integer column.
    NVVArray DataToNVV(const QString &text) const override
    {
        NVVArray pairs;
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const TNV nv = SplitNameValue(line);
            pairs << TNVV{nv.Name, Variant(nv.Value)};
        }
        return pairs;
    }
};
// Shares application and table type with TCisPokus, so just the kind from its memory table tells
// the two apart. It leaves DataToNVV as inherited and asks for the extra column Upzn.
class TCisJinyClass : public TZaznamClassOf<TCisJinyClass, TCisZaznamClass, TCisZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TCisJiny"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
    bool GetMaUpzn() const override { return true; }
};
// A kind without a memory table that knows its kind itself.
class TCisBezTabulkyClass : public TZaznamClassOf<TCisBezTabulkyClass, TCisZaznamClass, TCisZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TCisBezTabulky"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
    // The same kind as the pokus table yields, so this class finds the rows of kind 5 without a
    // memory table and can compete with TCisPokus in the lookup by table identity.
    int GetTyp() const override { return 5; }
};

// Builds on the series fixture and gives each of the two test kinds its own memory table. Rows go
// into "Cis" through addRow, and records come from zaznam.
struct CisZaznamDb : CisRadaDb {
    MemTable pokus, jiny;
    // A shared instance, not a copy: a memory table set or removed here changes the class for
    // every user of it. The constructor therefore binds the tables again for each test.
    const TCisPokusClass &cls = TCisPokusClass::Instance();

    CisZaznamDb()
    {
        RegisterUrClass(cls);
        RegisterUrClass(TCisJinyClass::Instance());
        // The order of the fields matters, because addRow fills the table by position.
        for (MemTable *t : {&pokus, &jiny}) {
            t->AddField(qs("Id"), ftInteger);
            t->AddField(qs("Kod"), ftWideString, 15);
            t->AddField(qs("TypAg"), ftInteger);
            t->AddField(qs("Nazev"), ftWideString, 50);
            t->AddField(qs("IdMaster"), ftInteger);
        }
        // The tag carries the kind: 6005 gives kind 5 and 2007 gives kind 7.
        pokus.SetTag(6005);
        jiny.SetTag(2007);
        pokus.CreateDataSet();
        jiny.CreateDataSet();
        cls.SetMemoryTable(&pokus, nullptr, false);
        TCisJinyClass::Instance().SetMemoryTable(&jiny, nullptr, false);
    }
    // A row of kind typAg; its id.
    int addRow(const char *kod, const char *nazev, int typAg, int idMaster = 0)
    {
        // Both texts go through QuotedStr, so a code or name with an apostrophe still makes a
        // valid statement.
        exec(Format("INSERT INTO Cis (Kod, TypAg, Nazev, IdMaster) VALUES (%s, %d, %s, %d)",
                    {QuotedStr(qs(kod)), typAg, QuotedStr(qs(nazev)), idMaster}));
        // Must directly follow the insert on the same connection, since @@IDENTITY returns the
        // last identity value generated in the session.
        const int id = value(qs("SELECT @@IDENTITY")).toInt();
        // Rows of kind 5 are mirrored in pokus, so a lookup may answer from memory. Rows of other
        // kinds exist in the database alone, and the mirror gets no IdMaster.
        if (typAg == 5) pokus.AppendRecord({Variant(id), Variant(qs(kod)), Variant(5), Variant(qs(nazev))});
        return id;
    }
    // Create returns an owning pointer to a more general type. Release hands the record over to
    // the new pointer, so it has one owner throughout. The cast holds because the classes passed
    // here create TCisZaznam records.
    std::unique_ptr<TCisZaznam> zaznam(const TZaznamClass &c = TCisPokusClass::Instance())
    {
        return std::unique_ptr<TCisZaznam>(static_cast<TCisZaznam *>(c.Create(pripojeni).release()));
    }
};
} // namespace

TEST_F(CisZaznamDb, ColumnsOfTheCodeListTable)
{
    const StringArray sloupce{"Id",    "Kod",   "TypAg",    "KodUziv",  "Nazev", "Pozn",
                              "PoznText", "Data", "Data1", "DataBool", "IdMaster", "EditMode"};
    EXPECT_EQ(cls.GetFieldNames(nullptr, true), sloupce);
    // The extra name at the end comes from GetMaUpzn returning true.
    EXPECT_EQ(TCisJinyClass::Instance().GetFieldNames(nullptr, true), sloupce + StringArray{"Upzn"});

    const TFieldDefsMXArray defs = cls.GetFieldDefsMX();
    // An assertion that stops the test, because the checks below index the array by column
    // constants and would read past the end of a shorter one.
    ASSERT_EQ(defs.size(), size_t(58));
    const struct {
        int index;
        const char *name, *label;
        int width, displayWidth;
        bool visible, defaultField;
    } cases[] = {
        {TCisZaznam::iKod, "Kod", "Kód", 15, 40, true, true},
        {TCisZaznam::iKodUziv, "KodUziv", "", 15, 80, false, false},
        {TCisZaznam::iNazev, "Nazev", "Název", 50, 100, true, true},
        {TCisZaznam::iPozn, "Pozn", "Poznámka", 100, 100, true, true},
        {TCisZaznam::iPoznText, "PoznText", "Textová poznámka", 0, 0, true, false},
    };
    for (const auto &c : cases) {
        const TFieldDefMX &d = defs[size_t(c.index)];
        EXPECT_EQ(d.FieldName, qs(c.name));
        EXPECT_EQ(d.DisplayLabel, qs(c.label)) << c.name;
        EXPECT_EQ(d.Width, c.width) << c.name;
        EXPECT_EQ(d.DisplayWidth, c.displayWidth) << c.name;
        EXPECT_EQ(d.Visible, c.visible) << c.name;
        EXPECT_EQ(d.DefaultField, c.defaultField) << c.name;
    }
    EXPECT_TRUE(defs[TCisZaznam::iKod].PovolitNull);
    EXPECT_EQ(defs[TCisZaznam::iDataBool].ZapisLog, zlNazev);
    EXPECT_TRUE(defs[TCisZaznam::iDel].Vlastnosti.contains(fdvNoSave));
    EXPECT_EQ(defs[TCisZaznam::iData1].ZapisLog, zlData);

    // A series adds its settings as memory columns; its counters stay out of the change log.
    const TFieldDefsMXArray rada = rady.GetFieldDefsMX();
    // Five definitions more than the plain code list has, yet GetFieldNames below returns the same
    // names as for cls: the added memory columns are not among them.
    ASSERT_EQ(rada.size(), size_t(63));
    EXPECT_EQ(rada[TCisZaznam::iData1].ZapisLog, zlNull);
    EXPECT_EQ(rady.GetFieldNames(nullptr, true), sloupce);
    EXPECT_EQ(rada[TCisRada::iMaska].FieldName, qs("_Maska"));
    EXPECT_EQ(rada[TCisRada::iNazevPole].DisplayLabel, qs("Datumové pole"));
    EXPECT_EQ(EditModeNazev[emDenyDelete], qs("Záznam nelze smazat"));
}

TEST_F(CisZaznamDb, KindComesFromTheMemoryTablesTag)
{
    EXPECT_EQ(cls.GetTyp(), 5);
    EXPECT_EQ(TCisJinyClass::Instance().GetTypAg(), 7);
    EXPECT_EQ(cls.GetWhereSQL(false), qs("(Cis.TypAg = 5)"));
    // With the table gone there is no tag to read the kind from, so GetTyp has to throw. The
    // handler for EErrorMX stands first, so an error of that type fails the test instead of
    // reaching the comparison of the text.
    cls.UnRegisterMemoryTable();
    try {
        cls.GetTyp();
        ADD_FAILURE();
    } catch (const EErrorMX &) {
        ADD_FAILURE() << "a programming error, not a message";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), qs("Není přiřazen MemoryTable!\r\nClassName: TCisPokus"));
    }
}

TEST_F(CisZaznamDb, NewRowsTakeTheKindAndTheUserWhoSavesStampsIt)
{
    TUloziste uloziste;
    uloziste.LockDirOverride = dir.path() + qs("/lock/");
    // Makes JAN the current user, which is where the stamps checked below come from.
    CreateUrServiceWrapper(UrServiceWrapperClass(), aplPelvar, qs("JAN"), uloziste);
    // Frees the wrapper on every way out of the test, including an exception. Locals are destroyed
    // in reverse order, so the records created later are gone before the wrapper is.
    struct Free {
        ~Free() { FreeUrServiceWrapper(); }
    } free;

    auto z = zaznam();
    z->SetDefaultValues();
    EXPECT_EQ(z->GetIntegerValue(TCisZaznam::iTypAg), 5);
    EXPECT_EQ(z->KodUziv(), qs("JAN"));
    EXPECT_EQ(z->TypAg(), 5);

    // With ZapisKodUziv on, BeforePost replaces EVA with JAN; with it off, EVA stays.
    for (bool zapis : {true, false}) {
        auto jiny = zaznam();
        jiny->SetKodUziv(qs("EVA"));
        jiny->ZapisKodUziv = zapis;
        jiny->BeforePost();
        EXPECT_EQ(jiny->KodUziv(), zapis ? qs("JAN") : qs("EVA"));
    }
    // A bound row without the column is left alone.
    auto q = OpenQuery(qs("SELECT Id, Kod FROM Cis"), true, false, &db);
    // The record is bound to the query, which is declared first and so outlives it. The query
    // selects neither KodUziv nor EditMode: BeforePost must cope with the first, and the second
    // reads as emEditAll.
    auto bound = std::unique_ptr<TCisZaznam>(static_cast<TCisZaznam *>(cls.Create(pripojeni, q.get()).release()));
    EXPECT_NO_THROW(bound->BeforePost());
    EXPECT_EQ(bound->EditMode(), emEditAll);
}

TEST_F(CisZaznamDb, ValidationWantsNameAndACodeUniqueWithinTheKind)
{
    const int alfa = addRow("A", "Alfa", 5);
    addRow("B", "Beta", 7);
    const QString chybi = qs("Není zapsané pole: %1\r\nTabulka: TCisPokus");
    // An empty chyba means the record must pass. With both fields empty the name is reported, so
    // it is checked before the code. "a" clashes with the stored "A", so case does not distinguish
    // codes. "B" exists under kind 7 and stays free in kind 5, and the row alfa does not count as
    // its own duplicate.
    const struct {
        int id;
        const char *kod, *nazev;
        QString chyba;
    } cases[] = {
        {0, "C", "", chybi.arg(qs("Název"))},
        {0, "", "", chybi.arg(qs("Název"))},
        {0, "", "Gama", chybi.arg(qs("Kód"))},
        {0, "a", "Dvojník", qs("Zadaný kód již existuje. Zadejte nový kód.")},
        {0, "O'Neil", "Apostrof", {}},
        {0, "B", "Beta v jiném druhu", {}},
        {alfa, "A", "Alfa znovu", {}},
    };
    for (const auto &c : cases) {
        auto z = zaznam();
        z->SetId(c.id);
        z->SetKod(qs(c.kod));
        z->SetNazev(qs(c.nazev));
        // Both outcomes are covered: a missing error fails on the line after Kontrola, and an
        // unexpected one fails when its text is compared with the empty chyba.
        try {
            z->Kontrola();
            EXPECT_TRUE(c.chyba.isEmpty()) << c.kod;
        } catch (const EErrorMX &e) {
            EXPECT_EQ(e.message(), c.chyba) << c.kod;
            EXPECT_EQ(e.Ikona(), MB_ICONWARNING);
        }
    }
}

TEST_F(CisZaznamDb, LookupsByCodeAndId)
{
    const int k1 = addRow("K1", "Horní", 5, 0);
    const int k2 = addRow("K2", "Dolní", 5, k1);
    // The same code under kind 7, added last, must not be picked by the lookups for kind 5.
    addRow("K2", "Cizí", 7, 0);
    EXPECT_EQ(cls.KodCisToId(qs("K2"), &db), k2);
    // The third argument narrows the search to one master. K2 lies under k1, so asking for master
    // 0 finds nothing and gives -1, while leaving the argument out searches under any master.
    EXPECT_EQ(cls.KodCisToId(qs("K2"), &db, 0), -1);
    EXPECT_EQ(cls.KodCisToId(qs("K2"), &db, k1), k2);
    EXPECT_EQ(cls.KodCisToId(qs("K1"), &db, 0), k1);
    EXPECT_EQ(cls.KodCisToId(qs("X"), &db), -1);

    EXPECT_EQ(cls.KodCisToNazev(qs("K2"), &db), qs("Dolní")); // from the memory table
    EXPECT_EQ(cls.KodCisToNazev(qs("X"), &db), QString());
    // This class has no memory table, so the name has to come from the database.
    EXPECT_EQ(TCisBezTabulkyClass::Instance().KodCisToNazev(qs("K1"), &db), qs("Horní"));

    // The unknown id 999 is left out of the result rather than returned with an empty code.
    EXPECT_EQ(cls.IdToKodCis(IntegerArray{k2, k1, 999}, &db).size(), 2);
    EXPECT_EQ(cls.IdToKodCis(k2, &db), qs("K2"));
    EXPECT_EQ(cls.IdToKodCis(999, &db), QString());

    // The asterisk marks a system code when it leads, not when it stands elsewhere.
    EXPECT_TRUE(TCisZaznamClass::SystemovyKod(qs("*SYS")));
    EXPECT_FALSE(TCisZaznamClass::SystemovyKod(qs("S*")));
}

TEST_F(CisZaznamDb, ClassOfATableIdentity)
{
    // With two classes of kind 5 registered, the earlier one wins. An identity that matches no
    // class, such as kind 99, falls back to the general code-list class.
    RegisterUrClass(TCisBezTabulkyClass::Instance()); // kind 5 too, registered later
    EXPECT_EQ(&TCisZaznamClass::GetCisClass(MakeTypTabAg(aplPelvar, 1, 5)), &cls);
    EXPECT_EQ(&TCisZaznamClass::GetCisClass(MakeTypTabAg(aplPelvar, 1, 7)), &TCisJinyClass::Instance());
    EXPECT_EQ(&TCisZaznamClass::GetCisClass(MakeTypTabAg(aplPelvar, 1, 10)), &rady);
    EXPECT_EQ(&TCisZaznamClass::GetCisClass(MakeTypTabAg(aplPelvar, 1, 99)), &TCisZaznamClass::Instance());
}

TEST_F(CisZaznamDb, CodesOfATree)
{
    MemTable strom;
    strom.AddField(qs("Id"), ftInteger);
    strom.AddField(qs("Kod"), ftWideString, 15);
    strom.AddField(qs("IdMaster"), ftInteger);
    strom.CreateDataSet();
    // Top-level rows get a null master instead of 0. Row 6 points to master 20, which has no row
    // in the table.
    for (const auto &[id, kod, master] :
         std::vector<std::tuple<int, const char *, int>>{{1, "1", 0}, {2, "1.1", 1}, {3, "1.2", 1}, {4, "7", 0},
                                                         {5, "1.2.9", 3}, {6, "x", 20}})
        strom.AppendRecord({Variant(id), Variant(qs(kod)), master ? Variant(master) : Variant::null()});
    // Hidden rows count as well.
    strom.SetFilter(qs("Id < 3"));
    // The filter hides rows 3 to 6. A search that obeyed it would find neither predecessor 3 nor
    // the top-level code 7.
    strom.SetFiltered(true);

    const struct {
        int predchudce;
        bool podskupina;
        const char *kod;
        int master;
    } cases[] = {
        {3, false, "1.3", 1},   // after the last sibling 1.2
        {4, false, "8", 0},     // top level: the last top-level code is 7
        {1, true, "1.1", 1},    // a first sub-group
        {5, false, "1.2.10", 3},
        {99, false, "8", 0},    // unknown predecessor: top level
        {6, false, "1", 20},    // a code that is not a number counts as 0
    };
    for (const auto &c : cases) {
        // A value no case expects, so the check below proves that the call sets the master even
        // when the result is 0.
        int master = -5;
        // The last part is raised as a number, not as text: 1.2.9 is followed by 1.2.10.
        EXPECT_EQ(TCisZaznamClass::NovyKod_Tree(c.predchudce, c.podskupina, master, strom), qs(c.kod))
            << c.predchudce;
        EXPECT_EQ(master, c.master) << c.predchudce;
    }
}

TEST_F(CisZaznamDb, SettingsKeptInDataBecomeColumnsAndFields)
{
    TempProgramLog log;
    MemTable seznam;
    seznam.AddField(qs("Id"), ftInteger);
    seznam.AddField(qs("Data"), ftWideMemo);
    seznam.AddField(qs("Barva"), ftInteger);
    seznam.AddField(qs("Popis"), ftWideString, 20);
    seznam.CreateDataSet();
    // Neznamy has no column in this table. It is skipped silently, as the empty log below
    // confirms.
    const Bookmark dobry = seznam.AddRecord({Variant(1), Variant(qs("Barva=12\r\nPopis=modrá\r\nNeznamy=1"))});
    // The bad value comes first on purpose: Barva ends up null and is logged, yet Popis after it
    // must still be stored.
    const Bookmark spatny = seznam.AddRecord({Variant(2), Variant(qs("Barva=abc\r\nPopis=zelená"))});
    cls.ReadRecordAfter(seznam, dobry, false, false);
    EXPECT_EQ(seznam.RecordValue(dobry, seznam.FieldByName(qs("Barva"))), Variant(12));
    EXPECT_EQ(seznam.RecordValue(dobry, seznam.FieldByName(qs("Popis"))), Variant(qs("modrá")));
    // Has to be checked before the second row is read, because that one writes to the log.
    EXPECT_EQ(log.text(), QString());
    cls.ReadRecordAfter(seznam, spatny, false, false);
    EXPECT_TRUE(seznam.RecordValue(spatny, seznam.FieldByName(qs("Barva"))).isNull());
    EXPECT_EQ(seznam.RecordValue(spatny, seznam.FieldByName(qs("Popis"))), Variant(qs("zelená")));
    EXPECT_TRUE(log.text().contains(qs("Divná hodnota \"abc\" pro sloupec Barva."))) << log.text().toStdString();

    // The record decodes the same text into its fields without counting it as a change.
    auto z = zaznam();
    z->SetVariant(qs("Data"), Variant(qs("Pozn=z dat\r\nNeznamy=1")), true);
    // Pozn names a field of the record and fills it; Neznamy names none and is ignored.
    z->DecodeData(nullptr);
    EXPECT_EQ(z->Pozn(), qs("z dat"));
    EXPECT_FALSE(z->GetDataChanged());
    // A kind without settings in "Data" decodes nothing.
    auto jiny = zaznam(TCisJinyClass::Instance());
    // The text looks like a setting, but TCisJiny does not override DataToNVV, so no pairs come
    // out and Pozn stays empty.
    jiny->SetCisData(qs("Pozn=x"));
    jiny->DecodeData(nullptr);
    EXPECT_EQ(jiny->Pozn(), QString());
}

TEST_F(CisZaznamDb, EditModeReadsMissingOrNullAsEditAll)
{
    auto z = zaznam();
    EXPECT_EQ(z->EditMode(), emEditAll);
    z->SetEditMode(emReadOnly);
    EXPECT_EQ(z->EditMode(), emReadOnly);
    // A number outside the known modes also reads as emEditAll, not as the number itself.
    z->SetIntegerValue(TCisZaznam::iEditMode, 9);
    EXPECT_EQ(z->EditMode(), emEditAll);
}
