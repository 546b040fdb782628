#include "WriteFault.h"

#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <limits.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

using WriteFn = ssize_t (*)(int, const void *, size_t);

std::atomic<bool> g_armed{false};
std::atomic<bool> g_hit{false};
char g_folder[PATH_MAX];
size_t g_folderLength = 0;
off_t g_atByte = 0;
WriteFault g_kind = WriteFault::NoSpace;

WriteFn realWrite()
{
    static const WriteFn real = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
    return real;
}

// Whether the descriptor's file lies below the armed folder.
bool belowFolder(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n < 0 || size_t(n) < g_folderLength) return false;
    return std::memcmp(path, g_folder, g_folderLength) == 0;
}

} // namespace

// Every write() of the program comes here, the libraries' too.
extern "C" ssize_t write(int fd, const void *buf, size_t count)
{
    const WriteFn real = realWrite();
    if (!g_armed.load(std::memory_order_acquire) || count == 0 || !belowFolder(fd)) return real(fd, buf, count);
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    if (offset < 0 || offset + off_t(count) <= g_atByte) return real(fd, buf, count);
    g_hit = true;
    const off_t before = g_atByte > offset ? g_atByte - offset : 0;
    switch (g_kind) {
    case WriteFault::NoSpace:
        if (before > 0) return real(fd, buf, size_t(before));
        errno = ENOSPC;
        return -1;
    case WriteFault::Lost:
        if (before > 0 && real(fd, buf, size_t(before)) < 0) return -1;
        return ssize_t(count);
    case WriteFault::Changed: {
        if (offset > g_atByte) return real(fd, buf, count);
        std::vector<char> copy(static_cast<const char *>(buf), static_cast<const char *>(buf) + count);
        copy[size_t(before)] ^= 0x5a;
        return real(fd, copy.data(), count);
    }
    }
    return real(fd, buf, count);
}

ScopedWriteFault::ScopedWriteFault(const QString &folder, qint64 atByte, WriteFault kind)
{
    QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty()) canonical = folder;
    if (!canonical.endsWith(QLatin1Char('/'))) canonical += QLatin1Char('/');
    const QByteArray native = QFile::encodeName(canonical);
    std::memcpy(g_folder, native.constData(), size_t(native.size()) + 1);
    g_folderLength = size_t(native.size());
    g_atByte = off_t(atByte);
    g_kind = kind;
    g_hit = false;
    realWrite();
    g_armed.store(true, std::memory_order_release);
}

ScopedWriteFault::~ScopedWriteFault()
{
    g_armed.store(false, std::memory_order_release);
}

bool ScopedWriteFault::hit() const
{
    return g_hit.load();
}

const char *WriteFaultName(WriteFault kind)
{
    switch (kind) {
    case WriteFault::NoSpace: return "no space";
    case WriteFault::Lost: return "lost";
    case WriteFault::Changed: return "changed";
    }
    return "?";
}
