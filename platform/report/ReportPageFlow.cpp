#include "ReportPageFlow.h"

#include "ReportError.h"

#include <QStringList>
#include <algorithm>
#include <iterator>

// Continues the flow in the next column, or on the next page after the
// last column (always with `wholePage`). A kept-together part that
// started lower in this column moves along whole, and so does what
// reaches into the room the footers need as they print now.
void ReportPageFlow::newPage(bool wholePage)
{
    const bool pageEnds = wholePage || m_fullWidth || !hasColumns() || m_column + 1 >= m_page->columns;
    const std::optional<Crowding> crowding = footerCrowding(false);
    std::optional<Mark> from;
    if (crowding)
        from = crowding->start.at;
    for (const Mark &m : m_marks)
        if (m.page == pageIndex() && m.column == m_column && m.y > m_freeTop + kEps) {
            if (!from || m.item < from->item)
                from = m;
            break;
        }
    std::vector<PreparedItem> moved;
    const size_t page = pageIndex();
    const int column = m_column;
    if (from) {
        auto &items = currentPage().items;
        moved.assign(std::make_move_iterator(items.begin() + static_cast<ptrdiff_t>(from->item)),
                     std::make_move_iterator(items.end()));
        items.erase(items.begin() + static_cast<ptrdiff_t>(from->item), items.end());
    }
    const double oldY = m_y, oldX = m_colLeft;
    if (from)
        m_y = from->y; // the footers end what stays
    // What continues of a band at the column's top that the footers cut.
    std::optional<ReportSlice> rest;
    if (crowding && crowding->cut && from->item == crowding->start.at.item)
        rest = cutAtFooters(crowding->start, moved, *from);

    std::vector<FlowStart> starts;
    starts.swap(m_starts);
    if (!pageEnds) {
        endColumn();
        ++m_column;
        m_colLeft = m_area.left() + m_page->columnLeft(m_column);
        m_y = m_columnTop;
        printColumnHeaders();
        m_freeTop = m_y;
    } else {
        endPage(false);
        startPage(true);
    }
    if (rest)
        placeFlowing(*rest, true);
    if (from) {
        const double dx = m_colLeft - oldX, dy = m_y - from->y;
        auto &items = currentPage().items;
        const size_t base = items.size();
        for (PreparedItem &item : moved) {
            item.rect.translate(dx, dy);
            items.push_back(std::move(item));
        }
        const auto follow = [&](Mark &m) {
            if (m.page != page || m.column != column || m.item < from->item)
                return false;
            m.page = pageIndex();
            m.column = m_column;
            m.item = base + (m.item - from->item);
            m.y += dy;
            return true;
        };
        for (Mark &m : m_marks)
            follow(m);
        for (FlowStart &start : starts)
            if (follow(start.at))
                m_starts.push_back(std::move(start));
        m_y = oldY + dy;
    }
}

