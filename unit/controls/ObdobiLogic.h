#pragma once
// The periods the period dialog offers, as plain functions: a day, the ISO
// week (Monday to Sunday) of a day, a month, a quarter and a year, a range as
// entered, and everything; and which kinds the dialog lets the user choose.

#include "uClassMX.h"

#include <array>

TObdobi ObdobiDen(TDateTime den);
TObdobi ObdobiTyden(TDateTime denTydne);
// Month 1..12 of the year; the first to the last day.
TObdobi ObdobiMesic(int mesic, int rok);
// Quarter 1..4 of the year; the first day of its first month to the last of its third.
TObdobi ObdobiCtvrtleti(int ctvrtleti, int rok);
TObdobi ObdobiRok(int rok);
// As entered, in whichever order.
TObdobi ObdobiJine(TDateTime od, TDateTime doo);
// From 1 January 1990 with an open end (DefaultObdobi).
TObdobi ObdobiVse();

// The quarter (1..4) of a date.
int CtvrtletiOf(TDateTime date);

// Which kinds can be chosen (indexed by TTypObdobi) and the kind the dialog
// opens on. Everything is left out unless allowed; a single kind other
// than everything leaves only that kind.
struct TObdobiDruhy {
    std::array<bool, 7> Povoleno{};
    TTypObdobi Typ = toDen;
};
TObdobiDruhy ObdobiDruhy(TTypObdobi typ, bool povolitVse, TTypObdobi jedinyTyp);
