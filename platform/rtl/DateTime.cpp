/*
 * Converts between calendar fields, text and TDateTime, a double that counts days from 30 December
 * 1899 with the time of day as its fraction. Below zero the fraction still counts forward within
 * the day, so a date and a time are joined by ComposeDateTime and not by plain addition. The
 * Decode functions, DateOf and TimeOf share one split that rounds to milliseconds. Formatting
 * decodes a value once and walks the mask over the parts; parsing moves a Scanner over the text,
 * guided by the same format settings. The Try functions return false and leave the result as it
 * was, and their counterparts raise EConvertError.
 */
#include "DateTime.h"

#include "Clock.h"
#include "Exception.h"
#include "FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

constexpr int64_t kFirstDay = -693593; // 1 Jan 0001
constexpr int64_t kLastDay = 2958465;  // 31 Dec 9999

[[noreturn]] void outsideCalendar(TDateTime dt)
{
    throw EConvertError(QStringLiteral("Invalid date and time value %1: only the years 1 to 9999 can be used")
                            .arg(dt, 0, 'g', 17));
}

// NaN, the infinities and values outside the years 1 to 9999 are refused
// before anything casts them to an integer.
void checkDateTime(TDateTime dt)
{
    // Below zero the time counts away from zero: -693593.5 is noon on 1 Jan 0001. The lower limit
    // is therefore the next whole number down, itself excluded. NaN fails both comparisons, which
    // is why the test is a negated range.
    if (!(dt > static_cast<double>(kFirstDay - 1) && dt < static_cast<double>(kLastDay + 1))) outsideCalendar(dt);
}

// Whole days and milliseconds of the day, the fraction always counted forward.
// Taking a value apart also accepts the day on either side of the calendar,
// as the platform did: the day before 1 Jan 0001 decodes as 0/0/0, the day
// after 31 Dec 9999 as 1 Jan 10000.
void splitDateTime(TDateTime dt, int64_t &days, int64_t &msec)
{
    if (!(dt > static_cast<double>(kFirstDay - 2) && dt < static_cast<double>(kLastDay + 2))) outsideCalendar(dt);
    days = static_cast<int64_t>(std::trunc(dt));
    // The distance from the whole day is taken without its sign, so -1.25 gives day -1 and
    // 21600000 ms, which is 06:00 on 29 Dec 1899.
    msec = std::llround(std::fabs(dt - std::trunc(dt)) * MSecsPerDay);
    if (msec >= MSecsPerDay) { // a value a hair below midnight rounds up to the next day
        msec -= MSecsPerDay;
        days += dt < 0 ? -1 : 1;
    }
}

void decodeDays(int64_t serial, int &year, int &month, int &day)
{
    // Days since 1 Jan 0001 (0-based), then the 400/100/4/1-year cycles.
    int64_t t = serial + DateDelta - 1;
    if (t < 0) {
        year = month = day = 0;
        return;
    }
    constexpr int64_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
    int64_t y = 1;
    y += (t / D400) * 400;
    t %= D400;
    int64_t i = t / D100;
    int64_t d = t % D100;
    // The last day of a 400-year cycle divides into a fifth century that does not exist, so it
    // goes back to the fourth. 31 Dec 0400 has t 146096: i is 4 and d 0, corrected to 3 and 36524.
    // The step for single years below needs the same correction on the last day of a leap year,
    // and here ends at year 400 with d 365, counted from 0.
    if (i == 4) {
        --i;
        d += D100;
    }
    y += i * 100;
    i = d / D4;
    d %= D4;
    y += i * 4;
    i = d / D1;
    d %= D1;
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    year = static_cast<int>(y);
    const bool leap = IsLeapYear(year);
    int m = 0;
    while (d >= kMonthDays[leap][m]) {
        d -= kMonthDays[leap][m];
        ++m;
    }
    month = m + 1;
    day = static_cast<int>(d) + 1;
}

