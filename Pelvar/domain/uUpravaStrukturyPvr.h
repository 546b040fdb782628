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
// without losing a value.

#include "uClassMX.h"

#include <QString>

class TAdoConnectionMX;

// The product's upgrade callback; true (the version row is to be written).
// SQL errors pass on.
bool UpravaStrukturyDBPvr(int cVerDb, bool dataPass, TTypDB typDB, TAdoConnectionMX *db);

// The version the tables of a product database show (TUrVerzeStruktury): the
// latest whose structure step's tables and columns it has, with every one
// before it; the versions after the last structure step (13, 14) changed only
// data, so a database with the whole structure shows the program's version.
// 0 where not even the first step's column is there.
int VerzeStrukturyDBPvr(TTypDB typDB, TAdoConnectionMX *db);

// A value of the old global settings row of the product database (the "ver1"
// text of the code-list row of kind 1): empty when the row, the lines or the
// name are missing.
QString NactiHodnotuCisNas(const QString &name, TAdoConnectionMX *db);
