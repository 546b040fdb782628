#pragma once
// What deleting records needs from the data modules (through the framework's
// services), and the slicing of long id lists.

#include "uClassMX.h"
#include "uZaznamTypes.h"

class TZaznamBase;
class TZaznamClass;
struct TPripojeni;

// The record's own deletion (TZaznamBase::Delete, Cancel), through its public
// members and its row state.
namespace ZaznamDelete {
// Deletes or cancels the record's row (none for a new record) as its class
// deletes an id, then clears the values; the kind of deletion done.
TTypStornoDokl Delete(TZaznamBase &zaznam, bool dontSendRefresh, TTypStornoDokl typStornoDokl,
                      TTypSmazaniDoklSet typSmazaniDoklSet, bool dontRefreshSezn);
// Drops the unsaved changes: the old values back, or a new bound row deleted.
void Cancel(TZaznamBase &zaznam);
} // namespace ZaznamDelete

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
