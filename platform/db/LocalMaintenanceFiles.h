#pragma once
// The files a compact or repair of a local database makes beside it, the
// steps that put its copy in place, and what a later start does with what an
// interrupted run left.
//
// A run never moves the original before a complete copy exists, and every
// step is one rename(2) in the database's folder, synced:
//   1. the copy is written as "<file>.kopie-neuplna" (never used as it is);
//   2. it gets the original's mode and group, is synced and renamed to
//      "<file>.kopie-hotova" (complete), the folder synced;
//   3. a damaged original is renamed to "<file>.poskozena-<date>" (kept);
//   4. the complete copy is renamed to "<file>" (over a sound original, which
//      a compact does not keep), the folder synced.
// Older runs renamed the original to "<file>.tmp" first and wrote the copy
// under the database's own name; those traces are recognised as well.

#include <QString>
#include <QStringList>

QString LocalIncompleteCopyName(const QString &file);
QString LocalCompleteCopyName(const QString &file);
// "<file>.tmp": where older runs kept the original while they wrote the copy.
QString LocalOlderTemporaryName(const QString &file);
// "<file>.<kind>-yyyy-MM-dd-HHmm", with "-2", "-3" … when taken.
QString LocalDatedName(const QString &file, const QString &kind);

// Whether an interrupted run left traces beside `file`.
bool LocalMaintenanceInterrupted(const QString &file);

// What the recovery found and did.
struct LocalMaintenanceRecovery {
    // Copies nothing depended on (the original was still in place), removed.
    QStringList removed;
    // A complete copy put in place: the run had already kept its original.
    bool finished = false;
    // The original brought back from the temporary name of an older run.
    bool restored = false;
    // What an older run had written under the database's name while the
    // original was away: kept under this name, never deleted.
    QString setAside;
    bool anything() const { return !removed.isEmpty() || finished || restored || !setAside.isEmpty(); }
};

// Settles what an interrupted run left beside `file`, so that the original
// (or the complete copy, once the original was kept) is under the file's name
// again; removes only copies whose original is in place and empty files.
// Raises EDbError when a rename fails; what was there stays.
LocalMaintenanceRecovery RecoverLocalMaintenance(const QString &file);

// Step 2: the finished copy `incomplete` of `original` gets the original's
// mode (and group, where the process may set it), is synced and renamed to
// `complete`. Raises EDbError.
void CompleteLocalCopy(const QString &original, const QString &incomplete, const QString &complete);
// Steps 3 and 4: when `keepOriginalAs` is given the original goes there
// (with its journal), then `complete` becomes `file`. Without it the copy
// replaces the original in one rename. Raises EDbError; a kept original is
// put back when the copy could not follow.
void PutLocalCopyInPlace(const QString &complete, const QString &file, const QString &keepOriginalAs);
