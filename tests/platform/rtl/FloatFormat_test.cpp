/*
 * Tests the conversion between numbers and Czech text, and the arithmetic of Currency, which holds
 * an amount as a 64-bit count of ten-thousandths. Masks, FloatToStrF and Format are checked for
 * doubles and for Currency, because the two round differently: a double's tie goes away from zero,
 * a Currency's goes to the even digit. The parsing tests cover the opposite direction and what
 * must be refused. The range tests demand EConvertError wherever a result would not fit, so no
 * amount may wrap around. The tests share only the separator constant and don't depend on their
 * order.
 */
#include "Currency.h"
#include "Exception.h"
#include "FloatFormat.h"
#include "Format.h"
#include "Variant.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {
const QString nb = QString(QChar(0x00A0)); // the Czech thousands separator

// The expected text is a QString because many results contain the no-break space, which is joined
// in from nb.
struct MaskCase {
    const char *mask;
    double value;
    QString expected;
};

// An empty fixture; it only carries one MaskCase to each test instance, so every row passes or
// fails on its own.
class FormatFloatCases : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FormatFloatCases, FormatsAsDelphi)
{
    const MaskCase &c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), c.expected) << c.mask << " " << c.value;
}

// Sections are split by semicolons into positive, negative and zero. A negative section gets the
// value without its sign, which is why ";0" turns -7 into 7 and the brackets in "(0.00)" replace
// the minus. In the mask a dot marks the decimal place and a comma asks for grouping, whatever the
// output uses. A zero placeholder forces a digit and # doesn't, so 0.5 with "#.##" gives ",5".
// Surplus digits go to the first placeholder, and literals between placeholders keep their place
// counted from the right.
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
                      MaskCase{"", 0.1 + 0.2, QStringLiteral("0,3")},
                      // Digits come from the 18-digit extended form: ...04499999999999998 rounds down.
                      MaskCase{"0.00", 100000.045, QStringLiteral("100000,04")},
                      MaskCase{"0.00", 1.005, QStringLiteral("1,00")},
                      MaskCase{"0.00", -0.005, QStringLiteral("-0,01")}, // a double's tie goes away from zero
                      MaskCase{"0", 0.5, QStringLiteral("1")},
                      MaskCase{"0", -0.5, QStringLiteral("-1")},
                      MaskCase{"0.0", 0.25, QStringLiteral("0,3")},
                      MaskCase{"0.0", -0.25, QStringLiteral("-0,3")},
                      MaskCase{"0.000", -1.0625, QStringLiteral("-1,063")},
                      // Up to 18 integer digits stay fixed; more switch to the general format.
                      MaskCase{"0", 123456789012345678.0, QStringLiteral("123456789012345680")},
                      MaskCase{"#,##0.00", 1e19, QStringLiteral("1E19")},
                      MaskCase{"0", -1.5e20, QStringLiteral("-1,5E20")},
                      // A section without digit placeholders prints its text only.
                      MaskCase{"\"abc\"", 5, QStringLiteral("abc")},
                      MaskCase{"0;\"záporné\"", -5, QStringLiteral("záporné")},
                      MaskCase{"0.00", std::numeric_limits<double>::quiet_NaN(), QStringLiteral("NAN")},
                      MaskCase{"0.00", -std::numeric_limits<double>::infinity(), QStringLiteral("-INF")}));

