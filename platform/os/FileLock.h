#pragma once
// Whole-file locks between instances of the program, in place of exclusive and
// deny-write opens: open-file-description locks (fcntl F_OFD_SETLK), which
// belong to the open file, not to the process, so two opens conflict even
// inside one process, and the lock lives exactly as long as the holder keeps
// the file open. Locks are advisory: only code that asks for them sees them.
//
// Exclusive: the holder opens the file for reading and writing; no other lock
// is granted. Shared: the holder opens it for reading; other shared locks are
// granted, exclusive ones are not. Nothing ever waits.

#include <QString>

class FileLock {
public:
    enum class Mode { Shared, Exclusive };
    enum class Result {
        Locked, // the lock is held
        Busy,   // another open file holds a conflicting lock
        Failed, // the file could not be opened or locked (see errorString)
    };

    FileLock() = default;
    ~FileLock();
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Releases any lock held, then opens the file (creating it when missing
    // and `create` is set) and takes the lock without waiting.
    Result tryLock(const QString &fileName, Mode mode, bool create = true);
    // Releases the lock by closing the file.
    void unlock();

    bool isLocked() const { return m_fd >= 0; }
    // The open file of the holder, for reading and writing its content.
    int handle() const { return m_fd; }
    const QString &fileName() const { return m_fileName; }
    Mode mode() const { return m_mode; }
    const QString &errorString() const { return m_error; }

    // Whether a lock of `mode` would be refused now because some other open
    // file (in this or another process) holds a conflicting one. Takes no lock.
    // A missing or unreadable file is not locked.
    static bool isLockedByOther(const QString &fileName, Mode mode = Mode::Exclusive);

private:
    int m_fd = -1;
    Mode m_mode = Mode::Exclusive;
    QString m_fileName;
    QString m_error;
};
