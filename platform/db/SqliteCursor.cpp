/*
 * Steps one prepared SQLite statement and converts the current row's columns to QVariant, Variant
 * or packed record fields. Column names and types are read once, on construction; parameters are
 * bound next, then next() moves to a row, and the readers work on that row only while next() has
 * returned true. The typed readers share decodeValue, which picks the form of a value and hands it
 * to a sink, so a Variant and a packed field follow the same rules. The cursor owns the statement
 * and finalizes it.
 */
#include "SqliteCursor.h"

#include "Connection.h"
#include "JetTypeMap.h"
#include "PackedRecord.h"
#include "SqliteError.h"

#include <QByteArray>
#include <cmath>
#include <cstdint>
#include <sqlite3.h>

namespace {
// SQLite gives a null pointer where a column has no such name or type, as for an expression; that
// becomes an empty string.
QString str16(const void *p) { return p ? QString::fromUtf16(static_cast<const char16_t *>(p)) : QString(); }
} // namespace

SqliteCursor::SqliteCursor(sqlite3_stmt *stmt, QString sql) : m_stmt(stmt), m_sql(std::move(sql))
{
    const int n = sqlite3_column_count(stmt);
    m_columns.resize(n);
    sqlite3 *db = sqlite3_db_handle(stmt);
    for (int i = 0; i < n; ++i) {
        Column &c = m_columns[i];
        c.name = str16(sqlite3_column_name16(stmt, i));
        c.declared = str16(sqlite3_column_decltype16(stmt, i));
        c.table = str16(sqlite3_column_table_name16(stmt, i));
        c.origin = str16(sqlite3_column_origin_name16(stmt, i));
        c.type = FieldTypeOfDeclaredType(c.declared, &c.size);
        // Only a column that comes straight from a table can be an autoincrement one. SQLite sets
        // the flag for the AUTOINCREMENT keyword, so a plain INTEGER PRIMARY KEY stays ftInteger,
        // as does a column whose lookup fails.
        if (c.type == ftInteger && !c.origin.isEmpty()) {
            int autoInc = 0;
            const char *dbName = sqlite3_column_database_name(stmt, i);
            if (sqlite3_table_column_metadata(db, dbName, sqlite3_column_table_name(stmt, i),
                                              sqlite3_column_origin_name(stmt, i), nullptr, nullptr, nullptr, nullptr,
                                              &autoInc) == SQLITE_OK &&
                autoInc)
                c.type = ftAutoInc;
        }
    }
}

// The source keeps a null statement, so its destructor finalizes nothing and its next() returns
// false.
SqliteCursor::SqliteCursor(SqliteCursor &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_sql(std::move(other.m_sql)), m_columns(std::move(other.m_columns)),
      m_done(other.m_done)
{
}

SqliteCursor &SqliteCursor::operator=(SqliteCursor &&other) noexcept
{
    // Without this test a self-assignment would finalize the statement and then keep the dead
    // pointer.
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_sql = std::move(other.m_sql);
        m_columns = std::move(other.m_columns);
        m_done = other.m_done;
    }
    return *this;
}

SqliteCursor::~SqliteCursor() { sqlite3_finalize(m_stmt); }

void SqliteCursor::bind(const QString &name, const QVariant &value)
{
    QByteArray key = name.toUtf8();
    if (!key.startsWith(':')) key.prepend(':');
    const int idx = sqlite3_bind_parameter_index(m_stmt, key.constData());
    // SQLite numbers parameters from 1; 0 means the name is not in the statement.
    if (idx == 0) throw ESqliteError(QStringLiteral("No parameter %1 in the statement").arg(name), SQLITE_RANGE, m_sql);
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::UnknownType: rc = sqlite3_bind_null(m_stmt, idx); break;
    // True is bound as -1, Jet's value for it, so that comparisons in SQL match; decodeValue takes
    // any nonzero integer as True.
    case QMetaType::Bool: rc = sqlite3_bind_int(m_stmt, idx, value.toBool() ? -1 : 0); break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar: rc = sqlite3_bind_int64(m_stmt, idx, value.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: rc = sqlite3_bind_double(m_stmt, idx, value.toDouble()); break;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the local array is gone
        // before the statement is stepped.
        rc = sqlite3_bind_blob64(m_stmt, idx, b.constData(), b.size(), SQLITE_TRANSIENT);
        break;
    }
    default: {
        if (value.isNull()) {
            rc = sqlite3_bind_null(m_stmt, idx);
            break;
        }
        const QString s = value.toString();
        // The length is in bytes, two for each UTF-16 unit: "abc" is passed as 6.
        rc = sqlite3_bind_text16(m_stmt, idx, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
    }
    }
    if (rc != SQLITE_OK)
        throw ESqliteError(QString::fromUtf8(sqlite3_errstr(rc)), rc, m_sql);
}

bool SqliteCursor::next()
{
    // Stepping a finished statement again would make SQLite reset it and run it from the start, so
    // the end is remembered.
    if (m_done || !m_stmt) return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    // Set before the error check too: after a throw, further calls return false instead of running
    // the statement again.
    m_done = true;
    if (rc == SQLITE_DONE) return false;
    sqlite3 *db = sqlite3_db_handle(m_stmt);
    throw ESqliteError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db), m_sql);
}

bool SqliteCursor::isNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }

// The stored class decides the result, not the declared type, which matters only for rounding
// Currency doubles. An amount stored as an integer comes back as qint64.
QVariant SqliteCursor::value(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qint64>(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(m_stmt, i);
        // Money is kept as a double; reading it back drops the binary noise beyond four decimals.
        if (m_columns[i].type == ftCurrency) return QVariant(std::nearbyint(d * 10000.0) / 10000.0);
        return QVariant(d);
    }
    case SQLITE_TEXT: {
        // The text call comes first because it may convert the value to UTF-16; the byte count
        // asked for afterwards belongs to that form.
        const auto *p = static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, i));
        return QVariant(QString::fromUtf16(p, sqlite3_column_bytes16(m_stmt, i) / 2));
    }
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(m_stmt, i)));
    }
    default: return QVariant();
    }
}

