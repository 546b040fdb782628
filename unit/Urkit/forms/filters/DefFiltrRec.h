#pragma once
// The default filter of a register: none, the quick time filter of the last
// N days, or a stored filter by its code; kept per user as one line of text
// (the kind, the days and the code, each followed by a TAB).

#include <QString>

enum TDefFiltr : uint8_t { tnfNull, tnfQuick, tnfKod };

struct TDefFiltrRec {
    TDefFiltr DefFiltr = tnfNull;
    int DniZpet = 0;
    QString KodFiltru;
};

// An empty or unreadable text reads as no default filter.
TDefFiltrRec DefFiltrRecFromText(const QString &text);
QString DefFiltrRecToText(const TDefFiltrRec &rec);
