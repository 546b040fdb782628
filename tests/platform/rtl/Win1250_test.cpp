/*
 * Checks conversion between QString and Windows-1250 bytes in both directions.
 */
#include "Win1250.h"

#include <gtest/gtest.h>

TEST(Win1250, CzechLettersRoundTrip)
{
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy. PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY");
    const QByteArray bytes = ToWin1250(czech);
    // The code page uses one byte per character, so the sizes must match.
    EXPECT_EQ(bytes.size(), czech.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xF8); // ř
    EXPECT_EQ(FromWin1250(bytes), czech);
}

TEST(Win1250, UnmappableCharactersBecomeQuestionMarks)
{
    // The literal is split because b is a hexadecimal digit and would be read as part of the \x80
    // escape.
    EXPECT_EQ(ToWin1250(QStringLiteral("a€b中")), QByteArray("a\x80" "b?"));
    EXPECT_FALSE(IsWin1250Representable(QStringLiteral("中")));
    EXPECT_TRUE(IsWin1250Representable(QStringLiteral("čšž€")));
}

TEST(Win1250, EveryByteRoundTrips)
{
    QByteArray all;
    // Includes the byte values to which Windows-1250 assigns no character; they must survive the
    // trip too.
    for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
    EXPECT_EQ(ToWin1250(FromWin1250(all)), all);
}
