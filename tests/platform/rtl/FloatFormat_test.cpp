#include "Currency.h"
#include "Exception.h"
#include "FloatFormat.h"
#include "Format.h"

#include <gtest/gtest.h>

namespace {
const QString nb = QString(QChar(0x00A0)); // the Czech thousands separator

struct MaskCase {
    const char *mask;
    double value;
    QString expected;
};

class FormatFloatCases : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FormatFloatCases, FormatsAsDelphi)
{
    const MaskCase &c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), c.expected) << c.mask << " " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, FormatFloatCases,
    ::testing::Values(MaskCase{",0.00", 1234567.891, QStringLiteral("1") + nb + "234" + nb + "567,89"},
                      MaskCase{",0.00", -1234.5, QStringLiteral("-1") + nb + "234,50"},
                      MaskCase{",0.00", 0.125, QStringLiteral("0,13")},   // decimal tie rounds away from zero
                      MaskCase{",0.00", -0.125, QStringLiteral("-0,13")},
                      MaskCase{"0.00", 2.675, QStringLiteral("2,67")},    // binary value lies below the tie
                      MaskCase{"0.00", -0.001, QStringLiteral("0,00")},   // rounds to zero: no minus sign
                      MaskCase{"0.000", 1.0625, QStringLiteral("1,063")},
                      MaskCase{"#,##0", 999.5, QStringLiteral("1") + nb + "000"},
                      MaskCase{"#,##0", 0, QStringLiteral("0")},
                      MaskCase{"0.##", 5, QStringLiteral("5")},
                      MaskCase{"0.##", 5.1, QStringLiteral("5,1")},
                      MaskCase{"#.##", 0.5, QStringLiteral(",5")},
                      MaskCase{"0000", 42, QStringLiteral("0042")},
                      MaskCase{"0", 2.5, QStringLiteral("3")},
                      MaskCase{"0", -2.5, QStringLiteral("-3")},
                      MaskCase{",0", 1234567, QStringLiteral("1") + nb + "234" + nb + "567"},
                      MaskCase{"0.00;(0.00)", -3.5, QStringLiteral("(3,50)")},
                      MaskCase{"0.00;(0.00);nula", 0, QStringLiteral("nula")},
                      MaskCase{";0", 7, QStringLiteral("7")},           // empty positive section: general format
                      MaskCase{";0", -7, QStringLiteral("7")},
                      MaskCase{"0.0 \"kWh\"", 12.34, QStringLiteral("12,3 kWh")},
                      MaskCase{"000-000", 123456, QStringLiteral("123-456")},
                      MaskCase{"0.00E+00", 12345, QStringLiteral("1,23E+04")},
                      MaskCase{"", 0.1 + 0.2, QStringLiteral("0,3")}));

TEST(FloatToStr, GeneralFormatWith15Digits)
{
    const struct {
        double value;
        const char *expected;
    } cases[] = {
        {0, "0"},          {1.5, "1,5"},        {-1.5, "-1,5"},        {0.1 + 0.2, "0,3"},
        {1e15, "1E15"},    {123456789012345.0, "123456789012345"},   {1e20, "1E20"},
        {0.0001, "0,0001"}, {0.00001, "1E-5"},  {1.0 / 3, "0,333333333333333"}, {-2.5e-10, "-2,5E-10"},
    };
    for (const auto &c : cases) EXPECT_EQ(FloatToStr(c.value), QString::fromUtf8(c.expected)) << c.value;
}

TEST(StrToFloat, AcceptsDelphiTextAndRefusesTheRest)
{
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral(" 1,5 "), v));
    EXPECT_DOUBLE_EQ(v, 1.5);
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("-2,5E3"), v));
    EXPECT_DOUBLE_EQ(v, -2500);
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("+7"), v));
    EXPECT_DOUBLE_EQ(v, 7);
    for (const char *bad : {"1.5", "1 000", "", "abc", "1,5,5", "1E", ","})
        EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(bad), v)) << bad;
    EXPECT_THROW(StrToFloat(QStringLiteral("x")), EConvertError);
}

