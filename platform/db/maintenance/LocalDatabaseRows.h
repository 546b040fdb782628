#pragma once
// Whether one local database file holds rows another does not: how the start
// tells a database that was written since from an older file of the same
// data, and an unfinished copy from its original.

#include <QString>

enum class LocalRowsCompared {
    Same,              // the same tables, the same rows under the same ids, value for value
    FirstWithinSecond, // every row of the first is in the second as it is; the second holds more
    FirstHasOthers,    // the first holds a row, a column or a table the second lacks or holds otherwise
    Unknown,           // a file could not be read whole
};

// Compares every row of every table of `first` with those of `second`, by
// their ids, each value byte for byte. Both files are read as they stand
// (no journal beside them is rolled back), so they must pass the engine's
// check; a file that cannot be read gives Unknown.
LocalRowsCompared CompareLocalDatabaseRows(const QString &first, const QString &second);
