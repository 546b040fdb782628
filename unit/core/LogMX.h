#pragma once
// The program's text log: one tab-separated line per entry appended to
// LogDir + LogFile ("PvrLog.txt" in the program folder's "tmp/"), filtered by
// severity, safe to call from any thread, shared with other instances through
// an exclusive lock held while a line is appended. Once a month the file is
// moved aside under a name ending in the previous month, and such files older
// than 180 days are deleted.
//
// No line is lost silently: while another process holds the file the write is
// retried; when it stays busy the line goes to standard error instead.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "DateTime.h"

class ProgramFolder;

enum TLogSeverity : uint8_t { lsNull, lsFatal, lsError, lsWarning, lsInfo, lsDebug };

// The word written for each severity ("" for lsNull).
extern const std::array<QString, 6> LogSeverityNames;

// Raised when an error or fatal line is logged (also by the exception
// dialog); the exit reads it to offer sending the log.
bool ErrorLogged();
void SetErrorLogged();
// Program start; tests.
void ResetErrorLogged();

class TLogMX {
public:
    static constexpr const char *DefaultLogFile = "PvrLog.txt";
    static constexpr int MaxAttempts = 10;
    static constexpr int KeepDays = 180;

    // Waits between attempts while the file is busy (default: sleeps).
    using RetryWaitHook = std::function<void(int attempt, int milliseconds)>;

    TLogMX();
    virtual ~TLogMX();
    TLogMX(const TLogMX &) = delete;
    TLogMX &operator=(const TLogMX &) = delete;

    QString LogFile() const;
    void SetLogFile(const QString &value);
    // Ends with "/"; the log's path is LogDir + LogFile.
    QString LogDir() const;
    void SetLogDir(const QString &value);
    bool Enabled() const;
    void SetEnabled(bool value);
    // Five positional arguments: compact date, date and time, severity, text, user.
    QString LogFormat() const;
    void SetLogFormat(const QString &value);
    QString DateTimeFormat() const;
    void SetDateTimeFormat(const QString &value);
    TLogSeverity MinimumSeverity() const;
    void SetMinimumSeverity(TLogSeverity value);
    QString JmenoUziv() const;
    void SetJmenoUziv(const QString &value);

    // Appends one line unless disabled or less severe than MinimumSeverity.
    // With decodeStrZS the text's line breaks and tabs become spaces. Raises
    // EInOutError when the file cannot be written (missing folder, full disk).
    // showDialog also shows the text's start through the core's services.
    virtual void Write(TLogSeverity severity, const QString &text, bool showDialog = false, bool decodeStrZS = true);
    void Write(const QString &text);
    QString FormatLine(TLogSeverity severity, const QString &text, bool decodeStrZS) const;

    // Monthly move of the file and deletion of old moved files.
    void LogRotate();

    void SetRetryWaitHook(RetryWaitHook hook);

    // The program's log.
    static TLogMX &create();
    // Makes `log` the program's log and hands back the one it replaces (tests
    // put a log of their own in place and the old one back).
    static std::unique_ptr<TLogMX> install(std::unique_ptr<TLogMX> log);
    // The program's log in the program folder's "tmp/" (created when
    // missing) as "PvrLog.txt", rotated.
    static TLogMX &createProgramLog(const ProgramFolder &folder);
    static void reset();
    static bool exists();
    static TLogMX &instance(); // asserts that create() ran

private:
    // Runs `action` on the log's path while holding the mutex and the file's
    // exclusive lock; false when the file stayed busy through every attempt.
    bool withLockedFile(const std::function<void(const QString &path)> &action);

    mutable std::mutex m_mutex; // serialises appends and the monthly move
    QString m_logFile;
    QString m_logDir;
    bool m_enabled = true;
    QString m_logFormat;
    QString m_dateTimeFormat;
    TLogSeverity m_minimumSeverity = lsDebug;
    QString m_jmenoUziv;
    RetryWaitHook m_retryWait;
};

// The program's log; null while there is none (before the start-up creates
// it, and in tests that run without one).
TLogMX *ProgramLog();
// The one way code writes a line to the program's log: nothing happens while
// there is none. keepLineBreaks writes a multi-line text as one entry with its
// line breaks (reports) instead of turning them into spaces.
void WriteLog(TLogSeverity severity, const QString &text, bool keepLineBreaks = false, bool showDialog = false);
// Logs the text (line breaks kept) and shows it whole, not cut as the log's
// own box cuts it: for messages that name files. The log may be null.
void WriteLogShownWhole(TLogMX *log, TLogSeverity severity, const QString &text);

// Logs msg (after prefix and a line break when a prefix is given) with the
// stack of the exception being handled on this thread, as one line.
void LogException(const QString &msg, TLogMX *log, const QString &prefix = QString(),
                  TLogSeverity severity = lsError);

// The tail of a log file from the first line dated on or after `datum`.
QStringList ReadLogSince(const QString &fileName, TDateTime datum);
