#pragma once
// A band holding a table as it prints: what stands above the table, the
// table's header row and first row in one slice, every further row a slice
// of its own (so the table continues on the next page under its repeated
// header; a row taller than a page breaks between its cells' lines), and
// what stands below the table after it. Columns wider than the
// room right of the table's left edge either shrink to it (fitWidth) or go
// in groups that fit, each group from a new page with all the rows. Used by
// preparation only.

#include "ReportObjectRenderer.h"

class ReportTableRenderer {
public:
    // Measures text and shares cell styles through `objects`.
    explicit ReportTableRenderer(ReportObjectRenderer &objects) : m_objects(objects) {}

    // The band's rendered objects `objs`, of which objs[tableIndex] prints
    // the table `t` (a copy its events may change), into `out`; `flowWidth`
    // is the width the band prints in.
    void render(ReportBandOutput &out, std::vector<ReportRenderedObject> &objs, size_t tableIndex, ReportTable &t,
                double bandHeight, double flowWidth);

private:
    void fitLetter(ReportTable &t, const std::vector<double> &widths, double scale);
    double cellTextHeight(const QString &text, const ReportTable &t, const ReportFont &font, double width);

    ReportObjectRenderer &m_objects;
};
