/*
 * Measures peak memory as the kernel's high-water mark minus the resident size read at
 * construction.
 */
#include "PeakMemory.h"

#include <QFile>

#include <malloc.h>

namespace {

// A size /proc/self/status gives (in kB), in bytes; -1 where it gives none.
qint64 statusBytes(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon ends the key; "VmHWM: 2048 kB" gives 2048 * 1024 = 2097152.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

bool clearHighWaterMark()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

PeakMemory::PeakMemory()
{
    // Trimming comes before the clear and the reading, so freed heap pages count in neither.
    malloc_trim(0);
    clearHighWaterMark();
    m_start = statusBytes("VmRSS");
}

qint64 PeakMemory::growth() const
{
    return statusBytes("VmHWM") - m_start;
}

bool PeakMemory::measurable()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    // The first call resets the high-water mark, so it belongs before a measurement, not within
    // one.
    static const bool clears = clearHighWaterMark() && statusBytes("VmHWM") > 0;
    return clears;
#endif
}
