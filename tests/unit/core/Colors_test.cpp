/*
 * Checks colour arithmetic and conversion for two layouts: TColor, which keeps red in the lowest
 * byte, and TColor32, which keeps alpha in the highest. Tables and single checks cover lightening,
 * system colour lookup, the bridge to QColor, the text form and alpha mixing. System colours pass
 * through a replaceable service hook, which one test swaps for the length of a block.
 */
#include "AlphaBlend.h"
#include "Colors.h"
#include "CoreServices.h"
#include "Exception.h"

#include <gtest/gtest.h>

TEST(LightenColor, ChangesEachChannelByPercent)
{
    // Each channel moves by percent * 2.55 and is held within 0 to 255. For 20 percent the step is
    // 51, so 0x80 (128) becomes 179, or 0xB3, and 0xFF stays. For -20, 0x50 (80) becomes 29, or
    // 0x1D, while 0x30 and 0x10 stop at 0. A step of 0.51 rounds to 1 and 0.4845 to 0. The top
    // byte of a plain colour is kept.
    struct Case {
        TColor color;
        float percent;
        TColor expected;
    };
    const Case cases[] = {
        {0x00808080, 20, 0x00B3B3B3},  {0x00808080, -100, 0x00000000}, {0x00808080, 100, 0x00FFFFFF},
        {0x0000FF80, 20, 0x0033FFB3},  {0x00103050, -20, 0x0000001D},  {0x02808080, 20, 0x02B3B3B3},
        {0x00808080, 0, 0x00808080},   {0x00000000, 0.2f, 0x00010101}, {0x00000000, 0.19f, 0x00000000},
        // 50 * 2.55 is just above 127.5 in extended precision: black becomes clGray.
        {clBlack, 50, 0x00808080},     {clWindowText, 100, 0x00FFFFFF}, {clWindow, -100, 0x00000000},  {clBtnFace, 0, 0x00F0F0F0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LightenColor(c.color, c.percent), c.expected) << std::hex << c.color << " by " << c.percent;
}

TEST(LightenColor, ResolvesSystemColoursThroughTheHook)
{
    {
        // The replacement hook lasts until the end of this block; the check after it proves that
        // the default colour is back.
        ScopedServices<TCoreServices> services;
        services->sysColor = [](int index) { return index == 8 ? TColor(0x00102030) : clWhite; };
        EXPECT_EQ(ColorToRGB(clWindowText), 0x00102030);
        // Resolving comes before lightening: 0x10, 0x20 and 0x30 each gain 51, giving 0x43, 0x53
        // and 0x63.
        EXPECT_EQ(LightenColor(clWindowText, 20), 0x00435363);
        EXPECT_EQ(TColorToQColor(clWindowText), QColor(0x30, 0x20, 0x10));
    }
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
}

TEST(Colors, QColorBridge)
{
    EXPECT_EQ(TColorToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(TColorToQColor(0x00563412), QColor(0x12, 0x34, 0x56));
    // TColor has no place for alpha, so 0x80 is dropped.
    EXPECT_EQ(QColorToTColor(QColor(0x12, 0x34, 0x56, 0x80)), 0x00563412);
    EXPECT_EQ(QColorToTColor(QColor(Qt::blue)), clBlue);
    EXPECT_EQ(QColorToTColor(QColor::fromHsv(0, 255, 255)), clRed);
    EXPECT_FALSE(TColorToQColor(clNone).isValid());
    EXPECT_FALSE(TColorToQColor(clDefault).isValid());
    // An invalid QColor maps to clNone, so clDefault does not survive a round trip.
    EXPECT_EQ(QColorToTColor(QColor()), clNone);
}

TEST(Colors, TextForm)
{
    struct Case {
        TColor color;
        QString text;
    };
    const Case cases[] = {
        {clGray, QStringLiteral("clGray")},          {clWindowText, QStringLiteral("clWindowText")},
        {clNone, QStringLiteral("clNone")},          {0x00B3B3B3, QStringLiteral("$00B3B3B3")},
        {clBtnFace, QStringLiteral("clBtnFace")},    {static_cast<TColor>(0xFF0000FF), QStringLiteral("$FF0000FF")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ColorToString(c.color), c.text);
        EXPECT_EQ(StringToColor(c.text), c.color) << c.text.toStdString();
    }
    EXPECT_EQ(StringToColor(QStringLiteral("CLGRAY")), clGray);
    EXPECT_EQ(StringToColor(QStringLiteral("255")), clRed);
    // This is 0xFF00000F as a signed number. A sign is accepted in decimal text but not after the
    // $.
    EXPECT_EQ(StringToColor(QStringLiteral("-16777201")), clBtnFace);
    for (const QString &bad : {QStringLiteral("clGrey"), QStringLiteral(""), QStringLiteral("$"), QStringLiteral("$-5"),
                               QStringLiteral("$1FFFFFFFF")})
        EXPECT_THROW(StringToColor(bad), EConvertError) << bad.toStdString();
}

TEST(AlphaBlend, MixAndOver)
{
    EXPECT_EQ(MixColors(0xFF00FF80, 0x00FF0000, 0), 0x00FF0000u);
    EXPECT_EQ(MixColors(0xFF00FF80, 0x00FF0000, 255), 0xFF00FF80u);
    // All four bytes are mixed, alpha too. With weight 128 of 255, alpha goes from 0 to 0x80, red
    // falls from 0xFF to 0x7F and blue reaches 0x40.
    EXPECT_EQ(MixColors(0xFF00FF80, 0x00FF0000, 128), 0x807F8040u);
    TColor32 y = 0x00FF0000;
    MixColorsInto(0xFF00FF80, y, 128);
    EXPECT_EQ(y, 0x807F8040u);

    // AlphaOver takes the weight from the alpha of its first colour.
    EXPECT_EQ(AlphaOver(0x80FFFFFF, 0xFF000000), MixColors(0x80FFFFFF, 0xFF000000, 0x80));
    // The scale runs to 256, not 255, and 256 means unscaled.
    EXPECT_EQ(AlphaOverScaled(0x80FFFFFF, 0xFF000000, 256), AlphaOver(0x80FFFFFF, 0xFF000000));
    EXPECT_EQ(AlphaOverScaled(0x80FFFFFF, 0xFF000000, 0), 0xFF000000u);

    // One transparent, one opaque and one half-transparent pixel, so the line routines meet both
    // extremes and a real mix.
    const TColor32 src[] = {0x00FFFFFF, 0xFF123456, 0x80FFFFFF};
    TColor32 dst[] = {0xFF000000, 0xFF000000, 0xFF000000};
    AlphaOverLine(src, dst, 3);
    EXPECT_EQ(dst[0], 0xFF000000u);
    EXPECT_EQ(dst[1], 0xFF123456u);
    EXPECT_EQ(dst[2], AlphaOver(0x80FFFFFF, 0xFF000000));
    // AlphaOverLine has overwritten dst, so the scaled run needs a fresh background.
    TColor32 scaled[] = {0xFF000000, 0xFF000000, 0xFF000000};
    AlphaOverLineScaled(src, scaled, 3, 128);
    EXPECT_EQ(scaled[0], 0xFF000000u);
    EXPECT_EQ(scaled[2], AlphaOverScaled(0x80FFFFFF, 0xFF000000, 128));
}
