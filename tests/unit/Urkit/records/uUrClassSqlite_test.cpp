// Loading and relations over a real database file through the program's
// connection and query runners: the SQL text the classes build runs as it is.

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "JetTestDb.h"
#include "FrameworkTables.h"
#include "UrTestClasses.h"
#include "uRelace.h"
#include "uZaznamList.h"


using namespace urtest;

namespace {
// Gives each test a fresh database with two plants and five invoices. JetTestDb is a base class,
// so its connection is ready by the time the constructor body creates the tables. The tests rely
// on the ids the counters hand out: plant M1 is 1, O'Neil is 2, and invoices F1 to F5 are 1 to 5.
struct LocalDb : ::testing::Test, JetTestDb {
    UrFramework fw;

    LocalDb()
    {
        exec(QStringLiteral("CREATE TABLE Vyrobna (Id COUNTER PRIMARY KEY, Kod TEXT(10), Nazev TEXT(20), "
                                  "Pozn MEMO, Vykon INTEGER, Aktivni YESNO, Cena CURRENCY, Datum DATETIME, "
                                  "PoznamkaVolna TEXT(10))"));
        exec(QStringLiteral("CREATE TABLE Fak (Id COUNTER PRIMARY KEY, Cislo TEXT(20), KodVyrobny TEXT(10))"));
        // The key rewrite writes to the change log, so the Log table has to exist beforehand.
        CreateFrameworkTables(db, "Pvr", {"Log"});
        exec(QStringLiteral("INSERT INTO Vyrobna (Kod, Nazev, Pozn, Vykon, Aktivni, Cena, Datum) VALUES "
                                  "('M1', 'Mlýn', 'řádek', 120, True, 12.3456, #2024-03-01 10:30:00#)"));
        // The doubled apostrophe stores O'Neil, a key that breaks any query that doesn't quote it.
        // The columns not named here stay Null.
        exec(QStringLiteral("INSERT INTO Vyrobna (Kod, Nazev) VALUES ('O''Neil', 'Druhá')"));
        // Two invoices point to M1, one to O'Neil and two have an empty code; the empty ones must
        // survive the key changes untouched.
        for (const char *row : {"('F1', 'M1')", "('F2', 'M1')", "('F3', 'O''Neil')", "('F4', '')", "('F5', '')"})
            exec(QStringLiteral("INSERT INTO Fak (Cislo, KodVyrobny) VALUES ") + QString::fromLatin1(row));
    }
    // Reads the codes back from the database in the order of the invoices, so a comparison shows
    // exactly which rows a rewrite touched.
    QStringList kodyFaktur()
    {
        QStringList kody;
        auto q = OpenQuery(QStringLiteral("SELECT KodVyrobny FROM Fak ORDER BY Id"), true, true, &db);
        for (; !q->Eof(); q->Next()) kody << q->FieldByName(QStringLiteral("KodVyrobny"))->AsString();
        return kody;
    }
};
} // namespace

TEST_F(LocalDb, LoadsARecordByIdWithTypedValues)
{
    auto z = TVyrobnaClass::Instance().Create(pripojeni);
    z->Load(1);
    EXPECT_EQ(z->Id(), 1);
    EXPECT_EQ(z->GetStringValue(TVyrobna::iNazev), QStringLiteral("Mlýn"));
    EXPECT_EQ(z->GetStringValue(TVyrobna::iPozn), QStringLiteral("řádek"));
    EXPECT_EQ(z->GetIntegerValue(TVyrobna::iVykon), 120);
    EXPECT_TRUE(z->GetBooleanValue(TVyrobna::iAktivni));
    // Currency is held as an integer of ten-thousandths, so 12.3456 is raw 123456 and can be
    // compared exactly.
    EXPECT_EQ(z->GetCurrencyValue(TVyrobna::iCena), Currency::fromRaw(123456));
    EXPECT_DOUBLE_EQ(z->GetDateTimeValue(TVyrobna::iDatum), EncodeDate(2024, 3, 1) + EncodeTime(10, 30, 0, 0));
    EXPECT_TRUE(z->GetVariantValue(TVyrobna::iPoznamkaVolna).isNull());
    EXPECT_FALSE(z->GetDataChanged());
    EXPECT_THROW(z->Load(99), EUrErrorZaznamNenalezen);
}

