#pragma once
// Database maintenance: whether a database is free to open and who is
// connected to it, opening a local file with repair of a damaged one, the
// compacting that never moves the original before its copy is complete, and
// the SQL Server facts (version, edition, file sizes, the Express size limit,
// the log shrink).

#include "JetRepairOptions.h"
#include "LocalCompactResult.h"
#include "LocalMaintenanceFiles.h"
#include "SysUtilsMX.h"
#include "uClassMX.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TAdoConnectionMX;
class TLogMX;

// Who has a local database file open comes from the roster of the core's
// services (CoreServices.h): one entry per program instance; the login of a
// local file is "Admin", as the file knows no users.

// --- Single user and availability ---

// SQL Server: whether the database is in single-user mode. Jet: whether the
// file is held exclusively by another connection (a file too damaged to be
// read is held by nobody: its repair comes with opening it).
bool IsDatabaseSingleUser(const QString &ConnectionString, TTypDB TypDB);
// SQL Server only.
void SetDatabaseSingleUser(const QString &ConnectionString, bool On, TTypDB TypDB);
// SQL Server: whether a session uses the database. Jet: whether the roster
// has anyone.
bool IsDatabaseInUse(const QString &ConnectionString, TTypDB TypDB);
// Whether this program may open the database now.
bool IsDatabaseAvailable(const QString &ConnectionString, TTypDB TypDB);

// --- Connected users ---

// The roster's row count, read through a connection of its own.
int GetJetUserCountByConnStr(const QString &ConnectionString);
// The roster of an open connection's file: computers and logins in row order.
int GetJetUserRoster(TAdoConnectionMX *Connection, StringArray &Computers, StringArray &Logins);
int GetJetUserCount(TAdoConnectionMX *Connection);
// One item per roster row: computer + "\" + login.
void GetJetUsers(TAdoConnectionMX *Connection, StringArray &Users);
// The roster without this program's own entry (this computer + "\Admin").
void GetOtherJetUsers(const QString &ConnectionString, StringArray &Users);
// SQL Server: "host\login" of the sessions on the database (of ProgramName only when given).
void GetSqlServerUsers(const QString &DatabaseName, TAdoConnectionMX *Connection, StringArray &Users,
                       const QString &ProgramName = QString());

// --- Local files: open with repair, compact, cache ---

// A local database that cannot be opened, not even after its repair: the
// message names the file in Czech, the engine's own text follows as detail.
// The handler logs it when it shows it.
class EDatabazeNelzeOtevrit : public EErrorMX {
public:
    explicit EDatabazeNelzeOtevrit(const QString &message) : EErrorMX(message, MB_ICONERROR) {}
    QString className() const override { return QStringLiteral("EDatabazeNelzeOtevrit"); }
    bool ZapsatWarning() const override { return true; }
};

// What the compact of a local file did. A damaged file is rebuilt from what
// can be read of it and its original is kept beside the database, never
// deleted; so is a file the engine's checks pass in which rows were found
// whose values may not be what was written (a text with NUL, an overflow
// page of zeros, an index that held a row otherwise): its copy keeps every
// row and the account names those doubtful.
struct TJetRepairResult {
    // Where the damaged original is kept ("<file>.poskozena-yyyy-MM-dd-hhmm");
    // empty when the file was sound, with no row in doubt, and only compacted.
    QString DamagedCopy;
    // The salvage's account, table by table.
    LocalCompactResult Compact;
    // Indexes that disagreed with their tables (rows missing from a lookup)
    // and were rebuilt in the copy.
    QStringList RebuiltIndexes;
    // The salvage's account was written beside the kept original before the
    // original was moved, and logged once the copy was in place: the report only shows it.
    bool AccountWritten = false;
    // The structure version the salvage could not read and the copy got back
    // from its tables; -1 when none was written.
    int RestoredStructureVersion = -1;
};

// Opens the connection; a local file that does not open, or fails the check,
// is logged, repaired and opened again, and the repair reported. One that
// cannot be repaired or opened raises EDatabazeNelzeOtevrit. Log is required.
// Options give a salvage the file's reference structure (its template), a
// place to show its progress and the structure version it may have lost,
// and the start a way to ask which file holds the latest data.
void OpenDatabaseRepair(TAdoConnectionMX *Connection, TTypDB TypDB, TLogMX *Log,
                        const TJetRepairOptions &Options = {});
