#include "Exception.h"

#include <execinfo.h>
#include <cstdlib>
#include <memory>

namespace {
constexpr int kMaxFrames = 64;
}

Exception::Exception(QString message) : m_message(std::move(message)), m_what(m_message.toStdString())
{
    void *frames[kMaxFrames];
    const int n = backtrace(frames, kMaxFrames);
    // Skip this constructor's own frame.
    if (n > 1) m_stack.assign(frames + 1, frames + n);
}

Exception::~Exception() = default;

void Exception::setMessage(const QString &message)
{
    m_message = message;
    m_what = message.toStdString();
}

QStringList Exception::stackFrames() const
{
    QStringList out;
    if (m_stack.empty()) return out;
    std::unique_ptr<char *, decltype(&std::free)> symbols(
        backtrace_symbols(m_stack.data(), static_cast<int>(m_stack.size())), &std::free);
    if (!symbols) return out;
    for (size_t i = 0; i < m_stack.size(); ++i) out << QString::fromLocal8Bit(symbols.get()[i]);
    return out;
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
