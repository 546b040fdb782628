#pragma once
// The issued invoices register: new invoices come through the billing-entry
// wizard, existing ones open in the invoice editor; the list prints the
// invoice, its monthly (or OTE) statement and the quarterly report.

#include "FormUrSeznClass.h"
#include "uPvrDokladSezn.h"

class TfFakVydSezn : public TfPvrDokladSezn {
public:
    explicit TfFakVydSezn(QWidget *owner = nullptr);
    const TZaznamClass *GetZaznamClass() const override;
    TEditFormFactory GetEditFormClass() const override;
    // The billing-entry wizard for an invoice.
    void InsertRecord(int idSablona, bool jeVzor) override;

    QPushButton *btnTiskFaktury;
    // "Tisk faktury": the invoice of the current row.
    void TiskFaktury();
    void TiskMesicnihoVykazu() override;

    // A hidden invoice list previews the invoice, or its monthly statement, with that id.
    static void TiskniFakturu(int aid);
    static void TiskniMesicniVykaz(int aid);

protected:
    QString NapovedaCaption() const override;
    QString NapovedaText() const override;
    QString DotazDeleteText() const override;

private:
    void mesicniVykaz(int vystup);
};

class TfFakVydSeznClass : public TfFormUrSeznClassOf<TfFakVydSeznClass, TfFormUrSeznClass, TfFakVydSezn> {
public:
    QString ClassName() const override { return QStringLiteral("TfFakVydSezn"); }
};
