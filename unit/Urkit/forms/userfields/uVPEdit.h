#pragma once
// The dialog "Volný údaj": edits one user-defined field definition (name,
// kind, length, decimals, unit) on a copy, written back on OK.

#include "uFormMX.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TVPClass;
class TVPZaznam;
class TZaznamClass;

class TfVPEdit : public TFormMX {
public:
    explicit TfVPEdit(QWidget *parent = nullptr);
    ~TfVPEdit() override;

    // True when confirmed; the definition is updated in place.
    static bool OpenVP(TVPZaznam &vpZaznam, TVPClass &vpClass, bool newRecord, bool povolitZmenuTypu,
                       const TZaznamClass *zaznamClass, const QString &caption);

    virtual void DataToForm();
    virtual void FormToData();
    virtual void SetControlsByType();
    // The errors of the form's values, empty when it may close.
    QStringList Chyby();
    void cbTypVPChange();
    void btnOKClick();
    void btnCisClick();

    QLineEdit *editNazev = nullptr;
    QComboBox *cbTypVP = nullptr;
    QSpinBox *editPocetZnaku = nullptr;
    QLineEdit *editJednotka = nullptr;
    QLabel *labJednotka = nullptr;
    QSpinBox *editPocetDM = nullptr;
    QLabel *labNazevPoleVP = nullptr;
    QPushButton *btnCis = nullptr, *btnOK = nullptr, *btnZavrit = nullptr;

    bool FNewRecord = false;
    bool FPovolitZmenuTypu = true;
    int FLockEvent = 0;
    std::unique_ptr<TVPZaznam> FVPZaznam;
    TVPClass *FVPClass = nullptr;
    const TZaznamClass *FZaznamClass = nullptr;

private:
    int typ() const;
};
