#pragma once
// The edit form of one user of the shared database: name, login code,
// contacts, a new password (stored as its salted hash only), the rights of
// this application ticked from the rights table, and whether the user is
// retired (may no longer start the program).

#include "DataSource.h"
#include "MemTable.h"
#include "uPvrEditZaklad.h"

class DBCheckBox;
class DBEdit;
class QLineEdit;
class QListWidget;

class TfUzivEdit : public TfPvrEditZaklad {
public:
    explicit TfUzivEdit(TFormUrEditFlags flags, QWidget *parent = nullptr);

    MemTable mdUziv;
    DataSource dsUziv{&mdUziv};
    DBEdit *editJmeno = nullptr;
    DBEdit *editZkratka = nullptr;
    QLineEdit *editHeslo = nullptr;
    QLineEdit *editHesloZnovu = nullptr;
    // One ticked item per right of the application (the right's number as its data).
    QListWidget *lbPrava = nullptr;
    DBCheckBox *chbVyrazen = nullptr;

    QString ClassName() const override { return QStringLiteral("TfUzivEdit"); }
    void Init() override;
    void NewDataToMD(bool neptatSeNaCisRadu, int typCisRady) override;
    void DataToForm() override;

    // The rights text of this application the ticks make: "1" or "0" per
    // right number, from right 1 on.
    QString PravaText() const;

protected:
    bool SkipTableWrite() const override { return false; }
    void ValidateFormData() override;
    void MDToTable() override;
    void SetEnabledControls() override;
};
