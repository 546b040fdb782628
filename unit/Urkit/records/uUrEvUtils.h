#pragma once
// Money helpers shared by records, prints and forms: number masks, rounding
// by a rounding mode and direction, amounts with the agenda's currency, and
// adding or removing VAT.

#include "Currency.h"
#include "uUrSpol.h"

#include <QString>

QString GetFloatMask(int decimals, bool thousandSep);
double RoundByMode(TZpusobZaok mode, TTypZaok direction, double value);
// withMena appends the agenda's currency text ("Kč") the framework's services give.
QString FormatCurrMena(bool thousandSep, bool withMena, Currency value);
// Amount with VAT added (add) or removed, rounded by mode and direction.
Currency CalcDPH(bool add, TZpusobZaok mode, TTypZaok direction, Currency amount, Currency rate);

QString ZpusobZaokText(TZpusobZaok mode);
QString TypZaokText(TTypZaok direction);
