// The poll of other instances' changes over 25 000 change-log rows of one
// table written by another user: new rows added to a memory table that does
// not hold them yet, and changed rows refreshed in a memory table that holds
// them all. The baseline reads the same log rows and table rows with plain
// sqlite3 calls, every value into structs.

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "uAktualizujDataZLogu.h"
#include "uUrClass.h"
#include "uUrClassList.h"
#include "uUrServiceWrapper.h"
#include "uZaznamLog.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int RowCount = 25000;

class TBenchZaznam : public TZaznamBase {
public:
    using TZaznamBase::TZaznamBase;
};

// Describes the Zakazka table to the poll. The type number 7 and the table name must agree with
// the DoLog call and the CREATE TABLE text in Database, which repeat them as literals.
class TBenchZaznamClass : public TZaznamClassOf<TBenchZaznamClass, TZaznamClass, TBenchZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TBenchZaznam"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 7; }
    QString GetTableName() const override { return QStringLiteral("Zakazka"); }
};

// A complete small installation in a temporary directory: registered record class, service
// wrapper, database with its change log, and the memory table the poll updates. Member order
// matters: destruction runs backwards, so md goes before the connection it points to, and dir
// removes the files last.
struct Database {
    QTemporaryDir dir;
    TAdoConnectionMX db;
    TPripojeni pripojeni;
    TAdoMD md;

    // operace selects what the log claims happened to the rows: sqlInsert for the new-row run,
    // sqlUpdate for the changed-row run. The table itself is filled the same way for both.
    explicit Database(TSQLOperation operace)
    {
        InitUrClass();
        RegisterUrClass(TBenchZaznamClass::Instance());
        TUloziste uloziste;
        uloziste.TypDB = tdMSJet;
        uloziste.LockDirOverride = dir.filePath(QStringLiteral("lock/"));
        CreateUrServiceWrapper(UrServiceWrapperClass(), aplPelvar, QStringLiteral("adm"), uloziste);

        db.SetConnectionString(JetConnectionString(dir.filePath(QStringLiteral("Pvr_01_0001.mdb")), QString()));
        db.Open();
        ExecSQL(QStringLiteral("CREATE TABLE Zakazka (Id COUNTER PRIMARY KEY, Cislo TEXT(20), Nazev TEXT(50))"), &db);
        ExecSQL(QStringLiteral("CREATE TABLE Log (Id COUNTER PRIMARY KEY, KodUziv TEXT(15), dZapisu DATETIME, "
                               "tZapisu DATETIME, TypTab INTEGER, TypAg INTEGER, IdApl INTEGER, IdRec INTEGER, "
                               "TypOperace INTEGER, Zmena MEMO, Cislo TEXT(20), cProvozovny INTEGER, IdMaster INTEGER)"),
                &db);
        // One transaction around all the inserts; otherwise each of the 25 000 statements would
        // commit by itself and setup would be far slower.
        db.BeginTrans(QStringLiteral("Bench"));
        for (int i = 0; i < RowCount; ++i)
            ExecSQL(QStringLiteral("INSERT INTO Zakazka (Cislo, Nazev) VALUES ('Z%1', 'Zakázka %1')").arg(i), &db);
        db.CommitTrans();
        // The counter of a fresh table numbers the rows from 1, so ids 1 to 25000 name exactly the
        // rows just inserted, Z0 having Id 1.
        IntegerArray ids;
        for (int i = 1; i <= RowCount; ++i) ids << i;
        // The log rows carry the user "eva" while the wrapper above was created for "adm", which
        // makes them another user's changes. Only an update gets a change text, naming Nazev; the
        // stored rows keep their inserted values.
        DoLog(ids, 7, 0, tdMSJet, &db, operace, 0, 1, QStringLiteral("eva"), QString(),
              operace == sqlUpdate ? QStringLiteral("Nazev=x") + ZmenaOddelovac : QString());
        pripojeni.dbServer = &db;
        pripojeni.TypDB = tdMSJet;

        md.AddField(QStringLiteral("Id"), ftInteger);
        md.AddField(QStringLiteral("Cislo"), ftWideString, 20);
        md.AddField(QStringLiteral("Nazev"), ftWideString, 50);
        md.SetLoadFromAdo(true);
        md.SetADOConnection(&db);
        // Ties md to the record class, a shared instance that outlives this struct; the destructor
        // therefore closes md and then takes down the wrapper and the class registration, in
        // reverse order of set-up.
        TBenchZaznamClass::Instance().SetMemoryTable(&md, nullptr, false);
    }
    ~Database()
    {
        md.Close();
        FreeUrServiceWrapper();
        DoneUrClass();
    }
    // The memory table opened empty or with every row.
    void openTable(bool plna)
    {
        // Closed first because the command text changes between openings. Ids start at 1, so the
        // condition Id < 0 yields the columns with no rows.
        md.Close();
        md.SetCommandText(plna ? QStringLiteral("SELECT * FROM Zakazka") : QStringLiteral("SELECT * FROM Zakazka WHERE Id < 0"));
        md.Open();
    }
    // The last-seen id is a local that starts at -1 on every call, so each poll reads the whole
    // log again and repeated iterations do the same work.
    void poll()
    {
        int idPoslZmeny = -1; // below the first log row, and known
        AktualizujDataZLogu(false, pripojeni, false, {}, aplPelvar, idPoslZmeny, nullptr);
    }
};

