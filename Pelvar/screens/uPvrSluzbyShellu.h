#pragma once
// What the product answers the shell and the record framework: the adapter
// over the product data module for the maintenance services (backup,
// restore, the exit question) and the shell's services to the framework
// (backup, refresh of the main window, the manager-password prompt).

#include "uUrModulDb.h"
#include "uUrShellServices.h"

class TPvrModulDb : public TUrModulDb {
public:
    TPripojeni Pripojeni() const override;
    int CisloDb() const override;
    void ZavritDb() override;
    void OtevritDb() override;
    void Pristup(int pravo) override;
};

class TPvrShellServices : public TUrShellServices {
public:
    QString Backup(int cDB, TApl apl, const QString &nazevDatabaze, const QString &dirDst, bool prepsatZalohu,
                   int cVerDB, bool autZaloha) override;
    TDateTime GetDatumPosledniZalohy(int cDB, TApl apl, const QString &dirZaloha) override;
    void PendingRefresh() override;
    int ShowMngrPristup() override;
};

// The program's instances; the module's adapter only while the product data module exists.
TPvrModulDb *PvrModulDb();
TPvrShellServices &PvrShellServices();
