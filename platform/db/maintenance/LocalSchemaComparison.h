#pragma once
// Whether a file's schema is one the program wrote: the template of one of
// its structure versions, or what its upgrade steps made of an older file,
// step by step. Each entry is compared by the engine's reading of it
// (LocalSchemaReading.h: names, declared types, constraints; never the
// spacing of a text) and by what is stored beside its statement (its type,
// name and table name, which the engine never reads: a flipped bit there,
// or in a statement it still reads as another valid one, is damage its
// checks never see, and a compact by the engine would carry it on). What
// the user added is no difference: a column of a program's table that no
// version defines, an index, trigger or view of their own, a table the
// program does not define. A schema no version wrote is copied by the
// definitions of the version it is nearest (LocalSchemaRebuild.h).

#include "LocalCompactResult.h"
#include "LocalSalvageSchema.h"

#include <QList>
#include <functional>

class LocalSchemaReader;
class SqliteConnection;

// A schema a version of the program writes.
struct LocalProgramSchema {
    // The structure version a file of this schema is at; -1: not known.
    int version = -1;
    QList<SalvageSchemaItem> entries;
};

// One entry of a file's schema.
struct LocalStoredEntry {
    // Its type is what the engine makes of it: the kind of object its
    // statement creates (the stored type is never read).
    SalvageSchemaItem item;
    // The type as stored (a blob read as its bytes' text).
    QString storedType;
    // Its type, name, table name and statement are all stored as texts.
    bool texts = true;
};

struct LocalSchemaComparison {
    // The file's schema is one the program wrote, with what the user added.
    bool agrees = true;
    // Otherwise, the entries of the nearest program schema the file defines
    // otherwise, or not under their names.
    QList<LocalSchemaEntry> differing;
    // The nearest program schema: the one the file is, or the one a copy
    // is made by.
    QList<SalvageSchemaItem> program;
    int version = -1;
    // The file's entries, and the plan of a copy by the nearest program
    // schema made from them.
    QList<SalvageSchemaItem> stored;
    SalvagePlan plan;
    // The file's own indexes, triggers and views of the program's tables
    // (those of a table the program does not define are in the plan).
    QList<SalvageSchemaItem> own;
};

// The entries of the open file `db` with a statement, in the order stored.
// Raises ESqliteError.
QList<LocalStoredEntry> ReadStoredSchema(SqliteConnection &db);

// Compares the file's entries with the program's schemas: the template's
// first, then, only where the file's is not the template's, those of
// `versions` (unset: the template's alone).
LocalSchemaComparison CompareWithProgramSchemas(const QList<LocalStoredEntry> &file, const LocalProgramSchema &templ,
                                                const std::function<QList<LocalProgramSchema>()> &versions,
                                                LocalSchemaReader &reader);
