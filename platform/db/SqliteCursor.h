#pragma once
// Forward-only reading of one prepared statement's rows.

#include "FieldTypes.h"

#include <QString>
#include <QVariant>
#include <vector>

class PackedRecord;
struct PackedRead;
struct sqlite3_stmt;

class SqliteCursor {
public:
    SqliteCursor(SqliteCursor &&other) noexcept;
    SqliteCursor &operator=(SqliteCursor &&other) noexcept;
    SqliteCursor(const SqliteCursor &) = delete;
    SqliteCursor &operator=(const SqliteCursor &) = delete;
    ~SqliteCursor();

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    QString columnName(int i) const { return m_columns[i].name; }
    QString declaredType(int i) const { return m_columns[i].declared; }
    TFieldType fieldType(int i) const { return m_columns[i].type; }
    // n of VARCHAR(n), else 0.
    int fieldSize(int i) const { return m_columns[i].size; }
    // Table and column a result column comes from; empty for expressions.
    QString baseTable(int i) const { return m_columns[i].table; }
    QString baseColumn(int i) const { return m_columns[i].origin; }

    // Binds a named parameter (":id") before the first next(); an invalid QVariant binds Null.
    void bind(const QString &name, const QVariant &value);
    // Moves to the next row; false after the last.
    bool next();
    // Null is an invalid QVariant; integers qint64, reals double (Currency
    // rounded to 4 decimals), texts QString, blobs QByteArray.
    QVariant value(int i) const;
    bool isNull(int i) const;
    // The value as a dataset field of type `as` holds it (FieldValueVarType),
    // when the stored value allows that without parsing; otherwise as stored.
    Variant valueAs(int i, TFieldType as) const;
    // The same value written into a memory table's packed record, without a Variant.
    void readAs(int i, TFieldType as, PackedRecord &record, int column) const;
    // A row's values at once (Connection.h: PackedRead).
    void readRowAs(const PackedRead *reads, size_t count, PackedRecord &record) const;

private:
    friend class SqliteConnection;
    SqliteCursor(sqlite3_stmt *stmt, QString sql);

    struct Column {
        QString name, declared, table, origin;
        TFieldType type = ftUnknown;
        int size = 0;
    };
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
    std::vector<Column> m_columns;
    bool m_done = false;
};
