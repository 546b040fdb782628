/*
 * Finds out on which pages of an SQLite file each row is stored, overwrites pages, and compares
 * the rows of a copy with those that the damage should have spared. The layout comes from SQLite's
 * dbstat table, and rows are compared as text made by storedRowText. StoredRows and TableRows have
 * to read the file while it is intact; RowsOnIntactPages then leaves out rows on damaged or
 * cut-off pages, and RowsNotKeptOrAltered checks a copy against the result. Each function opens
 * and closes its own connection.
 */
#include "DamagedDatabase.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <sqlite3.h>

namespace {

using DbHandle = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;
using StmtHandle = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// Read-only: looking never changes the file.
DbHandle openReadOnly(const QString &file)
{
    // When opening fails, SQLite usually still returns a handle that carries the error and must be
    // closed. The failure then shows up at the first prepare().
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    return DbHandle(db, &sqlite3_close_v2);
}

// An SQL error fails the running test but does not stop it: the handle returned is null, and
// callers have to test it before stepping.
StmtHandle prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
    return StmtHandle(stmt, &sqlite3_finalize);
}

// Quotes inside a name are doubled, so a"b becomes "a""b".
QString storedTableName(const QString &table) { return u'"' + QString(table).replace(u'"', QLatin1String("\"\"")) + u'"'; }

// The values of the current row from column `from` on, as the yardsticks compare them.
QString storedRowText(sqlite3_stmt *st, int from)
{
    QStringList values;
    // The type code in front keeps apart values with the same text: the integer 5 gives 1:5, the
    // text 5 gives 3:5, and NULL gives 5: with nothing after it.
    for (int i = from; i < sqlite3_column_count(st); ++i)
        values << QString::number(sqlite3_column_type(st, i)) + u':' +
                      QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
    return values.join(u'|');
}

int pageSize(sqlite3 *db)
{
    const StmtHandle st = prepare(db, QStringLiteral("PRAGMA page_size"));
    // 0 means that the size could not be read; DamagePage refuses to go on with it.
    return st && sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int(st.get(), 0) : 0;
}

} // namespace

QList<int> DatabasePages(const QString &file, const QString &name, const QString &kind)
{
    const DbHandle db = openReadOnly(file);
    // dbstat exists only in an SQLite built with it; elsewhere prepare() reports a failure and the
    // list is empty. Sorting by path puts the pages in the order of the tree, not of their
    // numbers.
    QString sql = QStringLiteral("SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype <> 'overflow'");
    if (!kind.isEmpty()) sql += QStringLiteral(" AND pagetype = ?2");
    const StmtHandle st = prepare(db.get(), sql + QStringLiteral(" ORDER BY path"));
    QList<int> pages;
    if (!st) return pages;
    const QByteArray n = name.toUtf8(), k = kind.toUtf8();
    sqlite3_bind_text(st.get(), 1, n.constData(), -1, SQLITE_TRANSIENT);
    if (!kind.isEmpty()) sqlite3_bind_text(st.get(), 2, k.constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st.get()) == SQLITE_ROW) pages << sqlite3_column_int(st.get(), 0);
    return pages;
}

