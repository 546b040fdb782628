#pragma once
// What compacting a local database file did: a plain copy, or the salvage of
// a damaged file with its account table by table.

#include <QList>
#include <QString>
#include <QStringList>

// What the salvage of one table read.
struct LocalTableSalvage {
    QString table;
    qint64 rowsKept = 0;
    // Rows the file still knew of (their pages name them, its indexes do, or
    // the rebuilt table refused them) that could not be read into the copy.
    qint64 rowsLost = 0;
    // False when damage was found that no complete index accounts for: more
    // rows than rowsLost may be gone, how many nobody can tell. With
    // rowsLost 0, not even a bound is known: a page was lost whose rows
    // nothing counts.
    bool lostExact = true;
    // The ids (rowids) of rows kept whose values may not be what was stored:
    // read from a page the engine's integrity check names as damaged, over
    // an overflow page of zeros, with a NUL character in a text, or under an
    // id the table's complete index does not name.
    QList<qint64> doubtful;
    // The file is cut and pages of the table may have lain in its missing
    // part: rowsLost is only what the pages left tell, not even a bound
    // worth naming.
    bool lostUnknown = false;
    // A table the program does not define, kept under its own name from the
    // file's own entry.
    bool notInProgram = false;
    // Columns of a program's table that the program does not define (a
    // user's own, or a newer version's), kept with their values from the
    // file's own entry.
    QStringList columnsNotInProgram;
    // Columns the program declares NOT NULL in which rows kept hold NULL, as
    // the file had them: the copy's definition lets them stand.
    QStringList nullsAgainstNotNull;
    // Columns whose values the copy's definition stores in another class
    // than the file did (the file was written under another declaration):
    // converted by the program's definition, and named.
    QStringList columnsConverted;
};

// The fields of a database file's header that the salvage can find
// damaged, as bits of LocalCompactResult::headerFields.
enum class LocalHeaderField : quint32 {
    MagicString = 1,
    PageSize = 2,
    ReservedBytes = 4,
    FormatVersions = 8,
    PayloadFractions = 16,
    SchemaFormat = 32,
    TextEncoding = 64,
    AutoVacuum = 128,
};

// An index that disagreed with its table, and the ids of the table's rows
// it did not hold as the table does (their values or their id differ).
struct LocalIndexDisagreement {
    QString index;
    QString table;
    QList<qint64> rowids;
    // The ids the index names that no row of the table has: a row written
    // under one of them is not there under it (its id changed, or it is gone).
    QList<qint64> missing;
    bool compared = true;
};

// An entry of a database's schema: its type ("table", "index", "trigger"
// or "view") and name.
struct LocalSchemaEntry {
    QString type;
    QString name;
    bool operator==(const LocalSchemaEntry &) const = default;
};

struct LocalCompactResult {
    // The source failed its check (or its copy did) and the copy was rebuilt
    // from what could be read of it.
    bool salvaged = false;
    // A salvage's tables, in the order of the file. For a plain compact, the
    // tables in which rows were found whose values may not be what was
    // written, though the engine's checks pass the file (see
    // LocalUnseenDamage.h): nothing of them is lost, the rows are doubtful.
    QList<LocalTableSalvage> tables;
    // Part of the file's schema could not be read and no reference structure
    // told which tables it held: tables may be missing that `tables` does not name.
    bool tablesMayBeMissing = false;
    // The file ends early: it holds `pagesPresent` whole pages of the
    // `pagesExpected` it should (at least that many where not exact).
    bool cut = false;
    qint64 pagesPresent = 0;
    qint64 pagesExpected = 0;
    bool pagesExpectedExact = true;
    // The file's header did not agree with its pages (or was no database's):
    // the pages were read by the layout they show.
    bool headerDamaged = false;
    // Which of its fields the pages overruled: LocalHeaderField bits.
    quint32 headerFields = 0;
    // The engine's check of the salvaged file's pages ran: where it could
    // not (no schema to find the trees by), only rows of a leaf whose ids
    // do not rise were named doubtful.
    bool pagesChecked = true;
    // Indexes of the copy that disagreed with their tables (an index that
    // misses rows) and were rebuilt from them.
    QStringList rebuiltIndexes;
    // Of those, the rows where each disagreed, read before the rebuild.
    QList<LocalIndexDisagreement> indexDisagreements;
    // The engine's checks passed the file, but its schema was not the
    // program's: the copy holds every row of it in tables, indexes,
    // triggers and views made by the program's definitions. These are the
    // program's entries the file defined otherwise (or under another name).
    QList<LocalSchemaEntry> schemaRebuilt;

    // Whether any table has rows named doubtful.
    bool hasDoubtfulRows() const
    {
        for (const LocalTableSalvage &t : tables)
            if (!t.doubtful.isEmpty()) return true;
        return false;
    }
};
