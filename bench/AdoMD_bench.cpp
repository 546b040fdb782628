// The in-memory table over the local database: 100 000 rows loaded from a
// table into a TAdoMD, against the same rows read with plain sqlite3 calls
// from the same file in the same run (a first load, and a reload of the same
// table); and 1 000 single rows refreshed by id.

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "Connection.h"
#include "PlainBenchRows.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr int RowCount = 100000;
constexpr int RefreshCount = 1000;

struct BenchDb {
    QTemporaryDir dir;
    QString file;
    TAdoConnectionMX conn;
    BenchDb()
    {
        file = dir.filePath(QStringLiteral("bench.mdb"));
        conn.SetConnectionString(QStringLiteral("Data Source=%1").arg(file));
        conn.Open();
        FillBenchTable(conn, RowCount);
    }
};

BenchDb &db()
{
    static BenchDb instance;
    return instance;
}

void BM_LoadAdoMD(benchmark::State &state)
{
    BenchDb &d = db();
    for (auto _ : state) {
        TAdoMD md;
        md.SetADOConnection(&d.conn);
        md.SetLoadFromAdo(true);
        md.SetCommandText(QStringLiteral("SELECT *\r\nFROM Bench"));
        md.Open();
        benchmark::DoNotOptimize(md.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

// The same table closed and opened again, as a list reloads.
void BM_ReloadAdoMD(benchmark::State &state)
{
    BenchDb &d = db();
    TAdoMD md;
    md.SetADOConnection(&d.conn);
    md.SetLoadFromAdo(true);
    md.SetCommandText(QStringLiteral("SELECT *\r\nFROM Bench"));
    md.Open();
    for (auto _ : state) {
        md.Close();
        md.Open();
        benchmark::DoNotOptimize(md.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

void BM_LoadPlainSqlite(benchmark::State &state)
{
    sqlite3 *plain = nullptr;
    sqlite3_open_v2(db().file.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadPlainBenchRows(plain).size());
    }
    sqlite3_close(plain);
    state.SetItemsProcessed(state.iterations() * RowCount);
}

void BM_RefreshRecordById(benchmark::State &state)
{
    BenchDb &d = db();
    TAdoMD md;
    md.SetADOConnection(&d.conn);
    md.SetLoadFromAdo(true);
    md.SetCommandText(QStringLiteral("SELECT *\r\nFROM Bench\r\nWHERE IdVyrobny >= 0\r\nORDER BY Id"));
    md.Open();
    std::vector<QString> conditions;
    for (int i = 0; i < RefreshCount; ++i) conditions.push_back(QStringLiteral("Id = %1").arg(1 + i * (RowCount / RefreshCount)));
    for (auto _ : state)
        for (const QString &where : conditions) benchmark::DoNotOptimize(md.RefreshRecord(where));
    state.SetItemsProcessed(state.iterations() * RefreshCount);
}

} // namespace

BENCHMARK(BM_LoadAdoMD)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadAdoMD)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlainSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshRecordById)->Unit(benchmark::kMillisecond);