// Log: where a salvage's account goes; null: the program's log, if any.
TJetRepairResult RepairJetDatabase(const QString &FileName, const TJetRepairOptions &Options = {},
                                   TLogMX *Log = nullptr);
// Compacts (or salvages) into a copy beside the file and puts the copy in
// place only when it is complete and synced; the original stays under its
// name until then, and a damaged one is kept beside it. A salvage's account
// (JetRepairText and the doubtful ids) is logged and written beside the kept
// original before the original moves, so that a run killed later still has
// it shown by the next start. A run that was interrupted is finished or
// undone first. On failure the original is in place and no copy is left.
// A file of no bytes is left as it is: it holds no database to compact.
// Where the name is a symbolic link, the run works beside the file it leads
// to and puts the copy there, so the name stays a link to it; where the link
// leads nowhere or its folder cannot be written, it stops with a Czech
// message and changes nothing.
TJetRepairResult CompactJetDatabase(const QString &FileName, const TJetRepairOptions &Options = {},
                                    TLogMX *Log = nullptr);
// Settles what an interrupted compact or repair left beside the file (of
// this program or of an older version; beside the file a link at the name
// leads to): the original, or the complete copy whose original is already
// kept, is put under the file's name; where no database stands there, the
// file at one of the start's names written last. The latest data wins: a
// database at the name that holds rows is replaced only by its own original
// or on the user's word (Options.askUser shows each file's date and rows),
// never by a file written before it. Nothing that may hold data is deleted;
// a link, folder or device at a trace's name is set aside (or named and left
// alone where it cannot be moved), and a trace that is no database never
// takes the place of one. Logs what was done, and shows it when the user has
// a file to know of; shows the account of a repair that the user has not
// seen yet (its run was killed after it moved the original) as the repair
// itself shows it. Log may be null: then nothing is shown. Returns what was
// found and done: `withoutRows` lists the files left as they were because
// none of them holds a row, for the start to ask before it begins with a new
// database. A file step that fails raises EDatabazeNelzeOtevrit naming the
// database, the files left as they were.
LocalMaintenanceRecovery FinishInterruptedJetMaintenance(const QString &FileName, TLogMX *Log,
                                                         const TJetRepairOptions &Options = {});
// "Program dokončil úspěšně opravu databáze" and, after a salvage, where the
// damaged original is kept, per table the rows that could not be read, and
// per table the rows read from pages the check found damaged; after the
// check of a sound file (an unclean end), the rows that check found, in its
// own words, and the ids an index names that the table no longer has.
QString JetRepairText(const TJetRepairResult &Repair);
// The log's lines of the ids of the doubtful rows, one per table.
QStringList JetRepairDoubtfulLines(const TJetRepairResult &Repair);
// The accounts shown in this run are not shown again in it, even where they
// cannot be marked as seen; the program's clean-up forgets them.
void ForgetShownRepairAccounts();
// Logs JetRepairText as information (unless the repair logged its account
// already) and shows it whole; the ids of the doubtful rows go to the log
// only. The account beside the kept original is then marked as seen.
void ReportJetRepair(TLogMX *Log, const TJetRepairResult &Repair);
// One line in the log per index the repair rebuilt, with the ids of the rows
// where it disagreed with its table.
void LogRebuiltIndexes(TLogMX *Log, const QString &FileName, const TJetRepairResult &Repair);

// --- SQL Server facts ---

// The major version: 8 for SQL Server 2000, 9 for 2005, 10 for 2008, 11 for 2012 …
int GetSqlServerVersion(TAdoConnectionMX *Connection);
bool IsSqlServerExpress(TAdoConnectionMX *Connection);
void GetDatabaseFileSizes(int &DataSizeMB, int &LogSizeMB, TAdoConnectionMX *Connection);
// Megabytes an Express edition of that version may hold.
int GetExpressSizeLimit(int MajorVersion);
void ShrinkDatabaseLog(TAdoConnectionMX *Connection, int MajorVersion);
