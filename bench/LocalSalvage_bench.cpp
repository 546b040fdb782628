// The salvage of a large damaged file: a product database made by the
// program's structure scripts with 200 000 rows (production, invoices with
// long texts on overflow pages, a change log), damaged at a leaf, an
// interior page of the production table and the schema page holding the
// invoices' entry, and cut in the middle of a page near its end. Timed: the
// compact that finds it damaged and salvages it, reference structure and all.

#include "LocalMaintenance.h"
#include "SqliteConnection.h"
#include "uSablonaDb.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int ProductionRows = 170000;
constexpr int InvoiceRows = 20000;
constexpr int LogRows = 10000;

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

SalvageFiles *g_salvage = nullptr;

void makeSalvageFiles()
{
    g_salvage = new SalvageFiles;
    g_salvage->sound = g_salvage->dir.filePath(QStringLiteral("zdrava.mdb"));
    g_salvage->reference = g_salvage->dir.filePath(QStringLiteral("Pvr.mdb"));
    const QString script = readScripts();
    VytvoritDatabaziZeSkriptu(script, g_salvage->reference);
    VytvoritDatabaziZeSkriptu(script, g_salvage->sound);
    SqliteConnection c;
    c.open({g_salvage->sound});
    const auto each = [](int count) {
        return QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) ").arg(count);
    };
    c.executeNative(QStringLiteral("BEGIN"));
    c.executeNative(each(ProductionRows) + QStringLiteral(
        "INSERT INTO Vyroba (Cislo, dZaloz, mesic, rok, KodVyrobny, Vyroba, VyrobaKumul, Dodavka, DodavkaKumul, Odber, "
        "OdberKumul, TechnologickaSpotreba, TechnologickaSpotrebaKumul, DodavkaVT, DodavkaNT, DodavkaVTKumul, "
        "DodavkaNTKumul) SELECT printf('V%d', n), 44000 + n / 50, n % 12 + 1, 2000 + n / 600, printf('V%d', n % 50), "
        "n * 2.5, n * 30, n, n * 12, 0, 0, n * 0.1, n * 1.2, n / 2, n / 3, n * 6, n * 4 FROM c"));
    c.executeNative(each(InvoiceRows) + QStringLiteral(
        "INSERT INTO Fak (Cislo, CisloFix, CisloVar, dVystav, mesic, rok, KodVyrobny, CenaKUhrade, Pozn, TextFak) "
        "SELECT printf('2024/%05d', n), '2024/', n, 45000 + n, n % 12 + 1, 2024, printf('V%d', n % 50), n * 100.5, "
        "printf('Faktura č. %d', n), CASE WHEN n % 10 = 0 THEN printf('%.*c', 6000, 'ř') END FROM c"));
    c.executeNative(each(LogRows) + QStringLiteral(
        "INSERT INTO Log (KodUziv, dZapisu, TypTab, IdRec, TypOperace, Zmena) "
        "SELECT 'adm', 45000 + n / 10, 7, n, n % 3, printf('Změna %d', n) FROM c"));
    c.executeNative(QStringLiteral("COMMIT"));
    c.close();
    g_salvage->damaged = {
        pageOf(g_salvage->sound, "SELECT pageno FROM dbstat WHERE name = 'Vyroba' AND pagetype = 'leaf' "
                                 "ORDER BY path LIMIT 1 OFFSET 500"),
        pageOf(g_salvage->sound, "SELECT pageno FROM dbstat WHERE name = 'Vyroba' AND pagetype = 'internal' "
                                 "ORDER BY path LIMIT 1 OFFSET 3"),
        pageOf(g_salvage->sound, "SELECT min(pageno) FROM dbstat WHERE name = 'sqlite_schema' AND pagetype = 'leaf' "
                                 "AND pageno > 1"),
    };
    g_salvage->cut = QFile(g_salvage->sound).size() - 3 * 4096 - 1234;
}

void damageCopy(const QString &target)
{
    QFile::remove(target);
    if (!QFile::copy(g_salvage->sound, target)) failSalvageBench(QStringLiteral("copy"));
    QFile f(target);
    if (!f.open(QIODevice::ReadWrite)) failSalvageBench(target);
    for (const int page : g_salvage->damaged) {
        f.seek(qint64(page - 1) * 4096);
        f.write(QByteArray(4096, char(0xA5)));
    }
    f.resize(g_salvage->cut);
}

void BM_SalvageOfADamagedFile(benchmark::State &state)
{
    if (!g_salvage) makeSalvageFiles();
    const QString damaged = g_salvage->dir.filePath(QStringLiteral("poskozena.mdb"));
    const QString copy = g_salvage->dir.filePath(QStringLiteral("kopie.mdb"));
    LocalSalvageOptions options;
    options.referenceDatabase = [] { return g_salvage->reference; };
    int percent = 0;
    options.progress = [&percent](int p) { percent = p; };
    qint64 kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        damageCopy(damaged);
        QFile::remove(copy);
        state.ResumeTiming();
        const LocalCompactResult result = CompactLocalDatabase(damaged, copy, options);
        kept = 0;
        for (const LocalTableSalvage &t : result.tables) kept += t.rowsKept;
        if (!result.salvaged || percent != 100) failSalvageBench(QStringLiteral("not salvaged"));
    }
    state.counters["rows_kept"] = double(kept);
    state.counters["rows"] = double(ProductionRows + InvoiceRows + LogRows);
}
BENCHMARK(BM_SalvageOfADamagedFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
