// Another running instance for the tests that need a second process: it
// opens the shared and the product database of a storage as the given user,
// holds the user's lock file as a running program does, prints "ready" and
// works until its standard input closes; then it ends as the program ends
// (lock file released, connections closed). Killed, it leaves what it held.
//
//   ur_other_instance <lock dir> <shared database file> <product database file> <user code>

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "Exception.h"
#include "uUrServiceWrapper.h"
#include "uUrSpol.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: ur_other_instance <lock dir> <shared file> <product file> <user>\n");
        return 2;
    }
    try {
        TUloziste uloziste;
        uloziste.TypDB = tdMSJet;
        uloziste.LockDirOverride = args[1];
        TAdoConnectionMX spol, pvr;
        spol.SetConnectionString(JetConnectionString(args[2], QString()));
        pvr.SetConnectionString(JetConnectionString(args[3], QString()));
        spol.Open();
        pvr.Open();
        // Really reading, as an instance does at start.
        SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Cis"), &spol);
        SelectFirstValue(QStringLiteral("SELECT COUNT(*) FROM Cis"), &pvr);

        TUrServiceWrapper coordinator(aplPelvar, args[4], uloziste);
        coordinator.SetConnection(true, &spol);
        coordinator.SetConnection(false, &pvr);
        coordinator.SetCisloUloziste(1);
        coordinator.SetCisloDb(1);
        coordinator.SetEnabled(true);
        std::printf("ready\n");
        std::fflush(stdout);

        std::string line;
        while (std::getline(std::cin, line)) {
        }
        coordinator.SetEnabled(false);
        pvr.Close();
        spol.Close();
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
