/*
 * Builds the pieces of SQL text that differ between SQL Server and Jet, takes connection strings
 * apart and puts them together, and runs statements on a connection. The text helpers keep no
 * state and take the dialect as a parameter where it matters. Reading and changing a connection
 * string share one splitter, so both see the same parts. The functions that run SQL send it
 * through withDialectPrefix when a connection is given; that looks at the connection string, not
 * at a TTypDB. SelectValue and ExecSQL change the engine's command time-out for one statement and
 * put it back on success and on error.
 */
#include "AdoUtilsMX.h"

#include "AdoDbMX.h"
#include "DebugInfoMX.h"
#include "Field.h"
#include "LogMX.h"

#include "Format.h"
#include "FloatFormat.h"
#include "ScopeGuard.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"

namespace {
// Keeps the text beside the name so that SetConnStrValue can write untouched parts back with their
// own quotes and spacing.
struct ConnPart {
    QString name;  // trimmed
    QString text;  // the part as written, without the ";"
};

// Splits at ";" outside double quotes; empty parts are dropped.
QList<ConnPart> splitConnStr(const QString &cs)
{
    QList<ConnPart> parts;
    QString cur;
    bool quoted = false;
    // Only the first "=" divides name from value, so a value may hold more of them. A part without
    // "=" is all name. " Data Source = a " gives the name "Data Source" and the text "Data Source
    // = a".
    auto flush = [&] {
        const QString t = cur.trimmed();
        if (!t.isEmpty()) {
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            parts.append({(eq < 0 ? t : t.left(eq)).trimmed(), t});
        }
        cur.clear();
    };
    for (QChar c : cs) {
        // The quote itself stays in the part; partValue strips it later. A="x;y";B=1 therefore
        // gives two parts, A and B.
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) flush();
        else cur += c;
    }
    // The last part needs no closing ";".
    flush();
    return parts;
}

// Removes one pair of outer quotes. The size check keeps a value that is a single quote character
// from counting as both its start and its end.
QString partValue(const ConnPart &p)
{
    const qsizetype eq = p.text.indexOf(QLatin1Char('='));
    if (eq < 0) return QString();
    QString v = p.text.mid(eq + 1).trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) v = v.mid(1, v.size() - 2);
    return v;
}
} // namespace

QString SqlFunkce(TSqlFunkce kind, TTypDB typDB)
{
    // Indexed by the enum value, so the rows must stay in the order of TSqlFunkce and a new
    // function needs its row at the same place. Numbered placeholders let a dialect repeat or swap
    // arguments: CHARINDEX takes the sought text first, Instr takes it second, hence %1:s before
    // %0:s.
    static const char *const table[][2] = {
        {"Cast(%s as Int)", "Clng(%s)"},
        {"Cast(%s as varchar)", "Cstr(%s)"},
        {"Cast(%s as Float)", "Cdbl(%s)"},
        {"SubString(%s,%d,%d)", "Mid(%s,%d,%d)"},
        {"COALESCE(%0:s, %1:s)", "IIF(%0:s IS NULL, %1:s, %0:s)"},
        {"NULLIF(%s, %s)", "IIF(%0:s = %1:s, NULL, %0:s)"},
        {"CHARINDEX(%s, %s)", "Instr(%1:s, %0:s)"},
        {"GETDATE()", "NOW()"},
        {"FLOOR(%s)", "INT(%s)"},
        {"Abs(%s)", "Abs(%s)"},
        {"DATALENGTH(%s)", "LEN(%s)"},
        {"CASE WHEN %s THEN %s ELSE %s END", "IIF(%s, %s, %s)"},
        {"DATEPART(dw, %s)", "WEEKDAY(%s)"},
    };
    if (typDB == tdNull) return QString();
    return QString::fromLatin1(table[kind][typDB == tdMSSQL ? 0 : 1]);
}

QString SqlLikeZnaky(int row, TTypDB)
{
    return row == 0 ? QStringLiteral("[0-9]") : QStringLiteral("#");
}

