/*
 * Answers for each application which database it uses and how its structure version is read and
 * upgraded, and supplies the factory of coordinators; what the product does not decide itself goes
 * to the framework's base class.
 */
#include "uPvrServiceWrapper.h"

#include "uPvrModul.h"
#include "uUpravaStrukturySpol.h"
#include "uUpravaStrukturyPvr.h"

QString TPvrServiceBase::GetAplDatabase(TApl apl) const
{
    return apl == aplSpol ? QStringLiteral("PvrSpol") : TUrServiceBase::GetAplDatabase(apl);
}

TUrVerzeStruktury TPvrServiceBase::GetAplVerzeStruktury(TApl apl) const
{
    if (apl == aplSpol) return {SpolTypAgVerze, VerzeStrukturySpol, VerzeSpol(), SablonaVerzeSpol, KrokyStrukturySpol};
    if (apl == aplPelvar)
        return {PvrTypAgVerze, VerzeStrukturyDBPvr, VerzeDBPvr(), SablonaVerzeDBPvr, KrokyStrukturyDBPvr};
    return TUrServiceBase::GetAplVerzeStruktury(apl);
}

const TPvrServiceBase &TPvrServiceBase::Instance()
{
    // Built on the first call and kept until the program ends, so the pointer
    // TTabSpol::GetServiceWrapperClass hands out stays valid.
    static const TPvrServiceBase base;
    return base;
}

QString TPvrServiceWrapper::VytisklProgram() const
{
    return QStringLiteral("Vytiskl program") + QLatin1Char(' ') + NazevApl() + QStringLiteral(", ") +
           PvrNastaveni().WebAdresa;
}

TUrServiceWrapperFactory TPvrServiceWrapper::Factory()
{
    return [](TApl apl, const QString &kodUziv, const TUloziste &uloziste) -> std::unique_ptr<TUrServiceWrapper> {
        return std::make_unique<TPvrServiceWrapper>(apl, kodUziv, uloziste);
    };
}
