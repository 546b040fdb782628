/*
 * Turns typed arguments into schema statements and catalog queries for SQL Server and Jet, and
 * runs them on the caller's connection. An identifier goes through SqlName for the dialect, while
 * a name compared with catalog rows goes in as a quoted literal. GetSqlFieldType and
 * DefaultLiteralOfType supply the column text that AddTableColumn puts together.
 * TChangeFieldType::Change is built on top of these: it saves a column's values, calls
 * DropTableColumn and AddTableColumn, and writes the values back, all before one commit. The
 * functions keep nothing between calls, so the dialect passed in must match the connection.
 */
#include "AdoUtilsMXStruktura.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "AdoUtilsMXUdrzba.h"
#include "FileUtilsMX.h"
#include "ProgressHookMX.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"

#include "Exception.h"
#include "Field.h"
#include "Format.h"
#include "StringFunctions.h"

#include <QFileInfo>
#include <QHash>

const char *const ClusteredText[2] = {"NONCLUSTERED", "CLUSTERED"};

// Running this text only creates the procedure; the views are refreshed when sp_ResetViews is
// executed. SQL Server wants CREATE PROCEDURE alone in its batch, so nothing may be put before or
// after it in the same call.
const char *const ResetViewsSql =
    "CREATE PROCEDURE sp_ResetViews AS\r\n"
    "DECLARE @view varchar(255)\r\n"
    "DECLARE views_cursor CURSOR FOR\r\n"
    "  SELECT table_name FROM INFORMATION_SCHEMA.tables WHERE table_type = 'VIEW'\r\n"
    "OPEN views_cursor\r\n"
    "FETCH NEXT FROM views_cursor INTO @view\r\n"
    "WHILE @@FETCH_STATUS = 0\r\n"
    "BEGIN\r\n"
    "  EXEC sp_refreshview @view\r\n"
    "  PRINT @view + ' was reset'\r\n"
    "  IF @@ERROR <> 0 PRINT 'Error Occured'\r\n"
    "  FETCH NEXT FROM views_cursor INTO @view\r\n"
    "END\r\n"
    "CLOSE views_cursor\r\n"
    "DEALLOCATE views_cursor\r\n";

namespace {

// For names compared as values in catalog queries, where SqlName's identifier form would not
// match.
QString quotedText(const QString &text) { return QuotedStr(text); }

} // namespace

TTypDB TypDBOf(TAdoConnectionMX *connection)
{
    MX_ASSERT(connection);
    return connection->IsServer() ? tdMSSQL : tdMSJet;
}

void TableNames(TAdoConnectionMX *Connection, TTypDB TypDB, QStringList &List, bool Tables, bool SystemTables,
                bool Views)
{
    MX_ASSERT(Connection);
    MX_ASSERT(Connection->Connected());
    List.clear();
    for (const TableEntry &t : Connection->Engine().tables()) {
        // The three flags add up, so one call can list tables and views together; with all three
        // false the list stays empty.
        const bool wanted = (Tables && t.type == u"TABLE") || (SystemTables && t.type == u"SYSTEM TABLE") ||
                            (Views && t.type == u"VIEW");
        if (!wanted) continue;
        // TableExists reads this list, so on Jet it answers false for this name even when the
        // table is there.
        if (TypDB == tdMSJet && t.name.compare(QLatin1String("Chyby"), Qt::CaseInsensitive) == 0) continue;
        List << t.name;
    }
}

bool TableExists(const QString &TableName, TAdoConnectionMX *Connection, TTypDB TypDB)
{
    QStringList tables;
    // Only plain tables are asked for: the name of a view or a system table gives false.
    TableNames(Connection, TypDB, tables, true, false, false);
    return tables.contains(TableName.trimmed(), Qt::CaseInsensitive);
}

bool FieldExistsInTable(const QString &TableName, const QString &FieldName, TAdoConnectionMX *Connection)
{
    // The columns are read from the result's fields and not from a catalog, so the test is the
    // same in both dialects and works on an empty table too.
    const auto ds = OpenQuery(Format(QStringLiteral("select top 1 * from %s "), {SqlName(TableName, TypDBOf(Connection))}),
                              true, true, Connection);
    return ds->FindField(FieldName.trimmed()) != nullptr;
}

TFieldType GetTableFieldType(const QString &TableName, const QString &FieldName, TAdoConnectionMX *Connection)
{
    const TTypDB typDB = TypDBOf(Connection);
    const auto ds = OpenQuery(
        Format(QStringLiteral("select top 1 %s from %s "), {SqlName(FieldName, typDB), SqlName(TableName, typDB)}), true,
        true, Connection);
    // The query selects just the one column, so field 0 is the one asked for.
    return ds->GetFields()[0]->DataType();
}

