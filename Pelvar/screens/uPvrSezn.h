#pragma once
// What the product's record lists share: the product database's connection
// pair, the warning-kind delete question naming the record's code, and the
// quick help under the grid whose links run the list's commands.

#include "uFormUrSezn.h"

class TfPvrSezn : public TfFormUrSezn {
public:
    using TfFormUrSezn::TfFormUrSezn;

    void GetPripojeni(TPripojeni &pripojeni) override;
    void DotazDelete(DataSet &ds, QString &text, TTypeVM &typeVM) override;
    void AfterConstruction() override;

protected:
    // The quick help's caption and its mark-up text; none when empty.
    virtual QString NapovedaCaption() const { return QString(); }
    virtual QString NapovedaText() const { return QString(); }
    // A link of the quick help ("LinkInsert", "LinkEdit", "LinkVyhledat", "LinkTisk").
    virtual void NapovedaLink(const QString &link);
    // The question with "%s" for the record's code.
    virtual QString DotazDeleteText() const = 0;
};
