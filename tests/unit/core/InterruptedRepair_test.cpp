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

#include <QDateTime>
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

#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Every file step of this program (a rename, a removal, a sync) passes
// through these: a child armed with a count kills itself right after that
// many steps, so that a run can be stopped between any two of them.
namespace {
int g_fileStepsBeforeKill = 0; // 0: not armed
// Run after every file step of this process while set: what another program
// does meanwhile.
std::function<void()> g_afterEachFileStep;

int afterFileStep(int rc)
{
    if (rc == 0 && g_fileStepsBeforeKill > 0 && --g_fileStepsBeforeKill == 0) ::raise(SIGKILL);
    if (rc == 0 && g_afterEachFileStep) {
        const std::function<void()> action = std::move(g_afterEachFileStep);
        action();
        if (!g_afterEachFileStep) g_afterEachFileStep = action;
    }
    return rc;
}

template <class F>
F nextDefinition(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" {
int rename(const char *from, const char *to) noexcept
{
    static const auto real = nextDefinition<int (*)(const char *, const char *)>("rename");
    return afterFileStep(real(from, to));
}
int renameat(int fromDir, const char *from, int toDir, const char *to) noexcept
{
    static const auto real = nextDefinition<int (*)(int, const char *, int, const char *)>("renameat");
    return afterFileStep(real(fromDir, from, toDir, to));
}
int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned flags) noexcept
{
    static const auto real = nextDefinition<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    return afterFileStep(real(fromDir, from, toDir, to, flags));
}
int unlink(const char *name) noexcept
{
    static const auto real = nextDefinition<int (*)(const char *)>("unlink");
    return afterFileStep(real(name));
}
int unlinkat(int dir, const char *name, int flags) noexcept
{
    static const auto real = nextDefinition<int (*)(int, const char *, int)>("unlinkat");
    return afterFileStep(real(dir, name, flags));
}
int fsync(int fd)
{
    static const auto real = nextDefinition<int (*)(int)>("fsync");
    return afterFileStep(real(fd));
}
}

