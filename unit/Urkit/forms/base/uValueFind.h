#pragma once
// A find request: what the find dialog returns and what a list searches its
// rows for, or a user filter turns into SQL. The ordinals of the operand
// kinds and operators are stored in filter texts; never reorder.

#include "uClassMX.h"

#include <cstdint>

enum TFindType : uint8_t { ftNull, ftJednoPole, ftVse };

// The kind of a filter row's right operand. The empty kind is tpPoleNull
// (tpNull names the empty access kind).
enum TTypPole : uint8_t { tpPoleNull, tpSpecialSQL, tpField, tpHodnota, tpZadat, tpInterval };

enum TTypOperator : uint8_t {
    toNull, toRovno, toPriblizne, toMensi, toMensiRovno, toVetsi, toVetsiRovno, toRuzne, toInterval
};

struct TValueFind {
    // The searched value: a text for an all-columns search, a value of the
    // column's type for one column; Null or Empty when nothing was entered.
    Variant Value;
    // For toInterval the two bounds [from, to].
    VariantArray Interval;
    TFieldDefMX FieldDefMX; // the searched column; empty for an all-columns search
    TFindType FindType = ftNull;
    TTypPole TypPole = tpPoleNull;
    TTypOperator TypOperator = toNull;
};