// The ASSERT macros leave only this function, so a caller that depends on the damage has to check
// for a fatal failure itself.
void DamagePage(const QString &file, int page)
{
    int size = 0;
    {
        // The block closes the connection before the file is written to behind SQLite's back.
        const DbHandle db = openReadOnly(file);
        size = pageSize(db.get());
    }
    ASSERT_GT(size, 0) << file.toStdString();
    ASSERT_GT(page, 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << file.toStdString();
    // Pages count from 1. With 4096-byte pages, page 3 covers bytes 8192 to 12287, so the file
    // needs at least 12288 bytes and the write starts at (3 - 1) * 4096.
    ASSERT_LE(qint64(page) * size, f.size()) << "page " << page << " lies past the end of the file";
    ASSERT_TRUE(f.seek(qint64(page - 1) * size));
    ASSERT_EQ(f.write(QByteArray(size, char(0xA5))), size);
}

QMap<qint64, QString> RowsReadableOneByOne(const QString &file, const QString &table, qint64 maxRowid)
{
    QMap<qint64, QString> rows;
    const DbHandle db = openReadOnly(file);
    // A file shorter than its schema says is read as far as it goes.
    sqlite3_exec(db.get(), "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    // Each rowid is looked up by its own descent through the tree, so a damaged page costs only
    // the rows reached through it, where a scan of the whole table would end at the first error.
    const StmtHandle st =
        prepare(db.get(), QStringLiteral("SELECT * FROM \"%1\" WHERE rowid = ?1").arg(QString(table).replace(u'"', QLatin1String("\"\""))));
    if (!st) return rows;
    for (qint64 id = 1; id <= maxRowid; ++id) {
        // Also clears the error of the previous step, so that the next rowid gets a fresh try.
        sqlite3_reset(st.get());
        sqlite3_bind_int64(st.get(), 1, id);
        // A rowid that does not exist and one that cannot be read are skipped alike; only a
        // comparison with the original rows tells them apart.
        if (sqlite3_step(st.get()) != SQLITE_ROW) continue;
        rows.insert(id, storedRowText(st.get(), 0));
    }
    return rows;
}

// An empty text means that both maps are equal. For expected rows 1, 2, 3 and actual rows 1, 2
// (other text), 4 it reads: 1 rows missing (the first 3), 1 changed (the first 2), 1 not expected
// (the first 4). The maps are sorted, so the first is the lowest rowid.
QString RowsMissing(const QMap<qint64, QString> &expected, const QMap<qint64, QString> &actual)
{
    QList<qint64> missing, changed, extra;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!actual.contains(it.key())) missing << it.key();
        else if (actual.value(it.key()) != it.value()) changed << it.key();
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it)
        if (!expected.contains(it.key())) extra << it.key();
    if (missing.isEmpty() && changed.isEmpty() && extra.isEmpty()) return {};
    auto first = [](const QList<qint64> &ids) { return ids.isEmpty() ? QString() : QStringLiteral(" (the first %1)").arg(ids[0]); };
    return QStringLiteral("%1 rows missing%2, %3 changed%4, %5 not expected%6")
        .arg(missing.size()).arg(first(missing)).arg(changed.size()).arg(first(changed)).arg(extra.size()).arg(first(extra));
}

QMap<qint64, QString> TableRows(const QString &file, const QString &table)
{
    QMap<qint64, QString> rows;
    const DbHandle db = openReadOnly(file);
    // Column 0 is the key and the text starts at column 1, which makes it equal to the text
    // RowsReadableOneByOne builds from the same row. The loop ends at the first error, so a
    // damaged table gives only the rows before it.
    const StmtHandle st = prepare(db.get(), QStringLiteral("SELECT rowid, * FROM %1").arg(storedTableName(table)));
    while (st && sqlite3_step(st.get()) == SQLITE_ROW) rows.insert(sqlite3_column_int64(st.get(), 0), storedRowText(st.get(), 1));
    return rows;
}

