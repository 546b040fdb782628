#pragma once
// The distributor's edit form: name, contact person, code, company ids,
// delivery and invoice addresses, contacts with e-mail and web buttons, a
// note and the invoicing data.

#include "DataSource.h"
#include "MemTable.h"
#include "uPvrEditZaklad.h"

class DBEdit;

class TfDistributorEdit : public TfPvrEditZaklad {
public:
    explicit TfDistributorEdit(TFormUrEditFlags flags, QWidget *parent = nullptr);

    MemTable mdDistributor;
    DataSource dsDistributor{&mdDistributor};
    DBEdit *editEmail = nullptr;
    DBEdit *editURL = nullptr;

    QString ClassName() const override { return QStringLiteral("TfDistributorEdit"); }
    void Init() override;
    void NewDataToMD(bool neptatSeNaCisRadu, int typCisRady) override;
    // The buttons of the e-mail and web address.
    void EmailClick();
    void URLClick();

protected:
    bool SkipTableWrite() const override { return false; }
    void ValidateFormData() override;
    void MDToTable() override;
};
