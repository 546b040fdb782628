#pragma once
// The parameters of the product's evaluations: the plant, the period (or
// the date of a state quantity) and the price of consumed electricity. One
// program-wide set carries them from one evaluation to the next.

#include "Currency.h"
#include "DateTime.h"
#include "uClassMX.h"
#include "uInfoFunkce.h"

#include <QFlags>
#include <QString>

struct TInfoParamsPvr {
    QString KodVyrobny;    // the plant's code
    TObdobi Obdobi;        // the evaluated period
    TDateTime Datum = 0;   // the date of a state quantity
    Currency CenaSpotreba; // Kč per kWh of consumed electricity
};

// No plant, the library's default period, today, 4.00 Kč/kWh.
void InitInfoParamsPvr(TInfoParamsPvr &params);
// The parameters of the run, kept until the program ends.
TInfoParamsPvr &InfoParamsPvr();

// What the parameter dialog asks beyond the period: the plant, the price.
enum TVlastnostParams { vpVyrobna = 0x1, vpCenaSpotreba = 0x2 };
Q_DECLARE_FLAGS(TVlastnostiParams, TVlastnostParams)
Q_DECLARE_OPERATORS_FOR_FLAGS(TVlastnostiParams)

struct TNastaveniParams {
    TTypVelicinyAnalyzy TypVeliciny = tvaTokova;
    TVlastnostiParams Zobrazeni;
};
