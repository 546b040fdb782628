#pragma once
// What the billing-entry wizard hands the production or invoice editor it
// opens for a new record: the plant, and where it asked for meter readings
// the month and year and the month's values of the readings entered. The
// editor writes them into the record it makes.

#include "Currency.h"
#include "uClassMX.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class DataSet;
enum TTypKumulUdaj : uint8_t;

struct TPrednastaveniVyroby {
    QString KodVyrobny;
    // The billing month; empty when the wizard asked for no readings.
    std::optional<TMesicRok> Obdobi;
    // The month's values of the readings entered (not 0), in the order they are written.
    std::vector<std::pair<TTypKumulUdaj, Currency>> Hodnoty;
};

// Puts the new record's master row into edit and writes the month, the year
// and the values with the editor's change handlers running, as typed ones
// would: the cumulative values and the amounts follow them.
void ZapsatPrednastaveni(DataSet &md, const TPrednastaveniVyroby &prednastaveni);
