#pragma once
// How the engine reads an entry of a schema, apart from how its text is
// spaced: a table's name, its columns (each one's name, declared type,
// NOT NULL, default, key, collation, AutoNumber and checks) and its
// table-level constraints (foreign keys, unique keys, checks, WITHOUT ROWID,
// STRICT); an index's uniqueness and key columns; a trigger's or
// view's statement token by token, every word in its own case (a type's
// words too, and a name's: a bit that flips a case is still a statement the
// program never wrote). The engine
// reads each statement in a scratch database of its own, with the
// program's collation and functions, so that a file's entries and the
// program's are read alike.

#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_map>
#include <vector>

class SqliteConnection;

// A column as the engine reads it.
struct LocalColumnReading {
    QString name;
    // Everything the engine reads of it but its name, in one text.
    QString reading;
    // The same with no NOT NULL (as the salvage leaves a column whose rows
    // the file holds NULL in).
    QString nullableReading;
    // Its definition as the statement writes it (to make the column again).
    QString definition;
};

struct LocalEntryReading {
    // The engine read the statement as one object of the entry's kind.
    bool read = false;
    // A table's name as its statement gives it.
    QString name;
    // A table's columns, in their order.
    std::vector<LocalColumnReading> columns;
    // A table's constraints beyond its columns, each with the columns it
    // names (lower case); an index's uniqueness and keys; a trigger's or
    // view's tokens.
    struct Item {
        QString text;
        QStringList columns;
        bool operator==(const Item &) const = default;
    };
    std::vector<Item> rest;
};

class LocalSchemaReader {
public:
    LocalSchemaReader();
    ~LocalSchemaReader();
    LocalSchemaReader(const LocalSchemaReader &) = delete;
    LocalSchemaReader &operator=(const LocalSchemaReader &) = delete;

    // The reading of an entry of `kind` ("table", "index", "trigger",
    // "view") with statement `sql`; for an index, `tableSql` is its
    // table's statement. Kept for the next asking, where it stays for the
    // reader's life.
    const LocalEntryReading &read(const QString &kind, const QString &sql, const QString &tableSql = QString());

private:
    LocalEntryReading readTable(const QString &sql);
    LocalEntryReading readIndex(const QString &sql, const QString &tableSql);
    std::unique_ptr<SqliteConnection> m_scratch;
    // Node by node: a reading handed out stays where it is while others are added.
    std::unordered_map<QString, LocalEntryReading> m_readings;
};

// The significant tokens of a statement, each word as written, quoted
// names without their quotes, joined by single spaces; empty where the
// text does not tokenize.
QString LocalStatementTokens(const QString &sql);
