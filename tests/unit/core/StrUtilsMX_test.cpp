/*
 * Checks the general helpers for variants, numbers, strings, arrays and dates, mostly one call
 * against one literal result. Where a function has modes, a table of cases runs through a single
 * loop and prints the failing input. The array test is the exception to independent checks: its
 * steps change the same arrays, so each expected value depends on the calls above it. Many
 * expectations fix choices that the signatures do not show, such as whether case counts, which end
 * is padded, or whether bad input raises an error or gives the default.
 */
#include "StrUtilsMX.h"

#include "Exception.h"
#include "QtTestText.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uClassMX.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(StrUtilsVariants, DefaultsForAbsentAndUnreadableValues)
{
    EXPECT_EQ(VarToIntDef(Variant::null(), 7), 7);
    EXPECT_EQ(VarToIntDef(Variant(), 7), 7);
    EXPECT_EQ(VarToIntDef(Variant("abc"), 7), 7);
    // A fraction is not rounded and a boolean is not turned into a number; both give the default.
    EXPECT_EQ(VarToIntDef(Variant(2.5), 7), 7);
    EXPECT_EQ(VarToIntDef(Variant(true), 7), 7);
    EXPECT_EQ(VarToIntDef(Variant("12"), 7), 12);

    EXPECT_EQ(VarToCurrDef(Variant(""), Currency(5)), Currency(5));
    // A zero given as text is a value, not an absence, so the default must not replace it.
    EXPECT_EQ(VarToCurrDef(Variant("0"), Currency(5)), Currency(0));
    EXPECT_EQ(VarToCurrDef(Variant::null(), Currency(5)), Currency(5));
    EXPECT_THROW(VarToCurrDef(Variant::fromString("", varOleStr), Currency(5)), Exception);

    EXPECT_TRUE(VarToBoolDef(Variant(), true));
    EXPECT_TRUE(VarToBoolDef(Variant(3), false));
    EXPECT_FALSE(VarToBoolDef(Variant("False"), true));
    // Unlike the integer version, text that is no boolean raises an error instead of giving the
    // default.
    EXPECT_THROW(VarToBoolDef(Variant("ano"), true), Exception);

    EXPECT_DOUBLE_EQ(VarToFloatDef(Variant::null(), 1.5), 1.5);
    EXPECT_TRUE(IsStringVariant(Variant("x")));
    EXPECT_FALSE(IsStringVariant(Variant(1)));
    EXPECT_TRUE(IsStringVarType(varString));
}

TEST(StrUtilsNumbers, StrToFloatLoose)
{
    const struct {
        const char *text;
        // Drops characters that cannot belong to a number, so a currency after the amount no
        // longer spoils it.
        bool onlyNumberChars;
        // False means that the strict call must raise an error and the lenient one must return 0.
        bool ok;
        double value;
    } cases[] = {
        {"1 234,5", false, true, 1234.5},
        {"1234.5", false, true, 1234.5},
        {"1\xC2\xA0" "234,5", false, true, 1234.5}, // no-break space
        {"-0,25", false, true, -0.25},
        {"12,50 Kč", true, true, 12.5},
        {"12,50 Kč", false, false, 0},
        {"1.234,5", false, false, 0}, // two separators
        {"", false, false, 0},
        {"abc", true, false, 0},
    };
    for (const auto &c : cases) {
        const QString text = qs(c.text);
        // The second argument chooses between the lenient call here and the strict one below, so
        // each text is tried both ways.
        EXPECT_DOUBLE_EQ(StrToFloatLoose(text, false, c.onlyNumberChars), c.value) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(StrToFloatLoose(text, true, c.onlyNumberChars), c.value) << c.text;
        else
            EXPECT_THROW(StrToFloatLoose(text, true, c.onlyNumberChars), EConvertError) << c.text;
    }
}

