/*
 * Tests date and time values kept as a double: whole days from 30 Dec 1899, with the time of day
 * as the fraction. The tests go from encoding and decoding through calendar arithmetic and text
 * forms to the limits of the calendar, where values are either refused with EConvertError or give
 * fixed edge results. Parsing a short year depends on the current date, so some tests replace the
 * clock through SetNowProvider. That provider is shared by the whole program, and so is the time
 * zone one test changes; both are put back before the test ends.
 */
#include "DateTime.h"
#include "Exception.h"
#include "FloatFormat.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <cmath>
#include <ctime>
#include <limits>

// Each row is checked in both directions. 1 January 1900 is day 2; 31 days of January and 28 of
// February later, 1 March is day 61. With a leap day it would be 62, and the same 29 February must
// be refused below.
TEST(DateTime, SerialNumbersAroundTheEpochAndLeapDays)
{
    const struct {
        int y, m, d;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1899, 12, 29, -1}, {1900, 1, 1, 2},
        {1900, 3, 1, 61},  // 1900 is no leap year
        {2000, 2, 29, 36585}, {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        DecodeDate(c.serial, y, m, d);
        // Packs the date into one number, 29 February 2024 into 20240229, so a single comparison
        // covers all three parts.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
    EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
}

TEST(DateTime, TimeFractionCountsForwardBeforeTheEpoch)
{
    const TDateTime t = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
    // Before the epoch the sign belongs to the day and the fraction still counts forward: day -1
    // is 29 December, and 0.25 of a day is 6 o'clock. Read as a plain number, -1.25 would be 18
    // o'clock on 28 December.
    EXPECT_DOUBLE_EQ(t, -1.25);
    int h, n, s, ms;
    DecodeTime(t, h, n, s, ms);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(DayOf(t), 29);
    // The last millisecond of a day. Careless rounding of the fraction would carry it to midnight
    // of 1 March.
    const TDateTime pm = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
    DecodeTime(pm, h, n, s, ms);
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235959999);
    EXPECT_EQ(DateTimeToQDateTime(pm), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(DateTimeToQDateTime(t)), t);
}

TEST(DateTime, CalendarHelpers)
{
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 14)), 2); // a Monday; Sunday is 1
    // A day that the target month lacks is cut to the month's last day: 31 January becomes 29
    // February in a leap year, and 28 February in the common year below.
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 1, 31)), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 3, 31), -13), EncodeDate(2023, 2, 28));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDateTime(2023, 12, 15, 12, 0, 0, 0), 1), EncodeDateTime(2024, 1, 15, 12, 0, 0, 0));
    // The first and the last reachable month must still work; the shifts one step further are in
    // RefusesValuesOutsideTheCalendar.
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(1, 2, 1), -1), EncodeDate(1, 1, 1));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(9999, 11, 30), 1), EncodeDate(9999, 12, 30));
}

// Uses EXPECT_EQ, not EXPECT_DOUBLE_EQ, because even a difference in the last bit would mean that
// the time was decoded and encoded again.
TEST(DateTime, IncMonthKeepsTheTimeExactly)
{
    // A fraction finer than a millisecond passes unchanged.
    const double time = 0.123456789012;
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31) + time, 1), EncodeDate(2024, 2, 29) + time);
    // This fraction is less than a microsecond short of midnight, so rounding to milliseconds
    // would move it to the next day.
    EXPECT_EQ(IncMonth(EncodeDate(2024, 5, 10) + 0.99999999999, -2), EncodeDate(2024, 3, 10) + 0.99999999999);
    // Before 30 Dec 1899 the fraction counts forward from midnight on both sides.
    EXPECT_EQ(IncMonth(-1.25, 1), EncodeDate(1900, 1, 29) + 0.25);
    // Going back across the epoch, day -1 with the fraction 0.25 must be joined as -1 - 0.25.
    // Plain addition would give -0.75, another day and time.
    EXPECT_EQ(IncMonth(EncodeDate(1900, 1, 29) + 0.25, -1), -1.25);
}

