#pragma once
// A file system of its own with little room (a tmpfs of a given size), for
// the tests of a full disk as it really happens. Mounting needs the right
// to mount (root on Linux); where it is missing the disk is not mounted and
// says why, and the test skips with that reason.

#include <QString>
#include <QTemporaryDir>

class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    const QString &whyNot() const { return m_whyNot; }
    // The mounted folder, with a trailing "/".
    QString path() const;
    // Takes up every byte left with the file `name` (no write fits after it).
    bool fill(const QString &name);
    // Mounts it again read-only, with what it holds: writes fail with EROFS.
    bool makeReadOnly();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};

// Skips the test where the disk could not be mounted.
#define SKIP_WITHOUT_SMALL_DISK(disk) \
    if (!(disk).mounted()) GTEST_SKIP() << (disk).whyNot().toStdString()
