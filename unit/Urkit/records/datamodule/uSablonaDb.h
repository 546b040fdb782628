#pragma once
// The template databases: the program ships each as Jet SQL scripts, the
// tables every database has ("Sablony/Ramec.sql") and the database's own
// ("Sablony/<database name>.sql"); the first use builds the local database
// file of the template from them ("Sablony/<database name>.mdb" in the
// program folder), and a local database file that does not exist yet is made
// as a copy of its template.

#include "JetRepairOptions.h"
#include "uUrSpol.h"

#include <QString>
#include <QStringList>

// The statements of a script: separated by ";" outside quoted text and
// [names]; "--" comments and blank statements dropped.
QStringList SplitSablonaScript(const QString &script);

// Builds a new database file from a script. The file appears complete or
// not at all; an existing file is an error, and so is a statement that fails
// (the message names the statement).
void VytvoritDatabaziZeSkriptu(const QString &script, const QString &fileName);

// The template file of a database name in the program folder's "Sablony/",
// built from its scripts when missing. A script is the program folder's
// copy, else the shipped one; neither raises EUrError naming the file.
QString SablonaDbFile(const QString &nazevDb);

// A local database that does not exist yet is created as a copy of the
// template of the application's database name; true when it was created.
// What an interrupted compact or repair left is settled first: a database
// that is only under another name is brought back, never replaced.
// Another instance creating it at the same time is no error.
bool ZalozitDatabaziZeSablony(const QString &connectionString, TTypDB typDB, TApl apl);

// What the repair of a damaged local database of the application needs: its
// template, the program's own definition of every table the salvage
// rebuilds the file by (built when missing, when a repair or compact asks
// for it), the schemas its older structure versions write
// (SchemataVerziDb), the splash window's last line for the salvage's
// progress, the structure version written back where the salvage could not
// read it, and the user's word where the start cannot tell which file holds
// the latest data.
TJetRepairOptions MoznostiOpravyDb(TApl apl);

// Every schema a version of the application's program writes: the template
// of each of its structure versions, and what its upgrade steps make of
// each, step by step (see TUrVerzeStruktury), built in memory from the
// template once per run. Only the template's where the application keeps
// no versions.
QList<LocalProgramSchema> SchemataVerziDb(TApl apl);

// Where the salvage `oprava` of a database of the application could not read
// the row of its structure version, writes it into the salvaged copy `kopie`:
// the version the file's header kept (user_version), else the one its
// tables and data show (see TUrVerzeStruktury). Returns the version
// written; -1 when the row came through, or nothing could have lost it.
int ObnovitVerziStruktury(TApl apl, const QString &kopie, const LocalCompactResult &oprava);