TEST_F(LocalDb, LoadsByNumberWhateverItsCaseAndQuotes)
{
    auto z = TVyrobnaClass::Instance().Create(pripojeni);
    // The stored code is M1; the database's text comparison ignores case, so m1 finds it too.
    EXPECT_TRUE(z->Load(QStringLiteral("m1")));
    EXPECT_EQ(z->Id(), 1);
    EXPECT_TRUE(z->Load(QStringLiteral("O'Neil")));
    EXPECT_EQ(z->Id(), 2);
    EXPECT_FALSE(z->Load(QStringLiteral("nic")));
    // A number without a row adds nothing to the result: three numbers go in and two ids come out.
    EXPECT_EQ(TVyrobnaClass::Instance().CislaToId({"M1", "O'Neil", "x"}, pripojeni), (IntegerArray{1, 2}));
}

TEST_F(LocalDb, LoadsFromADatasetRow)
{
    auto q = OpenQuery(QStringLiteral("SELECT * FROM Vyrobna WHERE Id = 2"), true, true, &db);
    auto z = TVyrobnaClass::Instance().Create(pripojeni);
    // Passing true fills the old values along with the current ones, so the record is unchanged
    // right after loading.
    z->LoadFromDataSet(q.get(), true);
    EXPECT_EQ(z->GetStringValue(TVyrobna::iKod), QStringLiteral("O'Neil"));
    EXPECT_FALSE(z->GetDataChanged());
}

TEST_F(LocalDb, KeyChangeRewritesOnlyTheRowsOfTheOldKey)
{
    auto z = TVyrobnaClass::Instance().Create(pripojeni);
    // Loading sets the old key O'Neil, which the update later uses to find the invoices to
    // rewrite.
    z->Load(2);
    // The new key holds an apostrophe as well, so both the search for the old value and the
    // writing of the new one depend on quoting.
    z->SetStringValue(TVyrobna::iKod, QStringLiteral("N'2"));
    z->Relace().Aktualizace(pripojeni, true);
    EXPECT_EQ(kodyFaktur(), (QStringList{"M1", "M1", "N'2", "", ""}));
    // The update also remembers which rows it changed, grouped by table: just invoice 3, the one
    // that had O'Neil.
    EXPECT_EQ(z->Relace().TypTabAgIdRecList().GetIds(TFakturaClass::Instance().GetTypTabAg()), IntegerArray{3});
    // The rewritten row is in the change log, its column by name only.
    EXPECT_EQ(SelectValue(QStringLiteral("SELECT IdRec & '|' & TypTab & '|' & TypOperace & '|' & Zmena FROM Log"),
                          QString(), &db),
              Variant(QStringLiteral("3|6|1|KodVyrobny\x1b\x1b\x1b")));

    // A plant that gets its first code does not take over invoices without one.
    auto nova = TVyrobnaClass::Instance().Create(pripojeni);
    // Sets the old value of Kod to an empty text. Invoices F4 and F5 hold the same empty text, so
    // a plain search for the old key would match them and give both to the new plant.
    nova->SetVariant(QStringLiteral("Kod"), "", true);
    nova->SetStringValue(TVyrobna::iKod, QStringLiteral("M9"));
    nova->Relace().Aktualizace(pripojeni, false);
    EXPECT_EQ(kodyFaktur(), (QStringList{"M1", "M1", "N'2", "", ""}));
}

