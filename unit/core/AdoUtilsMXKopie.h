#pragma once
// Filling and creating whole databases: emptying tables in order, and a new
// database made from a template (a script on SQL Server, a file copy on Jet).

#include "uClassMX.h"

#include <QString>

class TAdoConnectionMX;

class TCopyDatabase {
public:
    TCopyDatabase(TTypDB ATypDBSrc, TTypDB ATypDBDst) : FTypDBSrc(ATypDBSrc), FTypDBDst(ATypDBDst) {}
    virtual ~TCopyDatabase() = default;

    TTypDB TypDBSrc() const { return FTypDBSrc; }
    TTypDB TypDBDst() const { return FTypDBDst; }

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
