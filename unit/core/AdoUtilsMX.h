#pragma once
// SQL text per dialect: literals of dates, times, numbers, Booleans, LIKE
// patterns and untrusted texts, the dialect table of function templates, the
// national-character prefix of SQL Server, and the parts of a connection string.

#include "FieldTypes.h"
#include "Variant.h"
#include "uClassMX.h"

#include <QString>
#include <memory>

class Exception;
class TADODataSetMX;
class TAdoConnectionMX;
class TLogMX;

enum TSqlFunkce {
    sfInt, sfStr, sfFloat, sfSubString, sfCoalesce, sfNullIf, sfCharIndex, sfNow, sfFloor, sfAbs, sfLength, sfIif,
    sfWeekDay
};

// The template of a function for a dialect; Format arguments fill its placeholders.
QString SqlFunkce(TSqlFunkce kind, TTypDB typDB);
// Row 0: one digit in a LIKE pattern; row 1: "#".
QString SqlLikeZnaky(int row, TTypDB typDB);
QString OnOffText(bool on);
// The native error number that means a lost connection.
int ConnectionLostErrorNumber(TTypDB typDB);

QString DateToSQL(TTypDB typDB, bool allowNull, TDateTime date);
QString TimeToSQL(TTypDB typDB, bool allowNull, TDateTime time);
QString FloatToSQL(TTypDB typDB, double value);
int16_t BoolToSQL(bool value, TTypDB typDB);
QString LikeToSQL(const QString &pattern);
// Control characters, double quotes and apostrophes removed, cut to maxLength
// when above 0, in single quotes.
QString SafeQuotedStr(const QString &text, int maxLength);
bool IsSqlServerConnStr(const QString &connectionString);
// Puts "N" before every string literal that lacks it.
void AddUnicodePrefix(QString &sql);
QString GetCollateClause(int codePageDigit, bool caseSensitive);
Variant DefaultValueOfFieldType(TFieldType fieldType);

// Connection strings: "name=value" parts separated by ";", names compared
// without regard to case; a value in double quotes may hold ";".
QString GetConnStrValue(const QString &connectionString, const QString &name);
// Sets a part (an empty value removes it); the result ends with ";".
QString SetConnStrValue(const QString &connectionString, const QString &name, const QString &value);
QString GetDatabaseName(const QString &connectionString, TTypDB typDB, bool bareName);

// --- Running SQL: the only way the program's statements reach a database ---

// A query dataset on Connection (read-only when asked), opened when Open
// (the connection must be connected then). When opening fails the SQL is
// logged (lsError), added to the next exception report, and the error re-raised.
std::unique_ptr<TADODataSetMX> OpenQuery(const QString &Sql, bool Open, bool ReadOnly, TAdoConnectionMX *Connection,
                                         TLogMX *Log = nullptr);
// The field FieldName (the first field when empty) of the first row; Null
// when there is no row. Timeout > 0 replaces the command time-out (seconds).
Variant SelectValue(const QString &Sql, const QString &FieldName, TAdoConnectionMX *Connection, int Timeout = 0);
Variant SelectFirstValue(const QString &Sql, TAdoConnectionMX *Connection, int Timeout = 0);
// Runs a statement on Connection, or on a connection of its own when
// ConnectionString is given; returns the rows affected. When it fails the SQL
// is logged (lsDebug), added to the next exception report, and the error re-raised.
int ExecSQL(const QString &Sql, TAdoConnectionMX *Connection, int Timeout = 0, const QString &ConnectionString = {},
            TLogMX *Log = nullptr);
// Whether E means that the database connection was lost.
bool IsConnectionLostError(TAdoConnectionMX *Connection, TTypDB TypDB, const Exception &E);
