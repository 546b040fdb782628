#include "uUrPripojeni.h"

#include "DataSet.h"
#include "Exception.h"

void ClearPripojeni(TPripojeni &pripojeni)
{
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
    return pripojeni.TypDB == tdMSJet && !pripojeni.ReadOnly;
}

UrSqlRunners &GetUrSqlRunners()
{
    static UrSqlRunners runners;
    return runners;
}

std::unique_ptr<DataSet> UrOpenQuery(TAdoConnectionMX *db, const QString &sql)
{
    MX_ASSERT_MSG(GetUrSqlRunners().openQuery, QStringLiteral("No query runner installed"));
    return GetUrSqlRunners().openQuery(db, sql);
}

int UrExecSQL(TAdoConnectionMX *db, const QString &sql)
{
    MX_ASSERT_MSG(GetUrSqlRunners().execSQL, QStringLiteral("No SQL runner installed"));
    return GetUrSqlRunners().execSQL(db, sql);
}