QString OnOffText(bool on)
{
    return on ? QStringLiteral("ON") : QStringLiteral("OFF");
}

int ConnectionLostErrorNumber(TTypDB typDB)
{
    switch (typDB) {
    case tdMSSQL: return 11;
    case tdMSJet: return -66913278;
    default: return 0;
    }
}

// Day 0 and earlier stand for "no date" only when allowNull is set; otherwise they are written as
// a literal like other dates.
QString DateToSQL(TTypDB typDB, bool allowNull, TDateTime date)
{
    if (date <= 0 && allowNull) return QStringLiteral("null");
    switch (typDB) {
    // The form without separators, such as '20240305', is read the same way under any language or
    // date-order setting of the server.
    case tdMSSQL: return QLatin1Char('\'') + FormatDateTime(QStringLiteral("yyyymmdd"), date) + QLatin1Char('\'');
    // The quoted "-" and "#" are fixed characters, so regional separators cannot get in:
    // #2024-03-05#.
    case tdMSJet: return FormatDateTime(QStringLiteral("'#'yyyy'-'mm'-'dd'#'"), date);
    default: RaiseUnexpected(QStringLiteral("DateToSQL"));
    }
}

// Midnight is 0, so with allowNull it comes out as Null. Unlike DateToSQL this does not raise for
// other dialects: all but SQL Server get the "#" form.
QString TimeToSQL(TTypDB typDB, bool allowNull, TDateTime time)
{
    if (time <= 0 && allowNull) return QStringLiteral("Null");
    const QString hms = FormatDateTime(QStringLiteral("hh':'nn':'ss"), time);
    return typDB == tdMSSQL ? QLatin1Char('\'') + hms + QLatin1Char('\'') : QLatin1Char('#') + hms + QLatin1Char('#');
}

// FloatToStr may give a decimal comma, which SQL would read as a list separator: 1,5 becomes 1.5.
QString FloatToSQL(TTypDB, double value)
{
    return FloatToStr(value).replace(QLatin1Char(','), QLatin1Char('.'));
}

// Jet holds true as -1, so a comparison with 1 would miss its true rows.
int16_t BoolToSQL(bool value, TTypDB typDB)
{
    switch (typDB) {
    case tdMSSQL: return value ? 1 : 0;
    case tdMSJet: return value ? -1 : 0;
    default: RaiseUnexpected(QStringLiteral("BoolToSQL"));
    }
}

// Turns a*b? into 'a%b_'. A "%" or "_" already in the pattern is kept and acts as a wildcard too.
QString LikeToSQL(const QString &pattern)
{
    QString p = pattern;
    p.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
    return QuotedStr(p);
}

// The cut comes after the filtering, so maxLength counts kept characters, without the outer
// quotes: O'Neil with 4 gives 'ONei'.
QString SafeQuotedStr(const QString &text, int maxLength)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 32 && c != QLatin1Char('"') && c != QLatin1Char('\'')) s += c;
    if (maxLength > 0) s = s.left(maxLength);
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Looks for the exact text, case included and without spaces around "=". Being a substring test,
// it also accepts names that go on after SQLNCLI, such as SQLNCLI11.
bool IsSqlServerConnStr(const QString &connectionString)
{
    return connectionString.contains(QLatin1String("Provider=SQLOLEDB")) ||
           connectionString.contains(QLatin1String("Provider=SQLNCLI"));
}

// Walks the text once, tracking whether it is inside a literal: a='x' or b=N'y' becomes a=N'x' or
// b=N'y'.
void AddUnicodePrefix(QString &sql)
{
    bool inLiteral = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql[i] != QLatin1Char('\'')) continue;
        if (!inLiteral) {
            inLiteral = true;
            if (i > 0 && sql[i - 1].toUpper() != QLatin1Char('N')) {
                sql.insert(i, QLatin1Char('N'));
                // The insert pushed the apostrophe one place right. Without this step the loop
                // would meet it again and take it for the end of the literal.
                ++i;
            }
        } else if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char('\'')) {
            ++i; // an escaped apostrophe
        } else {
            inLiteral = false;
        }
    }
}

