/*
 * Rounds money amounts and turns them into text. CalcDPH applies or removes a VAT rate and hands
 * the result to RoundByMode, which picks the rounding step from the mode. Only the steps that go
 * through roundDirected honour the direction.
 */
#include "uUrEvUtils.h"

#include "uUrServices.h"

#include <cmath>

namespace {
// Rounds to an integer in the given direction; the x87 extended type keeps the
// products exact where the stored amounts need it.
long double roundDirected(long double v, TTypZaok direction, double sign)
{
    switch (direction) {
    // Up means away from zero, so the sign picks the function: in steps of 0.05, 1.23 becomes
    // 24.6, then 25, then 1.25, and -1.23 becomes -1.25.
    case tzaokNahoru: return sign > 0 ? std::ceil(v) : std::floor(v);
    case tzaokDolu: return std::trunc(v);
    case tzaokNull:
    case tzaokAritmeticky: break;
    }
    return std::nearbyint(v); // ties to even
}

// Delphi's RoundTo: always to nearest, ties to even, whatever the direction.
long double roundTo(long double v, int digit)
{
    // digit is a power of ten: -2 keeps hundredths, 1 rounds to tens, so 12 gives 10 even when the
    // direction is up.
    const long double factor = std::pow(10.0L, -digit);
    return std::nearbyint(v * factor) / factor;
}
} // namespace

QString GetFloatMask(int decimals, bool thousandSep)
{
    QString mask = thousandSep ? QStringLiteral(",0") : QStringLiteral("0");
    if (decimals > 0) mask += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return mask;
}

double RoundByMode(TZpusobZaok mode, TTypZaok direction, double value)
{
    const long double v = value;
    switch (mode) {
    case zzaokNull: return value;
    case zzaokHaler: return static_cast<double>(roundTo(v, -2));
    case zzaokPetiHaler: return static_cast<double>(roundDirected(v * 20, direction, value) / 20);
    case zzaokDesetnik: return static_cast<double>(roundTo(v, -1));
    case zzaokPadesatnik: return static_cast<double>(roundDirected(v * 2, direction, value) * 0.5L);
    case zzaokKoruna: return static_cast<double>(roundDirected(v, direction, value));
    case zzaokDesetiKoruna: return static_cast<double>(roundTo(v, 1));
    }
    return value;
}

QString FormatCurrMena(bool thousandSep, bool withMena, Currency value)
{
    QString text = FormatCurr(GetFloatMask(2, thousandSep), value);
    const auto &mena = UrServices().mena;
    if (withMena) text += QLatin1Char(' ') + (mena ? mena() : QString());
    return text;
}

Currency CalcDPH(bool add, TZpusobZaok mode, TTypZaok direction, Currency amount, Currency rate)
{
    const long double a = static_cast<long double>(amount.raw());
    // Raw values count ten-thousandths. A rate of 21 has raw 210000 and gives f = 12100; adding it
    // to 100 computes 1000000 * 12100 / 100000000 = 121, and removing it from 121 computes 1210000
    // / 12100 = 100.
    const long double f = static_cast<long double>(rate.raw()) / 100 + 10000;
    const long double v = add ? a * f / 100000000.0L : a / f;
    const double rounded = RoundByMode(mode, direction, static_cast<double>(v));
    return Currency::fromDouble(rounded);
}

QString ZpusobZaokText(TZpusobZaok mode)
{
    // Indexed by the enum value, so the order must match TZpusobZaok and a new mode needs its text
    // here.
    static const char *texts[] = {"Nezaokrouhlovat", "Haléř", "Pětihaléř", "Desetník",
                                  "Padesátník", "Koruna", "Desetikoruna"};
    return QString::fromUtf8(texts[mode]);
}

QString TypZaokText(TTypZaok direction)
{
    static const char *texts[] = {"", "Aritmeticky", "Nahoru", "Dolů"};
    return QString::fromUtf8(texts[direction]);
}
