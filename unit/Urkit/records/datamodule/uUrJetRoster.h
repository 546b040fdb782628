#pragma once
// Who has a local database file open, read from the lock directory: every
// running instance holds its lock file there for as long as it works, and
// the lock file's name tells the application and database it works with
// (the shared database is open in every instance of the storage). The
// coordinator's data module installs this as the roster of local files.
//
// This instance is listed as this computer's name with the login "Admin";
// another instance by its user code, the one name its lock file carries.

#include "AdoUtilsMXUdrzba.h"
#include "CoreServices.h"

class TUrServiceWrapper;

// The roster of a database file (a path or a bare file name).
QList<TJetRosterEntry> UrJetRoster(const TUrServiceWrapper &coordinator, const QString &fileName);
// The same as "computer\login" items.
StringArray UrJetRosterUsers(const TUrServiceWrapper &coordinator, const QString &fileName);