// Currency formats from its exact value and rounds a tie at the last shown decimal to even.
TEST(Currency, FormattingRoundsTiesToEven)
{
    const struct {
        const char *mask;
        int64_t raw;
        const char *expected;
    } masks[] = {
        {",0.00", 123450, "12,34"},  {",0.00", 123550, "12,36"},   {",0.00", 123451, "12,35"},
        {",0.00", -50, "0,00"},      {",0.00", -150, "-0,02"},     {",0.00", -123450, "-12,34"},
        {"0", 25000, "2"},           {"0", 35000, "4"},            {"0", -25000, "-2"},
        {"0.0", 12500, "1,2"},       {"0.0", 12501, "1,3"},        {"0.0", 13500, "1,4"},
        {"0.000", 12345, "1,234"},   {"0.000", 12355, "1,236"},    {"0.000", -12345, "-1,234"},
        {"0.00", 26750, "2,68"},     {"0.00;(0.00);nula", -50, "nula"},
    };
    for (const auto &c : masks)
        EXPECT_EQ(FormatCurr(QString::fromUtf8(c.mask), Currency::fromRaw(c.raw)), QString::fromUtf8(c.expected))
            << c.mask << " " << c.raw;

    EXPECT_EQ(CurrToStrF(Currency::fromRaw(123450), ffFixed, 2), QStringLiteral("12,34"));
    EXPECT_EQ(CurrToStrF(Currency::fromRaw(-50), ffCurrency, 2), QStringLiteral("0,00 Kč"));
    EXPECT_EQ(CurrToStrF(Currency::fromRaw(-12345), ffNumber, 3), QStringLiteral("-1,234"));
    // The raw value is 1234567890.1234, so this shows the grouping of a long amount as well as the
    // dropped decimals.
    EXPECT_EQ(CurrToStrF(Currency::fromRaw(12345678901234), ffNumber, 0),
              QStringLiteral("1") + nb + "234" + nb + "567" + nb + "890");
    // Without a precision %m writes two decimals and the currency sign, and it keeps the rounding
    // to even: 12.345 gives 12,34.
    EXPECT_EQ(Format(QStringLiteral("%m"), {Currency::fromRaw(123450)}), QStringLiteral("12,34 Kč"));
    EXPECT_EQ(Format(QStringLiteral("%.2f|%.1n"), {Currency::fromRaw(-50), Currency::fromRaw(-12500)}),
              QStringLiteral("0,00|-1,2"));
    // General and exponent formats of a Currency always use its 19 digits.
    EXPECT_EQ(Format(QStringLiteral("%g %.2g"), {Currency::fromRaw(1234567890123456789), Currency::fromRaw(15)}),
              QStringLiteral("123456789012345,6789 0,0015"));
}

