/*
 * Decides whether a user is an administrator by asking the shared data module about the rights in
 * the table one by one, and combines that answer with the command-line switch.
 */
#include "uUrAdmin.h"

#include "SysUtilsMX.h"
#include "uPravaUtils.h"
#include "uTabSpolUr.h"
#include "uUrServiceWrapper.h"

bool UrJeSpravce(const QString &kodUziv)
{
    TTabSpolUr *spol = TabSpolUr();
    const TUrServiceWrapper *w = UrServiceWrapper();
    if (!spol || !w) return false;
    // An empty chain asks only whether the user exists.
    if (spol->MaPristup({}, w->Apl(), 0, kodUziv) != prOK) return false;
    // Entries numbered 0 or less are skipped, and the first right not held ends the search.
    for (const TPravo &pravo : GPrava())
        if (pravo.Pravo > 0 && spol->MaPristup({pravo.Pravo}, w->Apl(), 0, kodUziv) != prOK) return false;
    return true;
}

bool UrAdminMode()
{
    return IsAdminParam() && UrJeSpravce();
}
