/*
 * Opening takes two steps: InternalPrepareOpen runs the query and declares a field for each
 * column, then InternalOpen matches the fields with the cursor's columns and reads the rows into
 * memory. The cursor is dropped once the rows are read. The first write after opening works out
 * the base table, its columns and its key from the column descriptions kept in the first step, and
 * later writes reuse them. WriteRecord and WriteDelete build statements with parameters from that,
 * taking the values by data column number.
 */
#include "QueryDataSet.h"

#include "Field.h"
#include "ScopeGuard.h"

namespace {

// Quoting lets names with blanks or reserved words through; a quote inside is doubled, so a"b
// becomes "a""b".
QString quotedName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + n + u'"';
}

// Two nulls are equal, and a null differs from every value. Values of different types count as
// changed even if the numbers agree, so such a column is written rather than skipped.
bool sameValue(const Variant &a, const Variant &b)
{
    if (a.isClear() || b.isClear()) return a.isClear() == b.isClear();
    return a.type() == b.type() && a == b;
}

} // namespace

QueryDataSet::QueryDataSet() = default;
QueryDataSet::~QueryDataSet() = default;

void QueryDataSet::SetCommandText(const QString &sql)
{
    // The fields, the maps and the write target belong to the text that was opened, and a refresh
    // runs the text again, so it may change only while the dataset is closed.
    CheckInactive();
    m_commandText = sql;
}

Connection &QueryDataSet::ActiveConnection()
{
    // Error has to leave the method by raising, since the pointer is used right below.
    if (!m_connection) Error(QStringLiteral("Missing Connection or ConnectionString"));
    if (!m_connection->connected()) Error(QStringLiteral("The connection is closed"));
    return *m_connection;
}

TFieldType QueryDataSet::FieldTypeOfColumn(const ResultColumn &column) const { return column.type; }

void QueryDataSet::InternalPrepareOpen()
{
    if (m_commandText.trimmed().isEmpty()) Error(QStringLiteral("CommandText does not return a result set"));
    m_cursor = ActiveConnection().query(m_commandText);
    // The write target belonged to the previous query. With the flag off, the next write works it
    // out again and clears m_writeColumns and m_keyColumns itself.
    m_resolved = false;
    m_baseTable.clear();
    m_columns.clear();
    m_columnNames.clear();
    FieldDefs &defs = GetFieldDefs();
    defs.clear();
    // Jet names a repeated column "Table.Column"; the first of a name keeps it.
    for (int i = 0; i < m_cursor->columnCount(); ++i) {
        const ResultColumn &c = m_cursor->column(i);
        QString name = c.name;
        if (defs.indexOf(name) >= 0 && !c.baseTable.isEmpty()) name = c.baseTable + u'.' + c.baseColumn;
        // Reached by repeated expressions, which have no table, and when Table.Column is taken
        // too. The number goes after the plain name: Total_1, then Total_2.
        for (int n = 1; defs.indexOf(name) >= 0; ++n) name = c.name + u'_' + QString::number(n);
        defs.add(name, FieldTypeOfColumn(c), c.size);
        // Both lists grow together, so one index stands for the same cursor column in each;
        // mapColumns and resolveWriteTarget rely on it.
        m_columns.push_back(c);
        m_columnNames.push_back(name);
    }
}

// Pairs data columns with cursor columns by name, ignoring case. A data column the query does not
// have gets no entry, so load does not fill it and no statement writes it.
void QueryDataSet::mapColumns()
{
    m_map.clear();
    m_reads.clear();
    for (int d = 0; d < DataColumnCount(); ++d) {
        const Field *f = DataColumnField(d);
        for (size_t c = 0; c < m_columnNames.size(); ++c) {
            if (m_columnNames[c].compare(f->FieldName(), Qt::CaseInsensitive) != 0) continue;
            m_map.emplace_back(d, static_cast<int>(c));
            m_reads.emplace_back(static_cast<int>(c), d, f->DataType());
            break;
        }
    }
}

