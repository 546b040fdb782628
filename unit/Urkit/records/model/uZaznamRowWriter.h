#pragma once
// How a record's row is written into its table on one connection without a
// dataset in between: the columns of the class's select list as the
// database reports them (the types and sizes a query of that list would
// give its fields), the table they belong to and its key. Worked out once
// per connection and structure (one query that reads no row), then every
// save of the class binds its values straight into the INSERT or UPDATE,
// whose prepared statement the connection keeps.
//
// The rules are those of a writable query of the same list: only the base
// table's columns are written, an INSERT leaves out Null values (the
// column's default applies), the key is the table's primary key when the
// list has all of it, else "Id", and a generated key is read back.

#include "Variant.h"
#include "uClassMX.h"

#include <QString>
#include <memory>
#include <vector>

class TAdoConnectionMX;

class TZaznamRowWriter {
public:
    struct Column {
        QString name;       // as the query names it
        QString baseColumn; // in the base table; empty when not written
        TFieldType type = ftUnknown;
        int size = 0;
    };

    // The writer of `selectList` ("id, Cislo, ...") of `table` on `db`.
    static std::shared_ptr<const TZaznamRowWriter> For(TAdoConnectionMX *db, const QString &table,
                                                       const QString &selectList);

    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    const Column &GetColumn(int i) const { return m_columns[static_cast<size_t>(i)]; }
    // The first column of that name (any case), -1 when none.
    int ColumnOf(const QString &name) const;
    // Whether rows can be written: a base table with a single key column.
    bool CanWrite() const { return !m_table.isEmpty() && m_key >= 0; }
    int KeyColumn() const { return m_key; }

    // Inserts the row of `values` (one per column); returns the key the
    // database generated, or the key value written, as an integer (0 when
    // neither is known).
    int Insert(TAdoConnectionMX *db, std::vector<Variant> &values) const;
    // Writes the columns of `changes` (column, value) into the row of `key`;
    // returns the rows written (0 when the row is gone).
    qint64 Update(TAdoConnectionMX *db, const std::vector<std::pair<int, Variant>> &changes, const Variant &key) const;

private:
    std::vector<Column> m_columns;
    QString m_table;
    int m_key = -1;
    bool m_generatedKey = false;
    // The INSERT of the columns written last.
    mutable std::vector<bool> m_insertColumns;
    mutable QString m_insertSql;
};
