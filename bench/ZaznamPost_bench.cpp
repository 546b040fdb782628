// Saving records against writing the same rows as plain statements: 10 000
// new records saved (row, key read back, change-log row) in one transaction;
// the same 10 000 row INSERT statements through the same connection layer in
// one transaction; and those plus the change-log row of each as a second
// plain INSERT.
//
// Each is measured cold (one run, the first thing the process does: start it
// with --benchmark_filter=<name>/cold) and warm (repeated runs).

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "uUrClass.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Rows per timed iteration. SetItemsProcessed multiplies by it, so the reported rate counts rows
// and not transactions.
constexpr int RecordCount = 10000;

class TBenchZaznam : public TZaznamBase {
public:
    using TZaznamBase::TZaznamBase;
};

// Width stays 0 for columns whose type has a fixed size, such as the currency and date columns
// below.
TFieldDefMX column(const char *name, TFieldType type, int index, int width = 0)
{
    TFieldDefMX d;
    d.FieldName = QString::fromLatin1(name);
    d.FieldType = type;
    d.Index = index;
    d.Width = width;
    d.ExistsInDB = true;
    d.Visible = true;
    return d;
}

// The column names, types and widths have to agree with the CREATE TABLE Zakazka statement in
// Database, and the offsets from UrFirstSubclassIndex with the Set calls in BM_RecordSaves.
class TBenchZaznamClass : public TZaznamClassOf<TBenchZaznamClass, TZaznamClass, TBenchZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TBenchZaznam"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 7; }
    QString GetTableName() const override { return QStringLiteral("Zakazka"); }
    QString GetFieldNumber(bool) const override { return QStringLiteral("Cislo"); }
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        // The inherited definitions are taken first and the four own columns are added to them.
        TFieldDefsMXArray defs = TZaznamClass::GetFieldDefsMX();
        AddFieldDefMX(defs, column("Cislo", ftWideString, UrFirstSubclassIndex, 20));
        AddFieldDefMX(defs, column("Nazev", ftWideString, UrFirstSubclassIndex + 1, 50));
        AddFieldDefMX(defs, column("Castka", ftCurrency, UrFirstSubclassIndex + 2));
        AddFieldDefMX(defs, column("Datum", ftDateTime, UrFirstSubclassIndex + 3));
        return defs;
    }
};

// Members are destroyed in reverse order: the connection goes before the temporary directory that
// holds its database file.
struct Database {
    QTemporaryDir dir;
    TAdoConnectionMX db;
    TPripojeni pripojeni;
    Database()
    {
        InitUrClass();
        db.SetConnectionString(JetConnectionString(dir.filePath(QStringLiteral("Pvr_01_0001.mdb")), QString()));
        db.Open();
        ExecSQL(QStringLiteral("CREATE TABLE Zakazka (Id COUNTER PRIMARY KEY, Cislo TEXT(20), Nazev TEXT(50), "
                               "Castka CURRENCY, Datum DATETIME)"),
                &db);
        ExecSQL(QStringLiteral("CREATE TABLE Log (Id COUNTER PRIMARY KEY, KodUziv TEXT(15), dZapisu DATETIME, "
                               "tZapisu DATETIME, TypTab INTEGER, TypAg INTEGER, IdApl INTEGER, IdRec INTEGER, "
                               "TypOperace INTEGER, Zmena MEMO, Cislo TEXT(20), cProvozovny INTEGER, IdMaster INTEGER)"),
                &db);
        pripojeni.dbServer = &db;
        pripojeni.TypDB = tdMSJet;
    }
    // The destructor body runs before the members are destroyed, so the connection still exists
    // during DoneUrClass.
    ~Database() { DoneUrClass(); }
    // Clears both tables between iterations, so that each iteration starts without the rows of the
    // one before.
    void empty()
    {
        ExecSQL(QStringLiteral("DELETE FROM Zakazka"), &db);
        ExecSQL(QStringLiteral("DELETE FROM Log"), &db);
    }
};

