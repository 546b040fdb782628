// A list of the size the program shows: 100 000 records of 10 mixed columns,
// loaded in bulk, sorted by two columns, filtered and walked. The baselines
// do the same with the same values in a std::vector of plain structs: fill
// it, and sort it stably by Czech collation keys made once per row.

#include "DataSet.h"
#include "DateTime.h"
#include "Field.h"
#include "MemTable.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <optional>
#include <vector>

namespace {

// Ids run from 1 to this number, so it is also the key of the last record, which the two locate
// benchmarks look for.
constexpr int RowCount = 100000;

// Exactly 16 words, as both fills index them with h % 16. They mix case and accents, and Czech
// collation puts "chata" after "Hrad" because ch follows h.
const char *const Words[] = {"Šťastný", "chata", "Hrad", "čáp", "Cesta", "zámek", "Žába", "elektrárna", "Voda",
                             "turbína", "Řeka", "ostrov", "Měření", "dodávka", "Faktura", "úhrada"};

// The order of the columns is a contract with fill, which writes values by position: rec[3] is
// Castka, rec[7] IdSkupiny. A column added in the middle shifts all those after it.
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

// plainRows initializes this by position, so the members must keep their order. Only idSkupiny can
// be null here; a missing note is an empty string, where the table holds a null.
struct PlainRow {
    int id;
    QString nazev, kod;
    Currency castka;
    double mnozstvi;
    TDateTime datum;
    bool aktivni;
    std::optional<int> idSkupiny;
    QString poznamka;
    int16_t poradi;
};

std::vector<PlainRow> plainRows()
{
    const TDateTime start = EncodeDate(2010, 1, 1);
    std::vector<PlainRow> rows;
    rows.reserve(RowCount);
    for (int i = 0; i < RowCount; ++i) {
        // The unsigned product wraps modulo 2^32, which is well defined, and gives the same
        // scattered values on every run. For i = 1, h is 2654435761: the name is "chata 30", the
        // code "11" and the amount 443.5761. The formulas must stay equal to those in fill, or the
        // baselines would measure other data.
        const unsigned h = static_cast<unsigned>(i) * 2654435761u;
        rows.push_back({i + 1, QString::fromUtf8(Words[h % 16]) + QLatin1Char(' ') + QString::number(h % 997),
                        QString::number(h % 50), Currency::fromRaw(static_cast<int64_t>(h % 10000000)),
                        (h % 1000) / 7.0, start + (h % 4000), (h & 1) != 0,
                        i < 100 ? std::nullopt : std::optional<int>(static_cast<int>(h % 100) + 1),
                        (h % 5) ? QString() : QStringLiteral("poznámka k řádku"), static_cast<int16_t>(h % 30000)});
    }
    return rows;
}

// "Nazev, Datum DESC", as the table sorts: keys made once, then a stable sort.
void plainSort(std::vector<PlainRow> &rows)
{
    // Ignoring case makes "Hrad" and "hrad" equal, so that the date decides between them.
    QCollator collator{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rows.size());
    for (const PlainRow &r : rows) keys.push_back(collator.sortKey(r.nazev));
    // Indexes are sorted instead of rows, so keys[a] keeps belonging to rows[a] throughout the
    // sort.
    std::vector<int> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
        if (c != 0) return c < 0;
        // The greater date goes first. The comparison must stay strict: equal dates return false
        // both ways, and the stable sort then keeps their loading order. There are at most 16 *
        // 997 = 15 952 different names, so this line is reached often.
        return rows[static_cast<size_t>(a)].datum > rows[static_cast<size_t>(b)].datum;
    });
    std::vector<PlainRow> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once in order, so no row is moved from twice; rows holds emptied values
    // until the swap.
    for (int i : order) sorted.push_back(std::move(rows[static_cast<size_t>(i)]));
    rows.swap(sorted);
}

// Writes straight into the record's values between BeginLoad and EndLoad, without going through
// fields. The table must already be open with the columns of defineColumns.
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
        // The first 100 records have no group, which gives "IdSkupiny is null" in BM_FilterText
        // exactly 100 matches; the others get 1 to 100.
        rec[7] = i < 100 ? Variant::null() : Variant(static_cast<int>(h % 100) + 1);
        rec[8] = (h % 5) ? Variant::null() : Variant(QStringLiteral("poznámka k řádku"));
        rec[9] = Variant(static_cast<int>(h % 30000));
    }
    t.EndLoad();
}

