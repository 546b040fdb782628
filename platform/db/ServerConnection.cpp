/*
 * Runs statements on SQL Server through Qt's QODBC driver and translates values, column types and
 * errors between Qt and the program. Each object has one named entry in Qt's list of connections:
 * open adds it, close removes it, and the methods between them look the handle up by name instead
 * of keeping it. Statements first check that the connection is open, and Qt's errors reach fail as
 * EDbError. Nested transactions are kept as a list whose length tells the level: the first is a
 * real transaction, the deeper ones are savepoints.
 */
#include "ServerConnection.h"

#include "DateTime.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A static inside the function is made on first use, so it is ready whatever the order in which
// other static objects are set up.
OdbcConnectionSettings &defaultSettings()
{
    static OdbcConnectionSettings s;
    return s;
}

// ODBC SQL type codes the metadata reports.
enum { SqlNumeric = 2, SqlDecimal = 3, SqlLongVarChar = -1, SqlWLongVarChar = -10, SqlBit = -7, SqlTinyInt = -6 };

EDbError toDbError(const QSqlError &e, const QString &context = {})
{
    QString text = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    if (!context.isEmpty()) text = context + QStringLiteral(": ") + text;
    const QString native = e.nativeErrorCode();
    bool numeric = false;
    // A number such as 2627 is passed on as the native error. Other text such as 08S01 is passed
    // on as the SQLSTATE with code 0.
    const int code = native.toInt(&numeric);
    // SQLSTATE class 08 is a connection failure.
    const bool lost = e.type() == QSqlError::ConnectionError || (!numeric && native.startsWith(QLatin1String("08")));
    return EDbError(text, numeric ? code : 0, lost, numeric ? QString() : native);
}

TFieldType fieldTypeOf(const QSqlField &f, int *size)
{
    *size = 0;
    // The ODBC code is asked first because Qt's own type no longer tells these apart; a decimal
    // and a float, for example, can both arrive as a double.
    switch (f.typeID()) {
    case SqlNumeric:
    // QODBC reports the digits after the decimal point as the precision, so four decimals, as
    // money columns have, give ftBCD.
    case SqlDecimal: return f.precision() == 4 ? ftBCD : ftFloat;
    case SqlBit: return ftBoolean;
    case SqlTinyInt: return ftWord;
    case SqlLongVarChar:
    case SqlWLongVarChar: return ftWideMemo;
    default: break;
    }
    switch (f.metaType().id()) {
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Short:
    case QMetaType::UShort: return ftSmallint;
    case QMetaType::Int:
    case QMetaType::UInt: return ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float: return ftFloat;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QByteArray: return ftBlob;
    case QMetaType::QString:
        // Texts of unknown or greater length become memos, which whereKey leaves out of its
        // comparison when there is no key.
        if (f.length() > 0 && f.length() <= 8000) {
            *size = f.length();
            return ftWideString;
        }
        return ftWideMemo;
    default: return ftVariant;
    }
}

Variant fromQt(const QVariant &v, TFieldType as)
{
    if (v.isNull()) return Variant::null();
    switch (v.typeId()) {
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        // A time without a date becomes a fraction of a day, as the program stores times.
        return Variant::fromDateTime(EncodeTime(t.hour(), t.minute(), t.second(), t.msec()));
    }
    default: break;
    }
    Variant r = Variant::fromQVariant(v);
    // A bit may arrive as a number. Turned into a boolean here, it keeps one type, which matters
    // because QueryDataSet compares types before values.
    if (as == ftBoolean && r.isOrdinal()) return Variant(r.toInt64() != 0);
    return r;
}

// The order of the tests counts: null comes first, then the field types that decide the form
// whatever the value holds, then the value's own type.
QVariant toQt(const DbParam &p)
{
    const Variant &v = p.value;
    if (v.isClear()) return QVariant();
    if (v.type() == varBoolean || p.type == ftBoolean) return QVariant(v.toBool());
    if (IsBinaryFieldType(p.type)) return QVariant(v.toByteArray());
    if (v.type() == varDate) return QVariant(DateTimeToQDateTime(v.toDateTime()));
    if (v.type() == varCurrency) return QVariant(v.toDouble());
    return v.toQVariant();
}

