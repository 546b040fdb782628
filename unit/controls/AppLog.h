#pragma once
// The visual layer writes its log lines through this hook; the start-up
// connects it to the program's log. Empty: nothing is logged.

#include <QString>
#include <functional>

// Severities in the log's order: lower is more severe.
namespace LogSeverity {
constexpr int Fatal = 1;
constexpr int Error = 2;
constexpr int Warning = 3;
constexpr int Info = 4;
constexpr int Debug = 5;
} // namespace LogSeverity

// keepLineBreaks: write the text as one entry with its line breaks (reports)
// instead of turning them into spaces.
using AppLogWriter = std::function<void(int severity, const QString &text, bool keepLineBreaks)>;
AppLogWriter &AppLogHook();
void AppLogWrite(int severity, const QString &text, bool keepLineBreaks = false);