// The value is first rounded to the precision in significant digits, then written with the wanted
// decimals: 1234.5678 at precision 4 becomes 1235 and then 1235,00. If the integer part needs more
// digits than the precision, the exponent form is used. For the exponent and general formats the
// digits argument is the least number of exponent digits instead, and 9 is cut to 4, as in E+0003.
TEST(FloatToStrF, PrecisionAppliesToEveryFormat)
{
    const struct {
        double value;
        TFloatFormat format;
        int precision, digits;
        QString expected;
    } cases[] = {
        {-1234.5678, ffFixed, 4, 2, QStringLiteral("-1235,00")},
        {345.6789, ffFixed, 5, 3, QStringLiteral("345,680")},
        {345.6789, ffNumber, 5, 3, QStringLiteral("345,680")},
        {1234567.891, ffNumber, 15, 2, QStringLiteral("1") + nb + "234" + nb + "567,89"},
        {1e16, ffNumber, 15, 2, QStringLiteral("1E16")}, // more integer digits than the precision
        {99999.5, ffFixed, 5, 0, QStringLiteral("1E5")},   // rounding carries past the precision
        {-1234.5, ffCurrency, 15, 2, QStringLiteral("-1") + nb + "234,50 Kč"},
        {1234.5678, ffCurrency, 4, 2, QStringLiteral("1") + nb + "235,00 Kč"},
        {1234.5678, ffCurrency, 3, 2, QStringLiteral("1,23E03")},
        {0.5, ffFixed, 15, 0, QStringLiteral("1")},
        {-0.5, ffFixed, 15, 0, QStringLiteral("-1")},
        {0.004, ffFixed, 15, 2, QStringLiteral("0,00")},
        {1.5, ffFixed, 15, 40, QStringLiteral("1,500000000000000000")}, // at most 18 decimals
        // Precision is taken between 2 and 18.
        {3.14159, ffGeneral, 0, 0, QStringLiteral("3,1")},
        {3.14159, ffGeneral, 1, 0, QStringLiteral("3,1")},
        {0.1, ffGeneral, 30, 0, QStringLiteral("0,100000000000000006")}, // all 18 digits of the extended form
        {1234.5, ffExponent, 4, 2, QStringLiteral("1,235E+03")},
        {1234.5, ffExponent, 0, 9, QStringLiteral("1,2E+0003")},
        {1e-10, ffGeneral, 15, 3, QStringLiteral("1E-010")},
        {std::numeric_limits<double>::quiet_NaN(), ffFixed, 15, 2, QStringLiteral("NAN")},
        {std::numeric_limits<double>::infinity(), ffNumber, 15, 2, QStringLiteral("INF")},
        {-std::numeric_limits<double>::infinity(), ffExponent, 15, 2, QStringLiteral("-INF")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected)
            << c.value << " format " << c.format << " " << c.precision << "/" << c.digits;
}

// The fixed form holds up to 15 integer digits, so 123456789012345 stays as it is and 1e15, with
// 16, becomes 1E15. On the small side 0.0001 is still fixed and 0.00001 is not. Rounding to 15
// digits also hides the binary remainder of 0.1 + 0.2.
TEST(FloatToStr, GeneralFormatWith15Digits)
{
    const struct {
        double value;
        const char *expected;
    } cases[] = {
        {0, "0"},          {1.5, "1,5"},        {-1.5, "-1,5"},        {0.1 + 0.2, "0,3"},
        {1e15, "1E15"},    {123456789012345.0, "123456789012345"},   {1e20, "1E20"},
        {0.0001, "0,0001"}, {0.00001, "1E-5"},  {1.0 / 3, "0,333333333333333"}, {-2.5e-10, "-2,5E-10"},
        {std::numeric_limits<double>::max(), "1,79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), "4,94065645841247E-324"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"}, {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto &c : cases) EXPECT_EQ(FloatToStr(c.value), QString::fromUtf8(c.expected)) << c.value;
}

// What FloatToStr writes, StrToFloat reads back, also at the ends of the double range.
TEST(FloatToStr, TextReadsBack)
{
    const double values[] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                             1e308, -123.456, 0.1 + 0.2};
    for (double v : values) {
        double back = 0;
        ASSERT_TRUE(TryStrToFloat(FloatToStr(v), back)) << FloatToStr(v).toStdString();
        // Fifteen digits can't restore every bit, so the ratio is compared. A ratio also suits the
        // whole range, where a fixed difference would mean nothing for both 1e308 and the smallest
        // denormal.
        EXPECT_NEAR(back / v, 1.0, 1e-14) << v;
    }
    // The 15-digit text of the largest double is slightly above that double, which is about
    // 1.7976931348623157E308. It must still read back as the largest value and not as an overflow;
    // one more in the last digit is refused below.
    EXPECT_EQ(StrToFloat(QStringLiteral("1,79769313486232E308")), std::numeric_limits<double>::max());
    double v = 0;
    for (const char *beyond : {"1,79769313486233E308", "1,8E308", "1E309", "-1E400"})
        EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(beyond), v)) << beyond;
}

// The decimal separator is the comma, and blanks are allowed only around the number. The refused
// texts include a dot, a grouping space, an exponent without digits and a comma without digits.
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

// The product of two raw values has to be divided by 10000 again, and that division rounds. Raw 3
// times raw 5000 is 15000, or 1.5, which goes to the even 2; the negative product mirrors it.
TEST(Currency, ProductsRoundToFourDecimalsHalfToEven)
{
    // 0.0001 * 0.5 = 0.00005: a tie, rounds to the even 0.0000; 0.0003 * 0.5 rounds up to 0.0002.
    EXPECT_EQ((Currency::fromRaw(1) * Currency::fromRaw(5000)).raw(), 0);
    EXPECT_EQ((Currency::fromRaw(3) * Currency::fromRaw(5000)).raw(), 2);
    EXPECT_EQ((Currency::fromRaw(-3) * Currency::fromRaw(5000)).raw(), -2);
    // toDecimalText writes a dot and drops trailing zeros, unlike CurrToStr, which writes the
    // Czech comma.
    EXPECT_EQ((Currency(1234) * Currency::fromRaw(2100)).toDecimalText(), QStringLiteral("259.14"));
    // From a double in extended precision: the double 0.00005 lies just above the tie.
    EXPECT_EQ(Currency::fromDouble(0.00005).raw(), 1);
    EXPECT_EQ(Currency::fromDouble(-0.00005).raw(), -1);
    EXPECT_EQ(Currency::fromDouble(1.15).raw(), 11500); // 11499.999999999999 rounds to nearest
    // The double 0.21 is slightly below 21 hundredths. The rounding to four places absorbs that,
    // so the result is exactly 21.
    EXPECT_EQ(Currency(100).multipliedBy(0.21).toDecimalText(), QStringLiteral("21"));
    EXPECT_EQ(Currency::fromRaw(12345).multipliedBy(0.5).raw(), 6172); // 6172.5 ties to even
}

