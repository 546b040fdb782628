/*
 * Compares two SQLite files row by row and tells whether the rows of the first are all in the
 * second. CompareLocalDatabaseRows opens both as outside files, lists their tables and columns
 * with tablesOf, then walks the tables they share through two statements ordered by rowid, moving
 * both forward in step. It returns as soon as the first holds something the second lacks, while
 * one flag gathers across the tables whether the second holds more. The helpers raise engine
 * errors as ESqliteError, which the comparison turns into Unknown.
 */
#include "LocalDatabaseRows.h"

#include "SqliteConnection.h"
#include "SqliteError.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace {

using RowsStatement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

RowsStatement prepareRows(SqliteConnection &db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        // A failed prepare leaves the statement null, so this does nothing and the message read
        // next is still the prepare's.
        sqlite3_finalize(stmt);
        throw ESqliteError(QString::fromUtf8(sqlite3_errmsg(db.handle())), sqlite3_errcode(db.handle()));
    }
    return RowsStatement(stmt, &sqlite3_finalize);
}

// One step; false at the end. A step that fails raises.
bool stepRows(SqliteConnection &db, sqlite3_stmt *stmt)
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw ESqliteError(QString::fromUtf8(sqlite3_errmsg(db.handle())), rc);
}

// A quote within the name is doubled, so a"b becomes "a""b" and stays one identifier.
QString quotedTableName(const QString &name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; }

// The tables of a file with their column names, names in lower case.
QMap<QString, QStringList> tablesOf(SqliteConnection &db)
{
    QMap<QString, QStringList> tables;
    QStringList names;
    {
        // The escape makes the underscore literal; as a wildcard it would also leave out a user's
        // table named sqlites1.
        const RowsStatement list = prepareRows(
            db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        while (stepRows(db, list.get()))
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list.get(), 0)));
    }
    for (const QString &name : names) {
        QStringList columns;
        const RowsStatement info = prepareRows(db, QStringLiteral("PRAGMA table_info(%1)").arg(quotedTableName(name)));
        while (stepRows(db, info.get()))
            columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 1))).toLower();
        tables.insert(name.toLower(), columns);
    }
    return tables;
}

bool hasRows(SqliteConnection &db, const QString &table)
{
    const RowsStatement any = prepareRows(db, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quotedTableName(table)));
    return stepRows(db, any.get());
}

bool sameValue(sqlite3_stmt *a, sqlite3_stmt *b, int column)
{
    // Storage classes must agree before the values count: an integer 1 and a real 1.0 are
    // different.
    const int type = sqlite3_column_type(a, column);
    if (type != sqlite3_column_type(b, column)) return false;
    switch (type) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return sqlite3_column_int64(a, column) == sqlite3_column_int64(b, column);
    case SQLITE_FLOAT: {
        const double x = sqlite3_column_double(a, column), y = sqlite3_column_double(b, column);
        // Bits are compared, not numbers, so 0.0 and -0.0 differ.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: {
        const void *x = sqlite3_column_blob(a, column);
        const void *y = sqlite3_column_blob(b, column);
        const int n = sqlite3_column_bytes(a, column);
        // The engine gives a null pointer for an empty blob, so memcmp is kept from a length of 0.
        return n == sqlite3_column_bytes(b, column) && (n == 0 || std::memcmp(x, y, size_t(n)) == 0);
    }
    }
}

} // namespace

LocalRowsCompared CompareLocalDatabaseRows(const QString &first, const QString &second)
{
    try {
        SqliteOpenOptions options;
        options.outsideFile = true;
        SqliteConnection a, b;
        options.fileName = first;
        a.open(options);
        options.fileName = second;
        b.open(options);
        const QMap<QString, QStringList> tablesA = tablesOf(a), tablesB = tablesOf(b);
        bool secondHoldsMore = false;
        // A table only the second has counts as more only when it holds a row.
        for (auto it = tablesB.cbegin(); it != tablesB.cend(); ++it)
            if (!tablesA.contains(it.key()) && hasRows(b, it.key())) secondHoldsMore = true;
        for (auto it = tablesA.cbegin(); it != tablesA.cend(); ++it) {
            const QString &table = it.key();
            // The column lists must match in order too, since values are compared by position.
            // Without rows in the first there is nothing to lose, and only the second's rows
            // matter.
            if (!tablesB.contains(table) || tablesB.value(table) != it.value()) {
                if (hasRows(a, table)) return LocalRowsCompared::FirstHasOthers;
                secondHoldsMore = secondHoldsMore || (tablesB.contains(table) && hasRows(b, table));
                continue;
            }
            // Rows in the order of their ids, each row of the first looked for in the second.
            const QString sql = QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(quotedTableName(table));
            const RowsStatement rowsA = prepareRows(a, sql), rowsB = prepareRows(b, sql);
            const int columns = sqlite3_column_count(rowsA.get());
            bool moreB = stepRows(b, rowsB.get());
            // With ids 1, 3 against 1, 2, 3, 4, the 2 is passed over and the 4 is left at the end,
            // so the second holds more. With 1, 3 against 1, 4, the 3 meets the 4 and the first
            // has others.
            while (stepRows(a, rowsA.get())) {
                const qint64 id = sqlite3_column_int64(rowsA.get(), 0);
                while (moreB && sqlite3_column_int64(rowsB.get(), 0) < id) {
                    secondHoldsMore = true;
                    moreB = stepRows(b, rowsB.get());
                }
                if (!moreB || sqlite3_column_int64(rowsB.get(), 0) != id) return LocalRowsCompared::FirstHasOthers;
                // Column 0 is the rowid, already matched.
                for (int c = 1; c < columns; ++c)
                    if (!sameValue(rowsA.get(), rowsB.get(), c)) return LocalRowsCompared::FirstHasOthers;
                moreB = stepRows(b, rowsB.get());
            }
            secondHoldsMore = secondHoldsMore || moreB;
        }
        return secondHoldsMore ? LocalRowsCompared::FirstWithinSecond : LocalRowsCompared::Same;
    } catch (const ESqliteError &) {
        return LocalRowsCompared::Unknown;
    }
}
