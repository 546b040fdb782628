#pragma once
// The rows of one query, read into memory in one pass, and writable as ADO
// recordsets were: a posted edit, append or delete becomes an UPDATE, INSERT
// or DELETE on the query's base table (the table of its first column that
// comes from a table), by key. Only that table's columns are written;
// columns of joined tables and expressions stay in memory. After an insert
// the generated key is put into the key field.
//
// An UPDATE or DELETE that finds no row (deleted meanwhile by someone else)
// raises and leaves the dataset as it was before the post or delete.

#include "Connection.h"
#include "MemTable.h"

#include <memory>

class QueryDataSet : public MemTable {
public:
    QueryDataSet();
    ~QueryDataSet() override;

    Connection *GetConnection() const { return m_connection; }
    void SetConnection(Connection *connection) { m_connection = connection; }
    const QString &CommandText() const { return m_commandText; }
    void SetCommandText(const QString &sql);

    // The table edits are written to; empty before the first write and for
    // queries without one.
    const QString &BaseTable() const { return m_baseTable; }

    static constexpr const char *RowNotFoundForUpdate =
        "Row cannot be located for updating. Some values may have been changed since it was last read.";
    static constexpr const char *RowNotFoundForDelete =
        "Row cannot be located for deletion. It was changed or deleted since it was last read.";

protected:
    // The connection statements run on; raises when there is none or it is closed.
    virtual Connection &ActiveConnection();
    // The field type a result column gets.
    virtual TFieldType FieldTypeOfColumn(const ResultColumn &column) const;

    void InternalPrepareOpen() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefresh() override;
    void WriteRecord(const Variant *oldValues, std::vector<Variant> &newValues) override;
    void WriteDelete(const Variant *values) override;

private:
    struct WriteColumn {
        int dataColumn;
        QString name; // in the base table
        TFieldType type;
    };
    void mapColumns();
    void load();
    void resolveWriteTarget();
    QString whereKey(const Variant *values, std::vector<DbParam> &params) const;

    Connection *m_connection = nullptr;
    QString m_commandText;
    std::unique_ptr<RowCursor> m_cursor;
    std::vector<QString> m_columnNames;   // unique names of the cursor's columns
    std::vector<ResultColumn> m_columns;  // what the cursor said about them
    std::vector<std::pair<int, int>> m_map; // data column, cursor column
    std::vector<PackedRead> m_reads;      // the same, as the load reads them
    int m_lastLoadCount = 0;

    bool m_resolved = false;
    QString m_baseTable;
    std::vector<WriteColumn> m_writeColumns;
    std::vector<int> m_keyColumns; // indexes into m_writeColumns
    bool m_generatedKey = false;
};