// Amounts must go between text and raw value without passing through a rounded double, so all four
// decimals survive.
TEST(Currency, TextFormsAreExact)
{
    Currency c;
    ASSERT_TRUE(TryStrToCurr(QStringLiteral("1234,5678"), c));
    EXPECT_EQ(c.raw(), 12345678);
    EXPECT_EQ(CurrToStr(c), QStringLiteral("1234,5678"));
    // Raw 26750 is exactly 2.675 and rounds to 2,68, while the double 2.675 in the mask table lies
    // below the tie and gives 2,67.
    EXPECT_EQ(FormatCurr(QStringLiteral(",0.00"), Currency::fromRaw(26750)), QStringLiteral("2,68"));
    EXPECT_EQ(FormatCurr(QStringLiteral(",0.00"), Currency::fromRaw(-12345678901234)),
              QStringLiteral("-1") + nb + "234" + nb + "567" + nb + "890,12");
    ASSERT_TRUE(TryStrToCurr(QStringLiteral("0,00005"), c)); // beyond four places: half to even
    EXPECT_EQ(c.raw(), 0);
    // This is 1.5 ten-thousandths, a tie between 1 and 2, and 2 is even. The text before it, half
    // a ten-thousandth, goes to 0 by the same rule.
    ASSERT_TRUE(TryStrToCurr(QStringLiteral("0,00015"), c));
    EXPECT_EQ(c.raw(), 2);
    EXPECT_FALSE(TryStrToCurr(QStringLiteral("12.5"), c));
    EXPECT_EQ(CurrToStr(Currency()), QStringLiteral("0"));
}

// Conversions into Currency accept its whole range and refuse the rest; nothing wraps.
TEST(Currency, RangeIsCheckedNeverWrapped)
{
    // The range is not symmetric: the smallest amount ends in 5808, the largest in 5807. The raw
    // value is compared only in rows marked valid. An exponent is accepted as long as the amount
    // fits, so 9,2E14 passes and 1E15 doesn't.
    const struct {
        const char *text;
        bool valid;
        int64_t raw;
    } texts[] = {
        {"922337203685477,5807", true, std::numeric_limits<int64_t>::max()},
        {"-922337203685477,5808", true, std::numeric_limits<int64_t>::min()},
        {"922337203685477,5808", false, 0},
        {"-922337203685477,5809", false, 0},
        {"922337203685477,58075", false, 0}, // rounds up past the largest value
        {"9999999999999999", false, 0},
        {"1E15", false, 0},
        {"9,2E14", true, 9200000000000000000},
    };
    for (const auto &t : texts) {
        Currency c;
        EXPECT_EQ(TryStrToCurr(QString::fromUtf8(t.text), c), t.valid) << t.text;
        if (t.valid) { EXPECT_EQ(c.raw(), t.raw) << t.text; }
    }
    EXPECT_THROW(StrToCurr(QStringLiteral("922337203685477,5808")), EConvertError);

    EXPECT_EQ(Currency::fromDouble(922337203685477.0).raw(), 9223372036854770000);
    EXPECT_EQ(Currency::fromDouble(-922337203685477.5).raw(), -9223372036854775000);
    // The whole numbers here are the first ones past the limit of 922337203685477.5807. NaN needs
    // its own refusal, because it compares false with both limits.
    for (double outside : {922337203685478.0, -922337203685478.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()})
        EXPECT_THROW(Currency::fromDouble(outside), EConvertError) << outside;

    // Products too.
    const Currency largest = Currency::fromRaw(std::numeric_limits<int64_t>::max());
    EXPECT_THROW(largest * Currency(2), EConvertError);
    // The raw product before the division by 10000 is about 9.2E22, far beyond 64 bits, and yet
    // the result fits. The step in between therefore needs more room than the result.
    EXPECT_EQ((largest * Currency(1)).raw(), largest.raw());
    for (double factor : {2.0, 1e300, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()})
        EXPECT_THROW(largest.multipliedBy(factor), EConvertError) << factor;
    // A tiny factor is no error: the result simply rounds to zero.
    EXPECT_EQ(Currency(100).multipliedBy(1e-300).raw(), 0);
    // Half of the largest raw value ends in 903.5. A double can't hold that many digits, so the
    // tie is only seen, and sent to the even 904, if the product is computed exactly.
    EXPECT_EQ(largest.multipliedBy(0.5).raw(), 4611686018427387904); // ...903.5 to even
    EXPECT_EQ(Currency::fromRaw(1).multipliedBy(0.5).raw(), 0);       // a tie below the estimate's cut-off
}

