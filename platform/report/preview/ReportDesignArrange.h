#pragma once
// The designer's tools for several selected objects: align their edges or
// centres to the edge or centre of what is selected, share the room between
// the first and the last evenly, or give them the width or height of one of
// them. They work on the objects' rectangles (left and width, and top and
// height within each object's band), so objects of different bands line up
// at the same place in their bands.

#include <QRectF>
#include <QString>
#include <vector>

class ReportObject;

enum class ReportArrange {
    Left,
    Right,
    Top,
    Bottom,
    HorizontalCentre, // one vertical axis through their centres
    VerticalCentre,   // one horizontal axis through their centres
    DistributeHorizontally,
    DistributeVertically,
    SameWidth,
    SameHeight,
};

// The rectangles (normalised) after the tool; `reference` is the index of the
// rectangle whose width or height the same-size tools give the others.
// Aligning takes two rectangles, distributing three; with fewer the
// rectangles come back as they are.
std::vector<QRectF> ReportArrangedRects(const std::vector<QRectF> &rects, ReportArrange how, size_t reference = 0);

// The tool applied to the objects (a line keeps its direction); true when
// any object moved or changed its size.
bool ReportArrangeObjects(const std::vector<ReportObject *> &objects, ReportArrange how, const ReportObject *reference);

// "Zarovnat vlevo", "Rozmístit vodorovně", "Stejná šířka" ... for a tool.
QString ReportArrangeCaption(ReportArrange how);
