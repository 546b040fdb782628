#include "Clock.h"

#include <QDate>

#include <algorithm>
#include <atomic>
#include <ctime>

std::function<TDateTime()> &nowProvider()
{
    static std::function<TDateTime()> provider;
    return provider;
}

TDateTime ClockNow()
{
    if (nowProvider()) return nowProvider()();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Reading the time zone anew (tzset) checks its file on every call, which
    // costs more than the rest: once a second still notices a changed zone.
    static std::atomic<time_t> zoneRead{0};
    if (now.tv_sec != zoneRead.load(std::memory_order_relaxed)) {
        tzset();
        zoneRead.store(now.tv_sec, std::memory_order_relaxed);
    }
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // Today lies after 1899, where a TDateTime is whole days plus the time of
    // day as a fraction.
    const double days = static_cast<double>(
        QDate(1899, 12, 30).daysTo(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)));
    const double msec = local.tm_hour * 3600000.0 + local.tm_min * 60000.0 + std::min(local.tm_sec, 59) * 1000.0 +
                        static_cast<double>(now.tv_nsec / 1000000);
    return days + msec / 86400000.0;
}
