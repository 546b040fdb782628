#pragma once
// The period breakdown of an analysis: the kinds of period (days, weeks,
// months, quarters, half-years, years, spans of N days), the periods that
// cover a range, and the text of a breakdown choice.

#include "DateTime.h"

#include <QString>
#include <vector>

enum TTypRozepsani : uint8_t { trNerozepisovat, trDny, trTydny, trMesice, trCtvrtleti, trPololeti, trRoky, trJine };

struct TRozepsani {
    TTypRozepsani Typ = trNerozepisovat;
    int Dni = 0; // the span of trJine
};

// One period of a breakdown: its first and last day and its text.
struct TObdobiRozepsani {
    TDateTime Od = 0;
    TDateTime Do = 0;
    QString Text;
};

// The periods from the one that holds `od` until a period's start passes
// `doo`. Spans of fewer than one day count as one day. trNerozepisovat and
// any other value are an unexpected-value error.
std::vector<TObdobiRozepsani> RozepsatObdobi(const TRozepsani &rozepsani, TDateTime od, TDateTime doo);

// "po dnech", "po týdnech", ..., "po 10 dnech", "nerozepisovat".
QString RozepsaniText(const TRozepsani &rozepsani);
