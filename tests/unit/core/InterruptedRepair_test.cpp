// A compact or repair killed at any moment (of a sound file, of one with a
// damaged leaf, a torn header or a cut end): the original survives byte for
// byte until the copy is in place, and the next start's opening puts things
// right with every row an uninterrupted run keeps. What a repair lost is in the
// log before the original moves, and the next start shows it once, as the
// uninterrupted repair would have.

#include "AdoUtilsMXUdrzba.h"
#include "CapturedLog.h"
#include "CoreServices.h"
#include "DamagedDatabase.h"
#include "FileBytes.h"
#include "KilledChild.h"
#include "LocalDbFixture.h"

#include "Exception.h"
#include "LocalMaintenance.h"
#include "LocalMaintenanceFiles.h"
#include "LogMX.h"
#include "Win1250.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace {

constexpr int kRows = 40000;

// Where the killer strikes: when a name appears in the folder, or after a
// share of an uninterrupted run's time.
struct Moment {
    QString description;
    QString name;       // a file of a name this matches whole was created or renamed to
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

    // Runs the repair in a child with a program log of its own and kills it at the moment.
    bool killAt(const Moment &m, qint64 runNs)
    {
        const QRegularExpression name(QRegularExpression::anchoredPattern(m.name));
        const auto at = [&name](const QString &created) { return name.match(created).hasMatch(); };
        QFile::remove(logs.filePath(QStringLiteral("PvrLog.txt")));
        return KillChildAt(
            [this] {
                auto log = std::make_unique<TLogMX>();
                log->SetLogDir(logs.path() + u'/');
                log->SetLogFile(QStringLiteral("PvrLog.txt"));
                TLogMX::install(std::move(log));
                RepairJetDatabase(file());
            },
            dir.path(), m.name.isEmpty() ? std::function<bool(const QString &)>() : at, qint64(m.share * double(runNs)));
    }
    QString childLog() const { return FromWin1250(FileBytes(logs.filePath(QStringLiteral("PvrLog.txt")))); }

    // The message of the account written beside a kept original.
    static QString accountWritten(const QString &kept)
    {
        const QJsonDocument doc = QJsonDocument::fromJson(FileBytes(LocalUnshownRepairAccountName(kept)));
        QStringList lines;
        for (const QJsonValue &line : doc.object().value(QStringLiteral("zprava")).toArray()) lines << line.toString();
        return lines.join(QStringLiteral("\r\n"));
    }

    QStringList folder() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    // The kept original, without its account.
    QStringList keptOriginals() const
    {
        QStringList kept = QDir(dir.path()).entryList({fileName() + QStringLiteral(".poskozena-*")}, QDir::Files);
        kept.removeIf([](const QString &name) { return name.contains(QLatin1String(".zprava")); });
        return kept;
    }

    QTemporaryDir logs;
};

