/*
 * Answers which connection of a pair to use, with its dialect, and whether the pair is usable, and
 * sends SQL text through replaceable runners.
 */
#include "uUrPripojeni.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "SysUtilsMX.h"

void ClearPripojeni(TPripojeni &pripojeni)
{
    pripojeni = TPripojeni();
}

bool PripojeniAktivni(const TPripojeni &pripojeni)
{
    // The pointer is tested before Connected(), so a cleared pair is simply inactive.
    return pripojeni.dbServer && pripojeni.dbServer->Connected() && pripojeni.FActive;
}

void SetPripojeniAktivni(TPripojeni &pripojeni, bool value)
{
    pripojeni.FActive = value;
}

void CheckPripojeniAktivni(const TPripojeni &pripojeni)
{
    if (!PripojeniAktivni(pripojeni)) RaiseError(QStringLiteral("Žádná databáze není aktivní."), MB_ICONWARNING);
}

TAdoConnectionMX *GetConnection(const TPripojeni &pripojeni, bool local)
{
    TTypDB typDB;
    return GetConnectionTypDB(pripojeni, local, typDB);
}

TAdoConnectionMX *GetConnectionTypDB(const TPripojeni &pripojeni, bool local, TTypDB &typDB)
{
    // Asking for local is not enough: without UseLocal the server connection and its dialect are
    // returned. typDB is set on both paths.
    if (local && pripojeni.UseLocal) {
        typDB = tdMSJet;
        return pripojeni.dbLocal;
    }
    typDB = pripojeni.TypDB;
    return pripojeni.dbServer;
}

bool IsJetWritable(const TPripojeni &pripojeni)
{
    return pripojeni.TypDB == tdMSJet && !pripojeni.ReadOnly;
}

UrSqlRunners &GetUrSqlRunners()
{
    // One set of runners serves the whole process, so replacing one changes every later
    // UrOpenQuery or UrExecSQL.
    static UrSqlRunners runners;
    return runners;
}

std::unique_ptr<DataSet> UrOpenQuery(TAdoConnectionMX *db, const QString &sql)
{
    if (GetUrSqlRunners().openQuery) return GetUrSqlRunners().openQuery(db, sql);
    return OpenQuery(sql, true, true, db);
}

int UrExecSQL(TAdoConnectionMX *db, const QString &sql)
{
    if (GetUrSqlRunners().execSQL) return GetUrSqlRunners().execSQL(db, sql);
    return ExecSQL(sql, db);
}
