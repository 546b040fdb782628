#pragma once
// The poll of other instances' changes: the rows of table Log written since
// the last seen id by other users or at other premises are applied to this
// instance - the classes' memory tables, the local copies of mirrored code
// lists, the records that open forms hold, the user-field definitions and
// the open lists. The full mode, for when no last id is known, copies the
// mirrored tables whole and reloads the application's memory tables and
// every open list.
//
// Changed rows are read in slices (IN lists of UrInGroup ids, at most
// UrIdSlice ids a statement). The last seen id advances only once every row
// read was applied: a poll that fails part-way leaves it where it was, and
// the next poll applies the same rows again (applying a row twice is harmless).

#include "dbUtilsMX.h"
#include "uUrSpol.h"

#include <QString>
#include <functional>

class TAdoConnectionMX;
class TZaznamClass;
class TZaznamItems;
struct TPripojeni;

// Told of each applied change: sqlUpdate for a changed row, sqlDelete for a
// deleted one; idRec -1 stands for the whole table.
using TOnZmenaEvent = std::function<void(TSQLOperation typOp, const TZaznamClass *trida, int idRec)>;

// uplne asks for the full mode; dbOnly (needs a local database) updates the
// local copies only. apl is the application whose database pripojeni reaches.
void AktualizujDataZLogu(bool uplne, const TPripojeni &pripojeni, bool dbOnly, const TOnZmenaEvent &onZmena, TApl apl,
                         int &idPoslZmeny, TZaznamItems *aktivniZaznamy);

// The rows of the table matching the condition ("WHERE ...", or empty for
// all) replace the local database's: deleted there, then copied from the
// server with their ids.
void KopirujTabulku(const QString &table, const QString &condition, TAdoConnectionMX *server, TAdoConnectionMX *local);