TEST(StrUtilsNumbers, SmallConversions)
{
    // All digits are joined and everything else is dropped, signs included: 420, 123 and 456 make
    // 420123456.
    EXPECT_EQ(DigitsToInt64("tel. +420 123-456"), 420123456);
    EXPECT_EQ(DigitsToInt64("bez čísel"), 0);
    EXPECT_EQ(HexStrToInt("ff"), 255);
    // Eight digits fill all 32 bits, and the result is read as a signed number, so all ones mean
    // -1.
    EXPECT_EQ(HexStrToInt("FFFFFFFF"), -1);
    EXPECT_THROW(HexStrToInt("fg"), EConvertError);
    EXPECT_THROW(HexStrToInt(""), EConvertError);
    EXPECT_EQ(IntToStrZero(42, 5), "00042");
    // The width counts digits without the sign, so five digits make six characters here.
    EXPECT_EQ(IntToStrZero(-42, 5), "-00042");
    // The width is a minimum; a longer number is not cut.
    EXPECT_EQ(IntToStrZero(123456, 3), "123456");
    // The first character decides and the rest is ignored.
    EXPECT_TRUE(CharToBoolDef("1x", false));
    EXPECT_FALSE(CharToBoolDef("0", true));
    EXPECT_TRUE(CharToBoolDef("", true));

    const QByteArray r = RandomString(200, true);
    ASSERT_EQ(r.size(), 200);
    for (char c : r) {
        // The bytes are read as Latin-1. Without the cast to unsigned, a byte above 127 could
        // become negative and turn into a different character.
        const QChar ch(static_cast<unsigned char>(c));
        EXPECT_TRUE(ch.isLetter() || ch.isDigit()) << int(static_cast<unsigned char>(c));
    }
    EXPECT_THROW(RandomString(-1, false), EAssertionFailed);
}

TEST(StrUtilsStrings, SmallHelpers)
{
    EXPECT_EQ(ReplaceAll("aXbxc", "x", "-"), "a-b-c");
    // True pads on the left and false on the right, as the next line shows.
    EXPECT_EQ(PadStr("7", '0', 3, true), "007");
    EXPECT_EQ(PadStrSpace("ab", 4, false), "ab  ");
    EXPECT_EQ(PadStr("abcd", '0', 3, true), "abcd");
    EXPECT_EQ(RemoveChars("a-b c", "- "), "abc");
    // ß has no accent to remove, so it stays, and the check for diacritics below does not count it
    // either.
    EXPECT_EQ(RemoveDiacritics(qs("Žluťoučký kůň úpěl ďábelské ódy, Ölß")), qs("Zlutoucky kun upel dabelske ody, Olß"));
    EXPECT_TRUE(ContainsDiacritics(qs("červený")));
    EXPECT_TRUE(ContainsDiacritics(qs("Ö")));
    EXPECT_FALSE(ContainsDiacritics(qs("cerveny ß")));
    // Positions start at 1 and 0 means not found. Six characters come before the match, which also
    // ignores the case of accented letters.
    EXPECT_EQ(PosText(qs("čÁST"), qs("první Část")), 7);
    EXPECT_EQ(PosText("x", "abc"), 0);
    EXPECT_EQ(BreakAfterFirstWord("Kratky"), "Kratky");
    EXPECT_EQ(BreakAfterFirstWord("Dlouhanazevbezmezer"), "Dlouhanazevbezmezer");
    // The line break replaces one blank, so the second blank stays at the start of the new line.
    EXPECT_EQ(BreakAfterFirstWord("Datum  splatnosti faktury"), "Datum\r\n splatnosti faktury");
    const TNV nv = SplitNameValue("a=b=c");
    EXPECT_EQ(nv.Name, "a");
    EXPECT_EQ(nv.Value, "b=c");
    // Without an equals sign the whole text is the value, not the name.
    EXPECT_TRUE(SplitNameValue("abc").Name.isEmpty());
    EXPECT_EQ(SplitNameValue("abc").Value, "abc");
}

