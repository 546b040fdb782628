// Loading and relations over a real database file through the local engine:
// the SQL text the classes build runs as it is.

#include "UrTestClasses.h"
#include "SqliteConnection.h"
#include "uRelace.h"

#include <QTemporaryDir>

using namespace urtest;

namespace {
// Reads a query of the file into a memory table.
std::unique_ptr<DataSet> openQuery(SqliteConnection &db, const QString &sql)
{
    SqliteCursor cursor = db.query(sql);
    auto t = std::make_unique<MemTable>();
    for (int i = 0; i < cursor.columnCount(); ++i) {
        // A repeated name (the load's "T.Id AS Id, T.*") gets a suffix, as ADO datasets do.
        QString name = cursor.columnName(i);
        for (int n = 1; t->FindField(name); ++n) name = cursor.columnName(i) + QStringLiteral("_") + QString::number(n);
        t->AddField(name, cursor.fieldType(i), cursor.fieldSize(i) > 0 ? cursor.fieldSize(i) : 255);
    }
    t->CreateDataSet();
    t->BeginLoad();
    while (cursor.next()) {
        Variant *rec = t->AppendRecordData();
        for (int i = 0; i < cursor.columnCount(); ++i)
            rec[i] = cursor.isNull(i) ? Variant::null() : Variant::fromQVariant(cursor.value(i));
    }
    t->EndLoad();
    t->First();
    return t;
}

struct LocalDb : ::testing::Test {
    QTemporaryDir dir;
    SqliteConnection db;
    UrFramework fw;

    LocalDb()
    {
        db.open({dir.filePath(QStringLiteral("Pvr_01_0001.mdb"))});
        GetUrSqlRunners().openQuery = [this](TAdoConnectionMX *, const QString &sql) { return openQuery(db, sql); };
        GetUrSqlRunners().execSQL = [this](TAdoConnectionMX *, const QString &sql) {
            return static_cast<int>(db.execute(sql));
        };
        db.execute(QStringLiteral("CREATE TABLE Vyrobna (Id COUNTER PRIMARY KEY, Kod TEXT(10), Nazev TEXT(20), "
                                  "Pozn MEMO, Vykon INTEGER, Aktivni YESNO, Cena CURRENCY, Datum DATETIME, "
                                  "PoznamkaVolna TEXT(10))"));
        db.execute(QStringLiteral("CREATE TABLE Fak (Id COUNTER PRIMARY KEY, Cislo TEXT(20), KodVyrobny TEXT(10))"));
        db.execute(QStringLiteral("INSERT INTO Vyrobna (Kod, Nazev, Pozn, Vykon, Aktivni, Cena, Datum) VALUES "
                                  "('M1', 'Mlýn', 'řádek', 120, True, 12.3456, #2024-03-01 10:30:00#)"));
        db.execute(QStringLiteral("INSERT INTO Vyrobna (Kod, Nazev) VALUES ('O''Neil', 'Druhá')"));
        for (const char *row : {"('F1', 'M1')", "('F2', 'M1')", "('F3', 'O''Neil')", "('F4', '')", "('F5', '')"})
            db.execute(QStringLiteral("INSERT INTO Fak (Cislo, KodVyrobny) VALUES ") + QString::fromLatin1(row));
    }
    QStringList kodyFaktur()
    {
        QStringList kody;
        auto q = openQuery(db, QStringLiteral("SELECT KodVyrobny FROM Fak ORDER BY Id"));
        for (; !q->Eof(); q->Next()) kody << q->FieldByName(QStringLiteral("KodVyrobny"))->AsString();
        return kody;
    }
};
} // namespace

TEST_F(LocalDb, LoadsARecordByIdWithTypedValues)
{
    auto z = TVyrobnaClass::Instance().CreateFree(TPripojeni());
    z->Load(1);
    EXPECT_EQ(z->Id(), 1);
    EXPECT_EQ(z->GetStringValue(TVyrobna::iNazev), QStringLiteral("Mlýn"));
    EXPECT_EQ(z->GetStringValue(TVyrobna::iPozn), QStringLiteral("řádek"));
    EXPECT_EQ(z->GetIntegerValue(TVyrobna::iVykon), 120);
    EXPECT_TRUE(z->GetBooleanValue(TVyrobna::iAktivni));
    EXPECT_EQ(z->GetCurrencyValue(TVyrobna::iCena), Currency::fromRaw(123456));
    EXPECT_DOUBLE_EQ(z->GetDateTimeValue(TVyrobna::iDatum), EncodeDate(2024, 3, 1) + EncodeTime(10, 30, 0, 0));
    EXPECT_TRUE(z->GetVariantValue(TVyrobna::iPoznamkaVolna).isNull());
    EXPECT_FALSE(z->GetDataChanged());
    EXPECT_THROW(z->Load(99), EUrErrorZaznamNenalezen);
}

TEST_F(LocalDb, LoadsByNumberWhateverItsCaseAndQuotes)
{
    auto z = TVyrobnaClass::Instance().CreateFree(TPripojeni());
    EXPECT_TRUE(z->Load(QStringLiteral("m1")));
    EXPECT_EQ(z->Id(), 1);
    EXPECT_TRUE(z->Load(QStringLiteral("O'Neil")));
    EXPECT_EQ(z->Id(), 2);
    EXPECT_FALSE(z->Load(QStringLiteral("nic")));
    EXPECT_EQ(TVyrobnaClass::Instance().CislaToId({"M1", "O'Neil", "x"}, TPripojeni()), (IntegerArray{1, 2}));
}

TEST_F(LocalDb, LoadsFromADatasetRow)
{
    auto q = openQuery(db, QStringLiteral("SELECT * FROM Vyrobna WHERE Id = 2"));
    auto z = TVyrobnaClass::Instance().CreateFree(TPripojeni());
    z->LoadFromDataSet(q.get(), true);
    EXPECT_EQ(z->GetStringValue(TVyrobna::iKod), QStringLiteral("O'Neil"));
    EXPECT_FALSE(z->GetDataChanged());
}

TEST_F(LocalDb, KeyChangeRewritesOnlyTheRowsOfTheOldKey)
{
    auto z = TVyrobnaClass::Instance().CreateFree(TPripojeni());
    z->Load(2);
    z->SetStringValue(TVyrobna::iKod, QStringLiteral("N'2"));
    z->Relace().Aktualizace(TPripojeni(), true);
    EXPECT_EQ(kodyFaktur(), (QStringList{"M1", "M1", "N'2", "", ""}));
    EXPECT_EQ(z->Relace().TypTabAgIdRecList().GetIds(TFakturaClass::Instance().GetTypTabAg()), IntegerArray{3});

    // A plant that gets its first code does not take over invoices without one.
    auto nova = TVyrobnaClass::Instance().CreateFree(TPripojeni());
    nova->SetVariant(QStringLiteral("Kod"), "", true);
    nova->SetStringValue(TVyrobna::iKod, QStringLiteral("M9"));
    nova->Relace().Aktualizace(TPripojeni(), false);
    EXPECT_EQ(kodyFaktur(), (QStringList{"M1", "M1", "N'2", "", ""}));
}
