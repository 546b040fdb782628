/*
 * Checks the money helpers and the search for the next free code. RoundByMode takes a step and a
 * direction, and CalcDPH and MulDivByMode use the same two settings for the result of their
 * calculation. The double and Currency forms are tested apart, since exact decimal amounts can hit
 * a tie that binary fractions miss. The code searches run once over a table in memory and once
 * over a database table, where the agenda and an extra condition narrow the rows.
 */
#include "uUrEvUtils.h"

#include "JetTestDb.h"
#include "MemTable.h"
#include "uUrServices.h"

#include <gtest/gtest.h>

TEST(RoundByMode, StepsAndDirections)
{
    // Up means away from zero and down means towards it: with a step of 0.05, -1.231 goes up to
    // -1.25, and in whole units -2.9 goes down to -2. Arithmetic rounding takes a tie to the even
    // multiple, so 2.5 gives 2 and 3.5 gives 4. The steps of 0.01, 0.1 and 10 ignore the
    // direction: 26 rounded down to tens is still 30.
    const struct {
        TZpusobZaok mode;
        TTypZaok direction;
        double value, expected;
    } cases[] = {
        {zzaokHaler, tzaokNahoru, 1.231, 1.23}, // this step always rounds to nearest
        {zzaokPetiHaler, tzaokNahoru, 1.231, 1.25},
        {zzaokPetiHaler, tzaokNahoru, -1.231, -1.25},
        {zzaokPetiHaler, tzaokAritmeticky, 1.231, 1.25},
        {zzaokPetiHaler, tzaokDolu, 1.249, 1.2},
        {zzaokKoruna, tzaokAritmeticky, 2.5, 2},
        {zzaokKoruna, tzaokAritmeticky, 3.5, 4},
        {zzaokKoruna, tzaokDolu, 2.9, 2},
        {zzaokKoruna, tzaokDolu, -2.9, -2},
        {zzaokKoruna, tzaokNahoru, 2.1, 3},
        {zzaokPadesatnik, tzaokNahoru, 2.1, 2.5},
        {zzaokDesetnik, tzaokDolu, 2.26, 2.3},
        {zzaokDesetiKoruna, tzaokDolu, 26, 30},
        {zzaokDesetiKoruna, tzaokAritmeticky, 25, 20},
        {zzaokNull, tzaokNahoru, 1.23456, 1.23456},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RoundByMode(c.mode, c.direction, c.value), c.expected)
            << int(c.mode) << "/" << int(c.direction) << " " << c.value;
}

TEST(CalcDPH, AddsAndRemovesVat)
{
    // True adds the tax to a net amount, false works back from a gross one: 121 / 1.21 = 100, and
    // 100 / 1.21 = 82.6446, which rounds to 82.64.
    EXPECT_EQ(CalcDPH(true, zzaokHaler, tzaokNull, Currency(100), Currency(21)), Currency(121));
    EXPECT_EQ(CalcDPH(false, zzaokHaler, tzaokNull, Currency(121), Currency(21)), Currency(100));
    EXPECT_EQ(CalcDPH(false, zzaokHaler, tzaokNull, Currency(100), Currency(21)).toDecimalText(), QStringLiteral("82.64"));
    // The raw number counts ten-thousandths, so 12345 is 1.2345, and times 1.15 it is 1.419675. No
    // step is applied, but Currency still holds just four places.
    EXPECT_EQ(CalcDPH(true, zzaokNull, tzaokNull, Currency::fromRaw(12345), Currency(15)).toDecimalText(),
              QStringLiteral("1.4197")); // 1.419675 rounds to four places
}

