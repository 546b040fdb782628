#pragma once
// What the product's record lists share: the product database's connection
// pair and the warning-kind delete question naming the record's code.

#include "uFormUrSezn.h"

class TfPvrSezn : public TfFormUrSezn {
public:
    using TfFormUrSezn::TfFormUrSezn;

    void GetPripojeni(TPripojeni &pripojeni) override;
    void DotazDelete(DataSet &ds, QString &text, TTypeVM &typeVM) override;

protected:
    // The question with "%s" for the record's code.
    virtual QString DotazDeleteText() const = 0;
};
