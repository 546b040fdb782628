#pragma once
// Whether a file the engine's checks pass has the program's schema: every
// table, index, trigger and view of the program's template, compared entry
// by entry and text by text. The engine builds its schema from the entries'
// statements alone: a flipped bit of an entry's type or name, or of a
// statement it still reads as another valid one (a trigger that names a
// column no table has, a table name in another case, under which the
// AutoNumber counter is no longer found), is damage its checks never see,
// and a compact by the engine would carry it on.

#include "LocalCompactResult.h"
#include "LocalSalvageSchema.h"

#include <QList>

class SqliteConnection;

struct LocalSchemaComparison {
    // The file is compacted as it stands: its schema is the program's, or
    // an older structure version's (a table with some of the program's
    // columns, as the program defines them; tables a later version added
    // not there yet), or one this program cannot judge (a newer version's
    // table with more columns, a table the program does not know).
    bool agrees = true;
    // Otherwise, the program's entries the file defines otherwise, or not
    // under their names.
    QList<LocalSchemaEntry> differing;
    // The file's entries, each of the type its statement creates (the
    // engine never reads the type stored beside it), and the plan of a copy
    // by the program's definitions, made from them.
    QList<SalvageSchemaItem> stored;
    SalvagePlan plan;
};

// Compares the schema of the open file `db` with `program`, the entries of
// the program's template (ReadReferenceSchema). Raises ESqliteError.
LocalSchemaComparison CompareWithProgramSchema(SqliteConnection &db, const QList<SalvageSchemaItem> &program);
