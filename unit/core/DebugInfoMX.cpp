/*
 * Keeps one process-wide list of context lines behind one mutex; both are created on first use,
 * and a reader gets a copy made under the lock, which later changes do not touch.
 */
#include "DebugInfoMX.h"

#include <mutex>

namespace {
std::mutex &debugInfoMutex()
{
    static std::mutex m;
    return m;
}
QStringList &debugInfoList()
{
    static QStringList list;
    return list;
}
} // namespace

void AddDebugInfo(const QString &debugInfo)
{
    std::lock_guard lock(debugInfoMutex());
    debugInfoList() << debugInfo;
}

QStringList DebugInfoLines()
{
    std::lock_guard lock(debugInfoMutex());
    return debugInfoList();
}

void ClearDebugInfo()
{
    std::lock_guard lock(debugInfoMutex());
    debugInfoList().clear();
}
