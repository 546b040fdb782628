#pragma once
// The connection pair a record reaches its database through, and the runners
// by which the framework's record classes run their SQL text: the library's
// OpenQuery and ExecSQL unless a test puts its own in their place.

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
// Usable: the server connection is assigned and open, and the data module
// marked the pair active (it does so once the checks at start-up passed).
bool PripojeniAktivni(const TPripojeni &pripojeni);
void SetPripojeniAktivni(TPripojeni &pripojeni, bool value);
// Raises "Žádná databáze není aktivní." when the pair is not usable.
void CheckPripojeniAktivni(const TPripojeni &pripojeni);
// The local connection only when asked for and the pair uses one.
TAdoConnectionMX *GetConnection(const TPripojeni &pripojeni, bool local);
// The same with its dialect; the local database is always Jet.
TAdoConnectionMX *GetConnectionTypDB(const TPripojeni &pripojeni, bool local, TTypDB &typDB);
bool IsJetWritable(const TPripojeni &pripojeni);

// How SQL text is run on a connection. openQuery returns an open read-only
// dataset positioned on its first row; execSQL returns the rows affected.
struct UrSqlRunners {
    std::function<std::unique_ptr<DataSet>(TAdoConnectionMX *db, const QString &sql)> openQuery;
    std::function<int(TAdoConnectionMX *db, const QString &sql)> execSQL;
};
UrSqlRunners &GetUrSqlRunners();
// Empty runners are the library's.
std::unique_ptr<DataSet> UrOpenQuery(TAdoConnectionMX *db, const QString &sql);
int UrExecSQL(TAdoConnectionMX *db, const QString &sql);
