/*
 * Checks the conversion between calendar parts and OLE dates, doubles that count days from
 * 1899-12-30 with the time as a fraction. The first tests call encode and decode directly,
 * covering the days around zero, the ends of the year range, invalid input and rounding. The last
 * one goes through a real database, to show that a date literal in SQL and a bound encoded value
 * meet in an equality test.
 */
#include "OleDate.h"
#include "TempDatabase.h"

namespace {

struct DateCase {
    OleDate::Parts parts;
    double value;
};

TEST(OleDate, EncodesAndDecodesAroundDayZero)
{
    // The sign belongs to the day and the fraction is added away from zero: 18:00 on 1899-12-29 is
    // day -1 with 0.75, hence -1.75 and not -0.25.
    const DateCase cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
        {{1899, 12, 30, 6, 0, 0, 0}, 0.25},
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25}, // before day zero the time still counts forward
        {{1899, 12, 29, 18, 0, 0, 0}, -1.75},
        {{1900, 1, 1, 0, 0, 0, 0}, 2.0},
        {{1850, 1, 1, 12, 0, 0, 0}, -18260.5},
        {{2013, 3, 7, 12, 30, 0, 0}, 41340.0 + 45000000 / 86400000.0},
        {{2000, 2, 29, 23, 59, 59, 999}, 36585.0 + 86399999 / 86400000.0},
        {{9999, 12, 31, 0, 0, 0, 0}, 2958465.0},
        {{1, 1, 1, 0, 0, 0, 0}, -693593.0},
    };
    for (const DateCase &c : cases) {
        double v = 0;
        ASSERT_TRUE(OleDate::encode(c.parts, v));
        // Exact equality is intended, so the expected values are written as day plus milliseconds
        // over 86400000.0 and not as rounded decimals.
        EXPECT_EQ(v, c.value) << c.parts.year << "-" << c.parts.month << "-" << c.parts.day;
        const OleDate::Parts p = OleDate::decode(v);
        EXPECT_EQ(std::tie(p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec),
                  std::tie(c.parts.year, c.parts.month, c.parts.day, c.parts.hour, c.parts.minute, c.parts.second,
                           c.parts.msec))
            << v;
    }
}

// 1900 is divisible by 4 but is no leap year, being a century not divisible by 400; 2000 is one.
// Hour 24 is refused rather than carried into the next day.
TEST(OleDate, RefusesInvalidDates)
{
    double v = 0;
    EXPECT_FALSE(OleDate::encode({2013, 2, 29, 0, 0, 0, 0}, v));
    EXPECT_FALSE(OleDate::encode({1900, 2, 29, 0, 0, 0, 0}, v));
    EXPECT_TRUE(OleDate::encode({2000, 2, 29, 0, 0, 0, 0}, v));
    EXPECT_FALSE(OleDate::encode({2013, 1, 1, 24, 0, 0, 0}, v));
}

// The fraction is about 0.0009 ms short of midnight, so it rounds to a full 86400000 ms. That must
// carry into 8 March at 00:00 and not give hour 24 on the 7th.
TEST(OleDate, RoundsToTheMillisecondIntoTheNextDay)
{
    const OleDate::Parts p = OleDate::decode(41340.0 + 0.99999999999);
    EXPECT_EQ(std::tie(p.day, p.hour, p.minute, p.second), std::make_tuple(8, 0, 0, 0));
}

class DateLiteralsOnFile : public TempDatabase {};

// Literals written by SQL and values bound by the dataset layer must be the same double to the last bit.
TEST_F(DateLiteralsOnFile, LiteralEqualsTheEncodedValue)
{
    db.execute(QStringLiteral("CREATE TABLE D (Id COUNTER PRIMARY KEY, d DateTime)"));
    const char *const literals[] = {"1899-12-30 00:00:01", "1899-12-29 23:59:59", "1812-06-24 08:15:30",
                                    "1900-01-01 12:00:00", "2013-03-07 13:14:15", "2099-12-31 23:59:59"};
    for (const char *lit : literals) {
        const QDateTime dt = QDateTime::fromString(QString::fromLatin1(lit), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        double v = 0;
        ASSERT_TRUE(OleDate::encode({dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                                     dt.time().minute(), dt.time().second(), 0},
                                    v));
        // Leaves the coming insert as the only row, so the count below speaks of this literal
        // alone.
        db.execute(QStringLiteral("DELETE FROM D"));
        SqliteCursor ins = db.queryNative(QStringLiteral("INSERT INTO D (d) VALUES (:v)"));
        ins.bind(QStringLiteral("v"), v);
        // Stepping the cursor is what runs the insert.
        ins.next();
        // The column holds the encoded double and the literal is computed by the translated SQL,
        // so a difference in the last bit would give a count of 0.
        EXPECT_EQ(value(QStringLiteral("SELECT Count(*) FROM D WHERE d = #%1#").arg(QString::fromLatin1(lit))).toInt(), 1)
            << lit;
    }
}

} // namespace
