/*
 * Builds and runs the INSERT and UPDATE statements of one table from a description of its select
 * list. For works out that description through an empty query: which columns belong to the base
 * table and which single column is the key. Insert and Update then address columns by their index
 * in it, so a caller maps field names with ColumnOf first. Both need CanWrite to be true, since
 * they index the columns with m_key.
 */
#include "uZaznamRowWriter.h"

#include "AdoDbMX.h"
#include "Field.h"
#include "Format.h"
#include "StrUtilsMX.h"

namespace {

// Quotes a name as an SQL identifier, doubling inner quotes: a"b becomes "a""b".
QString quotedName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + n + u'"';
}

} // namespace

std::shared_ptr<const TZaznamRowWriter> TZaznamRowWriter::For(TAdoConnectionMX *db, const QString &table,
                                                              const QString &selectList)
{
    // Table and list go in as they are, so both must already be valid SQL.
    const QString sql = Format("SELECT %s FROM %s WHERE Id = -1", {selectList, table});
    // The SQL is part of the key, so another list or table gets a writer of its own.
    const auto fact = db->StructureFact(QStringLiteral("TZaznamRowWriter\n") + sql, [db, &sql] {
        Connection &engine = db->Engine();
        auto w = std::make_shared<TZaznamRowWriter>();
        // The columns as a query of the list reports them; no row is read.
        std::vector<QString> tables; // the table each column comes from
        {
            const std::unique_ptr<RowCursor> cursor = engine.query(sql);
            for (int i = 0; i < cursor->columnCount(); ++i) {
                const ResultColumn &c = cursor->column(i);
                // A repeated name is "Table.Column", as a query dataset names it.
                QString name = c.name;
                // The current column is not in m_columns yet, so ColumnOf finds only earlier ones.
                if (w->ColumnOf(name) >= 0 && !c.baseTable.isEmpty()) name = c.baseTable + u'.' + c.baseColumn;
                // A second Id without a base table becomes Id_1, a third Id_2.
                for (int n = 1; w->ColumnOf(name) >= 0; ++n) name = c.name + u'_' + QString::number(n);
                // The first column with a known origin decides the base table; columns of other
                // tables stay readable by index but are not written.
                if (w->m_table.isEmpty() && !c.baseTable.isEmpty() && !c.baseColumn.isEmpty()) w->m_table = c.baseTable;
                w->m_columns.push_back({name, c.baseColumn, c.type == ftAutoInc ? ftInteger : c.type, c.size});
                tables.push_back(c.baseTable);
            }
        }
        // Only the base table's columns are written, each once.
        for (size_t i = 0; i < w->m_columns.size(); ++i) {
            Column &c = w->m_columns[i];
            bool seen = false;
            for (size_t j = 0; j < i; ++j)
                seen = seen || (!w->m_columns[j].baseColumn.isEmpty() &&
                                w->m_columns[j].baseColumn.compare(c.baseColumn, Qt::CaseInsensitive) == 0);
            // Columns cleared earlier no longer count as seen: in a.Id, b.Id, a.Id with base table
            // a, only the first keeps its baseColumn.
            if (w->m_table.isEmpty() || tables[i].compare(w->m_table, Qt::CaseInsensitive) != 0 || seen)
                c.baseColumn.clear();
        }
        // m_key is still -1 here, so CanWrite is false and the save goes through a dataset.
        if (w->m_table.isEmpty()) return std::shared_ptr<const void>(w);
        // The table's key when the list has all of it, else "Id".
        auto writtenColumn = [&w](const QString &name) {
            for (size_t i = 0; i < w->m_columns.size(); ++i)
                if (!w->m_columns[i].baseColumn.isEmpty() &&
                    w->m_columns[i].baseColumn.compare(name, Qt::CaseInsensitive) == 0)
                    return static_cast<int>(i);
            return -1;
        };
        std::vector<int> keys;
        bool generated = false;
        for (const ColumnEntry &tc : engine.columns(w->m_table)) {
            if (!tc.primaryKey) continue;
            const int i = writtenColumn(tc.name);
            // Part of a composite key could match several rows, so one missing part discards the
            // whole key.
            if (i < 0) {
                keys.clear();
                break;
            }
            keys.push_back(i);
            generated = tc.autoIncrement;
        }
        if (keys.empty()) {
            generated = false;
            if (const int id = writtenColumn(QStringLiteral("Id")); id >= 0) keys.push_back(id);
        }
        // With a key of two or more columns m_key stays -1 and the table counts as not writable.
        if (keys.size() == 1) {
            w->m_key = keys.front();
            w->m_generatedKey = generated;
        }
        return std::shared_ptr<const void>(w);
    });
    return std::static_pointer_cast<const TZaznamRowWriter>(fact);
}

int TZaznamRowWriter::ColumnOf(const QString &name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// `values` needs one entry per column, in column order; a generated key is put back into it.
int TZaznamRowWriter::Insert(TAdoConnectionMX *db, std::vector<Variant> &values) const
{
    Connection &engine = db->Engine();
    std::vector<DbParam> params;
    std::vector<bool> written(m_columns.size());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        const Variant &v = values[i];
        if (c.baseColumn.isEmpty() || v.isClear()) continue; // the column's default applies
        written[i] = true;
        // Parameters follow column order, the same order in which the marks are built below.
        params.push_back({v, c.type});
    }
    // Saves of a class mostly write the same columns: their text is kept.
    if (written != m_insertColumns || m_insertSql.isEmpty()) {
        QString names, marks;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (!written[i]) continue;
            if (!names.isEmpty()) {
                names += QLatin1String(", ");
                marks += QLatin1String(", ");
            }
            names += quotedName(m_columns[i].baseColumn);
            marks += u'?';
        }
        // With every value Null there is no column to name, hence DEFAULT VALUES.
        m_insertSql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName(m_table))
                                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quotedName(m_table), names, marks);
        m_insertColumns = std::move(written);
    }
    engine.executeWithParams(m_insertSql, params);
    Variant &key = values[static_cast<size_t>(m_key)];
    // A key the caller supplied is kept; the generated one is read before any other statement runs
    // on the connection.
    if (m_generatedKey && key.isClear())
        key = CoerceFieldValue(engine.lastInsertId(), m_columns[static_cast<size_t>(m_key)].type,
                               m_columns[static_cast<size_t>(m_key)].size, m_columns[static_cast<size_t>(m_key)].name);
    // The result comes from the column named Id even when the key is another one; on 0 the save
    // asks the connection for its last identity.
    const int id = ColumnOf(QStringLiteral("Id"));
    return id < 0 ? 0 : VarToIntDef(values[static_cast<size_t>(id)], 0);
}

// Unlike Insert, a Null here is written as NULL. At least one change must be to a written column,
// or the SET list would be empty; TZaznamSave checks this with ChangesTable.
qint64 TZaznamRowWriter::Update(TAdoConnectionMX *db, const std::vector<std::pair<int, Variant>> &changes,
                                const Variant &key) const
{
    QString sets;
    std::vector<DbParam> params;
    for (const auto &[column, value] : changes) {
        const Column &c = m_columns[static_cast<size_t>(column)];
        if (c.baseColumn.isEmpty()) continue;
        if (!params.empty()) sets += QLatin1String(", ");
        sets += quotedName(c.baseColumn) + QLatin1String(" = ?");
        params.push_back({value, c.type});
    }
    const Column &k = m_columns[static_cast<size_t>(m_key)];
    // The key is bound last because its mark stands after those of the SET list.
    params.push_back({key, k.type});
    return db->Engine().executeWithParams(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(quotedName(m_table), sets, quotedName(k.baseColumn)),
        params);
}