QString pad(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}
} // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    // Month 0 comes from decoding the day before 1 Jan 0001.
    if (month < 1 || month > 12) throw EConvertError(QStringLiteral("Invalid month %1").arg(month));
    return kMonthDays[IsLeapYear(year)][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    // The month is tested before DaysInAMonth is called, since that throws for a month outside 1
    // to 12 and this function must return false.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    int64_t d = day;
    for (int m = 0; m < month - 1; ++m) d += kMonthDays[IsLeapYear(year)][m];
    const int64_t i = year - 1;
    // The days of the whole years before this one, leap days included, plus the day of the year,
    // moved so that 30 Dec 1899 is 0. For 1 Jan 1900, i is 1899 and the sum is 693135 + 474 - 18 +
    // 4 + 1 - 693594 = 2.
    result = static_cast<double>(i * 365 + i / 4 - i / 100 + i / 400 + d - DateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return r;
}

void DecodeDate(TDateTime dt, int &year, int &month, int &day)
{
    int64_t days = 0, msec = 0;
    splitDateTime(dt, days, msec);
    decodeDays(days, year, month, day);
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &result)
{
    // Second 60 and hour 24 are refused, so a result stays below 1 and does not reach the next
    // day.
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) return false;
    result = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime r = 0;
    if (!TryEncodeTime(hour, min, sec, msec, r)) throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return r;
}

void DecodeTime(TDateTime dt, int &hour, int &min, int &sec, int &msec)
{
    int64_t days = 0, ms = 0;
    splitDateTime(dt, days, ms);
    hour = static_cast<int>(ms / 3600000);
    min = static_cast<int>(ms / 60000 % 60);
    sec = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time)
{
    // The time goes away from zero with a negative date: 06:00 on day -1 is -1 - 0.25 = -1.25,
    // where plain addition would give -0.75, which reads as 18:00 on day 0.
    return date < 0 ? date - std::fabs(time) : date + std::fabs(time);
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

TDateTime DateOf(TDateTime dt)
{
    // DateOf and TimeOf round through the same split, so they agree about midnight. 1.9999999999
    // is less than half a millisecond short of it and gives day 2 here and 00:00 in TimeOf.
    int64_t days = 0, msec = 0;
    splitDateTime(dt, days, msec);
    return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime dt)
{
    int64_t days = 0, msec = 0;
    splitDateTime(dt, days, msec);
    return static_cast<double>(msec) / MSecsPerDay;
}

int YearOf(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return y;
}

int MonthOf(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return m;
}

int DayOf(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return d;
}

int DayOfWeek(TDateTime dt)
{
    // The result runs from 1 for Sunday to 7 for Saturday. For 30 Dec 1899, day 0, DateDelta
    // leaves 6 after division by 7, which gives 7, a Saturday.
    const int64_t days = static_cast<int64_t>(DateOf(dt)) + DateDelta; // 1 Jan 0001 is a Monday
    return static_cast<int>(((days % 7) + 7) % 7) + 1;
}

TDateTime IncMonth(TDateTime dt, int months)
{
    checkDateTime(dt);
    // The day comes from the whole part and the fraction is carried over as it
    // is, so the time of day does not pass through milliseconds.
    const double whole = std::trunc(dt);
    const double time = std::fabs(dt - whole);
    int y, m, d;
    decodeDays(static_cast<int64_t>(whole), y, m, d);
    // Months counted from year 0, in 64 bits so that no months argument overflows; 12 is January
    // of year 1. 31 Jan 2024 plus 1 gives 24288 + 0 + 1 = 24289, back to year 2024 and month 2,
    // where the day is cut to 29.
    const int64_t total = int64_t{y} * 12 + (m - 1) + months;
    if (total < 12 || total >= int64_t{10000} * 12)
        throw EConvertError(QStringLiteral("IncMonth: %1 months from %2.%3.%4 lie outside the years 1 to 9999")
                                .arg(months)
                                .arg(d)
                                .arg(m)
                                .arg(y));
    y = static_cast<int>(total / 12);
    m = static_cast<int>(total % 12) + 1;
    d = std::min(d, DaysInAMonth(y, m));
    const TDateTime date = EncodeDate(y, m, d);
    // The sign follows the new date, as the step may cross day 0: -1.25, 29 Dec 1899 06:00, plus
    // one month is 30.25, 29 Jan 1900 06:00.
    return date < 0 ? date - time : date + time;
}

TDateTime StartOfTheMonth(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    // DecodeDate accepts one day on either side of the calendar but EncodeDate does not, so those
    // days raise EConvertError here.
    return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return ComposeDateTime(EncodeDate(y, m, DaysInAMonth(y, m)), EncodeTime(23, 59, 59, 999));
}

void SetNowProvider(std::function<TDateTime()> provider)
{
    // An empty function brings the system clock back, because ClockNow tests the provider before
    // calling it.
    nowProvider() = std::move(provider);
}

TDateTime Now()
{
    return ClockNow();
}

// Date and Time each read the clock anew. Code that needs both should split one Now(), or midnight
// may fall between the two calls.
TDateTime Date()
{
    return DateOf(Now());
}

TDateTime Time()
{
    return TimeOf(Now());
}

namespace {
// An "h" uses the 12-hour clock when an am/pm marker follows before the next
// "h" (quoted text skipped; the first "a" ends the search either way).
bool twelveHourAhead(const QString &fmt, qsizetype from)
{
    bool quoted = false;
    for (qsizetype p = from; p < fmt.size(); ++p) {
        const QChar c = fmt[p];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && (c == QLatin1Char('h') || c == QLatin1Char('H'))) {
            return false;
        } else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A'))) {
            const QStringView rest = QStringView(fmt).mid(p);
            return rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                   rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive) ||
                   rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive);
        }
    }
    return false;
}