namespace {

// Runs `work` in a child killed right after its `steps`-th file step. True
// when it was killed, false when it ended first.
bool KillAfterFileSteps(const std::function<void()> &work, int steps)
{
    const pid_t child = ::fork();
    if (child == 0) {
        g_fileStepsBeforeKill = steps;
        try {
            work();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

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

// What an interrupted run leaves for the start, each state killed again
// between every two file steps of the start: the start after it never loses
// the kept original nor a complete copy, never leaves the database's name
// empty while a kept original lies beside it (the program would make a new,
// empty database there), never puts a cut or foreign trace over a sound
// database, and shows a repair's account once.
class InterruptedStart : public LocalDb {
protected:
    void SetUp() override
    {
        LocalDb::SetUp();
        fillFak(kStartRows, 60);
        db.Close();
    }
    static constexpr int kStartRows = 1200;
    QStringList folder() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    // Whether some file in the folder holds exactly these bytes.
    bool kept(const QByteArray &bytes) const
    {
        const QStringList names = folder();
        return std::any_of(names.begin(), names.end(),
                           [&](const QString &name) { return FileBytes(dir.filePath(name)) == bytes; });
    }
    // Outside the database's folder: the messages shown, the template.
    QTemporaryDir elsewhere;
};

TEST_F(InterruptedStart, AStartKilledAtAnyFileStepKeepsTheOriginalAndShowsItsAccountOnce)
{
    const QByteArray sound = FileBytes(file());
    const QMap<qint64, QString> allRows = TableRows(file(), QStringLiteral("Fak"));
    ASSERT_EQ(allRows.size(), kStartRows);
    {
        const QString sablona = elsewhere.filePath(QStringLiteral("sablona.mdb"));
        ASSERT_TRUE(WriteFileBytes(sablona, sound));
        TAdoConnectionMX c;
        c.SetConnectionString(connStr(sablona));
        c.Open();
        ExecSQL(QStringLiteral("DELETE FROM Fak"), &c);
    }
    // An older version of the database, cut in half (its header intact).
    QByteArray older;
    {
        TAdoConnectionMX c;
        c.SetConnectionString(connStr(file()));
        c.Open();
        ExecSQL(QStringLiteral("DELETE FROM Fak WHERE Id > 500"), &c);
        c.Close();
        older = FileBytes(file());
        older.truncate(older.size() / 2);
        ASSERT_TRUE(WriteFileBytes(file(), sound));
    }
    // A repair of a damaged leaf, killed after it kept its original: the
    // kept original, its unshown account and the complete copy.
    DamagePage(file(), DatabasePages(file(), QStringLiteral("Fak"), QStringLiteral("leaf")).value(10));
    const QByteArray damaged = FileBytes(file());
    const QMap<qint64, QString> readable = RowsReadableOneByOne(file(), QStringLiteral("Fak"), kStartRows);
    ASSERT_LT(readable.size(), kStartRows);
    const TJetRepairResult repair = RepairJetDatabase(file());
    ASSERT_TRUE(repair.AccountWritten);
    const QString keptName = repair.DamagedCopy;
    // When the run wrote its files: the minute its kept original's name gives.
    const QDateTime runAt =
        QDateTime::fromString(keptName.right(15), QStringLiteral("yyyy-MM-dd-HHmm")).addSecs(1);
    ASSERT_TRUE(runAt.isValid()) << keptName.toStdString();
    const QByteArray account = FileBytes(LocalUnshownRepairAccountName(keptName));
    const QByteArray copy = FileBytes(file());
    ASSERT_EQ(FileBytes(keptName), damaged);

    const QString complete = LocalCompleteCopyName(file());
    const QString tmp = LocalOlderTemporaryName(file());
    // Files whose first sector reads as zeros (a lost disk block): the
    // database's all the same where they lie under the start's own names.
    const auto zeroedStart = [](QByteArray bytes, int length = 512) {
        return bytes.replace(0, length, QByteArray(length, '\0'));
    };
    const QByteArray damagedZeroed = zeroedStart(damaged), soundZeroed = zeroedStart(sound);
    const QByteArray damagedPageZeroed = zeroedStart(damaged, DatabasePageSize(keptName));
    // The complete copy cut in half at a page's end, and the rows of its pages left.
    QByteArray copyCut;
    QMap<qint64, QString> copyCutRows;
    {
        const QString whole = elsewhere.filePath(QStringLiteral("kopie.mdb"));
        ASSERT_TRUE(WriteFileBytes(whole, copy));
        const int pageSize = DatabasePageSize(whole);
        copyCut = copy.left(copy.size() / 2 / pageSize * pageSize);
        copyCutRows = RowsOnIntactPages(whole, QStringLiteral("Fak"), {}, copyCut.size());
        ASSERT_GT(copyCutRows.size(), 0);
        ASSERT_LT(copyCutRows.size(), readable.size());
    }
    // An older run's original that passes the check, of which the sound
    // database at the name changed rows since.
    QByteArray olderSound;
    {
        const QString scratch = elsewhere.filePath(QStringLiteral("starsi.mdb"));
        ASSERT_TRUE(WriteFileBytes(scratch, sound));
        TAdoConnectionMX c;
        c.SetConnectionString(connStr(scratch));
        c.Open();
        ExecSQL(QStringLiteral("UPDATE Fak SET Text = 'dříve' WHERE Id <= 50"), &c);
        ExecSQL(QStringLiteral("DELETE FROM Fak WHERE Id > 1100"), &c);
        c.Close();
        olderSound = FileBytes(scratch);
    }
    const QString setAside = file() + QStringLiteral(".prerusena-2026-01-05-0800");
    QByteArray random(9000, Qt::Uninitialized);
    std::mt19937 bytes(90);
    for (char &b : random) b = char(bytes() & 0xFF);
    struct State {
        const char *what;
        QList<std::pair<QString, QByteArray>> left; // written in this order, as the run wrote them
        QMap<qint64, QString> rows;                 // in the database after the start; none: no database
        QList<QByteArray> precious;                 // bytes some file must always hold
        bool account;                               // a repair's account is shown
    };
    const State states[] = {
        {"no database: the kept original, its account and the complete copy",
         {{complete, copy}, {LocalUnshownRepairAccountName(keptName), account}, {keptName, damaged}},
         readable, {damaged}, true},
        {"no database: the kept original and its account, the copy gone",
         {{LocalUnshownRepairAccountName(keptName), account}, {keptName, damaged}}, readable, {damaged}, true},
        // A repair killed before it moved its original: an account of an
        // original that was never kept, which no start may show.
        {"the damaged original at the name, its complete copy and the account written",
         {{file(), damaged}, {complete, copy}, {LocalUnshownRepairAccountName(keptName), account}}, readable, {damaged},
         true},
        {"a cut older .tmp beside a sound database", {{file(), sound}, {tmp, older}}, allRows, {sound, older}, false},
        {"a sound older .tmp beside the sound database written since", {{tmp, olderSound}, {file(), sound}}, allRows,
         {sound, olderSound}, false},
        {"a random .tmp and no database", {{tmp, random}}, {}, {random}, false},
        {"a random .tmp and an empty database", {{file(), QByteArray()}, {tmp, random}}, {}, {random}, false},
        // No database, and a file at one of the start's names that may hold
        // its data whatever its first bytes say: it comes back to be repaired.
        {"no database: the kept original with its first sector zeroed, and its account",
         {{LocalUnshownRepairAccountName(keptName), account}, {keptName, damagedZeroed}}, readable, {damagedZeroed},
         true},
        {"no database: the kept original with its first page zeroed, and its account",
         {{LocalUnshownRepairAccountName(keptName), account}, {keptName, damagedPageZeroed}}, readable,
         {damagedPageZeroed}, true},
        {"no database: the kept original with its first sector zeroed, its account and the complete copy",
         {{complete, copy}, {LocalUnshownRepairAccountName(keptName), account}, {keptName, damagedZeroed}}, readable,
         {damagedZeroed}, true},
        {"no database: an older .tmp with its first sector zeroed", {{tmp, soundZeroed}}, allRows, {soundZeroed}, true},
        {"no database: a cut complete copy alone", {{complete, copyCut}}, copyCutRows, {copyCut}, true},
        {"no database: a file set aside alone", {{setAside, sound}}, allRows, {sound}, false},
        // Both may hold the data: the one more rows read from comes back, the other is kept.
        {"no database: the kept original with its first sector zeroed and a cut complete copy",
         {{complete, copyCut}, {LocalUnshownRepairAccountName(keptName), account}, {keptName, damagedZeroed}}, readable,
         {damagedZeroed, copyCut}, true},
    };
    const QString shownFile = elsewhere.filePath(QStringLiteral("shown"));
    // The start as far as the database's files go: the traces settled, then
    // the database opened (and repaired) where there is one. Each message
    // shown is appended to a file, so that a killed start's count too.
    const auto start = [&] {
        // A start is a run of its own: what an earlier one showed counts for nothing.
        ForgetShownRepairAccounts();
        CapturedLog log;
        ScopedServices<TCoreServices> services;
        services->logMessage = [&shownFile](const QString &text, int) {
            QFile f(shownFile);
            if (f.open(QIODevice::Append)) f.write(text.toUtf8().replace('\n', ' ') + '\n');
        };
        FinishInterruptedJetMaintenance(file(), &log);
        if (!QFileInfo::exists(file())) return false;
        // The template the database was made from tells the tables of a file whose schema page is lost.
        LocalSalvageOptions options;
        options.referenceDatabase = [this] { return elsewhere.filePath(QStringLiteral("sablona.mdb")); };
        OpenDatabaseRepair(&db, tdMSJet, &log, options);
        db.Close();
        return true;
    };
    const auto shownAccounts = [&shownFile] {
        return QString::fromUtf8(FileBytes(shownFile)).count(QStringLiteral("Program dokončil"));
    };
    for (const State &st : states) {
        SCOPED_TRACE(st.what);
        bool killed = true;
        for (int steps = 1; killed; ++steps) {
            SCOPED_TRACE(QStringLiteral("killed after %1 file steps").arg(steps).toStdString());
            ASSERT_LT(steps, 400);
            for (const QString &name : folder()) QFile::remove(dir.filePath(name));
            QFile::remove(shownFile);
            // Each file as the run wrote it: within the minute its kept original's name gives.
            for (const auto &[name, content] : st.left) {
                ASSERT_TRUE(WriteFileBytes(name, content));
                QFile f(name);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(runAt, QFileDevice::FileModificationTime));
            }
            killed = KillAfterFileSteps([&] { start(); }, steps);
            for (const QByteArray &b : st.precious) EXPECT_TRUE(kept(b)) << folder().join(u' ').toStdString();
            const qsizetype shownKilled = shownAccounts();
            const auto noOriginalGone = [&] {
                EXPECT_FALSE(FileBytes(shownFile).contains("už pod jménem")) << FileBytes(shownFile).toStdString();
            };
            noOriginalGone();

            // The next start, whole.
            QFile::remove(shownFile);
            const bool opened = start();
            ASSERT_EQ(opened, !st.rows.isEmpty()) << folder().join(u' ').toStdString();
            if (opened) {
                EXPECT_EQ(RowsMissing(st.rows, TableRows(file(), QStringLiteral("Fak"))), QString());
            }
            for (const QByteArray &b : st.precious) EXPECT_TRUE(kept(b)) << folder().join(u' ').toStdString();
            const qsizetype shownNext = shownAccounts();
            noOriginalGone();
            EXPECT_LE(shownNext, 1) << FileBytes(shownFile).toStdString();
            EXPECT_EQ(shownKilled + shownNext >= 1, st.account) << shownKilled << " + " << shownNext;

            // The start after it has nothing more to say, and changes nothing.
            QFile::remove(shownFile);
            const QStringList settled = folder();
            EXPECT_EQ(start(), opened);
            EXPECT_EQ(FileBytes(shownFile), QByteArray());
            EXPECT_EQ(folder(), settled);
        }
    }
}

// A file put at the database's name by another program between the repair's
// two renames (after the original was kept, before the copy took its place):
// the repair fails, and nothing is deleted on the assumption that the file at
// the name is the original. The complete copy and the account stay, and the
// next start puts the copy in place and keeps that file under a dated name.
TEST_F(InterruptedStart, AFileAtTheNameBetweenTheRenamesNeverCostsTheCopy)
{
    DamagePage(file(), DatabasePages(file(), QStringLiteral("Fak"), QStringLiteral("leaf")).value(10));
    const QByteArray damaged = FileBytes(file());
    const QMap<qint64, QString> readable = RowsReadableOneByOne(file(), QStringLiteral("Fak"), kStartRows);
    const QByteArray foreign("not the original");
    const QString complete = LocalCompleteCopyName(file());
    g_afterEachFileStep = [&] {
        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("Pvr_01_0001.mdb.poskozena-*")}, QDir::Files);
        if (QFileInfo::exists(file()) || kept.filter(QStringLiteral(".zprava")).size() == kept.size()) return;
        g_afterEachFileStep = nullptr;
        WriteFileBytes(file(), foreign);
    };
    EXPECT_THROW(RepairJetDatabase(file()), Exception);
    g_afterEachFileStep = nullptr;
    EXPECT_EQ(FileBytes(file()), foreign);
    EXPECT_TRUE(QFileInfo::exists(complete)) << folder().join(u' ').toStdString();
    EXPECT_TRUE(kept(damaged)) << folder().join(u' ').toStdString();

    CapturedLog log;
    ScopedServices<TCoreServices> services;
    QStringList shown;
    services->logMessage = [&shown](const QString &text, int) { shown << text; };
    OpenDatabaseRepair(&db, tdMSJet, &log);
    db.Close();
    EXPECT_EQ(RowsMissing(readable, TableRows(file(), QStringLiteral("Fak"))), QString());
    EXPECT_TRUE(kept(damaged));
    EXPECT_TRUE(kept(foreign));
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("Pvr_01_0001.mdb.prerusena-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << folder().join(u' ').toStdString();
    ASSERT_EQ(shown.size(), 2) << shown.join(u'\n').toStdString();
    EXPECT_EQ(shown[0], QStringLiteral("Pod jménem databáze %1 stál soubor, který vznikl až po přerušené opravě databáze. "
                                       "Zůstal beze změny uložen jako %2.")
                            .arg(file(), dir.filePath(aside[0])));
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("Program dokončil úspěšně opravu databáze"))) << shown[1].toStdString();
}

} // namespace
