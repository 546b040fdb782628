// A list of the size the program shows: 100 000 records of 10 mixed columns,
// loaded in bulk, sorted by two columns, filtered and walked.

#include "DataSet.h"
#include "DateTime.h"
#include "Field.h"
#include "MemTable.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int RowCount = 100000;

const char *const Words[] = {"Šťastný", "chata", "Hrad", "čáp", "Cesta", "zámek", "Žába", "elektrárna", "Voda",
                             "turbína", "Řeka", "ostrov", "Měření", "dodávka", "Faktura", "úhrada"};

void defineColumns(MemTable &t)
{
    auto &defs = t.GetFieldDefs();
    defs.add("Id", ftInteger);
    defs.add("Nazev", ftWideString, 60);
    defs.add("Kod", ftWideString, 10);
    defs.add("Castka", ftCurrency);
    defs.add("Mnozstvi", ftFloat);
    defs.add("Datum", ftDateTime);
    defs.add("Aktivni", ftBoolean);
    defs.add("IdSkupiny", ftInteger);
    defs.add("Poznamka", ftWideMemo);
    defs.add("Poradi", ftSmallint);
}

void fill(MemTable &t)
{
    const TDateTime start = EncodeDate(2010, 1, 1);
    t.BeginLoad(RowCount);
    for (int i = 0; i < RowCount; ++i) {
        Variant *rec = t.AppendRecordData();
        const unsigned h = static_cast<unsigned>(i) * 2654435761u;
        rec[0] = Variant(i + 1);
        rec[1] = Variant(QString::fromUtf8(Words[h % 16]) + QLatin1Char(' ') + QString::number(h % 997));
        rec[2] = Variant(QString::number(h % 50));
        rec[3] = Variant(Currency::fromRaw(static_cast<int64_t>(h % 10000000)));
        rec[4] = Variant((h % 1000) / 7.0);
        rec[5] = Variant::fromDateTime(start + (h % 4000));
        rec[6] = Variant((h & 1) != 0);
        rec[7] = i < 100 ? Variant::null() : Variant(static_cast<int>(h % 100) + 1);
        rec[8] = (h % 5) ? Variant::null() : Variant(QStringLiteral("poznámka k řádku"));
        rec[9] = Variant(static_cast<int>(h % 30000));
    }
    t.EndLoad();
}

void BM_Load(benchmark::State &state)
{
    for (auto _ : state) {
        MemTable t;
        defineColumns(t);
        t.Open();
        fill(t);
        benchmark::DoNotOptimize(t.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_SortByTextAndDate(benchmark::State &state)
{
    MemTable t;
    defineColumns(t);
    t.Open();
    fill(t);
    bool desc = false;
    for (auto _ : state) {
        t.SortByFields(desc ? "Nazev DESC, Datum" : "Nazev, Datum DESC");
        desc = !desc;
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_SortByTextAndDate)->Unit(benchmark::kMillisecond);

void BM_SortByNumbers(benchmark::State &state)
{
    MemTable t;
    defineColumns(t);
    t.Open();
    fill(t);
    bool desc = false;
    for (auto _ : state) {
        t.SortByFields(desc ? "IdSkupiny DESC, Castka" : "IdSkupiny, Castka DESC");
        desc = !desc;
    }
}
BENCHMARK(BM_SortByNumbers)->Unit(benchmark::kMillisecond);

void BM_LoadAndSort(benchmark::State &state)
{
    for (auto _ : state) {
        MemTable t;
        defineColumns(t);
        t.Open();
        fill(t);
        t.SortByFields("Nazev, Datum DESC");
        benchmark::DoNotOptimize(t.RecordCount());
    }
}
BENCHMARK(BM_LoadAndSort)->Unit(benchmark::kMillisecond);

void BM_FilterText(benchmark::State &state)
{
    MemTable t;
    defineColumns(t);
    t.Open();
    fill(t);
    t.SetFiltered(true);
    int n = 0;
    for (auto _ : state) {
        t.SetFilter(n++ % 2 ? "Aktivni and Castka >= 500" : "Kod = '1*' or IdSkupiny is null");
        benchmark::DoNotOptimize(t.RecordCount());
    }
}
BENCHMARK(BM_FilterText)->Unit(benchmark::kMillisecond);

void BM_FilterEvent(benchmark::State &state)
{
    MemTable t;
    defineColumns(t);
    t.Open();
    fill(t);
    Field *kod = t.FieldByName("Kod");
    t.OnFilterRecord = [kod](DataSet &, bool &accept) { accept = kod->AsString().startsWith(QLatin1Char('1')); };
    for (auto _ : state) {
        t.SetFiltered(true);
        benchmark::DoNotOptimize(t.RecordCount());
        t.SetFiltered(false);
    }
}
BENCHMARK(BM_FilterEvent)->Unit(benchmark::kMillisecond);

void BM_WalkWithCursor(benchmark::State &state)
{
    MemTable t;
    defineColumns(t);
    t.Open();
    fill(t);
    t.SortByFields("Nazev");
    Field *castka = t.FieldByName("Castka");
    Field *nazev = t.FieldByName("Nazev");
    for (auto _ : state) {
        Currency sum;
        qsizetype chars = 0;
        t.DisableControls();
        for (t.First(); !t.Eof(); t.Next()) {
            sum += castka->AsCurrency();
            chars += nazev->AsString().size();
        }
        t.EnableControls();
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_WalkWithCursor)->Unit(benchmark::kMillisecond);

void BM_LocateLast(benchmark::State &state)
{
    MemTable t;
    defineColumns(t);
    t.Open();
    fill(t);
    for (auto _ : state) {
        t.First();
        benchmark::DoNotOptimize(t.Locate("Id", Variant(RowCount)));
    }
}
BENCHMARK(BM_LocateLast)->Unit(benchmark::kMillisecond);

} // namespace
