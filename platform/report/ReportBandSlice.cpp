#include "ReportBandSlice.h"

#include "ReportRichTextLayout.h"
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
    // All its lines start at or below y, which leaves more than a line's
    // height of its box (`boxTop` down) above: a cut there leaves only empty
    // box above them (of a text aligned to the middle or bottom of a tall box).
    bool allBelow(double boxTop, double y) const { return top >= y - kSliceEps && y - boxTop > lineHeight; }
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
// above it (or, aligned lower in its box, all start below it), the start of
// the first line that does not fit, or its top when not even one line fits.
double textBreak(const PreparedItem &item, double y, const ReportMetricsLookup &metrics)
{
    const TextLines t = textLines(item, metrics);
    const size_t k = t.fitting(y);
    if (k >= t.lines.size() || (k == 0 && t.allBelow(item.rect.normalized().top(), y)))
        return y;
    if (k == 0)
        return item.rect.normalized().top();
    return std::min(y, t.top + static_cast<double>(k) * t.step);
}

// How many of a rich text's lines, laid out from top, end at or above y.
size_t richLinesAbove(const std::vector<ReportRichTextLine> &lines, double top, double y)
{
    size_t k = 0;
    while (k < lines.size() && top + lines[k].bottom <= y + kSliceEps)
        ++k;
    return k;
}

// Where a rich text may break at or above y, as textBreak.
double richTextBreak(const PreparedItem &item, double y)
{
    const QRectF r = item.rect.normalized();
    const ReportRichTextLayout layout(item.text, r.width());
    const std::vector<ReportRichTextLine> &lines = layout.lines();
    const size_t k = richLinesAbove(lines, r.top(), y);
    if (k >= lines.size())
        return y;
    if (k == 0)
        return r.top();
    return std::min(y, r.top() + lines[k].top);
}

std::shared_ptr<const ReportItemStyle> topAligned(const ReportItemStyle &style, double paddingY)
{
    auto s = std::make_shared<ReportItemStyle>(style);
    s->vAlign = ReportVAlign::Top;
    s->paddingY = paddingY;
    return s;
}

// A slice being cut: the part above and the rest below. Parts of items that
// continue below start at the rest's top; a text there needs its top padding
// above its first line, so the rest is lowered by the most any text needs
// (`drop`), the continuing parts growing by as much (finish()).
struct SliceCut {
    ReportSlice upper, lower;
    double y = 0;
    double drop = 0;
    std::vector<bool> continued; // parallel to lower.items: a part continuing from above
    // Per continued text: how far below the rest's top its first line stands before the drop.
    std::vector<std::pair<size_t, double>> textTops;

    void addBelow(PreparedItem item, ReportSplit split, bool continuing)
    {
        lower.add(std::move(item), split);
        continued.push_back(continuing);
    }

    void finish()
    {
        for (const auto &[i, top] : textTops) {
            PreparedItem &item = lower.items[i];
            item.style = topAligned(*item.style, top + drop);
        }
        if (drop <= kSliceEps)
            return;
        for (size_t i = 0; i < lower.items.size(); ++i) {
            PreparedItem &item = lower.items[i];
            if (continued[i])
                item.rect.setBottom(item.rect.bottom() + drop); // from the rest's top down
            else
                item.rect.translate(0, drop);
        }
        lower.height += drop;
    }
};