// Owns the query, so the statement lives as long as the cursor. The columns are described once,
// before the first row is read; value may be called only after next has returned true.
class ServerCursor : public RowCursor {
public:
    explicit ServerCursor(QSqlQuery query) : m_query(std::move(query))
    {
        // Read from the member, since the parameter has been moved from.
        const QSqlRecord rec = m_query.record();
        m_columns.resize(static_cast<size_t>(rec.count()));
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            ResultColumn &c = m_columns[static_cast<size_t>(i)];
            c.name = f.name();
            c.type = fieldTypeOf(f, &c.size);
            // QueryDataSet makes ftAutoInc fields read-only. An identity column of another type,
            // such as a decimal one, keeps its type.
            if (f.isAutoValue() && IsIntegerFieldType(c.type)) c.type = ftAutoInc;
            c.baseTable = f.tableName();
            // A column without a table keeps an empty baseColumn, by which QueryDataSet knows not
            // to write it.
            if (!c.baseTable.isEmpty()) c.baseColumn = f.name();
        }
    }
    bool next() override { return m_query.next(); }
    Variant value(int i, TFieldType as) const override { return fromQt(m_query.value(i), as); }

private:
    QSqlQuery m_query;
};

} // namespace

ServerConnection::ServerConnection() : m_settings(defaultSettings())
{
    // Two objects with the same name would share one Qt connection. The counter is atomic so that
    // objects made in different threads get different numbers; nothing else depends on its order.
    static QAtomicInteger<int> counter;
    m_name = QStringLiteral("pelvar-odbc-%1").arg(counter.fetchAndAddRelaxed(1));
}

ServerConnection::~ServerConnection()
{
    // Qt's entry would otherwise outlive the object, with no one left who knows its name.
    close();
}

void ServerConnection::setDefaultOdbcSettings(const OdbcConnectionSettings &settings) { defaultSettings() = settings; }

bool ServerConnection::connected() const
{
    // Passing false keeps Qt from opening a closed connection merely because it was asked for.
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

void ServerConnection::open()
{
    clearErrors();
    // Opening again starts afresh: the old entry and its transaction levels go before the name is
    // used again.
    close();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        fail(EDbError(QStringLiteral("The ODBC database driver (QODBC) is not installed"), 0, true));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    db.setDatabaseName(AdoToOdbcConnectionString(m_connectionString, m_settings));
    const int login = AdoLoginTimeout(m_connectionString, m_loginTimeout);
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(login));
    // Decimals then arrive as doubles instead of text, which fits the ftFloat and ftBCD fields
    // chosen for them.
    db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!db.open()) {
        // The message names server and database, never the password.
        const QString where = QStringLiteral("Cannot connect to SQL Server \"%1\", database \"%2\"")
                                  .arg(ConnectionStringValue(m_connectionString, QStringLiteral("Data Source")),
                                       ConnectionStringValue(m_connectionString, QStringLiteral("Initial Catalog")));
        // The error is copied while the handle still exists. The handle must then let go before
        // the entry is removed, because Qt expects no user of a connection at that point.
        EDbError e = toDbError(db.lastError(), where);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        // Built again with the connection-failure flag set, since a failed login counts as one
        // whatever code the driver gave.
        fail(EDbError(e.message(), e.nativeError(), true, e.sqlState()));
    }
}

