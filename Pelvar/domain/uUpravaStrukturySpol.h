#pragma once
// The shared database's structure version and its one upgrade step.

#include "uClassMX.h"

class TAdoConnectionMX;

// The structure version of the shared database and its version row's kind.
constexpr int SpolCisloVerDB = 2;
constexpr int SpolTypAgVerze = 1;

// The shared database's rights step: below version 2 the users table gains
// the column "PravaEx" when it lacks it. True.
bool UpravaStrukturyPravaEx(int cVerDb, bool dataPass, TTypDB typDB, TAdoConnectionMX *db);
// The version the shared database's tables show: 2 with "PravaEx", else 0.
int VerzeStrukturySpol(TTypDB typDB, TAdoConnectionMX *db);