// Breaks the band that reaches into the footers' room (`start`, its
// items the first of `moved`, taken off the page) where they begin: the
// part above goes back on the page, the flow ends below it, and what
// continues of it is returned; `from` then marks what followed the band,
// which moves on after it. Nothing when not even a line of a band below
// the column's top fits above the footers: it moves on whole.
std::optional<ReportSlice> ReportPageFlow::cutAtFooters(const FlowStart &start, std::vector<PreparedItem> &moved, Mark &from)
{
    const double x = m_fullWidth ? m_area.left() : m_colLeft;
    const size_t count = std::min(start.count, moved.size());
    ReportSlice band;
    band.height = start.height;
    for (size_t i = 0; i < count; ++i) {
        PreparedItem item = moved[i];
        item.rect.translate(-x, -start.at.y);
        band.add(std::move(item), i < start.splits.size() ? start.splits[i] : ReportSplit::Whole);
    }
    const ReportMetricsLookup &lookup = metrics();
    const double limit = m_bottom - start.at.y;
    double at = ReportSliceBreak(band, limit, lookup);
    std::optional<ReportSlice> upper;
    if (at > kEps) {
        upper = ReportCutSlice(band, at, lookup);
    } else {
        // Texts side by side whose lines never end at one height: each
        // keeps the lines that end above the footers, the rest go on,
        // where that leaves less to go on.
        ReportSlice others;
        for (size_t i = 0; i < band.items.size(); ++i)
            if (band.items[i].kind != PreparedItemKind::Text || band.splitOf(i) != ReportSplit::Lines)
                others.add(band.items[i], band.splitOf(i));
        at = ReportSliceBreak(others, limit, lookup);
        if (at > kEps) {
            ReportSlice lower = band;
            ReportSlice above = ReportCutSlice(lower, at, lookup);
            if (lower.height < band.height - kEps) {
                band = std::move(lower);
                upper = std::move(above);
            }
        }
        // At the column's top what stays whole is cut by the footers
        // rather than by nothing, as on a page none fits.
        if (!upper && start.at.y <= m_freeTop + kEps && limit > kEps) {
            at = limit;
            upper = ReportCutSlice(band, at, lookup, true);
        }
    }
    if (!upper)
        return std::nullopt;
    auto &items = currentPage().items;
    for (PreparedItem &item : upper->items) {
        item.rect.translate(x, start.at.y);
        items.push_back(std::move(item));
    }
    m_y = start.at.y + at;
    // Blank space of it below prints nothing at the next page's top.
    std::optional<ReportSlice> rest;
    if (!band.items.empty())
        rest = std::move(band);
    moved.erase(moved.begin(), moved.begin() + static_cast<ptrdiff_t>(count));
    from.item += count;
    from.y = start.at.y + start.height;
    return rest;
}

// The column and page footers as they print now (on the `last` page
// when it ends): they may have grown since the page started, with the
// row the report stands on. They keep the room they need from now on,
// and when what this column holds already reaches into it, the result is
// the last band placed that starts above their top: it moves on with the
// flow, or breaks where they begin when it started at the column's top.
// Earlier columns of the page keep their rows.
std::optional<ReportPageFlow::Crowding> ReportPageFlow::footerCrowding(bool last)
{
    if (!m_footersGrow || m_fixed)
        return std::nullopt;
    const ReportBand *pf = m_page->pageFooter.get();
    if (pf && m_pageFooterGrows && (m_pageNo > 1 || pf->printOnFirstPage) && (!last || pf->printOnLastPage))
        m_pageFooterRoom = std::max(m_pageFooterRoom, footerRoom(*pf));
    if (const ReportBand *cf = m_page->columnFooter.get(); cf && m_columnFooterGrows)
        m_columnFooterRoom = std::max(m_columnFooterRoom, footerRoom(*cf));
    m_bottom = m_area.bottom() - m_pageFooterRoom - m_columnFooterRoom;
    if (m_y <= m_bottom + kEps)
        return std::nullopt;
    for (auto it = m_starts.rbegin(); it != m_starts.rend(); ++it) {
        if (it->at.y > m_bottom + kEps)
            continue;
        if (it->at.y > m_freeTop + kEps)
            return Crowding{*it, it->inParts};
        // Footers that leave the column no room break nothing.
        return m_bottom > m_freeTop + kEps ? std::optional<Crowding>(Crowding{*it, true}) : std::nullopt;
    }
    return std::nullopt;
}

