#pragma once
// The template list of a list's user prints: the templates of the list's
// template class (uCisPrintSeznZaznam), edited in "Nastavení tiskové
// šablony" and printed through the list itself, which knows its records.

#include "uCisPrintBase.h"

// What a list-template window and its editor need of the list that opened
// them. A list form answers it with its user list print.
class ISeznTiskSablony {
public:
    virtual ~ISeznTiskSablony() = default;
    // Prints the list's records with the template in data; the template
    // row's "_DotazovatNaTiskAZ" decides which records (the list asks).
    virtual void UzivatelskyTiskSezn(Field &data) = 0;
    // Opens the template in data in the designer over the list's records:
    // dotazovatNaTiskAZ 0 asks which, 1 all, 2 the current one. A change is
    // stored into the field (asked "Zapsat změny ?" unless bezDotazuUlozeni);
    // true when it was.
    virtual bool UzivatelskyTiskSeznNavrh(Field &data, int dotazovatNaTiskAZ, bool bezDotazuUlozeni) = 0;
    // Rebuilds the list's menu of user prints.
    virtual void RefreshMenuItemTiskUziv() = 0;
};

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
