#pragma once
// Database structure in both dialects: the table list, tests for tables and
// columns, column types per dialect, adding and dropping columns, indexes,
// changing a column's type with its data, and the references that keep a
// row from being deleted. Every statement runs through OpenQuery and
// ExecSQL; names reach SQL text only through SqlName.

#include "FieldTypes.h"
#include "SqlNameMX.h"
#include "Variant.h"
#include "uClassMX.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

class Field;
class TAdoConnectionMX;
class TLogMX;

// The dialect of an open connection: SQL Server or the local Jet file.
TTypDB TypDBOf(TAdoConnectionMX *connection);

struct TTabulkaZavislost {
    QString NazevTab; // a referencing table
    QString NazevCol; // its referencing column
};
using TTabulkaZavislosti = QList<TTabulkaZavislost>;

enum TIndexOption : uint8_t { ioClustered = 1, ioUnique = 2, ioPrimary = 3 };
class TIndexOptions {
public:
    TIndexOptions() = default;
    TIndexOptions(std::initializer_list<TIndexOption> options)
    {
        for (TIndexOption o : options) FBits |= uint8_t(1u << o);
    }
    bool Has(TIndexOption o) const { return FBits & (1u << o); }
    uint8_t Bits() const { return FBits; }

private:
    uint8_t FBits = 0;
};

// "NONCLUSTERED" and "CLUSTERED" by Boolean.
extern const char *const ClusteredText[2];
// The SQL Server procedure sp_ResetViews, which refreshes every view.
extern const char *const ResetViewsSql;

// Clears List and fills it with the names of the tables ("TABLE"), system
// tables and views asked for; on Jet "Chyby" is never listed. The connection
// must be open.
void TableNames(TAdoConnectionMX *Connection, TTypDB TypDB, QStringList &List, bool Tables, bool SystemTables,
                bool Views);
bool TableExists(const QString &TableName, TAdoConnectionMX *Connection, TTypDB TypDB);
bool FieldExistsInTable(const QString &TableName, const QString &FieldName, TAdoConnectionMX *Connection);
TFieldType GetTableFieldType(const QString &TableName, const QString &FieldName, TAdoConnectionMX *Connection);
// Whether the server (or the local file) of ConnectionString has a database of that name.
bool DatabaseExists(const QString &DatabaseName, const QString &ConnectionString);

// The column type text of a field type; "%d" of the entry takes Size unless it is 0.
// Blobs on SQL Server 2000 and older ask the server's version through Connection.
QString GetSqlFieldType(TFieldType FieldType, TTypDB TypDB, int Size, TAdoConnectionMX *Connection);
// The literal a new column of the type defaults to; empty for types without one.
QString DefaultLiteralOfType(TFieldType FieldType, TTypDB TypDB);

// ALTER TABLE … ADD with the type, NOT NULL when asked and the default
// (DefaultValue, SQL text, else the type's default literal); a NOT NULL
// column with a default also gets its NULLs set, unless SkipUpdate.
void AddTableColumn(const QString &TableName, const QString &FieldName, TFieldType FieldType, bool NotNull,
                    TAdoConnectionMX *Connection, TTypDB TypDB, const QString &DefaultValue = QString(), int Size = 0,
                    bool SkipUpdate = false);
void AddTableColumnIfMissing(const QString &TableName, const QString &FieldName, TFieldType FieldType, bool NotNull,
                             TAdoConnectionMX *Connection, TTypDB TypDB, const QString &DefaultValue = QString(),
                             int Size = 0, bool SkipUpdate = false);
// CREATE [CLUSTERED | UNIQUE] INDEX; "with Primary" only on Jet.
void CreateTableIndex(const QString &TableName, const QString &Columns, const QString &IndexName, TTypDB TypDB,
                      TAdoConnectionMX *Connection, TIndexOptions Options = {}, TLogMX *Log = nullptr);

// SQL Server: the default constraints of a column.
StringArray GetDefaultConstraints(const QString &TableName, const QString &ColumnName, TAdoConnectionMX *Connection);
void DropConstraint(const QString &TableName, const QString &ConstraintName, TAdoConnectionMX *Connection);
// On SQL Server the column's default constraints go first.
void DropTableColumn(const QString &TableName, const QString &ColumnName, TTypDB TypDB, TAdoConnectionMX *Connection);
// SQL Server: whether the column is an identity column.
bool IsIdentityColumn(const QString &TableName, const QString &ColumnName, TAdoConnectionMX *Connection);

// SQL Server: every foreign-key column that references the table.
TTabulkaZavislosti GetTableReferences(const QString &TableName, const QString &ColumnName,
                                      TAdoConnectionMX *Connection);
// Whether any row of another table still references one of the ids.
bool HasReferencesMSSQL(const QString &TableName, const QString &ColumnName, const IntegerArray &Ids,
                        TAdoConnectionMX *Connection);
bool HasReferencesJet(const QString &TableName, const QString &ColumnName, const IntegerArray &Ids,
                      TAdoConnectionMX *Connection);

// Changes a column's type keeping its data: the values are saved, the
// column dropped and added with the new type, and each value written back
// to its own row, found by the table's key (or by FieldNameOrder, which must
// then be unique). Runs in a transaction of its own unless the connection
// is already in one.
class TChangeFieldType {
public:
    virtual ~TChangeFieldType() = default;
    void Change(const QString &TableName, const QString &FieldName, TFieldType NewFieldType, int NewSize,
                TAdoConnectionMX *db, TTypDB TypDB, const QString &FieldNameOrder, bool ANotNull,
                const QString &ADefaultValue = QString());
    // Assigns OldValue to NewField; a descendant may convert instead.
    virtual void ConvertValue(Field &NewField, const Variant &OldValue);
};

// The pieces of Script before each CR LF "GO" CR LF, empty pieces kept; text
// after the last separator is not returned.
StringArray SplitSqlBatch(const QString &Script);
