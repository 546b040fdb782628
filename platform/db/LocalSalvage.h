#pragma once
// The salvage of a damaged local database file: a new file built from every
// row that can still be read. Used by CompactLocalDatabase only.

#include "LocalCompactResult.h"

#include <QString>

// Builds `target` (which must not exist) from `source`: its tables, every
// row of each that can be read, its AutoNumber counters, then its indexes
// (rebuilt from the rows read), triggers and views. Raises ESqliteError when
// not even the list of tables can be read.
LocalCompactResult SalvageLocalDatabase(const QString &source, const QString &target);
