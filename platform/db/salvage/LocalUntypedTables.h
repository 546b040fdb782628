#pragma once
// The tables of a copy without their declared types while its rows go in:
// a value keeps the storage class and bytes it was stored with (a column's
// affinity would turn the text '0000004' of an INTEGER column into 4, and
// '99999999999999999999' into a real). Only the statements change, as the
// engine's documented way of changing a table's definition does; the
// records are the same either way.

#include <QHash>
#include <QString>
#include <QStringList>

struct sqlite3;

// Takes the declared types off those of `tables` (of the main database of
// `db`, in a transaction) that can go without them: a table with a rowid,
// no key of its own index and no generated column; the rowid's alias stays
// one, and so do the defaults, which a record shorter than its table takes;
// NOT NULL and checks wait with the types. Returns their own
// statements, for RestoreDeclaredTypes. Raises ESqliteError.
QHash<QString, QString> DropDeclaredTypes(sqlite3 *db, const QStringList &tables);
// Puts the tables' own statements back. Where a table's rows hold NULL in
// a NOT NULL column (written under a definition without the constraint),
// the constraint is left off that column, so that the copy holds the rows
// as the file did; returns those columns by table. Raises ESqliteError.
QHash<QString, QStringList> RestoreDeclaredTypes(sqlite3 *db, const QHash<QString, QString> &statements);
// A table's statement `sql` without the NOT NULL of `columns`, changed in
// place (the way the engine's documentation gives for a constraint that
// does not change how rows are stored) and read by the engine of `db` as a
// table of the same columns; empty where it cannot be changed so.
QString StatementLettingNulls(sqlite3 *db, const QString &sql, const QStringList &columns);