bool DatabaseExists(const QString &DatabaseName, const QString &ConnectionString)
{
    if (!IsServerConnectionString(ConnectionString)) {
        // A local file is its own one catalog.
        const QString file = ToInternalPath(GetConnStrValue(ConnectionString, QStringLiteral("Data source")));
        // Both must hold: the file is on disk, and the name derived from the connection string is
        // the one asked for. An existing file under another name gives false.
        return QFileInfo::exists(file) &&
               GetDatabaseName(ConnectionString, tdMSJet, true).compare(DatabaseName, Qt::CaseInsensitive) == 0;
    }
    TAdoConnectionMX connection;
    connection.SetConnectionString(ConnectionString);
    connection.Open();
    // sysdatabases in master lists the databases of the whole server, so the answer does not
    // depend on which one the connection string opens.
    const auto ds = OpenQuery(QStringLiteral("SELECT name AS CATALOG_NAME FROM master..sysdatabases"), true, true,
                              &connection);
    return ds->Locate(QStringLiteral("CATALOG_NAME"), Variant(DatabaseName.trimmed()), loCaseInsensitive);
}

QString GetSqlFieldType(TFieldType FieldType, TTypDB TypDB, int Size, TAdoConnectionMX *Connection)
{
    // varbinary(max) came with SQL Server 2005, version 9; up to version 8 a blob column has to be
    // IMAGE. This is the one case that uses Connection, and the order of the tests keeps other
    // types from querying the server.
    if (FieldType == ftBlob && TypDB == tdMSSQL && GetSqlServerVersion(Connection) <= 8) return QStringLiteral("IMAGE");
    const bool server = TypDB == tdMSSQL;
    const char *entry = nullptr;
    switch (FieldType) {
    case ftString: entry = "VarChar(%d)"; break;
    case ftSmallint: entry = "SmallInt"; break;
    case ftInteger: entry = server ? "Int" : "Integer"; break;
    case ftWord: entry = server ? "TinyInt" : "Byte"; break;
    case ftBoolean: entry = "bit"; break;
    case ftFloat:
    case ftCurrency:
    // Four decimals are kept on SQL Server: 1.23456 is stored as 1.2346. Changing a column to one
    // of these types there rounds its data.
    case ftBCD: entry = server ? "Numeric(18,4)" : "Double"; break;
    case ftDate:
    case ftTime:
    case ftDateTime: entry = "DateTime"; break;
    case ftAutoInc: entry = server ? "int identity (1,1)" : "integer identity"; break;
    case ftBlob: entry = server ? "varbinary(max)" : "longbinary"; break;
    case ftMemo: entry = server ? "text" : "memo"; break;
    case ftWideString: entry = "nVarChar(%d)"; break;
    case ftWideMemo: entry = server ? "ntext" : "memo"; break;
    // An empty text means the type has no column type here; ftLargeint is such a type, although
    // DefaultLiteralOfType has a literal for it.
    default: return QString();
    }
    const QString text = QString::fromLatin1(entry);
    // VarChar(%d) with Size 50 gives VarChar(50). With Size 0 the %d stays in the text, so a
    // string column needs a size before the text goes into a statement. Entries without %d ignore
    // Size.
    return Size != 0 && text.contains(QLatin1String("%d")) ? Format(text, {Size}) : text;
}

QString DefaultLiteralOfType(TFieldType FieldType, TTypDB TypDB)
{
    switch (FieldType) {
    case ftString:
    case ftWideString: return TypDB == tdMSJet ? QStringLiteral("\"\"") : QStringLiteral("''");
    case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat: case ftCurrency: case ftBCD:
    // A date column gets 0 as well, which SQL Server reads as 1900-01-01.
    case ftDate: case ftTime: case ftDateTime: case ftLargeint: return QStringLiteral("0");
    // Blob, memo and autoincrement types end here; for them AddTableColumn writes no DEFAULT and
    // runs no UPDATE unless the caller gives a value.
    default: return QString();
    }
}

