#pragma once
// User-field definitions made as the definitions dialog makes them: kind,
// table and name set, then the first free column of the kind.

#include "QtTestText.h"
#include "Variant.h"
#include "uVPClass.h"

namespace vptest {

inline const TTypTabAg Vyrobny = MakeTypTabAg(aplPelvar, 12, 0);
inline const TTypTabAg Faktury = MakeTypTabAg(aplPelvar, 13, 0);

inline TVPZaznam &pridej(TVPClass &vps, const TTypTabAg &t, TTypVP typ, const QString &nazev = QStringLiteral("X"),
                         uint16_t delkaNeboDM = 0)
{
    auto vp = std::make_unique<TVPZaznam>();
    vp->SetTypTabAg(t);
    vp->SetTypVP(typ);
    vp->SetNazev(nazev);
    if (typ == vpString || typ == vpCis)
        vp->SetDelka(delkaNeboDM ? delkaNeboDM : 30);
    else
        vp->SetDM(delkaNeboDM);
    vp->SetNazevPoleVP(vps);
    return vps.Add(std::move(vp));
}

} // namespace vptest
