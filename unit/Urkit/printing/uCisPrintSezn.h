#pragma once
// The template list of a list's user prints: the templates of the list's
// template class (uCisPrintSeznZaznam), edited in "Nastavení tiskové
// šablony" and printed through the list itself, which knows its records.

#include "SeznTiskSablony.h"
#include "uCisPrintBase.h"

class TfCisPrintSezn : public TfCisPrintBase {
public:
    TfCisPrintSezn(const TCisZaznamClass &sablonyClass, ISeznTiskSablony &sezn, QWidget *parent = nullptr);

    const TCisZaznamClass &GetCisSablonyClass() const override { return FSablonyClass; }
    const TfFormUrEditClass *GetCisEditClass() const override;
    void BeforeOpenCisEdit(TfFormUrEdit &form) override;
    void AfterDelete() override;
    // Through the list's user print.
    void Print(Field *field, bool design, bool bezDotazuUlozeni) override;

    // Shows the list modally ("Tiskové šablony") on the template idCisPrint;
    // a picked template prints and idCisPrint becomes its id. False when
    // nothing was picked. before gets the prepared window.
    static bool Open(const TCisZaznamClass &sablonyClass, ISeznTiskSablony &sezn, int &idCisPrint,
                     const std::function<void(TfCisPrintSezn &)> &before = {});

    ISeznTiskSablony &Sezn() const { return fFormUrSeznBase; }

private:
    const TCisZaznamClass &FSablonyClass;
    ISeznTiskSablony &fFormUrSeznBase;
};
