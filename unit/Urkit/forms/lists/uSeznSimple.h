#pragma once
// A list over a table its caller fills: no header, no button panel, no
// footer; every definition gets a field and a column, the columns fit the
// grid's width. A descendant supplies the definitions (AddFieldDefVyber).

#include "FormUrSeznClass.h"
#include "uFormUrSeznBase.h"

class TfSeznSimple : public TfFormUrSeznBase {
public:
    explicit TfSeznSimple(QWidget *owner = nullptr);

    // Prepares the list and opens its (empty) table for the caller to fill.
    void Init() override;
    // The list keeps no connection of its own: an empty pair.
    void GetPripojeni(TPripojeni &pripojeni) override;
};

class TfSeznSimpleClass : public TfFormUrSeznClassOf<TfSeznSimpleClass, TfFormUrSeznBaseClass, TfSeznSimple> {
public:
    QString ClassName() const override { return QStringLiteral("TfSeznSimple"); }
};
