// A compact or repair killed at any moment: the original survives byte for
// byte until the copy is in place, and the next start's opening puts things
// right with every row the original could give.

#include "AdoUtilsMXUdrzba.h"
#include "CapturedLog.h"
#include "CoreServices.h"
#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "KilledChild.h"
#include "LocalDbFixture.h"

#include "Exception.h"
#include "LocalMaintenance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

constexpr int kRows = 40000;

// Where the killer strikes: when a name appears in the folder, or after a
// share of an uninterrupted run's time.
struct Moment {
    QString description;
    QString name;       // a file of this name was created or renamed to (one ending in "-": a name it begins)
    double share = -1;  // of the uninterrupted run's time
};

class InterruptedRepair : public LocalDb {
protected:
    void SetUp() override
    {
        LocalDb::SetUp();
        fillFak(kRows, 80);
        db.Close();
    }

    QString fileName() const { return QStringLiteral("Pvr_01_0001.mdb"); }

    // Runs the repair in a child and kills it at the moment.
    bool killAt(const Moment &m, qint64 runNs)
    {
        const auto at = [&m](const QString &name) {
            return name == m.name || (m.name.endsWith(u'-') && name.startsWith(m.name));
        };
        return KillChildAt([this] { RepairJetDatabase(file()); }, dir.path(),
                    m.name.isEmpty() ? std::function<bool(const QString &)>() : at, qint64(m.share * double(runNs)));
    }

    QStringList folder() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(InterruptedRepair, AKilledCompactOrRepairNeverCostsTheOriginal)
{
    const QByteArray sound = FileBytes(file());
    const QMap<qint64, QString> allRows = RowsReadableOneByOne(file(), QStringLiteral("Fak"), kRows);
    ASSERT_EQ(allRows.size(), kRows);
    QByteArray damaged = sound;
    {
        ASSERT_TRUE(WriteFileBytes(file(), sound));
        const QList<int> leaves = DatabasePages(file(), QStringLiteral("Fak"), QStringLiteral("leaf"));
        ASSERT_GT(leaves.size(), 100);
        DamagePage(file(), leaves[leaves.size() / 3]);
        damaged = FileBytes(file());
    }
    const QMap<qint64, QString> readable = RowsReadableOneByOne(file(), QStringLiteral("Fak"), kRows);
    ASSERT_LT(readable.size(), kRows);

    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_real_distribution<double> share(0.0, 1.0);
    for (const bool isDamaged : {false, true}) {
        const QByteArray original = isDamaged ? damaged : sound;
        const QMap<qint64, QString> &rows = isDamaged ? readable : allRows;
        const auto fresh = [&] {
            for (const QString &name : folder()) QFile::remove(dir.filePath(name));
            ASSERT_TRUE(WriteFileBytes(file(), original));
        };
        // The uninterrupted run: how long it takes, and what it leaves.
        fresh();
        QElapsedTimer clock;
        clock.start();
        const TJetRepairResult whole = RepairJetDatabase(file());
        const qint64 runNs = clock.nsecsElapsed();
        ASSERT_EQ(whole.Compact.salvaged, isDamaged);
        const QByteArray finished = FileBytes(file());

        QList<Moment> moments = {
            {QStringLiteral("the copy begun"), fileName() + QStringLiteral(".kopie-neuplna")},
            {QStringLiteral("the copy complete"), fileName() + QStringLiteral(".kopie-hotova")},
            {QStringLiteral("the copy put in place"), fileName()},
        };
        if (isDamaged) moments.insert(2, {QStringLiteral("the original kept"), fileName() + QStringLiteral(".poskozena-")});
        for (int i = 0; i < 4; ++i) {
            const double s = share(random);
            moments << Moment{QStringLiteral("after %1 % of the run").arg(s * 100, 0, 'f', 1), QString(), s};
        }
        for (const Moment &m : moments) {
            SCOPED_TRACE((m.description + (isDamaged ? QStringLiteral(", damaged") : QStringLiteral(", sound"))).toStdString());
            fresh();
            const bool killed = killAt(m, runNs);
            // The copy takes long enough to be killed for sure; the renames
            // after it follow within microseconds, so a loaded machine may let
            // the run end before the kill lands (each of their states is also
            // built exactly in Maintenance.AStartFinishesOrUndoesAnInterruptedRepair).
            if (m.name == fileName() + QStringLiteral(".kopie-neuplna")) {
                EXPECT_TRUE(killed);
            }

            // Until the copy is in place the original is there, unchanged; a damaged one stays for good.
            const QStringList kept = QDir(dir.path()).entryList({fileName() + QStringLiteral(".poskozena-*")}, QDir::Files);
            const QByteArray inPlace = FileBytes(file());
            if (inPlace != original) {
                ASSERT_TRUE(!QFileInfo::exists(file()) || inPlace == finished) << folder().join(u' ').toStdString();
                if (isDamaged) {
                    ASSERT_EQ(kept.size(), 1) << folder().join(u' ').toStdString();
                    EXPECT_EQ(FileBytes(dir.filePath(kept[0])), original);
                } else {
                    EXPECT_TRUE(QFileInfo::exists(file())) << folder().join(u' ').toStdString();
                }
            }

            // The next start.
            CapturedLog log;
            ScopedServices<TCoreServices> services;
            QStringList shown;
            services->logMessage = [&shown](const QString &text, int) { shown << text; };
            OpenDatabaseRepair(&db, tdMSJet, &log);
            ASSERT_TRUE(db.Connected());
            db.Close();
            EXPECT_EQ(RowsMissing(rows, RowsReadableOneByOne(file(), QStringLiteral("Fak"), kRows)), QString());
            const QStringList after = folder();
            const QStringList keptAfter = QDir(dir.path()).entryList({fileName() + QStringLiteral(".poskozena-*")}, QDir::Files);
            EXPECT_EQ(after.size(), isDamaged ? 2 : 1) << after.join(u' ').toStdString();
            ASSERT_EQ(keptAfter.size(), isDamaged ? 1 : 0) << after.join(u' ').toStdString();
            if (isDamaged) {
                EXPECT_EQ(FileBytes(dir.filePath(keptAfter[0])), original);
            }
            for (const QString &text : log.lines + shown)
                EXPECT_FALSE(text.contains(QStringLiteral("Odstraňte"))) << text.toStdString();
        }
    }
}

} // namespace
