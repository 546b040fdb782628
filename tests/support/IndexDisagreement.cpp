/*
 * Makes an index disagree with its table by editing the index's stored definition, not its b-tree.
 * The matching rows are set aside and deleted, the definition is narrowed to exclude them, they
 * are inserted again, and the full definition is put back. Each stage uses its own connection,
 * since the changed definition takes effect only when the schema is loaded anew.
 */
#include "IndexDisagreement.h"

#include "SqliteConnection.h"

#include <gtest/gtest.h>

namespace {

QString literal(const QString &text) { return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\''; }
QString name(const QString &text) { return u'"' + QString(text).replace(u'"', QLatin1String("\"\"")) + u'"'; }

// The schema is read again only by a new connection.
void setIndexSql(const QString &file, const QString &index, const QString &sql)
{
    SqliteConnection db;
    db.open({file});
    db.executeNative(QStringLiteral("PRAGMA writable_schema = ON"));
    db.executeNative(QStringLiteral("UPDATE sqlite_schema SET sql = %1 WHERE type = 'index' AND name = %2")
                         .arg(literal(sql), literal(index)));
}

} // namespace

void HideRowsFromIndex(const QString &file, const QString &table, const QString &index, const QString &column,
                       const QString &value)
{
    QString original;
    const QString saved = QStringLiteral("HiddenRows");
    {
        SqliteConnection db;
        db.open({file});
        // The index must come from a CREATE INDEX without a WHERE clause: an automatic index
        // stores no SQL, and a second condition is appended to this text below.
        SqliteCursor cur = db.queryNative(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'index' AND name = %1")
                                              .arg(literal(index)));
        ASSERT_TRUE(cur.next()) << index.toStdString();
        original = cur.value(0).toString();
        const QString where = QStringLiteral("%1 = %2").arg(name(column), literal(value));
        // The copy keeps the column values but no implicit rowid, so such rows may return under
        // other rowids.
        db.executeNative(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2 WHERE %3").arg(saved, name(table), where));
        db.executeNative(QStringLiteral("DELETE FROM %1 WHERE %2").arg(name(table), where));
    }
    // While the index leaves the rows out, they go back into the table.
    setIndexSql(file, index, original + QStringLiteral(" WHERE %1 <> %2").arg(name(column), literal(value)));
    {
        SqliteConnection db;
        db.open({file});
        db.executeNative(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(name(table), saved));
        db.executeNative(QStringLiteral("DROP TABLE %1").arg(saved));
    }
    // Only the text changes here, no entry is added: the index claims to cover the whole table yet
    // lacks these rows.
    setIndexSql(file, index, original);
}
