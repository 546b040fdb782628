/*
 * Pins down the conversion and comparison rules of Variant and of the string functions used beside
 * it. Text follows Czech conventions: a decimal comma, dates as day.month.year and Czech sorting.
 * A Variant that cannot be converted throws EVariantTypeCastError, while StrToInt throws
 * EConvertError and StrToIntDef returns its default instead. Comparing incompatible values with ==
 * gives false and does not throw.
 */
#include "StringFunctions.h"
#include "Variant.h"

#include <QVariant>
#include <gtest/gtest.h>

TEST(Variant, EmptyAndNullAreDistinct)
{
    // Empty converts quietly to 0 or to empty text. Null also gives empty text but refuses to
    // become a number.
    const Variant empty, null = Variant::null();
    EXPECT_EQ(empty.type(), varEmpty);
    EXPECT_EQ(null.type(), varNull);
    EXPECT_EQ(empty.toInt(), 0);
    EXPECT_EQ(empty.toString(), QString());
    EXPECT_EQ(null.toString(), QString());
    EXPECT_THROW(null.toInt(), EVariantTypeCastError);
    EXPECT_THROW(null.toDouble(), EVariantTypeCastError);
    try {
        // The EXPECT_THROW above already proves that this throws, so the block checks just the
        // message, which names the source type and then the target.
        null.toInt();
    } catch (const EVariantTypeCastError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Could not convert variant of type (Null) into type (Int64)"));
    }
    EXPECT_TRUE(null == Variant::null());
    EXPECT_FALSE(null == empty);
    EXPECT_TRUE(empty == Variant(0));
    // A QVariant without a type does not become Null, but one that has a type and no value does.
    EXPECT_FALSE(Variant::fromQVariant(QVariant()).isNull());
    EXPECT_TRUE(Variant::fromQVariant(QVariant(QMetaType::fromType<int>())).isNull());
}

TEST(Variant, DelphiConversions)
{
    // True is -1 as a number, following the Delphi convention of all bits set.
    EXPECT_EQ(Variant(true).toInt(), -1);
    EXPECT_EQ(Variant(true).toString(), QStringLiteral("True"));
    EXPECT_EQ(Variant(2.5).toInt(), 2); // half to even
    EXPECT_EQ(Variant(3.5).toInt(), 4);
    EXPECT_EQ(Variant(QStringLiteral("1,5")).toDouble(), 1.5);
    EXPECT_EQ(Variant(QStringLiteral("12")).toInt(), 12);
    EXPECT_EQ(Variant(QStringLiteral("x")).type(), varUString);
    EXPECT_THROW(Variant(QStringLiteral("x")).toInt(), EVariantTypeCastError);
    EXPECT_EQ(Variant(1.5).toString(), QStringLiteral("1,5"));
    // Currency counts in ten-thousandths, so raw 15 is 0,0015, and 0,125 further down gives raw
    // 1250.
    EXPECT_EQ(Variant(Currency::fromRaw(15)).toString(), QStringLiteral("0,0015"));
    EXPECT_EQ(Variant::fromDateTime(EncodeDate(2024, 1, 2)).toString(), QStringLiteral("2.1.2024"));
    EXPECT_TRUE(Variant(QStringLiteral("true")).toBool());
    EXPECT_EQ(Variant(QStringLiteral("0,125")).toCurrency().raw(), 1250);
    EXPECT_EQ(Variant(7).asType(varByte).type(), varByte);
    EXPECT_EQ(VarTypeAsText(varUString), QStringLiteral("UnicodeString"));
}

TEST(Variant, ComparisonRules)
{
    EXPECT_TRUE(Variant(1) == Variant(1.0));
    // Text compared with a number is read as a number first, so "5" equals 5.
    EXPECT_TRUE(Variant(QStringLiteral("5")) == Variant(5));
    EXPECT_FALSE(Variant(QStringLiteral("a")) == Variant(QStringLiteral("A")));
    EXPECT_FALSE(Variant(QStringLiteral("a")) == Variant(5)); // incomparable: not equal, no throw
    // In ordering, Null comes before 0.
    EXPECT_EQ(Variant::compare(Variant::null(), Variant(0)), -1);
    EXPECT_EQ(Variant::compare(Variant(2), Variant(Currency(1))), 1);
}

