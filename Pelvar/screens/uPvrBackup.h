#pragma once
// The product's backup form: the database the program works with goes to a
// folder or a removable drive; the choice of databases and the e-mail and
// storage targets are not offered, and a backup newer than the program
// points to the program update.

#include "uUrBackup.h"

class TfPvrBackup : public TfUrBackup {
public:
    explicit TfPvrBackup(QWidget *parent = nullptr);

    QString GetAktualizaceText() const override;
    QString GetDatabazeLabel() const override { return QString(); }
    bool VolbaDatabaze() const override { return false; }
    int GetTypAgVerzeDb() const override;
};

// The backup form class the product registers.
TfUrBackupClass PvrBackupClass();
