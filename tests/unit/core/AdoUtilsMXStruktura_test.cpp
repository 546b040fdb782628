// Structure routines on real local database files.

#include "AdoUtilsMXStruktura.h"
#include "LocalDbFixture.h"

#include "Exception.h"
#include "Field.h"

#include <gtest/gtest.h>

namespace {

// Runs the structure routines on real local databases and reads the schema and the rows back to
// see what changed. Simple cases use a small table with two rows; changes of a column's type use a
// table whose order column repeats, so that a value put back into the wrong row would show. Such a
// change runs in a transaction, its own or the caller's, and after a failure both type and values
// have to be as before.
class Structure : public LocalDb {
protected:
    void SetUp() override
    {
        LocalDb::SetUp();
        // NONCLUSTERED is a word of the server dialect, so this also needs the local database to
        // accept it.
        exec(QStringLiteral("CREATE TABLE Vyrobny (Id integer identity PRIMARY KEY NONCLUSTERED, Kod VarChar(15), "
                            "Poradi Integer)"));
        exec(QStringLiteral("INSERT INTO Vyrobny (Kod, Poradi) VALUES ('A', 1)"));
        exec(QStringLiteral("INSERT INTO Vyrobny (Kod, Poradi) VALUES ('B', 2)"));
    }
};

TEST_F(Structure, TablesAndColumns)
{
    exec(QStringLiteral("CREATE TABLE Chyby (Id Integer)"));
    exec(QStringLiteral("CREATE VIEW Pohled AS SELECT Kod FROM Vyrobny"));
    // An entry from before the call must be gone afterwards: the list is replaced, not extended.
    QStringList list{QStringLiteral("stale")};
    TableNames(&db, tdMSJet, list, true, true, true);
    EXPECT_TRUE(list.contains(QStringLiteral("Vyrobny")));
    EXPECT_TRUE(list.contains(QStringLiteral("Pohled")));
    EXPECT_TRUE(list.contains(QStringLiteral("MSysRelationships")));
    // Chyby exists as a table, yet it is left out even with all three flags set.
    EXPECT_FALSE(list.contains(QStringLiteral("Chyby"), Qt::CaseInsensitive));
    EXPECT_FALSE(list.contains(QStringLiteral("stale")));
    // With the first flag alone, the view and the system table disappear and only the ordinary
    // table is left.
    TableNames(&db, tdMSJet, list, true, false, false);
    EXPECT_EQ(list, QStringList{QStringLiteral("Vyrobny")});

    EXPECT_TRUE(TableExists(QStringLiteral("VYROBNY"), &db, tdMSJet));
    // A view does not count as a table here, although TableNames can list it.
    EXPECT_FALSE(TableExists(QStringLiteral("Pohled"), &db, tdMSJet));
    EXPECT_TRUE(FieldExistsInTable(QStringLiteral("Vyrobny"), QStringLiteral("kod"), &db));
    EXPECT_FALSE(FieldExistsInTable(QStringLiteral("Vyrobny"), QStringLiteral("Nazev"), &db));
    EXPECT_EQ(GetTableFieldType(QStringLiteral("Vyrobny"), QStringLiteral("Poradi"), &db), ftInteger);

    // Never opened: the routine asserts an open connection and does not open one itself.
    TAdoConnectionMX closed;
    EXPECT_THROW(TableNames(&closed, tdMSJet, list, true, false, false), EAssertionFailed);
}

TEST_F(Structure, AddColumnWithDefaults)
{
    // Existing rows are filled even where NULL is allowed: Cena has no default text and still gets
    // 0. The memo is the exception and stays NULL. For Aktivni, -1 is the local way of writing
    // true.
    const struct {
        const char *field;
        TFieldType type;
        bool notNull;
        const char *def;
        int size;
        Variant existing; // what the two existing rows hold afterwards
    } cases[] = {
        {"TarifniSazba", ftInteger, true, "1", 0, Variant(1)},
        {"cObj", ftString, true, "", 15, Variant(QString())},
        {"Cena", ftCurrency, false, "", 0, Variant(0.0)},
        {"TextFak", ftMemo, false, "", 0, Variant::null()},
        {"Aktivni", ftBoolean, true, "-1", 0, Variant(true)},
    };
    for (const auto &c : cases) {
        const QString field = QString::fromLatin1(c.field);
        AddTableColumn(QStringLiteral("Vyrobny"), field, c.type, c.notNull, &db, tdMSJet, QString::fromLatin1(c.def),
                       c.size);
        EXPECT_TRUE(FieldExistsInTable(QStringLiteral("Vyrobny"), field, &db)) << c.field;
        const auto ds = OpenQuery(QStringLiteral("select %1 from Vyrobny").arg(field), true, true, &db);
        for (ds->First(); !ds->Eof(); ds->Next())
            EXPECT_TRUE(ds->GetFields()[0]->Value() == c.existing) << c.field;
    }
    // Added only once.
    AddTableColumnIfMissing(QStringLiteral("Vyrobny"), QStringLiteral("tarifnisazba"), ftInteger, true, &db, tdMSJet,
                            QStringLiteral("1"));
    // This row comes after the columns, so its values can only come from the defaults stored in
    // the table, not from the update of the existing rows.
    exec(QStringLiteral("INSERT INTO Vyrobny (Kod) VALUES ('C')"));
    EXPECT_EQ(value(QStringLiteral("select TarifniSazba from Vyrobny where Kod = 'C'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select cObj from Vyrobny where Kod = 'C'")).toString(), QString());
}

TEST_F(Structure, IndexesAndDroppedColumns)
{
    // Locally the index is unique when both options are given: 'a' is then refused because of 'A'.
    CreateTableIndex(QStringLiteral("Vyrobny"), QStringLiteral("Kod"), QStringLiteral("KodIx"), tdMSJet, &db,
                     {ioClustered, ioUnique});
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO Vyrobny (Kod) VALUES ('a')")), EDbError); // unique, any case
    CreateTableIndex(QStringLiteral("Vyrobny"), QStringLiteral("Poradi, Kod"), QStringLiteral("PoradiIx"), tdMSJet,
                     &db);
    // Poradi 1 is already taken by 'A', but this index was made without ioUnique and accepts the
    // row.
    exec(QStringLiteral("INSERT INTO Vyrobny (Kod, Poradi) VALUES ('C', 1)"));

    exec(QStringLiteral("ALTER TABLE Vyrobny ADD Pozn VarChar(20)"));
    DropTableColumn(QStringLiteral("Vyrobny"), QStringLiteral("Pozn"), tdMSJet, &db);
    EXPECT_FALSE(FieldExistsInTable(QStringLiteral("Vyrobny"), QStringLiteral("Pozn"), &db));
    // Two rows from the setup and 'C'. The refused 'a' left nothing behind, and dropping Pozn lost
    // no row.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Vyrobny")).toInt(), 3);
}

TEST_F(Structure, ReferencesFoundThroughForeignKeys)
{
    exec(QStringLiteral("CREATE TABLE Fak (Id integer identity PRIMARY KEY, IdVyrobny Integer REFERENCES "
                        "Vyrobny(Id), Castka Double)"));
    // A reference that names no column means the primary key of Vyrobny, so the search has to work
    // out Id by itself.
    exec(QStringLiteral("CREATE TABLE Adr (Id integer identity PRIMARY KEY, IdVyr Integer REFERENCES Vyrobny)"));
    exec(QStringLiteral("INSERT INTO Fak (IdVyrobny) VALUES (2)"));
    // Vyrobny has no row with Id 7. The search looks at the values in the referring tables, so 7
    // still counts as referenced.
    exec(QStringLiteral("INSERT INTO Adr (IdVyr) VALUES (7)"));
    const struct {
        IntegerArray ids;
        bool referenced;
    } cases[] = {
        {{1}, false},
        {{2}, true},
        {{7}, true}, // through the second table, whose reference names no column
        {{1, 3, 4}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HasReferencesJet(QStringLiteral("Vyrobny"), QStringLiteral("Id"), c.ids, &db), c.referenced)
            << c.ids.first();
    // Row 1 of Fak exists, but no table refers to Fak, so there is nothing to find.
    EXPECT_FALSE(HasReferencesJet(QStringLiteral("Fak"), QStringLiteral("Id"), {1}, &db));
    EXPECT_THROW(HasReferencesJet(QStringLiteral("Fak"), QStringLiteral("Id"), {1}, nullptr), EAssertionFailed);
}

// Values that must stay with their rows, whose order column repeats.
class TypeChange : public LocalDb {
protected:
    void SetUp() override
    {
        LocalDb::SetUp();
        exec(QStringLiteral("CREATE TABLE Vyrobny (Id integer identity PRIMARY KEY, Poradi Integer, "
                            "KonstantaElektromeru Integer)"));
        // Ids 1 to 5 get Poradi 2, 1, 2, 1, 3. Sorted by Poradi alone, rows 1 and 3 tie, and so do
        // 2 and 4, so their values could be swapped unless the key settles the order.
        for (auto [poradi, konst] : {std::pair{2, 10}, {1, 20}, {2, 30}, {1, 40}, {3, 50}})
            exec(QStringLiteral("INSERT INTO Vyrobny (Poradi, KonstantaElektromeru) VALUES (%1, %2)").arg(poradi).arg(konst));
    }
    // Keyed by Id, so the comparison does not depend on the order in which rows come back. Values
    // are read as doubles to compare the same before and after the change.
    std::map<int, double> byId()
    {
        std::map<int, double> out;
        const auto ds = OpenQuery(QStringLiteral("select Id, KonstantaElektromeru from Vyrobny"), true, true, &db);
        for (ds->First(); !ds->Eof(); ds->Next())
            out[ds->GetFields()[0]->AsInteger()] = ds->GetFields()[1]->Value().toDouble();
        return out;
    }
    const std::map<int, double> original{{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}};
};

TEST_F(TypeChange, KeepsEveryValueWithItsRow)
{
    // Currency is stored as Double in the local dialect, which is why the column then reads back
    // as ftFloat.
    TChangeFieldType().Change(QStringLiteral("Vyrobny"), QStringLiteral("KonstantaElektromeru"), ftCurrency, 0, &db,
                              tdMSJet, QStringLiteral("Poradi"), false);
    EXPECT_EQ(GetTableFieldType(QStringLiteral("Vyrobny"), QStringLiteral("KonstantaElektromeru"), &db), ftFloat);
    EXPECT_EQ(byId(), original);
    // No transaction was open before the call, so the one it used has to be finished.
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(TypeChange, FailedConversionLeavesNoTrace)
{
    struct Failing : TChangeFieldType {
        // Counts 3, 2, 1, 0: two values are converted and the third call throws, so the failure
        // comes when part of the work is already done.
        int left = 3;
        void ConvertValue(Field &f, const Variant &v) override
        {
            if (--left == 0) throw Exception(QStringLiteral("conversion failed"));
            f.SetAsVariant(Variant(v.toDouble() * 1.5));
        }
    };
    EXPECT_THROW(Failing().Change(QStringLiteral("Vyrobny"), QStringLiteral("KonstantaElektromeru"), ftCurrency, 0, &db,
                                  tdMSJet, QStringLiteral("Poradi"), false),
                 Exception);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(GetTableFieldType(QStringLiteral("Vyrobny"), QStringLiteral("KonstantaElektromeru"), &db), ftInteger);
    // The two values already multiplied by 1.5 are back as well, not only the column's type.
    EXPECT_EQ(byId(), original);
}

TEST_F(TypeChange, JoinsTheCallersTransaction)
{
    db.BeginTrans(QStringLiteral("Upgrade"));
    TChangeFieldType().Change(QStringLiteral("Vyrobny"), QStringLiteral("KonstantaElektromeru"), ftCurrency, 0, &db,
                              tdMSJet, QStringLiteral("Id"), false);
    // Still the caller's single level: the change neither committed it nor left a level of its own
    // open.
    EXPECT_EQ(db.TransactionLevel(), 1);
    // Taking the caller's transaction back also undoes the new column type, as the next line
    // checks.
    db.RollbackTrans();
    EXPECT_EQ(GetTableFieldType(QStringLiteral("Vyrobny"), QStringLiteral("KonstantaElektromeru"), &db), ftInteger);
}

TEST_F(TypeChange, WithoutKeyTheOrderColumnMustBeUnique)
{
    // Without a key, Poradi is all that tells the rows apart. Both hold 1, so 5 and 6 could not be
    // returned to their rows, and the change is refused with the column still an integer.
    exec(QStringLiteral("CREATE TABLE Bez (Poradi Integer, Hodnota Integer)"));
    exec(QStringLiteral("INSERT INTO Bez VALUES (1, 5)"));
    exec(QStringLiteral("INSERT INTO Bez VALUES (1, 6)"));
    EXPECT_THROW(TChangeFieldType().Change(QStringLiteral("Bez"), QStringLiteral("Hodnota"), ftFloat, 0, &db, tdMSJet,
                                           QStringLiteral("Poradi"), false),
                 Exception);
    EXPECT_EQ(GetTableFieldType(QStringLiteral("Bez"), QStringLiteral("Hodnota"), &db), ftInteger);
    // Now Poradi is 1 and 2, so the same call goes through and the row with 2 keeps its 6.
    exec(QStringLiteral("UPDATE Bez SET Poradi = 2 WHERE Hodnota = 6"));
    TChangeFieldType().Change(QStringLiteral("Bez"), QStringLiteral("Hodnota"), ftFloat, 0, &db, tdMSJet,
                              QStringLiteral("Poradi"), false);
    EXPECT_EQ(value(QStringLiteral("select Hodnota from Bez where Poradi = 2")).toDouble(), 6.0);
}

} // namespace
