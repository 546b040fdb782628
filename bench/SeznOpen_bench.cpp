// Opening a record list of 100 000 rows (the count, the query, the memory
// table and the grid shown) against the plain sqlite3 read of the same rows
// from the same file in the same run.

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "Connection.h"
#include "JetCollator.h"
#include "JetFunctions.h"
#include "PlainBenchRows.h"
#include "uFormUrSezn.h"
#include "uUrClassList.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Shared by the fill and by the row checks of both benchmarks, so a new size needs changing only
// here.
constexpr int RowCount = 100000;

class TBenchZaznamClass : public TZaznamClassOf<TBenchZaznamClass, TZaznamClass, TZaznamBase> {
public:
    QString ClassName() const override { return QStringLiteral("TBenchZaznam"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 77; }
    QString GetTableName() const override { return QStringLiteral("Bench"); }
    QString GetFieldNumber(bool) const override { return QStringLiteral("Kod"); }
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        TFieldDefsMXArray defs = TZaznamClass::GetFieldDefsMX();
        // Labels go through fromUtf8 because they carry Czech accents; the field names are plain
        // ASCII, for which fromLatin1 is enough.
        auto add = [&defs](const char *name, TFieldType type, int index, int width, const char *label) {
            TFieldDefMX d;
            d.FieldName = QString::fromLatin1(name);
            d.FieldType = type;
            d.Index = index;
            d.Width = width;
            d.ExistsInDB = true;
            d.Visible = true;
            d.DisplayLabel = QString::fromUtf8(label);
            AddFieldDefMX(defs, d);
        };
        // Indexes run without a gap from UrFirstSubclassIndex to UrFirstSubclassIndex + 5, on top
        // of the inherited definitions. Only the two text fields get a width, the others pass 0.
        add("Kod", ftWideString, UrFirstSubclassIndex, 15, "Kód");
        add("Nazev", ftWideString, UrFirstSubclassIndex + 1, 50, "Název");
        add("Castka", ftCurrency, UrFirstSubclassIndex + 2, 0, "Částka");
        add("Datum", ftDateTime, UrFirstSubclassIndex + 3, 0, "Datum");
        add("Aktivni", ftBoolean, UrFirstSubclassIndex + 4, 0, "Aktivní");
        add("IdVyrobny", ftInteger, UrFirstSubclassIndex + 5, 0, "Výrobna");
        return defs;
    }
};

// Members are destroyed in reverse order, so conn goes before dir removes the folder with the
// database in it.
struct BenchDb {
    QTemporaryDir dir;
    QString file;
    TAdoConnectionMX conn;
    TPripojeni pripojeni;
    BenchDb()
    {
        file = dir.filePath(QStringLiteral("bench.mdb"));
        conn.SetConnectionString(QStringLiteral("Data Source=%1").arg(file));
        conn.Open();
        FillBenchTable(conn, RowCount);
        // Points into this same object, so copies of pripojeni are good only while the BenchDb
        // lives.
        pripojeni.dbServer = &conn;
        pripojeni.TypDB = tdMSJet;
    }
};

BenchDb &db()
{
    // Built on the first call and kept until after main returns: the rows are filled once, however
    // often the library reruns a benchmark to settle its iteration count.
    static BenchDb instance;
    return instance;
}

class TBenchSezn : public TfFormUrSezn {
public:
    using TfFormUrSezn::TfFormUrSezn;
    const TZaznamClass *GetZaznamClass() const override { return &TBenchZaznamClass::Instance(); }
    void GetPripojeni(TPripojeni &p) override { p = db().pripojeni; }
    QString UserIniFileName() const override { return {}; }
};

class TBenchSeznClass : public TfFormUrSeznClassOf<TBenchSeznClass, TfFormUrSeznClass, TBenchSezn> {
public:
    QString ClassName() const override { return QStringLiteral("TBenchSezn"); }
};

// The form is created and shown once, outside the timing; each iteration reopens the table on that
// same form.
void BM_OpenRecordList(benchmark::State &state)
{
    BenchDb &d = db();
    TBenchSezn *list = TBenchSeznClass::Instance().CreateForm(nullptr);
    list->Init();
    list->resize(900, 600);
    list->show();
    for (auto _ : state) {
        list->OpenTable(list->PovinnaPodminka());
        QApplication::processEvents(); // the grid paints the first page
        benchmark::DoNotOptimize(list->AdoMd()->RecordCount());
    }
    // Checked once after the loop, on the last opening, so the check costs no measured time.
    if (list->AdoMd()->RecordCount() != RowCount) state.SkipWithError("rows missing");
    state.SetLabel(list->AdoMd()->GetCommandText().simplified().toStdString());
    FreeSezn(list);
    (void)d;
}
BENCHMARK(BM_OpenRecordList)->Unit(benchmark::kMillisecond);

void BM_PlainSqliteRead(benchmark::State &state)
{
    BenchDb &d = db();
    sqlite3 *raw = nullptr;
    // SQLite takes the file name as UTF-8. By now db() has created and filled the file, which a
    // read-only open needs.
    sqlite3_open_v2(d.file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Text columns are declared with the program's Czech collation; the plain
    // handle needs it too, or ORDER BY Kod does not even prepare.
    JetCollator collator;
    RegisterJetFunctions(raw, &collator);
    for (auto _ : state) {
        // The rows are a temporary, so each iteration also pays for freeing them.
        const size_t n = ReadPlainBenchRows(raw, "SELECT * FROM Bench ORDER BY Kod").size();
        if (n != RowCount) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(n);
    }
    sqlite3_close(raw);
}
BENCHMARK(BM_PlainSqliteRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to precede QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitUrClass();
    // Registered between InitUrClass and DoneUrClass, and before the benchmarks open a list of
    // this class.
    RegisterUrClass(TBenchZaznamClass::Instance());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DoneUrClass();
    return 0;
}
