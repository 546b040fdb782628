#include "DamagedDatabase.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

using DbHandle = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;
using StmtHandle = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// Read-only: looking never changes the file.
DbHandle openReadOnly(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    return DbHandle(db, &sqlite3_close_v2);
}

StmtHandle prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
    return StmtHandle(stmt, &sqlite3_finalize);
}

int pageSize(sqlite3 *db)
{
    const StmtHandle st = prepare(db, QStringLiteral("PRAGMA page_size"));
    return st && sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int(st.get(), 0) : 0;
}

} // namespace

QList<int> DatabasePages(const QString &file, const QString &name, const QString &kind)
{
    const DbHandle db = openReadOnly(file);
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

void DamagePage(const QString &file, int page)
{
    int size = 0;
    {
        const DbHandle db = openReadOnly(file);
        size = pageSize(db.get());
    }
    ASSERT_GT(size, 0) << file.toStdString();
    ASSERT_GT(page, 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << file.toStdString();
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
    const StmtHandle st =
        prepare(db.get(), QStringLiteral("SELECT * FROM \"%1\" WHERE rowid = ?1").arg(QString(table).replace(u'"', QLatin1String("\"\""))));
    if (!st) return rows;
    for (qint64 id = 1; id <= maxRowid; ++id) {
        sqlite3_reset(st.get());
        sqlite3_bind_int64(st.get(), 1, id);
        if (sqlite3_step(st.get()) != SQLITE_ROW) continue;
        QStringList values;
        for (int i = 0; i < sqlite3_column_count(st.get()); ++i)
            values << QString::number(sqlite3_column_type(st.get(), i)) + u':' +
                          QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), i)));
        rows.insert(id, values.join(u'|'));
    }
    return rows;
}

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
