// Starting the program: the real executable, offscreen, on a program folder
// made beforehand with the program's own start-up and records, timed from
// its start until its main window is shown with its default list filled
// (PELVAR_QUIT_AFTER_START makes it say "started" on standard output at that
// moment and then end as closed by the system). One folder holds 10 years of
// 20 monthly-billed plants (a production row and an invoice per plant and
// month), the other an empty database. The baseline, in the same run, is the
// same executable ending as soon as its application object exists: what
// loading the program costs before it does anything.
//
// After an unclean end (a lock file left behind) the start compacts each
// database and runs the full check on the copy: "BM_StartAfterUncleanEnd"
// leaves the lock file before every start; "BM_FullCheck" times the full
// check alone on the ten-year database (counter "file_kb": its size),
// "BM_Compact" the whole compact alone, and "BM_UnseenDamage" what the
// compact looks for beyond the engine's checks (texts with NUL, overflow
// chains ending in zeros).
//
// The time to the end of the process (the clean-up after the window) is the
// counter "exit_ms". PELVAR_BENCH_PROGRAM names another executable to start
// (an older build, to compare with), else the one built beside this.

#include "AdoMD.h"
#include "DateTime.h"
#include "LocalMaintenance.h"
#include "LocalUnseenDamage.h"
#include "ProgramFolder.h"
#include "ScriptedDialogService.h"
#include "SysUtilsMX.h"
#include "Wiring.h"
#include "uDPHStore.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uStartPvr.h"
#include "uTabPvr.h"
#include "uUrServiceWrapper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int PlantCount = 20;
constexpr int FirstYear = 2014;
constexpr int YearCount = 10;

struct Folders {
    QTemporaryDir dir;
    QString full, empty;
    QString fullLockFile; // the lock file of the full folder's user
};

Folders *g_folders = nullptr;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

QString plantCode(int plant) { return QStringLiteral("V%1").arg(plant + 1, 2, 10, QLatin1Char('0')); }

void fillPlantsAndYears(const TPripojeni &pripojeni)
{
    {
        auto d = CreatePvrZaznam<TDistributor>(TDistributorClass::Instance(), pripojeni);
        d->SetDefaultValues();
        d->SetCislo(QStringLiteral("EON"));
        d->SetVariant(QStringLiteral("nazev"), Variant(QStringLiteral("E.ON Distribuce, a.s.")));
        d->SetVariant(QStringLiteral("IC"), Variant(QStringLiteral("27232433")));
        d->Post();
    }
    for (int p = 0; p < PlantCount; ++p) {
        auto v = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), pripojeni);
        v->SetDefaultValues();
        v->SetCislo(plantCode(p));
        v->SetStringValue(TVyrobna::iNazev, QStringLiteral("Malá vodní elektrárna %1").arg(p + 1));
        v->SetIntegerValue(TVyrobna::iVyuctovaciObdobi, voMesicni);
        v->SetIntegerValue(TVyrobna::iDruhOZE, ozeVodni);
        v->SetCurrencyValue(TVyrobna::iVykon, Currency(100 + p));
        v->SetCurrencyValue(TVyrobna::iVykupniCena, Currency::fromRaw(35000));
        v->SetDateTimeValue(TVyrobna::idPripojeni, EncodeDate(2010, 3, 15));
        v->SetStringValue(TVyrobna::iIcAdr, QStringLiteral("27232433"));
        v->Post();
    }
    PvrModul()->mdVyrobny->Refresh();
    PvrModul()->mdAdrDistributor->Refresh();
    TDPH dph;
    dph.DPHz = Currency(21);
    pripojeni.dbServer->BeginTrans(QStringLiteral("Bench"));
    for (int y = FirstYear; y < FirstYear + YearCount; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int p = 0; p < PlantCount; ++p) {
                const QString cislo = QStringLiteral("%1%2%3").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(p + 1, 2, 10,
                                                                                                        QLatin1Char('0'));
                const Currency vyroba(1000 + (y * 37 + m * 11 + p * 7) % 900);
                auto f = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), pripojeni);
                f->SetDefaultValues();
                f->SetCislo(cislo);
                f->SetDefaultValuesVyrobna(plantCode(p));
                f->SetIntegerValue(TVyrobaBase::imesic, m);
                f->SetIntegerValue(TVyrobaBase::irok, y);
                f->SetCurrencyValue(TVyrobaBase::iVyroba, vyroba);
                f->SetCurrencyValue(TVyrobaBase::iDodavka, vyroba);
                f->SetDateTimeValue(TFakVyd::idVystav, EncodeDate(y, m, 1) + 35);
                f->SetDateTimeValue(TFakVyd::idZdan, EncodeDate(y, m, 1) + 30);
                f->SetStringValue(TFakVyd::iIcAdr, QStringLiteral("27232433"));
                f->PrepocetCena(dph, false);
                f->Post();

                auto v = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), pripojeni);
                v->SetDefaultValues();
                v->SetKodVyrobny(plantCode(p));
                v->SetMesicRok(TMesicRok{uint16_t(m), uint16_t(y)});
                v->SetCurrencyValue(TVyrobaBase::iVyroba, vyroba);
                v->SetCurrencyValue(TVyrobaBase::iDodavka, vyroba);
                v->SetStringValue(TVyroba::icFak, cislo);
                v->Post();
            }
    pripojeni.dbServer->CommitTrans();
}

