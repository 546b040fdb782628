#pragma once
// A band as it prints, without its child band: the before-print hook sees
// its properties and each of its objects, the visible objects are rendered
// and laid out, and the band becomes one slice of prepared items, grown with
// what grew in it (or, with a table, a slice per table row). Where the band
// prints is the page flow's business. Used by preparation only.

#include "ReportBandSlice.h"
#include "ReportObjectRenderer.h"
#include "ReportTableRenderer.h"

class ReportBandRenderer {
public:
    ReportBandRenderer(ReportRenderHost &host, const ReportHooks &hooks);

    // Compiles the band's objects (not its child band's); raises
    // EReportError naming the object.
    void compile(const ReportBand &band);
    // The band may print taller than designed: an object of it may grow or
    // stands below its height, or a child band prints after it.
    static bool mayGrow(const ReportBand &band);

    // The band as it prints now; not printed when it (or the hook) makes it
    // invisible. Raises EReportError naming the band or object.
    ReportBandOutput render(const ReportBand &band);

    ReportObjectRenderer &objects() { return m_objects; }

private:
    ReportRenderHost &m_host;
    const ReportHooks &m_hooks;
    ReportObjectRenderer m_objects;
    ReportTableRenderer m_tables;
};
