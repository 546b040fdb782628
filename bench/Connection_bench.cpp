// The local database through the program's runners against the same work
// done with plain sqlite3 calls: 100 000 single-row INSERT statements in one
// transaction, and reading them all back with every value of every row read
// (through the query dataset's cursor and fields, and into structs).

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "Field.h"
#include "PlainBenchRows.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr int RowCount = 100000;

// Jet text as the program writes it, and the plain SQLite text of the same row.
QString jetInsert(int i)
{
    // Row 29 becomes 'K29', 29.25, #2013-03-02#, -1, 29. Both %1 marks take the same number, and
    // the day stays within 1 to 28, valid in any month. The .25 is exact in binary, and 999.25
    // fits the default six significant digits.
    return QStringLiteral("INSERT INTO Bench (Kod, Nazev, Castka, Datum, Aktivni, IdVyrobny) VALUES "
                          "('K%1', 'Výrobna číslo %1', %2, #2013-03-%3#, %4, %5)")
        .arg(i)
        .arg(i % 1000 + 0.25)
        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
        .arg(i % 2 ? -1 : 0)
        .arg(i % 97);
}

// The date goes in as an integer, 41340 to 41367, where the Jet text has a date literal. A row
// with a five-digit i takes about 130 bytes; snprintf would cut a statement longer than the
// 256-byte buffer, so check the size when adding columns.
std::string plainInsert(int i)
{
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "INSERT INTO Bench (Kod, Nazev, Castka, Datum, Aktivni, IdVyrobny) VALUES "
                  "('K%d', 'Výrobna číslo %d', %g, %d, %d, %d)",
                  i, i, i % 1000 + 0.25, 41340 + i % 28, i % 2 ? -1 : 0, i % 97);
    return buf;
}

// Seven columns, counting the Id that the inserts leave to the counter. BM_ReadOpenQuery checks
// its cell total against that 7.
const char kJetTable[] = "CREATE TABLE Bench (Id COUNTER PRIMARY KEY, Kod VarChar(15), Nazev VarChar(50), "
                         "Castka CURRENCY, Datum DateTime, Aktivni bit, IdVyrobny Integer)";
// The schema the layer gives the table (the same declared types and the
// trigger that keeps Booleans at -1/0), without the layer's collation, which
// a plain connection does not have.
std::vector<std::string> plainSchema()
{
    QTemporaryDir dir;
    std::vector<std::string> out;
    {
        TAdoConnectionMX conn;
        conn.SetConnectionString(QStringLiteral("Data Source=%1").arg(dir.filePath(QStringLiteral("schema.mdb"))));
        conn.Open();
        ExecSQL(QString::fromLatin1(kJetTable), &conn);
        // Automatic indexes have no SQL text and are filtered out. Sorting by type puts "table"
        // before "trigger", so the statements can be replayed in order; an explicit index would
        // sort ahead of its table.
        std::unique_ptr<TADODataSetMX> ds = OpenQuery(
            QStringLiteral("SELECT sql FROM sqlite_schema WHERE tbl_name = 'Bench' AND sql IS NOT NULL ORDER BY type"),
            true, true, &conn);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QString sql = ds->GetFields()[0]->AsString();
            sql.replace(QStringLiteral("COLLATE JETCI"), QString());
            out.push_back(sql.toStdString());
        }
    }
    return out;
}

// The side measured through the program's connection. dir is declared first so that the directory
// is removed after the connection is gone.
struct LayerDb {
    QTemporaryDir dir;
    TAdoConnectionMX conn;
    LayerDb()
    {
        conn.SetConnectionString(QStringLiteral("Data Source=%1").arg(dir.filePath(QStringLiteral("bench.mdb"))));
        conn.Open();
    }
    void fresh()
    {
        ExecSQL(QStringLiteral("DROP TABLE IF EXISTS Bench"), &conn);
        ExecSQL(QString::fromLatin1(kJetTable), &conn);
    }
    void fill(const std::vector<QString> &sql)
    {
        conn.BeginTrans(QStringLiteral("bench"));
        for (const QString &s : sql) ExecSQL(s, &conn);
        conn.CommitTrans();
    }
};

