/*
 * Rounds amounts by a mode, which sets the step, and a direction, formats them, and proposes the
 * next free code. The Currency functions all meet in roundRawQuotient, which divides raw
 * ten-thousandths as 128-bit integers and rounds once, while the double version of RoundByMode
 * scales in long double. The code searches scan either a memory table or the cis table for the
 * largest number after a prefix.
 */
#include "uUrEvUtils.h"

#include "AdoUtilsMX.h"
#include "DataSet.h"
#include "Exception.h"
#include "Field.h"
#include "Format.h"
#include "MemTable.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uUrPripojeni.h"
#include "uUrServices.h"

#include <cmath>

namespace {
// Rounds to an integer in the given direction; the x87 extended type keeps the
// products exact where the stored amounts need it.
long double roundDirected(long double v, TTypZaok direction, double sign)
{
    // Up means away from zero, hence the sign: 2.3 gives 3 and -2.3 gives -3, while down gives 2
    // and -2.
    switch (direction) {
    case tzaokNahoru: return sign > 0 ? std::ceil(v) : std::floor(v);
    case tzaokDolu: return std::trunc(v);
    case tzaokNull:
    case tzaokAritmeticky: break;
    }
    return std::nearbyint(v); // ties to even
}

// n / d (d > 0) as a whole number: to nearest with ties to even, away from
// zero (tzaokNahoru) or toward zero (tzaokDolu).
__int128 roundQuotient(__int128 n, __int128 d, TTypZaok direction)
{
    const bool negative = n < 0;
    // The magnitude is rounded and the sign put back at the end, so both directions are relative
    // to zero. For -7 / 2, a is 7, q is 3 and r is 1: up gives -4, down gives -3, and to nearest
    // the tie with an odd q also gives -4.
    const __int128 a = negative ? -n : n;
    __int128 q = a / d;
    const __int128 r = a % d;
    switch (direction) {
    case tzaokNahoru:
        if (r != 0) ++q;
        break;
    case tzaokDolu: break;
    case tzaokNull:
    case tzaokAritmeticky:
        if (2 * r > d || (2 * r == d && (q & 1) != 0)) ++q;
        break;
    }
    return negative ? -q : q;
}

// The amount of n / d ten-thousandths rounded to the mode's step; the steps
// of a haler, ten halers and ten crowns always round to nearest.
Currency roundRawQuotient(__int128 n, __int128 d, TZpusobZaok mode, TTypZaok direction)
{
    // roundQuotient needs a positive divisor, so a negative one passes its sign to the numerator.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    int64_t step = 1;
    switch (mode) {
    case zzaokNull: break;
    case zzaokHaler: step = 100; direction = tzaokAritmeticky; break;
    case zzaokPetiHaler: step = 500; break;
    case zzaokDesetnik: step = 1000; direction = tzaokAritmeticky; break;
    case zzaokPadesatnik: step = 5000; break;
    case zzaokKoruna: step = 10000; break;
    case zzaokDesetiKoruna: step = 100000; direction = tzaokAritmeticky; break;
    }
    // Without a mode the result keeps four decimals, rounded to nearest.
    if (mode == zzaokNull) direction = tzaokAritmeticky;
    // Dividing by d * step at once rounds only one time; rounding to ten-thousandths first could
    // shift a tie. For 12.34 with the five-haler step, 123400 / 500 is 246.8, to nearest 247, and
    // 247 * 500 is 123500, that is 12.35.
    return Currency::fromRaw(static_cast<int64_t>(roundQuotient(n, d * step, direction) * step));
}

// Delphi's RoundTo: always to nearest, ties to even, whatever the direction.
long double roundTo(long double v, int digit)
{
    // A negative digit counts decimals and a positive one tens: -2 gives the factor 100, and 1
    // gives 0.1, so 1234 becomes 123.4, then 123, then 1230.
    const long double factor = std::pow(10.0L, -digit);
    return std::nearbyint(v * factor) / factor;
}
} // namespace

QString GetFloatMask(int decimals, bool thousandSep)
{
    QString mask = thousandSep ? QStringLiteral(",0") : QStringLiteral("0");
    // Two decimals with the separator give ",0.00"; zero or fewer decimals leave out the point.
    if (decimals > 0) mask += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return mask;
}

