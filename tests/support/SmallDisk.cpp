/*
 * Mounts a tmpfs of a given size over a temporary folder, so that tests meet a truly full or
 * read-only disk. The constructor either mounts it or keeps the reason, and the other operations
 * check that outcome before they touch the disk.
 */
#include "SmallDisk.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

SmallDisk::SmallDisk(qint64 bytes)
{
    if (!m_dir.isValid()) {
        m_whyNot = QStringLiteral("no temporary folder for the small disk: ") + m_dir.errorString();
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        m_whyNot = QStringLiteral("a small tmpfs cannot be mounted here (%1); the full-disk case needs the right "
                                  "to mount, as root has it")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // The lazy unmount works even while a file there is still open. It runs before m_dir is
    // destroyed, so the folder is bare when it is removed.
    if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

QString SmallDisk::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

bool SmallDisk::fill(const QString &name)
{
    QFile f(path() + name);
    // Unbuffered, so a write that no longer fits shows in its own return value.
    if (!m_mounted || !f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray block(4096, 'x');
    while (f.write(block) == block.size()) {
    }
    // The last page's bytes one by one, up to the last one.
    while (f.write("x", 1) == 1) {
    }
    return true;
}

bool SmallDisk::makeReadOnly()
{
    return m_mounted && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                                MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}
