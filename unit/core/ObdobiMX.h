#pragma once
// A period of days ("období") and the kind of period the user chose.

#include "DateTime.h"

#include <cstdint>

enum TTypObdobi : uint8_t { toDen, toTyden, toMesic, toCtvrtleti, toRok, toJine, toVse };

struct TObdobi {
    TDateTime Odd = 0; // first day
    TDateTime Dod = 0; // last day
    TTypObdobi Typ = toDen;
};