void BM_Load(benchmark::State &state)
{
    // Defining, opening and destroying the table are part of the measured time, as the table lives
    // for one round.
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
        // The two orders are exact opposites, so no round asks for the order the table already
        // has.
        t.SortByFields(desc ? "Nazev DESC, Datum" : "Nazev, Datum DESC");
        desc = !desc;
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_SortByTextAndDate)->Unit(benchmark::kMillisecond);

// Sorts by a number and an amount, so no text collation takes part, and the 100 null groups have
// to be ordered too.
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

void BM_PlainLoad(benchmark::State &state)
{
    // The temporary vector is destroyed within the statement, so freeing the rows is timed along
    // with making them.
    for (auto _ : state) benchmark::DoNotOptimize(plainRows().size());
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_PlainLoad)->Unit(benchmark::kMillisecond);

void BM_PlainSort(benchmark::State &state)
{
    const std::vector<PlainRow> rows = plainRows();
    for (auto _ : state) {
        // plainSort works in place, so each round needs an unsorted copy; the pause keeps the
        // copying out of the result, though not the copy's destruction.
        state.PauseTiming();
        std::vector<PlainRow> copy = rows;
        state.ResumeTiming();
        plainSort(copy);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_PlainSort)->Unit(benchmark::kMillisecond);

void BM_PlainLoadAndSort(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<PlainRow> rows = plainRows();
        plainSort(rows);
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_PlainLoadAndSort)->Unit(benchmark::kMillisecond);

void BM_FilterText(benchmark::State &state)
{
    MemTable t;
    defineColumns(t);
    t.Open();
    fill(t);
    t.SetFiltered(true);
    int n = 0;
    for (auto _ : state) {
        // Changing the text each round gives the table a new condition to apply. The code
        // condition comes first, at n = 0, and takes codes starting with 1: "1" and "10" to "19",
        // 11 of the 50.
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
    // The field is looked up once and reads the record being tested, so the handler needs no
    // search by name for each record.
    t.OnFilterRecord = [kod](DataSet &, bool &accept) { accept = kod->AsString().startsWith(QLatin1Char('1')); };
    for (auto _ : state) {
        t.SetFiltered(true);
        benchmark::DoNotOptimize(t.RecordCount());
        // Switching the filter off lets the next round switch it on again and run the handler
        // anew.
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
        // Keeps attached controls from following every step of the cursor; each call needs its
        // matching EnableControls.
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
        // Returns the cursor to the start, since the previous round left it on the last record.
        t.First();
        benchmark::DoNotOptimize(t.Locate("Id", Variant(RowCount)));
    }
}
BENCHMARK(BM_LocateLast)->Unit(benchmark::kMillisecond);

// The two conditions of BM_FilterText over the plain rows.
void BM_PlainFilter(benchmark::State &state)
{
    const std::vector<PlainRow> rows = plainRows();
    int n = 0;
    for (auto _ : state) {
        // Odd rounds take the amount condition, in the same alternation as BM_FilterText.
        const bool first = n++ % 2;
        std::vector<int> kept;
        for (size_t i = 0; i < rows.size(); ++i) {
            const PlainRow &r = rows[i];
            // The conditional operator binds weaker than && and ||, so each branch is a whole
            // condition. Only row indexes are kept, not copies of rows.
            if (first ? r.aktivni && r.castka >= Currency(500) : r.kod.startsWith(QLatin1Char('1')) || !r.idSkupiny)
                kept.push_back(static_cast<int>(i));
        }
        benchmark::DoNotOptimize(kept.size());
    }
}
BENCHMARK(BM_PlainFilter)->Unit(benchmark::kMillisecond);

void BM_PlainWalk(benchmark::State &state)
{
    std::vector<PlainRow> rows = plainRows();
    // Sorting moves the rows themselves, so the walk reads them one after another in memory.
    plainSort(rows);
    for (auto _ : state) {
        Currency sum;
        qsizetype chars = 0;
        for (const PlainRow &r : rows) {
            sum += r.castka;
            chars += r.nazev.size();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);

void BM_PlainLocateLast(benchmark::State &state)
{
    const std::vector<PlainRow> rows = plainRows();
    for (auto _ : state) {
        // The id sought is in the last row, so the search passes every other row first.
        const auto it = std::find_if(rows.begin(), rows.end(), [](const PlainRow &r) { return r.id == RowCount; });
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_PlainLocateLast)->Unit(benchmark::kMillisecond);

} // namespace