void AddTableColumn(const QString &TableName, const QString &FieldName, TFieldType FieldType, bool NotNull,
                    TAdoConnectionMX *Connection, TTypDB TypDB, const QString &DefaultValue, int Size, bool SkipUpdate)
{
    const QString type = GetSqlFieldType(FieldType, TypDB, Size, Connection);
    // DefaultValue goes into the statement as it is, so a text default must bring its own quotes.
    const QString def = DefaultValue.isEmpty() ? DefaultLiteralOfType(FieldType, TypDB) : DefaultValue;
    const QString table = SqlName(TableName, TypDB);
    const QString field = SqlName(FieldName, TypDB);
    // For an ftInteger column F of table T, NOT NULL and without a given default, SQL Server gets
    // ALTER TABLE T ADD F Int NOT NULL DEFAULT 0, with the names as SqlName writes them.
    ExecSQL(Format(QStringLiteral("ALTER TABLE %s ADD %s %s %s %s"),
                   {table, field, type, NotNull ? QStringLiteral("NOT NULL") : QString(),
                    def.isEmpty() ? QString() : QStringLiteral("DEFAULT ") + def}),
            Connection);
    // Only rows still NULL are touched, so values the engine has already filled in stay. A
    // nullable column is left alone: NULL is a valid value there.
    if (NotNull && !SkipUpdate && !def.isEmpty())
        ExecSQL(Format(QStringLiteral("UPDATE %0:s SET %1:s = %2:s WHERE %1:s IS NULL"), {table, field, def}),
                Connection);
}

void AddTableColumnIfMissing(const QString &TableName, const QString &FieldName, TFieldType FieldType, bool NotNull,
                             TAdoConnectionMX *Connection, TTypDB TypDB, const QString &DefaultValue, int Size,
                             bool SkipUpdate)
{
    // Only the name is tested. A column that exists with another type, size or default stays as it
    // is.
    if (!FieldExistsInTable(TableName, FieldName, Connection))
        AddTableColumn(TableName, FieldName, FieldType, NotNull, Connection, TypDB, DefaultValue, Size, SkipUpdate);
}

void CreateTableIndex(const QString &TableName, const QString &Columns, const QString &IndexName, TTypDB TypDB,
                      TAdoConnectionMX *Connection, TIndexOptions Options, TLogMX *Log)
{
    QString kind;
    // At most one keyword is written. On SQL Server ioClustered goes before ioUnique, so both
    // together give CLUSTERED; on Jet ioClustered has no effect and ioUnique decides.
    if (Options.Has(ioClustered) && TypDB == tdMSSQL) kind = QStringLiteral(" CLUSTERED");
    else if (Options.Has(ioUnique)) kind = QStringLiteral(" UNIQUE");
    QString suffix;
    if (Options.Has(ioPrimary)) {
        // Checked before any SQL runs: ioPrimary is accepted for Jet only.
        MX_ASSERT(TypDB == tdMSJet);
        suffix = QStringLiteral("with Primary");
    }
    ExecSQL(Format(QStringLiteral("CREATE %s INDEX %s ON %s (%s) %s"),
                   {kind, SqlName(IndexName, TypDB), SqlName(TableName, TypDB), SqlNameList(Columns, TypDB), suffix}),
            Connection, 0, QString(), Log);
}

StringArray GetDefaultConstraints(const QString &TableName, const QString &ColumnName, TAdoConnectionMX *Connection)
{
    // A DEFAULT added by AddTableColumn carries no constraint name, so SQL Server makes one up and
    // only the catalog knows it. Type D keeps keys and checks out, and the inner select turns the
    // column name into its colid. A column without a default gives an empty list.
    const auto ds = OpenQuery(
        Format(QStringLiteral("SELECT name   FROM sysobjects so JOIN sysconstraints sc ON so.id = sc.constid WHERE "
                              "object_name(so.parent_obj) = %0:s AND so.xtype = %1:s   AND sc.colid =    (SELECT colid "
                              "FROM syscolumns     WHERE id = object_id(%0:s) AND name = %2:s) "),
               {quotedText(TableName), quotedText(QStringLiteral("D")), quotedText(ColumnName)}),
        true, true, Connection);
    StringArray names;
    for (ds->First(); !ds->Eof(); ds->Next()) names << ds->GetFields()[0]->AsString();
    return names;
}

void DropConstraint(const QString &TableName, const QString &ConstraintName, TAdoConnectionMX *Connection)
{
    ExecSQL(Format(QStringLiteral("alter table %s drop Constraint %s"),
                   {SqlName(TableName, tdMSSQL), SqlName(ConstraintName, tdMSSQL)}),
            Connection);
}

void DropTableColumn(const QString &TableName, const QString &ColumnName, TTypDB TypDB, TAdoConnectionMX *Connection)
{
    // SQL Server refuses to drop a column that a constraint still depends on. Only defaults are
    // removed here; an index, key or check on the column must be dropped by the caller first.
    if (TypDB == tdMSSQL)
        for (const QString &constraint : GetDefaultConstraints(TableName, ColumnName, Connection))
            DropConstraint(TableName, constraint, Connection);
    ExecSQL(Format(QStringLiteral("alter table %s drop column %s"),
                   {SqlName(TableName, TypDB), SqlName(ColumnName, TypDB)}),
            Connection);
}

