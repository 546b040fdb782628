#pragma once
// Money helpers shared by records, prints and forms: number masks, rounding
// by a rounding mode and direction, amounts with the agenda's currency, and
// adding or removing VAT.

#include "Currency.h"
#include "uUrSpol.h"

#include <QString>

QString GetFloatMask(int decimals, bool thousandSep);
double RoundByMode(TZpusobZaok mode, TTypZaok direction, double value);
// The same on an exact amount: no binary fraction comes in between.
Currency RoundByMode(TZpusobZaok mode, TTypZaok direction, Currency value);
// a × b / c from the exact quotient, rounded by mode and direction.
Currency MulDivByMode(Currency a, Currency b, Currency c, TZpusobZaok mode, TTypZaok direction);
// withMena appends the agenda's currency text ("Kč") the framework's services give.
QString FormatCurrMena(bool thousandSep, bool withMena, Currency value);
// Amount with VAT added (add) or removed, rounded by mode and direction
// from the exact result.
Currency CalcDPH(bool add, TZpusobZaok mode, TTypZaok direction, Currency amount, Currency rate);

// The next free code among every record of the memory table (whatever its
// filter): prefix + the largest number after the prefix (except `except`)
// plus one, at least `width` digits. Codes compare case-sensitively; a null
// code counts as the bare prefix.
class MemTable;
QString NextKodMemTable(const MemTable &table, int width, const QString &prefix, int except);

// The next free code of the code-list rows of agenda typAg ("Cis"): prefix +
// the numeric maximum after the prefix plus one, at least `width` digits, so
// an unpadded code never brings back one that exists. Empty (no proposal)
// when rows match but none holds a number. extraWhere is the caller's own
// condition, never user input.
struct TPripojeni;
QString NextKodCis(int typAg, const TPripojeni &pripojeni, int width, const QString &prefix,
                   const QString &extraWhere);
// Whether another code-list row (id other than `id`) of the kind has the
// name; rows of the user, or rows of no user (Null or empty) when kodUziv is empty.
bool ExistujeNazevCis(int id, const QString &nazev, const QString &kodUziv, int typAg, const TPripojeni &pripojeni);

QString ZpusobZaokText(TZpusobZaok mode);
QString TypZaokText(TTypZaok direction);
