// The backup of a large database as the user makes it: "Zálohuj" in the
// backup form, and "Ukončit se zálohou" at the exit question followed by the
// program's end, in this process, on a program folder made with the
// program's own start-up and records: 50 monthly-billed plants over 10
// years (an invoice and a production row per plant and month), with the
// change log grown to about 3.6 million rows from the rows those saves
// wrote (a 200 MB database). The counter "backups" is how many backups the
// exit made ("Ukončení se zálohou" in the log), "archive_mb" the archive's
// size, "question_s" the time until the exit question returned (the rest
// is the program's end).
//
// Making the folder takes minutes: PELVAR_BENCH_ZALOHA names a folder to
// keep it in (made when missing, reused when there), so that two builds
// (an older one, to compare with) back up the same database. Run it on one
// core (taskset -c 0).

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "LocalMaintenance.h"
#include "Currency.h"
#include "DateTime.h"
#include "ProgramFolder.h"
#include "ScriptedDialogService.h"
#include "SqliteConnection.h"
#include "SysUtilsMX.h"
#include "Wiring.h"
#include "ZipUtilsMX.h"
#include "uDPHStore.h"
#include "uHlavniPvr.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uStartPvr.h"
#include "uTabPvr.h"
#include "uUrBackup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <memory>

namespace {

constexpr int PlantCount = 50;
constexpr int FirstYear = 2014;
constexpr int YearCount = 10;
constexpr qint64 LogRows = 3600000;

QString g_root;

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

// The change log grown from the rows the saves wrote: each round copies
// them once more as edits of the same records, a day later each round, each
// with the change of a value it records.
void growChangeLog(const QString &file)
{
    SqliteConnection db;
    db.open({file});
    SqliteCursor count = db.queryNative(QStringLiteral("SELECT COUNT(*) FROM Log"));
    const qint64 seed = count.next() ? count.value(0).toLongLong() : 0;
    if (seed == 0) fail(QStringLiteral("the saves wrote no change log"));
    db.executeNative(QStringLiteral("BEGIN"));
    for (qint64 round = 1; seed * (round + 1) <= LogRows; ++round)
        db.executeNative(QStringLiteral("INSERT INTO Log (KodUziv, dZapisu, tZapisu, TypTab, TypAg, IdApl, IdRec, "
                                        "TypOperace, Zmena, Cislo, cProvozovny, IdMaster) "
                                        "SELECT KodUziv, dZapisu + %1, tZapisu, TypTab, TypAg, IdApl, IdRec, 1, "
                                        "'V' || (abs(random()) % 100), "
                                        "Cislo, cProvozovny, IdMaster FROM Log WHERE Id <= %2")
                             .arg(round)
                             .arg(seed));
    db.executeNative(QStringLiteral("COMMIT"));
}

// A program folder as a first start leaves it, filled, in `root`.
void makeFolder(const QString &root)
{
    ProgramFolder::create(root, QStringLiteral(PELVAR_SOURCE_RESOURCES)).installShippedFiles();
    SetProgramArguments({});
    {
        ScopedScriptedDialogs dialogs;
        InitAplikace(nullptr);
        if (!TabPvr()) fail(QStringLiteral("the program did not start on ") + root);
        fillPlantsAndYears(TabPvr()->GetPripojeni());
        UkonciAplikaci();
    }
    ProgramFolder::reset();
    growChangeLog(root + QStringLiteral("Data/Pvr_01_0001.mdb"));
}

// The program started on the folder, its questions answered by the script.
struct Program {
    ScopedScriptedDialogs dialogs;
    Program()
    {
        ProgramFolder::create(g_root, QStringLiteral(PELVAR_SOURCE_RESOURCES));
        SetProgramArguments({});
        InitAplikace(nullptr);
        if (!TabPvr()) fail(QStringLiteral("the program did not start on ") + g_root);
    }
    ~Program()
    {
        if (TabPvr()) UkonciAplikaci();
        ProgramFolder::reset();
    }
};

int backupsLogged()
{
    QFile log(g_root + QStringLiteral("tmp/PvrLog.txt"));
    if (!log.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = log.readAll();
    return int(text.count(QStringLiteral("Ukončení se zálohou: ").toUtf8()) +
               text.count(QByteArray("Ukon\xe8\x65n\xed se z\xe1lohou: ")));
}

double archiveMb()
{
    return double(QFileInfo(g_root + QStringLiteral("Zaloha/Pvr_01_0001.mdb.zip")).size()) / (1024.0 * 1024.0);
}

// "Zálohuj" in the backup form, into the program's backup folder, over the last backup.
void BM_ManualBackup(benchmark::State &state)
{
    Program program;
    for (auto _ : state) {
        TfUrBackup form;
        form.Init(true, 1, TabPvr()->GetCisloVerDB());
        form.editDir->setText(g_root + QStringLiteral("Zaloha/"));
        form.chbPrepsatZalohu->setChecked(true);
        program.dialogs->push(ScriptedAnswer::Press(0)); // the success message
        form.Zalohuj();
        if (form.result() != QDialog::Accepted) fail(QStringLiteral("the backup did not succeed"));
    }
    state.counters["archive_mb"] = archiveMb();
}

// "Ukončit se zálohou" at the exit question, until the program has ended.
void BM_ExitWithBackup(benchmark::State &state)
{
    double backups = 0, question = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<Program>();
        auto okno = std::make_unique<TfHlavniPvr>();
        okno->FormCreate();
        okno->Init();
        SetHlavniOknoUvolneni([&okno] { okno.reset(); });
        okno->show();
        QApplication::processEvents();
        const int before = backupsLogged();
        program->dialogs->push(ScriptedAnswer::Press(0)); // "Ukončit se zálohou"
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        okno->ConfirmUkonceni();
        question += double(clock.nsecsElapsed()) / 1e9;
        okno.reset();
        UkonciAplikaci();
        state.PauseTiming();
        SetHlavniOknoUvolneni({});
        program.reset();
        backups += backupsLogged() - before;
        state.ResumeTiming();
    }
    state.counters["backups"] = backups / double(state.iterations());
    state.counters["question_s"] = question / double(state.iterations());
    state.counters["archive_mb"] = archiveMb();
}

// What the backup's test adds, each part alone: the engine's quick check of
// the database as the backup holds it (in a read transaction), and the test
// of the archive's entries against their CRCs, read from the disk.
void BM_PartQuickCheck(benchmark::State &state)
{
    for (auto _ : state) {
        TAdoConnectionMX db;
        db.SetConnectionString(JetConnectionString(g_root + QStringLiteral("Data/Pvr_01_0001.mdb"), QString()));
        db.Open();
        db.BeginTransBase();
        if (!CheckLocalDatabase(db.Engine()).isEmpty()) fail(QStringLiteral("the quick check found damage"));
        db.RollbackTrans();
        db.Close();
    }
}

// Builds before the whole-file writer had no test of an archive.
#if __has_include("WholeFileWriter.h")
void BM_PartArchiveTest(benchmark::State &state)
{
    const QString archive = g_root + QStringLiteral("Zaloha/Pvr_01_0001.mdb.zip");
    if (!QFileInfo::exists(archive)) fail(QStringLiteral("no archive yet: run a backup first"));
    for (auto _ : state) {
        state.PauseTiming();
        const int fd = ::open(QFile::encodeName(archive).constData(), O_RDONLY);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
        state.ResumeTiming();
        if (!ZipTestArchive(archive)) fail(QStringLiteral("the archive does not test whole"));
    }
}
BENCHMARK(BM_PartArchiveTest)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

BENCHMARK(BM_ManualBackup)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_PartQuickCheck)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExitWithBackup)->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    WireServices();
    QTemporaryDir temporary;
    g_root = qEnvironmentVariable("PELVAR_BENCH_ZALOHA");
    if (g_root.isEmpty()) g_root = temporary.path();
    if (!g_root.endsWith(u'/')) g_root += u'/';
    if (!QFileInfo::exists(g_root + QStringLiteral("Data/Pvr_01_0001.mdb"))) {
        QDir().mkpath(g_root);
        makeFolder(g_root);
    }
    QDir().mkpath(g_root + QStringLiteral("Zaloha"));
    std::fprintf(stderr, "database: %.1f MB\n",
                 double(QFileInfo(g_root + QStringLiteral("Data/Pvr_01_0001.mdb")).size()) / (1024.0 * 1024.0));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
