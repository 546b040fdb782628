// Marks over a list of 100 000 rows, as the keypad's + and * do them: every
// row marked (and the footer summed over the marked rows), every mark
// inverted, and every mark cleared. The list is a real list window
// (offscreen) with a footer of a sum and a count. The baselines do the same
// to a flag per row of a std::vector and sum the marked amounts.

#include "AdoMD.h"
#include "Field.h"
#include "FormUrSeznClass.h"
#include "uFormUrSeznBase.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <utility>
#include <vector>

namespace {

// Shared by the list and the baselines, so their times compare row for row. It has to stay even:
// BM_Invert expects RowCount / 2 marks after every pass, and with 100 001 rows the count would
// alternate between 50 000 and 50 001.
constexpr int RowCount = 100000;

class BenchSezn : public TfFormUrSeznBase {
public:
    using TfFormUrSeznBase::TfFormUrSeznBase;
    // The connection is only cleared here, as Init fills the rows from memory.
    void GetPripojeni(TPripojeni &p) override { ClearPripojeni(p); }
    void AddFieldDefVyber(TFieldDefsMXArray &defs) override
    {
        TfFormUrSeznBase::AddFieldDefVyber(defs);
        auto add = [&defs](const char *name, TFieldType type, int width, TCalcTotal total) {
            TFieldDefMX d;
            d.FieldName = QString::fromLatin1(name);
            d.FieldType = type;
            d.Width = width;
            d.DisplayLabel = d.FieldName;
            d.Visible = d.FieldName != QLatin1String("_Vyber");
            d.DisplayWidth = 80;
            d.CalcTotal = total;
            // Taken before the push, so it equals the definition's own position and the numbering
            // carries on from those the base class has added.
            d.OrderIndex = static_cast<int>(defs.size());
            defs.push_back(d);
        };
        add("_Vyber", ftBoolean, 0, ctNull);
        add("Kod", ftWideString, 15, ctNull);
        add("Nazev", ftWideString, 50, ctNull);
        add("Castka", ftCurrency, 0, ctSum);
        add("Pocet", ftInteger, 0, ctCount);
        add("Datum", ftDateTime, 0, ctNull);
    }
    // The order matters: the definitions come first, then the data set, its rows, and last the
    // columns. Call it once per form, as list() does.
    void Init() override
    {
        TfFormUrSeznBase::Init();
        CreateFieldDefs(FieldDefsMX(), *AdoMd(), true, {});
        TAdoMD &t = *AdoMd();
        t.CreateDataSet();
        t.BeginLoad(RowCount);
        for (int i = 0; i < RowCount; ++i) {
            Variant *rec = t.AppendRecordData();
            for (int c = 0; c < t.ColumnCount(); ++c) {
                // Values are matched by field name because the base class's definitions come first
                // and shift the positions. A column with none of these names is not assigned here.
                const QString name = t.ColumnField(c)->FieldName();
                if (name == QLatin1String("id")) rec[c] = Variant(i + 1);
                else if (name == QLatin1String("_Filtr") || name == QLatin1String("_Vyber")) rec[c] = Variant(false);
                else if (name == QLatin1String("Kod")) rec[c] = Variant(QStringLiteral("K%1").arg(i));
                else if (name == QLatin1String("Nazev")) rec[c] = Variant(QStringLiteral("Výrobna číslo %1").arg(i));
                else if (name == QLatin1String("Castka")) rec[c] = Variant(Currency::fromRaw((i % 1000) * 10000 + 2500));
                else if (name == QLatin1String("Pocet")) rec[c] = Variant(i % 97);
                else if (name == QLatin1String("Datum")) rec[c] = Variant::fromDateTime(41340 + i % 28);
            }
        }
        t.EndLoad();
        t.First();
        CreateColumnsAll();
    }
};

class BenchSeznClass : public TfFormUrSeznClassOf<BenchSeznClass, TfFormUrSeznBaseClass, BenchSezn> {
public:
    QString ClassName() const override { return QStringLiteral("BenchSezn"); }
};

// Built on the first call and then shared by the three list benchmarks, so marks left by one are
// seen by the next. It creates a window, so the QApplication must already exist.
BenchSezn &list()
{
    static BenchSezn *instance = [] {
        BenchSezn *l = BenchSeznClass::Instance().CreateForm(nullptr);
        l->Init();
        l->resize(800, 500);
        l->show();
        QApplication::processEvents();
        return l;
    }();
    return *instance;
}

// Each timed pass must start with no marks. The untimed clearing sees to that for the next pass;
// the first relies on Init's false flags or on the other benchmarks clearing up after themselves.
void BM_MarkAll(benchmark::State &state)
{
    BenchSezn &l = list();
    for (auto _ : state) {
        l.SetSelRecAll(tsOznacitVse);
        state.PauseTiming();
        if (l.SelCount() != RowCount) state.SkipWithError("not every row marked");
        l.SetSelRecAll(tsZrusitOznaceni);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MarkAll)->Unit(benchmark::kMillisecond);

// The marking needed before each clearing is done with the clock stopped.
void BM_ClearAll(benchmark::State &state)
{
    BenchSezn &l = list();
    for (auto _ : state) {
        state.PauseTiming();
        l.SetSelRecAll(tsOznacitVse);
        state.ResumeTiming();
        l.SetSelRecAll(tsZrusitOznaceni);
    }
}
BENCHMARK(BM_ClearAll)->Unit(benchmark::kMillisecond);

// Ids 1, 3, … 99 999 are marked at first, 50 000 in all, so each inversion swaps the odd half for
// the even half and the count stays the same. No reset is needed between passes.
void BM_Invert(benchmark::State &state)
{
    BenchSezn &l = list();
    IntegerArray odd;
    for (int r = 1; r <= RowCount; r += 2) odd << r;
    l.SetSelRecAll(tsZrusitOznaceni);
    l.SetSelRecAll(tsOznacitDleVyberu_Pridat, odd, true);
    for (auto _ : state) {
        l.SetSelRecAll(tsInverze);
        if (l.SelCount() != RowCount / 2) state.SkipWithError("inversion lost marks");
    }
    // Leaves the shared list unmarked for whichever benchmark runs next.
    l.SetSelRecAll(tsZrusitOznaceni);
}
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond);

struct PlainMarks {
    // The parentheses matter: braces would be read as a list of two elements, not as a size and a
    // value.
    std::vector<uint8_t> marked = std::vector<uint8_t>(RowCount, 0);
    std::vector<Currency> castka;
    PlainMarks()
    {
        castka.reserve(RowCount);
        for (int i = 0; i < RowCount; ++i) castka.push_back(Currency::fromRaw((i % 1000) * 10000 + 2500));
    }
    // The footer: the sum of the marked amounts and their count.
    std::pair<Currency, int> footer() const
    {
        Currency sum;
        int count = 0;
        for (size_t i = 0; i < marked.size(); ++i)
            if (marked[i]) {
                sum += castka[i];
                ++count;
            }
        return {sum, count};
    }
};

void BM_PlainMarkAll(benchmark::State &state)
{
    PlainMarks m;
    for (auto _ : state) {
        std::fill(m.marked.begin(), m.marked.end(), 1);
        // The sum is computed but not used, so without this the compiler could drop the work being
        // timed.
        benchmark::DoNotOptimize(m.footer());
        state.PauseTiming();
        std::fill(m.marked.begin(), m.marked.end(), 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainMarkAll)->Unit(benchmark::kMillisecond);

void BM_PlainClearAll(benchmark::State &state)
{
    PlainMarks m;
    for (auto _ : state) {
        state.PauseTiming();
        std::fill(m.marked.begin(), m.marked.end(), 1);
        state.ResumeTiming();
        std::fill(m.marked.begin(), m.marked.end(), 0);
        benchmark::DoNotOptimize(m.footer());
    }
}
BENCHMARK(BM_PlainClearAll)->Unit(benchmark::kMillisecond);

void BM_PlainInvert(benchmark::State &state)
{
    PlainMarks m;
    for (size_t i = 0; i < m.marked.size(); i += 2) m.marked[i] = 1;
    for (auto _ : state) {
        // Negation keeps each flag at 0 or 1, so half of the rows stay marked after every pass.
        for (uint8_t &f : m.marked) f = !f;
        benchmark::DoNotOptimize(m.footer());
    }
}
BENCHMARK(BM_PlainInvert)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QApplication, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
