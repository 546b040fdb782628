/*
 * Builds log lines and appends them to a text file that threads and processes can share. Write
 * filters by severity, has FormatLine build the line and passes the append to withLockedFile,
 * which holds the object's mutex together with the file lock and retries while the file is busy.
 * That mutex is not recursive, so FormatLine and the property methods, which take it themselves,
 * must be called with it released. One log is owned here as the program's own; the free functions
 * write to it or to a log passed in, and ReadLogSince reads a file back.
 */
#include "LogMX.h"

#include "CoreServices.h"
#include "Exception.h"
#include "FileLock.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "FormatSettings.h"
#include "ProgramFolder.h"
#include "StrUtilsMX.h"
#include "TextLines.h"
#include "Win1250.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

// Indexed by the numeric value of TLogSeverity, so order and length must follow the enum:
// lsWarning is 3 and gives "WARNING".
const std::array<QString, 6> LogSeverityNames = {QString(),
                                                 QStringLiteral("FATAL"),
                                                 QStringLiteral("ERROR"),
                                                 QStringLiteral("WARNING"),
                                                 QStringLiteral("INFO"),
                                                 QStringLiteral("DEBUG")};

namespace {
std::atomic<bool> g_errorLogged{false};
std::unique_ptr<TLogMX> g_instance;

void writeToStderr(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}
} // namespace

bool ErrorLogged()
{
    return g_errorLogged.load();
}

void SetErrorLogged()
{
    g_errorLogged.store(true);
}

void ResetErrorLogged()
{
    g_errorLogged.store(false);
}

// The placeholders are numbered, so the columns need not follow the argument order: the user (%4)
// stands before the text (%3), which closes the line. The date format is taken from FormatSettings
// once, here; a later change there does not reach an existing log.
TLogMX::TLogMX()
    : m_logFormat(QStringLiteral("%0:s\t%1:s\t%2:s\t%4:s\t%3:s\r\n"))
    , m_dateTimeFormat(FormatSettings().ShortDateFormat + QLatin1Char(' ') + FormatSettings().LongTimeFormat)
{
}

TLogMX::~TLogMX() = default;

#define LOG_PROPERTY(Type, Getter, Setter, field)  \
    Type TLogMX::Getter() const                     \
    {                                               \
        std::lock_guard<std::mutex> lock(m_mutex);  \
        return field;                               \
    }                                               \
    void TLogMX::Setter(const Type &value)          \
    {                                               \
        std::lock_guard<std::mutex> lock(m_mutex);  \
        field = value;                              \
    }
// Getters return copies made under the mutex, so a caller keeps a consistent string while another
// thread sets a new one.
LOG_PROPERTY(QString, LogFile, SetLogFile, m_logFile)
LOG_PROPERTY(QString, LogDir, SetLogDir, m_logDir)
LOG_PROPERTY(QString, LogFormat, SetLogFormat, m_logFormat)
LOG_PROPERTY(QString, DateTimeFormat, SetDateTimeFormat, m_dateTimeFormat)
LOG_PROPERTY(QString, JmenoUziv, SetJmenoUziv, m_jmenoUziv)
#undef LOG_PROPERTY

bool TLogMX::Enabled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_enabled;
}

void TLogMX::SetEnabled(bool value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_enabled = value;
}

TLogSeverity TLogMX::MinimumSeverity() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_minimumSeverity;
}

void TLogMX::SetMinimumSeverity(TLogSeverity value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_minimumSeverity = value;
}

void TLogMX::SetRetryWaitHook(RetryWaitHook hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_retryWait = std::move(hook);
}

QString TLogMX::FormatLine(TLogSeverity severity, const QString &text, bool decodeStrZS) const
{
    // Taken once so that the date column and the date-and-time column agree even when midnight
    // passes between the two conversions.
    const TDateTime now = Now();
    QString format, dateTimeFormat, user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        format = m_logFormat;
        dateTimeFormat = m_dateTimeFormat;
        user = m_jmenoUziv;
    }
    // The severity is used as an index without a check, so it must be one of the six enum values.
    return Format(format, {DateTimeToStrCompact(DateOf(now)), FormatDateTime(dateTimeFormat, now),
                           LogSeverityNames[severity], decodeStrZS ? EscapeLineBreaks(text, false) : text, user});
}

