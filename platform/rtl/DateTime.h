#pragma once
// TDateTime: days since 30 December 1899 as a double, the time of day as the
// fraction. Before that day the value is negative and the fraction still
// counts forward from midnight (-1.25 is 29 Dec 1899 06:00). Everything that
// takes a value apart raises EConvertError for NaN, the infinities and values
// outside the years 1 to 9999, except that the day before 1 Jan 0001 decodes
// as year, month and day 0 and the day after 31 Dec 9999 as 1 Jan 10000.

#include <QString>
#include <cstdint>
#include <functional>

class QDate;
class QDateTime;

using TDateTime = double;

constexpr int64_t MSecsPerDay = 86400000;
constexpr int DateDelta = 693594; // days from 1 Jan 0001 to 30 Dec 1899

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month); // EConvertError for a month outside 1 to 12

bool TryEncodeDate(int year, int month, int day, TDateTime &result);
TDateTime EncodeDate(int year, int month, int day); // EConvertError when invalid
void DecodeDate(TDateTime dt, int &year, int &month, int &day);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
void DecodeTime(TDateTime dt, int &hour, int &min, int &sec, int &msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
// Joins a date and a time of day the way the sign rule above needs.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);
int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
// 1 Sunday .. 7 Saturday.
int DayOfWeek(TDateTime dt);
// Keeps the day, clipped to the length of the target month, and the time of
// day exactly; EConvertError when the result leaves the years 1 to 9999.
TDateTime IncMonth(TDateTime dt, int months = 1);
TDateTime StartOfTheMonth(TDateTime dt);
TDateTime EndOfTheMonth(TDateTime dt); // last day, 23:59:59.999

// The clock. Tests replace it; an empty function restores the system clock.
void SetNowProvider(std::function<TDateTime()> provider);
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Delphi's FormatDateTime specifiers with the program's format settings. An
// "m" after an "h" (with only non-letters between) is minutes; "am/pm", "a/p"
// and "ampm" put the hours on the 12-hour clock; "c" leaves the time out
// only at an exact midnight.
QString FormatDateTime(const QString &format, TDateTime dt);
QString DateToStr(TDateTime dt);
QString TimeToStr(TDateTime dt);
QString DateTimeToStr(TDateTime dt);

bool TryStrToDate(const QString &text, TDateTime &result);
bool TryStrToTime(const QString &text, TDateTime &result);
bool TryStrToDateTime(const QString &text, TDateTime &result);
TDateTime StrToDate(const QString &text);     // EConvertError when invalid
TDateTime StrToTime(const QString &text);
TDateTime StrToDateTime(const QString &text);

QDateTime DateTimeToQDateTime(TDateTime dt);
TDateTime QDateTimeToDateTime(const QDateTime &dt);
QDate DateTimeToQDate(TDateTime dt);
TDateTime QDateToDateTime(const QDate &date);
