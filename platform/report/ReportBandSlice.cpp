#include "ReportBandSlice.h"

#include "ReportRichTextLayout.h"
#include "ReportRichTextPictures.h"
#include "ReportTextLayout.h"

#include <QStringView>
#include <algorithm>
#include <cmath>

// A text laid out once for all the cuts of it: the whole text (or rich
// text) and its lines, and which of them the item holds.
struct ReportSplitText {
    struct Plain {
        QString text; // the whole text
        std::vector<ReportTextLine> lines;
    };
    std::shared_ptr<const Plain> plain;
    std::shared_ptr<const ReportRichTextLayout> rich;
    size_t first = 0;     // the item holds the lines from here to the end
    double origin = 0;    // rich text: where the item's top stands in the whole text's layout
    bool written = true;  // the item's text is its part already (finishTexts() writes it otherwise)

    size_t lineCount() const { return plain ? plain->lines.size() : rich ? rich->lines().size() : 0; }
};

namespace {

constexpr double kSliceEps = 0.01;

// The split text of a slice's item i, laid out when first asked for.
const ReportSplitText &splitText(const ReportSlice &slice, size_t i, const ReportMetricsLookup &metrics)
{
    if (slice.texts.size() < slice.items.size())
        slice.texts.resize(slice.items.size());
    std::shared_ptr<const ReportSplitText> &text = slice.texts[i];
    if (!text) {
        const PreparedItem &item = slice.items[i];
        auto laidOut = std::make_shared<ReportSplitText>();
        const double width = item.rect.normalized().width();
        if (item.kind == PreparedItemKind::RichText) {
            laidOut->rich = std::make_shared<const ReportRichTextLayout>(item.text, width);
        } else if (item.style) {
            const ReportItemStyle &s = *item.style;
            laidOut->plain = std::make_shared<const ReportSplitText::Plain>(ReportSplitText::Plain{
                item.text, metrics(s.font).lines(item.text, width - 2 * s.paddingX, s.wordWrap)});
        }
        text = std::move(laidOut);
    }
    return *text;
}

// Where a text item's lines stand, as the painter draws them.
struct TextLines {
    const std::vector<ReportTextLine> *lines = nullptr;
    size_t first = 0, count = 0; // the item's lines of the whole text's
    double top = 0;  // of the first line
    double step = 0; // from one line's top to the next one's
    double lineHeight = 0;