// Values that are no date are refused with a conversion error before any integer cast.
TEST(DateTime, RefusesValuesOutsideTheCalendar)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The last two values lie two days outside the years 1 to 9999. The single days next to the
    // calendar are not refused by DecodeDate; EdgesGiveThePlatformsResults covers them.
    for (double bad : {nan, inf, -inf, 1e300, -1e20, 2958467.0, -693595.0}) {
        int y, m, d;
        EXPECT_THROW(DecodeDate(bad, y, m, d), EConvertError) << bad;
        EXPECT_THROW(DateTimeToStr(bad), EConvertError) << bad;
        EXPECT_THROW(DateOf(bad), EConvertError) << bad;
        EXPECT_THROW(IncMonth(bad, 1), EConvertError) << bad;
    }
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(9999, 12, 31, 23, 59, 59, 0)), QStringLiteral("31.12.9999 23:59:59"));
    // Day -693593 is 1 January of year 1, and the half day counts forward to noon.
    EXPECT_EQ(DateTimeToStr(-693593.5), QStringLiteral("1.1.0001 12:00:00"));

    // Month shifts that leave the years 1 to 9999, also ones that would overflow.
    const struct {
        // With the smallest and largest int, adding the months to a month count could overflow
        // before any range check. The last row goes back 2024 years from June 2024 and lands in
        // year 0.
        TDateTime from;
        int months;
    } shifts[] = {
        {EncodeDate(1, 1, 15), -1},
        {EncodeDate(9999, 12, 1), 1},
        {EncodeDate(2024, 6, 1), std::numeric_limits<int>::min()},
        {EncodeDate(2024, 6, 1), std::numeric_limits<int>::max()},
        {EncodeDate(2024, 6, 1), -2024 * 12},
    };
    for (const auto &s : shifts) EXPECT_THROW(IncMonth(s.from, s.months), EConvertError) << s.months;
}

TEST(DateTime, CzechTextForms)
{
    const TDateTime dt = EncodeDateTime(2024, 3, 5, 7, 8, 9, 0);
    EXPECT_EQ(DateToStr(dt), QStringLiteral("5.3.2024"));
    EXPECT_EQ(DateTimeToStr(dt), QStringLiteral("5.3.2024 7:08:09"));
    // A value at exact midnight is written without a time. Half a second past midnight is not
    // midnight, so the time is written further down although it reads 0:00:00.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), QStringLiteral("5.3.2024"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), dt), QStringLiteral("05.03.2024 07:08:09"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:mm"), dt), QStringLiteral("07:08")); // m after h is minutes
    EXPECT_EQ(FormatDateTime(QStringLiteral("mmmm yyyy, dddd"), dt), QStringLiteral("březen 2024, úterý"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yymmdd 'rok' yyyy"), dt), QStringLiteral("240305 rok 2024"));
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(2024, 3, 5, 0, 0, 0, 500)), QStringLiteral("5.3.2024 0:00:00"));

    TDateTime parsed = 0;
    // Text written by DateTimeToStr must be readable again, with the hour written without a
    // leading zero.
    ASSERT_TRUE(TryStrToDateTime(QStringLiteral("5.3.2024 7:08:09"), parsed));
    EXPECT_DOUBLE_EQ(parsed, dt);
    ASSERT_TRUE(TryStrToDate(QStringLiteral(" 29.2.2024"), parsed));
    EXPECT_DOUBLE_EQ(parsed, EncodeDate(2024, 2, 29));
    EXPECT_FALSE(TryStrToDate(QStringLiteral("29.2.2023"), parsed));
    EXPECT_FALSE(TryStrToDate(QStringLiteral("2024-03-05"), parsed));
    EXPECT_THROW(StrToDate(QStringLiteral("x")), EConvertError);
    ASSERT_TRUE(TryStrToDate(QStringLiteral("1.2.2024."), parsed)); // a trailing date separator
    EXPECT_DOUBLE_EQ(parsed, EncodeDate(2024, 2, 1));
    ASSERT_TRUE(TryStrToDateTime(QStringLiteral("1.2.2024. 7:08"), parsed));
    EXPECT_DOUBLE_EQ(parsed, EncodeDateTime(2024, 2, 1, 7, 8, 0, 0));
    for (const char *bad : {"1.2.2024..", "1.2.2024.5", "1..2024"})
        EXPECT_FALSE(TryStrToDate(QString::fromUtf8(bad), parsed)) << bad;
}

