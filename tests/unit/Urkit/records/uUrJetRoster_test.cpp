#include "TabModulFixture.h"
#include "TestPaths.h"

#include "AdoUtilsMXUdrzba.h"
#include "uUrJetRoster.h"

#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

namespace {

using namespace tabtest;

// Who is connected to the databases, asked every way the program asks.
struct Seen {
    StringArray product;      // the roster of the open product connection
    StringArray productFile;  // the roster of the product file, through the coordinator
    StringArray shared;       // the roster of the open shared connection, through the coordinator
    StringArray others;       // the product file's users other than this program
    StringArray loggedIn;     // the users of live lock files
    int count = 0;            // the product file's roster read through a new connection
};

struct Roster : TabFixture {
    // Another instance of user kod in a process of its own, working once it has said so.
    std::unique_ptr<QProcess> startOther(const QString &kod)
    {
        auto p = std::make_unique<QProcess>();
        p->start(TestOtherInstanceProgram(), {root + QStringLiteral("lock/"), spolFile(), pvrFile(), kod});
        EXPECT_TRUE(p->waitForStarted(10000));
        QByteArray out;
        while (!out.contains('\n') && p->waitForReadyRead(30000)) out += p->readAllStandardOutput();
        EXPECT_EQ(out, QByteArray("ready\n")) << p->readAllStandardError().toStdString();
        return p;
    }
    Seen seen()
    {
        Seen s;
        TUrServiceWrapper &w = *UrServiceWrapper();
        GetJetUsers(&pvr->dbServer, s.product);
        w.GetConnectedUsers(false, s.productFile, 1, false);
        w.GetConnectedUsers(true, s.shared, 0, false);
        GetOtherJetUsers(pvrConnStr(), s.others);
        w.GetLoggedInUsers(aplPelvar, s.loggedIn, 0);
        s.count = GetJetUserCountByConnStr(pvrConnStr());
        return s;
    }
    void expectAlone(const char *when)
    {
        SCOPED_TRACE(when);
        const Seen s = seen();
        const StringArray me{QSysInfo::machineHostName() + QStringLiteral("\\Admin")};
        EXPECT_EQ(s.product, me);
        EXPECT_EQ(s.productFile, me);
        EXPECT_EQ(s.shared, me);
        EXPECT_EQ(s.others, StringArray());
        EXPECT_EQ(s.loggedIn, StringArray{QStringLiteral("adm")});
        EXPECT_EQ(s.count, 1);
    }
};

// The roster of a local database comes from the lock files of the running
// instances; a second program really running beside this one is listed,
// and only while it runs, whether it ends cleanly or is killed.
TEST_F(Roster, AnotherProcessIsListedWhileItRuns)
{
    startSpol();
    openPvr(false);
    expectAlone("alone");

    const StringArray both{QSysInfo::machineHostName() + QStringLiteral("\\Admin"), QStringLiteral("jan\\Admin")};
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "ended");
        std::unique_ptr<QProcess> jan = startOther(QStringLiteral("jan"));
        {
            const Seen s = seen();
            EXPECT_EQ(s.product, both);
            EXPECT_EQ(s.productFile, both);
            EXPECT_EQ(s.shared, both);
            EXPECT_EQ(s.others, StringArray{QStringLiteral("jan\\Admin")});
            EXPECT_EQ(s.loggedIn, (StringArray{QStringLiteral("adm"), QStringLiteral("jan")}));
            EXPECT_EQ(s.count, 2);
            EXPECT_TRUE(IsDatabaseInUse(pvrConnStr(), tdMSJet));
        }
        if (killed) {
            jan->kill(); // SIGKILL: nothing of its own clean-up runs
            ASSERT_TRUE(jan->waitForFinished(10000));
            EXPECT_EQ(jan->exitStatus(), QProcess::CrashExit);
        } else {
            jan->closeWriteChannel();
            ASSERT_TRUE(jan->waitForFinished(10000));
            EXPECT_EQ(jan->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(jan->exitCode(), 0) << jan->readAllStandardError().toStdString();
        }
        // A killed instance leaves its lock file behind; it no longer counts.
        EXPECT_EQ(QFileInfo::exists(root + QStringLiteral("lock/LockFile_1_Pvr_1_jan")), killed);
        expectAlone(killed ? "after the kill" : "after a clean end");
    }
}

} // namespace
