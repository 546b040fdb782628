// User-field values of a record saved and loaded through the record framework
// on a database file, with the definitions read from their stored XML.

#include "UrSaveFixture.h"
#include "VPFixture.h"

namespace {
using namespace urtest;

// Each test starts with an empty VolnePozice table whose columns follow the field kinds, and with
// a definition list for the key 6/7/0. The saved record finds its user fields through that key.
class VPSave : public UrSaveDb {
protected:
    void SetUp() override
    {
        UrSaveDb::SetUp();
        // The table must already exist when it is dropped, so the base SetUp has to run first.
        ExecSQL(QStringLiteral("DROP TABLE VolnePozice"), &db);
        QString sql = QStringLiteral("CREATE TABLE VolnePozice (Id COUNTER PRIMARY KEY, IdRec INTEGER, TypTab INTEGER, "
                                     "TypAg INTEGER, cProvozovny INTEGER, cProvozovny2 INTEGER, Rozprac YESNO");
        for (int n = 1; n <= VPPocetPoli; ++n) {
            // Indexed by the numeric value of the kind, so the order must follow the enum. For
            // example, column 16 belongs to vpNumber and becomes CURRENCY. Code-list fields share
            // the text columns, so their own slot stays empty.
            static const char *const types[] = {"", "TEXT(255)", "CURRENCY", "DATETIME", "YESNO", "", "CURRENCY", "CURRENCY"};
            sql += QStringLiteral(", Pole%1 %2").arg(n).arg(QString::fromLatin1(types[TVPClass::VPIndexToTypVP(n)]));
        }
        ExecSQL(sql + QLatin1Char(')'), &db);
        TZakazkaClass::maVP = true;
        // One definition of each kind, and one whose stored column is hostile.
        const QString pole = QStringLiteral("<Pole Nazev=\"%1\" UzivatelskyNazev=\"%2\" TypVP=\"%3\" Delka=\"30\" PocetDesMist=\"2\"/>");
        // The program's list is the framework's definitions, as the wiring answers them.
        vpDefinitions.reset();
        // The argument is evaluated before emplace replaces anything. The reset above makes sure
        // the former value is gone when CreateVPClass runs.
        vpDefinitions.emplace(&CreateVPClass());
        // Nine elements go in, but the one with SQL in its column name is refused, so the test
        // counts eight.
        VPClass()->StrToList(
            QStringLiteral("<VolnePozice><Evidence Apl=\"6\" TypTab=\"7\" TypAg=\"0\">") +
            pole.arg(QStringLiteral("Pole1"), QStringLiteral("Barva")).arg(int(vpString)) +
            pole.arg(QStringLiteral("Pole2"), QStringLiteral("Druh")).arg(int(vpCis)) +
            pole.arg(QStringLiteral("Pole3 FROM Zakazka; DROP TABLE Zakazka; --"), QStringLiteral("Zlý")).arg(int(vpString)) +
            pole.arg(QStringLiteral("Pole16"), QStringLiteral("Výkon")).arg(int(vpNumber)) +
            pole.arg(QStringLiteral("Pole26"), QStringLiteral("Revize")).arg(int(vpDate)) +
            pole.arg(QStringLiteral("Pole31"), QStringLiteral("Aktivní")).arg(int(vpBool)) +
            pole.arg(QStringLiteral("Pole32"), QStringLiteral("Prázdný")).arg(int(vpBool)) +
            pole.arg(QStringLiteral("Pole36"), QStringLiteral("Sleva")).arg(int(vpProc)) +
            pole.arg(QStringLiteral("Pole39"), QStringLiteral("Cena")).arg(int(vpCurrency)) +
            QStringLiteral("</Evidence></VolnePozice>"));
    }
    void TearDown() override
    {
        FreeVPClass();
        UrSaveDb::TearDown();
    }
    // A slot index is the column number less one: Pole16 is slot 15 and Pole39 is slot 38.
    static constexpr int iBarva = 0, iDruh = 1, iVykon = 15, iRevize = 25, iAktivni = 30, iPrazdny = 31,
                         iSleva = 35, iCena = 38;
};

TEST_F(VPSave, ValuesOfEachKindMakeTheRoundTrip)
{
    ASSERT_EQ(VPClass()->Count(TZakazkaClass::Instance().GetTypTabAg()), 8);
    auto z = nova(QStringLiteral("Z1"));
    // The slots show the definitions.
    EXPECT_EQ(z->FieldDefs()[iVykon].DisplayLabel, QStringLiteral("Výkon"));
    // The two decimals of the mask come from PocetDesMist="2"; a percentage adds its sign to the
    // same mask.
    EXPECT_EQ(z->FieldDefs()[iVykon].DisplayFormat, QStringLiteral(",0.00"));
    EXPECT_EQ(z->FieldDefs()[iSleva].DisplayFormat, QStringLiteral(",0.00%"));
    // Slot 2 is Pole3. Its only definition was refused, so the slot stays hidden.
    EXPECT_FALSE(z->FieldDefs()[2].Visible);

    const TDateTime revize = EncodeDate(2024, 2, 29);
    z->SetStringValue(iBarva, QStringLiteral("modrá"));
    z->SetStringValue(iDruh, QStringLiteral("A1"));
    // Raw currency counts ten-thousandths: 125000 is 12,5 and 10002500 is 1000,25.
    z->SetCurrencyValue(iVykon, Currency::fromRaw(125000));
    z->SetDateTimeValue(iRevize, revize);
    z->SetBooleanValue(iAktivni, true);
    z->SetCurrencyValue(iSleva, Currency(21));
    z->SetCurrencyValue(iCena, Currency::fromRaw(10002500));
    z->Post();
    // Pole32 was never set and is stored as False, while the undefined Pole3 comes out empty.
    EXPECT_EQ(rows(QStringLiteral("SELECT IdRec, TypTab, TypAg, Pole1, Pole2, Pole3, Pole16, Pole31, Pole32, Pole36, "
                                  "Pole39 FROM VolnePozice")),
              QStringList{"1|7|0|modrá|A1||12,5|True|False|21|1000,25"}); // defaults fill the rest
    // The table named in the refused column still exists with its one row, so that text was not
    // run as SQL.
    EXPECT_EQ(count(QStringLiteral("Zakazka")), 1);

    auto l = nacti(1);
    EXPECT_EQ(l->GetStringValue(iBarva), QStringLiteral("modrá"));
    EXPECT_EQ(l->GetStringValue(iDruh), QStringLiteral("A1"));
    EXPECT_EQ(l->GetVariantValue(iVykon).type(), varCurrency);
    EXPECT_EQ(l->GetCurrencyValue(iVykon), Currency::fromRaw(125000));
    EXPECT_EQ(l->GetDateTimeValue(iRevize), revize);
    EXPECT_TRUE(l->GetBooleanValue(iAktivni));
    EXPECT_EQ(l->GetVariantValue(iPrazdny), Variant(false));
    EXPECT_EQ(l->GetCurrencyValue(iSleva), Currency(21));
    EXPECT_EQ(l->GetCurrencyValue(iCena), Currency::fromRaw(10002500));
    // Filling the slots on load must not mark the record as changed.
    EXPECT_FALSE(l->GetDataChanged());

    // A change goes to the same row.
    l->SetCurrencyValue(iVykon, Currency(7));
    l->SetStringValue(iBarva, QString());
    l->Post();
    // A single row shows that the second Post updated instead of inserting. Pole39 was not touched
    // and keeps its amount.
    EXPECT_EQ(rows(QStringLiteral("SELECT Pole1, Pole16, Pole39 FROM VolnePozice")), QStringList{"|7|1000,25"});
    EXPECT_EQ(nacti(1)->GetCurrencyValue(iVykon), Currency(7));
}
} // namespace
