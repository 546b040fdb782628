// What writing a file whole costs over QSaveFile's temporary-and-rename: a
// settings file of a few kilobytes, and a backup archive of some megabytes
// copied into place (the size check, the read-back and the folder sync are
// the difference).
#include "WholeFileWriter.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray bytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator random(1);
    for (char &c : data) c = char(random.bounded(256));
    return data;
}

void BM_QSaveFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("soubor"));
    const QByteArray data = bytes(state.range(0));
    for (auto _ : state) {
        QSaveFile f(target);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        benchmark::DoNotOptimize(f.commit());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_WriteFileWhole(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("soubor"));
    const QByteArray data = bytes(state.range(0));
    for (auto _ : state) WriteFileWhole(target, data);
    state.SetBytesProcessed(state.iterations() * data.size());
}

} // namespace

BENCHMARK(BM_QSaveFile)->Arg(4 << 10)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFileWhole)->Arg(4 << 10)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
