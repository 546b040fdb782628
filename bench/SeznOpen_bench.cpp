// Opening a record list of 100 000 rows (the count, the query, the memory
// table and the grid shown) against the plain sqlite3 read of the same rows
// from the same file in the same run.

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "Connection.h"
#include "uFormUrSezn.h"
#include "uUrClassList.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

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
        add("Kod", ftWideString, UrFirstSubclassIndex, 15, "Kód");
        add("Nazev", ftWideString, UrFirstSubclassIndex + 1, 50, "Název");
        add("Castka", ftCurrency, UrFirstSubclassIndex + 2, 0, "Částka");
        add("Datum", ftDateTime, UrFirstSubclassIndex + 3, 0, "Datum");
        add("Aktivni", ftBoolean, UrFirstSubclassIndex + 4, 0, "Aktivní");
        add("IdVyrobny", ftInteger, UrFirstSubclassIndex + 5, 0, "Výrobna");
        return defs;
    }
};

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
        ExecSQL(QStringLiteral("CREATE TABLE Bench (Id COUNTER PRIMARY KEY, Kod VarChar(15), Nazev VarChar(50), "
                               "Castka CURRENCY, Datum DateTime, Aktivni bit, IdVyrobny Integer)"),
                &conn);
        Connection &engine = conn.Engine();
        conn.BeginTrans(QStringLiteral("fill"));
        const QString sql = QStringLiteral(
            "INSERT INTO Bench (Kod, Nazev, Castka, Datum, Aktivni, IdVyrobny) VALUES (?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < RowCount; ++i) {
            engine.executeWithParams(sql, {{Variant(QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0'))), ftWideString},
                                           {Variant(QStringLiteral("Výrobna číslo %1").arg(i)), ftWideString},
                                           {Variant(Currency::fromRaw((i % 1000) * 10000 + 2500)), ftCurrency},
                                           {Variant::fromDateTime(41340 + i % 28), ftDateTime},
                                           {Variant(i % 2 == 1), ftBoolean},
                                           {Variant(i % 97), ftInteger}});
        }
        conn.CommitTrans();
        pripojeni.dbServer = &conn;
        pripojeni.TypDB = tdMSJet;
    }
};

BenchDb &db()
{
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
    if (list->AdoMd()->RecordCount() != RowCount) state.SkipWithError("rows missing");
    FreeSezn(list);
    (void)d;
}
BENCHMARK(BM_OpenRecordList)->Unit(benchmark::kMillisecond);

void BM_PlainSqliteRead(benchmark::State &state)
{
    BenchDb &d = db();
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(d.file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        struct Row {
            int64_t id;
            std::string kod, nazev;
            double castka, datum;
            int aktivni;
            int64_t idVyrobny;
        };
        std::vector<Row> rows;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT * FROM Bench ORDER BY Kod", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row r;
            r.id = sqlite3_column_int64(st, 0);
            r.kod = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
            r.nazev = reinterpret_cast<const char *>(sqlite3_column_text(st, 2));
            r.castka = sqlite3_column_double(st, 3);
            r.datum = sqlite3_column_double(st, 4);
            r.aktivni = sqlite3_column_int(st, 5);
            r.idVyrobny = sqlite3_column_int64(st, 6);
            rows.push_back(std::move(r));
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(rows.size());
    }
    sqlite3_close(raw);
}
BENCHMARK(BM_PlainSqliteRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitUrClass();
    RegisterUrClass(TBenchZaznamClass::Instance());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DoneUrClass();
    return 0;
}