void ServerConnection::close()
{
    // The server ends open transactions with the connection, so no level may remain, even when
    // there is no entry to remove.
    m_transactions.clear();
    if (!QSqlDatabase::contains(m_name)) return;
    {
        // The block ends the handle's life before removeDatabase, which needs the connection to be
        // out of use.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void ServerConnection::checkOpen()
{
    if (!connected()) fail(EDbError(QStringLiteral("The connection is closed"), 0, true));
}

qint64 ServerConnection::execute(const QString &sql)
{
    checkOpen();
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (!q.exec(sql)) fail(toDbError(q.lastError()));
    return std::max<qint64>(0, q.numRowsAffected());
}

std::unique_ptr<RowCursor> ServerConnection::query(const QString &sql)
{
    checkOpen();
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    // Must be set before exec. The driver then need not keep rows already passed, and the cursor
    // can only move forward.
    q.setForwardOnly(true);
    if (!q.exec(sql)) fail(toDbError(q.lastError()));
    return std::make_unique<ServerCursor>(std::move(q));
}

qint64 ServerConnection::executeWithParams(const QString &sql, const std::vector<DbParam> &params)
{
    checkOpen();
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (!q.prepare(sql)) fail(toDbError(q.lastError()));
    // Parameters are bound by position: the first entry goes to the first question mark.
    for (size_t i = 0; i < params.size(); ++i) q.bindValue(static_cast<int>(i), toQt(params[i]));
    if (!q.exec()) fail(toDbError(q.lastError()));
    // Qt gives -1 when the number of rows is not known; callers get 0 for it, which QueryDataSet
    // takes as "row not found" after an UPDATE or DELETE.
    return std::max<qint64>(0, q.numRowsAffected());
}

Variant ServerConnection::lastInsertId()
{
    // @@IDENTITY, as the program's own "SELECT @@IDENTITY" reads it.
    std::unique_ptr<RowCursor> c = query(QStringLiteral("SELECT @@IDENTITY"));
    // The type asked for changes nothing here, as fromQt looks only for ftBoolean; QueryDataSet
    // coerces the value to the key field's type. With no identity created in the session, the
    // result is null.
    return c->next() ? c->value(0, ftLargeint) : Variant::null();
}

int ServerConnection::beginTransaction(const QString &name)
{
    checkOpen();
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (m_transactions.isEmpty()) {
        if (!db.transaction()) fail(toDbError(db.lastError()));
    } else {
        // The savepoint is numbered by the levels already open: the second level saves level1, the
        // third level2.
        execute(QStringLiteral("SAVE TRANSACTION level%1").arg(m_transactions.size()));
    }
    // Added only after the server accepted the start, so a failure leaves the depth unchanged. The
    // name is kept here and not sent to the server.
    m_transactions << name;
    return static_cast<int>(m_transactions.size());
}

void ServerConnection::commit()
{
    if (m_transactions.isEmpty()) fail(EDbError(QStringLiteral("Commit without a transaction"), 0));
    // Only the outermost commit reaches the server. The level is removed after it, so a commit
    // that fails leaves the transaction in the list.
    if (m_transactions.size() == 1) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!db.commit()) fail(toDbError(db.lastError()));
    }
    // An inner level's work becomes part of the outer one.
    m_transactions.removeLast();
}

void ServerConnection::rollback()
{
    if (m_transactions.isEmpty()) fail(EDbError(QStringLiteral("Rollback without a transaction"), 0));
    // Removed first so that the length gives the savepoint's number again: with two levels open,
    // one remains and level1 is rolled back, as beginTransaction named it.
    m_transactions.removeLast();
    if (m_transactions.isEmpty()) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!db.rollback()) fail(toDbError(db.lastError()));
    } else {
        execute(QStringLiteral("ROLLBACK TRANSACTION level%1").arg(m_transactions.size()));
    }
}

QList<TableEntry> ServerConnection::tables()
{
    checkOpen();
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    QList<TableEntry> out;
    // Qt's list holds names only, so each kind is asked for separately to know what to call it.
    for (const QString &t : db.tables(QSql::Tables)) out.append({t, QStringLiteral("TABLE")});
    for (const QString &t : db.tables(QSql::SystemTables)) out.append({t, QStringLiteral("SYSTEM TABLE")});
    for (const QString &t : db.tables(QSql::Views)) out.append({t, QStringLiteral("VIEW")});
    return out;
}

QList<ColumnEntry> ServerConnection::columns(const QString &table)
{
    checkOpen();
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    const QSqlRecord rec = db.record(table);
    const QSqlIndex pk = db.primaryIndex(table);
    QList<ColumnEntry> out;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        ColumnEntry c;
        c.name = f.name();
        c.type = fieldTypeOf(f, &c.size);
        c.notNull = f.requiredStatus() == QSqlField::Required;
        // resolveWriteTarget builds its row condition from this flag; with a compound key it is
        // set on each of the key's columns.
        c.primaryKey = pk.contains(f.name());
        c.autoIncrement = f.isAutoValue();
        if (c.autoIncrement && IsIntegerFieldType(c.type)) c.type = ftAutoInc;
        out << c;
    }
    return out;
}
