#pragma once
// A printed band as the page flow places it: slices of positioned items
// (coordinates relative to the slice's top), and how a slice that does not
// fit on a page is cut in two. Used by preparation only.
//
// Cutting keeps every item whole unless it says otherwise: a stretching
// text or rich text breaks between its lines (the lines that fit stay, the
// rest continues in a box as tall as the lines it holds, its first line
// below its top padding), a frame or line that reaches down the band is cut
// where the page ends, and anything else (a picture, a text of fixed height)
// moves whole to the part below.

#include "PreparedReport.h"

#include <functional>
#include <memory>
#include <vector>

class ReportTextMetrics;
// A text or rich text laid out once for all the cuts of it (ReportBandSlice.cpp).
struct ReportSplitText;

enum class ReportSplit : unsigned char {
    Whole, // moves whole to the next part
    Lines, // a text or rich text that breaks between its lines
    Cut,   // a frame or line cut anywhere
};

struct ReportSlice {
    double height = 0;
    std::vector<PreparedItem> items;
    // Parallel to items; an item without an entry stays whole.
    std::vector<ReportSplit> splits;
    bool keepWithNext = false;
    bool newPageBefore = false; // starts on a new page (a table's next column group)
    int repeat = -1;            // the band's header row to repeat above it on a new page
    bool holdsRepeat = false;   // holds that header row: repeated only above what continues of it
    // Parallel to items where a text has been laid out to find a break in it
    // (kept for the cut), or continues from a cut: the part of the whole
    // text's lines it holds. Such a part is written (its text or RTF) only
    // by finishTexts(), so a text split over many pages is laid out and
    // copied once, not once per page.
    mutable std::vector<std::shared_ptr<const ReportSplitText>> texts;

    void add(PreparedItem item, ReportSplit split = ReportSplit::Whole,
             std::shared_ptr<const ReportSplitText> text = nullptr);
    ReportSplit splitOf(size_t i) const { return i < splits.size() ? splits[i] : ReportSplit::Whole; }
    // Gives every part that continues from a cut its text; before the items are placed.
    void finishTexts();
};

// A band as it prints: its slices from the top, and a table's header rows
// to repeat above its rows on the pages it continues on.
struct ReportBandOutput {
    bool printed = false;
    bool allowSplit = false; // may break across pages even where it would fit a page whole
    std::vector<ReportSlice> slices;
    std::vector<ReportSlice> repeats; // one per column group of the table; ReportSlice::repeat picks one
    double height() const
    {
        double h = 0;
        for (const ReportSlice &s : slices)
            h += s.height;
        return h;
    }
};

using ReportMetricsLookup = std::function<ReportTextMetrics &(const ReportFont &)>;

// The lowest place at or above `limit` (slice units) where the slice may be
// cut without cutting an item that stays whole or a text line; 0 when nothing
// of it fits above the limit.
double ReportSliceBreak(const ReportSlice &slice, double limit, const ReportMetricsLookup &metrics);

// Cuts the slice at `y` (from ReportSliceBreak): returns the part above,
// `y` high, and leaves the rest in `slice`, moved up (and lowered by the
// top padding its continuing texts need, so it may grow). With `force` (a part
// that fits no page at any cut) items at the slice's top that stay whole are
// kept above in full and a text there keeps at least one line above; a whole
// item or a text's first line that starts lower and runs through the cut
// goes on below, the rest lowered to hold it.
ReportSlice ReportCutSlice(ReportSlice &slice, double y, const ReportMetricsLookup &metrics, bool force = false);