// Places a band's slices. A slice that does not fit below moves to the
// next page when it fits a page whole; otherwise (or when its band may
// split) it goes in parts, as much on each page as fits, each new page
// with its headers (and a table's header row).
void ReportPageFlow::place(ReportBandOutput &out)
{
    for (size_t i = 0; i < out.slices.size(); ++i) {
        ReportSlice &s = out.slices[i];
        if (s.newPageBefore && !m_fixed && m_y > m_freeTop + kEps)
            newPage();
        double need = s.height;
        if (s.keepWithNext && i + 1 < out.slices.size())
            need += out.slices[i + 1].height;
        if (m_fixed || m_y + need <= m_bottom + kEps) {
            placeFlowing(s, out.allowSplit);
            continue;
        }
        // A table's header row, repeated above its rows on every new page.
        const ReportSlice *header = s.repeat >= 0 && static_cast<size_t>(s.repeat) < out.repeats.size()
                                      ? &out.repeats[static_cast<size_t>(s.repeat)]
                                      : nullptr;
        // The top of the room the slice has on this page: below the
        // headers, and below its header row once that stands above it.
        double top = m_freeTop;
        const auto breakPage = [&] {
            newPage();
            top = m_freeTop;
            if (header && !s.holdsRepeat) {
                ReportSlice copy = *header;
                placeSlice(copy);
                top += copy.height;
            }
        };
        // Moving on gains room unless the band stands at the top already
        // (below a title, the next page still has more).
        const double nextRoom = nextPageRoom() - (header && !s.holdsRepeat ? header->height : 0);
        const bool gains = m_y > m_freeTop + kEps || nextRoom > m_bottom - m_y + kEps;
        if (gains && ((need <= nextRoom + kEps && !out.allowSplit) || keptPartBelowTop()))
            breakPage();
        bool cut = false; // placed in parts
        while (m_y + s.height > m_bottom + kEps) {
            const double room = m_bottom - m_y;
            double at = ReportSliceBreak(s, room, metrics());
            bool force = false;
            if (at <= kEps) {
                if (m_y > top + kEps) {
                    breakPage();
                    continue;
                }
                // The headers repeated on every page may take the room the band needs.
                const double repeated = m_repeatedHeight + (top - m_freeTop);
                const bool repeatsAtFault =
                    repeated > kEps
                    && ReportSliceBreak(s, room + repeated, metrics()) > kEps;
                if (room <= kEps || repeatsAtFault)
                    throw EReportError(noRoomError(s, room, top > m_freeTop + kEps ? header : nullptr));
                // Not even an empty page holds the first part: it is cut by the paper.
                at = room;
                force = true;
            }
            ReportSlice part = ReportCutSlice(s, at, metrics(), force);
            // What continues of a table's first rows has its header row repeated above it.
            s.holdsRepeat = false;
            if (force)
                refuseCutByThePaper(part, room);
            // Blank space above what continues prints nothing at a page's top.
            if (part.items.empty() && m_y <= top + kEps)
                continue;
            placeFlowing(part, true);
            breakPage();
            cut = true;
        }
        placeFlowing(s, cut || out.allowSplit);
    }
}

// A part that fits no page goes on one anyway, as much of it as a page
// holds; what still reaches below the room (a whole object, a text's
// one line) would be cut by the paper.
void ReportPageFlow::refuseCutByThePaper(const ReportSlice &part, double room)
{
    for (const PreparedItem &item : part.items)
        if (item.rect.normalized().bottom() > room + kEps)
            throw EReportError(QStringLiteral("Objekt \"%1\" se nevejde na stránku: je vysoký %2, stránka mu dává %3")
                                   .arg(item.name, ReportLimitText(item.rect.normalized().height()),
                                        ReportLimitText(room)));
}

// What leaves the slice no room on an empty page (`room` below its
// headers): the headers repeated on every page when it would fit
// without them (those of them that leave no room alone, or all of
// them), otherwise the page's own headers and footers.
QString ReportPageFlow::noRoomError(const ReportSlice &s, double room, const ReportSlice *tableHeader)
{
    const auto fits = [&](double limit) {
        return limit > kEps && ReportSliceBreak(s, limit, metrics()) > kEps;
    };
    if (tableHeader && !tableHeader->items.empty() && fits(room + tableHeader->height))
        return QStringLiteral("Hlavička tabulky \"%1\" nenechává na stránce místo pro řádek")
            .arg(tableHeader->items.front().name);
    const double free = room + m_repeatedHeight;
    QStringList names;
    if (!m_repeated.empty() && fits(free)) {
        for (const auto &[band, height] : m_repeated)
            if (!fits(free - height))
                names << QStringLiteral("\"%1\"").arg(band->name);
        if (names.isEmpty())
            for (const auto &repeated : m_repeated)
                names << QStringLiteral("\"%1\"").arg(repeated.first->name);
        return (names.size() == 1 ? QStringLiteral("Opakovaná hlavička %1 nenechává na stránce místo pro řádek dat")
                                  : QStringLiteral("Opakované hlavičky %1 nenechávají na stránce místo pro řádek dat"))
            .arg(names.join(QStringLiteral(", ")));
    }
    for (const ReportBand *b : {m_page->pageHeader.get(), m_page->columnHeader.get(), m_page->columnFooter.get(),
                                m_page->pageFooter.get()})
        if (b)
            names << b->name;
    return QStringLiteral("Záhlaví a zápatí stránky \"%1\" (%2) nenechávají místo pro řádek dat")
        .arg(m_page->name, names.join(QStringLiteral(", ")));
}