QString cislo(int i)
{
    return QStringLiteral("Z%1").arg(i);
}

QString nazev(int i)
{
    return QStringLiteral("Zakázka číslo %1").arg(i);
}

const TDateTime Datum = 45352; // 1 March 2024

void BM_RecordSaves(benchmark::State &state)
{
    // Creating the database and its tables happens before the state loop starts, so it is not
    // timed.
    Database d;
    for (auto _ : state) {
        d.db.BeginTrans(QStringLiteral("Bench"));
        for (int i = 0; i < RecordCount; ++i) {
            auto z = TBenchZaznamClass::Instance().Create(d.pripojeni);
            z->SetStringValue(UrFirstSubclassIndex, cislo(i));
            z->SetStringValue(UrFirstSubclassIndex + 1, nazev(i));
            // The same amount as in the plain inserts, which divide by 10000: for i = 8 the raw
            // value is 1000 and the SQL text gets 0.1.
            z->SetCurrencyValue(UrFirstSubclassIndex + 2, Currency::fromRaw(i * 125));
            z->SetDateTimeValue(UrFirstSubclassIndex + 3, Datum);
            z->Post(true);
        }
        // The commit is inside the timed part, so its cost is shared by all the rows.
        d.db.CommitTrans();
        // Emptying the tables is kept out of the measured time.
        state.PauseTiming();
        d.empty();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
}

// Common body of the two plain benchmarks, built like the loop of BM_RecordSaves so that the times
// can be compared.
void plainInserts(benchmark::State &state, bool withLog)
{
    Database d;
    for (auto _ : state) {
        d.db.BeginTrans(QStringLiteral("Bench"));
        for (int i = 0; i < RecordCount; ++i) {
            // The two strings go in with one arg call and the number with a second. A plain %3 is
            // formatted in the C locale, with a decimal point; a decimal comma would split the
            // value list.
            ExecSQL(QStringLiteral("INSERT INTO Zakazka (Cislo, Nazev, Castka, Datum) VALUES ('%1', '%2', %3, #2024-03-01#)")
                        .arg(cislo(i), nazev(i))
                        .arg(i * 125 / 10000.0),
                    &d.db);
            // The record's number is counted from the loop, so no key is read back here.
            if (withLog)
                ExecSQL(QStringLiteral("INSERT INTO Log (KodUziv, dZapisu, tZapisu, TypTab, TypAg, IdApl, IdRec, "
                                       "TypOperace, Zmena, Cislo, cProvozovny, IdMaster) VALUES ('', #2024-03-01#, "
                                       "#10:30:15#, 7, 0, 0, %1, 0, '', '%2', 1, Null)")
                            .arg(i + 1)
                            .arg(cislo(i)),
                        &d.db);
        }
        d.db.CommitTrans();
        state.PauseTiming();
        d.empty();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
}

void BM_PlainInserts(benchmark::State &state)
{
    plainInserts(state, false);
}

// Two statements run for each record, but the items processed still count records: 10000 for 20000
// inserts.
void BM_PlainInsertsWithLogRows(benchmark::State &state)
{
    plainInserts(state, true);
}

} // namespace

// The cold variant is fixed at one iteration; the warm one runs for at least two seconds and is
// repeated three times. The last semicolon is left to the caller.
#define PELVAR_COLD_AND_WARM(fn)                                                                                   \
    BENCHMARK(fn)->Name(#fn "/cold")->Unit(benchmark::kMillisecond)->Iterations(1);                                   \
    BENCHMARK(fn)->Name(#fn "/warm")->Unit(benchmark::kMillisecond)->MinTime(2)->Repetitions(3)

PELVAR_COLD_AND_WARM(BM_RecordSaves);
PELVAR_COLD_AND_WARM(BM_PlainInserts);
PELVAR_COLD_AND_WARM(BM_PlainInsertsWithLogRows);
