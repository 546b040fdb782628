/*
 * Replaces the C library's write() and rename() for the whole program so that a test can make them
 * fail on demand. Each replacement finds the next definition with dlsym() and passes the call on,
 * unless a fault is armed and the call matches it. The scoped objects fill the shared globals, set
 * the armed flag last, and clear it again in their destructors. There is one set of globals for
 * writes and one for renames, so two faults of the same kind cannot be in force at once.
 */
#include "WriteFault.h"

#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <limits.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

using WriteFn = ssize_t (*)(int, const void *, size_t);
using RenameFn = int (*)(const char *, const char *);

// The plain globals below are filled before the release store to this flag and read after an
// acquire load has seen it true, so other threads see complete values.
std::atomic<bool> g_armed{false};
std::atomic<bool> g_hit{false};
char g_folder[PATH_MAX];
size_t g_folderLength = 0;
off_t g_atByte = 0;
WriteFault g_kind = WriteFault::NoSpace;

WriteFn realWrite()
{
    // RTLD_NEXT skips this definition; calling write() by name here would come back to the
    // replacement and recurse without end.
    static const WriteFn real = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
    return real;
}

// Whether the descriptor's file lies below the armed folder.
bool belowFolder(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    // readlink() does not terminate the buffer, so its returned length guards the comparison.
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n < 0 || size_t(n) < g_folderLength) return false;
    return std::memcmp(path, g_folder, g_folderLength) == 0;
}

std::atomic<bool> g_renameArmed{false};
std::atomic<int> g_renameHits{0};
char g_renameTarget[PATH_MAX];
int g_renameError = 0;

RenameFn realRename()
{
    static const RenameFn real = reinterpret_cast<RenameFn>(dlsym(RTLD_NEXT, "rename"));
    return real;
}

// The path with its folder resolved as the kernel resolves it; false when
// the folder does not resolve.
bool resolvedPath(const char *path, char *out)
{
    // Just the folder is resolved, because the target of a rename need not exist yet and
    // realpath() would fail on it.
    const char *slash = std::strrchr(path, '/');
    char folder[PATH_MAX];
    if (!slash) {
        std::strcpy(folder, ".");
    } else if (slash == path) {
        std::strcpy(folder, "/");
    } else {
        const size_t n = std::min(size_t(slash - path), sizeof folder - 1);
        std::memcpy(folder, path, n);
        folder[n] = 0;
    }
    char canonical[PATH_MAX];
    if (!::realpath(folder, canonical)) return false;
    const char *name = slash ? slash + 1 : path;
    // The root becomes an empty prefix, so "/a" stays "/a" instead of turning into "//a".
    return std::snprintf(out, PATH_MAX, "%s/%s", std::strcmp(canonical, "/") == 0 ? "" : canonical, name) < PATH_MAX;
}

} // namespace

// Every rename() of the program comes here.
extern "C" int rename(const char *from, const char *to)
{
    const RenameFn real = realRename();
    if (g_renameArmed.load(std::memory_order_acquire)) {
        char resolved[PATH_MAX];
        if (resolvedPath(to, resolved) && std::strcmp(resolved, g_renameTarget) == 0) {
            ++g_renameHits;
            errno = g_renameError;
            return -1;
        }
    }
    return real(from, to);
}

ScopedRenameFault::ScopedRenameFault(const QString &target, int error)
{
    const QByteArray native = QFile::encodeName(target);
    if (!resolvedPath(native.constData(), g_renameTarget))
        std::snprintf(g_renameTarget, sizeof g_renameTarget, "%s", native.constData());
    g_renameError = error;
    g_renameHits = 0;
    realRename();
    g_renameArmed.store(true, std::memory_order_release);
}

ScopedRenameFault::~ScopedRenameFault()
{
    g_renameArmed.store(false, std::memory_order_release);
}

int ScopedRenameFault::hits() const
{
    return g_renameHits.load();
}

// Every write() of the program comes here, the libraries' too.
extern "C" ssize_t write(int fd, const void *buf, size_t count)
{
    const WriteFn real = realWrite();
    if (!g_armed.load(std::memory_order_acquire) || count == 0 || !belowFolder(fd)) return real(fd, buf, count);
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    // Pipes and sockets have no offset and pass through, as does a write that ends before the
    // chosen byte. With the byte at 100, ten bytes from offset 90 pass; eleven are hit, with 10 of
    // them before the fault.
    if (offset < 0 || offset + off_t(count) <= g_atByte) return real(fd, buf, count);
    g_hit = true;
    const off_t before = g_atByte > offset ? g_atByte - offset : 0;
    switch (g_kind) {
    case WriteFault::NoSpace:
        // A short write comes first; the caller's next attempt starts at the chosen byte and gets
        // ENOSPC.
        if (before > 0) return real(fd, buf, size_t(before));
        errno = ENOSPC;
        return -1;
    case WriteFault::Lost:
        if (before > 0 && real(fd, buf, size_t(before)) < 0) return -1;
        // Success is reported for the full count, but the file offset stops at the chosen byte, so
        // the next sequential write is swallowed too.
        return ssize_t(count);
    case WriteFault::Changed: {
        if (offset > g_atByte) return real(fd, buf, count);
        // The caller's buffer is const, so the byte is flipped in a copy.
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
    // The closing slash keeps "/tmp/a" from matching files in "/tmp/ab".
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