TEST(Currency, ProductsRoundToFourDecimalsHalfToEven)
{
    // 0.0001 * 0.5 = 0.00005: a tie, rounds to the even 0.0000; 0.0003 * 0.5 rounds up to 0.0002.
    EXPECT_EQ((Currency::fromRaw(1) * Currency::fromRaw(5000)).raw(), 0);
    EXPECT_EQ((Currency::fromRaw(3) * Currency::fromRaw(5000)).raw(), 2);
    EXPECT_EQ((Currency::fromRaw(-3) * Currency::fromRaw(5000)).raw(), -2);
    EXPECT_EQ((Currency(1234) * Currency::fromRaw(2100)).toDecimalText(), QStringLiteral("259.14"));
    EXPECT_EQ(Currency::fromDouble(0.00005).raw(), 0);
    EXPECT_EQ(Currency::fromDouble(1.15).raw(), 11500); // 11499.999999999998 rounds to nearest
    EXPECT_EQ(Currency(100).multipliedBy(0.21).toDecimalText(), QStringLiteral("21"));
    EXPECT_EQ(Currency::fromRaw(12345).multipliedBy(0.5).raw(), 6172); // 6172.5 ties to even
}

TEST(Currency, TextFormsAreExact)
{
    Currency c;
    ASSERT_TRUE(TryStrToCurr(QStringLiteral("1234,5678"), c));
    EXPECT_EQ(c.raw(), 12345678);
    EXPECT_EQ(CurrToStr(c), QStringLiteral("1234,5678"));
    EXPECT_EQ(FormatCurr(QStringLiteral(",0.00"), Currency::fromRaw(26750)), QStringLiteral("2,68"));
    EXPECT_EQ(FormatCurr(QStringLiteral(",0.00"), Currency::fromRaw(-12345678901234)),
              QStringLiteral("-1") + nb + "234" + nb + "567" + nb + "890,12");
    ASSERT_TRUE(TryStrToCurr(QStringLiteral("0,00005"), c)); // beyond four places: half to even
    EXPECT_EQ(c.raw(), 0);
    ASSERT_TRUE(TryStrToCurr(QStringLiteral("0,00015"), c));
    EXPECT_EQ(c.raw(), 2);
    EXPECT_FALSE(TryStrToCurr(QStringLiteral("12.5"), c));
    EXPECT_EQ(CurrToStr(Currency()), QStringLiteral("0"));
}

TEST(Format, DelphiSpecifiers)
{
    const struct {
        QString got;
        QString expected;
    } cases[] = {
        {Format(QStringLiteral("%s verze %s startuje."), {"Pelvar", "1.0.0.0"}), QStringLiteral("Pelvar verze 1.0.0.0 startuje.")},
        {Format(QStringLiteral("%.4d"), {7}), QStringLiteral("0007")},
        {Format(QStringLiteral("_%.4d"), {-7}), QStringLiteral("_-0007")},
        {Format(QStringLiteral("%s_%.2d_%.4d"), {"Pvr", 1, 1}), QStringLiteral("Pvr_01_0001")},
        {Format(QStringLiteral("%1:s-%0:s-%s"), {"a", "b", "c"}), QStringLiteral("b-a-b")},
        {Format(QStringLiteral("[%5s][%-5s]"), {"ab", "ab"}), QStringLiteral("[   ab][ab   ]")},
        {Format(QStringLiteral("[%*d]"), {4, 12}), QStringLiteral("[  12]")},
        {Format(QStringLiteral("%x %.8x"), {255, 255}), QStringLiteral("FF 000000FF")},
        {Format(QStringLiteral("%u"), {-1}), QStringLiteral("4294967295")},
        {Format(QStringLiteral("%f"), {2.5}), QStringLiteral("2,50")},
        {Format(QStringLiteral("%.0f"), {2.5}), QStringLiteral("3")},
        {Format(QStringLiteral("%n"), {1234567.891}), QStringLiteral("1") + nb + "234" + nb + "567,89"},
        {Format(QStringLiteral("%m"), {Currency::fromRaw(-12345000)}), QStringLiteral("-1") + nb + "234,50 Kč"},
        {Format(QStringLiteral("%e"), {1234.5}), QStringLiteral("1,23450000000000E+003")},
        {Format(QStringLiteral("Základ DPH (%g%%)"), {21.0}), QStringLiteral("Základ DPH (21%)")},
        {Format(QStringLiteral("%.2s"), {"abc"}), QStringLiteral("ab")},
    };
    for (const auto &c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Format, RefusesMismatchedOrMissingArguments)
{
    EXPECT_THROW(Format(QStringLiteral("%d"), {"x"}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%s %s"), {"x"}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%k"), {1}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%"), {1}), EConvertError);
}
} // namespace
