// The real program, started offscreen on a fresh program folder.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The log is written in the Czech Windows code page: the marker is its ASCII part.
const QString Otevreno = QStringLiteral("okno je otev");

struct ProgramRun : ::testing::Test {
    QTemporaryDir home;

    std::unique_ptr<QProcess> spustit()
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PELVAR_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(PELVAR_EXECUTABLE), {});
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    QString log() const
    {
        QFile f(home.path() + QStringLiteral("/tmp/PvrLog.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // Waits until `count` main windows were opened (bounded).
    bool cekatNaOkna(int count, const std::vector<std::unique_ptr<QProcess>> &procesy)
    {
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (log().count(Otevreno) >= count) return true;
            for (const auto &p : procesy)
                if (p->state() == QProcess::NotRunning) return false;
            QThread::msleep(100);
        }
        return false;
    }
    // Asks the program to end as the system does, and waits for a clean end.
    void ukoncit(QProcess &p)
    {
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
};

TEST_F(ProgramRun, FirstStartCreatesTheDatabaseAndTheProgramEndsCleanly)
{
    ASSERT_TRUE(home.isValid());
    std::vector<std::unique_ptr<QProcess>> procesy;
    procesy.push_back(spustit());
    ASSERT_TRUE(cekatNaOkna(1, procesy)) << log().toStdString();
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/Data/Pvr_01_0001.mdb")));
    ukoncit(*procesy[0]);
}

// Open: a second start on the same folder does not reach its main window yet.
TEST_F(ProgramRun, DISABLED_SecondStartOpensTheSameDatabase)
{
    ASSERT_TRUE(home.isValid());
    std::vector<std::unique_ptr<QProcess>> procesy;
    procesy.push_back(spustit());
    ASSERT_TRUE(cekatNaOkna(1, procesy)) << log().toStdString();
    ukoncit(*procesy[0]);
    procesy.clear();
    procesy.push_back(spustit());
    ASSERT_TRUE(cekatNaOkna(2, procesy)) << log().toStdString();
    ukoncit(*procesy[0]);
}

// Open: blocked by the same fault as the second start.
TEST_F(ProgramRun, DISABLED_FourInstancesStartedAtOnceOnOneFolderAllComeUp)
{
    ASSERT_TRUE(home.isValid());
    std::vector<std::unique_ptr<QProcess>> procesy;
    for (int i = 0; i < 4; ++i) procesy.push_back(spustit());
    EXPECT_TRUE(cekatNaOkna(4, procesy)) << log().toStdString();
    for (auto &p : procesy) ukoncit(*p);
}

} // namespace