    // How many lines end at or above y.
    size_t fitting(double y) const
    {
        const auto fits = [&](size_t k) {
            return top + static_cast<double>(k - 1) * step + lineHeight <= y + kSliceEps;
        };
        if (count == 0 || !fits(1))
            return 0;
        // Counted from where the spacing puts it, then made exact.
        size_t k = step > 0 ? static_cast<size_t>(std::clamp(std::floor((y + kSliceEps - top - lineHeight) / step) + 1, 1.0,
                                                               static_cast<double>(count)))
                            : 1;
        while (k < count && fits(k + 1))
            ++k;
        while (k > 1 && !fits(k))
            --k;
        return k;
    }
    // All its lines start at or below y, which leaves more than a line's
    // height of its box (`boxTop` down) above: a cut there leaves only empty
    // box above them (of a text aligned to the middle or bottom of a tall box).
    bool allBelow(double boxTop, double y) const { return top >= y - kSliceEps && y - boxTop > lineHeight; }
    qsizetype start(size_t k) const { return (*lines)[first + k].start; }
};

TextLines textLines(const PreparedItem &item, const ReportSplitText &split, const ReportMetricsLookup &metrics)
{
    TextLines t;
    if (!item.style || !split.plain)
        return t;
    const ReportItemStyle &s = *item.style;
    ReportTextMetrics &fm = metrics(s.font);
    const QRectF r = item.rect.normalized();
    t.lines = &split.plain->lines;
    t.first = split.first;
    t.count = t.lines->size() - split.first;
    t.lineHeight = fm.fontHeight();
    t.step = t.lineHeight + s.lineSpacing;
    const double height = fm.linesHeight(static_cast<int>(t.count), s.lineSpacing);
    t.top = s.vAlign == ReportVAlign::Top      ? r.top() + s.paddingY
          : s.vAlign == ReportVAlign::Center ? r.top() + (r.height() - height) / 2
                                               : r.bottom() - s.paddingY - height;
    return t;
}

// Where a text may break at or above y: y itself when all its lines end
// above it (or, aligned lower in its box, all start below it), the start of
// the first line that does not fit, or its top when not even one line fits.
double textBreak(const PreparedItem &item, const ReportSplitText &split, double y, const ReportMetricsLookup &metrics)
{
    const TextLines t = textLines(item, split, metrics);
    const size_t k = t.fitting(y);
    // A top-aligned text cut above its lines is lowered below by its top
    // padding (SliceCut::finish()): such a cut gains nothing for it.
    if (k >= t.count
        || (k == 0 && t.allBelow(item.rect.normalized().top(), y) && item.style->vAlign != ReportVAlign::Top))
        return y;
    if (k == 0)
        return item.rect.normalized().top();
    return std::min(y, t.top + static_cast<double>(k) * t.step);
}

// How many of a rich text item's lines, from its top at `top`, end at or above y.
size_t richLinesAbove(const ReportSplitText &split, double top, double y)
{
    const std::vector<ReportRichTextLine> &lines = split.rich->lines();
    size_t k = 0;
    while (split.first + k < lines.size() && top + lines[split.first + k].bottom - split.origin <= y + kSliceEps)
        ++k;
    return k;
}

// Where a rich text may break at or above y, as textBreak.
double richTextBreak(const PreparedItem &item, const ReportSplitText &split, double y)
{
    const QRectF r = item.rect.normalized();
    const size_t k = richLinesAbove(split, r.top(), y);
    if (k >= split.lineCount() - split.first)
        return y;
    if (k == 0)
        return r.top();
    return std::min(y, r.top() + split.rich->lines()[split.first + k].top - split.origin);
}

std::shared_ptr<const ReportItemStyle> topAligned(const ReportItemStyle &style, double paddingY)
{
    auto s = std::make_shared<ReportItemStyle>(style);
    s->vAlign = ReportVAlign::Top;
    s->paddingY = paddingY;
    return s;
}

// A slice being cut: the part above and the rest below. Parts of items that
// continue below start at the rest's top; a text there starts its first line
// its top padding below it, never lower, however far below the cut its line
// stood (so cut after cut over pages it gains nothing). Where a line stood
// closer below the cut than that, the rest is lowered by the most any text
// needs (`drop`), the continuing parts growing by as much (finish()): each
// text's lines then end no lower in its box than they did.
struct SliceCut {
    ReportSlice upper, lower;
    double y = 0;
    double drop = 0;
    std::vector<bool> continued; // parallel to lower.items: a part continuing from above
    // Per continued text: its top padding, where its first line starts.
    std::vector<std::pair<size_t, double>> textTops;

    void addBelow(PreparedItem item, ReportSplit split, bool continuing,
                  std::shared_ptr<const ReportSplitText> text = nullptr)
    {
        lower.add(std::move(item), split, std::move(text));
        continued.push_back(continuing);
    }

