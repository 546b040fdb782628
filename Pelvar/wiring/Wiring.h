#pragma once
// The one place that joins the libraries. Each library declares the services
// it calls upward through (TCoreServices, TWidgetsServices, TSignalGuardServices, TControlsServices,
// TUrServices, TShellServices, ReportPreviewServices, TUrFormsServices,
// TPrintUrServices, THlaseniServices, TPvrDomainServices, TPvrScreensServices);
// the start-up calls WireServices once, before any window opens, and every
// library gets the layers that answer it.
// Nothing is joined by static initialisation.

#include <vector>

void WireServices();

// A member WireServices leaves empty because this program has no such
// layer, as "Struct.member", with the reason.
struct TPrazdnaSluzba {
    const char *Sluzba;
    const char *Duvod;
};
const std::vector<TPrazdnaSluzba> &PrazdneSluzby();
