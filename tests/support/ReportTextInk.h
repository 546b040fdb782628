#pragma once
// Where a prepared text's lines stand as the painter draws them in its box:
// the checks of a whole print (over each other, past the box) compare these.

#include "PreparedReport.h"
#include "ReportTextLayout.h"

#include <QRectF>
#include <algorithm>
#include <vector>

struct ReportTextInk {
    double inner = 0;  // the box's width inside its padding
    double widest = 0; // the widest line
    size_t lines = 0;
    QRectF rect; // the lines' ink, aligned in the box as drawn
};

inline ReportTextInk ReportTextInkOf(const PreparedItem &item, const QRectF &box, ReportTextMetrics &fm)
{
    const ReportItemStyle &s = *item.style;
    ReportTextInk ink;
    ink.inner = box.width() - 2 * s.paddingX;
    const std::vector<ReportTextLine> lines = fm.lines(item.text, ink.inner, s.wordWrap);
    ink.lines = lines.size();
    for (const ReportTextLine &l : lines)
        ink.widest = std::max(ink.widest, l.width);
    const double height = fm.linesHeight(static_cast<int>(lines.size()), s.lineSpacing);
    const double top = s.vAlign == ReportVAlign::Top      ? box.top() + s.paddingY
                     : s.vAlign == ReportVAlign::Center ? box.top() + (box.height() - height) / 2
                                                          : box.bottom() - s.paddingY - height;
    const double left = s.hAlign == ReportHAlign::Right    ? box.right() - s.paddingX - ink.widest
                      : s.hAlign == ReportHAlign::Center ? box.left() + (box.width() - ink.widest) / 2
                                                           : box.left() + s.paddingX;
    ink.rect = QRectF(left, top, ink.widest, height);
    return ink;
}