bool IsIdentityColumn(const QString &TableName, const QString &ColumnName, TAdoConnectionMX *Connection)
{
    const Variant v = SelectFirstValue(Format(QStringLiteral("SELECT COLUMNPROPERTY(OBJECT_ID(%s), %s, %s)"),
                                              {quotedText(TableName), quotedText(ColumnName),
                                               quotedText(QStringLiteral("IsIdentity"))}),
                                       Connection);
    // COLUMNPROPERTY gives NULL for an unknown table or column, which counts as not identity.
    return !v.isClear() && v.toBool();
}

// The column name is not used: the result holds the foreign keys to any column of the table.
// rkeyid is the referenced table and fkeyid the referencing one, and a key of two columns gives
// two entries.
TTabulkaZavislosti GetTableReferences(const QString &TableName, const QString &, TAdoConnectionMX *Connection)
{
    const auto ds = OpenQuery(
        Format(QStringLiteral("select s2.name NazevTab, s3.name NazevCol from sysForeignKeys s0 join sysobjects s1 on "
                              "(s1.id = s0.rkeyid) join sysobjects s2 on (s2.id = s0.fkeyid) join syscolumns s3 on "
                              "(s3.id = s0.fkeyid and s3.colid = s0.fkey) where s1.name=%s"),
               {quotedText(TableName)}),
        true, true, Connection);
    TTabulkaZavislosti refs;
    for (ds->First(); !ds->Eof(); ds->Next())
        refs.append({ds->FieldByName(QStringLiteral("NazevTab"))->AsString(),
                     ds->FieldByName(QStringLiteral("NazevCol"))->AsString()});
    return refs;
}

namespace {

bool anyReferenced(const TTabulkaZavislosti &refs, const IntegerArray &Ids, TAdoConnectionMX *Connection,
                   TTypDB typDB)
{
    // Jet's count has no trailing space; the server's has one.
    const QString count = typDB == tdMSSQL ? QStringLiteral("SELECT COUNT(*) AS Pocet FROM %s WHERE %s ")
                                           : QStringLiteral("SELECT COUNT(*) AS Pocet FROM %s WHERE %s");
    // One count per referencing column, stopping at the first that finds a row. With no references
    // no query runs and the answer is false. A table that references itself is counted like the
    // others.
    for (const TTabulkaZavislost &r : refs) {
        const QString condition =
            IntArrayToSqlIn(Ids, SqlName(r.NazevCol, typDB) + QStringLiteral(" IN"), QStringLiteral("OR"), -1, 200);
        const Variant n = SelectValue(Format(count, {SqlName(r.NazevTab, typDB), condition}), QStringLiteral("Pocet"),
                                      Connection);
        if (!n.isClear() && n.toInt64() > 0) return true;
    }
    return false;
}

} // namespace

bool HasReferencesMSSQL(const QString &TableName, const QString &ColumnName, const IntegerArray &Ids,
                        TAdoConnectionMX *Connection)
{
    MX_ASSERT(Connection);
    return anyReferenced(GetTableReferences(TableName, ColumnName, Connection), Ids, Connection, tdMSSQL);
}

bool HasReferencesJet(const QString &TableName, const QString &ColumnName, const IntegerArray &Ids,
                      TAdoConnectionMX *Connection)
{
    MX_ASSERT(Connection);
    // Jet keeps its relationships in a system table of its own. Here, unlike on SQL Server, the
    // referenced column narrows the list too.
    const auto ds = OpenQuery(
        Format(QStringLiteral("SELECT szObject AS NazevTab, szColumn AS NazevCol FROM MSysRelationShips WHERE "
                              "szReferencedObject LIKE %s AND szReferencedColumn LIKE %s"),
               {quotedText(TableName), quotedText(ColumnName)}),
        true, true, Connection);
    TTabulkaZavislosti refs;
    for (ds->First(); !ds->Eof(); ds->Next())
        refs.append({ds->FieldByName(QStringLiteral("NazevTab"))->AsString(),
                     ds->FieldByName(QStringLiteral("NazevCol"))->AsString()});
    return anyReferenced(refs, Ids, Connection, tdMSJet);
}

// --- TChangeFieldType ---

namespace {

// The unit separator keeps composite keys apart: the parts 1 and 23 would otherwise join to the
// same 123 as 12 and 3.
QString rowKey(const TADODataSetMX &ds, const QStringList &keyFields)
{
    QStringList parts;
    for (const QString &f : keyFields) parts << ds.FieldByName(f)->AsString();
    return parts.join(QChar(0x1f));
}

} // namespace