// The date-time parts decoded once per value.
struct DateTimeParts {
    int y, mo, d, h, mi, s, ms;
    int dayOfWeek;
};

// Writes the parts as fmt asks, one run of equal letters at a time. c, t and runs of five or more
// d call it again with a format from the settings. level counts that nesting, and at 2 such
// specifiers write nothing, so a setting that refers to itself cannot recurse without end.
void appendFormat(QString &out, const QString &fmt, const DateTimeParts &p, int level)
{
    const TFormatSettings &fs = FormatSettings();
    // Letters of the last specifier: "m" right after an "h" (only non-letters
    // between) means minutes.
    QChar lastToken = QLatin1Char(' ');
    bool twelveHour = false;
    qsizetype i = 0;
    auto count = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < fmt.size() && fmt[i + n].toLower() == c.toLower()) ++n;
        return n;
    };
    auto number = [&](int value, qsizetype minDigits) { out += pad(value, static_cast<int>(minDigits)); };
    while (i < fmt.size()) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = fmt.indexOf(c, i + 1);
            out += fmt.mid(i + 1, (end < 0 ? fmt.size() : end) - i - 1);
            i = end < 0 ? fmt.size() : end + 1;
            continue;
        }
        QChar token = c.toUpper();
        const bool letter = token >= QLatin1Char('A') && token <= QLatin1Char('Z');
        if (letter) {
            // In "hh:mm:ss" the M run follows H and becomes N, minutes. lastToken is then N, so a
            // further M run would be the month again.
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H')) token = QLatin1Char('N');
            lastToken = token;
        }
        if (token == QLatin1Char('A')) {
            const QStringView rest = QStringView(fmt).mid(i);
            const bool pm = p.h >= 12;
            if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
                out += pm ? rest.mid(3, 2) : rest.left(2); // in the case written
                i += 5;
                twelveHour = true;
            } else if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
                out += pm ? rest.mid(2, 1) : rest.left(1);
                i += 3;
                twelveHour = true;
            } else if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
                twelveHour = true;
            } else {
                out += c;
                ++i;
            }
            continue;
        }
        const qsizetype n = letter ? count(c) : 1;
        switch (token.unicode()) {
        case 'Y': number(n <= 2 ? p.y % 100 : p.y, n <= 2 ? 2 : 4); break;
        case 'M':
            if (n <= 2) number(p.mo, n);
            else if (n == 3) out += fs.ShortMonthNames.value(p.mo - 1);
            else out += fs.LongMonthNames.value(p.mo - 1);
            break;
        case 'D':
            if (n <= 2) number(p.d, n);
            else if (n == 3) out += fs.ShortDayNames.value(p.dayOfWeek - 1);
            else if (n == 4) out += fs.LongDayNames.value(p.dayOfWeek - 1);
            else if (level < 2) appendFormat(out, n == 5 ? fs.ShortDateFormat : fs.LongDateFormat, p, level + 1);
            break;
        case 'H': {
            int hour = p.h;
            // The marker usually stands after the hour, so it is searched for from the end of this
            // run; twelveHour covers an h that comes after the marker. Hour 0 becomes 12, 12 stays
            // and 15 becomes 3.
            if (twelveHour || twelveHourAhead(fmt, i + n)) hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
            number(hour, std::min<qsizetype>(n, 2));
            break;
        }
        case 'N': number(p.mi, std::min<qsizetype>(n, 2)); break;
        case 'S': number(p.s, std::min<qsizetype>(n, 2)); break;
        case 'Z': number(p.ms, std::min<qsizetype>(n, 3)); break;
        case 'T':
            if (level < 2) appendFormat(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, level + 1);
            break;
        case 'C':
            if (level < 2) {
                appendFormat(out, fs.ShortDateFormat, p, level + 1);
                // Only an exact midnight leaves the time out.
                if (p.h || p.mi || p.s || p.ms) {
                    out += QLatin1Char(' ');
                    appendFormat(out, fs.LongTimeFormat, p, level + 1);
                }
            }
            break;
        case '/': out += fs.DateSeparator; break;
        case ':': out += fs.TimeSeparator; break;
        default: out += fmt.mid(i, n); break;
        }
        i += n;
    }
}
} // namespace

