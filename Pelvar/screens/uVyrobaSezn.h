#pragma once
// The production register of plants not billed monthly: new months come
// through the billing-entry wizard, existing ones open in the production
// editor; a month billed by an existing invoice cannot be deleted.

#include "FormUrSeznClass.h"
#include "uPvrDokladSezn.h"

class TfVyrobaSezn : public TfPvrDokladSezn {
public:
    explicit TfVyrobaSezn(QWidget *owner = nullptr);
    const TZaznamClass *GetZaznamClass() const override;
    TEditFormFactory GetEditFormClass() const override;
    // The billing-entry wizard for production.
    void InsertRecord(int idSablona, bool jeVzor) override;
    bool CanOpen(bool vyvolatChybu) const override;
    void GetRequiredFields(StringArray &names) override;
    void DotazDelete(DataSet &ds, QString &text, TTypeVM &typeVM) override;
    void TiskMesicnihoVykazu() override;
    void DoAfterScroll(DataSet &dataSet) override;

    // "Tisk" menu: the statement of the current month, named after it.
    QAction *mDokladu;

    // False with one plant that bills monthly (its months are entered with
    // its invoices); vyvolatChybu raises the message that says so.
    static bool MuzeOtevrit(bool vyvolatChybu);

protected:
    QString NapovedaCaption() const override;
    QString NapovedaText() const override;
    QString DotazDeleteText() const override;
};

class TfVyrobaSeznClass : public TfFormUrSeznClassOf<TfVyrobaSeznClass, TfFormUrSeznClass, TfVyrobaSezn> {
public:
    QString ClassName() const override { return QStringLiteral("TfVyrobaSezn"); }
};