void cutText(PreparedItem &item, const ReportMetricsLookup &metrics, bool force, SliceCut &cut)
{
    const double y = cut.y;
    const QRectF r = item.rect.normalized();
    const TextLines t = textLines(item, metrics);
    size_t k = t.fitting(y);
    // Forced, a text keeps the line the cut runs through, none below it.
    if (force && k == 0 && !t.lines.empty() && t.top < y - kSliceEps)
        k = 1;
    PreparedItem rest = item;
    rest.rect = QRectF(r.left(), 0, r.width(), std::max(0.0, r.bottom() - y));
    item.rect = QRectF(r.left(), r.top(), r.width(), std::max(0.0, y - r.top()));
    if (k >= t.lines.size()) {
        // Every line stands above: below continues only the frame or fill.
        rest.text.clear();
        rest.value = Variant();
        cut.upper.add(std::move(item), ReportSplit::Lines);
        if (rest.style && (rest.style->frame.any() || rest.style->fill.isValid()))
            cut.addBelow(std::move(rest), ReportSplit::Lines, true);
        return;
    }
    if (k == 0 && t.top >= y - kSliceEps) {
        // All its lines stand below (aligned low in a tall box): above stays
        // only the frame or fill, below it goes on as it was, in the rest of its box.
        item.text.clear();
        item.value = Variant();
        if (item.style && (item.style->frame.any() || item.style->fill.isValid()))
            cut.upper.add(std::move(item), ReportSplit::Lines);
        cut.addBelow(std::move(rest), ReportSplit::Lines, true);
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
    // The lines above stay where they stood; those below start where they
    // stood below the cut, but never higher than the padding (finish()).
    const double restTop = t.top + static_cast<double>(k) * t.step - y;
    cut.drop = std::max(cut.drop, rest.style->paddingY - restTop);
    cut.textTops.emplace_back(cut.lower.items.size(), restTop);
    item.style = topAligned(*item.style, std::max(0.0, t.top - r.top()));
    if (force && item.rect.height() < t.lineHeight + (t.top - r.top()))
        item.rect.setHeight(t.lineHeight + (t.top - r.top()));
    cut.upper.add(std::move(item), ReportSplit::Lines);
    cut.addBelow(std::move(rest), ReportSplit::Lines, true);
}

// Rich text breaks between its lines as a text does: the lines above stay,
// the rest is the document from the first line below, at the rest's top.
void cutRichText(PreparedItem &item, bool force, SliceCut &cut)
{
    const double y = cut.y;
    const QRectF r = item.rect.normalized();
    const ReportRichTextLayout layout(item.text, r.width());
    const std::vector<ReportRichTextLine> &lines = layout.lines();
    size_t k = richLinesAbove(lines, r.top(), y);
    if (force && k == 0 && !lines.empty())
        k = 1;
    PreparedItem rest = item;
    rest.rect = QRectF(r.left(), 0, r.width(), std::max(0.0, r.bottom() - y));
    item.rect = QRectF(r.left(), r.top(), r.width(), std::max(0.0, y - r.top()));
    if (k >= lines.size()) {
        rest.text.clear();
        cut.upper.add(std::move(item), ReportSplit::Lines);
        if (rest.style && (rest.style->frame.any() || rest.style->fill.isValid()))
            cut.addBelow(std::move(rest), ReportSplit::Lines, true);
        return;
    }
    if (k == 0) {
        // Nothing of it fits above: it starts below.
        item.rect = r.translated(0, -y);
        cut.addBelow(std::move(item), ReportSplit::Lines, false);
        return;
    }
    item.text = layout.head(k);
    rest.text = layout.rest(k);
    if (force)
        item.rect.setBottom(std::max(item.rect.bottom(), r.top() + lines[k - 1].bottom));
    cut.upper.add(std::move(item), ReportSplit::Lines);
    cut.addBelow(std::move(rest), ReportSplit::Lines, true);
}

void cutGraphic(PreparedItem &item, SliceCut &cut)
{
    const double y = cut.y;
    PreparedItem rest = item;
    if (item.kind == PreparedItemKind::Line) {
        // The end above the cut stays above, whichever way the line is drawn.
        QPointF a = item.rect.topLeft();
        QPointF b = item.rect.bottomRight();
        if (a.y() > b.y())
            std::swap(a, b);
        const double t = (y - a.y()) / (b.y() - a.y());
        const QPointF m = a + (b - a) * t;
        item.rect = QRectF(a, m);
        rest.rect = QRectF(m, b).translated(0, -y);
    } else {
        const QRectF r = item.rect.normalized();
        item.rect = QRectF(r.left(), r.top(), r.width(), y - r.top());
        rest.rect = QRectF(r.left(), 0, r.width(), r.bottom() - y);
    }
    cut.upper.add(std::move(item), ReportSplit::Cut);
    cut.addBelow(std::move(rest), ReportSplit::Cut, true);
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
            case ReportSplit::Lines:
                at = item.kind == PreparedItemKind::Text       ? textBreak(item, y, metrics)
                   : item.kind == PreparedItemKind::RichText ? richTextBreak(item, y)
                                                              : r.top();
                break;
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
    SliceCut cut;
    cut.y = y;
    cut.upper.height = y;
    cut.lower.height = std::max(0.0, slice.height - y);
    cut.lower.keepWithNext = slice.keepWithNext;
    cut.lower.repeat = slice.repeat;
    for (size_t i = 0; i < slice.items.size(); ++i) {
        PreparedItem &item = slice.items[i];
        const ReportSplit split = slice.splitOf(i);
        const QRectF r = item.rect.normalized();
        if (r.bottom() <= y + kSliceEps || (r.top() < y - kSliceEps && split == ReportSplit::Whole)) {
            // Above, or a whole item that fits no page: it stays here (cut by the paper if it must).
            cut.upper.add(std::move(item), split);
        } else if (r.top() >= y - kSliceEps) {
            item.rect.translate(0, -y);
            cut.addBelow(std::move(item), split, false);
        } else if (split == ReportSplit::Lines && item.kind == PreparedItemKind::Text) {
            cutText(item, metrics, force, cut);
        } else if (split == ReportSplit::Lines && item.kind == PreparedItemKind::RichText) {
            cutRichText(item, force, cut);
        } else if (split == ReportSplit::Lines) {
            cut.upper.add(std::move(item), split);
        } else {
            cutGraphic(item, cut);
        }
    }
    cut.finish();
    slice = std::move(cut.lower);
    return std::move(cut.upper);
}
