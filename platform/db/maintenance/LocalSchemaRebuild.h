#pragma once
// The copy of a file the engine's checks pass whose schema is not the
// program's (LocalSchemaComparison.h), read through the engine: the
// program's tables (an older structure version's with the columns it had),
// each with every row of the file's table it stands for, under its id, each
// value in the column of its name; the AutoNumber counters under the
// program's table names, never below what the file counted under any name
// of the table; then the program's indexes, triggers and views. A table
// the program does not define is copied as the file defines it, with its
// rows and indexes.

#include <QString>

struct LocalSchemaComparison;

// Writes the copy as `target`, which must not exist. Raises ESqliteError
// where the file's tables cannot be read so (a statement the engine reads
// otherwise than the plan, rows a unique index of the program's refuses):
// the caller salvages the file from its pages instead.
void RebuildWithProgramSchema(const QString &source, const QString &target, const LocalSchemaComparison &comparison);