// The digit completes the code page 125x: 0 without case sensitivity gives COLLATE
// SQL_Latin1_General_CP1250_CI_AS.
QString GetCollateClause(int codePageDigit, bool caseSensitive)
{
    return Format(QStringLiteral("COLLATE SQL_Latin1_General_CP125%d_C%s_AS"),
                  {codePageDigit, caseSensitive ? "S" : "I"});
}

Variant DefaultValueOfFieldType(TFieldType fieldType)
{
    switch (fieldType) {
    case ftString:
    case ftWideString: return Variant(QString());
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftDate: case ftTime: case ftDateTime: case ftLargeint: return Variant(0);
    case ftBoolean: return Variant(false);
    default: return Variant::null();
    }
}

// The first part of that name wins. A missing part and an empty value both give an empty string.
QString GetConnStrValue(const QString &connectionString, const QString &name)
{
    const QString wanted = name.trimmed();
    for (const ConnPart &p : splitConnStr(connectionString))
        if (AnsiSameText(p.name, wanted)) return partValue(p);
    return QString();
}

// The value is written as given, so one that holds ";" must arrive already in double quotes.
// Setting b to 3 in A=1;B=2 gives A=1;B=3; with the old spelling of the name.
QString SetConnStrValue(const QString &connectionString, const QString &name, const QString &value)
{
    QList<ConnPart> parts = splitConnStr(connectionString);
    bool found = false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!AnsiSameText(parts[i].name, name.trimmed())) continue;
        found = true;
        // Stepping back makes the loop check the part that moved into this slot, so repeated parts
        // of the name are all removed.
        if (value.isEmpty()) parts.removeAt(i--);
        else parts[i].text = parts[i].name + QLatin1Char('=') + value;
    }
    if (!found) parts.append({name, name + QLatin1Char('=') + value});
    QString out;
    for (const ConnPart &p : parts) out += p.text + QLatin1Char(';');
    return out;
}