TEST(StrUtilsStrings, LineBreakEscapes)
{
    const QString text = "a\r\nb\tc";
    EXPECT_EQ(EscapeLineBreaks(text, true), "a#Enterb#Tabc");
    EXPECT_EQ(EscapeLineBreaks(text, false), "a b c");
    // A lone LF has its own marker, so that reading it back does not turn it into CR LF.
    EXPECT_EQ(EscapeLineBreaks("x\ny\rz", true), "x#Str10y\rz"); // a lone CR stays
    // The zero character is appended separately to make it part of the string and not its end.
    const QString withNul = QStringLiteral("ab") + QChar(0);
    EXPECT_EQ(EscapeLineBreaks(withNul, true), "ab#nula");
    EXPECT_EQ(EscapeLineBreaks(withNul, false), "ab");
    // The marker for a zero character is removed on reading, so such a text does not return to its
    // original form.
    EXPECT_EQ(UnescapeLineBreaks("ab#nula"), "ab");
    // The markers are recognised in any letter case.
    EXPECT_EQ(UnescapeLineBreaks("a#ENTERb#str10c#tabd"), "a\r\nb\nc\td");
    EXPECT_EQ(UnescapeLineBreaks(EscapeLineBreaks("p\r\nq\nr\ts", true)), "p\r\nq\nr\ts");
}

TEST(StrUtilsStrings, LoadTextFileJoinsLinesWithCrLf)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("t.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x9e" "luv\nb\r\nc"); // Windows-1250 "ž"
    f.close();
    // LF and CR LF both end a line, and the last line gets a CR LF although the file has none.
    EXPECT_EQ(LoadTextFile(f.fileName()), qs("žluv\r\nb\r\nc\r\n"));
    EXPECT_THROW(LoadTextFile(dir.filePath("missing")), EInOutError);
}

