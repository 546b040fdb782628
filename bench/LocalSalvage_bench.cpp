// The salvage of a large damaged file: a product database made by the
// program's structure scripts with 25 000 rows a unit of size (production,
// invoices with long texts on overflow pages, a change log), damaged at a
// leaf, an interior page of the production table and the schema page holding
// the invoices' entry, and cut in the middle of a page near its end. Timed:
// the compact that finds it damaged and salvages it, reference structure and
// all, at one unit and at eight (200 000 rows), which must cost about eight
// times as much. Also the same file whose only damage is one flipped bit of
// the header's reserved bytes, where every layout that nearly every page
// parses under is judged by the cells that read whole.

#include "LocalMaintenance.h"
#include "SqliteConnection.h"
#include "uSablonaDb.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// Rows a unit of size.
constexpr int ProductionRows = 21250;
constexpr int InvoiceRows = 2500;
constexpr int LogRows = 1250;

[[noreturn]] void failSalvageBench(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

QString readScripts()
{
    QString script;
    for (const char *name : {"Ramec", "Pvr"}) {
        QFile f(QStringLiteral(PELVAR_SOURCE_RESOURCES "/Sablony/") + QLatin1String(name) + QStringLiteral(".sql"));
        if (!f.open(QIODevice::ReadOnly)) failSalvageBench(f.fileName() + QStringLiteral(": ") + f.errorString());
        script += QString::fromUtf8(f.readAll()) + QStringLiteral(";\n");
    }
    return script;
}

// A page of a table's b-tree by the engine's page statistics.
int pageOf(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    int page = 0;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        page = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    if (page == 0) failSalvageBench(QStringLiteral("no page: ") + QLatin1String(sql));
    return page;
}

struct SalvageFiles {
    QTemporaryDir dir;
    QString sound, reference;
    QList<int> damaged;
    qint64 cut = 0;
};

std::map<int, SalvageFiles *> g_salvageFiles;

SalvageFiles *makeSalvageFiles(int scale)
{
    auto *files = new SalvageFiles;
    files->sound = files->dir.filePath(QStringLiteral("zdrava.mdb"));
    files->reference = files->dir.filePath(QStringLiteral("Pvr.mdb"));
    const QString script = readScripts();
    VytvoritDatabaziZeSkriptu(script, files->reference);
    VytvoritDatabaziZeSkriptu(script, files->sound);
    SqliteConnection c;
    c.open({files->sound});
    const auto each = [](int count) {
        return QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) ").arg(count);
    };
    c.executeNative(QStringLiteral("BEGIN"));
    c.executeNative(each(ProductionRows * scale) + QStringLiteral(
        "INSERT INTO Vyroba (Cislo, dZaloz, mesic, rok, KodVyrobny, Vyroba, VyrobaKumul, Dodavka, DodavkaKumul, Odber, "
        "OdberKumul, TechnologickaSpotreba, TechnologickaSpotrebaKumul, DodavkaVT, DodavkaNT, DodavkaVTKumul, "
        "DodavkaNTKumul) SELECT printf('V%d', n), 44000 + n / 50, n % 12 + 1, 2000 + n / 600, printf('V%d', n % 50), "
        "n * 2.5, n * 30, n, n * 12, 0, 0, n * 0.1, n * 1.2, n / 2, n / 3, n * 6, n * 4 FROM c"));
    c.executeNative(each(InvoiceRows * scale) + QStringLiteral(
        "INSERT INTO Fak (Cislo, CisloFix, CisloVar, dVystav, mesic, rok, KodVyrobny, CenaKUhrade, Pozn, TextFak) "
        "SELECT printf('2024/%05d', n), '2024/', n, 45000 + n, n % 12 + 1, 2024, printf('V%d', n % 50), n * 100.5, "
        "printf('Faktura č. %d', n), CASE WHEN n % 10 = 0 THEN printf('%.*c', 6000, 'ř') END FROM c"));
    c.executeNative(each(LogRows * scale) + QStringLiteral(
        "INSERT INTO Log (KodUziv, dZapisu, TypTab, IdRec, TypOperace, Zmena) "
        "SELECT 'adm', 45000 + n / 10, 7, n, n % 3, printf('Změna %d', n) FROM c"));
    c.executeNative(QStringLiteral("COMMIT"));
    c.close();
    files->damaged = {
        pageOf(files->sound, "SELECT pageno FROM dbstat WHERE name = 'Vyroba' AND pagetype = 'leaf' "
                                 "ORDER BY path LIMIT 1 OFFSET (SELECT count(*) / 3 FROM dbstat WHERE name = 'Vyroba' "
                                 "AND pagetype = 'leaf')"),
        pageOf(files->sound, "SELECT pageno FROM dbstat WHERE name = 'Vyroba' AND pagetype = 'internal' "
                                 "ORDER BY path LIMIT 1 OFFSET (SELECT count(*) / 2 FROM dbstat WHERE name = 'Vyroba' "
                                 "AND pagetype = 'internal')"),
        pageOf(files->sound, "SELECT min(pageno) FROM dbstat WHERE name = 'sqlite_schema' AND pagetype = 'leaf' "
                                 "AND pageno > 1"),
    };
    files->cut = QFile(files->sound).size() - 3 * 4096 - 1234;
    return files;
}

void damageCopy(const SalvageFiles *files, const QString &target, bool headerBitOnly)
{
    QFile::remove(target);
    if (!QFile::copy(files->sound, target)) failSalvageBench(QStringLiteral("copy"));
    QFile f(target);
    if (!f.open(QIODevice::ReadWrite)) failSalvageBench(target);
    if (headerBitOnly) {
        f.seek(20);
        f.write(QByteArray(1, char(1)));
        return;
    }
    for (const int page : files->damaged) {
        f.seek(qint64(page - 1) * 4096);
        f.write(QByteArray(4096, char(0xA5)));
    }
    f.resize(files->cut);
}

void BM_SalvageOfADamagedFile(benchmark::State &state)
{
    const int scale = int(state.range(0));
    const bool headerBitOnly = state.range(1) != 0;
    SalvageFiles *&files = g_salvageFiles[scale];
    if (!files) files = makeSalvageFiles(scale);
    const QString damaged = files->dir.filePath(QStringLiteral("poskozena.mdb"));
    const QString copy = files->dir.filePath(QStringLiteral("kopie.mdb"));
    LocalSalvageOptions options;
    options.referenceDatabase = [files] { return files->reference; };
    int percent = 0;
    options.progress = [&percent](int p) { percent = p; };
    qint64 kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        damageCopy(files, damaged, headerBitOnly);
        QFile::remove(copy);
        state.ResumeTiming();
        const LocalCompactResult result = CompactLocalDatabase(damaged, copy, options);
        kept = 0;
        for (const LocalTableSalvage &t : result.tables) kept += t.rowsKept;
        if (!result.salvaged || percent != 100) failSalvageBench(QStringLiteral("not salvaged"));
    }
    state.counters["rows_kept"] = double(kept);
    state.counters["rows"] = double((ProductionRows + InvoiceRows + LogRows) * scale);
}
BENCHMARK(BM_SalvageOfADamagedFile)
    ->ArgsProduct({{1, 8}, {0, 1}})
    ->ArgNames({"scale", "header_bit"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
