#include "Clock.h"

#include <QDate>
#include <QDateTime>

std::function<TDateTime()> &nowProvider()
{
    static std::function<TDateTime()> provider;
    return provider;
}

TDateTime ClockNow()
{
    if (nowProvider()) return nowProvider()();
    // Today lies after 1899, where a TDateTime is whole days plus the time of
    // day as a fraction.
    const QDateTime now = QDateTime::currentDateTime();
    constexpr double kMSecsPerDay = 86400000.0;
    return static_cast<double>(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / kMSecsPerDay;
}