double RoundByMode(TZpusobZaok mode, TTypZaok direction, double value)
{
    const long double v = value;
    switch (mode) {
    case zzaokNull: return value;
    case zzaokHaler: return static_cast<double>(roundTo(v, -2));
    // A step of 0.05 is a twentieth, so the value is scaled by 20, rounded to a whole number and
    // scaled back; value is passed along just for its sign.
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

Currency RoundByMode(TZpusobZaok mode, TTypZaok direction, Currency value)
{
    // A raw amount is already a whole number of ten-thousandths, so without a mode there is
    // nothing to round.
    if (mode == zzaokNull) return value;
    return roundRawQuotient(value.raw(), 1, mode, direction);
}

Currency MulDivByMode(Currency a, Currency b, Currency c, TZpusobZaok mode, TTypZaok direction)
{
    // c is the divisor and must not be zero. The product of two 64-bit raw values is formed in 128
    // bits, where it cannot overflow, and the scales of b and c cancel, leaving ten-thousandths.
    MX_ASSERT(c.raw() != 0);
    return roundRawQuotient(static_cast<__int128>(a.raw()) * b.raw(), c.raw(), mode, direction);
}

Currency CalcDPH(bool add, TZpusobZaok mode, TTypZaok direction, Currency amount, Currency rate)
{
    const Currency sto(100);
    // The rate is in percent. At 21, adding to 100 computes 100 * 121 / 100 = 121, and removing
    // from 121 computes 121 * 100 / 121 = 100.
    return add ? MulDivByMode(amount, sto + rate, sto, mode, direction)
               : MulDivByMode(amount, sto, sto + rate, mode, direction);
}

QString ZpusobZaokText(TZpusobZaok mode)
{
    static const char *texts[] = {"Nezaokrouhlovat", "Haléř", "Pětihaléř", "Desetník",
                                  "Padesátník", "Koruna", "Desetikoruna"};
    // The enum's ordinal is the index, so the texts must keep the order of TZpusobZaok and grow
    // with it.
    return QString::fromUtf8(texts[mode]);
}

QString TypZaokText(TTypZaok direction)
{
    static const char *texts[] = {"", "Aritmeticky", "Nahoru", "Dolů"};
    return QString::fromUtf8(texts[direction]);
}

QString NextKodMemTable(const MemTable &table, int width, const QString &prefix, int except)
{
    MX_ASSERT(table.Active());
    const Field *kod = table.FieldByName(QStringLiteral("kod"));
    int nejvyssi = 0;
    for (int i = 0; i < table.StoredRecordCount(); ++i) {
        // A null code read as the bare prefix leaves no digits after it, so the conversion below
        // fails and it does not raise the maximum.
        const Variant v = table.RecordValue(table.StoredRecord(i), kod);
        const QString text = v.isNull() ? prefix : VarToStr(v);
        if (!text.startsWith(prefix)) continue;
        bool ok = false;
        const int cislo = text.mid(prefix.size(), 255).toInt(&ok);
        if (ok && cislo != except) nejvyssi = std::max(nejvyssi, cislo);
    }
    // With prefix "A", width 3 and a maximum of 7 this gives "A008"; with no number found, "A001";
    // after 999, "A1000".
    return prefix + QStringLiteral("%1").arg(nejvyssi + 1, width, 10, QLatin1Char('0'));
}

QString NextKodCis(int typAg, const TPripojeni &pripojeni, int width, const QString &prefix,
                   const QString &extraWhere)
{
    const QString filter = prefix.isEmpty() ? QString() : Format("and (kod like %s)", {LikeToSQL(prefix + '*')});
    const QString extra = extraWhere.isEmpty() ? QString() : QStringLiteral("and ") + extraWhere;
    const auto q = UrOpenQuery(pripojeni.dbServer,
                               Format("select kod from cis where TypAg=%d %s %s", {typAg, filter, extra}));
    bool anyRow = false;
    // Starting at -1 separates two cases: no row with a code resets it to 0 below, so the first
    // proposal is number 1, while codes without a number leave it at -1 and the result is empty.
    int64_t nejvyssi = -1;
    for (q->First(); !q->Eof(); q->Next()) {
        const Field *kod = q->GetFields()[0];
        if (kod->IsNull()) continue;
        anyRow = true;
        int64_t cislo = 0;
        if (TryDecimalToInt64(kod->AsString().mid(prefix.size(), 255), cislo)) nejvyssi = std::max(nejvyssi, cislo);
    }
    if (!anyRow) nejvyssi = 0;
    if (nejvyssi < 0) return {};
    return prefix + QStringLiteral("%1").arg(nejvyssi + 1, width, 10, QLatin1Char('0'));
}

bool ExistujeNazevCis(int id, const QString &nazev, const QString &kodUziv, int typAg, const TPripojeni &pripojeni)
{
    // Rows saved without a user hold an empty text or Null, depending on who wrote them.
    const QString uzivatel = kodUziv.isEmpty() ? QStringLiteral("(KodUziv is null or KodUziv='')")
                                               : Format("(KodUziv=%s)", {QuotedStr(kodUziv)});
    const Variant found =
        SelectValue(Format("select id from %s where id<>%d and TypAg=%d and nazev=%s and %s ",
                           {QStringLiteral("Cis"), id, typAg, QuotedStr(nazev), uzivatel}),
                    QStringLiteral("id"), pripojeni.dbServer);
    // An id that does not convert becomes -1 and counts as not found, as Null does.
    return !found.isNull() && VarToIntDef(found, -1) >= 0;
}