TEST(StrUtilsArrays, SplitToStrArrayModes)
{
    // A separator at the very end adds no empty item, but one between two separators is kept:
    // "a,b,,c," gives four items.
    const struct {
        const char *text;
        const char *sep;
        // Reverse splits from the end and returns the items in that order. Without duplicates the
        // first occurrence stays, and items that differ just in case or outer blanks count as
        // equal.
        bool reverse, allowDuplicates, trim;
        StringArray expected;
    } cases[] = {
        {"a,b,,c,", ",", false, true, false, {"a", "b", "", "c"}},
        {"x\r\ny;z", ";", false, true, false, {"x\r\ny", "z"}},            // items keep their own breaks
        {"a; A ;b;a", ";", false, false, false, {"a", "b"}},               // case and blanks ignored
        {" a ; b ", ";", false, true, true, {"a", "b"}},
        {"a\r\nb\r\n", "\r\n", false, true, false, {"a", "b"}},
        {"1::2::3", "::", true, true, false, {"3", "2", "1"}},             // from the end
        {"ab-cd", "-", true, true, false, {"cd", "ab"}},
        {"aXbxc", "x", false, true, false, {"a", "b", "c"}},               // separator case ignored
        {"", ",", false, true, false, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitToStrArray(c.text, c.sep, c.reverse, c.allowDuplicates, c.trim), c.expected) << c.text;
}

TEST(StrUtilsArrays, OtherSplitters)
{
    const VariantArray v = SplitToVarArray("/a/b", "/");
    ASSERT_EQ(v.size(), 3);
    // A separator at the start gives an empty first item.
    EXPECT_EQ(v[0].toString(), "");
    EXPECT_EQ(v[2].type(), varUString);
    EXPECT_EQ(v[2].toString(), "b");
    // Just the small x separates here, which leaves "aXb" and "c"; the string array version would
    // give three items.
    EXPECT_EQ(SplitToVarArray("aXbxc", "x").size(), 2); // exact case
    // Line breaks split the items too, unlike in the string array version, where they stay inside
    // an item.
    EXPECT_EQ(SplitToStringList("a;b\nc", ";"), (QStringList{"a", "b", "c"}));
    // Read from the end, the closing separator gives an empty item first.
    EXPECT_EQ(SplitToStringList("ab12cd12", "12", true), (QStringList{"", "cd", "ab"}));
    EXPECT_EQ(StringListToText({"a", "b"}, ";"), "a;b;");
}

TEST(StrUtilsArrays, AddRemoveAndSearch)
{
    StringArray arr = {"Jedna", "dva"};
    // The comparison ignores case and outer blanks, so this counts as already present.
    AddToStrArray(arr, " DVA ", false);
    EXPECT_EQ(arr.size(), 2);
    // The last argument is the insert position, here the front.
    AddToStrArray(arr, "nula", false, 0);
    EXPECT_EQ(arr, (StringArray{"nula", "Jedna", "dva"}));
    EXPECT_EQ(StrArrayIndexOf(arr, " jedna"), 1);

    // Items are also compared with those added by the same call, so the second spelling of tri is
    // left out.
    AddStrArray(arr, {"tri", "TRI", "dva"}, false);
    EXPECT_EQ(arr, (StringArray{"nula", "Jedna", "dva", "tri"}));

    StringArray many = {"x", "a", " X", "b", "x "};
    // True removes just the first match, which leaves four of the five items.
    StrArrayRemove(many, "x", true);
    EXPECT_EQ(many.size(), 4);
    many.prepend("x");
    // False removes every match, including those with other case or outer blanks.
    StrArrayRemove(many, "x", false);
    EXPECT_EQ(many, (StringArray{"a", "b"}));
    EXPECT_EQ(StrArrayExcept({"a", "b", "c"}, {"B "}), (StringArray{"a", "c"}));

    IntegerArray ints = MakeIntArray({1, 2});
    AddToIntArray(ints, 2, false);
    AddToIntArray(ints, 2, true);
    EXPECT_EQ(IntArrayToStr(ints, ","), "1,2,2");
    EXPECT_EQ(IntArrayIndexOf(ints, 2), 1);

    // A character other than 1 reads as false, so the text gives 1, 0, 0, 1 before true is
    // inserted at the front.
    BooleanArray bools = StrToBoolArray("10x1");
    AddToBoolArray(bools, true, 0);
    EXPECT_EQ(BoolArrayToStr(bools), "11001");

    // With both flags set the items are quoted, with inner quotes doubled, and a separator follows
    // the last item too.
    EXPECT_EQ(JoinStrArray({"a", "O'Neil"}, ",", true, true), "'a','O''Neil',");
    EXPECT_EQ(JoinStrArray({"a", "b"}, ", "), "a, b");
    // The items of the second argument come first.
    EXPECT_EQ(MakeStrArray({"c"}, {"a", "b"}), (StringArray{"a", "b", "c"}));

    NVVArray dest = {{"z", 0}};
    // The new items land behind the existing one in reverse order, b before a.
    AddNVVArray(dest, {{"a", 1}, {"b", 2}});
    PrefixNVVArrayNames(dest, "p.");
    ASSERT_EQ(dest.size(), 3);
    EXPECT_EQ(dest[1].Name, "p.b");
    EXPECT_EQ(dest[2].Name, "p.a");
}

TEST(StrUtilsDates, CompactTextsBothWays)
{
    // The layout is day, month, year, then minutes before hours: 13:05 ends in 0513, not 1305.
    const struct {
        TDateTime dt;
        const char *compact;
    } cases[] = {
        {EncodeDateTime(2013, 3, 7, 13, 5, 0, 0), "070320130513"},
        {0, "301218990000"},
        {EncodeDateTime(2024, 2, 29, 23, 59, 0, 0), "290220245923"},
        {EncodeDateTime(1899, 12, 29, 6, 30, 0, 0), "291218993006"}, // before day 0
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DateTimeToStrCompact(c.dt), c.compact);
        // Day 0 is 30 December 1899. Earlier values are negative while their time part still
        // counts forward, so 6:30 on the day before is about -1.27 and needs its own case.
        EXPECT_DOUBLE_EQ(StrCompactToDateTime(c.compact), c.dt) << c.compact;
    }
    // Seconds are not kept.
    EXPECT_EQ(DateTimeToStrCompact(EncodeDateTime(2013, 3, 7, 13, 5, 59, 0)), "070320130513");
    // Characters after the twelfth are ignored.
    EXPECT_DOUBLE_EQ(StrCompactToDateTime("0703201305130000"), EncodeDateTime(2013, 3, 7, 13, 5, 0, 0));
    // Decimal digits only: a damaged part is an error, never hexadecimal, signed or blank-padded.
    for (const char *bad : {"", "07032013051", "0703201305xx", "320120130000", "010120136000", "010120130024",
                            "x3032013051", "0703201$0513", "07 3201305 13", "07-3201305-1", "0x0320130513"})
        EXPECT_THROW(StrCompactToDateTime(bad), EConvertError) << bad;
    for (const char *bad : {"x51309", "05 309", "0513+9"}) EXPECT_THROW(StrCompactToTime(bad, -1), EConvertError) << bad;

    // The time text is minutes, hours, seconds, so 13:05:09 gives 05, 13, 09.
    EXPECT_EQ(TimeToStrCompact(EncodeTime(13, 5, 9, 0)), "051309");
    EXPECT_DOUBLE_EQ(StrCompactToTime("051309", -1), EncodeTime(13, 5, 9, 0));
    EXPECT_DOUBLE_EQ(StrCompactToTime("", -1), -1);
    EXPECT_THROW(StrCompactToTime("05", -1), EConvertError);
}

