/*
 * Copies cursor rows into packed records, reports connection errors and takes connection strings
 * apart. Rows are copied value by value, each passing through a Variant. Looking up a value,
 * recognising a server provider and removing passwords all rest on SplitConnectionString, so they
 * agree on where a quoted part ends.
 */
#include "Connection.h"

#include "PackedRecord.h"

EDbError::EDbError(QString message, int nativeError, bool connectionLost, QString sqlState)
    : EDatabaseError(std::move(message)), m_native(nativeError), m_lost(connectionLost), m_sqlState(std::move(sqlState))
{
}

void RowCursor::read(int i, TFieldType as, PackedRecord &record, int column) const
{
    record.setValue(column, value(i, as));
}

void RowCursor::readRow(const std::vector<PackedRead> &reads, PackedRecord &record) const
{
    for (const PackedRead &r : reads) read(r.cursorColumn, r.as, record, r.column);
}

int RowCursor::columnOf(const QString &name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

Connection::~Connection() = default;

void Connection::setConnectionString(const QString &connectionString)
{
    if (connected()) DatabaseError(QStringLiteral("Cannot change the connection string of an open connection"));
    m_connectionString = connectionString;
}

QStringList Connection::primaryKey(const QString &table)
{
    QStringList key;
    for (const ColumnEntry &c : columns(table))
        if (c.primaryKey) key << c.name;
    return key;
}

void Connection::fail(const EDbError &error)
{
    // Replaces the earlier error list before throwing, so a handler that catches the exception
    // finds just this error there.
    m_errors = {{error.nativeError(), error.message(), error.sqlState()}};
    throw error;
}

QList<ConnectionStringPart> SplitConnectionString(const QString &cs)
{
    QList<ConnectionStringPart> parts;
    qsizetype i = 0;
    const qsizetype n = cs.size();
    while (i < n) {
        const qsizetype semi = cs.indexOf(u';', i);
        const qsizetype eq = cs.indexOf(u'=', i);
        // In "abc;Provider=X" the semicolon at 3 comes before the "=" at 12, so "abc" is skipped
        // and parsing resumes at 4. Without this test the name would be read as "abc;Provider".
        if (eq < 0 || (semi >= 0 && semi < eq)) { // a part without "="
            if (semi < 0) break;
            i = semi + 1;
            continue;
        }
        ConnectionStringPart part;
        part.name = cs.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        while (j < n && cs[j] == u' ') ++j;
        // A quoted value may hold semicolons and keeps its inner spaces, while an unquoted one is
        // trimmed. Text between the closing quote and the next semicolon is dropped; an unclosed
        // quote takes the rest of the string.
        if (j < n && (cs[j] == u'"' || cs[j] == u'\'')) {
            const QChar q = cs[j];
            const qsizetype close = cs.indexOf(q, j + 1);
            part.value = cs.mid(j + 1, close < 0 ? -1 : close - j - 1);
            j = close < 0 ? n : close + 1;
            const qsizetype end = cs.indexOf(u';', j);
            i = end < 0 ? n : end + 1;
        } else {
            const qsizetype end = cs.indexOf(u';', j);
            part.value = cs.mid(j, end < 0 ? -1 : end - j).trimmed();
            i = end < 0 ? n : end + 1;
        }
        if (!part.name.isEmpty()) parts << part;
    }
    return parts;
}

QString ConnectionStringValue(const QString &connectionString, const QString &name)
{
    for (const ConnectionStringPart &p : SplitConnectionString(connectionString))
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return p.value;
    return QString();
}

bool IsPasswordPart(const QString &name)
{
    // Runs of spaces inside the name are collapsed first, so they cannot hide a match. The suffix
    // test covers prefixed names such as "Jet OLEDB:Database Password".
    const QString n = name.simplified();
    return n.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
           n.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0 ||
           n.endsWith(QLatin1String("Database Password"), Qt::CaseInsensitive);
}

bool IsServerConnectionString(const QString &connectionString)
{
    const QString provider = ConnectionStringValue(connectionString, QStringLiteral("Provider")).trimmed();
    // Compared as prefixes so that names with a version suffix, such as "SQLOLEDB.1" or
    // "SQLNCLI11", match as well.
    for (const char *p : {"SQLOLEDB", "SQLNCLI", "MSOLEDBSQL"})
        if (provider.startsWith(QLatin1String(p), Qt::CaseInsensitive)) return true;
    return false;
}

QString RedactConnectionString(const QString &connectionString)
{
    // Rebuilt part by part so that a quoted password holding ";" goes as a whole.
    QStringList out;
    for (const ConnectionStringPart &p : SplitConnectionString(connectionString)) {
        if (IsPasswordPart(p.name)) continue;
        // Splitting removed the quotes, so a value with a semicolon gets them back; otherwise it
        // would fall into two parts when parsed again.
        out << (p.value.contains(u';') ? p.name + QStringLiteral("=\"") + p.value + u'"' : p.name + u'=' + p.value);
    }
    return out.isEmpty() ? QString() : out.join(u';') + u';';
}