TEST(Variant, BinaryValuesAreBytesUntilTextIsAskedFor)
{
    // The length is passed explicitly because the data starts with a zero byte, which would
    // otherwise end the string at once.
    const QByteArray bytes("\x00\x80\x9a\xff", 4);
    const Variant v(bytes);
    EXPECT_EQ(v.type(), varByteArray);
    EXPECT_EQ(VarTypeAsText(v.type()), QStringLiteral("Array Byte"));
    EXPECT_TRUE(v.isBytes());
    EXPECT_FALSE(v.isString());
    EXPECT_EQ(v.toByteArray(), bytes);
    // Latin-1 maps each byte to the code point of the same value, so 0x80 becomes U+0080 and the
    // bytes can be recovered exactly.
    EXPECT_EQ(v.toString(), QString::fromLatin1(bytes)); // one character per byte
    EXPECT_EQ(v.toQVariant().toByteArray(), bytes);
    EXPECT_EQ(Variant::fromQVariant(QVariant(bytes)).toByteArray(), bytes);
    EXPECT_THROW(v.toInt(), EVariantTypeCastError);
    EXPECT_THROW(v.toDouble(), EVariantTypeCastError);
    EXPECT_THROW(v.toDateTime(), EVariantTypeCastError);

    // A text travelling as a binary value gives one byte per character.
    const Variant text = Variant::fromString(QString::fromLatin1(bytes), varString);
    EXPECT_EQ(text.toByteArray(), bytes);
    EXPECT_EQ(text.asType(varByteArray).type(), varByteArray);
    EXPECT_EQ(v.asType(varString).toString(), QString::fromLatin1(bytes));
    // A number is refused, not turned into the bytes of its memory.
    EXPECT_THROW(Variant(5).asType(varByteArray), EVariantTypeCastError);

    EXPECT_TRUE(v == Variant(bytes));
    EXPECT_TRUE(v == text);
    // A matching prefix is not enough: the lengths must agree too.
    EXPECT_FALSE(v == Variant(QByteArray("\x00\x80", 2)));
    EXPECT_FALSE(v == Variant(5));
    // An array without bytes equals Empty, yet a byte array does not equal Null.
    EXPECT_TRUE(Variant(QByteArray()) == Variant());
    EXPECT_FALSE(v == Variant::null());
}

TEST(StringFunctions, DelphiRules)
{
    // A leading blank is accepted, and both $ and 0x introduce hexadecimal digits.
    EXPECT_EQ(StrToInt(QStringLiteral(" 42")), 42);
    EXPECT_EQ(StrToInt(QStringLiteral("$FF")), 255);
    EXPECT_EQ(StrToInt(QStringLiteral("0x10")), 16);
    EXPECT_EQ(StrToIntDef(QStringLiteral("42 "), -1), -1); // trailing blank refused
    // One more than the largest 32-bit integer: it yields the default and does not wrap to a
    // negative number.
    EXPECT_EQ(StrToIntDef(QStringLiteral("2147483648"), -1), -1);
    EXPECT_THROW(StrToInt(QStringLiteral("")), EConvertError);
    EXPECT_EQ(Trim(QStringLiteral("\t a b \r\n")), QStringLiteral("a b"));
    EXPECT_TRUE(SameText(QStringLiteral("Admin"), QStringLiteral("ADMIN")));
    EXPECT_FALSE(SameText(QStringLiteral("č"), QStringLiteral("Č"))); // ASCII only
    EXPECT_TRUE(AnsiSameText(QStringLiteral("č"), QStringLiteral("Č")));
    EXPECT_EQ(UpperCase(QStringLiteral("čapek")), QStringLiteral("čAPEK"));
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("čapek")), QStringLiteral("ČAPEK"));
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("straße")), QStringLiteral("STRAßE")); // one character stays one
    // The last letter lies outside the 16-bit range and takes two QChars, so the pair has to be
    // converted as one character.
    EXPECT_EQ(AnsiLowerCase(QStringLiteral("ŽLUŤOUČKÝ 𐐀")), QStringLiteral("žluťoučký 𐐨"));
    // The second argument is a minimum number of digits. A negative value fills the width of its
    // type, 8 or 16 digits, 255 is padded to 00FF, and zero still prints one digit.
    EXPECT_EQ(IntToHex(-1, 2), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(IntToHex(int64_t{-1}, 2), QStringLiteral("FFFFFFFFFFFFFFFF"));
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
    EXPECT_EQ(IntToHex(0u, 0), QStringLiteral("0"));
    EXPECT_LT(AnsiCompareText(QStringLiteral("hrad"), QStringLiteral("chata")), 0); // ch sorts after h
    // Č is a letter of its own after c; by base letters alone, "čas" would come first because a
    // precedes e.
    EXPECT_LT(AnsiCompareText(QStringLiteral("cesta"), QStringLiteral("čas")), 0);
    EXPECT_EQ(QuotedStr(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
}
