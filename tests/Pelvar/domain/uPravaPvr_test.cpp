/*
 * Checks the global list that InitPravaPvr fills: three rows read by position and one looked up by
 * number. It empties the list at the end, so later tests do not inherit it.
 */
#include "uPravaPvr.h"

#include <gtest/gtest.h>

TEST(PravaPvr, ThreeRowsInOrder)
{
    InitPravaPvr();
    const TPrava &prava = GPrava();
    ASSERT_EQ(prava.size(), 3u);
    EXPECT_EQ(prava[0].Pravo, 0);
    EXPECT_FALSE(prava[0].Enabled);
    EXPECT_EQ(prava[1].Nazev, QStringLiteral("Pvr"));
    EXPECT_EQ(prava[1].FontStyles, fsBold);
    EXPECT_EQ(prava[2].PravoRodic, 1);
    EXPECT_EQ(prava[2].NazevVyhl, QStringLiteral("pravo 1"));
    EXPECT_EQ(TPravoClass::GetPravo(2).Nazev, QStringLiteral("Právo 1"));
    for (const TPravo &p : prava) EXPECT_FALSE(p.MaCasoveOmezeni);
    GPrava().clear();
}