// Pairs two lists in the same order: the table's cells, leaf by leaf, and its rowids in ascending
// order. That holds only for an undamaged table with rowids.
QList<StoredRow> StoredRows(const QString &file, const QString &table)
{
    const DbHandle db = openReadOnly(file);
    // Leaves in key order with their cell counts; an overflow page's path is
    // its leaf's path, the cell's index (hex) and "+" its place in the chain.
    const StmtHandle pages = prepare(db.get(), QStringLiteral("SELECT pageno, pagetype, path, ncell FROM dbstat "
                                                              "WHERE name = ?1 ORDER BY path"));
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(pages.get(), 1, name.constData(), -1, SQLITE_TRANSIENT);
    struct Leaf {
        int page, cells;
    };
    QList<Leaf> leaves;
    QHash<QString, int> leafOfPath;
    QHash<QPair<int, int>, QList<int>> overflow; // (leaf index, cell) -> pages
    while (pages && sqlite3_step(pages.get()) == SQLITE_ROW) {
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(pages.get(), 1)));
        const QString path = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(pages.get(), 2)));
        if (type == u"leaf") {
            leafOfPath.insert(path, int(leaves.size()));
            leaves.append({sqlite3_column_int(pages.get(), 0), sqlite3_column_int(pages.get(), 3)});
        } else if (type == u"overflow") {
            const qsizetype plus = path.indexOf(u'+');
            // For the path /01a/003+000000 the plus is at 8, so the leaf's path is the first 5
            // characters, /01a/, and the cell is hex 003. The leaf's own path is a prefix of this
            // one and sorts before it, so leafOfPath already knows it.
            const QString leafPath = path.left(plus - 3);
            const int cell = path.mid(plus - 3, 3).toInt(nullptr, 16);
            overflow[{leafOfPath.value(leafPath, -1), cell}].append(sqlite3_column_int(pages.get(), 0));
        }
    }
    QList<StoredRow> rows;
    const StmtHandle ids = prepare(db.get(), QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(storedTableName(table)));
    // With leaves of 3 and 2 cells, rows 1 to 3 fall on leaf 0; at the fourth, cell is 3, so the
    // walk moves to leaf 1, cell 0. Leaves without cells are passed over.
    qsizetype leaf = 0;
    int cell = 0;
    while (ids && sqlite3_step(ids.get()) == SQLITE_ROW) {
        while (leaf < leaves.size() && cell >= leaves[leaf].cells) ++leaf, cell = 0;
        if (leaf >= leaves.size()) {
            ADD_FAILURE() << "more rows than cells in " << table.toStdString();
            break;
        }
        rows.append({sqlite3_column_int64(ids.get(), 0), leaves[leaf].page, overflow.value({int(leaf), cell})});
        ++cell;
    }
    return rows;
}

// originalFile must be the file before the damage, as layout, rows and page size are all read from
// it. The other overload takes them ready-made, which saves reading them again for each set of
// damaged pages.
QMap<qint64, QString> RowsOnIntactPages(const QString &originalFile, const QString &table, const QList<int> &damaged,
                                        qint64 keptBytes)
{
    return RowsOnIntactPages(StoredRows(originalFile, table), TableRows(originalFile, table), DatabasePageSize(originalFile),
                             damaged, keptBytes);
}

QMap<qint64, QString> RowsOnIntactPages(const QList<StoredRow> &stored, const QMap<qint64, QString> &original,
                                        int pageSize, const QList<int> &damaged, qint64 keptBytes)
{
    const QSet<int> bad(damaged.begin(), damaged.end());
    // A negative keptBytes means that the file was not cut. With 4096-byte pages and 10000 bytes
    // kept, page 2 ends at 8192 and survives, while page 3 would need 12288 and is lost.
    const auto intact = [&](int page) { return !bad.contains(page) && (keptBytes < 0 || qint64(page) * pageSize <= keptBytes); };
    QMap<qint64, QString> rows;
    // Only the leaf and the overflow pages decide. A row counts as intact even when a page higher
    // up in the tree is damaged, because its content is still in the file.
    for (const StoredRow &r : stored)
        if (intact(r.leaf) && std::all_of(r.overflow.begin(), r.overflow.end(), intact)) rows.insert(r.rowid, original.value(r.rowid));
    return rows;
}

QString RowsNotKeptOrAltered(const QMap<qint64, QString> &intact, const QMap<qint64, QString> &original,
                             const QMap<qint64, QString> &copy)
{
    QList<qint64> missing, altered;
    for (auto it = intact.cbegin(); it != intact.cend(); ++it)
        if (!copy.contains(it.key())) missing << it.key();
    // Compared with all original rows, not just the intact ones, so a copy may hold more than was
    // demanded as long as the text is right. An invented rowid finds an empty original text, which
    // no stored row has, and counts as altered.
    for (auto it = copy.cbegin(); it != copy.cend(); ++it)
        if (original.value(it.key()) != it.value()) altered << it.key();
    if (missing.isEmpty() && altered.isEmpty()) return {};
    auto first = [](const QList<qint64> &ids) { return ids.isEmpty() ? QString() : QStringLiteral(" (the first %1)").arg(ids[0]); };
    return QStringLiteral("%1 rows of intact pages missing%2, %3 rows invented or altered%4")
        .arg(missing.size()).arg(first(missing)).arg(altered.size()).arg(first(altered));
}

