/*
 * Holds a whole-file lock through one open descriptor, with m_fd at -1 while nothing is held.
 * tryLock stores the descriptor only once the lock is granted, and unlock, which the destructor
 * and move assignment also go through, closes it. isLockedByOther asks through a descriptor of its
 * own and changes no object.
 */
#include "FileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

struct flock wholeFile(FileLock::Mode mode)
{
    // Zeroed because the F_OFD_ commands fail with EINVAL unless l_pid is 0.
    struct flock fl {};
    fl.l_type = mode == FileLock::Mode::Exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // to the end, however the file grows
    return fl;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

FileLock::~FileLock()
{
    unlock();
}

// The source is left at -1, so its destructor cannot close the descriptor taken over here.
FileLock::FileLock(FileLock &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_mode(other.m_mode)
    , m_fileName(std::move(other.m_fileName))
    , m_error(std::move(other.m_error))
{
}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        unlock();
        m_fd = std::exchange(other.m_fd, -1);
        m_mode = other.m_mode;
        m_fileName = std::move(other.m_fileName);
        m_error = std::move(other.m_error);
    }
    return *this;
}

FileLock::Result FileLock::tryLock(const QString &fileName, Mode mode, bool create)
{
    // The earlier lock is gone even when this call ends in Busy or Failed.
    unlock();
    m_fileName = fileName;
    m_mode = mode;
    m_error.clear();

    // Close-on-exec: a program we start must not inherit, and so keep, the lock.
    int flags = (mode == Mode::Exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    if (create) flags |= O_CREAT;
    int fd;
    do fd = ::open(QFile::encodeName(fileName).constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        m_error = systemError(errno);
        return Result::Failed;
    }

    struct flock fl = wholeFile(mode);
    int rc;
    do rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        // Saved first, since close may overwrite errno.
        const int code = errno;
        ::close(fd);
        // Busy leaves errorString empty.
        if (code == EAGAIN || code == EACCES) return Result::Busy;
        m_error = systemError(code);
        return Result::Failed;
    }
    m_fd = fd;
    return Result::Locked;
}

void FileLock::unlock()
{
    if (m_fd >= 0) {
        ::close(m_fd); // closing the last descriptor of the open file drops its lock
        m_fd = -1;
    }
}

bool FileLock::isLockedByOther(const QString &fileName, Mode mode)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock fl = wholeFile(mode);
    // The kernel sets l_type to F_UNLCK when the lock could be granted, else describes a
    // conflicting one.
    const int rc = ::fcntl(fd, F_OFD_GETLK, &fl);
    ::close(fd);
    return rc == 0 && fl.l_type != F_UNLCK;
}