// Sums, differences, negation and integer products raise instead of wrapping.
TEST(Currency, EveryOperatorRefusesToWrap)
{
    const Currency largest = Currency::fromRaw(std::numeric_limits<int64_t>::max());
    const Currency smallest = Currency::fromRaw(std::numeric_limits<int64_t>::min());
    const Currency tick = Currency::fromRaw(1);
    const struct {
        const char *what;
        // The operation is stored and not run here, so that a throw happens inside EXPECT_THROW
        // and not while the table is being built.
        std::function<Currency()> op;
        int64_t raw; // when it fits
        bool fits;
    } cases[] = {
        {"largest whole amount", [] { return Currency(int64_t{922337203685477}); }, 9223372036854770000, true},
        {"whole amount above the range", [] { return Currency(int64_t{922337203685478}); }, 0, false},
        {"whole amount below the range", [] { return Currency(int64_t{-922337203685478}); }, 0, false},
        {"largest + 0.0001", [&] { return largest + tick; }, 0, false},
        {"smallest - 0.0001", [&] { return smallest - tick; }, 0, false},
        {"largest - smallest", [&] { return largest - smallest; }, 0, false},
        {"-smallest", [&] { return -smallest; }, 0, false},
        {"-largest", [&] { return -largest; }, std::numeric_limits<int64_t>::min() + 1, true},
        {"+= past the top", [&] { Currency c = largest; c += tick; return c; }, 0, false},
        {"-= past the bottom", [&] { Currency c = smallest; c -= tick; return c; }, 0, false},
        {"1.5 * 9000000000000000", [] { return Currency::fromRaw(15000) * int64_t{9000000000000000}; }, 0, false},
        {"largest * 2", [&] { return largest * 2; }, 0, false},
        {"smallest * -1", [&] { return smallest * int64_t{-1}; }, 0, false},
        {"1.5 * 600000000000000", [] { return Currency::fromRaw(15000) * int64_t{600000000000000}; },
         9000000000000000000, true},
        {"a large whole Variant as money", [] { return Variant(int64_t{1} << 62).toCurrency(); }, 0, false},
        {"smallest * -1.0", [&] { return smallest.multipliedBy(-1.0); }, 0, false},
        {"largest * -1.0", [&] { return largest.multipliedBy(-1.0); }, std::numeric_limits<int64_t>::min() + 1, true},
    };
    for (const auto &c : cases) {
        if (c.fits)
            EXPECT_EQ(c.op().raw(), c.raw) << c.what;
        else
            EXPECT_THROW(c.op(), EConvertError) << c.what;
    }
    // The ends of the range are written exactly.
    EXPECT_EQ(smallest.toDecimalText(), QStringLiteral("-922337203685477.5808"));
    EXPECT_EQ(largest.toDecimalText(), QStringLiteral("922337203685477.5807"));
}

