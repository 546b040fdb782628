#pragma once
// A local database file with a hot rollback journal that SQLite itself wrote,
// as a crash in the middle of a commit leaves it: the journal names a
// super-journal, a file in another folder that whoever rolls the journal back
// deletes afterwards.

#include <QString>

struct HotJournal {
    QString database;     // the database file, holding the interrupted transaction's writes
    QString journal;      // database + "-journal", naming the super-journal
    QString superJournal; // the file the journal names, beside `scratch`
};

// Runs `sql` on a copy of `source` (a local database file) inside one
// transaction together with a write to the scratch database `scratch`, and
// stops that commit where a crash would: both databases written, their
// journals still hot. The copy and its journal are left as `copy` and
// `copy` + "-journal"; the scratch database's own journal is gone, so nothing
// but the copy's journal still refers to the super-journal.
HotJournal MakeHotJournal(const QString &source, const QString &sql, const QString &scratch, const QString &copy);