QString GetDatabaseName(const QString &connectionString, TTypDB typDB, bool bareName)
{
    switch (typDB) {
    case tdMSSQL: return GetConnStrValue(connectionString, QStringLiteral("Initial catalog"));
    case tdMSJet: {
        QString name = GetConnStrValue(connectionString, QStringLiteral("Data source"));
        if (bareName) {
            // Without a separator both searches give -1 and the cut starts at 0, keeping the whole
            // name. C:\data\Firma.mdb becomes Firma.
            name = name.mid(std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/'))) + 1);
            const qsizetype ext = name.indexOf(QLatin1String(".mdb"), 0, Qt::CaseInsensitive);
            if (ext >= 0) name.remove(ext, 4);
        }
        return name;
    }
    default: RaiseUnexpected(QStringLiteral("GetDatabaseName"));
    }
}

// --- Running SQL ---

namespace {

// Works on a copy because AddUnicodePrefix edits in place; callers keep the original Sql for their
// logs.
QString withDialectPrefix(const QString &sql, TAdoConnectionMX *connection)
{
    QString text = sql;
    if (connection && IsSqlServerConnStr(connection->ConnectionString())) AddUnicodePrefix(text);
    return text;
}

} // namespace

std::unique_ptr<TADODataSetMX> OpenQuery(const QString &Sql, bool Open, bool ReadOnly, TAdoConnectionMX *Connection,
                                         TLogMX *Log)
{
    auto ds = std::make_unique<TADODataSetMX>();
    if (ReadOnly) ds->SetLockType(ltReadOnly);
    ds->SetConnection(Connection);
    if (Open) MX_ASSERT(Connection && Connection->Connected());
    ds->SetCommandText(withDialectPrefix(Sql, Connection));
    if (Connection) ds->SetCommandTimeout(Connection->CommandTimeout());
    // A dataset returned unopened has left before the guard below, so a later failure to open it
    // is not logged here.
    if (!Open) return ds;
    {
        const auto report = OnScopeFailure([&] {
            ds.reset();
            if (Log) Log->Write(lsError, Sql, false, true);
            AddDebugInfo(Sql);
        });
        ds->Open();
    }
    return ds;
}

Variant SelectValue(const QString &Sql, const QString &FieldName, TAdoConnectionMX *Connection, int Timeout)
{
    // Only the first row matters: read it from the cursor instead of loading the result.
    MX_ASSERT(Connection);
    ::Connection &engine = Connection->Engine();
    const int saved = engine.commandTimeout();
    if (Timeout > 0) engine.setCommandTimeout(Timeout);
    // Declared before the cursor, so it is destroyed after it: the old time-out returns once the
    // cursor is gone, also when the query throws.
    struct Restore {
        ::Connection &e;
        int t;
        ~Restore() { e.setCommandTimeout(t); }
    } restore{engine, saved};
    std::unique_ptr<RowCursor> cursor = engine.query(withDialectPrefix(Sql, Connection));
    int column = 0;
    if (!FieldName.isEmpty()) {
        column = cursor->columnOf(FieldName);
        // Checked before the first row is fetched, so an unknown field raises even when the result
        // is empty.
        if (column < 0) DatabaseErrorFmt(DbText::FieldNotFound, {FieldName});
    } else if (cursor->columnCount() == 0) {
        DatabaseError(QStringLiteral("CommandText does not return a result set"));
    }
    if (!cursor->next()) return Variant::null();
    TFieldType type = cursor->column(column).type;
    // The caller gets a plain integer, not an auto-increment type.
    if (type == ftAutoInc) type = ftInteger;
    return cursor->value(column, type);
}

Variant SelectFirstValue(const QString &Sql, TAdoConnectionMX *Connection, int Timeout)
{
    return SelectValue(Sql, QString(), Connection, Timeout);
}

// A ConnectionString decides where the statement runs even when Connection is given too;
// Connection then still supplies the time-out and the prefix rule.
int ExecSQL(const QString &Sql, TAdoConnectionMX *Connection, int Timeout, const QString &ConnectionString,
            TLogMX *Log)
{
    try {
        std::unique_ptr<TAdoConnectionMX> own;
        TAdoConnectionMX *target = Connection;
        if (!ConnectionString.isEmpty()) {
            own = std::make_unique<TAdoConnectionMX>();
            own->SetConnectionString(ConnectionString);
            own->Open();
            target = own.get();
        }
        MX_ASSERT(target);
        ::Connection &engine = target->Engine();
        const int saved = engine.commandTimeout();
        // An explicit Timeout comes first, then that of Connection; with neither the engine keeps
        // its own.
        engine.setCommandTimeout(Timeout > 0 ? Timeout : Connection ? Connection->CommandTimeout() : saved);
        // A server connection given gets the national prefix, also when the
        // command runs on a connection string; one run on the string alone gets none.
        const QString sql = Connection ? withDialectPrefix(Sql, Connection) : Sql;
        // Declared after own, so it runs while a connection opened here still exists.
        const auto restore = OnScopeExit([&engine, saved] { engine.setCommandTimeout(saved); });
        return static_cast<int>(engine.execute(sql));
    } catch (const EAbort &) {
        // An abort passes through without being logged as a failed statement.
        throw;
    } catch (...) {
        if (Log) Log->Write(lsDebug, Sql, false, true);
        AddDebugInfo(Sql);
        throw;
    }
}

bool IsConnectionLostError(TAdoConnectionMX *Connection, TTypDB TypDB, const Exception &E)
{
    // A server connection that failed (ODBC's class 08) stands for the provider's E_FAIL.
    if (TypDB == tdMSSQL) {
        if (const auto *db = dynamic_cast<const EDbError *>(&E); db && db->connectionLost()) return true;
    }
    const int lost = ConnectionLostErrorNumber(TypDB);
    // 0 means the dialect has no known number; without this test, records whose native error is 0
    // would match.
    if (!Connection || lost == 0) return false;
    for (const DbErrorRecord &r : Connection->Errors())
        if (r.nativeError == lost) return true;
    return false;
}
