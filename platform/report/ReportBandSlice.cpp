#include "ReportBandSlice.h"

#include "ReportTextLayout.h"

#include <algorithm>

namespace {

constexpr double kSliceEps = 0.01;

// Where a text item's lines stand, as the painter draws them.
struct TextLines {
    std::vector<ReportTextLine> lines;
    double top = 0;  // of the first line
    double step = 0; // from one line's top to the next one's
    double lineHeight = 0;

    // How many lines end at or above y.
    size_t fitting(double y) const
    {
        size_t k = 0;
        while (k < lines.size() && top + static_cast<double>(k) * step + lineHeight <= y + kSliceEps)
            ++k;
        return k;
    }
};

TextLines textLines(const PreparedItem &item, const ReportMetricsLookup &metrics)
{
    TextLines t;
    if (!item.style)
        return t;
    const ReportItemStyle &s = *item.style;
    ReportTextMetrics &fm = metrics(s.font);
    const QRectF r = item.rect.normalized();
    t.lines = fm.lines(item.text, r.width() - 2 * s.paddingX, s.wordWrap);
    t.lineHeight = fm.fontHeight();
    t.step = t.lineHeight + s.lineSpacing;
    const double height = fm.linesHeight(static_cast<int>(t.lines.size()), s.lineSpacing);
    t.top = s.vAlign == ReportVAlign::Top      ? r.top() + s.paddingY
          : s.vAlign == ReportVAlign::Center ? r.top() + (r.height() - height) / 2
                                               : r.bottom() - s.paddingY - height;
    return t;
}

// Where a text may break at or above y: y itself when all its lines end
// above it, the start of the first line that does not fit, or its top when
// not even one line fits.
double textBreak(const PreparedItem &item, double y, const ReportMetricsLookup &metrics)
{
    const TextLines t = textLines(item, metrics);
    const size_t k = t.fitting(y);
    if (k >= t.lines.size())
        return y;
    if (k == 0)
        return item.rect.normalized().top();
    return std::min(y, t.top + static_cast<double>(k) * t.step);
}

std::shared_ptr<const ReportItemStyle> topAligned(const ReportItemStyle &style, double paddingY)
{
    auto s = std::make_shared<ReportItemStyle>(style);
    s->vAlign = ReportVAlign::Top;
    s->paddingY = paddingY;
    return s;
}

void cutText(PreparedItem &item, double y, const ReportMetricsLookup &metrics, bool force, ReportSlice &upper,
             ReportSlice &lower)
{
    const QRectF r = item.rect.normalized();
    const TextLines t = textLines(item, metrics);
    size_t k = t.fitting(y);
    if (force && k == 0 && !t.lines.empty())
        k = 1;
    PreparedItem rest = item;
    rest.rect = QRectF(r.left(), 0, r.width(), std::max(0.0, r.bottom() - y));
    item.rect = QRectF(r.left(), r.top(), r.width(), std::max(0.0, y - r.top()));
    if (k >= t.lines.size()) {
        // Every line stands above: below continues only the frame or fill.
        rest.text.clear();
        rest.value = Variant();
        upper.add(std::move(item), ReportSplit::Lines);
        if (rest.style && (rest.style->frame.any() || rest.style->fill.isValid()))
            lower.add(std::move(rest), ReportSplit::Lines);
        return;
    }
    const QString text = item.text;
    const qsizetype at = t.lines[k].start;
    QString head = text.left(at);
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    item.text = head;
    rest.text = text.mid(at);
    // The text was one value; its parts are text only.
    item.value = Variant();
    rest.value = Variant();
    // The lines above stay where they stood; those below start at the part's top.
    item.style = topAligned(*item.style, std::max(0.0, t.top - r.top()));
    rest.style = topAligned(*rest.style, rest.style->paddingY);
    if (force && item.rect.height() < t.lineHeight + (t.top - r.top()))
        item.rect.setHeight(t.lineHeight + (t.top - r.top()));
    upper.add(std::move(item), ReportSplit::Lines);
    lower.add(std::move(rest), ReportSplit::Lines);
}

void cutGraphic(PreparedItem &item, double y, ReportSlice &upper, ReportSlice &lower)
{
    PreparedItem rest = item;
    if (item.kind == PreparedItemKind::Line) {
        const QPointF a = item.rect.topLeft();
        const QPointF b = item.rect.bottomRight();
        const double t = (y - a.y()) / (b.y() - a.y());
        const QPointF m = a + (b - a) * t;
        item.rect = QRectF(a, m);
        rest.rect = QRectF(m, b).translated(0, -y);
    } else {
        const QRectF r = item.rect.normalized();
        item.rect = QRectF(r.left(), r.top(), r.width(), y - r.top());
        rest.rect = QRectF(r.left(), 0, r.width(), r.bottom() - y);
    }
    upper.add(std::move(item), ReportSplit::Cut);
    lower.add(std::move(rest), ReportSplit::Cut);
}

} // namespace

void ReportSlice::add(PreparedItem item, ReportSplit split)
{
    if (split != ReportSplit::Whole && splits.size() < items.size())
        splits.resize(items.size(), ReportSplit::Whole);
    items.push_back(std::move(item));
    if (split != ReportSplit::Whole || !splits.empty())
        splits.push_back(split);
}

double ReportSliceBreak(const ReportSlice &slice, double limit, const ReportMetricsLookup &metrics)
{
    double y = std::max(0.0, limit);
    // Each move up can bring another item across the line: repeat until none does.
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < slice.items.size(); ++i) {
            const PreparedItem &item = slice.items[i];
            const QRectF r = item.rect.normalized();
            if (r.top() >= y - kSliceEps || r.bottom() <= y + kSliceEps)
                continue;
            double at = y;
            switch (slice.splitOf(i)) {
            case ReportSplit::Cut: break;
            case ReportSplit::Lines: at = item.kind == PreparedItemKind::Text ? textBreak(item, y, metrics) : r.top(); break;
            case ReportSplit::Whole: at = r.top(); break;
            }
            if (at < y - kSliceEps) {
                y = std::max(0.0, at);
                moved = true;
            }
        }
    }
    return y;
}

ReportSlice ReportCutSlice(ReportSlice &slice, double y, const ReportMetricsLookup &metrics, bool force)
{
    ReportSlice upper, lower;
    upper.height = y;
    lower.height = std::max(0.0, slice.height - y);
    lower.keepWithNext = slice.keepWithNext;
    lower.repeat = slice.repeat;
    for (size_t i = 0; i < slice.items.size(); ++i) {
        PreparedItem &item = slice.items[i];
        const ReportSplit split = slice.splitOf(i);
        const QRectF r = item.rect.normalized();
        if (r.bottom() <= y + kSliceEps || (r.top() < y - kSliceEps && split == ReportSplit::Whole)) {
            // Above, or a whole item that fits no page: it stays here (cut by the paper if it must).
            upper.add(std::move(item), split);
        } else if (r.top() >= y - kSliceEps) {
            item.rect.translate(0, -y);
            lower.add(std::move(item), split);
        } else if (split == ReportSplit::Lines && item.kind == PreparedItemKind::Text) {
            cutText(item, y, metrics, force, upper, lower);
        } else if (split == ReportSplit::Lines) {
            upper.add(std::move(item), split);
        } else {
            cutGraphic(item, y, upper, lower);
        }
    }
    slice = std::move(lower);
    return upper;
}
