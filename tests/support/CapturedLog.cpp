/*
 * Installs an in-memory log and keeps the replaced one for the destructor to reinstall.
 */
#include "CapturedLog.h"

void CapturedLog::Write(TLogSeverity severity, const QString &text, bool, bool decodeStrZS)
{
    lines << QStringLiteral("%1%2:%3").arg(int(severity)).arg(decodeStrZS ? QString() : QStringLiteral("+"), text);
}

ScopedCapturedLog::ScopedCapturedLog()
{
    auto log = std::make_unique<CapturedLog>();
    // Taken before the move empties the owner.
    m_log = log.get();
    m_previous = TLogMX::install(std::move(log));
}

ScopedCapturedLog::~ScopedCapturedLog()
{
    TLogMX::install(std::move(m_previous));
}
