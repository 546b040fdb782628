/*
 * Computes where rectangles go when they are aligned, spread evenly or given one size, and applies
 * the result to report objects. ReportArrangedRects works on normalised copies and returns them in
 * the order of its input. ReportArrangeObjects relies on that order: it compares each rectangle
 * before and after by index and carries the difference over to the object, so that negative widths
 * and heights survive.
 */
#include "ReportDesignArrange.h"

#include "ReportTemplate.h"

#include <algorithm>
#include <numeric>

namespace {

// Equal gaps between the rectangles in the order of their starts along one
// axis; the first and the last stay where they are.
void distributeAlong(std::vector<QRectF> &rects, bool horizontal)
{
    const auto start = [horizontal](const QRectF &r) { return horizontal ? r.left() : r.top(); };
    const auto length = [horizontal](const QRectF &r) { return horizontal ? r.width() : r.height(); };
    // Indexes are sorted instead of the rectangles, because the caller matches the results to its
    // input by position. Equal starts keep their input order.
    std::vector<size_t> order(rects.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return start(rects[a]) < start(rects[b]); });
    const QRectF &first = rects[order.front()];
    // The far end is the largest one of all, as a long rectangle that starts early may reach
    // beyond the last to start.
    double end = start(first) + length(first);
    for (size_t i : order)
        end = std::max(end, start(rects[i]) + length(rects[i]));
    double used = 0;
    for (size_t i : order)
        used += length(rects[i]);
    // Starts 0, 20 and 90 with lengths of 10 leave (100 - 0 - 30) / 2 = 35, giving 0, 45 and 90.
    // The gap is negative when the lengths exceed the room, and the rectangles then overlap
    // evenly. At least two rectangles are needed for the division; the caller passes three or
    // more.
    const double gap = (end - start(first) - used) / double(rects.size() - 1);
    double at = start(first);
    for (size_t i : order) {
        if (horizontal)
            rects[i].moveLeft(at);
        else
            rects[i].moveTop(at);
        at += length(rects[i]) + gap;
    }
}

} // namespace

std::vector<QRectF> ReportArrangedRects(const std::vector<QRectF> &input, ReportArrange how, size_t reference)
{
    std::vector<QRectF> rects;
    for (const QRectF &r : input)
        rects.push_back(r.normalized());
    const bool distribute = how == ReportArrange::DistributeHorizontally || how == ReportArrange::DistributeVertically;
    // The reference has to be a valid index for each tool, also for those that do not use it.
    if (rects.size() < (distribute ? 3u : 2u) || reference >= rects.size())
        return rects;
    QRectF bounds;
    for (const QRectF &r : rects)
        bounds = bounds.isNull() ? r : bounds.united(r);
    // A copy, since the loop below writes to the rectangles, the reference among them.
    const QRectF ref = rects[reference];
    for (QRectF &r : rects) {
        switch (how) {
        case ReportArrange::Left: r.moveLeft(bounds.left()); break;
        case ReportArrange::Right: r.moveRight(bounds.right()); break;
        case ReportArrange::Top: r.moveTop(bounds.top()); break;
        case ReportArrange::Bottom: r.moveBottom(bounds.bottom()); break;
        case ReportArrange::HorizontalCentre: r.moveLeft(bounds.center().x() - r.width() / 2); break;
        case ReportArrange::VerticalCentre: r.moveTop(bounds.center().y() - r.height() / 2); break;
        case ReportArrange::SameWidth: r.setWidth(ref.width()); break;
        case ReportArrange::SameHeight: r.setHeight(ref.height()); break;
        // The distributing tools need all rectangles at once and are handled after the loop.
        default: break;
        }
    }
    if (distribute)
        distributeAlong(rects, how == ReportArrange::DistributeHorizontally);
    return rects;
}

bool ReportArrangeObjects(const std::vector<ReportObject *> &objects, ReportArrange how, const ReportObject *reference)
{
    std::vector<QRectF> rects;
    // Stays 0 when the reference is null or not among the objects, so the first object then gives
    // the size.
    size_t ref = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        rects.push_back(objects[i]->rect());
        if (objects[i] == reference)
            ref = i;
    }
    const std::vector<QRectF> arranged = ReportArrangedRects(rects, how, ref);
    bool changed = false;
    for (size_t i = 0; i < objects.size(); ++i) {
        ReportObject &o = *objects[i];
        // Normalised like the results, so that the differences below compare the same corners.
        const QRectF before = rects[i].normalized();
        const QRectF &after = arranged[i];
        // A line drawn right to left or upwards keeps its direction.
        const double width = o.width < 0 ? -after.width() : after.width();
        const double height = o.height < 0 ? -after.height() : after.height();
        // With a negative width, left is the right end of the line and has to move when the width
        // changes. A line at 50 with width -30 covers 20 to 50; given a width of 10 it becomes
        // left 50 + (-30 + 10) = 30 and width -10, covering 20 to 30.
        const double left = o.left + (after.left() - before.left()) + (o.width < 0 ? o.width - width : 0);
        const double top = o.top + (after.top() - before.top()) + (o.height < 0 ? o.height - height : 0);
        // An object whose four numbers come out equal is not written and does not count as a
        // change.
        if (left == o.left && top == o.top && width == o.width && height == o.height)
            continue;
        o.left = left;
        o.top = top;
        o.width = width;
        o.height = height;
        changed = true;
    }
    return changed;
}

QString ReportArrangeCaption(ReportArrange how)
{
    switch (how) {
    case ReportArrange::Left: return QStringLiteral("Zarovnat vlevo");
    case ReportArrange::Right: return QStringLiteral("Zarovnat vpravo");
    case ReportArrange::Top: return QStringLiteral("Zarovnat nahoru");
    case ReportArrange::Bottom: return QStringLiteral("Zarovnat dolů");
    case ReportArrange::HorizontalCentre: return QStringLiteral("Na střed vodorovně");
    case ReportArrange::VerticalCentre: return QStringLiteral("Na střed svisle");
    case ReportArrange::DistributeHorizontally: return QStringLiteral("Rozmístit vodorovně");
    case ReportArrange::DistributeVertically: return QStringLiteral("Rozmístit svisle");
    case ReportArrange::SameWidth: return QStringLiteral("Stejná šířka");
    case ReportArrange::SameHeight: return QStringLiteral("Stejná výška");
    }
    return QString();
}