int DatabasePageSize(const QString &file)
{
    const DbHandle db = openReadOnly(file);
    return pageSize(db.get());
}

QList<DatabasePageUse> DatabasePageUses(const QString &file)
{
    const DbHandle db = openReadOnly(file);
    qint64 pages = 0;
    {
        const StmtHandle count = prepare(db.get(), QStringLiteral("PRAGMA page_count"));
        if (count && sqlite3_step(count.get()) == SQLITE_ROW) pages = sqlite3_column_int64(count.get(), 0);
    }
    // One entry more than there are pages, so that a page's number is its index; entry 0 stays
    // unused. A page that dbstat does not list keeps a default entry.
    QList<DatabasePageUse> uses(pages + 1);
    // The schema table has no entry in itself; the left join keeps its pages, and the NULL in the
    // last column reads as 0, not an index.
    const StmtHandle st = prepare(db.get(), QStringLiteral("SELECT d.pageno, d.name, d.pagetype, d.path, s.type = 'index' "
                                                           "FROM dbstat d LEFT JOIN sqlite_schema s ON s.name = d.name"));
    const auto text = [&st](int column) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), column)));
    };
    while (st && sqlite3_step(st.get()) == SQLITE_ROW) {
        const qint64 page = sqlite3_column_int64(st.get(), 0);
        if (page < 1 || page > pages) continue;
        uses[page] = {text(1), text(2), text(3) == u"/", sqlite3_column_int(st.get(), 4) != 0};
    }
    return uses;
}

namespace {
// The schema's entries by rowid: (type, name), read from the values' text.
QMap<qint64, QStringList> schemaEntries(const QString &file)
{
    QMap<qint64, QStringList> entries;
    const QMap<qint64, QString> rows = TableRows(file, QStringLiteral("sqlite_schema"));
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        // A row's text begins like 3:table|3:Cis, and mid(2) cuts off the type code. Only the
        // first two values are used, so a bar in the SQL text further on does no harm.
        const QStringList values = it.value().split(u'|');
        entries.insert(it.key(), {values.value(0).mid(2), values.value(1).mid(2)});
    }
    return entries;
}
} // namespace

// Gives the page that holds the schema entry, not the root page of the table it describes. On
// failure it returns 0, which is no page number and which DamagePage rejects.
int SchemaPageOf(const QString &file, const QString &name)
{
    const QMap<qint64, QStringList> entries = schemaEntries(file);
    for (const StoredRow &r : StoredRows(file, QStringLiteral("sqlite_schema")))
        if (entries.value(r.rowid).value(1) == name) return r.leaf;
    ADD_FAILURE() << "no schema entry of " << name.toStdString();
    return 0;
}

qint64 SchemaRowidOf(const QString &file, const QString &name)
{
    const QMap<qint64, QStringList> entries = schemaEntries(file);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (it.value().value(1) == name) return it.key();
    ADD_FAILURE() << "no schema entry of " << name.toStdString();
    return 0;
}

// Lists the tables whose definitions would be lost with this page; indexes, views and triggers on
// it are left out.
QStringList TablesOnSchemaPage(const QString &file, int page)
{
    const QMap<qint64, QStringList> entries = schemaEntries(file);
    QStringList tables;
    for (const StoredRow &r : StoredRows(file, QStringLiteral("sqlite_schema")))
        if (r.leaf == page && entries.value(r.rowid).value(0) == u"table") tables << entries.value(r.rowid).value(1);
    return tables;
}
