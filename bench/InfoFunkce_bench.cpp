// An analysis over 100 000 production rows (97 plants, a month each): the
// production and the number of months per plant since 2012, the plant's
// name merged in from a second query and each plant's share computed after
// loading, filled into a result list as the engine does (without showing
// it); against the same grouping as one SQL query run with plain sqlite3
// calls on the same file.

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "Connection.h"
#include "Field.h"
#include "uInfoFunkce.h"
#include "uInfoResults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Row i belongs to plant i % 97 and month i / 97, so 100 000 rows give months 0 to 1030. The last
// month is incomplete: only plants 0 to 89 have a row in it.
constexpr int RowCount = 100000;
constexpr int Plants = 97;

// conn is declared after dir and is therefore destroyed before it, while the temporary directory
// still exists.
struct BenchDb {
    QTemporaryDir dir;
    QString file;
    TAdoConnectionMX conn;
    BenchDb()
    {
        file = dir.filePath(QStringLiteral("vyroba.mdb"));
        conn.SetConnectionString(QStringLiteral("Data Source=%1").arg(file));
        conn.Open();
        ExecSQL(QStringLiteral("CREATE TABLE Vyrobny (Id INTEGER PRIMARY KEY, Nazev VarChar(40))"), &conn);
        ExecSQL(QStringLiteral("CREATE TABLE Vyroba (Id COUNTER PRIMARY KEY, IdVyrobna INTEGER, Datum DATETIME, "
                               "Vyroba CURRENCY)"),
                &conn);
        Connection &engine = conn.Engine();
        // One transaction holds the whole fill; without it SQLite would commit after every INSERT
        // and the fill would take far longer.
        conn.BeginTrans(QStringLiteral("fill"));
        // Ids run from 0 to 96 to match i % Plants below, so the inner join of the plain query
        // drops no production row.
        for (int p = 0; p < Plants; ++p)
            engine.executeWithParams(QStringLiteral("INSERT INTO Vyrobny (Id, Nazev) VALUES (?, ?)"),
                                     {{Variant(p), ftInteger}, {Variant(QStringLiteral("Výrobna %1").arg(p)), ftWideString}});
        const QString sql = QStringLiteral("INSERT INTO Vyroba (IdVyrobna, Datum, Vyroba) VALUES (?, ?, ?)");
        // i / Plants divides whole numbers, so 97 successive rows share a date and each month adds
        // 30.4 days. Month 145 is the first past the 2012 limit (4408 days from the start against
        // 4383), which leaves 85 935 rows to group. Amounts are raw ten-thousandths: i = 7 gives
        // 72500, that is 7.25.
        for (int i = 0; i < RowCount; ++i)
            engine.executeWithParams(sql, {{Variant(i % Plants), ftInteger},
                                           {Variant::fromDateTime(EncodeDate(2000, 1, 1) + (i / Plants) * 30.4), ftDateTime},
                                           {Variant(Currency::fromRaw((i % 1000) * 10000 + 2500)), ftCurrency}});
        conn.CommitTrans();
    }
};

// Built at the first call and kept until the process ends, so both benchmarks read the same file
// and it is filled once, whichever runs first.
BenchDb &db()
{
    static BenchDb instance;
    return instance;
}

TFieldDefMX def(const char *name, TFieldType type, const char *label, int order)
{
    TFieldDefMX d;
    d.FieldName = QString::fromLatin1(name);
    d.FieldType = type;
    d.DisplayLabel = QString::fromUtf8(label);
    d.Visible = true;
    d.ExistsInDB = true;
    d.Width = type == ftWideString ? 40 : 0;
    d.CalcTotal = type == ftCurrency ? ctSum : ctNull;
    d.OrderIndex = order;
    return d;
}