// The height the flow has on the next column or page below its headers.
double ReportPageFlow::nextPageRoom() const
{
    if (!m_fullWidth && hasColumns() && m_column + 1 < m_page->columns)
        return m_bottom - m_columnTop - columnHeadersHeight();
    return emptyPageRoom();
}

// The room an empty page gives a band below its headers and above its
// footers (as tall as they printed last, at least as designed).
double ReportPageFlow::emptyPageRoom() const
{
    double top = m_area.top();
    if (m_page->pageHeader)
        top += std::max(m_page->pageHeader->height, m_pageHeaderHeight);
    return m_area.bottom() - m_pageFooterRoom - m_columnFooterRoom - top - columnHeadersHeight();
}

// The column header and the headers repeated under it.
double ReportPageFlow::columnHeadersHeight() const
{
    double headers = m_page->columnHeader ? m_page->columnHeader->height : 0;
    for (const ReportBand *b : m_reprint)
        headers += b->height;
    return std::max(headers, m_columnHeadersHeight);
}

// A kept-together part started lower on this page (the next page break moves it).
bool ReportPageFlow::keptPartBelowTop() const
{
    for (const Mark &m : m_marks)
        if (m.page == pageIndex() && m.column == m_column && m.y > m_freeTop + kEps)
            return true;
    return false;
}

// A slice of the flow placed (`inParts`: its band goes over pages in
// parts); where it starts is remembered while footers may grow
// (footerCrowding).
void ReportPageFlow::placeFlowing(ReportSlice &s, bool inParts)
{
    if (m_footersGrow && !m_fixed && !m_capture)
        m_starts.push_back({markHere(), s.items.size(), s.height, s.splits, inParts});
    placeSlice(s);
}

// Counts items about to be placed on the page (or on a label, which
// stands on one page), which holds `onPage` already, and the memory
// they take.
void ReportPageFlow::countItems(const std::vector<PreparedItem> &added, size_t onPage, bool label)
{
    if (onPage + added.size() > ReportMaxItemsPerPage)
        throw EReportError(QStringLiteral("Stránka %1 sestavy by měla víc než 20 000 tištěných prvků").arg(m_pageNo));
    if (label)
        return;
    for (const PreparedItem &item : added)
        m_itemBytes += static_cast<long long>(sizeof(PreparedItem) + static_cast<size_t>(item.text.capacity()) * sizeof(QChar));
    if (m_itemBytes > ReportMaxItemBytes)
        throw EReportError(QStringLiteral("Tištěné prvky sestavy by zabraly víc než 1 GB paměti"));
}

void ReportPageFlow::placeSlice(ReportSlice &s)
{
    s.finishTexts();
    if (m_capture) {
        countItems(s.items, m_capture->items.size(), true);
        // A label being put together: below what it holds so far, each
        // item still cut where a page ends as its band allows.
        for (size_t i = 0; i < s.items.size(); ++i) {
            s.items[i].rect.translate(0, m_capture->height);
            m_capture->add(std::move(s.items[i]), s.splitOf(i));
        }
        m_capture->height += s.height;
        return;
    }
    auto &items = currentPage().items;
    countItems(s.items, items.size());
    const double x = m_fullWidth ? m_area.left() : m_colLeft;
    for (PreparedItem &item : s.items) {
        item.rect.translate(x, m_y);
        items.push_back(std::move(item));
    }
    m_y += s.height;
}