void QueryDataSet::load()
{
    // A query tells its row count only by reading them: a reload expects what the last load read.
    StartLoad(m_lastLoadCount);
    while (m_cursor->next()) {
        PackedRecord rec = AppendPackedRecord();
        m_cursor->readRow(m_reads, rec);
    }
    // The rows are in memory by now, so the statement is released before the load is finished.
    m_cursor.reset();
    FinishLoad();
    m_lastLoadCount = StoredRecordCount();
}

void QueryDataSet::InternalOpen()
{
    MemTable::InternalOpen();
    // From here on a failure while mapping or loading drops the cursor and closes the table again,
    // so no half-loaded dataset stays open.
    const auto close = OnScopeFailure([this] {
        m_cursor.reset();
        MemTable::InternalClose();
    });
    // The server hands out these values, so users may not edit them; WriteRecord fills in the new
    // one after an insert.
    for (int d = 0; d < DataColumnCount(); ++d)
        if (DataColumnField(d)->DataType() == ftAutoInc) DataColumnField(d)->SetReadOnly(true);
    mapColumns();
    load();
}

void QueryDataSet::InternalClose()
{
    // After a complete load the cursor is already gone; this covers a close before that.
    m_cursor.reset();
    MemTable::InternalClose();
}

void QueryDataSet::InternalRefresh()
{
    // The query runs before the old rows are cleared, so a failing statement leaves them in place.
    // The maps are not rebuilt: the query must return the same columns in the same order as at
    // opening.
    std::unique_ptr<RowCursor> cursor = ActiveConnection().query(m_commandText);
    ClearRecords();
    m_cursor = std::move(cursor);
    load();
}

