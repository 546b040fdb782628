#pragma once
// Names and content of the coordinator's files in the lock directory: the
// per-user lock files with their lock lines, and the change-counter files.
// The lock directory always ends with "/".

#include "uUrSpol.h"

#include <QString>

// LockDir + "LockFile_<storage>_".
QString LockFilePrefix(const QString &lockDir, int cisloUloziste);
// Prefix + "<abbreviation>_<db>_<user>"; the user code must be a plain file
// name part (EUrError otherwise).
QString LockFileName(const QString &lockDir, int cisloUloziste, TApl apl, int cisloDb, const QString &kodUziv);
// The lock files of one application and database, or with aplSpol of the whole storage.
QString LockFileMask(const QString &lockDir, int cisloUloziste, TApl apl, int cisloDb);
// The user code of a lock-file name: its fifth "_"-separated part, so only the
// part before the first "_" of a code that holds one. Fewer than five parts is
// an assertion failure.
QString ParseLockFileName(const QString &fileName);
// The owner named by a lock file: the part after its last "_".
QString LockFileOwner(const QString &fileName);

// The short lock that makes testing and writing locks, creating and removing
// lock files one step between instances: LockDir + "LockGuard_<storage>".
QString LockGuardFileName(const QString &lockDir, int cisloUloziste);

// "Apl;TypTab;TypAg;id,id,...".
QString FormatLockLine(const TUrServiceLocks &lock);
// False for an invalid line (wrong part count, Apl 0, TypTab or TypAg not a number).
bool ParseLockLine(const QString &line, TUrServiceLocks &lock);

// LockDir + "PoslAkt_<storage>_<abbreviation>_<number>": "Spol" and 0 for the
// shared database.
QString RefreshFileName(const QString &lockDir, int cisloUloziste, bool spol, TApl apl, int cisloDb);
