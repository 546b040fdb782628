#pragma once
// Damage in a local database file as a failing disk leaves it: whole pages
// that no longer hold what SQLite wrote there, found by the table or index
// they belong to. And the yardstick of a salvage: the rows that can still be
// read one by one.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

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

// Every row of a table of a readable file: rowid -> its values as text (as
// RowsReadableOneByOne gives them).
QMap<qint64, QString> TableRows(const QString &file, const QString &table);
// Where a sound file stores a row: its leaf page and its overflow pages,
// told by the engine's page statistics (the leaves in key order, each with
// its cell count, and each overflow page with the cell it continues).
struct StoredRow {
    qint64 rowid = 0;
    int leaf = 0;
    QList<int> overflow;
};
QList<StoredRow> StoredRows(const QString &file, const QString &table);
// The rows of a salvage's yardstick: those of `original` whose leaf and
// overflow pages are all intact (none damaged, none at or past a cut of
// the file after `keptBytes` bytes; -1: not cut).
QMap<qint64, QString> RowsOnIntactPages(const QString &originalFile, const QString &table, const QList<int> &damaged,
                                        qint64 keptBytes = -1);
// The same from what StoredRows and TableRows told of the original.
QMap<qint64, QString> RowsOnIntactPages(const QList<StoredRow> &stored, const QMap<qint64, QString> &original,
                                        int pageSize, const QList<int> &damaged, qint64 keptBytes = -1);
// Empty when `copy` keeps every row of `intact` and holds only rows of
// `original`, each unchanged; else what differs, briefly.
QString RowsNotKeptOrAltered(const QMap<qint64, QString> &intact, const QMap<qint64, QString> &original,
                             const QMap<qint64, QString> &copy);
// The page of the schema that holds the entry of a table (or index).
int SchemaPageOf(const QString &file, const QString &name);
// The rowid of that entry in the schema's table.
qint64 SchemaRowidOf(const QString &file, const QString &name);
// The tables whose schema entries a page of the schema holds.
QStringList TablesOnSchemaPage(const QString &file, int page);
// The page size of a readable file.
int DatabasePageSize(const QString &file);

// What each page of a sound file holds, by the engine's page statistics:
// the table or index it belongs to ("" for a free page), its kind
// ("internal", "leaf", "overflow"; "free" for a page no b-tree uses),
// whether it is the b-tree's root and whether the b-tree is an index's.
// Index 0 is unused; page n is at n.
struct DatabasePageUse {
    QString name;
    QString kind = QStringLiteral("free");
    bool root = false;
    bool index = false;
};
QList<DatabasePageUse> DatabasePageUses(const QString &file);