class TVyrobaAnalyza : public TInfoFunkce {
public:
    QString GetCaption() const override { return QStringLiteral("Výroba podle výroben"); }
    QString ClassName() const override { return QStringLiteral("TVyrobaAnalyza"); }
    void Pripojit() override
    {
        AdoConnection = &db().conn;
        TypDB = tdMSJet;
    }
    // The grouping query supplies only Vyroba and Pocet; Nazev is written by MergeKomplexRow and
    // Podil by AfterLoadResults.
    void PrepareFieldDefs() override
    {
        FieldDefs = {def("Nazev", ftWideString, "Výrobna", 1), def("Vyroba", ftCurrency, "Výroba", 2),
                     def("Pocet", ftInteger, "Měsíců", 3), def("Podil", ftFloat, "Podíl", 4)};
    }
    // The alias id is the key LocateKomplexRow searches by, so the two must change together.
    QString GetSelect() const override { return QStringLiteral("IdVyrobna AS id, Sum(Vyroba) AS Vyroba, Count(*) AS Pocet"); }
    QString GetFrom() const override { return QStringLiteral("Vyroba"); }
    // A Jet date literal, in keeping with TypDB. The plain query binds the same day as a number;
    // both limits must stay equal for the timings to compare.
    QString GetWhere() const override { return QStringLiteral("Datum >= #2012-01-01#"); }
    QString GetGroupBy() const override { return QStringLiteral("IdVyrobna"); }
    void LoadResults(TfInfoResults &results) override
    {
        TInfoFunkce::LoadResults(results);
        OpenSqlTable(*results.AdoMd(), {});
    }
    QString GetKomplexSelect() const override { return QStringLiteral("Id, Nazev"); }
    QString GetKomplexFrom() const override { return QStringLiteral("Vyrobny"); }
    // Moves the result table to the plant of the query's current row, so that MergeKomplexRow
    // writes the name into the right record.
    bool LocateKomplexRow(DataSet &query, MemTable &table) override
    {
        return table.Locate(QStringLiteral("id"), query.FieldByName(QStringLiteral("Id"))->Value());
    }
    // Writes the field without Edit or Post, unlike AfterLoadResults, and so leaves both to the
    // caller.
    void MergeKomplexRow(DataSet &query, MemTable &table) override
    {
        table.FieldByName(QStringLiteral("Nazev"))->SetAsString(query.FieldByName(QStringLiteral("Nazev"))->AsString());
    }
    // Needs two passes, as a share can't be known before the whole total. Every amount is at least
    // 0.25, so the total is above zero whenever there is a record to divide; an empty table skips
    // both loops.
    void AfterLoadResults(MemTable &table) override
    {
        double total = 0;
        for (table.First(); !table.Eof(); table.Next()) total += table.FieldByName(QStringLiteral("Vyroba"))->AsFloat();
        for (table.First(); !table.Eof(); table.Next()) {
            table.Edit();
            table.FieldByName(QStringLiteral("Podil"))->SetAsFloat(table.FieldByName(QStringLiteral("Vyroba"))->AsFloat() / total);
            table.Post();
        }
    }
    bool Maximalizovat() const override { return false; }
};

void BM_AnalysisIntoResultList(benchmark::State &state)
{
    // Fills the database before the loop; otherwise the first Pripojit would do it inside the
    // measured time.
    db();
    for (auto _ : state) {
        TfInfoResults *results = nullptr;
        auto analysis = TInfoFunkce::WrapperRun(std::make_unique<TVyrobaAnalyza>(), nullptr, results);
        benchmark::DoNotOptimize(results->AdoMd()->RecordCount());
        // The list is handed out through a raw pointer and has to be freed in each round, while
        // analysis is still alive.
        FreeSezn(results);
    }
}
BENCHMARK(BM_AnalysisIntoResultList)->Unit(benchmark::kMillisecond);

void BM_GroupingAsOneSqlQuery(benchmark::State &state)
{
    // db() has committed the rows by the time it returns, so this second, read-only connection
    // sees them all.
    const QByteArray file = db().file.toUtf8();
    sqlite3 *handle = nullptr;
    sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    const double from = EncodeDate(2012, 1, 1);
    for (auto _ : state) {
        // Preparing and finalizing stay inside the loop, so the baseline also pays for compiling
        // its SQL each time.
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(handle,
                           "SELECT v.IdVyrobna, n.Nazev, SUM(v.Vyroba), COUNT(*) FROM Vyroba v "
                           "JOIN Vyrobny n ON n.Id = v.IdVyrobna WHERE v.Datum >= ? GROUP BY v.IdVyrobna",
                           -1, &stmt, nullptr);
        sqlite3_bind_double(stmt, 1, from);
        double total = 0;
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            total += sqlite3_column_double(stmt, 2);
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 1));
            ++rows;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close(handle);
}
BENCHMARK(BM_GroupingAsOneSqlQuery)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed; offscreen lets
    // the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
