#include "uUrEvUtils.h"

#include "uUrServices.h"

#include <gtest/gtest.h>

TEST(RoundByMode, StepsAndDirections)
{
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
    EXPECT_EQ(CalcDPH(true, zzaokHaler, tzaokNull, Currency(100), Currency(21)), Currency(121));
    EXPECT_EQ(CalcDPH(false, zzaokHaler, tzaokNull, Currency(121), Currency(21)), Currency(100));
    EXPECT_EQ(CalcDPH(false, zzaokHaler, tzaokNull, Currency(100), Currency(21)).toDecimalText(), QStringLiteral("82.64"));
    EXPECT_EQ(CalcDPH(true, zzaokNull, tzaokNull, Currency::fromRaw(12345), Currency(15)).toDecimalText(),
              QStringLiteral("1.4197")); // 1.419675 rounds to four places
}

TEST(MoneyText, MasksAndCurrency)
{
    EXPECT_EQ(GetFloatMask(2, true), QStringLiteral(",0.00"));
    EXPECT_EQ(GetFloatMask(0, false), QStringLiteral("0"));
    EXPECT_EQ(GetFloatMask(-1, false), QStringLiteral("0"));
    ScopedServices<TUrServices> services;
    services->mena = [] { return QStringLiteral("Kč"); };
    EXPECT_EQ(FormatCurrMena(true, true, Currency::fromRaw(12345678)), QStringLiteral("1\u00A0234,57 Kč"));
    EXPECT_EQ(FormatCurrMena(false, false, Currency::fromRaw(-5)), QStringLiteral("0,00"));
    EXPECT_EQ(ZpusobZaokText(zzaokPetiHaler), QStringLiteral("Pětihaléř"));
    EXPECT_EQ(TypZaokText(tzaokDolu), QStringLiteral("Dolů"));
}
