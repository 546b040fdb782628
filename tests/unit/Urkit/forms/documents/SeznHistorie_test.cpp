// The document history walk over update relations of a real database.
#include "UrSaveFixture.h"

#include "SeznHistorieDokladu.h"

using urtest::TFakturaClass;
using urtest::TVyrobnaClass;

// Checks that the history collected for a plant holds the invoices whose KodVyrobny carries its
// code. SetUp lets the base class prepare the database first, then adds two plants and three
// invoices. The history helper loads a plant by code, runs CollectHistorieDokladu and returns the
// document numbers sorted, so tests compare content and not order.
class SeznHistorie : public urtest::UrSaveDb {
protected:
    void SetUp() override
    {
        UrSaveDb::SetUp();
        ExecSQL(QStringLiteral("CREATE TABLE Vyrobna (Id COUNTER PRIMARY KEY, Kod TEXT(10), Nazev TEXT(20), Pozn MEMO, "
                               "Vykon INTEGER, Aktivni YESNO, Cena CURRENCY, Datum DATETIME, PoznamkaVolna TEXT(10))"),
                &db);
        ExecSQL(QStringLiteral("CREATE TABLE Fak (Id COUNTER PRIMARY KEY, Cislo TEXT(20), KodVyrobny TEXT(10))"), &db);
        for (const char *kod : {"V1", "V2"})
            ExecSQL(QStringLiteral("INSERT INTO Vyrobna (Kod, Nazev) VALUES ('%1', 'x')").arg(QLatin1String(kod)), &db);
        // F2 goes in before F1, and F3 points to V9, a plant that does not exist, so it must not
        // turn up under V1.
        for (const auto &[cislo, kod] : {std::pair{"F2", "V1"}, std::pair{"F1", "V1"}, std::pair{"F3", "V9"}})
            ExecSQL(QStringLiteral("INSERT INTO Fak (Cislo, KodVyrobny) VALUES ('%1', '%2')")
                        .arg(QLatin1String(cislo), QLatin1String(kod)),
                    &db);
    }
    QStringList history(const QString &kod)
    {
        std::unique_ptr<TZaznamBase> plant = TVyrobnaClass::Instance().Create(pripojeni);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a list.
        EXPECT_TRUE(plant->Load(kod));
        THistorieDokladu h;
        CollectHistorieDokladu(h, *plant, TVyrobnaClass::Instance(), pripojeni);
        QStringList numbers;
        for (int i = 0; i < h.Count(); ++i) numbers << h.Item(i).FcDokl;
        numbers.sort();
        return numbers;
    }
};

TEST_F(SeznHistorie, FollowsUpdateRelationsAndListsEachDocumentOnce)
{
    EXPECT_EQ(history(QStringLiteral("V1")), QStringList({QStringLiteral("F1"), QStringLiteral("F2")}));
    // V2 is a stored plant without invoices: an empty history, not an error.
    EXPECT_TRUE(history(QStringLiteral("V2")).isEmpty());
}

TEST_F(SeznHistorie, ClassesTheItemsRefuseAreNotFollowed)
{
    std::unique_ptr<TZaznamBase> plant = TVyrobnaClass::Instance().Create(pripojeni);
    ASSERT_TRUE(plant->Load(QStringLiteral("V1")));
    THistorieDokladuClass noInvoices;
    // Classes are compared by address, which works because Instance() hands out one object per
    // class.
    noInvoices.PouzitTridu = [](const TZaznamClass &cls) { return &cls != &TFakturaClass::Instance(); };
    THistorieDokladu h;
    CollectHistorieDokladu(h, *plant, TVyrobnaClass::Instance(), pripojeni, noInvoices);
    // The same plant has two invoices in the test above, so zero here comes from the filter alone.
    EXPECT_EQ(h.Count(), 0);
}
