#pragma once
// What the record framework needs of the application shell, which is built
// above it: the backup form, the main window's reaction to a refresh, the
// manager-password prompt and the user name the exception dialog reports.
// The shell provides its implementation through the framework's services.

#include "DateTime.h"
#include "uUrSpol.h"

#include <QString>

class TUrShellServices {
public:
    virtual ~TUrShellServices() = default;

    // Zips database cDB of the application (with its information side file)
    // into dirDst and returns the archive's file name; an automatic backup is
    // the exit backup. A missing folder and other failures raise.
    virtual QString Backup(int cDB, TApl apl, const QString &nazevDatabaze, const QString &dirDst,
                           bool prepsatZalohu, int cVerDB, bool autZaloha) = 0;
    // The date stored with the last backup of that database in dirZaloha; 0 when none.
    virtual TDateTime GetDatumPosledniZalohy(int cDB, TApl apl, const QString &dirZaloha) = 0;
    // The main window's hook after every refresh message, when the window exists.
    virtual void PendingRefresh() = 0;
    // The prepared "Kontrola přístupu" dialog; the index of the pressed button
    // (0 enter the password, 1 end the action, 2 forgotten password).
    virtual int ShowMngrPristup() = 0;
};

// Null while the shell provides none; not owned.
TUrShellServices *UrShellServices();

// The user name the exception dialog's report carries; "<není k dispozici>" until a user logs in.
QString ExceptDlgJmenoUziv();
void SetExceptDlgJmenoUziv(const QString &jmeno);
