#pragma once
// An index that no longer agrees with its table, as a crash or a fault of
// the disk can leave it: rows stay in the table, their entries are gone from
// the index, so a lookup through the index misses them. The quick check
// passes such a file.

#include <QString>

// Takes the rows of `table` whose `column` holds `value` out of `index`
// (a single-table index over that column), leaving them in the table.
void HideRowsFromIndex(const QString &file, const QString &table, const QString &index, const QString &column,
                       const QString &value);
