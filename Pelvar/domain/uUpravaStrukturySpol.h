#pragma once
// The shared database's structure version and its one upgrade step.

#include "uClassMX.h"

#include <vector>

class TAdoConnectionMX;

// The structure version of the shared database and its version row's kind.
constexpr int SpolCisloVerDB = 2;
constexpr int SpolTypAgVerze = 1;

// The shared database's rights step: below version 2 the users table gains
// the column "PravaEx" when it lacks it. True.
bool UpravaStrukturyPravaEx(int cVerDb, bool dataPass, TTypDB typDB, TAdoConnectionMX *db);
// The version the shared database's tables show: 2 with "PravaEx", else 0.
int VerzeStrukturySpol(TTypDB typDB, TAdoConnectionMX *db);
// Its versions, its older template (without "PravaEx") and its structure
// step after `od` up to `doVerze` (TUrVerzeStruktury).
std::vector<int> VerzeSpol();
void SablonaVerzeSpol(int verze, TTypDB typDB, TAdoConnectionMX *db);
void KrokyStrukturySpol(int od, int doVerze, TTypDB typDB, TAdoConnectionMX *db);
