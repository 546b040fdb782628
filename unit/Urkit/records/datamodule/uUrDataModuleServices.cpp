/*
 * Fills the two service tables with functions that look up the data module anew at each call. They
 * capture nothing, so they can be installed before a module exists and follow it when it is
 * replaced. Without a module the roster and the default connection raise an error, while rights,
 * currency and replication fall back to a plain answer.
 */
#include "uUrDataModuleServices.h"

#include "AdoUtilsMX.h"
#include "CoreServices.h"
#include "SysUtilsMX.h"
#include "uTabSpolUr.h"
#include "uTabUr.h"
#include "uUrJetRoster.h"
#include "uUrServiceWrapper.h"
#include "uUrServices.h"
#include "uVPClass.h"

void ProvideDataModuleServices(TCoreServices &core, TUrServices &records)
{
    core.jetUserRoster = [](const QString &fileName) {
        const TUrServiceWrapper *coordinator = UrServiceWrapper();
        if (!coordinator) RaiseUnexpected(QStringLiteral("the roster of connected users is not installed"));
        return UrJetRoster(*coordinator, fileName);
    };
    records.vpDefinitions = []() -> const IUrVPDefinitions * { return VPClass(); };
    // The application's data module, while one runs.
    records.defaultPripojeni = [](TApl apl) {
        // A request for the shared application falls through to the product module when no shared
        // module runs.
        if (apl == aplSpol && TabSpolUr()) return TabSpolUr()->GetPripojeni();
        const TTabUr *modul = TabUr();
        if (!modul) RaiseUnexpected(QStringLiteral("No data module gives the default connection"));
        return modul->GetPripojeni();
    };
    records.maPristup = [](int pravo) {
        TTabUr *modul = TabUr();
        // With no product module running the right counts as held; otherwise only prOK does.
        return !modul || modul->MaPristup(pravo) == prOK;
    };
    records.mena = [] {
        const TTabUr *modul = TabUr();
        return modul ? modul->GetMena() : QString();
    };
    records.upznNasCentralField = []() -> Field * {
        const TTabUr *modul = TabUr();
        return modul ? modul->GetFieldUpznNasCentral() : nullptr;
    };
    // A lost connection of the shared or of the product database.
    records.isConnectionLost = [](const Exception &e) {
        TTabSpolUr *spol = TabSpolUr();
        TTabUr *modul = TabUr();
        // Both modules must be running, otherwise the error is not taken for a lost connection.
        // Each database is then tested with its own server and kind, and one match is enough.
        if (!spol || !modul) return false;
        for (const TPripojeni &p : {spol->GetPripojeni(), modul->GetPripojeni()})
            if (IsConnectionLostError(p.dbServer, p.TypDB, e)) return true;
        return false;
    };
    records.maReplikace = [] {
        const TTabSpolUr *spol = TabSpolUr();
        return spol && spol->MaReplikace();
    };
    records.pripojenyDokClass = []() -> const TZaznamClass * {
        const TTabUr *modul = TabUr();
        return modul ? modul->PripojenyDokClass() : nullptr;
    };
}