TEST_F(LocalDb, BoundRecordsFollowTheirRowsOfAQuery)
{
    auto q = OpenQuery(QStringLiteral("SELECT * FROM Vyrobna ORDER BY Id"), true, false, &db);
    TZaznamList list;
    // Makes one record for each row of the query and binds it to that row, then returns the query
    // to where the caller can go on from the start.
    ZaznamListFromDataSet(false, *q, list, TVyrobnaClass::Instance(), pripojeni);
    ASSERT_EQ(list.Count(), 2);
    TZaznamBase *druha = list.GetZaznam(1);
    EXPECT_EQ(q->RecNo(), 1); // left on the first row
    // Writing through a bound record first moves the dataset to the record's row; without that the
    // value would land in row 1, where the query stands.
    druha->SetIntegerValue(TVyrobna::iVykon, 75);
    EXPECT_EQ(q->RecNo(), 2);
    q->Post();
    // Posting stores the value but does not refresh the record's old values, so the field still
    // counts as changed.
    EXPECT_TRUE(druha->FieldChanged(QStringLiteral("Vykon")));
    EXPECT_EQ(SelectValue(QStringLiteral("SELECT Vykon FROM Vyrobna WHERE Id = 2"), QString(), &db), Variant(75));
}

namespace {
// A plant with a picture: a binary column next to the texts.
class TVyrobnaObrClass : public TZaznamClassOf<TVyrobnaObrClass, TVyrobnaClass, TVyrobna> {
public:
    QString ClassName() const override { return QStringLiteral("TVyrobnaObr"); }
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        // Starts from the parent's definitions and adds one. TVyrobna has eight columns from Kod
        // to PoznamkaVolna, so offset 8 is the next free index; reusing a lower one would clash
        // with a parent column.
        TFieldDefsMXArray defs = TVyrobnaClass::GetFieldDefsMX();
        AddFieldDefMX(defs, def("Obrazek", ftBlob, UrFirstSubclassIndex + 8));
        return defs;
    }
};
} // namespace

