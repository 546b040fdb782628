#pragma once
// The result list of the product's evaluations: the analyses' result list
// that knows the parameters of its run, describes its restriction by the
// period and the plant and keeps its print settings in the product's code
// list.

#include "uInfoParamsPvr.h"
#include "uInfoResults.h"

class TfInfoResultsPvr : public TfInfoResults {
public:
    explicit TfInfoResultsPvr(QWidget *owner = nullptr);

    TInfoParamsPvr FInfoParams;

    const TCisZaznamClass *CisTiskClass() const override;
    // The period (unless everything) and the plant.
    void GetFiltrText(QString &text) const override;

protected:
    std::unique_ptr<TSortBase> CreateSort() override;
};

// The period's text sorts by its date: an invoice's issue date among months.
class TSortInfoResultsPvr : public TSortInfoResults {
public:
    using TSortInfoResults::TSortInfoResults;
    void ReplaceFieldNames() override;
};

class TfInfoResultsPvrClass
    : public TfFormUrSeznClassOf<TfInfoResultsPvrClass, TfInfoResultsClass, TfInfoResultsPvr> {
public:
    QString ClassName() const override { return QStringLiteral("TfInfoResultsPvr"); }
};
