#pragma once
// The connection pair a record reaches its database through, and the seam by
// which the framework runs SQL text on a connection. The runners are filled at
// start-up by the layer that owns the connections, so that everything above
// builds and is tested without it.

#include "uClassMX.h"

#include <QString>
#include <functional>
#include <memory>

class DataSet;
class TAdoConnectionMX;

struct TPripojeni {
    TAdoConnectionMX *dbServer = nullptr; // not owned
    TAdoConnectionMX *dbLocal = nullptr;  // not owned
    TTypDB TypDB = tdNull;                // dialect of dbServer
    bool UseLocal = false;                // reads may go to dbLocal
    bool UseUrSrv = false;
    bool Exclusive = false;
    bool ReadOnly = false;
    bool FActive = false;
};

void ClearPripojeni(TPripojeni &pripojeni);
// The local connection only when asked for and the pair uses one.
TAdoConnectionMX *GetConnection(const TPripojeni &pripojeni, bool local);
// The same with its dialect; the local database is always Jet.
TAdoConnectionMX *GetConnectionTypDB(const TPripojeni &pripojeni, bool local, TTypDB &typDB);
bool IsJetWritable(const TPripojeni &pripojeni);

// How SQL text is run on a connection. openQuery returns an open dataset
// positioned on its first row; execSQL returns the rows affected.
struct UrSqlRunners {
    std::function<std::unique_ptr<DataSet>(TAdoConnectionMX *db, const QString &sql)> openQuery;
    std::function<int(TAdoConnectionMX *db, const QString &sql)> execSQL;
};
UrSqlRunners &GetUrSqlRunners();
// Assertion failure when the runner is not installed.
std::unique_ptr<DataSet> UrOpenQuery(TAdoConnectionMX *db, const QString &sql);
int UrExecSQL(TAdoConnectionMX *db, const QString &sql);