void QueryDataSet::resolveWriteTarget()
{
    if (m_resolved) return;
    m_writeColumns.clear();
    m_keyColumns.clear();
    m_generatedKey = false;
    m_baseTable.clear();
    for (const ResultColumn &c : m_columns)
        if (!c.baseTable.isEmpty() && !c.baseColumn.isEmpty()) {
            m_baseTable = c.baseTable;
            break;
        }
    if (!m_baseTable.isEmpty()) {
        for (const auto &[d, c] : m_map) {
            const ResultColumn &rc = m_columns[static_cast<size_t>(c)];
            if (rc.baseTable.compare(m_baseTable, Qt::CaseInsensitive) != 0 || rc.baseColumn.isEmpty()) continue;
            // A column selected twice is listed once, because an UPDATE or INSERT may name a
            // column only once.
            bool seen = false;
            for (const WriteColumn &w : m_writeColumns) seen = seen || w.name.compare(rc.baseColumn, Qt::CaseInsensitive) == 0;
            if (!seen) m_writeColumns.push_back({d, rc.baseColumn, DataColumnField(d)->DataType()});
        }
        // The table's key when the query has all of it, else "Id".
        const QList<ColumnEntry> tableColumns = ActiveConnection().columns(m_baseTable);
        auto indexOf = [this](const QString &name) {
            for (size_t i = 0; i < m_writeColumns.size(); ++i)
                if (m_writeColumns[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
            return -1;
        };
        for (const ColumnEntry &tc : tableColumns) {
            if (!tc.primaryKey) continue;
            const int i = indexOf(tc.name);
            // Part of a key could match several rows. With a key of OrderId and Line and only
            // OrderId in the query, the part found so far is dropped.
            if (i < 0) {
                m_keyColumns.clear();
                break;
            }
            m_keyColumns.push_back(i);
            m_generatedKey = tc.autoIncrement;
        }
        if (m_keyColumns.empty()) {
            const int id = indexOf(QStringLiteral("Id"));
            if (id >= 0) m_keyColumns.push_back(id);
        }
        // Only one generated value can be read back, so it needs exactly one key column to go to;
        // WriteRecord takes the front of m_keyColumns on that ground.
        if (m_keyColumns.size() != 1) m_generatedKey = false;
    }
    // Set last, so that an error while reading the table's columns lets the next write try again.
    m_resolved = true;
}

// Builds the condition and appends its values to params in the order of the question marks.
// Parameters go by position, so a caller with a SET list must have added its values first. Nulls
// need IS NULL, because "= NULL" matches no row.
QString QueryDataSet::whereKey(const Variant *values, std::vector<DbParam> &params) const
{
    QStringList terms;
    auto term = [&](const WriteColumn &w) {
        const Variant &v = values[w.dataColumn];
        if (v.isClear()) {
            terms << quotedName(w.name) + QStringLiteral(" IS NULL");
        } else {
            terms << quotedName(w.name) + QStringLiteral(" = ?");
            params.push_back({v, w.type});
        }
    };
    if (!m_keyColumns.empty()) {
        for (int k : m_keyColumns) term(m_writeColumns[static_cast<size_t>(k)]);
    } else {
        // No key: the row is the one with all these values (texts of unlimited length cannot be compared on every engine).
        for (const WriteColumn &w : m_writeColumns)
            if (!IsMemoFieldType(w.type) && !IsBinaryFieldType(w.type)) term(w);
    }
    return terms.join(QLatin1String(" AND "));
}

void QueryDataSet::WriteRecord(const Variant *oldValues, std::vector<Variant> &newValues)
{
    resolveWriteTarget();
    Connection &conn = ActiveConnection();
    std::vector<DbParam> params;
    // A null oldValues marks an insert; otherwise it holds the row as it was before the edit.
    if (!oldValues) {
        if (m_baseTable.isEmpty()) Error(QStringLiteral("The query has no table to insert into"));
        QStringList names, marks;
        for (const WriteColumn &w : m_writeColumns) {
            const Variant &v = newValues[static_cast<size_t>(w.dataColumn)];
            if (v.isClear()) continue; // the column's default applies, as for a field never set
            names << quotedName(w.name);
            marks << QStringLiteral("?");
            params.push_back({v, w.type});
        }
        // An INSERT with an empty column list is not valid SQL, so a row with no values set takes
        // this form.
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName(m_baseTable))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(quotedName(m_baseTable), names.join(QLatin1String(", ")),
                                           marks.join(QLatin1String(", ")));
        conn.executeWithParams(sql, params);
        if (m_generatedKey) {
            const WriteColumn &key = m_writeColumns[static_cast<size_t>(m_keyColumns.front())];
            Variant &v = newValues[static_cast<size_t>(key.dataColumn)];
            // Must follow the INSERT directly, before another statement on the connection creates
            // a new identity. A key the user supplied is kept.
            if (v.isClear()) v = DataColumnField(key.dataColumn)->Coerce(conn.lastInsertId());
        }
        return;
    }
    QStringList sets;
    for (const WriteColumn &w : m_writeColumns) {
        const Variant &v = newValues[static_cast<size_t>(w.dataColumn)];
        // Only changed columns are sent, so a change someone else made meanwhile to another column
        // of the row is not overwritten.
        if (sameValue(oldValues[w.dataColumn], v)) continue;
        sets << quotedName(w.name) + QStringLiteral(" = ?");
        params.push_back({v, w.type});
    }
    // A query without a base table ends here too: its edits stay in memory, while inserts and
    // deletes raise.
    if (sets.isEmpty()) return; // nothing of the base table changed
    // The old values find the row even when the key itself was edited. With Name changed to x in
    // row 5, the parameters are x, then 5.
    const QString where = whereKey(oldValues, params);
    // One arg call fills all places at once, so a "%1" inside a column name is not taken for a
    // placeholder.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(quotedName(m_baseTable), sets.join(QLatin1String(", ")), where);
    if (conn.executeWithParams(sql, params) == 0) Error(QString::fromLatin1(RowNotFoundForUpdate));
}

void QueryDataSet::WriteDelete(const Variant *values)
{
    resolveWriteTarget();
    if (m_baseTable.isEmpty()) Error(QStringLiteral("The query has no table to delete from"));
    Connection &conn = ActiveConnection();
    std::vector<DbParam> params;
    // The values are those of the stored row, so with a key only the key columns decide which row
    // goes.
    const QString where = whereKey(values, params);
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(quotedName(m_baseTable), where);
    if (conn.executeWithParams(sql, params) == 0) Error(QString::fromLatin1(RowNotFoundForDelete));
}
