/*
 * Chooses between the server and local connection of a pair and runs SQL on a connection, through
 * an installed runner if there is one and otherwise through the ADO helpers.
 */
#include "uUrPripojeni.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"

void ClearPripojeni(TPripojeni &pripojeni)
{
    // Drops the pointers without closing anything, as the pair does not own its connections.
    pripojeni = TPripojeni();
}

TAdoConnectionMX *GetConnection(const TPripojeni &pripojeni, bool local)
{
    TTypDB typDB;
    return GetConnectionTypDB(pripojeni, local, typDB);
}

TAdoConnectionMX *GetConnectionTypDB(const TPripojeni &pripojeni, bool local, TTypDB &typDB)
{
    if (local && pripojeni.UseLocal) {
        typDB = tdMSJet;
        return pripojeni.dbLocal;
    }
    typDB = pripojeni.TypDB;
    return pripojeni.dbServer;
}

bool IsJetWritable(const TPripojeni &pripojeni)
{
    // Looks at the server connection's dialect only; a Jet local database does not count.
    return pripojeni.TypDB == tdMSJet && !pripojeni.ReadOnly;
}

UrSqlRunners &GetUrSqlRunners()
{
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
