/*
 * Converts between calendar fields and a day number by way of whole days from 1 Jan 1970, shifted
 * by a constant to the day zero used here. On the way in, the fields are checked, turned into days
 * and joined with the time in compose. On the way out, the value is rounded to whole milliseconds
 * and then split with integer arithmetic, so no fraction error reaches the fields.
 */
#include "OleDate.h"

#include <QDateTime>
#include <cmath>
#include <cstdint>

namespace OleDate {
namespace {
constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kUnixEpochDay = 25569; // 1 Jan 1970

// Days from 1 Jan 1970. Years are counted from March, which puts the leap day last, and grouped in
// eras of 400 years or 146097 days. 1 Mar 2000 is day 0 of era 5: 5 * 146097 - 719468 = 11017.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * n + 2) / 5 is the number of days before month n, counted from March as 0: April gives
    // 31, May 61.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int &year, int &month, int &day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365. For the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399, where the plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
} // namespace

bool encodeDate(int year, int month, int day, double &result)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    const int last = kDays[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
    if (day > last) return false;
    // Written only for a valid date; on false the caller's value stays as it was. 30 Dec 1899
    // gives -25569 + 25569 = 0.
    result = static_cast<double>(daysFromCivil(year, month, day) + kUnixEpochDay);
    return true;
}

double compose(double days, int hour, int minute, int second, int msec)
{
    const double time = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / kMsPerDay;
    return days < 0 ? days - time : days + time;
}

bool encode(const Parts &p, double &result)
{
    if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59 || p.msec < 0 ||
        p.msec > 999)
        return false;
    double days = 0;
    if (!encodeDate(p.year, p.month, p.day, days)) return false;
    result = compose(days, p.hour, p.minute, p.second, p.msec);
    return true;
}

Parts decode(double value)
{
    // Round to the millisecond first, as the run time does, so 23:59:59.9996 becomes the next day.
    const auto total = static_cast<std::int64_t>(std::llround(value * kMsPerDay));
    // -1.25 is -108000000 ms: the day is -1, and the remainder without its sign is 21600000 ms,
    // 06:00. -0.25 and 0.25 both decode to 06:00 on day zero.
    const std::int64_t days = total / kMsPerDay; // truncates toward zero
    std::int64_t ms = (total < 0 ? -total : total) % kMsPerDay;
    Parts p;
    civilFromDays(days - kUnixEpochDay, p.year, p.month, p.day);
    p.msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    p.second = static_cast<int>(ms % 60);
    ms /= 60;
    p.minute = static_cast<int>(ms % 60);
    p.hour = static_cast<int>(ms / 60);
    return p;
}

int dayOfWeek(double value)
{
    // Rounded as in decode, so both agree on the day just before midnight. Adding 7 before the
    // second remainder keeps negative days in range: day -1 gives 6, Friday.
    const auto total = static_cast<std::int64_t>(std::llround(value * kMsPerDay));
    const std::int64_t days = total / kMsPerDay;
    // Day zero (30 Dec 1899) was a Saturday.
    return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

double now()
{
    // The clock is read once, so date and time cannot come from different sides of midnight.
    const QDateTime dt = QDateTime::currentDateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    double days = 0;
    encodeDate(d.year(), d.month(), d.day(), days);
    return compose(days, t.hour(), t.minute(), t.second(), t.msec());
}

} // namespace OleDate
