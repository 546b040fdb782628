#pragma once
// What compacting a local database file did: a plain copy, or the salvage of
// a damaged file with its account table by table.

#include <QList>
#include <QString>

// What the salvage of one table read.
struct LocalTableSalvage {
    QString table;
    qint64 rowsKept = 0;
    // Rows the file still knew of (their pages name them, its indexes do, or
    // the rebuilt table refused them) that could not be read into the copy.
    qint64 rowsLost = 0;
    // False when damage was found that no complete index accounts for: more
    // rows than rowsLost may be gone, how many nobody can tell.
    bool lostExact = true;
    // The ids (rowids) of rows kept that were read from a page the engine's
    // integrity check names as damaged: their values may not be what was stored.
    QList<qint64> doubtful;
};

struct LocalCompactResult {
    // The source failed its check (or its copy did) and the copy was rebuilt
    // from what could be read of it.
    bool salvaged = false;
    // A salvage's tables, in the order of the file; empty for a plain compact.
    QList<LocalTableSalvage> tables;
    // Part of the file's schema could not be read and no reference structure
    // told which tables it held: tables may be missing that `tables` does not name.
    bool tablesMayBeMissing = false;
};
