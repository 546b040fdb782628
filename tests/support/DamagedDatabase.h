#pragma once
// Damage in a local database file as a failing disk leaves it: whole pages
// that no longer hold what SQLite wrote there, found by the table or index
// they belong to. And the yardstick of a salvage: the rows that can still be
// read one by one.

#include <QList>
#include <QMap>
#include <QString>

// The pages of a table's or an index's b-tree in key order, the root first;
// `kind` "leaf" or "internal" keeps only those.
QList<int> DatabasePages(const QString &file, const QString &name, const QString &kind = QString());
// Overwrites one page (numbered from 1) with bytes no page can hold.
void DamagePage(const QString &file, int page);
// The rows of `table` that a lookup by rowid still reads, for the rowids 1
// to maxRowid: rowid -> the row's values as text.
QMap<qint64, QString> RowsReadableOneByOne(const QString &file, const QString &table, qint64 maxRowid);
// Empty when `actual` holds every row of `expected`, unchanged, and no other;
// else what differs, briefly.
QString RowsMissing(const QMap<qint64, QString> &expected, const QMap<qint64, QString> &actual);