// A program folder as a first start leaves it, filled when asked.
QString makeFolder(const QString &root, bool filled, QString *lockFile = nullptr)
{
    ProgramFolder::create(root, QStringLiteral(PELVAR_SOURCE_RESOURCES)).installShippedFiles();
    SetProgramArguments({});
    {
        // Any question would wait for an answer nobody gives: it fails the run instead.
        ScopedScriptedDialogs dialogs;
        InitAplikace(nullptr);
        if (!TabPvr()) fail(QStringLiteral("the program did not start on ") + root);
        if (filled) fillPlantsAndYears(TabPvr()->GetPripojeni());
        if (lockFile) *lockFile = UrServiceWrapper()->OwnLockFileName();
        UkonciAplikaci();
    }
    ProgramFolder::reset();
    return root;
}

struct Run {
    double startedMs = 0, exitMs = 0;
};

Run runProgram(const QString &root, const char *quitAfter)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PELVAR_HOME"), root);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PELVAR_QUIT_AFTER_START"), QString::fromLatin1(quitAfter));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    p.start(qEnvironmentVariable("PELVAR_BENCH_PROGRAM", QStringLiteral(PELVAR_EXECUTABLE)), {});
    Run run;
    QByteArray out;
    while (!out.contains("started")) {
        if (!p.waitForReadyRead(60000)) fail(QStringLiteral("the program ended or hung before its main window"));
        out += p.readAllStandardOutput();
    }
    run.startedMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(QStringLiteral("the program did not end cleanly"));
    run.exitMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return run;
}

void timeRuns(benchmark::State &state, const QString &root, const char *quitAfter)
{
    double exitMs = 0;
    for (auto _ : state) {
        const Run run = runProgram(root, quitAfter);
        state.SetIterationTime(run.startedMs / 1000.0);
        exitMs += run.exitMs;
    }
    state.counters["exit_ms"] = exitMs / static_cast<double>(state.iterations());
}

void BM_StartToMainWindow_10Years20Plants(benchmark::State &state) { timeRuns(state, g_folders->full, "1"); }
void BM_StartToMainWindow_Empty(benchmark::State &state) { timeRuns(state, g_folders->empty, "1"); }
void BM_StartBare(benchmark::State &state) { timeRuns(state, g_folders->empty, "app"); }

void BM_StartAfterUncleanEnd_10Years20Plants(benchmark::State &state)
{
    double exitMs = 0;
    for (auto _ : state) {
        QFile(g_folders->fullLockFile).open(QIODevice::WriteOnly);
        const Run run = runProgram(g_folders->full, "1");
        state.SetIterationTime(run.startedMs / 1000.0);
        exitMs += run.exitMs;
    }
    state.counters["exit_ms"] = exitMs / static_cast<double>(state.iterations());
}

void BM_FullCheck_10Years20Plants(benchmark::State &state)
{
    const QString file = g_folders->full + QStringLiteral("Data/Pvr_01_0001.mdb");
    for (auto _ : state)
        if (!CheckLocalDatabaseIntegrity(file).problems.isEmpty()) fail(QStringLiteral("the full check found damage"));
    state.counters["file_kb"] = static_cast<double>(QFileInfo(file).size()) / 1024.0;
}

// The compact the start runs after an unclean end, alone: the copy, its
// checks and what it looks for that the checks cannot see.
void BM_Compact_10Years20Plants(benchmark::State &state)
{
    const QString file = g_folders->full + QStringLiteral("Data/Pvr_01_0001.mdb");
    const QString copy = g_folders->dir.filePath(QStringLiteral("kopie.mdb"));
    for (auto _ : state) {
        QFile::remove(copy);
        CompactLocalDatabase(file, copy);
    }
    QFile::remove(copy);
}

// What the compact looks for beyond the engine's checks, alone, in the
// compacted copy it looks in: texts with NUL, overflow chains ending in a
// page of zeros.
void BM_UnseenDamage_10Years20Plants(benchmark::State &state)
{
    const QString copy = g_folders->dir.filePath(QStringLiteral("kopie-zdrava.mdb"));
    QFile::remove(copy);
    CompactLocalDatabase(g_folders->full + QStringLiteral("Data/Pvr_01_0001.mdb"), copy);
    for (auto _ : state)
        if (!FindUnseenDamage(copy, {}).isEmpty()) fail(QStringLiteral("rows of the sound database named doubtful"));
    QFile::remove(copy);
}

BENCHMARK(BM_StartToMainWindow_10Years20Plants)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_StartToMainWindow_Empty)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_StartBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_StartAfterUncleanEnd_10Years20Plants)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_FullCheck_10Years20Plants)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compact_10Years20Plants)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnseenDamage_10Years20Plants)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    WireServices();
    Folders folders;
    if (!folders.dir.isValid()) fail(QStringLiteral("no temporary folder"));
    folders.full = makeFolder(folders.dir.filePath(QStringLiteral("plna/")), true, &folders.fullLockFile);
    folders.empty = makeFolder(folders.dir.filePath(QStringLiteral("prazdna/")), false);
    g_folders = &folders;
    // One start of each first, so every timed start finds its files in the cache.
    runProgram(folders.full, "1");
    runProgram(folders.empty, "1");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_folders = nullptr;
    return 0;
}
