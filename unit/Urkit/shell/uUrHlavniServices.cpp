/*
 * Keeps one program-wide set of hooks that callers get by reference and may change in place; a
 * scope object swaps in a whole set and moves the earlier one back when destroyed, so nested
 * scopes must end innermost first.
 */
#include "uUrHlavniServices.h"

TUrHlavniServices &GetUrHlavniServices()
{
    static TUrHlavniServices services;
    return services;
}

QStringList MissingUrHlavniServices(const TUrHlavniServices &s)
{
    QStringList missing;
    if (!s.SeznClass) missing << QStringLiteral("SeznClass");
    if (!s.ProduktPripojen) missing << QStringLiteral("ProduktPripojen");
    if (!s.OpenListClassDataSet) missing << QStringLiteral("OpenListClassDataSet");
    if (!s.AktivniZaznamy) missing << QStringLiteral("AktivniZaznamy");
    return missing;
}

TUrHlavniServicesScope::TUrHlavniServicesScope(TUrHlavniServices services)
    : m_previous(std::exchange(GetUrHlavniServices(), std::move(services)))
{
}

TUrHlavniServicesScope::~TUrHlavniServicesScope()
{
    GetUrHlavniServices() = std::move(m_previous);
}
