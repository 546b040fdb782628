#pragma once
// Damage the engine's own checks pass over, looked for in a file they find
// sound: a text with the NUL character (which the program never stores; a
// lost disk block at the end of a long text reads back so), and the rows an
// index holds under other values or another id than its table does (a rowid
// changed within its page's order shows only there). Data that may hold
// zeros as written (a blob ending in zeros) is never a finding.

#include "LocalCompactResult.h"

#include <QList>
#include <QString>

class SqliteConnection;

// The rows of an index's table that the index does not hold as the table
// does, by their ids in the table, and the ids the index names that the
// table has no row of. `compared` is false for an index whose entries cannot
// be set beside its rows (over an expression, or partial).
// Raises ESqliteError when its entries or rows cannot be read.
LocalIndexDisagreement IndexDisagreement(SqliteConnection &db, const QString &index);

// The tables of `file` (closed, and sound by the engine's full check) with
// rows whose values may not be what was written: texts with NUL and the rows
// of `disagreements`; each with its doubtful ids and its row count. Empty
// when there are none. Raises ESqliteError.
QList<LocalTableSalvage> FindUnseenDamage(const QString &file, const QList<LocalIndexDisagreement> &disagreements);
