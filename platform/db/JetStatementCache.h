#pragma once
// What one connection to a local file keeps between statements, so that the
// program's Jet SQL is neither translated nor prepared anew each time:
// - the SQLite text of every SELECT, INSERT, UPDATE and DELETE translated
//   before, by its Jet text;
// - for an INSERT, UPDATE or DELETE whose literals are all that changes from
//   one run to the next (the INSERT of each new row, the change-log row), one
//   prepared statement that takes the literals as parameters, by the text
//   with the literals taken out;
// - prepared statements of the connection's own fixed texts (transaction
//   control, the layer's write-back statements).
//
// A translation never depends on the file's structure for these statements,
// and SQLite prepares a kept statement again by itself after a structure
// change; still everything goes when the structure changes (PRAGMA
// schema_version, read while a transaction holds the file, where it costs
// nothing; a kept statement that SQLite had to prepare again says the same
// at any time), so nothing of a dropped table stays around.
//
// A literal becomes a parameter of the value SQLite would have made of it: a
// text, a whole number as an integer, any other number through SQLite's own
// conversion (+CAST(? AS REAL), without
// the affinity a CAST would add), a #date# as the number its expression gives.
// Statements with TOP, ORDER BY or GROUP BY (where a number may mean a
// column) or parameters of their own keep their literals.

#include "JetTranslator.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <list>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class JetStatementCache {
public:
    explicit JetStatementCache(sqlite3 *db);
    ~JetStatementCache();
    JetStatementCache(const JetStatementCache &) = delete;
    JetStatementCache &operator=(const JetStatementCache &) = delete;

    // Drops everything when the schema version moved (only read inside a transaction).
    void checkSchema();
    void clear();

    // The translation of a SELECT, INSERT, UPDATE or DELETE made before; null when none.
    const JetStatement *translation(const QString &jetSql) const;
    void keepTranslation(const QString &jetSql, const JetStatement &statement);

    // Runs an INSERT, UPDATE or DELETE through its prepared form with its
    // literals bound; returns the rows it changed. Nothing when the statement
    // does not qualify: the caller runs it as written. Throws ESqliteError
    // when SQLite refuses the statement.
    std::optional<qint64> executeWithLiterals(const QString &jetSql, const JetSchemaLookup *schema);

    // A prepared statement of a fixed SQLite text, ready to bind and step;
    // the cache owns it. Throws ESqliteError when it does not prepare.
    sqlite3_stmt *prepared(const QString &sql);

private:
    enum class Literal : char { Text = 'S', DoubleQuoted = 'Q', Integer = 'I', Real = 'R', Date = 'D' };
    struct LiteralAt {
        Literal kind;
        qsizetype start, length;
    };
    struct Shape {
        sqlite3_stmt *stmt = nullptr; // null: the statement keeps its literals
        std::list<QString>::iterator age;
    };

    // The statement with its literals taken out; false when it does not qualify.
    static bool shapeOf(const QString &jetSql, QString &shape, std::vector<LiteralAt> &literals);
    // The prepared statement of a shape, or null when it cannot take its literals as parameters.
    sqlite3_stmt *prepareShape(const QString &shape, const std::vector<LiteralAt> &literals,
                               const JetSchemaLookup *schema);
    bool bind(sqlite3_stmt *stmt, const QString &jetSql, const std::vector<LiteralAt> &literals);
    void noteReprepare(sqlite3_stmt *stmt);
    void dropShapes();

    sqlite3 *m_db;
    sqlite3_stmt *m_schemaVersion = nullptr;
    int m_version = -1;
    QHash<QString, JetStatement> m_translations;
    QHash<QString, Shape> m_shapes;
    std::list<QString> m_shapeAges; // least recently used first
    QHash<QString, sqlite3_stmt *> m_fixed;
};