// Mutex and file lock live in the inner block and end before the wait, so other threads and
// processes can get on meanwhile. The action runs under both: it must not call Write, FormatLine
// or a property method of the same log, which would wait for the mutex forever. An exception from
// the action passes through to the caller.
bool TLogMX::withLockedFile(const std::function<void(const QString &path)> &action)
{
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        RetryWaitHook wait;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const QString path = m_logDir + m_logFile;
            FileLock fileLock;
            switch (fileLock.tryLock(path, FileLock::Mode::Exclusive, true)) {
            case FileLock::Result::Locked: action(path); return true;
            case FileLock::Result::Failed:
                throw EInOutError(QStringLiteral("Protokol \"%1\" nelze otevřít: %2").arg(path, fileLock.errorString()));
            // Leaves the switch, not the loop: a busy file is the one result that leads to another
            // attempt.
            case FileLock::Result::Busy: break;
            }
            // Copied under the mutex and called after its release, so the hook may itself use the
            // log.
            wait = m_retryWait;
        }
        if (attempt == MaxAttempts) break;
        // The upper bound is exclusive, giving 10 to 100 ms. Ten attempts have nine waits between
        // them, so a busy file costs about 90 to 900 ms in all. The random length keeps two
        // waiting processes from retrying in step.
        const int ms = static_cast<int>(QRandomGenerator::global()->bounded(10, 101));
        if (wait)
            wait(attempt, ms);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    return false;
}

namespace {
int iconOf(TLogSeverity severity)
{
    return severity == lsFatal || severity == lsError ? 16 : severity == lsWarning ? 48 : 64;
}
} // namespace

void TLogMX::Write(TLogSeverity severity, const QString &text, bool showDialog, bool decodeStrZS)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Larger numbers are less severe: with the minimum at lsWarning (3), lsInfo (4) is dropped
        // and lsError (2) passes. A dropped entry shows no dialog and leaves the error flag alone.
        if (!m_enabled || severity > m_minimumSeverity) return;
    }
    const QString line = FormatLine(severity, text, decodeStrZS);
    // A busy file sends the line to standard error and the method goes on; a file that cannot be
    // opened raises instead, which skips the dialog and the error flag below.
    if (!withLockedFile([&line](const QString &path) { AppendToTextFile(path, line); }))
        writeToStderr(line);
    const auto &message = CoreServices().logMessage;
    if (showDialog && message) {
        message(text.left(200), iconOf(severity));
    }
    if (severity < lsWarning) SetErrorLogged();
}

void TLogMX::Write(const QString &text)
{
    Write(lsInfo, text, false, true);
}

void TLogMX::LogRotate()
{
    // The suffix names the month before today's: in March 2024 it is ".2024.02", in January 2024
    // the month drops to 0 and becomes ".2023.12".
    int y, m, d;
    DecodeDate(Date(), y, m, d);
    if (--m == 0) {
        m = 12;
        --y;
    }
    const QString dir = LogDir();
    const QString file = LogFile();
    const QString rotated = dir + file + Format(QStringLiteral(".%d.%.2d"), {y, m});
    // An existing file of that name means this month's move is done. The test looks at the name,
    // not at the age of the entries.
    if (!QFileInfo::exists(rotated) && QFileInfo::exists(dir + file)) {
        Write(lsInfo, QStringLiteral("Konec tohoto souboru, zakládám nový."));
        // A failed move leaves the file as it is; the next line goes on in it.
        withLockedFile([&rotated](const QString &path) { QFile::rename(path, rotated); });
        Write(lsInfo, QStringLiteral("Začátek nového souboru"));
    }

    QStringList names;
    FindFilesToList(dir + file + QStringLiteral(".*"), names);
    // A day count, so this is the start of the day 180 days ago. The file's modification time is
    // compared with it, not the month in its name; a file without a valid time is kept.
    const TDateTime limit = Date() - KeepDays;
    for (const QString &name : names) {
        const QString path = dir + name;
        const QDateTime modified = QFileInfo(path).lastModified();
        if (!modified.isValid()) continue;
        if (QDateTimeToDateTime(modified.toLocalTime()) < limit) {
            Write(lsInfo, Format(QStringLiteral("Mažu starý log %s"), {path}));
            ForceDeleteFile(path);
        }
    }
}

