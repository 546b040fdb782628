// Invoice amounts of 100 000 invoices: TFakVyd::PrepocetCena on invoice
// records (the values read from and written to the records), against the same
// arithmetic written directly on int64 ten-thousandths.

#include "uPvrClass.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int InvoiceCount = 100000;

struct Vstup {
    int64_t vyroba, dodavka, ztrata, cena, decentralni, prebytky; // ten-thousandths
    bool bonus;
};

std::vector<Vstup> vstupy()
{
    std::mt19937 rng(20130101);
    std::uniform_int_distribution<int64_t> kwh(0, 50000), cena(0, 200000), ztrata(0, 50000);
    std::vector<Vstup> v(InvoiceCount);
    for (Vstup &x : v) {
        x.dodavka = kwh(rng) * 10000;
        x.vyroba = x.dodavka + kwh(rng) * 1000;
        x.ztrata = ztrata(rng);
        x.cena = cena(rng);
        x.decentralni = cena(rng) / 50;
        x.prebytky = cena(rng) / 10;
        x.bonus = (rng() & 1) != 0;
    }
    return v;
}

// n / d to the nearest whole number, ties to even (d > 0).
int64_t roundEven(__int128 n, int64_t d)
{
    const bool neg = n < 0;
    const __int128 a = neg ? -n : n;
    __int128 q = a / d;
    const __int128 r = a % d;
    if (2 * r > d || (2 * r == d && (q & 1))) ++q;
    return static_cast<int64_t>(neg ? -q : q);
}

struct Vystup {
    int64_t zaklad, dph, celkem, kUhrade;
};

// The invoice amounts on plain integers: the rules of PrepocetCena.
Vystup spocitej(const Vstup &x, int64_t sazba, bool platce)
{
    const int64_t ztrata = x.ztrata == 0 ? 0 : roundEven(__int128(x.dodavka) * x.ztrata, 10000000000LL) * 10000;
    const int64_t ciste = x.dodavka - ztrata;
    // A line is the exact product rounded to the haler.
    auto krat = [](int64_t a, int64_t b) { return roundEven(__int128(a) * b, 1000000) * 100; };
    int64_t zaklad = krat(x.cena, ciste) + krat(x.decentralni, ciste) + krat(x.prebytky, ciste);
    if (x.bonus) zaklad += krat(x.cena, x.vyroba - x.dodavka);
    int64_t celkem = zaklad;
    if (platce) celkem = roundEven(__int128(zaklad) * (1000000 + sazba), 1000000 * 100) * 100;
    return {zaklad, celkem - zaklad, celkem, roundEven(__int128(celkem) * 2, 10000) * 5000};
}

void BM_PrepocetCena_Zaznamy(benchmark::State &state)
{
    const std::vector<Vstup> v = vstupy();
    std::vector<Vystup> out(v.size());
    // One invoice record takes each invoice's values in turn: a record keeps
    // its own copy of the class's field definitions, so 100 000 live records
    // would measure memory rather than the computation.
    auto f = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), TPripojeni());
    TDPH dph;
    dph.DPHz = Currency(21);
    for (auto _ : state) {
        for (size_t i = 0; i < v.size(); ++i) {
            const Vstup &x = v[i];
            f->SetCurrencyValue(TFakVyd::iVyroba, Currency::fromRaw(x.vyroba));
            f->SetCurrencyValue(TFakVyd::iDodavka, Currency::fromRaw(x.dodavka));
            f->SetCurrencyValue(TFakVyd::iTransformacniZtrata, Currency::fromRaw(x.ztrata));
            f->SetCurrencyValue(TFakVyd::iVykupniCena, Currency::fromRaw(x.cena));
            f->SetCurrencyValue(TFakVyd::iDecentralniVyrobniCena, Currency::fromRaw(x.decentralni));
            f->SetCurrencyValue(TFakVyd::iVykupPrebytkuCena, Currency::fromRaw(x.prebytky));
            f->SetBooleanValue(TFakVyd::iZelenyBonus, x.bonus);
            f->PrepocetCena(dph, (i & 1) != 0);
            out[i] = {f->GetCurrencyValue(TFakVyd::iCenaBDz).raw(), f->GetCurrencyValue(TFakVyd::iCenaDPHz).raw(),
                      f->GetCurrencyValue(TFakVyd::iCenaSD).raw(), f->GetCurrencyValue(TFakVyd::iCenaKUhrade).raw()};
        }
        benchmark::DoNotOptimize(out.data());
    }
    // The two ways agree on every invoice.
    for (size_t i = 0; i < v.size(); ++i) {
        const Vystup o = spocitej(v[i], dph.DPHz.raw(), (i & 1) != 0);
        if (out[i].zaklad != o.zaklad || out[i].dph != o.dph || out[i].celkem != o.celkem || out[i].kUhrade != o.kUhrade) {
            state.SkipWithError("PrepocetCena and the integer arithmetic differ");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * InvoiceCount);
}
BENCHMARK(BM_PrepocetCena_Zaznamy)->Unit(benchmark::kMillisecond);

void BM_PrepocetCena_Int64(benchmark::State &state)
{
    const std::vector<Vstup> v = vstupy();
    std::vector<Vystup> out(v.size());
    const int64_t sazba = Currency(21).raw();
    for (auto _ : state) {
        for (size_t i = 0; i < v.size(); ++i) out[i] = spocitej(v[i], sazba, (i & 1) != 0);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * InvoiceCount);
}
BENCHMARK(BM_PrepocetCena_Int64)->Unit(benchmark::kMillisecond);

} // namespace