void TChangeFieldType::Change(const QString &TableName, const QString &FieldName, TFieldType NewFieldType, int NewSize,
                              TAdoConnectionMX *db, TTypDB TypDB, const QString &FieldNameOrder, bool ANotNull,
                              const QString &ADefaultValue)
{
    MX_ASSERT(db);
    const std::unique_ptr<TProgressMX> progress =
        CreateProgressMX(0, QStringLiteral("Převádím data"), QStringLiteral("Probíhá úprava struktury databáze"), false);
    // Commit is the last step of the method, so an exception in any step between leaves the change
    // uncommitted.
    OwnTransaction transaction(db, QStringLiteral("TChangeFieldType.Change"));
    // Values go back to the row they came from, found by the table's key;
    // pairing them by position would mix rows whose order values are equal.
    QStringList keyFields = db->Engine().primaryKey(TableName);
    // Without a primary key the whole of FieldNameOrder is taken as one column name, so it may not
    // be a list then. The changed column must not belong to the key in either case: in the second
    // pass it holds the new default and its rows would not be found.
    if (keyFields.isEmpty()) keyFields = QStringList{FieldNameOrder.trimmed()};
    QStringList selected;
    for (const QString &k : keyFields) selected << SqlName(k, TypDB);
    selected << SqlName(FieldName, TypDB);
    const QString select = Format(QStringLiteral("select %s from %s order by %s"),
                                  {selected.join(QLatin1String(", ")), SqlName(TableName, TypDB),
                                   SqlNameList(FieldNameOrder, TypDB)});

    // The values of the whole column stay in memory between the two passes, because the column
    // itself is gone in the meantime.
    QHash<QString, Variant> saved;
    {
        // The block ends this dataset, and the field pointer taken from it, before the column it
        // reads is dropped.
        const auto ds = OpenQuery(select, true, true, db);
        progress->SetMax(ds->RecordCount());
        Field *value = ds->FieldByName(FieldName.trimmed());
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString key = rowKey(*ds, keyFields);
            // Two rows with the same key, say both with order value 5, could not be told apart
            // when writing back. The check comes before the drop, so the table is still untouched
            // when this throws.
            if (saved.contains(key))
                throw Exception(Format(QStringLiteral("Sloupec %s tabulky %s neurčuje řádky jednoznačně."),
                                       {keyFields.join(QLatin1String(", ")), TableName}));
            saved.insert(key, value->Value());
            progress->Step();
        }
    }

    // The column has to go first because the new one takes its name. The new one is added at the
    // end of the table, so its position among the columns may change.
    DropTableColumn(TableName, FieldName, TypDB, db);
    AddTableColumn(TableName, FieldName, NewFieldType, ANotNull, db, TypDB, ADefaultValue, NewSize, false);

    // The same select as in the first pass, but its rows are edited, hence false where the reading
    // queries pass true. The order of the rows need not match, since each value is found by its
    // key.
    const auto ds = OpenQuery(select, true, false, db);
    progress->SetMax(ds->RecordCount());
    Field *value = ds->FieldByName(FieldName.trimmed());
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const auto it = saved.constFind(rowKey(*ds, keyFields));
        // Each row must have been seen in the first pass; one that appeared since has no saved
        // value.
        MX_ASSERT(it != saved.constEnd());
        ds->Edit();
        // Called between Edit and Post for every row, null values included, so an override only
        // sets the field and neither posts nor moves the dataset.
        ConvertValue(*value, *it);
        ds->Post();
        progress->Step();
    }
    transaction.Commit();
}

// Leaves the conversion to the field's own assignment; override it where the old value does not
// fit the new type as it is.
void TChangeFieldType::ConvertValue(Field &NewField, const Variant &OldValue) { NewField.SetAsVariant(OldValue); }

StringArray SplitSqlBatch(const QString &Script)
{
    // Matched exactly: a lower-case go, a GO followed by a blank, or one on the script's first
    // line does not separate.
    static const QString separator = QStringLiteral("\r\nGO\r\n");
    StringArray pieces;
    qsizetype from = 0;
    for (qsizetype at = Script.indexOf(separator); at >= 0; at = Script.indexOf(separator, from)) {
        // For "A CRLF GO CRLF B CRLF GO CRLF" the separators are found at 1 and 8, which gives A
        // and B. Without the last GO only A would come back, so a script must end with the
        // separator.
        pieces << Script.mid(from, at - from);
        // Skips the six characters of the separator, line ends included. Two GO lines in a row
        // share one CR LF, so the second is not found as a separator.
        from = at + separator.size();
    }
    return pieces;
}