TEST_F(InterruptedRepair, AKilledCompactOrRepairNeverCostsTheOriginal)
{
    const QByteArray sound = FileBytes(file());
    const QMap<qint64, QString> allRows = RowsReadableOneByOne(file(), QStringLiteral("Fak"), kRows);
    ASSERT_EQ(allRows.size(), kRows);
    // The originals: sound; a leaf damaged; a header byte torn (the bytes
    // reserved at the end of each page, which the pages contradict); the
    // file cut within a page two thirds in. Each with the rows of its intact
    // pages and what the account of its repair says.
    struct Original {
        const char *what;
        QByteArray bytes;
        QMap<qint64, QString> rows;
        QString said;
        int randomMoments = 1;
    };
    QList<Original> originals{{"sound", sound, allRows, QString(), 4}};
    {
        const QList<int> leaves = DatabasePages(file(), QStringLiteral("Fak"), QStringLiteral("leaf"));
        ASSERT_GT(leaves.size(), 100);
        DamagePage(file(), leaves[leaves.size() / 3]);
        const QMap<qint64, QString> readable = RowsReadableOneByOne(file(), QStringLiteral("Fak"), kRows);
        ASSERT_LT(readable.size(), kRows);
        originals << Original{"a leaf damaged", FileBytes(file()), readable,
                              QStringLiteral("\r\nFak: %1").arg(kRows - readable.size()), 4};
        QByteArray torn = sound;
        torn[20] = char(29);
        originals << Original{"a header byte torn", torn, allRows,
                              QStringLiteral("Hlavička souboru databáze byla poškozená")};
        const QString soundFile = logs.filePath(QStringLiteral("zdrava.mdb"));
        ASSERT_TRUE(WriteFileBytes(soundFile, sound));
        const qint64 cut = sound.size() * 2 / 3 + 1000;
        const QMap<qint64, QString> left = RowsOnIntactPages(soundFile, QStringLiteral("Fak"), {}, cut);
        ASSERT_LT(left.size(), kRows);
        originals << Original{"the file cut", sound.left(cut), left, QStringLiteral("Soubor databáze je zkrácený")};
    }

    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_real_distribution<double> share(0.0, 1.0);
    for (const Original &o : originals) {
        SCOPED_TRACE(o.what);
        const bool isDamaged = o.bytes != sound;
        const QByteArray &original = o.bytes;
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
        // Every row of the intact pages, none altered; the kills must keep as many.
        const QMap<qint64, QString> rows = RowsReadableOneByOne(file(), QStringLiteral("Fak"), kRows);
        ASSERT_EQ(RowsNotKeptOrAltered(o.rows, allRows, rows), QString());
        const QByteArray finished = FileBytes(file());
        // What the uninterrupted repair would show, its kept original's name aside.
        const QString account = JetRepairText(whole).replace(whole.DamagedCopy, QStringLiteral("<kept>"));
        ASSERT_TRUE(account.contains(o.said)) << account.toStdString();

        const QString base = QRegularExpression::escape(fileName());
        QList<Moment> moments = {
            {QStringLiteral("the copy begun"), base + QStringLiteral("\\.kopie-neuplna")},
            {QStringLiteral("the copy complete"), base + QStringLiteral("\\.kopie-hotova")},
            {QStringLiteral("the copy put in place"), base},
        };
        if (isDamaged) {
            moments.insert(2, {QStringLiteral("the account written"), base + QStringLiteral("\\.poskozena-[-0-9]+\\.zprava-neukazana")});
            moments.insert(3, {QStringLiteral("the original kept"), base + QStringLiteral("\\.poskozena-[-0-9]+")});
        }
        for (int i = 0; i < o.randomMoments; ++i) {
            const double s = share(random);
            moments << Moment{QStringLiteral("after %1 % of the run").arg(s * 100, 0, 'f', 1), QString(), s};
        }
        for (const Moment &m : moments) {
            SCOPED_TRACE(m.description.toStdString());
            fresh();
            const bool killed = killAt(m, runNs);
            // The copy takes long enough to be killed for sure; the renames
            // after it follow within microseconds, so a loaded machine may let
            // the run end before the kill lands (each of their states is also
            // built exactly in Maintenance.AStartFinishesOrUndoesAnInterruptedRepair).
            if (m.description == QStringLiteral("the copy begun")) {
                EXPECT_TRUE(killed);
            }

            // Until the copy is in place the original is there, unchanged; a damaged one stays for good.
            const QStringList kept = keptOriginals();
            // Once it is kept, what the repair lost is in its account beside
            // it; the log has it only once the copy is in place.
            if (!kept.isEmpty()) {
                const QString written = accountWritten(dir.filePath(kept[0]));
                EXPECT_EQ(written, QString(account).replace(QStringLiteral("<kept>"), dir.filePath(kept[0])));
                if (FileBytes(file()) != finished) {
                    EXPECT_FALSE(childLog().contains(QStringLiteral("Program dokončil"))) << childLog().toStdString();
                }
            }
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
            const QStringList keptAfter = keptOriginals();
            EXPECT_EQ(after.size(), isDamaged ? 3 : 1) << after.join(u' ').toStdString();
            ASSERT_EQ(keptAfter.size(), isDamaged ? 1 : 0) << after.join(u' ').toStdString();
            if (isDamaged) {
                EXPECT_EQ(FileBytes(dir.filePath(keptAfter[0])), original);
                // The account is shown once, as the uninterrupted repair shows it, and marked as seen.
                const QString keptPath = dir.filePath(keptAfter[0]);
                EXPECT_EQ(shown.filter(QStringLiteral("Program dokončil")).size(), 1) << shown.join(u'\n').toStdString();
                EXPECT_TRUE(shown.contains(QString(account).replace(QStringLiteral("<kept>"), keptPath)))
                    << shown.join(u'\n').toStdString();
                EXPECT_TRUE(after.contains(keptAfter[0] + QStringLiteral(".zprava"))) << after.join(u' ').toStdString();
            } else {
                EXPECT_EQ(shown, QStringList());
            }
            for (const QString &text : log.lines + shown)
                EXPECT_FALSE(text.contains(QStringLiteral("Odstraňte"))) << text.toStdString();

            // The start after it has nothing more to say.
            shown.clear();
            OpenDatabaseRepair(&db, tdMSJet, &log);
            db.Close();
            EXPECT_EQ(shown, QStringList());
        }
    }
}

} // namespace
