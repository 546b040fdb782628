/*
 * Passes calls from the shell and the record framework on to the product data module, the backup
 * form and the main window. The adapters keep no state: each call asks for the module or window
 * afresh, so both may come and go during the run, and a call that finds none does nothing or
 * returns a default.
 */
#include "uPvrSluzbyShellu.h"

#include "uZavritSeznamy.h"
#include "uTabPvr.h"
#include "uTabSpolVCLUr.h"
#include "uUrBackup.h"
#include "uUrHlavniZaklad.h"

TPvrModulDb *PvrModulDb()
{
    static TPvrModulDb modul;
    return TabPvr() ? &modul : nullptr;
}

TPvrShellServices &PvrShellServices()
{
    static TPvrShellServices sluzby;
    return sluzby;
}

TPripojeni TPvrModulDb::Pripojeni() const
{
    return TabPvr() ? TabPvr()->GetPripojeni() : TPripojeni{};
}

int TPvrModulDb::CisloDb() const
{
    return TabPvr() ? TabPvr()->CisloDb() : 0;
}

void TPvrModulDb::ZavritDb()
{
    // The lists show the database's data: they close with it.
    ZavritSeznamy();
    if (TTabPvr *modul = TabPvr()) {
        // Tables are closed before the connection they read through.
        modul->OpenTables(false);
        modul->CloseDb(true);
    }
}

void TPvrModulDb::OtevritDb()
{
    TTabPvr *modul = TabPvr();
    if (!modul) return;
    // Opens the database under the number the module itself reports, so no number has to be
    // remembered between ZavritDb and this call.
    modul->Init(modul->CisloDb(), false, false);
    if (TfUrHlavniZaklad *hlavni = fUrHlavniZaklad()) hlavni->RestoreFormSezn();
}

void TPvrModulDb::Pristup(int pravo)
{
    if (TTabPvr *modul = TabPvr()) modul->PristupUr(pravo);
}

QString TPvrShellServices::Backup(int cDB, TApl apl, const QString &nazevDatabaze, const QString &dirDst,
                                  bool prepsatZalohu, int cVerDB, bool autZaloha)
{
    // The form takes the same values in a different order, and several share a type, so a swapped
    // pair would still compile.
    return TfUrBackup::Backup(cDB, apl, nazevDatabaze, autZaloha, cVerDB, prepsatZalohu, dirDst);
}

TDateTime TPvrShellServices::GetDatumPosledniZalohy(int cDB, TApl apl, const QString &dirZaloha)
{
    return TfUrBackup::GetDatumPosledniZalohy(cDB, apl, dirZaloha);
}

void TPvrShellServices::PendingRefresh()
{
    if (TfUrHlavniZaklad *hlavni = fUrHlavniZaklad()) hlavni->PendingRefresh();
}

int TPvrShellServices::ShowMngrPristup()
{
    const TTabSpolVCLUr *obrazky = TabSpolVCLUr();
    return obrazky ? obrazky->ShowMngrPristup() : 1;
}
