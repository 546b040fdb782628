#pragma once
// What the regulator's reports need of the product's screens, which are built
// above the prints: the plants list in pick mode and the producer's settings
// opened on the region. The start-up's wiring installs them; an empty member
// answers as noted. See LibraryServices.h.

#include "LibraryServices.h"

#include <QString>
#include <functional>

struct THlaseniServices {
    // Opens the plants list in pick mode at the plant with the code; true and
    // the picked code when a plant was picked. Empty: nothing is picked.
    std::function<bool(QString &kodVyrobny)> VyberVyrobnu;
    // Shows the producer's settings modally on their first page with the
    // focus on the region. Empty: nothing is shown.
    std::function<void()> NastaveniKraje;

    template <class F>
    void forEachMember(F &&f) const
    {
        f("VyberVyrobnu", bool(VyberVyrobnu));
        f("NastaveniKraje", bool(NastaveniKraje));
    }
};
static_assert(sizeof(THlaseniServices) == 2 * sizeof(std::function<void()>), "list a new member in forEachMember");

inline const THlaseniServices &HlaseniServices()
{
    return Services<THlaseniServices>();
}
