#pragma once
// Maintenance of local database files: the check a file must pass to be
// used, the compacting copy that also salvages a damaged file, moving a
// file together with the journal of its interrupted transaction, and the
// safe opening of a file that came from outside.

#include "LocalCompactResult.h"
#include "LocalSalvage.h"
#include "LocalSchemaComparison.h"

#include <QString>
#include <QStringList>
#include <functional>

class Connection;

// What a compact takes from the layers that know the database: the
// salvage's (the template as `referenceDatabase`), and the schemas every
// structure version of the program writes (see LocalSchemaComparison.h),
// asked for only where a file's schema is not the template's. Unset: the
// template's schema is the program's only one.
struct LocalCompactOptions : LocalSalvageOptions {
    LocalCompactOptions() = default;
    LocalCompactOptions(const LocalSalvageOptions &salvage) : LocalSalvageOptions(salvage) {}
    std::function<QList<LocalProgramSchema>()> programSchemas;
};

// The problems the engine's quick check finds in the file of an open local
// connection; empty when the file is sound. A value's storage class is no
// damage (the check names a text in a numeric column, a number in a text
// one, a NULL against NOT NULL: values written under another declaration,
// which the engine reads whole). A lock held by another connection is
// raised as the EDbError it is, never reported as damage.
QStringList CheckLocalDatabase(Connection &connection);

// What the full check of a file found: the indexes that disagreed with their
// tables (rebuilt since), and what a rebuild of indexes does not cure.
struct LocalIntegrity {
    QStringList rebuiltIndexes;
    // Of those, the rows where each held otherwise than its table.
    QList<LocalIndexDisagreement> disagreements;
    QStringList problems;
};

// The full check of a closed file: every page, and every index against its
// table (which the quick check leaves out). An index that disagrees with its
// table is rebuilt from the table and the file checked again. A lock held by
// another connection raises EDbError, as a file that cannot be opened does.
LocalIntegrity CheckLocalDatabaseIntegrity(const QString &file);

// Whether a closed file passes the full check as it stands, read without
// writing anything to it or beside it (no journal is rolled back, no index
// rebuilt): a regular file of whole pages in which the check finds nothing.
// False for anything else, a file that cannot be opened included.
bool LocalDatabaseSoundAsItStands(const QString &file);

// How many rows a repair of a closed file can get from it: the records of
// its table leaves that read whole, the schema's own and free pages left
// out, read from the file's pages whatever its first bytes say. 0 for a file
// that shows no database, or that is no regular file.
qint64 LocalRowsReadable(const QString &file);

// Writes a compacted copy of `source` as `target`, which must not exist.
// The copy must pass the full check: an index that disagrees with its table
// is rebuilt (named in the result, with the rows where it disagreed). What
// the engine's checks pass over is looked for in the copy (see
// LocalUnseenDamage.h): such rows are kept and named doubtful in `tables`.
// The copy keeps every value as stored and the file's structure version
// (the header's user_version). A source whose schema no version of the
// program wrote (`options`; see LocalSchemaComparison.h) is copied by the
// definitions of the version's schema it is nearest, with every row,
// instead: the entries made anew named in `schemaRebuilt`, the user's own
// that no longer apply in `ownEntriesLeft`. A source that fails the quick
// check, or whose copy fails the full check for more than such an index, is
// salvaged instead, by that nearest schema: its tables, every row of each
// that can still be read (a damaged page costs only the rows stored on it),
// then its indexes, triggers and views, and the user's own where they
// apply; `options` give the salvage its reference structure and progress.
// A salvaged copy that fails the full check is refused. The source is never
// removed. On failure nothing is left at `target`. Raises EDbError.
LocalCompactResult CompactLocalDatabase(const QString &source, const QString &target,
                                        const LocalCompactOptions &options = {});

// The structure version a local file keeps in its header (user_version),
// written with every structure step, beside its version row; 0: none.
// Raise EDbError.
int LocalStructureVersion(Connection &connection);
void SetLocalStructureVersion(Connection &connection, int version);

// Reads a closed file whole into the database of an open local connection
// (one in memory, to be changed without touching the file). Raises EDbError.
void LoadLocalDatabase(Connection &connection, const QString &file);
// The entries of the schema of an open local connection that have a
// statement, in the order stored. Raises EDbError.
QList<SalvageSchemaItem> LocalSchemaEntries(Connection &connection);

// Renames a database file with its journal files, so that an interrupted
// transaction stays with its file. False when the file itself was not
// renamed (the target exists, or the file system refused).
bool RenameLocalDatabaseFile(const QString &from, const QString &to);
// Deletes a database file with its journal files; false when the file stays.
bool RemoveLocalDatabaseFile(const QString &fileName);

// A connection string that opens a database file which came from outside (a
// backup being restored, a template) for checking and reading only: the file
// is taken as it stands, no journal beside it is read, rolled back or
// deleted, and nothing can be written through the connection.
QString OutsideDatabaseConnectionString(const QString &fileName);
// Removes the journal files beside a database file that came from outside,
// before anything opens it; false when one of them stays.
bool RemoveLocalJournalFiles(const QString &fileName);