TEST(Format, DelphiSpecifiers)
{
    // A precision pads integers with zeros, not counting the sign, but cuts strings short. After
    // an explicit index the counting goes on from there, so in "%1:s-%0:s-%s" the last one takes
    // argument 1 again. A star takes the width from the argument list. For %u and %x the
    // argument's own type sets the bit width: an int of -1 prints as 32 bits, an int64_t as 64.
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
        {Format(QStringLiteral("%x"), {-1}), QStringLiteral("FFFFFFFF")},
        // 64-bit integers use all their bits.
        {Format(QStringLiteral("%u"), {int64_t{-1}}), QStringLiteral("18446744073709551615")},
        {Format(QStringLiteral("%x"), {int64_t{-2}}), QStringLiteral("FFFFFFFFFFFFFFFE")},
        {Format(QStringLiteral("%x"), {int64_t{-2147483648LL}}), QStringLiteral("FFFFFFFF80000000")},
        {Format(QStringLiteral("%d"), {uint64_t{18446744073709551615ULL}}), QStringLiteral("18446744073709551615")},
        {Format(QStringLiteral("%f"), {2.5}), QStringLiteral("2,50")},
        {Format(QStringLiteral("%.0f"), {2.5}), QStringLiteral("3")},
        {Format(QStringLiteral("%n"), {1234567.891}), QStringLiteral("1") + nb + "234" + nb + "567,89"},
        {Format(QStringLiteral("%m"), {Currency::fromRaw(-12345000)}), QStringLiteral("-1") + nb + "234,50 Kč"},
        {Format(QStringLiteral("%e"), {1234.5}), QStringLiteral("1,23450000000000E+003")},
        {Format(QStringLiteral("Základ DPH (%g%%)"), {21.0}), QStringLiteral("Základ DPH (21%)")},
        {Format(QStringLiteral("%.0g %.1g %.0e"), {3.14159, 3.14159, 3.14159}), QStringLiteral("3,1 3,1 3,1E+000")},
        {Format(QStringLiteral("%f"), {1e20}), QStringLiteral("1E20")},
        {Format(QStringLiteral("%.2f"), {100000.045}), QStringLiteral("100000,04")},
        {Format(QStringLiteral("%.2s"), {"abc"}), QStringLiteral("ab")},
        {Format(QStringLiteral("[%*d]"), {-4, 12}), QStringLiteral("[12]")}, // a negative width counts as none
    };
    // The Format calls already ran while the table was being built, so only the finished texts are
    // compared here.
    for (const auto &c : cases) EXPECT_EQ(c.got, c.expected);
}

// The words replace the number whatever the precision, and %m adds no currency sign to them. The
// field width still applies: NAN is padded on the left to six characters, -INF on the right to
// five.
TEST(Format, NanAndInfinityInEveryFloatSpecifier)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const char *spec : {"%f", "%g", "%m", "%n", "%e", "%.2f", "%.0e"}) {
        const QString format = QString::fromUtf8(spec);
        EXPECT_EQ(Format(format, {nan}), QStringLiteral("NAN")) << spec;
        EXPECT_EQ(Format(format, {inf}), QStringLiteral("INF")) << spec;
        EXPECT_EQ(Format(format, {-inf}), QStringLiteral("-INF")) << spec;
    }
    EXPECT_EQ(Format(QStringLiteral("[%6f][%-5g]"), {nan, -inf}), QStringLiteral("[   NAN][-INF ]"));
}

// The four cases are an argument of the wrong type, too few arguments, an unknown specifier, and a
// format that ends straight after the percent sign.
TEST(Format, RefusesMismatchedOrMissingArguments)
{
    EXPECT_THROW(Format(QStringLiteral("%d"), {"x"}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%s %s"), {"x"}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%k"), {1}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%"), {1}), EConvertError);
}

// Widths and precisions beyond the limit are errors, never overflowed or allocated.
TEST(Format, RefusesHugeWidths)
{
    // The numbers range from 65536, the first one past the limit, to some that no 64-bit integer
    // can hold, so the limit has to be applied while the digits are read. Precision and argument
    // index are checked as well as width.
    for (const char *format : {"%99999999999d", "%999999999d", "%.999999999d", "%1:99999999999999999999s", "%65536s"})
        EXPECT_THROW(Format(QString::fromUtf8(format), {"x", "y"}), EConvertError) << format;
    EXPECT_THROW(Format(QStringLiteral("%*d"), {1000000, 1}), EConvertError);
    // 2^63 would turn negative if it were cast to a signed 64-bit integer, and a negative width
    // counts as none in DelphiSpecifiers. It has to be refused as too large instead.
    EXPECT_THROW(Format(QStringLiteral("%.*f"), {uint64_t{1} << 63, 1.0}), EConvertError);
    try {
        Format(QStringLiteral("%999999999d"), {1});
    } catch (const EConvertError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("65535"))) << e.message().toStdString();
    }
    // The limit itself is still allowed: the digit 1 is padded to exactly 65535 characters.
    EXPECT_EQ(Format(QStringLiteral("%65535d"), {1}).size(), MaxFormatWidth);
}
} // namespace
