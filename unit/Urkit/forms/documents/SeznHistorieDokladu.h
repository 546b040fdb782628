#pragma once
// The walk behind a list's "Historie dokladu": from a record, every update
// relation in both directions leads to related documents, and from each of
// them on, until no new document turns up.

#include "uHistorieDokladu.h"

class TAdoConnectionMX;

// How a list makes the history items of its documents.
struct THistorieDokladuClass {
    std::function<std::unique_ptr<TZaznamHistorieDokladu>(const TZaznamBase &)> CreateMaster =
        [](const TZaznamBase &z) { return TZaznamHistorieDokladu::CreateMaster(z); };
    std::function<std::unique_ptr<TZaznamHistorieDokladu>(const TZaznamClass &, const DataSet &)> Create =
        [](const TZaznamClass &cls, const DataSet &ds) { return std::make_unique<TZaznamHistorieDokladu>(cls, ds); };
    std::function<bool(const TZaznamClass &)> PouzitTridu = [](const TZaznamClass &) { return true; };
};

// The documents related to record, without the record itself, sorted;
// classes equal to listClass are not followed.
void CollectHistorieDokladu(THistorieDokladu &history, const TZaznamBase &record, const TZaznamClass &listClass,
                            const TPripojeni &pripojeni, const THistorieDokladuClass &itemClass = {});
