#pragma once
// Rewrites one Jet SQL statement into SQLite SQL: #date# literals, "strings",
// TOP n, @@IDENTITY, True/False, the operators & \ Mod /, Jet DDL types and
// index clauses. Anything the local engine cannot run as Jet would throws
// EJetUnsupported naming the construct; nothing is dropped silently.

#include <QString>

// What the translator needs to know about the file it translates for.
class JetSchemaLookup {
public:
    virtual ~JetSchemaLookup() = default;
    // Whether an index of this name exists anywhere in the file (any case).
    virtual bool indexExists(const QString &name) const = 0;
    // The stored name of the index a Jet statement calls `jetName` on `table`; empty when none.
    virtual QString indexOnTable(const QString &table, const QString &jetName) const = 0;
};

struct JetStatement {
    enum Kind {
        Select,
        Insert,
        Update,
        Delete,
        CreateTable,
        CreateIndex,
        DropIndex,
        DropTable,
        AlterAddColumn,
        AlterDropColumn,
        AlterColumn, // no single SQLite statement: `sql` is empty, the table is rebuilt
        Other,
    };
    Kind kind = Other;
    QString sql;
    QString table;            // the table a DDL statement changes, unquoted
    QString column;           // ALTER TABLE: the column, unquoted
    QString columnDefinition; // ALTER COLUMN: the column's new SQLite definition
};

JetStatement TranslateJetSql(const QString &jetSql, const JetSchemaLookup *schema = nullptr);

// The SQLite expression of a #date# literal's content ("2013-03-07",
// "12:30:00", "2013-03-07 12:30:00", "3/7/2013"); throws EJetUnsupported when invalid.
QString JetDateLiteralToSql(const QString &content);

// The value that expression evaluates to: whole days are an integer, a time
// of day makes it a real, computed in SQLite's order.
struct JetDateValue {
    bool whole = true;
    qint64 days = 0;
    double value = 0;
};
JetDateValue JetDateLiteralValue(const QString &content);
