#pragma once
// "Nastavení tiskové šablony": the editor of a list template: code, name and
// note, "Úprava tiskové sestavy" (the template designed over the list's
// records and kept in the row until it is saved), which records it prints
// ("Tisk omezit na:") and whether the list's print menu offers it.

#include "uCisEditBase.h"

class DBCheckBox;
class DBComboBox;
class ISeznTiskSablony;
class QPushButton;

class TfCisPrintSeznEdit : public TfCisEditBase {
public:
    explicit TfCisPrintSeznEdit(TFormUrEditFlags flags, QWidget *parent = nullptr);

    QString ClassName() const override { return QStringLiteral("TfCisPrintSeznEdit"); }
    // The list the template is for; set before the form shows.
    void SetFormUrSezn(ISeznTiskSablony *value) { FfFormUrSeznBase = value; }

    QPushButton *btnUpravaSestavy = nullptr;
    DBComboBox *cbDotazovatNaTiskAZ = nullptr;
    DBCheckBox *chbZobrazitVMenu = nullptr;

    void Init() override;
    // "Úprava tiskové sestavy".
    void UpravaSestavy();

protected:
    void AfterSaveHook() override;

private:
    ISeznTiskSablony *FfFormUrSeznBase = nullptr;
};

// The form class of the list-template editor for a template class.
struct TfFormUrEditClass;
class TCisZaznamClass;
const TfFormUrEditClass &CisPrintSeznEditClass(const TCisZaznamClass &cls);