// Exact amounts: halves of the step go to the even multiple, with no binary
// fraction to tip them.
TEST(RoundByMode, ExactAmounts)
{
    // StrToCurr expects a decimal comma here, while the table is written with points.
    auto c = [](const char *text) { return StrToCurr(QString::fromLatin1(text).replace(QLatin1Char('.'), QLatin1Char(','))); };
    // The tie is judged in steps, not in units: 100.25 is 200.5 halves and goes to 200, giving
    // 100, while 100.75 is 201.5 halves and goes to 202, giving 101. In the same way 1.005 becomes
    // 1 but 1.015 becomes 1.02, whatever the direction.
    const struct {
        TZpusobZaok mode;
        TTypZaok direction;
        const char *value, *expected;
    } cases[] = {
        {zzaokPadesatnik, tzaokAritmeticky, "100.25", "100"},
        {zzaokPadesatnik, tzaokAritmeticky, "100.75", "101"},
        {zzaokPadesatnik, tzaokAritmeticky, "14317.8", "14318"},
        {zzaokPadesatnik, tzaokNahoru, "-2.1", "-2.5"},
        {zzaokHaler, tzaokDolu, "1.005", "1"},
        {zzaokHaler, tzaokDolu, "1.015", "1.02"},
        {zzaokKoruna, tzaokDolu, "-2.9", "-2"},
        {zzaokDesetiKoruna, tzaokNahoru, "25", "20"},
        {zzaokNull, tzaokNahoru, "1.2345", "1.2345"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(RoundByMode(k.mode, k.direction, c(k.value)), c(k.expected))
            << int(k.mode) << "/" << int(k.direction) << " " << k.value;
    // 11931.50 x 1.21 = 14437.115: the tie goes to the even cent.
    EXPECT_EQ(CalcDPH(true, zzaokHaler, tzaokNull, c("11931.5"), Currency(21)), c("14437.12"));
    EXPECT_EQ(CalcDPH(true, zzaokHaler, tzaokNull, c("11931.7"), Currency(15)), c("13721.46")); // 13721.455
    // Multiplies by the second amount, divides by the third and then rounds: 1000 x 2.5 / 100 =
    // 25, while 1 x 2.5 / 100 = 0.025 falls to 0 in whole units.
    EXPECT_EQ(MulDivByMode(c("1000"), c("2.5"), Currency(100), zzaokKoruna, tzaokAritmeticky), Currency(25));
    EXPECT_EQ(MulDivByMode(Currency(1), c("2.5"), Currency(100), zzaokKoruna, tzaokAritmeticky), Currency(0));
}

TEST(MoneyText, MasksAndCurrency)
{
    // The flag adds the leading comma that asks for thousands separators. A negative number of
    // places is treated as none.
    EXPECT_EQ(GetFloatMask(2, true), QStringLiteral(",0.00"));
    EXPECT_EQ(GetFloatMask(0, false), QStringLiteral("0"));
    EXPECT_EQ(GetFloatMask(-1, false), QStringLiteral("0"));
    ScopedServices<TUrServices> services;
    services->mena = [] { return QStringLiteral("Kč"); };
    // Raw 12345678 is 1234.5678, shown with two places. The thousands separator is a no-break
    // space, so the text must be compared with that character and not a plain space.
    EXPECT_EQ(FormatCurrMena(true, true, Currency::fromRaw(12345678)), QStringLiteral("1\u00A0234,57 Kč"));
    // Raw -5 is -0.0005, which shows as zero and must not keep its minus sign.
    EXPECT_EQ(FormatCurrMena(false, false, Currency::fromRaw(-5)), QStringLiteral("0,00"));
    EXPECT_EQ(ZpusobZaokText(zzaokPetiHaler), QStringLiteral("Pětihaléř"));
    EXPECT_EQ(TypZaokText(tzaokDolu), QStringLiteral("Dolů"));
}

TEST(NextKodMemTable, NextFreeCodeUnderThePrefix)
{
    MemTable t;
    t.AddField(QStringLiteral("Kod"), ftWideString, 20);
    t.CreateDataSet();
    // With no codes at all the numbering starts at 1, padded to the given four digits.
    EXPECT_EQ(NextKodMemTable(t, 4, QStringLiteral("A"), -1), QStringLiteral("A0001"));
    for (const char *kod : {"A0001", "A0003", "B0009", "a0007", "Axyz"}) t.AppendRecord({Variant(QString::fromLatin1(kod))});
    t.AppendRecord({Variant::null()});
    // Hidden records count too.
    t.SetFilter(QStringLiteral("Kod = 'B0009'"));
    t.SetFiltered(true);
    // The highest number under the capital A is 3, so 4 follows. The gap at 2 is not filled, and
    // a0007, Axyz and the Null code have no influence.
    EXPECT_EQ(NextKodMemTable(t, 4, QStringLiteral("A"), -1), QStringLiteral("A0004"));
    // With 3 as the last argument A0003 no longer counts, so A0001 leads to A0002.
    EXPECT_EQ(NextKodMemTable(t, 4, QStringLiteral("A"), 3), QStringLiteral("A0002"));
    // The existing B0009 is read as the number 9, so its own padding does not matter and the new
    // code gets two digits.
    EXPECT_EQ(NextKodMemTable(t, 2, QStringLiteral("B"), -1), QStringLiteral("B10"));
}

TEST(NextKodCis, NumericMaximumUnderThePrefixOfTheAgenda)
{
    JetTestDb t;
    t.exec(QStringLiteral("CREATE TABLE Cis (Id COUNTER PRIMARY KEY, TypAg INTEGER, Kod TEXT(20), Nazev TEXT(50), "
                          "KodUziv TEXT(15))"));
    EXPECT_EQ(NextKodCis(5, t.pripojeni, 4, QStringLiteral("A"), QString()), QStringLiteral("A0001"));
    // "A9" is the text maximum, but "A10" exists: the next code is A11.
    for (const char *row : {"5, 'A9', 'Devet', 'adm'", "5, 'A10', 'Deset', Null", "5, 'B0500', 'Jina', Null",
                            "6, 'A0700', 'Jina agenda', Null"})
        t.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev, KodUziv) VALUES (%1)").arg(QLatin1String(row)));
    // Numbers are compared by value under prefix and agenda, so B0500 and the A0700 of agenda 6
    // play no part.
    EXPECT_EQ(NextKodCis(5, t.pripojeni, 4, QStringLiteral("A"), QString()), QStringLiteral("A0011"));
    EXPECT_EQ(NextKodCis(5, t.pripojeni, 2, QString(), QString()), QString()); // no code is a bare number
    EXPECT_EQ(NextKodCis(5, t.pripojeni, 4, QStringLiteral("A"), QStringLiteral("(KodUziv is null)")),
              QStringLiteral("A0011"));
    // The last argument is an SQL condition on the rows: for user adm just A9 is left, so A0010
    // follows.
    EXPECT_EQ(NextKodCis(5, t.pripojeni, 4, QStringLiteral("A"), QStringLiteral("(KodUziv = 'adm')")),
              QStringLiteral("A0010"));
    t.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev) VALUES (7, 'Cx3', 'Šestnáctkově?')"));
    // An agenda without rows starts at 1, but here a code exists that has no usable number, and
    // the answer is empty text instead of C0001. The caller must be ready for that.
    EXPECT_EQ(NextKodCis(7, t.pripojeni, 4, QStringLiteral("C"), QString()), QString()); // never read as hex

    // Names: another row of the same agenda and user, whatever the case.
    EXPECT_TRUE(ExistujeNazevCis(0, QStringLiteral("deset"), QString(), 5, t.pripojeni));
    EXPECT_FALSE(ExistujeNazevCis(2, QStringLiteral("Deset"), QString(), 5, t.pripojeni)); // itself
    // The row Deset has a Null user, so it does not count as a duplicate for adm, while Devet
    // below does.
    EXPECT_FALSE(ExistujeNazevCis(0, QStringLiteral("Deset"), QStringLiteral("adm"), 5, t.pripojeni));
    EXPECT_TRUE(ExistujeNazevCis(0, QStringLiteral("Devet"), QStringLiteral("adm"), 5, t.pripojeni));
    EXPECT_FALSE(ExistujeNazevCis(0, QStringLiteral("Deset"), QString(), 6, t.pripojeni));
    // The apostrophe must not end the text literal in the query; the name is simply not found.
    EXPECT_FALSE(ExistujeNazevCis(0, QStringLiteral("O'Brien"), QString(), 5, t.pripojeni));
}
