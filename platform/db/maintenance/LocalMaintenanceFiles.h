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
// A repair writes its account (what it could not read, the rows it doubts)
// beside the kept original before step 3, as "<kept>.zprava-neukazana",
// renamed "<kept>.zprava" once the user has seen it: a run killed after
// step 3 leaves its account for the next start to show.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

QString LocalIncompleteCopyName(const QString &file);
QString LocalCompleteCopyName(const QString &file);
// "<file>.tmp": where older runs kept the original while they wrote the copy.
QString LocalOlderTemporaryName(const QString &file);
// "<file>.<kind>-yyyy-MM-dd-HHmm", with "-2", "-3" … when taken: a name is
// free only when no file in the folder begins with it, so that neither a
// journal nor an account lying at a name derived from it is ever taken over.
QString LocalDatedName(const QString &file, const QString &kind);

// The account of the repair that kept its damaged original as `kept`: unshown
// while the user has not seen it, then shown.
QString LocalUnshownRepairAccountName(const QString &kept);
QString LocalRepairAccountName(const QString &kept);
// Writes the unshown account of `kept` (which must not exist yet), synced
// with its folder, before the original is renamed to `kept`. Raises EDbError.
void WriteLocalRepairAccount(const QString &kept, const QByteArray &content);
// The kept originals beside `file` whose accounts the user has not seen,
// the oldest first; an original may no longer be at its name (the user
// renamed it). The recovery removes an account whose original was never kept.
QStringList LocalUnshownRepairAccounts(const QString &file);
// The unshown account of `kept`, read only from a regular file (never a pipe
// or device, never through a link), at most 1 MiB; `ok` false when it could
// not be read so.
QByteArray ReadLocalRepairAccount(const QString &kept, bool *ok = nullptr);
// Renames the account of `kept` to its shown name, over an earlier shown
// account of the same name (see LocalKeptNameFreeAgain). Raises EDbError.
void MarkLocalRepairAccountShown(const QString &kept);
// Whether a kept original that came back to the database's name may be kept
// under its own name again: nothing lies there, nor at a name derived from
// it, but its own shown account (which then names the file again).
bool LocalKeptNameFreeAgain(const QString &kept);

// Whether an interrupted run left traces beside `file`.
bool LocalMaintenanceInterrupted(const QString &file);

// Why a trace was not taken for the database: no database at all, one that
// fails the full check (cut or damaged), a copy the database at the name
// changed after, a symbolic link (never followed, never moved to the
// database's name: it may lead to another company's data), a folder or a
// device; or a database whose data the one at the name holds newer (its
// dates and change counters agree), holds the same, or which the user did
// not choose. Where no database stood at the name: one whose data were
// written before those of the file that came back (by their dates, which no
// evidence of the files contradicts). Either way: one whose every row the
// kept file holds as it is, or, with nobody to ask where the files' evidence
// cannot tell, one beside the database at the name, which stays.
enum class LocalTraceFault {
    Empty,
    Unreadable,
    NotDatabase,
    Damaged,
    Outdated,
    Link,
    Folder,
    Device,
    Older,
    Same,
    NotChosen,
    WrittenBefore,
    RowsWithin,
    Undecided,
};

// A trace of an interrupted run that is not used, moved to a name of its own.
struct LocalTraceSetAside {
    QString trace;  // the name it was found under
    // "<file>.tmp-<date>", "<file>.kopie-hotova-<date>", "<file>.odkaz-<date>",
    // "<file>.slozka-<date>", "<file>.zarizeni-<date>"; empty where it could
    // not be moved and was left alone.
    QString keptAs;
    LocalTraceFault fault = LocalTraceFault::NotDatabase;
    QString linkTarget; // where a link led
    // WrittenBefore, RowsWithin: the name the file now at the database's name
    // was found under; empty where it is the database that stood there.
    QString comparedWith;
};

// The names beside a database under which a file may hold its data: the
// ones the start itself gives.
enum class LocalTraceKind {
    KeptOriginal,   // "<file>.poskozena-<date>", the original a repair kept
    CompleteCopy,   // "<file>.kopie-hotova"
    OlderTemporary, // "<file>.tmp"
    SetAside,       // "<file>.prerusena-<date>", what stood at the name after an interrupted repair
};

// A file that may hold the database's data, as the user is shown it when the
// start cannot tell which holds the latest data.
struct LocalDataFile {
    QString name;
    bool atName = false; // the file at the database's name; else a trace of `kind`
    LocalTraceKind kind = LocalTraceKind::KeptOriginal;
    QDateTime changed;   // when its data was last written (never later than its name's date)
    qint64 rows = 0;     // rows a repair reads from it
    bool sound = false;  // it passes the full check as it stands
    bool datedAhead = false; // a date of it lies ahead of the clock, which was set back since
};
// Which of `files` is to be the database: its index; any other answer takes the first.
using LocalDataFileChooser = std::function<int(const QList<LocalDataFile> &files)>;

