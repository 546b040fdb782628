/*
 * Runs one connection through four combinations of assigned, open and flagged, and compares the
 * plain query PripojeniAktivni with CheckPripojeniAktivni, which reports the same answer by
 * throwing. Both must agree in every case.
 */
#include "AdoDbMX.h"
#include "SysUtilsMX.h"
#include "uUrPripojeni.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The pair is usable only when the data module marked it active and its
// server connection is really open; a closed or missing connection never is.
TEST(UrPripojeni, ActiveOnlyWithAnOpenServerConnectionAndTheFlag)
{
    // Declared before the connection, so the directory is removed after the connection object is
    // gone.
    QTemporaryDir dir;
    TAdoConnectionMX db;
    db.SetConnectionString(QStringLiteral("Data source=\"%1\"").arg(dir.filePath(QStringLiteral("x.mdb"))));

    struct Case {
        const char *name;
        bool assigned, open, flag, active;
    } cases[] = {
        {"no connection, flag set", false, false, true, false},
        {"closed connection, flag set", true, false, true, false},
        {"open connection, flag clear", true, true, false, false},
        {"open connection, flag set", true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The connection is shared by all cases, so each one sets its state first and does not
        // depend on the case before.
        if (c.open) db.Open(); else db.Close();
        TPripojeni p;
        p.dbServer = c.assigned ? &db : nullptr;
        SetPripojeniAktivni(p, c.flag);
        EXPECT_EQ(PripojeniAktivni(p), c.active);
        if (c.active) {
            EXPECT_NO_THROW(CheckPripojeniAktivni(p));
            continue;
        }
        try {
            CheckPripojeniAktivni(p);
            ADD_FAILURE() << "no error raised";
        } catch (const EErrorMX &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Žádná databáze není aktivní."));
            EXPECT_EQ(e.Ikona(), 48);
        }
    }
}
