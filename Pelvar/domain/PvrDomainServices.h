#pragma once
// What the product's data module takes from the layers above the domain:
// the attachment and document-storage record classes, which derive from the
// record forms' classes. The start-up's wiring installs them; an empty
// member leaves the module without that class. See LibraryServices.h.

#include "LibraryServices.h"

#include <functional>

class TZaznamClass;

struct TPvrDomainServices {
    // The product's attachment record class (TPripojenyDokPvr).
    std::function<const TZaznamClass *()> PripojenyDokClass;
    // The product's document-storage record class (TCisUlozistePvr).
    std::function<const TZaznamClass *()> CisUlozisteClass;

    template <class F>
    void forEachMember(F &&f) const
    {
        f("PripojenyDokClass", bool(PripojenyDokClass));
        f("CisUlozisteClass", bool(CisUlozisteClass));
    }
};
static_assert(sizeof(TPvrDomainServices) == 2 * sizeof(std::function<void()>), "list a new member in forEachMember");

inline const TPvrDomainServices &PvrDomainServices()
{
    return Services<TPvrDomainServices>();
}