// The log held before is destroyed with the discarded result of install, so references to it end
// here.
TLogMX &TLogMX::create()
{
    install(std::make_unique<TLogMX>());
    return *g_instance;
}

// Ownership of the earlier log passes to the caller; a null argument leaves the program without a
// log.
std::unique_ptr<TLogMX> TLogMX::install(std::unique_ptr<TLogMX> log)
{
    return std::exchange(g_instance, std::move(log));
}

TLogMX &TLogMX::createProgramLog(const ProgramFolder &folder)
{
    // Installed first and set up afterwards; folder and name must both be set before LogRotate,
    // which builds its paths from them.
    TLogMX &log = create();
    log.SetLogDir(folder.ensure(ProgramFolder::Sub::Tmp));
    log.SetLogFile(QString::fromLatin1(DefaultLogFile));
    log.LogRotate();
    return log;
}

void TLogMX::reset()
{
    g_instance.reset();
}

bool TLogMX::exists()
{
    return g_instance != nullptr;
}

TLogMX &TLogMX::instance()
{
    MX_ASSERT(g_instance);
    return *g_instance;
}

TLogMX *ProgramLog()
{
    return g_instance.get();
}

void WriteLog(TLogSeverity severity, const QString &text, bool keepLineBreaks, bool showDialog)
{
    if (g_instance) g_instance->Write(severity, text, showDialog, !keepLineBreaks);
}

void WriteLogShownWhole(TLogMX *log, TLogSeverity severity, const QString &text)
{
    // The dialog is switched off here because Write would cut the text to 200 characters; the
    // message below shows all of it, even when the log is null or filters the entry out.
    if (log) log->Write(severity, text, false, false);
    if (const auto &message = CoreServices().logMessage) message(text, iconOf(severity));
}

namespace {
// The stack recorded with the exception being handled, as the report's
// stack section: a heading, one line per frame, a separator.
QStringList currentExceptionStack()
{
    // Null outside a catch handler, so the stack is found only while an exception is being
    // handled.
    const std::exception_ptr current = std::current_exception();
    if (!current) return {};
    QStringList frames;
    try {
        // Rethrowing is how the type behind the pointer is reached. Other types than Exception are
        // swallowed and yield no frames, hence no section.
        std::rethrow_exception(current);
    } catch (const Exception &e) {
        frames = e.stackFrames();
    } catch (...) {
    }
    if (frames.isEmpty()) return {};
    QStringList lines;
    lines << Format(QStringLiteral("Zásobník, generovaný %s"), {DateTimeToStr(Now())});
    lines << frames;
    lines << QString(78, QLatin1Char('-'));
    return lines;
}
} // namespace

void LogException(const QString &msg, TLogMX *log, const QString &prefix, TLogSeverity severity)
{
    if (!log) return;
    QString text;
    if (!prefix.isEmpty()) text = prefix + QStringLiteral("\r\n");
    text += msg + QStringLiteral("\r\n");
    // Lone CRs keep the report on one line of the file, which is read on CR LF.
    for (const QString &line : currentExceptionStack()) text += line + QLatin1Char('\r');
    log->Write(severity, text, false, true);
}

// Searches from the end for the last line dated before datum and returns what follows it. With
// datum 10 March and lines of 8 March, 9 March, one undated and 10 March, the undated line and the
// last one are returned. If no older line is found, the whole file is.
QStringList ReadLogSince(const QString &fileName, TDateTime datum)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(fileName, f.errorString()));
    const QStringList lines = SplitTextLines(FromWin1250(f.readAll()));
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        TDateTime dated = 0;
        try {
            dated = StrCompactToDateTime(lines[i].left(12));
        } catch (const Exception &) {
            // Lines that do not start with a date, such as the later lines of a report, cannot
            // decide the limit and are passed over.
            continue;
        }
        // The time of day is cut from the line's date but not from datum, so datum should be a
        // plain day: with 10 March 12:00, lines of 10 March would count as older.
        if (DateOf(dated) < datum) return lines.mid(i + 1);
    }
    return lines;
}