// Each iteration needs an empty memory table, since the previous poll filled it; the reopening is
// kept out of the timing. The count check proves that the poll really added all 25 000 rows.
void BM_PollOfNewRows(benchmark::State &state)
{
    Database d(sqlInsert);
    for (auto _ : state) {
        state.PauseTiming();
        d.openTable(false);
        state.ResumeTiming();
        d.poll();
        if (d.md.RecordCount() != RowCount) state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

// The table is loaded once, before the loop: a refresh leaves the rows in place, so the next poll
// can start from the same state.
void BM_PollOfChangedRows(benchmark::State &state)
{
    Database d(sqlUpdate);
    d.openTable(true);
    for (auto _ : state) d.poll();
    state.SetItemsProcessed(state.iterations() * RowCount);
}

} // namespace

// Initialized by position below: both 64-bit ids come first, then the texts, then the ints, which
// differs from the column order of the SELECT.
struct PlainLogRow {
    int64_t id, idRec;
    std::string kodUziv, zmena;
    int typTab, typAg, typOperace, cProvozovny;
};

struct PlainTableRow {
    int64_t id;
    std::string cislo, nazev;
};

// SQL NULL comes back as a null pointer, from which a std::string must not be built, so it becomes
// an empty string. The text is copied because SQLite's pointer does not survive the next step.
std::string columnText(sqlite3_stmt *st, int i)
{
    const unsigned char *p = sqlite3_column_text(st, i);
    return p ? reinterpret_cast<const char *>(p) : std::string();
}

// Database is built only for its file, which a second, read-only connection then reads. The
// vectors live inside the loop, so their growth and release are part of the measured time.
void BM_PlainReadOfLogAndRows(benchmark::State &state)
{
    Database d(sqlInsert);
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(d.dir.filePath(QStringLiteral("Pvr_01_0001.mdb")).toUtf8().constData(), &raw, SQLITE_OPEN_READONLY,
                    nullptr);
    for (auto _ : state) {
        std::vector<PlainLogRow> log;
        sqlite3_stmt *st = nullptr;
        // Id > -1 selects the same log rows as the poll's starting id of -1. IdRec is column 4
        // here but the second member of PlainLogRow.
        sqlite3_prepare_v2(raw, "SELECT Id, KodUziv, TypTab, TypAg, IdRec, TypOperace, Zmena, cProvozovny FROM Log "
                                "WHERE Id > -1 ORDER BY Id", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            log.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 4), columnText(st, 1),
                           columnText(st, 6), sqlite3_column_int(st, 2), sqlite3_column_int(st, 3),
                           sqlite3_column_int(st, 5), sqlite3_column_int(st, 7)});
        sqlite3_finalize(st);
        std::vector<PlainTableRow> rows;
        sqlite3_prepare_v2(raw, "SELECT Id, Cislo, Nazev FROM Zakazka", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(st, 0), columnText(st, 1), columnText(st, 2)});
        sqlite3_finalize(st);
        if (log.size() != RowCount || rows.size() != RowCount) state.SkipWithError("rows missing");
    }
    sqlite3_close(raw);
    state.SetItemsProcessed(state.iterations() * RowCount);
}

// MinTime(2) makes the library repeat each benchmark until about two seconds are measured. It may
// call the function several times to find the count, each call building a new Database outside the
// timed loop.
BENCHMARK(BM_PollOfNewRows)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PollOfChangedRows)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlainReadOfLogAndRows)->Unit(benchmark::kMillisecond)->MinTime(2);
