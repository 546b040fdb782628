#pragma once
// Faults of the system's write() on the files of one folder, as a full disk
// or a file system that keeps less than it was given would cause them, and
// of rename() onto one file, as a folder made read-only midway would: for
// the tests of writers that must leave an earlier file as it was. A program
// gets them by linking WriteFault.cpp (pelvar_fault_writes in CMake): its
// write() and rename() then pass everything through unless a fault is armed.

#include <QString>

enum class WriteFault {
    NoSpace, // the write that reaches the byte stops before it, the next fails with ENOSPC
    Lost,    // every write from that byte on is told whole, and nothing of it is kept
    Changed, // the byte is written changed
};

// Arms one fault for the files below `folder` at byte `atByte` of each file
// (its offset as written), for the life of the object.
class ScopedWriteFault {
public:
    ScopedWriteFault(const QString &folder, qint64 atByte, WriteFault kind);
    ~ScopedWriteFault();
    ScopedWriteFault(const ScopedWriteFault &) = delete;
    ScopedWriteFault &operator=(const ScopedWriteFault &) = delete;
    // Whether a write reached the byte.
    bool hit() const;
};

const char *WriteFaultName(WriteFault kind);

// Arms a failure of every rename() onto `target` (its folder compared as the
// kernel resolves it) with the error `error`, for the life of the object;
// other renames pass.
class ScopedRenameFault {
public:
    ScopedRenameFault(const QString &target, int error);
    ~ScopedRenameFault();
    ScopedRenameFault(const ScopedRenameFault &) = delete;
    ScopedRenameFault &operator=(const ScopedRenameFault &) = delete;
    // How many renames onto the target failed.
    int hits() const;
};
