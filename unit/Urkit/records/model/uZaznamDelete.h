#pragma once
// What deleting records needs from the data modules (through the framework's
// services), and the slicing of long id lists.

#include "uClassMX.h"
#include "uZaznamTypes.h"

class TZaznamBase;
class TZaznamClass;
class TZaznamList;
struct TPripojeni;

// The record's own deletion (TZaznamBase::Delete, Cancel), through its public
// members and its row state, and the descriptor's.
namespace ZaznamDelete {
// Deletes or cancels the record's row (none for a new record) as its class
// deletes an id, then clears the values; the kind of deletion done.
TTypStornoDokl Delete(TZaznamBase &zaznam, bool dontSendRefresh, TTypStornoDokl typStornoDokl,
                      TTypSmazaniDoklSet typSmazaniDoklSet, bool dontRefreshSezn);
// Drops the unsaved changes: the old values back, or a new bound row deleted.
void Cancel(TZaznamBase &zaznam);

// The descriptor's deletion of ids and bulk operations (TZaznamClass::Delete,
// GetTypStornoDokl, KontrolaPravaSmazani, HromadnyDelete, HromadnyUpdate,
// HromadnyInsert), through the class's public members, so that what a record
// class overrides (the rights check, BeforeDelete, AfterDelete, ...) takes part.

// What a deletion of the ids does: tsdSmazatPosledni becomes tsdSmazat for the
// last row of the table (when the class allows it), tsdStorno otherwise.
TTypStornoDokl GetTypStornoDokl(const TZaznamClass &cls, TTypStornoDokl typStornoDokl,
                                TTypSmazaniDoklSet typSmazaniDokl, const TPripojeni &pripojeni,
                                const IntegerArray &poleId);
// Asks for the right to delete (or cancel); a refused deletion may become a cancellation.
void KontrolaPravaSmazani(const TZaznamClass &cls, TTypStornoDokl &typStornoDokl);
// Deletes or cancels the rows of the ids in one transaction; what was done.
TTypStornoDokl DeleteIds(const TZaznamClass &cls, TZaznamList *aZaznamList, const IntegerArray &aPoleId,
                         const TPripojeni &pripojeni, bool dontSendRefresh, TTypStornoDokl typStornoDokl,
                         TTypSmazaniDoklSet typSmazaniDoklSet, bool dontRefreshSezn, int aIdMaster,
                         const QString &logCislo);
// The rows deleted, with their user-field rows and attachments.
int HromadnyDelete(const TZaznamClass &cls, int idMaster, const QString &whereSQL, const TPripojeni &pripojeni,
                   bool dontLog);
int HromadnyDelete(const TZaznamClass &cls, int idMaster, const IntegerArray &poleId, const TPripojeni &pripojeni,
                   bool dontLog);
// The rows the last statement reported.
int HromadnyUpdate(const TZaznamClass &cls, int idMaster, const QString &setSQL, const QString &whereSQL,
                   const StringArray &logFields, const TPripojeni &pripojeni, bool ignorujFieldType);
void HromadnyInsert(const TZaznamClass &cls, const QString &oldDbName, const IntegerArray &poleId,
                    const TPripojeni &pripojeniSrc, const TPripojeni &pripojeniDst);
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