// Every specifier on 5 March 2024 (a Tuesday) at 13:47:09.005, and the morning and midnight hours.
TEST(DateTime, FormatSpecifiers)
{
    const TDateTime pm = EncodeDateTime(2024, 3, 5, 13, 47, 9, 5);
    const TDateTime am = EncodeDateTime(2024, 3, 5, 9, 5, 0, 0);
    const TDateTime night = EncodeDateTime(2024, 3, 5, 0, 30, 0, 0);
    const TDateTime noon = EncodeDateTime(2024, 3, 5, 12, 0, 0, 0);
    // Only the first m group after an hour means minutes: "hh:mm:mm" gives 13:47 and then month
    // 03. An empty format acts like "c", which leaves out the time at midnight. The "ampm" marker
    // uses the Czech words, while am/pm and a/p are copied as written. Letters that are no
    // specifier, such as x and q, pass through.
    const struct {
        const char *format;
        TDateTime value;
        const char *expected;
    } cases[] = {
        // "m" after an hour is minutes with any non-letters between; a letter ends that.
        {"hh.mm", pm, "13.47"},
        {"h:m", pm, "13:47"},
        {"hh 'h' mm", pm, "13 h 47"},
        {"hh dd mm", pm, "13 05 03"},
        {"mm/yy", pm, "03.24"},
        {"hh:mm:mm", pm, "13:47:03"},
        // The 12-hour clock, the marker in the case written.
        {"h:nn am/pm", pm, "1:47 pm"},
        {"hh:nn AM/PM", pm, "01:47 PM"},
        {"h:nn a/p", pm, "1:47 p"},
        {"h:nn A/P", am, "9:05 A"},
        {"h:nn am/pm", am, "9:05 am"},
        {"h:nn am/pm", night, "12:30 am"},
        {"h:nn am/pm", noon, "12:00 pm"},
        {"h:nn ampm", pm, "1:47 odp."},
        {"ampm h", am, "dop. 9"},
        {"h 'am/pm'", pm, "13 am/pm"}, // quoted: no 12-hour clock
        {"h:nn a", pm, "13:47 a"},
        // Seconds and milliseconds: the count of letters is the least number of digits.
        {"s.z", pm, "9.5"},
        {"ss.zz", pm, "09.05"},
        {"ss.zzz", pm, "09.005"},
        {"n:s", am, "5:0"},
        {"t", pm, "13:47"},
        {"tt", pm, "13:47:09"},
        {"ddd dddd", pm, "út úterý"},
        {"ddddd", pm, "5.3.2024"},
        {"dddddd", pm, "5. březen 2024"},
        {"mmm", pm, "bře"},
        {"c", EncodeDate(2024, 3, 5), "5.3.2024"},
        {"", pm, "5.3.2024 13:47:09"},
        {"y yy yyy", pm, "24 24 2024"},
        {"x \"dd\" q", pm, "x dd q"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected)) << c.format;
}

TEST(DateTime, ClockCanBeReplaced)
{
    // From here on Now, Date and the year completion in the parser use this fixed time.
    SetNowProvider([] { return EncodeDateTime(2025, 1, 1, 12, 0, 0, 0); });
    EXPECT_DOUBLE_EQ(Date(), EncodeDate(2025, 1, 1));
    TDateTime parsed = 0;
    ASSERT_TRUE(TryStrToDate(QStringLiteral("3.4."), parsed)); // day and month: the current year
    EXPECT_DOUBLE_EQ(parsed, EncodeDate(2025, 4, 3));
    // With the clock at 2025, short years run from 1975 to 2074, so 99 becomes 1999.
    ASSERT_TRUE(TryStrToDate(QStringLiteral("3.4.99"), parsed)); // two digits: within 50 years
    EXPECT_EQ(YearOf(parsed), 1999);
    // An empty provider brings the system clock back. NowIsTheLocalTime compares Now with that
    // clock and would fail with the fixed time left in place.
    SetNowProvider({});
    EXPECT_GT(Now(), EncodeDate(2025, 1, 1));
}

// The clock is the local time of the zone in force, also of one set while the program runs.
TEST(DateTime, NowIsTheLocalTime)
{
    const QByteArray oldZone = qgetenv("TZ");
    // An unset variable and an empty one both read as an empty array, so whether it was set has to
    // be remembered separately.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    for (const char *zone : {"Europe/Prague", "America/New_York"}) {
        qputenv("TZ", zone);
        // The C library rereads TZ here; changing the variable alone need not affect local time
        // conversions.
        tzset();
        const double dayMs = 86400000.0;
        // The difference is in days, hence the factor. The two clocks are read one after the
        // other, so up to a second is allowed.
        const double diffMs = (Now() - QDateTimeToDateTime(QDateTime::currentDateTime())) * dayMs;
        EXPECT_LT(std::abs(diffMs), 1000.0) << zone;
    }
    // The zone applies to the whole process, and later tests would otherwise run in New York time.
    if (hadZone) qputenv("TZ", oldZone);
    else qunsetenv("TZ");
    tzset();
}

