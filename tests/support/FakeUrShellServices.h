/*
 * Replaces the shell's services by a recorder: a call appends its name, with its arguments if it
 * has them, to one shared list, in call order, and does no real work. Answers come from public
 * fields that a test sets before the call; untouched, they give an empty file name, a zero date
 * and button 1.
 */
#pragma once
// A stand-in for the application shell: records what the framework asks of
// it and answers as told.

#include "uUrShellServices.h"

#include <QStringList>

class FakeUrShellServices : public TUrShellServices {
public:
    QString Backup(int cDB, TApl apl, const QString &nazevDatabaze, const QString &dirDst, bool prepsatZalohu,
                   int cVerDB, bool autZaloha) override
    {
        // Flags and the enum are logged as numbers: cDB 3, overwrite true, version 5 and automatic
        // false give "Backup 3 ... 1 5 0".
        calls << QStringLiteral("Backup %1 %2 %3 %4 %5 %6 %7")
                     .arg(cDB)
                     .arg(int(apl))
                     .arg(nazevDatabaze, dirDst)
                     .arg(int(prepsatZalohu))
                     .arg(cVerDB)
                     .arg(int(autZaloha));
        return backupFileName;
    }
    TDateTime GetDatumPosledniZalohy(int cDB, TApl apl, const QString &dirZaloha) override
    {
        calls << QStringLiteral("GetDatumPosledniZalohy %1 %2 %3").arg(cDB).arg(int(apl)).arg(dirZaloha);
        return datumPosledniZalohy;
    }
    void PendingRefresh() override { calls << QStringLiteral("PendingRefresh"); }
    int ShowMngrPristup() override
    {
        calls << QStringLiteral("ShowMngrPristup");
        return mngrPristupButton;
    }

    QStringList calls;
    QString backupFileName;
    TDateTime datumPosledniZalohy = 0;
    int mngrPristupButton = 1;
};
