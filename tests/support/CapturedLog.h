#pragma once
// A program log that keeps its entries in memory as "severity:text", with a
// "+" after the severity where the text kept its line breaks.

#include "LogMX.h"

#include <QStringList>
#include <memory>

class CapturedLog : public TLogMX {
public:
    using TLogMX::Write;
    void Write(TLogSeverity severity, const QString &text, bool showDialog = false, bool decodeStrZS = true) override;
    QStringList lines;
};

// A CapturedLog as the program's log for the scope; the one before comes back.
class ScopedCapturedLog {
public:
    ScopedCapturedLog();
    ~ScopedCapturedLog();
    ScopedCapturedLog(const ScopedCapturedLog &) = delete;
    ScopedCapturedLog &operator=(const ScopedCapturedLog &) = delete;

    QStringList &lines() { return m_log->lines; }

private:
    CapturedLog *m_log;
    std::unique_ptr<TLogMX> m_previous;
};
