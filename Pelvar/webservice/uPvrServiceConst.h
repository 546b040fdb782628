#pragma once
// The program's own record of the invoice reminder kept by the maker's web
// service, and how often the reminder is sent.

#include "DateTime.h"

#include <QString>
#include <cstdint>

enum TFrekvenceMailu : uint8_t { fmNikdy, fmMesicne, fmCtvrtletne };

struct TNotifikace {
    QString cLicence; // the customer identifier the service keys the record by
    bool Aktivni = false;
    QString Email;
    TFrekvenceMailu Frekvence = fmNikdy;
    uint8_t Den = 0;  // day of the month
    QString Predmet;  // e-mail subject
    TDateTime PoslDatum = 0; // not exchanged with the service

    friend bool operator==(const TNotifikace &, const TNotifikace &) = default;
};

void InitNotifikace(TNotifikace &notifikace);
