/*
 * Takes write permission from a folder, and for root sets the immutable flag on a folder or file,
 * until the object dies. Each object remembers whether it set the flag, and its destructor clears
 * only what it set.
 */
#include "LockedPaths.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or clears the immutable flag; false when the file system or the user may not.
bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = false;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        // The other flags read from the inode are written back unchanged.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

LockedFolder::LockedFolder(const QString &path)
    : m_path(path)
{
    ::chmod(QFile::encodeName(path).constData(), 0555);
    if (::geteuid() == 0) m_immutable = setImmutable(path, true);
}

LockedFolder::~LockedFolder()
{
    // The flag must go first: an immutable folder refuses chmod, even from root.
    if (m_immutable) setImmutable(m_path, false);
    ::chmod(QFile::encodeName(m_path).constData(), 0755);
}

bool LockedFolder::locked() const
{
    // Tries a real creation, since mode bits alone say nothing for root.
    QFile probe(m_path + QStringLiteral("/probe"));
    const bool writable = probe.open(QIODevice::WriteOnly);
    if (writable) probe.remove();
    return !writable;
}

LockedFile::LockedFile(const QString &path)
    : m_path(path)
{
    if (::geteuid() == 0) m_immutable = setImmutable(path, true);
}

LockedFile::~LockedFile()
{
    if (m_immutable) setImmutable(m_path, false);
}
