#pragma once
// Date arithmetic on days since 30 Dec 1899 with the time as the fraction of a
// day, the form dates are stored in. Negative values count days back from day
// zero and still carry the time as a positive fraction (-1.25 is 29 Dec 1899 06:00).

namespace OleDate {

struct Parts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

// Whole days of a date of the proleptic Gregorian calendar; false when invalid.
bool encodeDate(int year, int month, int day, double &result);
// Every literal and value must go through this one routine so that equal
// dates compare equal to the last bit.
double compose(double days, int hour, int minute, int second, int msec = 0);
bool encode(const Parts &parts, double &result);
Parts decode(double value);
// 1 = Sunday .. 7 = Saturday.
int dayOfWeek(double value);
// The local clock now.
double now();

} // namespace OleDate
