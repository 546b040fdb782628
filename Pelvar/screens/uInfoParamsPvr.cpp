/*
 * Gives the evaluations their default parameters and one shared set, built on first use and
 * returned by reference for changing.
 */
#include "uInfoParamsPvr.h"

void InitInfoParamsPvr(TInfoParamsPvr &params)
{
    params.KodVyrobny.clear();
    DefaultObdobi(params.Obdobi);
    params.Datum = Date();
    params.CenaSpotreba = Currency(4);
}

TInfoParamsPvr &InfoParamsPvr()
{
    static TInfoParamsPvr params = [] {
        TInfoParamsPvr p;
        InitInfoParamsPvr(p);
        return p;
    }();
    return params;
}
