#pragma once
// Filling and creating whole databases: emptying tables in order, and a new
// database made from a template (a script on SQL Server, a file copy on Jet).

#include "DateTime.h"
#include "uClassMX.h"

#include <QString>

class DataSet;
class TAdoConnectionMX;

class TCopyDatabase {
public:
    TCopyDatabase(TTypDB ATypDBSrc, TTypDB ATypDBDst) : FTypDBSrc(ATypDBSrc), FTypDBDst(ATypDBDst) {}
    virtual ~TCopyDatabase() = default;

    TTypDB TypDBSrc() const { return FTypDBSrc; }
    TTypDB TypDBDst() const { return FTypDBDst; }

    // Copies every table of TableNames that exists in the source, row by row
    // with their ids; UserTableNames (when given) name the tables in messages;
    // with dod > 0 a table whose FieldDatum item is not empty takes only the
    // rows that item's condition (with its own WHERE) selects for that date.
    void CopyTables(const StringArray &TableNames, const StringArray &UserTableNames, const StringArray &FieldDatum,
                    TDateTime dod, TAdoConnectionMX *dbSrc, TAdoConnectionMX *dbDst);
    // Fills a database from a template file: the target tables are emptied in
    // reverse order, then every table is copied.
    static void CopyTablesFromSablona(const StringArray &OrderedTableNames, const QString &ConnectionStringSrc,
                                      TAdoConnectionMX *dbDst, TTypDB TypDBDst);
    // Before posting a copied row: dates before 30 Dec 1899 become Null when a
    // file database is copied to SQL Server.
    void FixNegativeDates(DataSet &dataSet) const;

    // Deletes every row of each table, in the given order or, with Otocit, in reverse.
    void DeleteTables(const StringArray &OrderedTableNames, bool Otocit, TAdoConnectionMX *db);

    // A new database from a template; returns its connection string (SQL
    // Server) or its file path (Jet).
    static QString CreateDatabase(const QString &FileSablona, const QString &FileNazevDB, const QString &UlozisteDB,
                                  TTypDB TypDB);

protected:
    TTypDB FTypDBSrc;
    TTypDB FTypDBDst;
};