// A year of one or two digits falls into the hundred years starting 50 years back.
TEST(DateTime, TwoDigitYearWindow)
{
    // In 2020 the window runs from 1970 to 2069, so 69 becomes 2069 and 70 becomes 1970. The
    // window moves with the clock: in 1998 it starts at 1948. Three digits are not a short year,
    // so "026" is the year 26.
    const struct {
        int currentYear;
        const char *text;
        int year;
    } cases[] = {
        {2020, "1.1.03", 2003}, {2020, "1.1.68", 2068}, {2020, "1.1.50", 2050},
        {2020, "1.1.69", 2069}, {2020, "1.1.70", 1970}, {2026, "15.6.76", 1976},
        {2026, "1.1.75", 2075}, {2026, "1.1.26", 2026}, {2026, "1.1.0", 2000},
        {2026, "1.1.026", 26},  {1998, "1.1.48", 1948}, {1998, "1.1.47", 2047},
    };
    for (const auto &c : cases) {
        SetNowProvider([&] { return EncodeDate(c.currentYear, 6, 30); });
        TDateTime parsed = 0;
        ASSERT_TRUE(TryStrToDate(QString::fromUtf8(c.text), parsed)) << c.text;
        EXPECT_EQ(YearOf(parsed), c.year) << c.text << " in " << c.currentYear;
    }
    // The last provider refers to a row of the local table, so it must be gone before the test
    // returns.
    SetNowProvider({});
}

// Where the platform's own results lie at the edges of its ranges.
TEST(DateTime, EdgesGiveThePlatformsResults)
{
    const auto date = [](TDateTime dt) {
        int y, m, d;
        DecodeDate(dt, y, m, d);
        return QStringLiteral("%1/%2/%3").arg(y).arg(m).arg(d);
    };
    const auto time = [](TDateTime dt) {
        int h, mi, s, ms;
        DecodeTime(dt, h, mi, s, ms);
        return QStringLiteral("%1:%2:%3.%4").arg(h).arg(mi).arg(s).arg(ms);
    };
    const auto weekday = [](TDateTime dt) { return QString::number(DayOfWeek(dt)); };
    // One day on each side of the calendar gives a result instead of an error. The day before year
    // 1 decodes to zeros but still has a weekday, Sunday. 1 January 10000 decodes normally and is
    // a Saturday. 1E300 has far more integer digits than the precision of 15, so the fixed format
    // gives way to an exponent.
    const struct {
        const char *what;
        QString actual;
        QString expected;
    } cases[] = {
        {"DecodeDate, the day before 1 Jan 0001", date(-693594), QStringLiteral("0/0/0")},
        {"DecodeTime, the day before 1 Jan 0001", time(-693594), QStringLiteral("0:0:0.0")},
        {"DayOfWeek, the day before 1 Jan 0001", weekday(-693594), QStringLiteral("1")},
        {"DecodeDate, 1 Jan 10000", date(2958466), QStringLiteral("10000/1/1")},
        {"DecodeTime, 1 Jan 10000", time(2958466), QStringLiteral("0:0:0.0")},
        {"DayOfWeek, 1 Jan 10000", weekday(2958466), QStringLiteral("7")},
        {"FloatToStrF beyond the precision", FloatToStrF(1e300, ffFixed, 15, 20), QStringLiteral("1E300")},
    };
    for (const auto &c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
    // Noon of those days keeps its time.
    EXPECT_EQ(time(-693594.5), QStringLiteral("12:0:0.0"));
    EXPECT_EQ(time(2958466.5), QStringLiteral("12:0:0.0"));
    // Their month has no days to count: an error, not a read past the table.
    for (double edge : {-693594.0, 2958466.0}) {
        EXPECT_THROW(StartOfTheMonth(edge), EConvertError) << edge;
        EXPECT_THROW(EndOfTheMonth(edge), EConvertError) << edge;
    }
    // Months run from 1 to 12; the neighbours on both sides must be refused before they can index
    // a table of month lengths.
    EXPECT_THROW(DaysInAMonth(2024, 0), EConvertError);
    EXPECT_THROW(DaysInAMonth(2024, 13), EConvertError);
}
