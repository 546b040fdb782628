#pragma once
// Database maintenance: whether a database is free to open and who is
// connected to it, opening a local file with repair of a damaged one, the
// compacting with its ".tmp" protocol, and the SQL Server facts (version,
// edition, file sizes, the Express size limit, the log shrink).

#include "uClassMX.h"

#include <QList>
#include <QString>
#include <functional>

class TAdoConnectionMX;
class TLogMX;

// Who has a local database file open comes from the roster of the core's
// services (CoreServices.h): one entry per program instance; the login of a
// local file is "Admin", as the file knows no users.

// --- Single user and availability ---

// SQL Server: whether the database is in single-user mode. Jet: whether the
// file is held exclusively by another connection.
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

// Opens the connection; a local file that does not open, or fails the check,
// is logged, repaired and opened again. Log is required.
void OpenDatabaseRepair(TAdoConnectionMX *Connection, TTypDB TypDB, TLogMX *Log);
void RepairJetDatabase(const QString &FileName);
// Compacts through FileName + ".tmp"; on any failure the original file is
// back under its name.
void CompactJetDatabase(const QString &FileName);

// --- SQL Server facts ---

// The major version: 8 for SQL Server 2000, 9 for 2005, 10 for 2008, 11 for 2012 …
int GetSqlServerVersion(TAdoConnectionMX *Connection);
bool IsSqlServerExpress(TAdoConnectionMX *Connection);
void GetDatabaseFileSizes(int &DataSizeMB, int &LogSizeMB, TAdoConnectionMX *Connection);
// Megabytes an Express edition of that version may hold.
int GetExpressSizeLimit(int MajorVersion);
void ShrinkDatabaseLog(TAdoConnectionMX *Connection, int MajorVersion);
