#pragma once
// What deleting records needs from the data modules (through the framework's
// services), and the slicing of long id lists.

#include "uClassMX.h"


class TZaznamClass;
struct TPripojeni;

// The attachment class the framework data module names; null when none.
const TZaznamClass *UrPripojenyDokClass();
// The shared data module's replication flag.
bool UrMaReplikace();

// Whether the framework data module grants a right of the application; true
// without one (nothing restricted).
bool UrMaPristup(int pravo);

// Ids go to SQL in slices of this many, each condition made of IN groups of UrInGroup.
constexpr int UrIdSlice = 10000;
constexpr int UrInGroup = 200;