// The baseline side: the same table and row count through sqlite3 alone, with one prepare, step
// and finalize for each statement text rather than one prepared INSERT with bound values.
struct PlainDb {
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    PlainDb() { sqlite3_open(dir.filePath(QStringLiteral("plain.db")).toUtf8().constData(), &db); }
    ~PlainDb() { sqlite3_close(db); }
    // Takes a single statement, as anything after the first is not compiled. A statement that does
    // not compile ends the whole benchmark program, with its text and the error on stderr.
    void exec(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n%s\n", sql, sqlite3_errmsg(db));
            std::abort();
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
    }
    void fresh()
    {
        // Built on the first call only, since it opens a temporary database through the program's
        // layer. Dropping the table also drops its trigger, so both can be created again each
        // time.
        static const std::vector<std::string> schema = plainSchema();
        exec("DROP TABLE IF EXISTS Bench");
        for (const std::string &s : schema) exec(s.c_str());
    }
    void fill(const std::vector<std::string> &sql)
    {
        // IMMEDIATE takes the write lock at the start instead of at the first INSERT.
        exec("BEGIN IMMEDIATE");
        for (const std::string &s : sql) exec(s.c_str());
        exec("COMMIT");
    }
};

// All texts are prepared before the timed loop, so building strings does not count as insert time.
std::vector<QString> jetStatements()
{
    std::vector<QString> v;
    v.reserve(RowCount);
    for (int i = 0; i < RowCount; ++i) v.push_back(jetInsert(i));
    return v;
}

std::vector<std::string> plainStatements()
{
    std::vector<std::string> v;
    v.reserve(RowCount);
    for (int i = 0; i < RowCount; ++i) v.push_back(plainInsert(i));
    return v;
}

void BM_InsertExecSQL(benchmark::State &state)
{
    LayerDb db;
    const std::vector<QString> sql = jetStatements();
    for (auto _ : state) {
        // Recreating the table is left out of the timing; every iteration then inserts into an
        // empty one, with ids from 1 again.
        state.PauseTiming();
        db.fresh();
        state.ResumeTiming();
        db.fill(sql);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

void BM_InsertPlainSqlite(benchmark::State &state)
{
    PlainDb db;
    const std::vector<std::string> sql = plainStatements();
    for (auto _ : state) {
        state.PauseTiming();
        db.fresh();
        state.ResumeTiming();
        db.fill(sql);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

void BM_ReadOpenQuery(benchmark::State &state)
{
    LayerDb db;
    db.fresh();
    db.fill(jetStatements());
    for (auto _ : state) {
        std::unique_ptr<TADODataSetMX> ds = OpenQuery(QStringLiteral("SELECT * FROM Bench"), true, false, &db.conn);
        // The dataset owns the fields, and these pointers hold only while ds lives. Collected
        // once, the same Field objects give the values of whichever row the cursor is on.
        std::vector<Field *> fields;
        for (const auto &f : ds->GetFields()) fields.push_back(f.get());
        size_t cells = 0;
        for (ds->First(); !ds->Eof(); ds->Next())
            for (Field *f : fields) {
                const Variant v = f->Value();
                benchmark::DoNotOptimize(v);
                ++cells;
            }
        // 100 000 rows of 7 columns make 700 000 cells; a smaller total means that the cursor
        // stopped early or a column is gone.
        if (cells != static_cast<size_t>(RowCount) * 7) state.SkipWithError("cells missing");
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

// Uses the same reader as the plain baseline of the memory table benchmark; taking its size keeps
// the result in use.
void BM_ReadPlainSqlite(benchmark::State &state)
{
    PlainDb db;
    db.fresh();
    db.fill(plainStatements());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadPlainBenchRows(db.db).size());
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

} // namespace

// Three fixed iterations for the inserts, so 300 000 rows per run; the reads below leave the count
// to the library.
BENCHMARK(BM_InsertExecSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertPlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadOpenQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlainSqlite)->Unit(benchmark::kMillisecond);
