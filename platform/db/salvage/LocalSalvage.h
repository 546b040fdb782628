#pragma once
// The salvage of a damaged local database file: a new file built from every
// row of the damaged one's intact pages. Used by CompactLocalDatabase only.

#include "LocalCompactResult.h"

#include <QString>
#include <functional>

struct LocalSalvageOptions {
    // The file of a sound database of the structure the damaged one was made
    // with (the program's template); asked for once. Its tables, indexes,
    // views and triggers are those of the copy, whatever the damaged file's
    // schema says (for a file of an older structure version, its tables with
    // the columns that version had), and its tables' columns recognise their
    // pages; its page size, reserved bytes and text encoding settle what the
    // header and the pages leave open. A compact whose tables are not defined
    // as it defines them salvages the file. Unset or empty: none, and the
    // damaged file's own schema defines the copy.
    std::function<QString()> referenceDatabase;
    // How far the salvage has got, 0 to 100, on the calling thread; each
    // percentage once.
    std::function<void(int percent)> progress;
};

// Builds `target` (which must not exist) from `source`: its tables, each
// with every row of its intact leaf pages (found through the tables'
// b-trees, the page each pointer names only where it agrees, or, past a
// damaged page, by the rows' shape), its AutoNumber counters, then its
// indexes (rebuilt from the rows read), triggers and views. The
// account per table counts what was lost and names the rows whose values
// may not be what was written; a cut or a damaged header is named. Raises
// ESqliteError when neither the file's header nor its pages show a
// database, or nothing of its schema can be told.
LocalCompactResult SalvageLocalDatabase(const QString &source, const QString &target,
                                        const LocalSalvageOptions &options = {});
