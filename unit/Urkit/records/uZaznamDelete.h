#pragma once
// What deleting records needs from the data modules, the rights unit and the
// database-structure routines. The data modules fill these at start-up.

#include "uClassMX.h"

#include <functional>

class TZaznamClass;
struct TPripojeni;

// The attachment class the framework data module names; null when none.
void SetUrPripojenyDokClass(const TZaznamClass *cls);
const TZaznamClass *UrPripojenyDokClass();

// The shared data module's replication flag.
void SetUrMaReplikace(std::function<bool()> maReplikace);
bool UrMaReplikace();

// Whether the framework data module grants a right of the application.
void SetUrMaPristup(std::function<bool(int pravo)> maPristup);
// True without a hook (nothing restricted).
bool UrMaPristup(int pravo);

// Ids go to SQL in slices of this many, each condition made of IN groups of UrInGroup.
constexpr int UrIdSlice = 10000;
constexpr int UrInGroup = 200;
