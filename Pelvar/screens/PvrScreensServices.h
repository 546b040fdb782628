#pragma once
// What the product's windows take from the wiring: where the prints of a
// billing go (the end-of-production wizard's and the invoice and production
// lists' print buttons). The start-up's wiring installs them; an empty
// member answers as noted. See LibraryServices.h.

#include "LibraryServices.h"

#include <QString>
#include <functional>

// What a billing's print button prints and how.
enum class TTiskUkonceni { Faktura, MesicniVykaz, VykazSpotreba, CtvrtletniVykaz };
struct TTiskUkonceniArgs {
    TTiskUkonceni Tisk;
    int Vystup = 1;      // 1 print, 2 preview, 3 the print question
    int Kopie = 1;
    int Id = -1;         // the record printed
    bool Faktura = false; // the record is an invoice
    bool VykazOTE = false;
    QString KodVyrobny;
    int Mesic = 0, Rok = 0;
};

struct TPvrScreensServices {
    // Makes the print (the product's prints, TiskUkonceniVyroby in
    // uTiskUkonceniPvr.h). Empty: a print button says that the print is not
    // available.
    std::function<void(const TTiskUkonceniArgs &)> TiskUkonceni;

    template <class F>
    void forEachMember(F &&f) const
    {
        f("TiskUkonceni", bool(TiskUkonceni));
    }
};
static_assert(sizeof(TPvrScreensServices) == 1 * sizeof(std::function<void()>), "list a new member in forEachMember");

inline const TPvrScreensServices &PvrScreensServices()
{
    return Services<TPvrScreensServices>();
}
