/*
 * Copies reminder records between the program's type and the service's, making a fresh proxy for
 * each call.
 */
#include "uPelvarWS.h"

#include "PvrService.h"

TNotifikace TPelvarWS::GetNotifikace(const QString &cLicence)
{
    const Notifikace n = GetPvrServiceSoap(false, QString())->GetNotifikace(cLicence);
    TNotifikace result;
    InitNotifikace(result);
    result.cLicence = n.cLicence;
    result.Aktivni = n.Aktivni;
    result.Email = n.Email;
    // The cast needs both enums to keep the same order: 0, 1 and 2 must mean the same in each.
    result.Frekvence = static_cast<TFrekvenceMailu>(n.Frekvence);
    result.Den = n.Den;
    result.Predmet = n.Predmet;
    return result;
}

bool TPelvarWS::Update(const TNotifikace &notifikace)
{
    const Notifikace request{notifikace.cLicence, notifikace.Aktivni, notifikace.Email,
                             static_cast<FrekvenceMailu>(notifikace.Frekvence), notifikace.Den, notifikace.Predmet};
    return GetPvrServiceSoap(false, QString())->Update(request);
}