QString FormatDateTime(const QString &format, TDateTime dt)
{
    // Date, time and weekday all come from the same split, so they agree with each other for a
    // value that rounds to midnight.
    DateTimeParts p;
    DecodeDate(dt, p.y, p.mo, p.d);
    DecodeTime(dt, p.h, p.mi, p.s, p.ms);
    p.dayOfWeek = DayOfWeek(dt);
    QString out;
    appendFormat(out, format.isEmpty() ? QStringLiteral("c") : format, p, 0);
    return out;
}

QString DateToStr(TDateTime dt)
{
    return FormatDateTime(FormatSettings().ShortDateFormat, dt);
}

QString TimeToStr(TDateTime dt)
{
    return FormatDateTime(FormatSettings().LongTimeFormat, dt);
}

QString DateTimeToStr(TDateTime dt)
{
    return FormatDateTime(QStringLiteral("c"), dt);
}

namespace {
// A cursor over the text being read. It keeps a reference, so the text must outlive it. number and
// ch skip blanks first and then move past what they match; a caller that wants to try another
// reading has to reset pos itself.
struct Scanner {
    const QString &s;
    qsizetype pos = 0;
    void blanks()
    {
        while (pos < s.size() && s[pos] == QLatin1Char(' ')) ++pos;
    }
    bool number(int &value, int &digits)
    {
        blanks();
        digits = 0;
        value = 0;
        // Nine digits always fit an int; a tenth is left unread.
        while (pos < s.size() && s[pos] >= QLatin1Char('0') && s[pos] <= QLatin1Char('9') && digits < 9) {
            value = value * 10 + (s[pos].unicode() - '0');
            ++pos;
            ++digits;
        }
        return digits > 0;
    }
    bool ch(QChar c)
    {
        blanks();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool atEnd()
    {
        blanks();
        return pos >= s.size();
    }
};

constexpr int TwoDigitYearCenturyWindow = 50;

// Day, month and year in the order of the short date format; two numbers
// mean day and month of the current year; a trailing date separator is
// allowed. A year of one or two digits falls into the hundred years that
// start TwoDigitYearCenturyWindow years before the current one.
bool scanDate(Scanner &sc, TDateTime &result)
{
    const TFormatSettings &fs = FormatSettings();
    int n1, n2, n3 = 0, l1, l2, l3 = 0;
    if (!sc.number(n1, l1) || !sc.ch(fs.DateSeparator) || !sc.number(n2, l2)) return false;
    bool hasYear = false;
    // A separator with no number after it is the trailing one, as in "12.5." with a dot; hasYear
    // then stays false and the current year is used.
    if (sc.ch(fs.DateSeparator) && sc.number(n3, l3)) {
        hasYear = true;
        sc.ch(fs.DateSeparator);
    }
    int year = hasYear ? n3 : YearOf(Date());
    if (hasYear && l3 <= 2) {
        // With the clock in 2025 the window starts at 1975 and the base is 1900: 75 gives 1975,
        // while 74 gives 1974, lies before the window and becomes 2074.
        const int pivot = YearOf(Date()) - TwoDigitYearCenturyWindow;
        year += pivot / 100 * 100;
        if (year < pivot) year += 100;
    }
    // Order of the fields from the short date format.
    const QString order = fs.ShortDateFormat.toLower();
    const qsizetype pd = order.indexOf(QLatin1Char('d')), pm = order.indexOf(QLatin1Char('m')),
                    py = order.indexOf(QLatin1Char('y'));
    int day = n1, month = n2;
    // With the month first, as in m/d/y, 3/4 is 4 March. This also serves two numbers under a
    // year-first format, which the branch below leaves alone.
    if (pm < pd) std::swap(day, month);
    if (py < pd && py < pm && hasYear) { // y m d
        year = n1;
        month = n2;
        day = n3;
    }
    return TryEncodeDate(year, month, day, result);
}

bool scanTime(Scanner &sc, TDateTime &result)
{
    const TFormatSettings &fs = FormatSettings();
    int h, m = 0, s = 0, ms = 0, l;
    if (!sc.number(h, l)) return false;
    // Minutes and seconds may be missing, so "8" or "8 pm" is a time, but a separator must have a
    // number after it.
    if (sc.ch(fs.TimeSeparator)) {
        if (!sc.number(m, l)) return false;
        if (sc.ch(fs.TimeSeparator)) {
            if (!sc.number(s, l)) return false;
            if (sc.ch(fs.DecimalSeparator) || sc.ch(QLatin1Char('.'))) {
                if (!sc.number(ms, l)) return false;
            }
        }
    } else {
        sc.blanks();
    }
    sc.blanks();
    const QString rest = sc.s.mid(sc.pos);
    for (const QString &marker : {fs.TimeAMString, QStringLiteral("AM"), fs.TimePMString, QStringLiteral("PM")}) {
        // Any text starts with an empty string, so an empty marker from the settings has to be
        // passed over or it would match.
        if (!marker.isEmpty() && rest.startsWith(marker, Qt::CaseInsensitive)) {
            const bool pm = marker == fs.TimePMString || marker == QLatin1String("PM");
            // With a marker the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 1 PM
            // becomes 13.
            if (h == 0 || h > 12) return false;
            if (pm && h < 12) h += 12;
            if (!pm && h == 12) h = 0;
            sc.pos += marker.size();
            break;
        }
    }
    return TryEncodeTime(h, m, s, ms, result);
}
} // namespace

bool TryStrToDate(const QString &text, TDateTime &result)
{
    Scanner sc{text};
    // Read into a local first, so that result keeps its value when text is left over after a valid
    // date.
    TDateTime d = 0;
    if (!scanDate(sc, d) || !sc.atEnd()) return false;
    result = d;
    return true;
}

bool TryStrToTime(const QString &text, TDateTime &result)
{
    Scanner sc{text};
    TDateTime t = 0;
    if (!scanTime(sc, t) || !sc.atEnd()) return false;
    result = t;
    return true;
}

bool TryStrToDateTime(const QString &text, TDateTime &result)
{
    Scanner sc{text};
    TDateTime d = 0, t = 0;
    const qsizetype start = sc.pos;
    if (!scanDate(sc, d)) {
        // The failed date may have moved the cursor, so the time is read from the start again. The
        // result is then a bare fraction, a time on day 0.
        sc.pos = start;
        if (!scanTime(sc, t) || !sc.atEnd()) return false;
        result = t;
        return true;
    }
    if (!sc.atEnd() && !scanTime(sc, t)) return false;
    if (!sc.atEnd()) return false;
    result = ComposeDateTime(d, t);
    return true;
}

TDateTime StrToDate(const QString &text)
{
    TDateTime r = 0;
    if (!TryStrToDate(text, r)) throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return r;
}

TDateTime StrToTime(const QString &text)
{
    TDateTime r = 0;
    if (!TryStrToTime(text, r)) throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return r;
}

TDateTime StrToDateTime(const QString &text)
{
    TDateTime r = 0;
    if (!TryStrToDateTime(text, r)) throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return r;
}

QDate DateTimeToQDate(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    // The day before 1 Jan 0001 decodes as 0/0/0 and so gives an invalid QDate.
    return QDate(y, m, d);
}

TDateTime QDateToDateTime(const QDate &date)
{
    // An invalid date gives 0, the same value as 30 Dec 1899. A valid one outside the years 1 to
    // 9999 raises EConvertError in EncodeDate.
    return date.isValid() ? EncodeDate(date.year(), date.month(), date.day()) : 0.0;
}

QDateTime DateTimeToQDateTime(TDateTime dt)
{
    int h, mi, s, ms;
    DecodeTime(dt, h, mi, s, ms);
    return QDateTime(DateTimeToQDate(dt), QTime(h, mi, s, ms));
}

TDateTime QDateTimeToDateTime(const QDateTime &dt)
{
    if (!dt.isValid()) return 0.0;
    // Date and time are taken as dt shows them, with no conversion from its time zone.
    const QTime t = dt.time();
    return ComposeDateTime(QDateToDateTime(dt.date()), EncodeTime(t.hour(), t.minute(), t.second(), t.msec()));
}