namespace {

// Says what a stored value is as a field holds it whose values are of type
// `target` (FieldValueVarType), when the stored value allows that without
// parsing; otherwise as stored; `binary`: the field is a binary one. The
// sink makes a Variant of it or packs it.
template <class Sink>
[[gnu::always_inline]] inline void decodeValue(sqlite3_value *value, VarTypeCode target, bool binary, Sink &sink)
{
    const int storage = sqlite3_value_type(value);
    if (storage == SQLITE_NULL) return sink.null();
    switch (storage) {
    case SQLITE_INTEGER: {
        const int64_t v = sqlite3_value_int64(value);
        switch (target) {
        case varBoolean: return sink.boolean(v != 0);
        case varDouble: return sink.real(static_cast<double>(v), varDouble);
        case varCurrency:
            // The limits keep the scaled value inside 64 bits: 9e14 * 10000 is 9e18, below the
            // maximum of about 9.22e18. A larger integer goes on unscaled as varInt64.
            if (v > -900000000000000 && v < 900000000000000) return sink.currency(Currency::fromRaw(v * 10000));
            return sink.integer(v, varInt64);
        case varDate: return sink.real(static_cast<double>(v), varDate);
        case varSmallint:
        case varInteger:
        case varWord:
        case varByte:
        case varShortInt:
        case varLongWord: return sink.integer(v, target);
        case varEmpty: // untyped: Int32 when it fits, as a provider reports a count
            // 2147483647 goes out as varInteger, 2147483648 as varInt64.
            return sink.integer(v, v >= INT32_MIN && v <= INT32_MAX ? varInteger : varInt64);
        default: return sink.integer(v, varInt64);
        }
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(value);
        switch (target) {
        case varCurrency:
            // Rounding precedes the cast, which would otherwise cut a product just below a whole
            // number: 12.34 becomes raw 123400, not 123399.
            if (std::fabs(d) < 9.0e14) return sink.currency(Currency::fromRaw(static_cast<int64_t>(std::nearbyint(d * 10000.0))));
            return sink.real(d, varDouble); // out of range: the field's conversion reports it
        case varDate: return sink.real(d, varDate);
        default: return sink.real(d, varDouble);
        }
    }
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_value_blob(value));
        return sink.value(Variant(QByteArray(p, sqlite3_value_bytes(value))));
    }
    default: {
        // UTF-8 as stored: converting once is cheaper than SQLite's UTF-16 copy plus ours.
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(value));
        // Asked for after the text call, which may convert the value to UTF-8 and so change its
        // length.
        const int n = sqlite3_value_bytes(value);
        // A text in a binary column stays a text: the field gives its bytes when asked.
        if (binary) return sink.value(Variant::fromString(QString::fromUtf8(p, n), varString));
        // The target is not consulted: "12" in a numeric or date field goes on as text, unparsed.
        return sink.text(p, n);
    }
    }
}

struct VariantSink {
    Variant result;
    void null() { result = Variant::null(); }
    void boolean(bool v) { result = Variant(v); }
    void integer(int64_t v, VarTypeCode type) { result = Variant::fromInteger(v, type); }
    // A date and a plain number are the same double here; only the type code tells them apart.
    void real(double v, VarTypeCode type) { result = type == varDate ? Variant::fromDateTime(v) : Variant(v); }
    void currency(Currency v) { result = Variant(v); }
    void text(const char *utf8, int size) { result = Variant(QString::fromUtf8(utf8, size)); }
    void value(Variant v) { result = std::move(v); }
};

// Writes straight into one column of the caller's record. The text pointer it passes on is
// SQLite's own memory, good only until the cursor steps on.
struct PackedSink {
    PackedRecord &record;
    int column;
    void null() { record.setNull(column); }
    void boolean(bool v) { record.setInteger(column, v, varBoolean); }
    void integer(int64_t v, VarTypeCode type) { record.setInteger(column, v, type); }
    void real(double v, VarTypeCode type) { record.setFloat(column, v, type); }
    void currency(Currency v) { record.setCurrency(column, v); }
    void text(const char *utf8, int size) { record.setText(column, utf8, size); }
    void value(Variant v) { record.setValue(column, std::move(v)); }
};

} // namespace

Variant SqliteCursor::valueAs(int i, TFieldType as) const
{
    // One call into the statement; reading the value itself works on what it returned.
    VariantSink sink;
    decodeValue(sqlite3_column_value(m_stmt, i), FieldValueVarType(as), IsBinaryFieldType(as), sink);
    // A member of a local is not moved on return by itself; without std::move the Variant would be
    // copied.
    return std::move(sink.result);
}

// `i` counts the statement's result columns and `column` the record's, so the two may differ.
void SqliteCursor::readAs(int i, TFieldType as, PackedRecord &record, int column) const
{
    PackedSink sink{record, column};
    decodeValue(sqlite3_column_value(m_stmt, i), FieldValueVarType(as), IsBinaryFieldType(as), sink);
}

// Each entry brings its target type and binary flag ready-made, which saves working them out from
// the field type for every value. Record columns that no entry names are not touched.
void SqliteCursor::readRowAs(const PackedRead *reads, size_t count, PackedRecord &record) const
{
    for (size_t k = 0; k < count; ++k) {
        const PackedRead &r = reads[k];
        PackedSink sink{record, r.column};
        decodeValue(sqlite3_column_value(m_stmt, r.cursorColumn), r.target, r.binary, sink);
    }
}