TEST(StrUtilsDates, MonthsWeeksAndQuarters)
{
    // The time of day is dropped here, whereas the start of the week below keeps it.
    EXPECT_DOUBLE_EQ(LastDayOfMonth(EncodeDateTime(2012, 2, 10, 8, 0, 0, 0)), EncodeDate(2012, 2, 29));
    EXPECT_DOUBLE_EQ(FirstDayOfMonth(EncodeDateTime(2012, 2, 10, 8, 0, 0, 0)), EncodeDate(2012, 2, 1));
    // Sunday 10 March 2013 12:00 belongs to the week of Monday 4 March; the time stays.
    EXPECT_DOUBLE_EQ(FirstDayOfWeek(EncodeDateTime(2013, 3, 10, 12, 0, 0, 0)), EncodeDateTime(2013, 3, 4, 12, 0, 0, 0));
    EXPECT_DOUBLE_EQ(FirstDayOfWeek(EncodeDate(2013, 3, 4)), EncodeDate(2013, 3, 4));
    TDateTime first, last;
    QuarterBounds(1, 2012, first, last);
    EXPECT_DOUBLE_EQ(first, EncodeDate(2012, 1, 1));
    EXPECT_DOUBLE_EQ(last, EncodeDate(2012, 3, 31));
    QuarterBounds(4, 2013, first, last);
    EXPECT_DOUBLE_EQ(last, EncodeDate(2013, 12, 31));
    int q, y;
    DecodeQuarter(EncodeDate(2013, 10, 1), q, y);
    // Both results are folded into one number: quarter 4 and year 2013 give 42013.
    EXPECT_EQ(q * 10000 + y, 42013);
    EXPECT_EQ(MonthName(0), "--");
    EXPECT_EQ(MonthName(13), "--");
    EXPECT_EQ(MonthName(3), qs("březen"));
}

TEST(StrUtilsDates, PeriodCaptions)
{
    // The two dates lie in different months, so a caption shows which of them it uses. Month,
    // quarter and year come from the start alone, while the week caption prints both dates as they
    // are.
    const TDateTime feb = EncodeDate(2013, 2, 4);
    const TDateTime mar = EncodeDate(2013, 3, 10);
    const struct {
        TTypObdobi typ;
        const char *caption;
    } cases[] = {
        {toDen, "4.2.2013"},
        {toTyden, "Týden od 4.2.2013 do 10.3.2013"},
        {toMesic, "únor 2013"},
        {toCtvrtleti, "První čtvrtletí 2013"},
        {toRok, "rok 2013"},
        {toJine, "od 4.2.2013 do 10.3.2013"},
        {toVse, "Vše"},
    };
    for (const auto &c : cases) EXPECT_EQ(PeriodCaption({feb, mar, c.typ}), qs(c.caption));
    EXPECT_EQ(ObdobiCaption({feb, mar, toRok}), "rok 2013");
    // A value outside the listed types must raise an error instead of giving an empty caption.
    EXPECT_THROW(PeriodCaption({feb, mar, static_cast<TTypObdobi>(9)}), Exception);
    EXPECT_EQ(QuarterCaption(EncodeDate(2013, 12, 31)), qs("Čtvrté čtvrtletí 2013"));
    // This and the next line test the two days on either side of the change of half-year.
    EXPECT_EQ(HalfYearCaption(EncodeDate(2013, 7, 1)), qs("Druhé pololetí 2013"));
    EXPECT_EQ(HalfYearCaption(EncodeDate(2013, 6, 30)), qs("První pololetí 2013"));

    TObdobi d;
    DefaultObdobi(d);
    EXPECT_EQ(PeriodCaption(d), qs("Vše"));
    EXPECT_DOUBLE_EQ(d.Odd, EncodeDate(1990, 1, 1));
}
