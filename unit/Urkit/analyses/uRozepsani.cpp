/*
 * Cuts a date range into calendar or fixed-length periods and words a breakdown choice for
 * display. RozepsatObdobi first moves the start back to the beginning of its period, then steps
 * period by period until a start passes the end of the range. The functions keep no state, and
 * both switch over the same kinds, so a new kind needs a case in each.
 */
#include "uRozepsani.h"

#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"

#include <cmath>

namespace {

QString spanText(TDateTime first, TDateTime last)
{
    return DateToStr(first) + QLatin1Char('-') + DateToStr(last);
}

// The first day of the period of `months` months (counted from January) that holds `date`.
TDateTime startOfMonths(TDateTime date, int months)
{
    // Integer division drops the months past the period's start: for August and quarters, (8 - 1)
    // / 3 * 3 + 1 = 7, so July.
    int y, m, d;
    DecodeDate(date, y, m, d);
    return EncodeDate(y, (m - 1) / months * months + 1, 1);
}

} // namespace

std::vector<TObdobiRozepsani> RozepsatObdobi(const TRozepsani &rozepsani, TDateTime od, TDateTime doo)
{
    std::vector<TObdobiRozepsani> out;
    od = DateOf(od);
    TDateTime start = od;
    int months = 0;
    int days = 0;
    switch (rozepsani.Typ) {
    case trDny: days = 1; break;
    case trTydny:
        days = 7;
        // DayOfWeek counts from Sunday as 1, so Monday (2) goes back 0 days and Sunday (1) goes
        // back 6.
        start = od - (DayOfWeek(od) + 5) % 7; // the Monday of the week
        break;
    case trMesice: months = 1; break;
    case trCtvrtleti: months = 3; break;
    case trPololeti: months = 6; break;
    case trRoky: months = 12; break;
    case trJine: days = std::max(1, rozepsani.Dni); break;
    default: RaiseUnexpected(QStringLiteral("TTypRozepsani %1").arg(int(rozepsani.Typ)));
    }
    if (months > 0) start = startOfMonths(od, months);
    // The outer periods stay whole instead of being cut to the range: quarters for 15 August to 10
    // October give July to September and October to December.
    while (start <= doo) {
        TObdobiRozepsani row;
        row.Od = start;
        const TDateTime next = months > 0 ? IncMonth(start, months) : start + days;
        // The last day belongs to the period, so neighbouring periods never share a day.
        row.Do = next - 1;
        switch (rozepsani.Typ) {
        case trDny: row.Text = DateToStr(start); break;
        case trMesice: row.Text = FormatDateTime(QStringLiteral("mmmm yyyy"), start); break;
        case trCtvrtleti: row.Text = QuarterCaption(start); break;
        case trPololeti: row.Text = HalfYearCaption(start); break;
        case trRoky: row.Text = FormatDateTime(QStringLiteral("yyyy"), start); break;
        default: row.Text = spanText(row.Od, row.Do); break;
        }
        out.push_back(std::move(row));
        start = next;
    }
    return out;
}

QString RozepsaniText(const TRozepsani &rozepsani)
{
    const QString po = AnsiLowerCase(QStringLiteral("Po")) + QLatin1Char(' ');
    switch (rozepsani.Typ) {
    case trNerozepisovat: return QStringLiteral("nerozepisovat");
    case trDny: return po + QStringLiteral("dnech");
    case trTydny: return po + AnsiLowerCase(QStringLiteral("Týdnech"));
    case trMesice: return po + QStringLiteral("měsících");
    case trCtvrtleti: return po + AnsiLowerCase(QStringLiteral("Čtvrletích"));
    case trPololeti: return po + QStringLiteral("pololetích");
    case trRoky: return po + AnsiLowerCase(QStringLiteral("Letech"));
    case trJine: return po + QString::number(rozepsani.Dni) + QStringLiteral(" dnech");
    }
    RaiseUnexpected(QStringLiteral("TTypRozepsani %1").arg(int(rozepsani.Typ)));
}
