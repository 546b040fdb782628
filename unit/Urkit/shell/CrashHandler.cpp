#include "CrashHandler.h"

#include "DebugThreadMX.h"
#include "LogMX.h"
#include "StackSymbols.h"
#include "Win1250.h"

#include <QFile>

#include <cxxabi.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
struct SignalInfo {
    int sig;
    const char *name;
    const char *what;
};

const SignalInfo kSignals[] = {
    {SIGSEGV, "SIGSEGV", "neplatný přístup do paměti"}, {SIGBUS, "SIGBUS", "chyba sběrnice"},
    {SIGILL, "SIGILL", "neplatná instrukce"},           {SIGFPE, "SIGFPE", "aritmetická chyba"},
    {SIGABRT, "SIGABRT", "program byl přerušen"},
};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Prepared at installation; the handler only reads them.
constexpr size_t kPathMax = 4096;
constexpr size_t kTextMax = 256;
char g_path[kPathMax];
char g_user[kTextMax];
char g_text[kSignalCount][kTextMax]; // "Program byl ukončen signálem …" in the log's encoding
char g_stackHeading[kTextMax];
long g_utcOffset = 0;                // seconds east of UTC when installed
volatile sig_atomic_t g_installed = 0;
std::terminate_handler g_previousTerminate = nullptr;
struct sigaction g_previous[kSignalCount];
char *g_altStack = nullptr;

void copyBytes(char *dst, size_t size, const QByteArray &src)
{
    const size_t n = std::min(size - 1, static_cast<size_t>(src.size()));
    std::memcpy(dst, src.constData(), n);
    dst[n] = '\0';
}

// A small async-signal-safe line builder.
struct Line {
    char buf[1024];
    size_t len = 0;
    void add(const char *s)
    {
        while (*s && len < sizeof(buf)) buf[len++] = *s++;
    }
    void addNumber(unsigned long value, int minDigits)
    {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value && n < 24);
        while (n < minDigits && n < 24) digits[n++] = '0';
        while (n && len < sizeof(buf)) buf[len++] = digits[--n];
    }
    void addHex(uintptr_t value)
    {
        add("0x");
        char digits[2 * sizeof(uintptr_t)];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value);
        while (n && len < sizeof(buf)) buf[len++] = digits[--n];
    }
};

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// One frame of the stack: the program's own function by its name, a
// library's as the system's backtrace names it.
void writeFrame(int fd, void *frame)
{
    uintptr_t offset = 0;
    const char *mangled = ProgramSymbolAt(static_cast<const char *>(frame) - 1, offset);
    if (!mangled) {
        backtrace_symbols_fd(&frame, 1, fd);
        return;
    }
    // Demangling allocates: see the alarm in crashSignal.
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    Line line;
    line.addHex(reinterpret_cast<uintptr_t>(frame));
    line.add(" ");
    line.add(status == 0 && demangled ? demangled : mangled);
    line.add("+");
    line.addHex(offset + 1);
    if (line.len > sizeof(line.buf) - 2) line.len = sizeof(line.buf) - 2;
    line.add("\r\n");
    writeAll(fd, line.buf, line.len);
    std::free(demangled);
}

// Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
void civilFromDays(long z, long &y, unsigned &m, unsigned &d)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

// The start of a log line: compact date, date and time, severity and user, as TLogMX writes them.
void addLinePrefix(Line &line)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const long local = static_cast<long>(ts.tv_sec) + g_utcOffset;
    const long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    const long secs = local - days * 86400;
    long y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    line.addNumber(d, 2);
    line.addNumber(m, 2);
    line.addNumber(static_cast<unsigned long>(y), 4);
    line.add("0000\t");
    line.addNumber(d, 1);
    line.add(".");
    line.addNumber(m, 1);
    line.add(".");
    line.addNumber(static_cast<unsigned long>(y), 4);
    line.add(" ");
    line.addNumber(static_cast<unsigned long>(secs / 3600), 1);
    line.add(":");
    line.addNumber(static_cast<unsigned long>(secs / 60 % 60), 2);
    line.add(":");
    line.addNumber(static_cast<unsigned long>(secs % 60), 2);
    line.add("\tFATAL\t");
    line.add(g_user);
    line.add("\t");
}

void crashSignal(int sig, siginfo_t *info, void *)
{
    const int saved = errno;
    int index = 0;
    while (index < kSignalCount && kSignals[index].sig != sig) ++index;
    const int fd = g_installed ? ::open(g_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666) : -1;
    if (fd >= 0) {
        Line line;
        addLinePrefix(line);
        if (index < kSignalCount) line.add(g_text[index]);
        if (info && (sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE)) {
            line.add(" Adresa: ");
            line.addHex(reinterpret_cast<uintptr_t>(info->si_addr));
        }
        line.add(g_stackHeading);
        writeAll(fd, line.buf, line.len);
        void *frames[64];
        const int count = backtrace(frames, 64);
        // Naming a frame allocates, which a crash inside the allocator would
        // block: the alarm then ends the program all the same.
        alarm(5);
        for (int i = 0; i < count; ++i) writeFrame(fd, frames[i]);
        alarm(0);
        writeAll(fd, "\r\n", 2);
        ::close(fd);
    }
    errno = saved;
    // The handler was installed to run once: the signal now takes its
    // default course (core dump, exit status) as without the handler.
    signal(sig, SIG_DFL);
    raise(sig);
}

[[noreturn]] void onTerminate()
{
    // An exception nothing caught: its message goes to the log before the abort reports the stack.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            WriteLog(lsFatal, QStringLiteral("Neošetřená výjimka ukončuje program: ") +
                                                      ExceptionText(current));
        } catch (...) {
        }
    }
    std::abort();
}
} // namespace

void InstallCrashHandler(const QString &logPath, const QString &userName)
{
    g_installed = 0;
    copyBytes(g_path, kPathMax, QFile::encodeName(logPath));
    copyBytes(g_user, kTextMax, ToWin1250(userName));
    for (int i = 0; i < kSignalCount; ++i)
        copyBytes(g_text[i], kTextMax,
                  ToWin1250(QStringLiteral("Program byl ukončen signálem %1 (%2).")
                                .arg(QLatin1String(kSignals[i].name), QString::fromUtf8(kSignals[i].what))));
    copyBytes(g_stackHeading, kTextMax, ToWin1250(QStringLiteral(" Zásobník:\r\n")));
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    g_utcOffset = local.tm_gmtoff;
    // The first backtrace loads the unwinder; that must not happen inside the handler.
    void *frame[1];
    backtrace(frame, 1);
    // Nor may the program's symbol table be read there; reading it is no reason to wait at the start.
    PrepareProgramSymbolsInBackground();

    if (!g_altStack) {
        // A stack overflow leaves no stack to run the handler on.
        const size_t size = std::max<size_t>(SIGSTKSZ, 64 * 1024);
        g_altStack = new char[size];
        stack_t ss{};
        ss.ss_sp = g_altStack;
        ss.ss_size = size;
        sigaltstack(&ss, nullptr);
    }
    const bool first = !CrashHandlerInstalled();
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction sa {};
        sa.sa_sigaction = crashSignal;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&sa.sa_mask);
        sigaction(kSignals[i].sig, &sa, first ? &g_previous[i] : nullptr);
    }
    if (first) g_previousTerminate = std::set_terminate(onTerminate);
    g_installed = 1;
}

void UninstallCrashHandler()
{
    if (!CrashHandlerInstalled()) return;
    g_installed = 0;
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i].sig, &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
    g_previousTerminate = nullptr;
}

bool CrashHandlerInstalled()
{
    return g_installed != 0;
}
