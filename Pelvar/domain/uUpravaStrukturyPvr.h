#pragma once
// The product database's structure upgrade: the steps that bring a database
// of any older structure version to the program's (PvrCisloVerDB). The
// framework's structure protocol calls it twice with the database's version
// (-1 for a new database): the structure pass adds tables and columns, the
// data pass fills them. A step applies to a database below its version.
//
// Every step runs in a transaction of its own and can run again: a column
// is added only when missing and filled in the same transaction, data are
// changed only where they are still unset. An upgrade that stopped half-way
// (the version row is written only at the end) completes on the next start
// without losing a value. A local file's header (user_version) keeps the
// version whose data step is done, written in that step's transaction, so
// that the version survives the loss of its row.

#include "uClassMX.h"

#include <QString>
#include <vector>

class TAdoConnectionMX;

// The product's upgrade callback; true (the version row is to be written).
// SQL errors pass on.
bool UpravaStrukturyDBPvr(int cVerDb, bool dataPass, TTypDB typDB, TAdoConnectionMX *db);

// The structure steps of the versions after `od` up to `doVerze`, each as
// the upgrade runs it (TUrVerzeStruktury).
void KrokyStrukturyDBPvr(int od, int doVerze, TTypDB typDB, TAdoConnectionMX *db);
// The data steps of those versions, as the upgrade's data pass runs them.
void KrokyDatDBPvr(int od, int doVerze, TTypDB typDB, TAdoConnectionMX *db);

// The structure versions a product database may be at, oldest first (there
// was never a version 6); the last is the program's.
std::vector<int> VerzeDBPvr();

// Turns a database made from the template into the template of the older
// version `verze`: without the columns and tables later versions added,
// the meter constant an integer at version 11, no VAT row of January 2013
// before 14.
void SablonaVerzeDBPvr(int verze, TTypDB typDB, TAdoConnectionMX *db);

// The version a product database shows (TUrVerzeStruktury), where its row
// was lost: up to 12, the latest whose structure step's tables and columns
// it has, with every one before it (0 where not even the first step's
// column is there); 13 and 14 changed only data, and show by whether their
// effect is in the data: 12 while an invoice's number waits for step 13's
// split, 13 while the VAT of January 2013 waits for step 14's row.
int VerzeStrukturyDBPvr(TTypDB typDB, TAdoConnectionMX *db);

// A value of the old global settings row of the product database (the "ver1"
// text of the code-list row of kind 1): empty when the row, the lines or the
// name are missing.
QString NactiHodnotuCisNas(const QString &name, TAdoConnectionMX *db);
