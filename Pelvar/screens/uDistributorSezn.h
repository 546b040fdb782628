#pragma once
// The distributors register: a record list of TDistributor whose new and
// edited records open the distributor's edit form.

#include "FormUrSeznClass.h"
#include "uPvrSezn.h"

class TfDistributorSezn : public TfPvrSezn {
public:
    explicit TfDistributorSezn(QWidget *owner = nullptr);
    const TZaznamClass *GetZaznamClass() const override;
    TEditFormFactory GetEditFormClass() const override;

protected:
    QString NapovedaCaption() const override;
    QString NapovedaText() const override;
    QString DotazDeleteText() const override;
};

class TfDistributorSeznClass
    : public TfFormUrSeznClassOf<TfDistributorSeznClass, TfFormUrSeznClass, TfDistributorSezn> {
public:
    QString ClassName() const override { return QStringLiteral("TfDistributorSezn"); }
};
