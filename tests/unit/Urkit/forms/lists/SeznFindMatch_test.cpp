/*
 * Checks the matching behind a search in a list: whether one field's value meets a TValueFind, and
 * whether a text contains what is searched for. FindValueMatches goes by field type and operator;
 * text takes * and ? and the user's case and accent settings, while numbers and dates are compared
 * by value. FindTextContains looks for literal text anywhere, and MatchFindPattern holds a pattern
 * against the whole text.
 */
#include "SeznFindMatch.h"

#include <gtest/gtest.h>

namespace {

// Condition on one field; the operator defaults to equality, which for text means matching the
// pattern.
TValueFind oneField(Variant value, TTypOperator op = toRovno)
{
    TValueFind f;
    f.FindType = ftJednoPole;
    f.TypPole = tpHodnota;
    f.TypOperator = op;
    f.Value = value;
    return f;
}

TEST(SeznFindMatch, TextPatternsWithTheUsersSearchSettings)
{
    // The first flag makes the search respect case, the second accents. With both false "Ábel"
    // matches "a*"; with accents on it doesn't.
    const TNasVyhledatText plain{false, false}, caseSensitive{true, false}, accents{false, true};
    struct Case {
        const char *text, *pattern;
        TNasVyhledatText nas;
        bool hit;
    } cases[] = {
        {"Alfa", "a*", plain, true},
        {"Ábel", "a*", plain, true},
        {"Ábel", "a*", accents, false},
        {"Alfa", "a*", caseSensitive, false},
        {"Alfa", "A*", caseSensitive, true},
        {"Žďár nad Sázavou", "*SAZAVOU", plain, true},
        {"Žďár", "Z?AR", plain, true},
        {"Žďár", "Z?A", plain, false}, // the whole text must match
        {"Brno", "*r*n*", plain, true},
        {"", "*", plain, true},
        {"", "a*", plain, false},
        {"a*b", "a*b", plain, true},
        {"abc", "abc*", plain, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindValueMatches(Variant(QString::fromUtf8(c.text)), ftWideString,
                                   oneField(Variant(QString::fromUtf8(c.pattern))), c.nas),
                  c.hit)
            << c.text << " ~ " << c.pattern;
    // "*" alone also takes an empty value.
    EXPECT_TRUE(FindValueMatches(Variant::null(), ftWideString, oneField(Variant(QStringLiteral("*"))), plain));
}

TEST(SeznFindMatch, NumbersAndDatesByOperator)
{
    const TNasVyhledatText nas;
    // toPriblizne accepts a difference of 1, so 9 and 11 match 10 and 8 doesn't. fromRaw counts
    // ten-thousandths: 10500 is 1.05, and 15000 is 1.5, which lies within 1 of 2. Booleans are
    // compared with toNull as the operator.
    struct Case {
        TFieldType type;
        Variant value;
        TTypOperator op;
        Variant find;
        bool hit;
    } cases[] = {
        {ftInteger, Variant(9), toPriblizne, Variant(10), true},
        {ftInteger, Variant(11), toPriblizne, Variant(10), true},
        {ftInteger, Variant(8), toPriblizne, Variant(10), false},
        {ftInteger, Variant::null(), toRovno, Variant(0), true}, // empty reads as 0
        {ftInteger, Variant(3), toMensi, Variant(4), true},
        {ftInteger, Variant(4), toMensi, Variant(4), false},
        {ftInteger, Variant(4), toMensiRovno, Variant(4), true},
        {ftInteger, Variant(5), toVetsi, Variant(4), true},
        {ftInteger, Variant(4), toVetsiRovno, Variant(4), true},
        {ftInteger, Variant(4), toRuzne, Variant(4), false},
        {ftCurrency, Variant(Currency::fromRaw(10500)), toRovno, Variant(1.05), true},
        {ftFloat, Variant(2.5), toVetsi, Variant(2.4), true},
        {ftCurrency, Variant(Currency::fromRaw(15000)), toPriblizne, Variant(2), true},
        {ftDate, Variant::fromDateTime(45000), toRovno, Variant::fromDateTime(45000), true},
        {ftDateTime, Variant::fromDateTime(45000.5), toMensi, Variant::fromDateTime(45001), true},
        {ftBoolean, Variant(true), toNull, Variant(true), true},
        {ftBoolean, Variant(false), toNull, Variant(true), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindValueMatches(c.value, c.type, oneField(c.find, c.op), nas), c.hit)
            << FieldTypeName(c.type).toStdString() << " " << c.value.toString().toStdString() << " op "
            << int(c.op) << " " << c.find.toString().toStdString();
}

TEST(SeznFindMatch, IntervalAndUnknownOperator)
{
    // The bounds go in Interval and Value stays empty. The upper bound belongs to the interval:
    // day 45030 matches, 45031 doesn't.
    TValueFind interval = oneField(Variant(), toInterval);
    interval.Interval = {Variant::fromDateTime(45000), Variant::fromDateTime(45030)};
    EXPECT_TRUE(FindValueMatches(Variant::fromDateTime(45030), ftDate, interval, {}));
    EXPECT_FALSE(FindValueMatches(Variant::fromDateTime(45031), ftDate, interval, {}));
    EXPECT_THROW(FindValueMatches(Variant(1), ftInteger, oneField(Variant(1), toNull), {}), EAssertionFailed);
}

TEST(SeznFindMatch, AllColumnsTakeTheTextLiterally)
{
    EXPECT_TRUE(FindTextContains(QStringLiteral("FVE Úštěk"), QStringLiteral("ustek"), {}));
    EXPECT_FALSE(FindTextContains(QStringLiteral("FVE Úštěk"), QStringLiteral("u*k"), {}));
    EXPECT_TRUE(FindTextContains(QStringLiteral("sleva 5*2"), QStringLiteral("5*2"), {}));
    // The pattern has to use up the text: "a*c" fits "aXbXc", but the last d of "aXbXcd" is left
    // over.
    EXPECT_TRUE(MatchFindPattern(QStringLiteral("aXbXc"), QStringLiteral("a*c")));
    EXPECT_FALSE(MatchFindPattern(QStringLiteral("aXbXcd"), QStringLiteral("a*c")));
}

} // namespace
