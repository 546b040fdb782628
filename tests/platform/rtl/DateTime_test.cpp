#include "DateTime.h"
#include "Exception.h"

#include <QDateTime>
#include <gtest/gtest.h>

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
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
    EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
}

TEST(DateTime, TimeFractionCountsForwardBeforeTheEpoch)
{
    const TDateTime t = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
    EXPECT_DOUBLE_EQ(t, -1.25);
    int h, n, s, ms;
    DecodeTime(t, h, n, s, ms);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(DayOf(t), 29);
    const TDateTime pm = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
    DecodeTime(pm, h, n, s, ms);
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235959999);
    EXPECT_EQ(DateTimeToQDateTime(pm), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(DateTimeToQDateTime(t)), t);
}

TEST(DateTime, CalendarHelpers)
{
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 14)), 2); // a Monday; Sunday is 1
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 1, 31)), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 3, 31), -13), EncodeDate(2023, 2, 28));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDateTime(2023, 12, 15, 12, 0, 0, 0), 1), EncodeDateTime(2024, 1, 15, 12, 0, 0, 0));
}

TEST(DateTime, CzechTextForms)
{
    const TDateTime dt = EncodeDateTime(2024, 3, 5, 7, 8, 9, 0);
    EXPECT_EQ(DateToStr(dt), QStringLiteral("5.3.2024"));
    EXPECT_EQ(DateTimeToStr(dt), QStringLiteral("5.3.2024 7:08:09"));
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), QStringLiteral("5.3.2024"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), dt), QStringLiteral("05.03.2024 07:08:09"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:mm"), dt), QStringLiteral("07:08")); // m after h is minutes
    EXPECT_EQ(FormatDateTime(QStringLiteral("mmmm yyyy, dddd"), dt), QStringLiteral("březen 2024, úterý"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yymmdd 'rok' yyyy"), dt), QStringLiteral("240305 rok 2024"));

    TDateTime parsed = 0;
    ASSERT_TRUE(TryStrToDateTime(QStringLiteral("5.3.2024 7:08:09"), parsed));
    EXPECT_DOUBLE_EQ(parsed, dt);
    ASSERT_TRUE(TryStrToDate(QStringLiteral(" 29.2.2024"), parsed));
    EXPECT_DOUBLE_EQ(parsed, EncodeDate(2024, 2, 29));
    EXPECT_FALSE(TryStrToDate(QStringLiteral("29.2.2023"), parsed));
    EXPECT_FALSE(TryStrToDate(QStringLiteral("2024-03-05"), parsed));
    EXPECT_THROW(StrToDate(QStringLiteral("x")), EConvertError);
}

TEST(DateTime, ClockCanBeReplaced)
{
    SetNowProvider([] { return EncodeDateTime(2025, 1, 1, 12, 0, 0, 0); });
    EXPECT_DOUBLE_EQ(Date(), EncodeDate(2025, 1, 1));
    TDateTime parsed = 0;
    ASSERT_TRUE(TryStrToDate(QStringLiteral("3.4."), parsed)); // day and month: the current year
    EXPECT_DOUBLE_EQ(parsed, EncodeDate(2025, 4, 3));
    ASSERT_TRUE(TryStrToDate(QStringLiteral("3.4.99"), parsed)); // two digits: within 50 years
    EXPECT_EQ(YearOf(parsed), 1999);
    SetNowProvider({});
    EXPECT_GT(Now(), EncodeDate(2025, 1, 1));
}