    void finish()
    {
        for (const auto &[i, padding] : textTops) {
            PreparedItem &item = lower.items[i];
            item.style = topAligned(*item.style, padding);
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

// The part of a split text from line `first` of the whole on, its text not yet written.
std::shared_ptr<const ReportSplitText> continuing(const ReportSplitText &split, size_t first, double origin = 0)
{
    auto part = std::make_shared<ReportSplitText>(split);
    part->first = first;
    part->origin = origin;
    part->written = false;
    return part;
}

void cutText(PreparedItem &item, std::shared_ptr<const ReportSplitText> split, const ReportMetricsLookup &metrics,
             bool force, SliceCut &cut)
{
    const double y = cut.y;
    const QRectF r = item.rect.normalized();
    const TextLines t = textLines(item, *split, metrics);
    size_t k = t.fitting(y);
    // Forced, a text at the slice's top keeps the line the cut runs through,
    // none below it, also where the cut runs through its top padding: the
    // rest, lowered for that padding (finish()), would be the whole slice
    // again, and the same cut would follow without end. One that starts
    // lower goes on below from its first line, which gains the room above it.
    const bool atTop = r.top() <= kSliceEps || t.top - item.style->paddingY <= kSliceEps;
    if (force && k == 0 && t.count > 0 && atTop
        && (t.top < y - kSliceEps || (r.top() <= kSliceEps && item.style->vAlign == ReportVAlign::Top)))
        k = 1;
    PreparedItem rest = item;
    rest.rect = QRectF(r.left(), 0, r.width(), std::max(0.0, r.bottom() - y));
    item.rect = QRectF(r.left(), r.top(), r.width(), std::max(0.0, y - r.top()));
    if (k >= t.count) {
        // Every line stands above: below continues only the frame or fill.
        rest.text.clear();
        rest.value = Variant();
        cut.upper.add(std::move(item), ReportSplit::Lines, std::move(split));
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
        if (rest.style && rest.style->vAlign == ReportVAlign::Top) {
            // Cut within its top padding: the rest lowered for the padding
            // its lines need above (finish()), never pushed down out of a
            // box cut short below them already.
            const double restTop = t.top - y;
            cut.drop = std::max(cut.drop, rest.style->paddingY - restTop);
            cut.textTops.emplace_back(cut.lower.items.size(), rest.style->paddingY);
        }
        cut.addBelow(std::move(rest), ReportSplit::Lines, true, std::move(split));
        return;
    }
    // The lines above stay; those from line k on continue below, written
    // when they are placed.
    const qsizetype from = t.count > 0 ? t.start(0) : 0, at = t.start(k);
    QString head = QStringView(split->plain->text).mid(from, at - from).toString();
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    item.text = head;
    rest.text.clear();
    // The text was one value; its parts are text only.
    item.value = Variant();
    rest.value = Variant();
    // The lines above stay where they stood; those below start below the
    // top padding (finish()).
    const double restTop = t.top + static_cast<double>(k) * t.step - y;
    cut.drop = std::max(cut.drop, rest.style->paddingY - restTop);
    cut.textTops.emplace_back(cut.lower.items.size(), rest.style->paddingY);
    item.style = topAligned(*item.style, std::max(0.0, t.top - r.top()));
    if (force && k > 0 && item.rect.height() < t.lineHeight + (t.top - r.top()))
        item.rect.setHeight(t.lineHeight + (t.top - r.top()));
    // With no line above (its first one runs through a forced cut), above stays only the frame or fill.
    if (k > 0 || (item.style->frame.any() || item.style->fill.isValid()))
        cut.upper.add(std::move(item), ReportSplit::Lines);
    cut.addBelow(std::move(rest), ReportSplit::Lines, true, continuing(*split, split->first + k));
}

// Rich text breaks between its lines as a text does: the lines above stay,
// the rest is the document from the first line below, at the rest's top.
void cutRichText(PreparedItem &item, std::shared_ptr<const ReportSplitText> split, bool force, SliceCut &cut)
{
    const double y = cut.y;
    const QRectF r = item.rect.normalized();
    const std::vector<ReportRichTextLine> &lines = split->rich->lines();
    const size_t count = lines.size() - split->first;
    size_t k = richLinesAbove(*split, r.top(), y);
    // Forced, one at the slice's top keeps the line the cut runs through;
    // its pictures are scaled to the room above the cut, as a picture
    // object's are, so the line ends within its box. One that starts lower
    // goes on below.
    QString forcedLine;
    if (force && k == 0 && count > 0 && r.top() <= kSliceEps) {
        k = 1;
        const double room = y - r.top();
        if (room > kSliceEps && r.top() + lines[split->first].bottom - split->origin > y + kSliceEps) {
            const QString line = split->rich->piece(split->first, split->first + 1);
            const QString fitted = ReportFitRichTextPictures(line, r.width(), room);
            if (fitted != line)
                forcedLine = fitted;
        }
    }
    PreparedItem rest = item;
    rest.rect = QRectF(r.left(), 0, r.width(), std::max(0.0, r.bottom() - y));
    item.rect = QRectF(r.left(), r.top(), r.width(), std::max(0.0, y - r.top()));
    if (k >= count) {
        rest.text.clear();
        if (!forcedLine.isEmpty()) {
            item.text = forcedLine;
            cut.upper.add(std::move(item), ReportSplit::Lines);
        } else {
            cut.upper.add(std::move(item), ReportSplit::Lines, std::move(split));
        }
        if (rest.style && (rest.style->frame.any() || rest.style->fill.isValid()))
            cut.addBelow(std::move(rest), ReportSplit::Lines, true);
        return;
    }
    if (k == 0) {
        // Nothing of it fits above: it starts below, the rest lowered so
        // that it stands at its top at the least.
        item.rect = r.translated(0, -y);
        cut.drop = std::max(cut.drop, y - r.top());
        cut.addBelow(std::move(item), ReportSplit::Lines, false, std::move(split));
        return;
    }
    const size_t cutLine = split->first + k;
    item.text = forcedLine.isEmpty() ? split->rich->piece(split->first, cutLine) : forcedLine;
    rest.text.clear();
    if (force && forcedLine.isEmpty())
        item.rect.setBottom(std::max(item.rect.bottom(), r.top() + lines[cutLine - 1].bottom - split->origin));
    // The rest starts at its first line, which a forced cut may run
    // through: what stands below the cut moves down by as much, so the
    // rest's box holds all its lines.
    cut.drop = std::max(cut.drop, y - (r.top() + lines[cutLine].top - split->origin));
    cut.upper.add(std::move(item), ReportSplit::Lines);
    // A part's first line stands at its top.
    cut.addBelow(std::move(rest), ReportSplit::Lines, true, continuing(*split, cutLine, lines[cutLine].top));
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

void ReportSlice::add(PreparedItem item, ReportSplit split, std::shared_ptr<const ReportSplitText> text)
{
    if (split != ReportSplit::Whole && splits.size() < items.size())
        splits.resize(items.size(), ReportSplit::Whole);
    if (text && texts.size() < items.size())
        texts.resize(items.size());
    items.push_back(std::move(item));
    if (split != ReportSplit::Whole || !splits.empty())
        splits.push_back(split);
    if (text || !texts.empty())
        texts.push_back(std::move(text));
}

void ReportSlice::finishTexts()
{
    for (size_t i = 0; i < texts.size() && i < items.size(); ++i) {
        const ReportSplitText *split = texts[i].get();
        if (!split || split->written)
            continue;
        if (split->plain)
            items[i].text = split->plain->text.mid(split->plain->lines[split->first].start);
        else if (split->rich)
            items[i].text = split->rich->piece(split->first, split->rich->lines().size());
    }
    texts.clear();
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
                at = item.kind == PreparedItemKind::Text       ? textBreak(item, splitText(slice, i, metrics), y, metrics)
                   : item.kind == PreparedItemKind::RichText ? richTextBreak(item, splitText(slice, i, metrics), y)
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
        std::shared_ptr<const ReportSplitText> text = i < slice.texts.size() ? slice.texts[i] : nullptr;
        const QRectF r = item.rect.normalized();
        const bool lines = split == ReportSplit::Lines
                        && (item.kind == PreparedItemKind::Text || item.kind == PreparedItemKind::RichText);
        if (force && split == ReportSplit::Whole && r.top() > kSliceEps && r.top() < y - kSliceEps
            && r.bottom() > y + kSliceEps) {
            // Forced through a whole item that starts lower than the slice's
            // top: it goes on below, the rest lowered so that it stands at
            // its top at the least.
            item.rect = r.translated(0, -y);
            cut.drop = std::max(cut.drop, y - r.top());
            cut.addBelow(std::move(item), split, false);
        } else if (r.bottom() <= y + kSliceEps || (r.top() < y - kSliceEps && split == ReportSplit::Whole)) {
            // Above, or a whole item that fits no page: it stays here (cut by the paper if it must).
            cut.upper.add(std::move(item), split, std::move(text));
        } else if (r.top() >= y - kSliceEps) {
            item.rect.translate(0, -y);
            cut.addBelow(std::move(item), split, false, std::move(text));
        } else if (lines) {
            splitText(slice, i, metrics);
            text = slice.texts[i];
            if (item.kind == PreparedItemKind::Text)
                cutText(item, std::move(text), metrics, force, cut);
            else
                cutRichText(item, std::move(text), force, cut);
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