// What the recovery found and did.
struct LocalMaintenanceRecovery {
    // Copies nothing depended on (the original was still in place), removed.
    QStringList removed;
    // A complete copy put in place: the run had already kept its original.
    bool finished = false;
    // The original that run kept, where the files show which.
    QString finishedKept;
    // The original brought back from the temporary name of an older run.
    bool restored = false;
    // What stood at the database's name while the database belonged elsewhere
    // (an older run's copy, or a file made after a run had kept its
    // original): kept under this name, never deleted.
    QString setAside;
    // The file set aside was a database as well: both hold data.
    bool setAsideIsDatabase = false;
    // Traces that are no database (empty, unreadable, not a database file):
    // they never replace the database, and are kept under names of their own.
    QList<LocalTraceSetAside> notDatabases;
    // No database stood at the name (the run's complete copy was missing or
    // unfit): of the files beside it that may hold its data, the one the
    // most rows read from is the database again, to be repaired anew. The
    // name it lay under, and what it was.
    QString broughtBack;
    LocalTraceKind broughtBackKind = LocalTraceKind::KeptOriginal;
    // The others, where fewer rows read: kept originals and files set aside
    // stay as they are; traces at a run's names are in `notDatabases`.
    QStringList othersLeft;
    // Why the others were left: their data were written before (by their
    // dates, which no evidence of the files contradicts), the file that came
    // back holds each of their rows as it is, the user chose another, or
    // nobody could be asked where the order rests on dates alone.
    LocalTraceFault othersLeftWhy = LocalTraceFault::WrittenBefore;
    // No database stood at the name, and none of the files that may hold its
    // data holds a row that reads: nothing was moved. The start asks, as for
    // an empty database, before it begins with a new one.
    QStringList withoutRows;
    // The files the user was asked to choose from, and the one chosen.
    QList<LocalDataFile> asked;
    int chosen = 0;
    bool anything() const
    {
        return !removed.isEmpty() || finished || restored || !setAside.isEmpty() || !notDatabases.isEmpty() ||
               !broughtBack.isEmpty() || !withoutRows.isEmpty();
    }
};

// Settles what an interrupted run left beside `file`, so that the original
// (or the complete copy, once the original was kept) is under the file's name
// again; removes only copies whose original is in place and unchanged since,
// and empty files. The latest data wins: a trace takes the place of a
// database only when it passes the full check, and of one that holds rows
// only where it is shown to be that file's original (the file at the name an
// unfinished copy of it) or the user chooses it through `choose`; one written
// after the run it came from (by its dates and its header's change counter
// both) stays, and where they do not agree the trace goes aside unasked only
// when that file holds each of its rows. Where no database stands at the
// name, a file at one of the start's own names (a kept original, a complete
// or cut copy, an older .tmp, a file set aside) is the database's whatever
// its first bytes say: the one written last comes back, to be repaired (a
// run's complete copy first, then by the dates of the names the program
// gave and the files' own); where the files' evidence does not bear that
// order out (two written within the same minutes, one dated after the copy
// or ahead of the clock, a higher change counter) `choose` picks, offered
// them in that order, unless the first holds each row of the others. Only regular
// files are taken: a symbolic link, a folder or a device at any of these
// names (or their journals', the database's journals', or an account's) is
// set aside and named, or named and left alone where it cannot be moved.
// Raises EDbError when a rename fails; what was there stays.
LocalMaintenanceRecovery RecoverLocalMaintenance(const QString &file, const LocalDataFileChooser &choose = {});

// Moves the traces of `withoutRows` out of the way of a new database: those
// at an interrupted run's names (.kopie-hotova, .tmp) go to dated names of
// their own; kept originals and files set aside stay. Each moved trace is
// returned as set aside. Raises EDbError when a rename fails.
QList<LocalTraceSetAside> SetAsideLocalTracesWithoutRows(const QString &file, const QStringList &withoutRows);

// The file a database's name stands for: the name itself, or where the
// symbolic links at it lead (a file that need not exist: an interrupted run
// may have moved it aside), each link's target taken from the folder the
// link lies in as the kernel takes it (the links on the way followed before
// ".."). A run works beside that file, so that a link at the database's name
// stays a link to it. Raises EDbError where the links go round in a loop.
QString LocalDatabaseBehindLinks(const QString &file);

// Step 2: the finished copy `incomplete` of `original` gets the original's
// mode (and group, where the process may set it), is synced and renamed to
// `complete`. Raises EDbError.
void CompleteLocalCopy(const QString &original, const QString &incomplete, const QString &complete);
// Steps 3 and 4: when `keepOriginalAs` is given the original goes there
// (with its journal), then `complete` becomes `file`. Without it the copy
// replaces the original in one rename. Raises EDbError; a kept original is
// put back when the copy could not follow.
void PutLocalCopyInPlace(const QString &complete, const QString &file, const QString &keepOriginalAs);