TEST_F(LocalDb, ValuesAsTextAndBack)
{
    auto z = TVyrobnaClass::Instance().Create(pripojeni);
    z->Load(1);
    z->SetStringValue(TVyrobna::iPozn, QStringLiteral("ab"));
    const QString text = z->DataToStr(QStringLiteral(", "));
    // Memo text is written as hex, ab giving 6162, so that line breaks and separators inside it
    // can't split the text. The comma in 12,3456 has no space after it, so it is not taken for the
    // separator either.
    EXPECT_EQ(text, QStringLiteral("Id=1, Kod=M1, Nazev=Mlýn, Pozn=#HEX6162, Vykon=120, Aktivni=1, Cena=12,3456, "
                                   "Datum=010320243010, "))
        << text.toStdString();

    // Into a record of its own: every value, but not the key.
    for (const QString &oddelovac : {QStringLiteral(", "), QStringLiteral("\r\n"), QStringLiteral("|")}) {
        // The same text is tried with each separator, since reading must split at the one passed
        // in.
        QString t = text;
        t.replace(QStringLiteral(", "), oddelovac);
        auto kopie = TVyrobnaClass::Instance().Create(pripojeni);
        kopie->StrToData(t, oddelovac);
        // The key is left out so that a copy stays a new record and does not pass for the one it
        // was copied from.
        EXPECT_TRUE(kopie->GetVariantValue(UrIdIndex).isNull());
        for (int i = TVyrobna::iKod; i <= TVyrobna::iPoznamkaVolna; ++i)
            EXPECT_EQ(kopie->GetStringValue(i), z->GetStringValue(i)) << i << oddelovac.toStdString();
        EXPECT_EQ(kopie->GetCurrencyValue(TVyrobna::iCena), Currency::fromRaw(123456));
        EXPECT_TRUE(kopie->GetBooleanValue(TVyrobna::iAktivni));
        EXPECT_TRUE(kopie->GetVariantValue(TVyrobna::iPoznamkaVolna).isNull()); // a Null is not written out
        // Writing the copy out again gives the same text minus the Id part, which shows that
        // nothing else was lost on the way.
        EXPECT_EQ(kopie->DataToStr(oddelovac), t.replace(QStringLiteral("Id=1") + oddelovac, QString()));
    }

    // Unknown names and the key are skipped, "#Null" clears, a text that only
    // begins like a hex value stays a text, line breaks come back.
    auto r = TVyrobnaClass::Instance().Create(pripojeni);
    // A value has to be there first, otherwise the Null checked below would prove nothing about
    // clearing.
    r->SetStringValue(TVyrobna::iPoznamkaVolna, QStringLiteral("x"));
    // The part without an equals sign is passed over, and Kod=A=B is cut at the first equals sign,
    // leaving A=B as the value. The bytes 72 0D 0A 73 are r, a line break and s.
    r->StrToData(QStringLiteral("Id=77;Neznamy=5;PoznamkaVolna=#Null;Nazev=#HEXzz;Pozn=#HEX720D0A73;bez rovnitka;"
                                "Kod=A=B"),
                 QStringLiteral(";"));
    EXPECT_TRUE(r->GetVariantValue(UrIdIndex).isNull());
    EXPECT_TRUE(r->GetVariantValue(TVyrobna::iPoznamkaVolna).isNull());
    EXPECT_EQ(r->GetStringValue(TVyrobna::iNazev), QStringLiteral("#HEXzz"));
    EXPECT_EQ(r->GetStringValue(TVyrobna::iPozn), QStringLiteral("r\r\ns"));
    EXPECT_EQ(r->GetStringValue(TVyrobna::iKod), QStringLiteral("A=B"));
    // This value begins with a valid digit and then fails on G, which raises an error instead of
    // storing half a value.
    EXPECT_THROW(r->StrToData(QStringLiteral("Pozn=#HEX6G"), QStringLiteral(";")), EConvertError);

    // A binary value keeps every byte.
    auto obr = TVyrobnaObrClass::Instance().Create(pripojeni);
    // The length is given explicitly because the first byte is zero, and a constructor that looks
    // for the end of the string would produce an empty array.
    const QByteArray bytes("\x00\x80\x9a\xff", 4);
    // Latin-1 maps each byte to the character with the same code, so a string can carry binary
    // data; toLatin1 below turns it back.
    obr->SetVariantValue(UrFirstSubclassIndex + 8, Variant::fromString(QString::fromLatin1(bytes), varString));
    const QString obrText = obr->DataToStr(QStringLiteral("\r\n"));
    EXPECT_EQ(obrText, QStringLiteral("Obrazek=#HEX00809AFF\r\n"));
    auto obrKopie = TVyrobnaObrClass::Instance().Create(pripojeni);
    obrKopie->StrToData(obrText, QStringLiteral("\r\n"));
    EXPECT_EQ(obrKopie->GetVariantValue(UrFirstSubclassIndex + 8).toString().toLatin1(), bytes);

    // Bound to a row: only the fields the dataset has.
    MemTable mt;
    // The table has three of the columns in the text. Values for the others, such as Nazev and
    // Vykon, find no field and must be passed over without an error.
    mt.AddField(QStringLiteral("Kod"), ftWideString, 10);
    mt.AddField(QStringLiteral("Pozn"), ftWideMemo);
    mt.AddField(QStringLiteral("Cena"), ftCurrency);
    mt.CreateDataSet();
    mt.AppendRecord({Variant(QStringLiteral("old")), Variant::null(), Variant::null()});
    auto vazany = TVyrobnaClass::Instance().Create(pripojeni, &mt);
    // Writes straight into the bound row, replacing old with M1, and leaves the row to be posted
    // by the caller.
    vazany->StrToData(text, QStringLiteral(", "));
    mt.Post();
    EXPECT_EQ(mt.FieldByName(QStringLiteral("Kod"))->AsString(), QStringLiteral("M1"));
    EXPECT_EQ(mt.FieldByName(QStringLiteral("Pozn"))->AsString(), QStringLiteral("ab"));
    EXPECT_EQ(mt.FieldByName(QStringLiteral("Cena"))->AsCurrency(), Currency::fromRaw(123456));
}
