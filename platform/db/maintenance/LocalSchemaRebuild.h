#pragma once
// The copy of a file the engine's checks pass whose schema no version of
// the program wrote (LocalSchemaComparison.h), read through the engine, by
// the definitions of the program's schema it is nearest: each table with
// every row of the file's table it stands for, under its id, each value in
// the column of its name (a column whose name a flipped bit changed, in
// the program's column it stands for), as stored, its storage class and
// bytes (no declared type converts it); a column the program does not
// define kept under its own name; the AutoNumber counters under the
// program's table names, never below what the file counted under any name
// of the table; then the program's indexes, triggers and views, and the
// file's own where they still apply. A table the program does not define
// is copied as the file defines it, with its rows and indexes. The copy
// keeps the file's structure version in its header (user_version).

#include "LocalCompactResult.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct LocalSchemaComparison;

// Writes the copy as `target`, which must not exist; returns the file's
// own indexes, triggers and views that do not apply to the copy (left out),
// and, in `nullsKept`, the columns by table whose NOT NULL the copy leaves
// off, as the file's rows hold NULL there.
// Raises ESqliteError where the file's tables cannot be read so (a
// statement the engine reads otherwise than the plan, a column whose type
// swallowed the next one's name, rows a unique index of the program's
// refuses): the caller salvages the file from its pages instead.
QList<LocalSchemaEntry> RebuildWithProgramSchema(const QString &source, const QString &target,
                                                 const LocalSchemaComparison &comparison,
                                                 QHash<QString, QStringList> *nullsKept);
