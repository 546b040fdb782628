#pragma once
// The schema a salvage rebuilds a damaged file by: the program's own
// definition of every table (its template), with the root numbers the
// file's schema gives. The file's entries are read from its pages; an entry
// whose text differs from the program's definition (a flipped bit in a
// name, a keyword or a type) never defines a table of the copy. Used by the
// salvage (LocalSalvage) only.

#include "SqlitePageReader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// A text value of the file in its encoding (1 UTF-8, 2 UTF-16le, 3 UTF-16be).
QString SalvageFileText(const SqliteFileValue &value, int encoding);

// One entry of a schema: a table, index, view or trigger.
struct SalvageSchemaItem {
    QString type, name, table, sql;
    quint32 root = 0;
};

// The file's own schema as far as its pages read.
struct SalvageSchema {
    QList<SalvageSchemaItem> items;
    // Every page of the schema's tree and every entry on them read.
    bool complete = true;
    // The damaged pages below the schema's tree: its gaps.
    qsizetype gaps = 0;
    // Every entry on the pages read could be read.
    bool entriesRead = true;
    // A page of the schema's tree the freelist names: its entry there is damaged.
    bool freeTaken = false;
};

// The schema's tree from the first page; where it is damaged, also the
// leaves no tree reaches whose every row is a schema entry. Its pages are
// marked in `reached`.
SalvageSchema ReadSalvageSchema(const SqlitePageReader &file, std::vector<bool> &reached);

// The schema of a sound database (the program's template): every entry with SQL of its own.
QList<SalvageSchemaItem> ReadReferenceSchema(const QString &fileName);

// A column of a CREATE TABLE text: its name, its declared type (words in
// upper case, single spaces) and its whole definition as written.
struct SalvageColumnText {
    QString name;
    QString type;
    QString definition;
};
// What a CREATE TABLE text defines; none where it does not parse.
struct SalvageTableText {
    QString name;
    std::vector<SalvageColumnText> columns;
    // The text before the column list's "(" and after its ")".
    QString head, tail;
    // Table constraints (PRIMARY KEY (...), UNIQUE, CHECK ...) as written.
    QStringList constraints;
};
std::optional<SalvageTableText> ParseSalvageCreateTable(const QString &sql);

// A table of the copy.
struct SalvageTablePlan {
    // The program's name and the statement that creates the table: the
    // program's definition, or, for a file of an older structure version,
    // the program's definitions of the columns the file's entry has.
    QString name;
    QString sql;
    // The root number the file's entry gives; 0: the file names none.
    quint32 root = 0;
    // The file's schema has an entry for the table.
    bool entryInFile = false;
    // For each value of a stored record, the index of the copy's column it
    // belongs to (-1: none), where the file's entry orders them otherwise;
    // empty: each value in the column of its place.
    std::vector<int> columnOfValue;
    // The statement came from the file itself: no program definition known,
    // or, beside the program's, a table the program does not define.
    bool fromFile = false;
    // The file's entry of the table: its place among the entries the plan
    // was made from; -1: none.
    int entry = -1;
    // Columns of the file's entry that the program's table does not have
    // (a user's own, or a newer version's): the statement has them after
    // the program's, as the entry defines them.
    QStringList columnsNotInProgram;
    // No entry of the file tells the table's columns (none read, or its
    // text not read as a table): its rows may hold values past the
    // program's columns (a user's own, which the engine adds at the end).
    bool columnsUnknown = false;
};

struct SalvagePlan {
    std::vector<SalvageTablePlan> tables;
    // The root of the AutoNumber counters' table the file names; 0: none.
    quint32 countersRoot = 0;
    // The indexes, views and triggers of the copy, with the root numbers
    // the file gives the indexes.
    QList<SalvageSchemaItem> indexes, views, triggers;
    // Table entries of the file that name no table of the program.
    bool entriesUnmatched = false;
};

// The plan from the program's schema `program` (its template) and the
// file's `stored` entries; without the program's, the file's own entries
// define the copy. `engineParses` tells whether the engine reads an entry's
// text as a statement (without running it).
SalvagePlan PlanSalvageSchema(const QList<SalvageSchemaItem> &stored, const QList<SalvageSchemaItem> &program,
                              const std::function<bool(const QString &sql)> &engineParses);
