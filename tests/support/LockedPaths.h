#pragma once
// Paths nobody may change for the scope, as on a read-only share or in a
// folder of another user. Permissions do not stop root, so for root the path
// is also made immutable where the file system allows it; locked() tells
// whether the change is really refused here.

#include <QString>

// A folder in which nothing can be created, renamed or deleted.
class LockedFolder {
public:
    explicit LockedFolder(const QString &path);
    ~LockedFolder();
    LockedFolder(const LockedFolder &) = delete;
    LockedFolder &operator=(const LockedFolder &) = delete;

    // Whether a file can no longer be created in the folder.
    bool locked() const;

private:
    QString m_path;
    bool m_immutable = false;
};

// A file that can be neither written, renamed nor deleted, in a folder that
// stays writable (only root can make it so, where the file system allows).
class LockedFile {
public:
    explicit LockedFile(const QString &path);
    ~LockedFile();
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    bool locked() const { return m_immutable; }

private:
    QString m_path;
    bool m_immutable = false;
};
