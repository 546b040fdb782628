/*
 * Captures the call stack while an exception object is constructed and files it under the current
 * thread's id. The constructor keeps the raw addresses in the object and hands them to
 * recordStack, so LastExceptionStack can still return them once the object is gone. The map is
 * shared by all threads and is touched only under stacksMutex(). Turning addresses into text waits
 * until stackFrames() is called.
 */
#include "Exception.h"

#include "Clock.h"

#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace {
constexpr int kMaxFrames = 64;
constexpr size_t kMaxThreadsTracked = 256;

std::mutex &stacksMutex()
{
    static std::mutex m;
    return m;
}

std::map<uint64_t, RecordedStack> &stacks()
{
    static std::map<uint64_t, RecordedStack> s;
    return s;
}

void recordStack(const std::vector<void *> &addresses)
{
    const uint64_t tid = CurrentThreadId();
    std::lock_guard<std::mutex> lock(stacksMutex());
    auto &map = stacks();
    // A full map makes room for a new thread by dropping the entry with the lowest id, which need
    // not be the oldest. A thread already listed just has its entry replaced.
    if (map.size() >= kMaxThreadsTracked && !map.count(tid)) map.erase(map.begin());
    map[tid] = RecordedStack{addresses, ClockNow()};
}
} // namespace

uint64_t CurrentThreadId()
{
    return static_cast<uint64_t>(::syscall(SYS_gettid));
}

bool LastExceptionStack(uint64_t threadId, RecordedStack &result)
{
    std::lock_guard<std::mutex> lock(stacksMutex());
    const auto it = stacks().find(threadId);
    if (it == stacks().end()) return false;
    result = it->second;
    return true;
}

Exception::Exception(QString message) : m_message(std::move(message)), m_what(m_message.toStdString())
{
    void *frames[kMaxFrames];
    const int n = backtrace(frames, kMaxFrames);
    // The stack starts at the caller: skip this constructor's own frame, and
    // any a wrapper of backtrace() adds (the sanitizers intercept it).
    void *const caller = __builtin_return_address(0);
    int first = 1;
    for (int i = 0; i < n; ++i)
        if (frames[i] == caller) {
            first = i;
            break;
        }
    if (n > first) m_stack.assign(frames + first, frames + n);
    recordStack(m_stack);
}

Exception::~Exception() = default;

void Exception::setMessage(const QString &message)
{
    // Both copies change together; a pointer taken from what() before this call must not be used
    // afterwards.
    m_message = message;
    m_what = message.toStdString();
}

QStringList Exception::stackFrames() const
{
    return SymbolizeStack(m_stack);
}

void Abort()
{
    throw EAbort(QStringLiteral("Operation aborted"));
}

void AssertionFailed(const char *condition, const char *file, int line, const QString &message)
{
    QString text = message.isEmpty() ? QString::fromUtf8(condition) : message;
    throw EAssertionFailed(QStringLiteral("%1 (%2, line %3)").arg(text, QString::fromUtf8(file)).arg(line));
}
