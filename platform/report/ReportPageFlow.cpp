#include "ReportPageFlow.h"

#include "ReportError.h"
#include "ReportTextLayout.h"

#include <QScopeGuard>
#include <QStringList>
#include <algorithm>
#include <iterator>
#include <limits>

void ReportPageFlow::beginPass(PreparedReport &out)
{
    m_lastMove = PageMove();
    m_placed = 0;
    m_out = &out;
    m_pageNo = 0;
    m_itemBytes = 0;
    m_itemBytesOf.clear();
    m_marks.clear();
    m_reprint.clear();
    m_dataHead = DataHead();
    m_repeatItems = RepeatedItems();
}

// The title spans the page above its columns: while it prints, a page
// starts with its page header only. Before the page header, the title has
// it below itself on the first page; a page it went on to started with it
// already.
void ReportPageFlow::beginDesignPage(const ReportPage &page, bool pageFooterGrows, bool columnFooterGrows)
{
    m_page = &page;
    m_area = page.printableRect();
    m_pageFooterGrows = pageFooterGrows;
    m_columnFooterGrows = columnFooterGrows;
    m_footersGrow = m_pageFooterGrows || m_columnFooterGrows;
    m_pageHeaderHeight = m_columnHeadersHeight = 0; // every pass decides alike
    const bool titleFirst = page.titleBeforeHeader && page.reportTitle;
    m_titleOpen = page.reportTitle != nullptr;
    startPage(!titleFirst);
    m_designFirstPage = m_pageNo;
    if (!page.reportTitle)
        return;
    const int firstPage = m_pageNo;
    const bool wasFull = m_fullWidth;
    m_fullWidth = true;
    printBand(*page.reportTitle);
    m_fullWidth = wasFull;
    m_titleOpen = false;
    // The headers that follow the title go on the next page when the title
    // leaves them no room on its own.
    const bool pageHeaderHere = titleFirst && m_pageNo == firstPage && m_page->pageHeader
                             && (m_pageNo > 1 || m_page->pageHeader->printOnFirstPage);
    const double headers = (pageHeaderHere ? m_page->pageHeader->height : 0) + columnHeadersHeight();
    if (m_y + headers > m_bottom + kEps && m_y > m_area.top() + kEps) {
        newPage(true);
        return;
    }
    if (titleFirst && m_pageNo == firstPage)
        printPageHeader();
    startColumns();
    m_freeTop = m_y;
    m_belowTitle = true;
}

// The last footers may need more room than the page has left, and again
// on the page what they push on reaches.
void ReportPageFlow::endDesignPage()
{
    bool madeForFooters = false;
    for (;;) {
        if (footerCrowding(true)) {
            newPage(true);
            continue;
        }
        // Only the column's headers stand where the footers grew to (a
        // column that starts low below a title): the footers go on the
        // next page, unless they reach over its headers as well.
        if (!m_fixed && m_y > m_bottom + kEps) {
            if (madeForFooters)
                throw EReportError(footersLeaveNoRoom());
            newPage(true);
            madeForFooters = true;
            continue;
        }
        break;
    }
    dropLoneRepeatedHeaders();
    // A page begun for what printed nothing (the blank rest of a band cut
    // where the page before ended) is not kept: the report ended before
    // it. Unless the page before printed a footer the last page has not.
    const ReportBand *pf = m_page->pageFooter.get();
    if (m_flowedOnPage == 0 && m_pageNo > m_designFirstPage && (!pf || pf->printOnLastPage)) {
        if (m_page->columnHeader)
            endBandScope(*m_page->columnHeader);
        if (m_page->pageHeader)
            endBandScope(*m_page->pageHeader);
        m_out->pages.pop_back();
        --m_pageNo;
        return;
    }
    endPage(true);
}

void ReportPageFlow::breakBeforeBand(bool wholePage)
{
    // Nothing but a data header heading the column stands above: the band
    // starts here, below it, as at a new page.
    if (!m_fixed && m_y > m_freeTop + kEps && !(belowDataHead(m_placed) && m_y <= m_dataHead.end + kEps))
        newPage(wholePage);
}

void ReportPageFlow::openKeptPart(const ReportBand &band)
{
    m_marks.push_back(markHere());
    m_marks.back().band = &band;
    m_marks.back().placedAtOpen = m_placed;
}

void ReportPageFlow::keptHeadPrinted()
{
    if (m_marks.empty() || m_placed <= m_marks.back().placedAtOpen)
        return;
    Mark &head = m_marks.back();
    head.placedAtHead = m_placed;
    // (Blank space left of a band before it starts at the same item.)
    for (FlowStart &start : m_starts)
        if (start.at.page == head.page && start.at.item >= head.item && start.at.y >= head.y - kEps && start.count > 0)
            start.keptHead = true;
}

void ReportPageFlow::closeKeptPart()
{
    if (!m_marks.empty())
        m_marks.pop_back();
}

void ReportPageFlow::repeatAtColumnTops(const ReportBand &header) { m_reprint.push_back(&header); }

ReportPageFlow::DataHeaderPlace::DataHeaderPlace(ReportPageFlow &flow)
    : m_flow(flow), m_page(flow.m_out && !flow.m_out->pages.empty() ? flow.pageIndex() : 0), m_column(flow.m_column),
      m_flowing(!flow.m_fixed && !flow.m_capture), m_atTop(m_flowing && flow.m_y <= flow.m_freeTop + kEps),
      m_start(flow.m_y)
{
}

ReportPageFlow::DataHeaderPlace::~DataHeaderPlace()
{
    ReportPageFlow &f = m_flow;
    const bool here = f.m_out && !f.m_out->pages.empty() && f.pageIndex() == m_page && f.m_column == m_column;
    if (m_atTop && here)
        f.m_dataHead = {m_page, m_column, m_start, f.m_y, f.m_placed};
    else if (m_flowing && !here && f.m_out && !f.m_out->pages.empty())
        // It went on to the next column, which it heads (below a title that filled its page).
        f.m_dataHead = {f.pageIndex(), f.m_column, f.m_freeTop, f.m_y, f.m_placed};
    else
        f.m_dataHead = DataHead();
}

// A header repeated at the top of the column the flow stands in, with
// nothing printed below it yet, heads nothing when its band ends there
// (what it headed ended with the column before): it goes, and what
// follows starts in its place.
void ReportPageFlow::stopRepeating(const ReportBand &header)
{
    if (m_reprint.empty() || m_reprint.back() != &header)
        return;
    m_reprint.pop_back();
    RepeatedItems &r = m_repeatItems;
    if (m_fixed || m_capture || !m_out || m_out->pages.empty() || r.page != pageIndex() || r.column != m_column
        || r.starts.empty() || r.starts.size() != m_repeated.size() || m_repeated.back().first != &header)
        return;
    auto &items = currentPage().items;
    if (items.size() != r.end)
        return;
    const double height = m_repeated.back().second;
    const size_t end = r.end;
    items.erase(items.begin() + static_cast<ptrdiff_t>(r.starts.back()), items.end());
    r.end = r.starts.back();
    r.starts.pop_back();
    m_repeated.pop_back();
    m_repeatedHeight -= height;
    m_columnHeadersHeight -= height;
    m_y -= height;
    m_freeTop -= height;
    if (static_cast<size_t>(m_column) < m_columns.size()) {
        PageColumn &c = m_columns[static_cast<size_t>(m_column)];
        if (c.headerEnd == end)
            c.headerEnd = r.end;
        c.freeTop = m_freeTop;
    }
    // Blank slices placed below it rise along; kept parts opened there start where the flow stands.
    for (FlowStart &start : m_starts)
        if (start.at.page == pageIndex() && start.at.column == m_column && start.at.item >= end) {
            start.at.item = r.end;
            start.at.y -= height;
        }
    for (Mark &m : m_marks)
        if (m.page == pageIndex() && m.column == m_column && m.item >= end) {
            m.item = r.end;
            m.y -= height;
        }
}

ReportPageFlow::FixedPlace::FixedPlace(ReportPageFlow &flow, bool across)
    : m_flow(flow), m_wasFixed(flow.m_fixed), m_wasFullWidth(flow.m_fullWidth)
{
    flow.m_fixed = true;
    flow.m_fullWidth = flow.m_fullWidth || across;
}

ReportPageFlow::FixedPlace::~FixedPlace()
{
    m_flow.m_fixed = m_wasFixed;
    m_flow.m_fullWidth = m_wasFullWidth;
}

ReportPageFlow::LabelCapture::LabelCapture(ReportPageFlow &flow, ReportSlice &label, double width)
    : m_flow(flow), m_wasCapture(flow.m_capture), m_wasWidth(flow.m_labelWidth), m_fixed(flow, false)
{
    flow.m_capture = &label;
    flow.m_labelWidth = width;
}

ReportPageFlow::LabelCapture::~LabelCapture()
{
    m_flow.m_capture = m_wasCapture;
    m_flow.m_labelWidth = m_wasWidth;
}

double ReportPageFlow::bandWidth() const
{
    if (m_capture)
        return m_labelWidth;
    return m_fullWidth || !hasColumns() ? m_area.width() : m_page->effectiveColumnWidth();
}

// A new page of the design page. Its footers keep the room they print in,
// grown as they are now.
void ReportPageFlow::startPage(bool headers)
{
    PreparedPage p;
    p.width = m_page->pageWidth();
    p.height = m_page->pageHeight();
    p.orientation = m_page->orientation;
    p.paperWidth = m_page->paperWidth;
    p.paperHeight = m_page->paperHeight;
    // Pages of one report hold about as many items each: room for as
    // many as the last one spares growing the list item by item.
    if (!m_out->pages.empty())
        p.items.reserve(m_out->pages.back().items.size());
    if (m_out->pages.size() >= static_cast<size_t>(ReportMaxPages))
        throw EReportError(QStringLiteral("Sestava by měla víc než 100 000 stránek"));
    m_out->pages.push_back(std::move(p));
    ++m_pageNo;
    m_belowTitle = false;
    m_flowedOnPage = 0;
    m_starts.clear();
    m_columns.clear();
    m_repeated.clear();
    m_repeatedHeight = 0;
    m_y = m_area.top();
    m_columnTop = m_y;
    m_column = 0;
    m_colLeft = m_area.left();
    const ReportBand *f = m_page->pageFooter.get();
    m_pageFooterRoom = f && (m_pageNo > 1 || f->printOnFirstPage) ? footerRoom(*f) : 0;
    m_columnFooterRoom = m_page->columnFooter ? footerRoom(*m_page->columnFooter) : 0;
    refuseFootersTallerThanAPage();
    m_bottom = m_area.bottom() - m_pageFooterRoom - m_columnFooterRoom;
    if (headers) {
        printPageHeader();
        // Below the report title, while that prints.
        if (!m_titleOpen)
            startColumns();
    }
    m_freeTop = m_y;
}

void ReportPageFlow::printPageHeader()
{
    const FixedPlace fixed(*this, true);
    if (const ReportBand *h = m_page->pageHeader.get(); h && (m_pageNo > 1 || h->printOnFirstPage)) {
        const double top = m_y;
        printBand(*h);
        m_pageHeaderHeight = std::max(h->height, m_y - top);
    }
}

void ReportPageFlow::startColumns()
{
    m_columnTop = m_y;
    printColumnHeaders();
}

std::shared_ptr<const ReportPageFlow::FlowContext> ReportPageFlow::contextHere()
{
    std::vector<int> rows = dataRows();
    if (!m_context || m_context->rows != rows || m_context->reprint != m_reprint)
        m_context = std::make_shared<const FlowContext>(FlowContext{m_reprint, std::move(rows)});
    return m_context;
}

// Headers repeated above rows the flow moved on show the group of those
// rows: they print as of the rows the data stood on when those were placed.
void ReportPageFlow::printColumnHeaders(const FlowContext *context)
{
    // Those of the column the flow goes on in (not of one laid out again).
    const bool flowColumn = !context;
    if (!context)
        context = m_headerContext.get();
    const FixedPlace fixed(*this, false);
    std::vector<int> rowsNow;
    if (context) {
        rowsNow = dataRows();
        goToDataRows(context->rows);
    }
    const auto back = qScopeGuard([&] {
        if (context)
            goToDataRows(rowsNow);
    });
    const double top = m_y;
    if (m_page->columnHeader)
        printBand(*m_page->columnHeader);
    const double repeatTop = m_y;
    const std::vector<const ReportBand *> reprint = context ? context->reprint : m_reprint;
    m_repeated.clear();
    const size_t repeatBegin = currentPage().items.size();
    std::vector<size_t> starts;
    for (const ReportBand *b : reprint) {
        const double y = m_y;
        starts.push_back(currentPage().items.size());
        printBand(*b);
        m_repeated.emplace_back(b, m_y - y);
    }
    m_printedRepeats = {pageIndex(), m_column, repeatBegin, currentPage().items.size(), std::move(starts)};
    if (flowColumn)
        m_repeatItems = m_printedRepeats;
    m_repeatedHeight = m_y - repeatTop;
    m_columnHeadersHeight = m_y - top;
}

// The column footer stands at the column's bottom, below what it holds.
// A column below a title that the footers, grown since it started, left
// nothing of the flow has no footer, as the columns a page's flow never
// reaches: below the title there is no room for it.
void ReportPageFlow::endColumn()
{
    if (m_page->columnHeader)
        endBandScope(*m_page->columnHeader);
    if (!m_page->columnFooter)
        return;
    if (!m_fixed && m_y > m_bottom + kEps && m_y <= m_freeTop + kEps)
        return;
    const FixedPlace fixed(*this, false);
    m_y = std::max(m_y, m_bottom);
    printBand(*m_page->columnFooter);
}

void ReportPageFlow::endPage(bool last)
{
    endColumn();
    if (m_page->pageHeader)
        endBandScope(*m_page->pageHeader);
    const FixedPlace fixed(*this, true);
    if (const ReportBand *f = m_page->pageFooter.get();
        f && (m_pageNo > 1 || f->printOnFirstPage) && (!last || f->printOnLastPage))
        printPageFooter(*f);
}

// The footer and its child bands stand at the bottom, grown as they print
// now; never over what the page holds.
void ReportPageFlow::placeAtFoot(double height) { m_y = std::max(m_y, m_area.bottom() - height); }

// Continues the flow in the next column, or on the next page after the
// last column (always with `wholePage`). What moves on meets the footers
// there as they print now: what of it does not fit above them moves on
// again, as often as needed.
void ReportPageFlow::newPage(bool wholePage)
{
    std::optional<Crowding> crowding = footerCrowding(false);
    breakFlow(wholePage, crowding);
    while (m_y > m_bottom + kEps && (crowding = footerCrowding(false)))
        breakFlow(false, crowding);
}

// Whether `s` is the record of the slice `cut` (a blank slice before it
// starts at the same item, and is no part of it).
bool ReportPageFlow::isCutStart(const FlowStart &s, const FlowStart &cut)
{
    return s.at.page == cut.at.page && s.at.item == cut.at.item && s.at.y == cut.at.y && s.count == cut.count;
}

// One break. A kept-together part that started lower in this column moves
// along whole, and so does what reaches into the room the footers need
// (`crowding`); a band at the column's top that reaches into it breaks
// where they begin.
void ReportPageFlow::breakFlow(bool wholePage, const std::optional<Crowding> &crowding)
{
    if (crowding && crowding->start.fullWidth && !m_fullWidth) {
        breakBelowSpanning(*crowding);
        return;
    }
    const bool pageEnds = wholePage || breakEndsPage();
    std::optional<Mark> from;
    if (crowding)
        from = crowding->start.at;
    for (const Mark &m : m_marks)
        if (keptPartMoves(m, pageEnds)) {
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
    // What continues of a band at the column's top that the footers cut,
    // and the part of it that stays.
    std::optional<ReportSlice> rest;
    std::optional<FlowStart> stays;
    if (crowding && crowding->cut && from->item == crowding->start.at.item)
        rest = cutAtFooters(crowding->start, moved, *from, stays, crowding->underHead);
    dropLoneRepeatedHeaders();

    if (pageEnds) {
        // A page the last break made, left with nothing placed on it since
        // and all it was given moving on again, would be followed by such
        // pages without end.
        const PageMove move{moved.size() + (rest ? rest->items.size() : 0),
                            (from ? oldY - from->y : 0) + (rest ? rest->height : 0), m_placed};
        if (from && move.items > 0 && m_lastMove.placed == m_placed && move.items >= m_lastMove.items
            && move.height >= m_lastMove.height - kEps)
            refuseNoProgress(crowding && !rest ? crowding->start.at : *from, move.height);
        m_lastMove = from && move.items > 0 ? move : PageMove();
    }
    std::vector<FlowStart> starts;
    starts.swap(m_starts);
    m_headerContext = from ? from->context : nullptr;
    if (crowding && crowding->cut && !rest && from) {
        // Nothing of the band the footers cut goes on: the headers print as
        // of what follows it, or as the flow stands now.
        m_headerContext.reset();
        for (const FlowStart &start : starts)
            if (start.at.page == page && start.at.item >= from->item) {
                m_headerContext = start.at.context;
                break;
            }
    }
    const auto headersDone = qScopeGuard([&] { m_headerContext.reset(); });
    const size_t itemsLeft = currentPage().items.size(); // what stays in the column
    if (!pageEnds) {
        // The column left keeps what stays in it, which a page footer that
        // grows later on this page may yet move on.
        for (FlowStart &start : starts) {
            if (from && start.at.item >= from->item)
                break;
            m_starts.push_back(stays && isCutStart(start, crowding->start) ? *stays : std::move(start));
        }
        PageColumn &left = pageColumn();
        auto &items = currentPage().items;
        left.bottom = m_bottom;
        left.pageFooterRoom = m_pageFooterRoom;
        left.footerTop = std::max(m_y, m_bottom);
        left.footerBegin = items.size();
        endColumn();
        left.footerEnd = currentPage().items.size();
        ++m_column;
        m_colLeft = m_area.left() + m_page->columnLeft(m_column);
        m_y = m_columnTop;
        // A column footer grows with the rows of its own column: the next
        // column's starts as tall as it prints now.
        if (const ReportBand *cf = m_page->columnFooter.get(); cf && m_columnFooterGrows) {
            m_columnFooterRoom = footerRoom(*cf);
            m_bottom = m_area.bottom() - m_pageFooterRoom - m_columnFooterRoom;
        }
        const size_t headers = currentPage().items.size();
        printColumnHeaders();
        m_freeTop = m_y;
        PageColumn next;
        next.left = m_colLeft;
        next.freeTop = m_freeTop;
        next.headerBegin = headers;
        next.headerEnd = currentPage().items.size();
        m_columns.push_back(next);
    } else {
        endPage(false);
        startPage(true);
    }
    // The rows of a table that go on here have its header row above them:
    // those of the table being placed once its first rows stand on the page
    // (unless those move along), else those of one whose rows moved on.
    // Not above the table's first rows going on with the header row itself
    // (the part that stays was cut above it).
    TablePart restTable = crowding ? crowding->start.table : TablePart();
    restTable.holdsHeader = restTable.holdsHeader && rest && stays && stays->table.aboveHeader;
    std::shared_ptr<const ReportSlice> header;
    const bool headMoves = m_table.top && from && m_table.top->page == page && m_table.top->column == column
                        && m_table.top->item >= from->item;
    if (rest && (restTable.holdsHeader || restTable.aboveHeader)) {
        // (It holds the header row, or stands above it.)
    } else if (m_table.header && m_table.top && !headMoves) {
        header = m_table.header;
    } else if (rest) {
        header = restTable.header;
    } else if (from) {
        for (const FlowStart &start : starts)
            if (start.at.page == page && start.at.column == column && start.at.item >= from->item) {
                if (!start.table.holdsHeader && !start.table.headerCopy && !start.table.aboveHeader)
                    header = start.table.header;
                break;
            }
    }
    // Columns below the title too short for the table's header row: the
    // rows go on at the next page, which has more room.
    if (header && !pageEnds && m_y + header->height > m_bottom + kEps && topGainsOnNextPage(true)) {
        dropLoneRepeatedHeaders();
        endPage(false);
        startPage(true);
    }
    if (header)
        repeatTableHeader(header);
    if (rest) {
        // What continues of the band stood under what the band did.
        const size_t recorded = m_starts.size();
        if (restTable.holdsHeader && restTable.header == m_table.header)
            m_table.top = markHere();
        placeFlowing(*rest, true, restTable);
        if (m_starts.size() > recorded) {
            m_starts.back().at.context = crowding->start.at.context;
            m_starts.back().at.band = crowding->start.at.band;
        }
    }
    if (from) {
        const double dx = m_colLeft - oldX, dy = m_y - from->y;
        auto &items = currentPage().items;
        const size_t base = items.size();
        m_flowedOnPage += !moved.empty();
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
        if (m_table.top)
            follow(*m_table.top);
        for (FlowStart &start : starts)
            if (follow(start.at))
                m_starts.push_back(std::move(start));
        m_y = oldY + dy;
    }
    // Kept parts opened where the column ended, nothing of them placed in
    // it, start where the flow goes on.
    for (Mark &m : m_marks)
        if (m.page == page && m.column == column && m.item >= itemsLeft)
            m.standAt(markHere());
}

// A column the flow leaves, or the report ends in, with nothing printed
// below the headers repeated at its top (what they head goes on in the
// next, or ended before) keeps none of them.
void ReportPageFlow::dropLoneRepeatedHeaders()
{
    auto &items = currentPage().items;
    const RepeatedItems r = m_repeatItems;
    if (r.page != pageIndex() || r.column != m_column || r.end <= r.begin || items.size() != r.end)
        return;
    items.erase(items.begin() + static_cast<ptrdiff_t>(r.begin), items.end());
    if (static_cast<size_t>(m_column) < m_columns.size() && m_columns[static_cast<size_t>(m_column)].headerEnd == r.end)
        m_columns[static_cast<size_t>(m_column)].headerEnd = r.begin;
    m_repeatItems = RepeatedItems();
}

// Footers grown into what spans the page (the report title) end the page
// there: what continues of it goes on across the next page, below its page
// header, and the page's columns start below it; the columns' flow that
// stood below it follows in the first column, as it was placed (the
// columns' headers and footers print anew).
void ReportPageFlow::breakBelowSpanning(const Crowding &crowding)
{
    m_repeatItems = RepeatedItems(); // the items move
    const FlowStart &start = crowding.start;
    Mark from = start.at;
    auto &items = currentPage().items;
    std::vector<PreparedItem> moved(std::make_move_iterator(items.begin() + static_cast<ptrdiff_t>(from.item)),
                                    std::make_move_iterator(items.end()));
    items.erase(items.begin() + static_cast<ptrdiff_t>(from.item), items.end());
    const size_t page = pageIndex();
    std::optional<ReportSlice> rest;
    std::optional<FlowStart> stays;
    m_y = from.y;
    {
        const bool wasFull = m_fullWidth;
        m_fullWidth = true;
        rest = cutAtFooters(start, moved, from, stays);
        m_fullWidth = wasFull;
    }
    if (!stays) {
        // Not a line of it fits above the footers: it moves on whole.
        rest = ReportSlice();
        rest->height = start.height;
        const size_t count = std::min(start.count, moved.size());
        for (size_t i = 0; i < count; ++i) {
            PreparedItem item = moved[i];
            item.rect.translate(-m_area.left(), -start.at.y);
            rest->add(std::move(item), i < start.splits.size() ? start.splits[i] : ReportSplit::Whole);
        }
        moved.erase(moved.begin(), moved.begin() + static_cast<ptrdiff_t>(count));
        from.item += count;
    }
    // The slices of the flow below it, each as it stood; the rest of what
    // stood there (headers, footers, header rows repeated) prints anew.
    struct Moved {
        FlowStart start;
        ReportSlice slice;
    };
    std::vector<Moved> units;
    std::vector<FlowStart> starts;
    starts.swap(m_starts);
    for (FlowStart &s : starts) {
        if (s.at.page != page || s.at.item < from.item) {
            if (stays && isCutStart(s, start))
                m_starts.push_back(*stays);
            else if (s.at.page != page || s.at.item < start.at.item)
                m_starts.push_back(std::move(s));
            continue;
        }
        if (s.table.headerCopy || s.at.item - from.item + s.count > moved.size())
            continue;
        const double x = s.fullWidth ? m_area.left() : m_area.left() + m_page->columnLeft(s.at.column);
        Moved unit{s, ReportSlice()};
        unit.slice.height = s.height;
        for (size_t k = 0; k < s.count; ++k) {
            PreparedItem item = std::move(moved[s.at.item - from.item + k]);
            item.rect.translate(-x, -s.at.y);
            unit.slice.add(std::move(item), k < s.splits.size() ? s.splits[k] : ReportSplit::Whole);
        }
        units.push_back(std::move(unit));
    }
    // What moves on, counted as a break in the columns counts it: items and height.
    PageMove move{rest ? rest->items.size() : 0, rest ? rest->height : 0, m_placed};
    for (const Moved &unit : units) {
        move.items += unit.slice.items.size();
        move.height += unit.slice.height;
    }
    if (!stays && m_lastMove.placed == m_placed && move.items >= m_lastMove.items
        && move.height >= m_lastMove.height - kEps)
        refuseNoProgress(start.at, move.height);
    m_lastMove = move;

    m_column = 0;
    m_colLeft = m_area.left();
    m_y = stays ? stays->at.y + stays->height : from.y;
    m_columns.clear();
    endPage(false);
    m_titleOpen = true;
    startPage(true);
    m_titleOpen = false;
    if (rest && !rest->items.empty()) {
        const bool wasFull = m_fullWidth;
        m_fullWidth = true;
        const size_t recorded = m_starts.size();
        placeFlowing(*rest, true, start.table);
        m_fullWidth = wasFull;
        if (m_starts.size() > recorded) {
            m_starts.back().at.context = start.at.context;
            m_starts.back().at.band = start.at.band;
        }
    }
    if (!units.empty())
        m_headerContext = units.front().start.at.context;
    startColumns();
    m_headerContext.reset();
    m_freeTop = m_y;
    m_belowTitle = true;
    std::vector<std::pair<size_t, Mark>> marks; // where a slice stood, where it stands now
    for (Moved &unit : units) {
        Mark here{pageIndex(), currentPage().items.size(), m_y, m_column, unit.start.at.context, unit.start.at.band};
        marks.emplace_back(unit.start.at.item, here);
        unit.slice.finishTexts();
        m_flowedOnPage += !unit.slice.items.empty();
        for (PreparedItem &item : unit.slice.items) {
            item.rect.translate(m_colLeft, m_y);
            currentPage().items.push_back(std::move(item));
        }
        if (m_footersGrow)
            m_starts.push_back({here, unit.start.count, unit.start.height, unit.start.splits, unit.start.inParts, false,
                                unit.start.table, unit.start.keptHead});
        m_y += unit.slice.height;
    }
    for (Mark &m : m_marks) {
        if (m.page != page || m.item < from.item)
            continue;
        const auto it = std::find_if(marks.begin(), marks.end(), [&](const auto &k) { return k.first >= m.item; });
        m.standAt(it != marks.end() ? it->second : markHere());
    }
    if (m_table.top && m_table.top->page == page && m_table.top->item >= start.at.item)
        m_table.top.reset();
}

// The record of the column being filled; the page's first column is
// recorded when the flow first leaves it.
ReportPageFlow::PageColumn &ReportPageFlow::pageColumn()
{
    if (m_columns.empty()) {
        PageColumn first;
        first.left = m_colLeft;
        first.freeTop = m_freeTop;
        m_columns.push_back(first);
    }
    return m_columns[static_cast<size_t>(m_column)];
}

// The table's header row repeated at the top of the column.
void ReportPageFlow::repeatTableHeader(const std::shared_ptr<const ReportSlice> &header)
{
    if (header == m_table.header)
        m_table.top = markHere();
    ReportSlice copy = *header;
    placeFlowing(copy, false, {header, false, true});
}

// The header row of the table being placed stands at the top of this column.
bool ReportPageFlow::tableHeaderAtColumnTop() const
{
    const std::optional<Mark> &top = m_table.top;
    return m_table.header && top && top->page == pageIndex() && top->column == m_column && top->y <= m_freeTop + kEps;
}

ReportSlice ReportPageFlow::slicePlacedAt(const FlowStart &start, const PreparedItem *items, size_t count, double x)
{
    ReportSlice slice;
    slice.height = start.height;
    for (size_t i = 0; i < count; ++i) {
        PreparedItem item = items[i];
        item.rect.translate(-x, -start.at.y);
        slice.add(std::move(item), i < start.splits.size() ? start.splits[i] : ReportSplit::Whole);
    }
    return slice;
}

// Breaks the band that reaches into the footers' room (`start`, its
// items the first of `moved`, taken off the page) where they begin: the
// part above goes back on the page (`stays`), the flow ends below it, and
// what continues of it is returned; `from` then marks what followed the
// band, which moves on after it. Nothing when not even a line of a band
// below the column's top fits above the footers: it moves on whole.
std::optional<ReportSlice> ReportPageFlow::cutAtFooters(const FlowStart &start, std::vector<PreparedItem> &moved,
                                                        Mark &from, std::optional<FlowStart> &stays, bool underHead)
{
    const double x = m_fullWidth ? m_area.left() : m_colLeft;
    const size_t count = std::min(start.count, moved.size());
    ReportSlice band = slicePlacedAt(start, moved.data(), count, x);
    // Columns below the title that leave less room than the next page
    // gives are no column's top: what fits no line there goes on whole.
    const bool shortBelowTitle =
        m_belowTitle && !start.fullWidth && emptyPageRoom() > m_bottom - m_freeTop + kEps;
    std::optional<ReportSlice> upper =
        cutToFit(band, m_bottom - start.at.y, start.at.y <= m_freeTop + kEps && !shortBelowTitle);
    if (!upper && underHead) {
        upper = cutBelowKeptHead(band, m_bottom - start.at.y);
        // Footers grown so that no page holds the header with anything of
        // what it heads are named: that would go on without its header.
        if (const double grown = grownFooters(); !upper && grown > kEps && !topGainsOnNextPage(true)
                                                 && ReportSliceBreak(band, m_bottom - start.at.y + grown, metrics()) > kEps)
            throw EReportError(footersLeaveNoRoom());
    }
    if (!upper)
        return std::nullopt;
    auto &items = currentPage().items;
    stays = FlowStart{start.at, upper->items.size(), upper->height, upper->splits, true, start.fullWidth,
                      cutTablePart(*upper, start.table).first};
    m_flowedOnPage += !upper->items.empty();
    for (PreparedItem &item : upper->items) {
        item.rect.translate(x, start.at.y);
        items.push_back(std::move(item));
    }
    m_y = start.at.y + upper->height;
    // Blank space of it below prints nothing at the next page's top: a
    // rest that is blank only goes no further, one that starts with blank
    // space (the room between its objects) starts with what follows it.
    std::optional<ReportSlice> rest;
    if (!band.items.empty()) {
        dropLeadingBlank(band);
        rest = std::move(band);
    }
    moved.erase(moved.begin(), moved.begin() + static_cast<ptrdiff_t>(count));
    from.item += count;
    from.y = start.at.y + start.height;
    return rest;
}

// What continues of a band cut where a column ended starts with what
// follows the blank space at its top (the room between its objects).
void ReportPageFlow::dropLeadingBlank(ReportSlice &rest)
{
    if (rest.items.empty())
        return;
    double blank = rest.height;
    for (const PreparedItem &item : rest.items)
        blank = std::min(blank, item.rect.normalized().top());
    if (blank <= kEps)
        return;
    for (PreparedItem &item : rest.items)
        item.rect.translate(0, -blank);
    rest.height -= blank;
}

// The first of a kept group below its header heading the column, which
// no line of fits there: cut as at the column's top (pictures scaled to the
// room grown footers leave) where that fits, else nothing.
std::optional<ReportSlice> ReportPageFlow::cutBelowKeptHead(ReportSlice &band, double room)
{
    ReportSlice trial = band;
    try {
        std::optional<ReportSlice> upper = cutToFit(trial, room, true);
        if (upper)
            band = std::move(trial);
        return upper;
    } catch (const EReportError &) {
        return std::nullopt;
    }
}

// Cuts the band (slice units) where `limit` ends the room above the
// footers: returns the part above and leaves the rest in `band`; nothing
// when not even a line of it fits there. At the column's top (`atTop`)
// what stays whole is cut by the footers rather than by nothing, as on a
// page none fits; footers that leave it no room at all, or only room that
// an object or a line of it standing whole reaches below, stop the print.
std::optional<ReportSlice> ReportPageFlow::cutToFit(ReportSlice &band, double limit, bool atTop)
{
    const ReportMetricsLookup &lookup = metrics();
    double at = ReportSliceBreak(band, limit, lookup);
    if (at > kEps) {
        // Unless the part above would hold a text's line squeezed into less room than it takes.
        ReportSlice lower = band;
        ReportSlice upper = ReportCutSlice(lower, at, lookup);
        if (!squeezedText(upper)) {
            band = std::move(lower);
            return upper;
        }
    }
    // Texts side by side whose lines never end at one height: each keeps
    // the lines that end above the footers, the rest go on, where that
    // leaves less to go on.
    ReportSlice others;
    for (size_t i = 0; i < band.items.size(); ++i)
        if (band.items[i].kind != PreparedItemKind::Text || band.splitOf(i) != ReportSplit::Lines)
            others.add(band.items[i], band.splitOf(i), i < band.texts.size() ? band.texts[i] : nullptr);
    at = ReportSliceBreak(others, limit, lookup);
    if (at > kEps) {
        ReportSlice lower = band;
        ReportSlice above = ReportCutSlice(lower, at, lookup);
        if (lower.height < band.height - kEps && !squeezedText(above)) {
            band = std::move(lower);
            return above;
        }
    }
    if (!atTop)
        return std::nullopt;
    if (limit <= kEps)
        throw EReportError(footersLeaveNoRoom());
    fitPicturesToGrownFooters(band, limit);
    ReportSlice upper = ReportCutSlice(band, limit, lookup, true);
    for (const PreparedItem &item : upper.items)
        if (item.rect.normalized().bottom() > limit + kEps)
            throw EReportError(footersLeaveNoRoom());
    if (squeezedText(upper))
        throw EReportError(footersLeaveNoRoom());
    return upper;
}

// The footers that grew with what they show and leave a band at the
// column's top no room: the page footer when it grew, else the column
// footer (else the page's headers and footers).
QString ReportPageFlow::footersLeaveNoRoom() const
{
    const ReportBand *pf = m_page->pageFooter.get();
    if (pf && m_pageFooterRoom > pf->height + kEps)
        return QStringLiteral("Zápatí stránky \"%1\" by bylo vysoké %2 a nenechalo na stránce místo pro řádek dat")
            .arg(pf->name, ReportLimitText(m_pageFooterRoom));
    const ReportBand *cf = m_page->columnFooter.get();
    if (cf && m_columnFooterRoom > cf->height + kEps)
        return QStringLiteral("Zápatí sloupce \"%1\" by bylo vysoké %2 a nenechalo ve sloupci místo pro řádek dat")
            .arg(cf->name, ReportLimitText(m_columnFooterRoom));
    return ReportPageBandsLeaveNoRoom(*m_page);
}

// Page and column footers, as tall as they print now, that do not fit an
// empty page below its headers stop the print, naming the footer.
void ReportPageFlow::refuseFootersTallerThanAPage() const
{
    const double room = emptyPageRoom();
    if (room >= -kEps)
        return;
    const ReportBand *pf = m_page->pageFooter.get();
    if (pf && m_pageFooterRoom > pf->height + kEps)
        throw EReportError(QStringLiteral("Zápatí stránky \"%1\" by bylo vysoké %2, prázdná stránka mu dává nejvýš %3")
                               .arg(pf->name, ReportLimitText(m_pageFooterRoom),
                                    ReportLimitText(std::max(0.0, m_pageFooterRoom + room))));
    if (const ReportBand *cf = m_page->columnFooter.get(); cf && m_columnFooterRoom > cf->height + kEps)
        throw EReportError(QStringLiteral("Zápatí sloupce \"%1\" by bylo vysoké %2, prázdná stránka mu dává nejvýš %3")
                               .arg(cf->name, ReportLimitText(m_columnFooterRoom),
                                    ReportLimitText(std::max(0.0, m_columnFooterRoom + room))));
}

// The column and page footers as they print now (on the `last` page
// when it ends): they may have grown since the page started, with the
// row the report stands on. They keep the room they need from now on; a
// page footer that grew since earlier columns of the page ended moves
// what of them reaches into its room on (layOutColumnsAgain). When what
// this column holds already reaches into it, the result is the last band
// placed that starts above their top: it moves on with the flow, or
// breaks where they begin when it started at the column's top.
std::optional<ReportPageFlow::Crowding> ReportPageFlow::footerCrowding(bool last)
{
    if (!m_footersGrow || m_fixed)
        return std::nullopt;
    const ReportBand *pf = m_page->pageFooter.get();
    if (pf && m_pageFooterGrows && (m_pageNo > 1 || pf->printOnFirstPage) && (!last || pf->printOnLastPage))
        m_pageFooterRoom = std::max(m_pageFooterRoom, footerRoom(*pf));
    if (const ReportBand *cf = m_page->columnFooter.get(); cf && m_columnFooterGrows)
        m_columnFooterRoom = std::max(m_columnFooterRoom, footerRoom(*cf));
    refuseFootersTallerThanAPage();
    m_bottom = m_area.bottom() - m_pageFooterRoom - m_columnFooterRoom;
    // Footers grown in a later column into what spans the page above the
    // columns (the title) end the page there, as in the first column; so
    // does a page footer grown over the headers below the title.
    if (m_column > 0) {
        const FlowStart *title = nullptr; // its last part
        for (const FlowStart &start : m_starts)
            if (start.at.page == pageIndex() && start.fullWidth) {
                if (start.at.y + start.height > m_bottom + kEps)
                    return Crowding{start, true};
                title = &start;
            }
        double headersEnd = m_freeTop;
        for (const PageColumn &c : m_columns)
            headersEnd = std::max(headersEnd, c.freeTop);
        if (title && m_belowTitle && m_area.bottom() - m_pageFooterRoom < headersEnd - kEps)
            return Crowding{*title, true};
    }
    if (m_column > 0 && !m_columns.empty())
        layOutColumnsAgain();
    if (m_y <= m_bottom + kEps)
        return std::nullopt;
    // Only blank space (a band's room below its objects) reaches into the
    // footers' room: the column's flow ends there.
    {
        const auto &items = currentPage().items;
        bool blankOnly = !m_starts.empty() && m_starts.back().at.page == pageIndex() && m_starts.back().at.column == m_column
                      && m_starts.back().at.item + m_starts.back().count == items.size();
        for (auto it = m_starts.rbegin(); blankOnly && it != m_starts.rend() && it->at.page == pageIndex()
                                          && it->at.column == m_column;
             ++it)
            for (size_t i = it->at.item; i < it->at.item + it->count && i < items.size(); ++i)
                if (items[i].rect.normalized().bottom() > m_bottom + kEps) {
                    blankOnly = false;
                    break;
                }
        if (blankOnly) {
            m_y = m_bottom;
            // Kept parts opened in that blank space, nothing of them placed
            // yet, start where the flow ends now: a break moving them on
            // would otherwise end the column below the footers' top again.
            for (Mark &m : m_marks)
                if (m.page == pageIndex() && m.column == m_column && m.item >= items.size() && m.y > m_y)
                    m.y = m_y;
            return std::nullopt;
        }
    }
    // A table's rows (nothing but its cells) right below its header row
    // repeated at the column's top stand at the top too: moved on whole,
    // they would meet the same header row and footers on every page that
    // follows. Not in a kept-together part open in the column, which
    // moves along as a whole.
    const auto belowHeaderAtTop = [this](auto it) {
        const auto above = std::next(it);
        const bool keptHere = std::any_of(m_marks.begin(), m_marks.end(), [this](const Mark &m) {
            return m.page == pageIndex() && m.column == m_column;
        });
        if (keptHere || !it->table.header || it->table.header->items.empty() || above == m_starts.rend()
            || above->at.page != it->at.page || above->at.column != it->at.column || !above->table.headerCopy
            || above->table.header != it->table.header || above->at.y > m_freeTop + kEps
            || it->at.y > above->at.y + above->height + kEps)
            return false;
        const auto &items = currentPage().items;
        const QString &table = it->table.header->items.front().name;
        for (size_t i = it->at.item; i < it->at.item + it->count && i < items.size(); ++i)
            if (items[i].name != table)
                return false;
        return true;
    };
    // Whether the slice placed at `start` has a break (between lines, above
    // an object) above `bottom`, other than at its top.
    const auto breaksAbove = [this](const FlowStart &start, double bottom) {
        const auto &items = currentPage().items;
        const size_t count = start.at.item < items.size() ? std::min(start.count, items.size() - start.at.item) : 0;
        const ReportSlice slice = slicePlacedAt(start, items.data() + std::min(start.at.item, items.size()), count,
                                                start.fullWidth ? m_area.left() : m_colLeft);
        return ReportSliceBreak(slice, bottom - start.at.y, metrics()) > kEps;
    };
    const FlowStart *top = nullptr; // the first of this column's flow
    for (auto it = m_starts.rbegin(); it != m_starts.rend() && it->at.column == m_column && it->at.page == pageIndex();
         ++it) {
        top = &*it;
        if (it->at.y > m_bottom + kEps)
            continue;
        if (it->at.y > m_freeTop + kEps) {
            // Right below the data header heading the column, the first row
            // breaks where the footers begin: moved on, it would leave the
            // header alone.
            const auto underDataHead = [this](const FlowStart &s) {
                const DataHead &d = m_dataHead;
                return d.page == s.at.page && d.column == s.at.column && s.at.y <= d.end + kEps
                    && d.start <= m_freeTop + kEps;
            };
            if (!it->keptHead && underDataHead(*it))
                return Crowding{*it, true, true};
            // A kept group's header standing right above what moves on moves
            // along; one heading the column (or right below the data header
            // heading it) stays, and what follows it breaks below it.
            auto first = it;
            const FlowStart *headAtTop = nullptr;
            for (auto above = std::next(first); !it->keptHead && above != m_starts.rend() && above->keptHead
                                                && above->at.column == m_column && above->at.page == pageIndex();
                 ++above) {
                if (above->at.y <= m_freeTop + kEps || underDataHead(*above)) {
                    headAtTop = &*above;
                    break;
                }
                first = above;
            }
            if (headAtTop) {
                // Columns below the title too short for the header with
                // anything of what follows it: both go on, to the next page,
                // which has more room.
                if (topGainsOnNextPage(true) && !breaksAbove(*it, m_bottom))
                    return Crowding{*headAtTop, false};
                return Crowding{*it, true, true};
            }
            if (first != it)
                return Crowding{*first, false};
            if (belowHeaderAtTop(it))
                return Crowding{*it, true};
            // (What moves on taller than the room there would meet the
            // footers again below the same headers: it breaks where they begin.)
            return Crowding{*it, it->inParts || m_y - it->at.y > nextPageRoom() + kEps};
        }
        return Crowding{*it, true};
    }
    // The footers reach above all of it (a column that starts low below a
    // title): it all moves on.
    if (top)
        return Crowding{*top, false};
    return std::nullopt;
}

// A page footer that grew since earlier columns of the page ended keeps
// its room in them too: their column footers move up with it, and where
// the flow of one reaches into its room, the flow from the last slice
// that starts above it on is laid out again over the columns that follow,
// each slice in the column where it fits (one that goes in parts, or fits
// no column whole, cut where a column ends; the columns' headers and
// footers stay as they printed); what reaches the column being filled
// stands at its top, the rest of its flow below.
void ReportPageFlow::layOutColumnsAgain()
{
    auto &items = currentPage().items;
    const auto grownIn = [&](const PageColumn &c) { return m_pageFooterRoom - c.pageFooterRoom; };
    // The first column whose flow reaches into the room; those before it only move their footers.
    int crowded = -1;
    for (int j = 0; j < m_column && crowded < 0; ++j) {
        PageColumn &c = m_columns[static_cast<size_t>(j)];
        const double grown = grownIn(c);
        if (grown <= kEps)
            continue;
        double end = c.freeTop;
        for (const FlowStart &start : m_starts)
            if (start.at.column == j && !start.fullWidth)
                end = std::max(end, start.at.y + start.height);
        if (end > c.bottom - grown + kEps) {
            crowded = j;
            break;
        }
        for (size_t i = c.footerBegin; i < c.footerEnd; ++i)
            items[i].rect.translate(0, c.bottom - grown - c.footerTop);
        c.bottom -= grown;
        c.footerTop = c.bottom;
        c.pageFooterRoom = m_pageFooterRoom;
    }
    if (crowded < 0)
        return;

    // The slices laid out again: from the last of the crowded column that
    // starts above the room on (a title across the page stays).
    const double crowdedBottom = m_columns[static_cast<size_t>(crowded)].bottom
                               - grownIn(m_columns[static_cast<size_t>(crowded)]);
    size_t first = m_starts.size();
    for (size_t i = 0; i < m_starts.size(); ++i) {
        const FlowStart &start = m_starts[i];
        if (start.at.column > crowded)
            break;
        if (start.at.column == crowded && !start.fullWidth
            && (first == m_starts.size() || start.at.y <= crowdedBottom + kEps))
            first = i;
    }
    if (first == m_starts.size())
        return;
    // A kept group's headers right above it are laid out again with what
    // they head, which must not leave them alone.
    while (first > 0 && m_starts[first - 1].keptHead && m_starts[first - 1].at.column == crowded
           && m_starts[first - 1].at.page == pageIndex() && !m_starts[first - 1].fullWidth)
        --first;
    const size_t from = m_starts[first].at.item;
    // Everything from there on is a slice of the flow or a column's header
    // or footer (what is not stays where it is).
    size_t covered = 0;
    for (size_t i = first; i < m_starts.size(); ++i) {
        if (m_starts[i].fullWidth)
            return;
        covered += m_starts[i].count;
    }
    for (int j = crowded; j <= m_column; ++j) {
        const PageColumn &c = m_columns[static_cast<size_t>(j)];
        covered += (j < m_column ? c.footerEnd - c.footerBegin : 0) + (j > crowded ? c.headerEnd - c.headerBegin : 0);
    }
    if (covered != items.size() - from)
        return;
    m_repeatItems = RepeatedItems(); // the items move
    std::vector<PreparedItem> taken(std::make_move_iterator(items.begin() + static_cast<ptrdiff_t>(from)),
                                    std::make_move_iterator(items.end()));
    items.erase(items.begin() + static_cast<ptrdiff_t>(from), items.end());
    const auto takenRange = [&](size_t begin, size_t end) {
        return std::vector<PreparedItem>(std::make_move_iterator(taken.begin() + static_cast<ptrdiff_t>(begin - from)),
                                         std::make_move_iterator(taken.begin() + static_cast<ptrdiff_t>(end - from)));
    };
    struct Unit {
        ReportSlice slice;
        bool inParts;
        size_t item; // where it stood
        TablePart table;
        std::shared_ptr<const FlowContext> context;
        const ReportBand *band;
        bool keptHead;
    };
    // A table's header rows repeated at columns' tops are left out: they
    // are put again at the tops its rows reach now.
    std::vector<Unit> units;
    for (size_t i = first; i < m_starts.size(); ++i) {
        const FlowStart &start = m_starts[i];
        if (start.table.headerCopy)
            continue;
        const double x = start.fullWidth ? m_area.left() : m_columns[static_cast<size_t>(start.at.column)].left;
        Unit unit{ReportSlice(), start.inParts, start.at.item, start.table, start.at.context, start.at.band, start.keptHead};
        unit.slice.height = start.height;
        std::vector<PreparedItem> own = takenRange(start.at.item, start.at.item + start.count);
        for (size_t k = 0; k < own.size(); ++k) {
            own[k].rect.translate(-x, -start.at.y);
            unit.slice.add(std::move(own[k]), k < start.splits.size() ? start.splits[k] : ReportSplit::Whole);
        }
        units.push_back(std::move(unit));
    }
    // The columns' footers and headers from the crowded column on, as they printed.
    std::vector<std::vector<PreparedItem>> footers, headers;
    for (int j = crowded; j <= m_column; ++j) {
        const PageColumn &c = m_columns[static_cast<size_t>(j)];
        footers.push_back(j < m_column ? takenRange(c.footerBegin, c.footerEnd) : std::vector<PreparedItem>());
        headers.push_back(j > crowded ? takenRange(c.headerBegin, c.headerEnd) : std::vector<PreparedItem>());
    }
    double y = m_starts[first].at.y;
    // Nothing but kept groups' headers stands in the column so far, from its top.
    bool keptHeadsOnly = y <= m_columns[static_cast<size_t>(crowded)].freeTop + kEps;
    m_starts.resize(first);

    int column = crowded;
    const auto bottomOf = [&](int j) {
        return j == m_column ? m_bottom : m_columns[static_cast<size_t>(j)].bottom - grownIn(m_columns[static_cast<size_t>(j)]);
    };
    const auto put = [&](ReportSlice &s, bool inParts, const TablePart &table,
                         const std::shared_ptr<const FlowContext> &context, const ReportBand *band) {
        const PageColumn &c = m_columns[static_cast<size_t>(column)];
        m_starts.push_back(
            {{pageIndex(), items.size(), y, column, context, band}, s.items.size(), s.height, s.splits, inParts, false, table});
        s.finishTexts();
        m_flowedOnPage += !s.items.empty();
        for (PreparedItem &item : s.items) {
            item.rect.translate(c.left, y);
            items.push_back(std::move(item));
        }
        y += s.height;
    };
    // A column that rows moved into heads them with the headers that stood
    // above them (`context`), printed again as of their rows.
    const auto nextColumn = [&](const std::shared_ptr<const FlowContext> &context) {
        PageColumn &c = m_columns[static_cast<size_t>(column)];
        const double bottom = bottomOf(column);
        c.footerBegin = items.size();
        // A column the footers leave no room below its headers holds nothing
        // of the flow, and prints no footer: it would stand over its headers
        // or the title above them.
        if (bottom >= c.freeTop - kEps)
            for (PreparedItem &item : footers[static_cast<size_t>(column - crowded)]) {
                item.rect.translate(0, bottom - c.footerTop);
                items.push_back(std::move(item));
            }
        c.footerEnd = items.size();
        c.bottom = bottom;
        c.footerTop = bottom;
        c.pageFooterRoom = m_pageFooterRoom;
        ++column;
        PageColumn &n = m_columns[static_cast<size_t>(column)];
        n.headerBegin = items.size();
        if (context) {
            const double savedY = m_y, savedLeft = m_colLeft;
            const bool savedFull = m_fullWidth;
            m_y = m_columnTop;
            m_colLeft = n.left;
            m_fullWidth = false;
            printColumnHeaders(context.get());
            n.freeTop = m_y;
            // The headers repeated at the top of the column the flow goes on in.
            if (column == m_column) {
                m_repeatItems = m_printedRepeats;
                m_repeatItems.column = column;
            }
            m_y = savedY;
            m_colLeft = savedLeft;
            m_fullWidth = savedFull;
        } else {
            for (PreparedItem &item : headers[static_cast<size_t>(column - crowded)])
                items.push_back(std::move(item));
        }
        n.headerEnd = items.size();
        y = n.freeTop;
        keptHeadsOnly = true;
    };
    // Kept-together parts started in what is laid out again follow the slice they started with.
    std::vector<std::pair<size_t, Mark>> moves; // where a slice stood, where it stands now
    // Whether a kept group's header run starting with units[u] would stand
    // alone at the foot of the column: what follows it puts nothing there.
    const auto headLeftAlone = [&](size_t u, double bottom) {
        double at = y;
        size_t next = u;
        for (; next < units.size() && units[next].keptHead; ++next)
            at += units[next].slice.height;
        if (next == units.size())
            return false;
        const Unit &row = units[next];
        if (at + row.slice.height <= bottom + kEps)
            return false;
        const PageColumn &n = m_columns[static_cast<size_t>(column + 1)];
        if (!row.inParts && row.slice.height <= bottomOf(column + 1) - n.freeTop + kEps)
            return true;
        return ReportSliceBreak(row.slice, bottom - at, metrics()) <= kEps;
    };
    for (size_t u = 0; u < units.size(); ++u) {
        Unit &unit = units[u];
        for (;;) {
            const double bottom = bottomOf(column);
            const PageColumn &c = m_columns[static_cast<size_t>(column)];
            const bool atTop = y <= c.freeTop + kEps;
            // (At the top of a column below the title, the header goes along
            // too: the next page has more room for them.)
            if (unit.keptHead && (!atTop || topGainsOnNextPage(true)) && column < m_column
                && (u == 0 || !units[u - 1].keptHead) && headLeftAlone(u, bottom)) {
                nextColumn(unit.context);
                continue;
            }
            // A table's rows at a column's top stand under its header row.
            const double header = unit.table.header && !unit.table.holdsHeader && !unit.table.aboveHeader
                                    ? unit.table.header->height
                                    : 0;
            const auto putHeader = [&] {
                if (atTop && header > 0) {
                    ReportSlice copy = *unit.table.header;
                    put(copy, false, {unit.table.header, false, true}, unit.context, unit.band);
                }
            };
            if (column == m_column || y + (atTop ? header : 0) + unit.slice.height <= bottom + kEps) {
                moves.emplace_back(unit.item, Mark{pageIndex(), items.size(), y, column, unit.context, unit.band});
                putHeader();
                put(unit.slice, unit.inParts, unit.table, unit.context, unit.band);
                m_starts.back().keptHead = unit.keptHead;
                keptHeadsOnly = keptHeadsOnly && unit.keptHead;
                break;
            }
            // Below kept groups' headers heading the column, the first of the
            // group breaks where it can rather than leave them alone.
            const bool belowHeads = keptHeadsOnly && !unit.keptHead && !atTop
                                 && ReportSliceBreak(unit.slice, bottom - y - header, metrics()) > kEps;
            const PageColumn &n = m_columns[static_cast<size_t>(column + 1)];
            if (!unit.inParts && !atTop && !belowHeads
                && header + unit.slice.height <= bottomOf(column + 1) - n.freeTop + kEps) {
                nextColumn(unit.context);
                continue;
            }
            const Mark here{pageIndex(), items.size(), y, column, unit.context, unit.band};
            const double room = bottom - y - (atTop ? header : 0);
            // A column with less room than the next page gives (below the
            // title, or above a footer grown with the rows it ended on) is
            // no column's top: what fits no line there goes on, in the end
            // with the flow to the next page.
            const bool shortColumn = emptyPageRoom() > bottom - c.freeTop + kEps;
            std::optional<ReportSlice> upper = cutToFit(unit.slice, room, atTop && !shortColumn);
            // The first of a kept group below its headers heading the column,
            // with no break there, is cut as at the column's top (pictures
            // scaled to the room) rather than leave them alone; footers grown
            // so that it would have a break there as designed are named.
            if (!upper && keptHeadsOnly && !unit.keptHead && !atTop) {
                upper = cutBelowKeptHead(unit.slice, room);
                if (const double grown = grownFooters();
                    !upper && grown > kEps && ReportSliceBreak(unit.slice, room + grown, metrics()) > kEps)
                    throw EReportError(footersLeaveNoRoom());
            }
            if (upper) {
                moves.emplace_back(unit.item, here);
                putHeader();
                auto [above, rest] = cutTablePart(*upper, unit.table);
                put(*upper, true, above, unit.context, unit.band);
                m_starts.back().keptHead = unit.keptHead;
                keptHeadsOnly = keptHeadsOnly && unit.keptHead;
                unit.inParts = true;
                unit.table = rest;
                // What continues of it starts with what follows its blank
                // space; blank space only goes no further.
                dropLeadingBlank(unit.slice);
                if (unit.slice.items.empty())
                    break;
            }
            nextColumn(unit.context);
        }
    }
    while (column < m_column)
        nextColumn(nullptr);
    m_freeTop = m_columns[static_cast<size_t>(m_column)].freeTop;
    for (Mark &m : m_marks) {
        if (m.page != pageIndex() || m.item < from)
            continue;
        const auto it = std::find_if(moves.begin(), moves.end(), [&](const auto &move) { return move.first >= m.item; });
        m.standAt(it != moves.end() ? it->second : Mark{pageIndex(), items.size(), y, column, nullptr});
    }
    // The header of the table being placed stands where it was put last
    // (in no column when none stands on the page any more).
    if (m_table.top && m_table.top->page == pageIndex() && m_table.top->item >= from) {
        m_table.top = Mark{pageIndex(), items.size(), y, -1, nullptr};
        for (const FlowStart &start : m_starts)
            if (start.table.header == m_table.header && (start.table.headerCopy || start.table.holdsHeader))
                m_table.top = start.at;
    }
    m_y = y;
}

// Whether a part cut from a slice that holds its table's header row (the
// table's first rows) took that row along: the part holds an item of the
// table, whose topmost is the header row. A part cut above it holds none,
// and what continues holds the header row still.
bool ReportPageFlow::holdsHeaderRow(const ReportSlice &part, const TablePart &table)
{
    if (!table.holdsHeader || !table.header || table.header->items.empty())
        return false;
    const QString &name = table.header->items.front().name;
    return std::any_of(part.items.begin(), part.items.end(), [&](const PreparedItem &item) { return item.name == name; });
}

// What the part above a cut of a slice (`upper`) and what continues of it
// are to its table's header row: where the slice holds the row, the part
// that took it holds it, else that part stands above it and what
// continues holds it.
std::pair<ReportPageFlow::TablePart, ReportPageFlow::TablePart> ReportPageFlow::cutTablePart(const ReportSlice &upper,
                                                                                            const TablePart &table)
{
    TablePart above = table, rest = table;
    if (table.holdsHeader) {
        above.holdsHeader = holdsHeaderRow(upper, table);
        above.aboveHeader = !above.holdsHeader;
        rest.holdsHeader = !above.holdsHeader;
    }
    return {above, rest};
}

// Places a band's slices. A slice that does not fit below moves to the
// next page when it fits a page whole; otherwise (or when its band may
// split) it goes in parts, as much on each page as fits, each new page
// with its headers (and a table's header row).
void ReportPageFlow::place(ReportBandOutput &out, const ReportBand &band)
{
    const ReportBand *const outerBand = m_placing;
    m_placing = &band;
    const auto placed = qScopeGuard([&] { m_placing = outerBand; });
    // A table's header rows, shared by the slices of its rows the flow records.
    std::vector<std::shared_ptr<const ReportSlice>> headers;
    headers.reserve(out.repeats.size());
    for (ReportSlice &h : out.repeats)
        headers.push_back(std::make_shared<const ReportSlice>(std::move(h)));
    out.repeats.clear();
    // A band placed at a break while a table is being placed (a footer) has a table of its own.
    TableRun outer = std::move(m_table);
    m_table = TableRun();
    bool wentOn = false; // a slice of the band went on over pages
    for (size_t i = 0; i < out.slices.size(); ++i) {
        ReportSlice &s = out.slices[i];
        // Blank space left of a band that went on over pages prints nothing
        // at a page's top: what follows starts there.
        if (wentOn && s.items.empty() && !s.keepWithNext && !m_fixed && m_y <= m_freeTop + kEps)
            continue;
        // A table's header row, repeated above its rows at the top of every
        // column they go on to (the flow puts it there at a break).
        const std::shared_ptr<const ReportSlice> header =
            s.repeat >= 0 && static_cast<size_t>(s.repeat) < headers.size() ? headers[static_cast<size_t>(s.repeat)] : nullptr;
        if (header != m_table.header) // the table, or its next group of columns, starts
            m_table = TableRun{header, std::nullopt};
        const auto placeHere = [&](ReportSlice &slice, bool inParts, bool holdsHeader, bool aboveHeader = false) {
            if (!m_fixed)
                ++m_placed;
            if (header && holdsHeader)
                m_table.top = markHere();
            placeFlowing(slice, inParts, {header, holdsHeader, false, aboveHeader});
        };
        if (s.newPageBefore && !m_fixed && m_y > m_freeTop + kEps)
            newPage();
        double need = s.height;
        if (s.keepWithNext && i + 1 < out.slices.size())
            need += out.slices[i + 1].height;
        if (m_fixed || m_y + need <= m_bottom + kEps) {
            placeHere(s, out.allowSplit, s.holdsRepeat);
            continue;
        }
        // Blank space (what is left of a band below its objects) that does
        // not fit ends with the column: it starts no page of its own.
        if (s.items.empty() && !s.keepWithNext) {
            m_y = std::max(m_y, m_bottom);
            continue;
        }
        // The top of the room the slice has on this page: below the
        // headers, and below its header row once that stands above it.
        double top = m_freeTop;
        const auto breakPage = [&] {
            newPage();
            top = tableHeaderAtColumnTop() ? m_table.top->y + header->height : m_freeTop;
        };
        // Moving on gains room unless the band stands at the top already
        // (below a title, the next page still has more).
        const double nextRoom = nextPageRoom() - (header && !s.holdsRepeat ? header->height : 0);
        const bool gains = m_y > m_freeTop + kEps || nextRoom > m_bottom - m_y + kEps;
        // Below a kept group's header that heads the column, the first of
        // the group goes in parts from here rather than leave the header alone.
        if (gains && !leavesKeptHeadAlone(m_placed, breakEndsPage())
            && ((need <= nextRoom + kEps && !out.allowSplit) || keptPartBelowTop()))
            breakPage();
        bool cut = false; // placed in parts
        while (m_y + s.height > m_bottom + kEps) {
            const double room = m_bottom - m_y;
            double at = ReportSliceBreak(s, room, metrics());
            bool force = false;
            if (at <= kEps) {
                if (m_y > top + kEps) {
                    // Below a kept group's header heading the column, the
                    // first of the group moves on only with the header.
                    if (leavesKeptHeadAlone(m_placed, breakEndsPage())) {
                        // Below the title, both go on to a new page, which gives them more room.
                        if (!leavesKeptHeadAlone(m_placed, true)) {
                            newPage(true);
                            top = tableHeaderAtColumnTop() ? m_table.top->y + header->height : m_freeTop;
                            continue;
                        }
                        // Else pictures scaled before footers grew are scaled
                        // to the room they leave below the header, where that fits.
                        if (std::optional<ReportSlice> upper = cutBelowKeptHead(s, room)) {
                            const auto [above, rest] = cutTablePart(*upper, {header, s.holdsRepeat});
                            placeHere(*upper, true, above.holdsHeader, above.aboveHeader);
                            s.holdsRepeat = rest.holdsHeader;
                            if (s.items.empty()) {
                                s.height = 0; // only blank space was left of it
                                break;
                            }
                            breakPage();
                            cut = true;
                            continue;
                        }
                        // Footers grown so that no page holds the header with
                        // anything of its group are named: the group would
                        // print without its header on every page.
                        if (const double grown = grownFooters();
                            grown > kEps && ReportSliceBreak(s, room + grown, metrics()) > kEps)
                            throw EReportError(footersLeaveNoRoom());
                    }
                    breakPage();
                    continue;
                }
                // Columns below the title on its page leave the band less
                // room than the next page gives it: it starts there.
                if (m_belowTitle && !m_fixed && emptyPageRoom() > room + kEps) {
                    newPage(true);
                    top = tableHeaderAtColumnTop() ? m_table.top->y + header->height : m_freeTop;
                    continue;
                }
                // The headers repeated on every page may take the room the band
                // needs: named where a cut where the page ends would cut what it
                // keeps by the paper (texts side by side whose lines do not line
                // up may have no break of their own, yet their lines fit).
                const double repeated = m_repeatedHeight + (top - m_freeTop);
                const auto paperCuts = [&] {
                    ReportSlice rest = s;
                    ReportSlice part = ReportCutSlice(rest, room, metrics(), true);
                    fitPicturesToGrownFooters(part, room);
                    return squeezedText(part) != nullptr
                        || std::any_of(part.items.begin(), part.items.end(), [&](const PreparedItem &item) {
                               return item.rect.normalized().bottom() > room + kEps;
                           });
                };
                const bool repeatsAtFault =
                    repeated > kEps
                    && ReportSliceBreak(s, room + repeated, metrics()) > kEps && paperCuts();
                if (room <= kEps || repeatsAtFault)
                    throw EReportError(noRoomError(s, room, top > m_freeTop + kEps ? header.get() : nullptr));
                // Not even an empty page holds the first part: it is cut by the paper.
                at = room;
                force = true;
            }
            const bool holdsHeader = s.holdsRepeat;
            // Pictures scaled before the footers grew are scaled to the room
            // they leave, what stands below them rising along, before the cut.
            if (force)
                fitPicturesToGrownFooters(s, room);
            ReportSlice part = ReportCutSlice(s, at, metrics(), force);
            // What continues of a table's first rows has its header row
            // repeated above it; cut above that row, it holds the row still.
            const auto [above, rest] = cutTablePart(part, {header, holdsHeader});
            s.holdsRepeat = rest.holdsHeader;
            if (force)
                refuseCutByThePaper(part, room);
            // Blank space above what continues prints nothing at a page's top.
            if (part.items.empty() && m_y <= top + kEps)
                continue;
            placeHere(part, true, above.holdsHeader, above.aboveHeader);
            // What continues starts the next page with what follows its blank space.
            dropLeadingBlank(s);
            breakPage();
            cut = wentOn = true;
        }
        // Blank space left of a band cut over pages prints nothing at a page's top.
        if (cut && s.items.empty() && m_y <= top + kEps)
            continue;
        placeHere(s, cut || out.allowSplit, s.holdsRepeat);
    }
    m_table = std::move(outer);
}

// What the flow moves on does not fit the page it moves to, nor the next:
// the band it starts with is named, as tall as what moves, against the
// room the page gives below its headers and above its footers as they
// print now.
void ReportPageFlow::refuseNoProgress(const Mark &from, double height)
{
    // Footers that grew leave it no room it would have with them as designed: they are named.
    if (const double grown = grownFooters(); grown > kEps && height <= m_bottom - m_freeTop + grown + kEps)
        throw EReportError(footersLeaveNoRoom());
    const QString room = ReportLimitText(std::max(0.0, m_bottom - m_freeTop));
    const ReportBand *pf = m_page->pageFooter.get();
    const ReportBand *cf = m_page->columnFooter.get();
    QString footers;
    if (pf && m_pageFooterRoom > pf->height + kEps)
        footers = QStringLiteral(" (zápatí stránky \"%1\" je vysoké %2)").arg(pf->name, ReportLimitText(m_pageFooterRoom));
    else if (cf && m_columnFooterRoom > cf->height + kEps)
        footers = QStringLiteral(" (zápatí sloupce \"%1\" je vysoké %2)").arg(cf->name, ReportLimitText(m_columnFooterRoom));
    const QString name = from.band ? from.band->name : QStringLiteral("?");
    throw EReportError(QStringLiteral("Pás \"%1\" se nevejde na stránku %2: je vysoký %3, stránka mu dává %4%5")
                           .arg(name)
                           .arg(m_pageNo)
                           .arg(ReportLimitText(height), room, footers));
}

// A text of the part whose lines take more room than its box has there:
// squeezed into it, they would not print whole.
const PreparedItem *ReportPageFlow::squeezedText(const ReportSlice &part)
{
    ReportSlice written = part;
    written.finishTexts();
    for (size_t i = 0; i < written.items.size(); ++i) {
        const PreparedItem &item = written.items[i];
        if (item.kind != PreparedItemKind::Text || written.splitOf(i) != ReportSplit::Lines || !item.style
            || item.text.trimmed().isEmpty())
            continue;
        const ReportItemStyle &style = *item.style;
        const QRectF r = item.rect.normalized();
        ReportTextMetrics &fm = metrics()(style.font);
        const auto lines = fm.lines(item.text, r.width() - 2 * style.paddingX, style.wordWrap);
        const double height = fm.linesHeight(static_cast<int>(lines.size()), style.lineSpacing);
        const double need = style.vAlign == ReportVAlign::Center ? height : height + style.paddingY;
        if (need > r.height() + kEps)
            return &part.items[i];
    }
    return nullptr;
}

// A part that fits no page goes on one anyway, as much of it as a page
// holds; what still reaches below the room (a whole object, a text's
// one line) would be cut by the paper. Footers that grew are named where
// what they leave no room would fit them as designed. (Pictures were scaled
// to the room grown footers leave before the cut.)
void ReportPageFlow::refuseCutByThePaper(ReportSlice &part, double room)
{
    const double grown = grownFooters();
    if (const PreparedItem *text = squeezedText(part)) {
        if (grown > kEps)
            throw EReportError(footersLeaveNoRoom());
        throw EReportError(QStringLiteral("Objekt \"%1\" se nevejde na stránku: řádek jeho textu je vyšší, než kolik mu stránka dává (%2)")
                               .arg(text->name, ReportLimitText(room)));
    }
    for (const PreparedItem &item : part.items)
        if (item.rect.normalized().bottom() > room + kEps) {
            // What would fit the room the footers have as designed is refused naming them.
            if (grown > kEps && item.rect.normalized().bottom() <= room + grown + kEps)
                throw EReportError(footersLeaveNoRoom());
            throw EReportError(QStringLiteral("Objekt \"%1\" se nevejde na stránku: je vysoký %2, stránka mu dává %3")
                                   .arg(item.name, ReportLimitText(item.rect.normalized().height()),
                                        ReportLimitText(room)));
        }
}

// Footers that grew since a picture was scaled to the room a page had
// leave it less: it is scaled again, keeping its proportions, to the
// `room` above them.
void ReportPageFlow::fitPicturesToGrownFooters(ReportSlice &part, double room) const
{
    const double grown = grownFooters();
    if (grown <= kEps)
        return;
    for (PreparedItem &item : part.items) {
        const QRectF r = item.rect.normalized();
        if (item.kind != PreparedItemKind::Picture || r.bottom() <= room + kEps || r.top() >= room - 1
            || r.bottom() > room + grown + kEps || !item.style)
            continue;
        item.rect = QRectF(r.left(), r.top(), r.width() * (room - r.top()) / r.height(), room - r.top());
        if (!item.style->stretched || !item.style->keepAspect) {
            auto style = std::make_shared<ReportItemStyle>(*item.style);
            style->stretched = style->keepAspect = true;
            item.style = std::move(style);
        }
        // What stood below it, pushed down by its height, rises by as much
        // as it shrank, as far as nothing else holds it down: else the
        // room it left would go on to the next page as a page of nothing.
        double below = std::numeric_limits<double>::max(), floor = room;
        for (const PreparedItem &other : part.items) {
            const QRectF o = other.rect.normalized();
            if (&other == &item)
                continue;
            if (o.top() >= r.bottom() - kEps)
                below = std::min(below, o.top());
            else
                floor = std::max(floor, o.bottom());
        }
        const double lift = std::min(r.bottom() - room, below - floor);
        if (below == std::numeric_limits<double>::max() || lift <= kEps)
            continue;
        for (PreparedItem &other : part.items)
            if (other.rect.normalized().top() >= r.bottom() - kEps)
                other.rect.translate(0, -lift);
        part.height = std::max(room, part.height - lift);
    }
}

// How much taller the footers print now than they are designed.
double ReportPageFlow::grownFooters() const
{
    double grown = 0;
    if (const ReportBand *pf = m_page->pageFooter.get(); pf && m_pageFooterRoom > pf->height)
        grown += m_pageFooterRoom - pf->height;
    if (const ReportBand *cf = m_page->columnFooter.get(); cf && m_columnFooterRoom > cf->height)
        grown += m_columnFooterRoom - cf->height;
    return grown;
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
    return footersLeaveNoRoom();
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

// A kept-together part the next break moves on whole.
bool ReportPageFlow::keptPartBelowTop() const
{
    return std::any_of(m_marks.begin(), m_marks.end(), [&](const Mark &m) { return keptPartMoves(m, breakEndsPage()); });
}

// A kept part a break (to a new page when `pageEnds`) moves on whole: one
// that started lower in this column, unless that would leave a kept
// group's header alone; or a group's header heading columns below the
// title, when the break makes a new page that gives it more room, with
// nothing of its group below it yet but a kept part that moves.
bool ReportPageFlow::keptPartMoves(const Mark &m, bool pageEnds) const
{
    if (m.page != pageIndex() || m.column != m_column)
        return false;
    // (One taller than the next page's room goes in parts from where it stands.)
    if (!atKeptTop(m))
        return !leavesKeptHeadAlone(m.placedAtOpen, pageEnds) && m_y - m.y <= nextPageRoom() + kEps;
    if (m.placedAtHead < 0 || !topGainsOnNextPage(pageEnds))
        return false;
    return m.placedAtHead == m_placed || std::any_of(m_marks.begin(), m_marks.end(), [&](const Mark &k) {
               return k.placedAtOpen == m.placedAtHead && k.page == m.page && k.column == m.column && k.y > m_freeTop + kEps;
           });
}

// Moving on what the flow placed from its `placedFrom`th slice on would
// leave a kept part's head (a group's header) alone at the top of this
// column: the part started there, so moving it all gains no room.
bool ReportPageFlow::leavesKeptHeadAlone(long long placedFrom, bool pageEnds) const
{
    for (const Mark &m : m_marks)
        if (m.placedAtHead == placedFrom && m.page == pageIndex() && m.column == m_column && atKeptTop(m))
            return !topGainsOnNextPage(pageEnds);
    // The data header heading the column is such a head for the first row.
    if (belowDataHead(placedFrom))
        return !topGainsOnNextPage(pageEnds);
    return false;
}

// Nothing but the data header heading this column was placed before the
// `placedFrom`th slice.
bool ReportPageFlow::belowDataHead(long long placedFrom) const
{
    const DataHead &d = m_dataHead;
    return !m_out->pages.empty() && d.page == pageIndex() && d.column == m_column && d.placed == placedFrom;
}

// A kept part stands at the column's top: nothing above it but the
// column's headers, or a data header heading the column right above it
// (moving it on would leave that header alone).
bool ReportPageFlow::atKeptTop(const Mark &m) const
{
    if (m.y <= m_freeTop + kEps)
        return true;
    const DataHead &d = m_dataHead;
    return d.page == m.page && d.column == m.column && d.placed == m.placedAtOpen && m.y <= d.end + kEps;
}

// A break from this column goes to a new page (not the next column).
bool ReportPageFlow::breakEndsPage() const
{
    return m_fullWidth || !hasColumns() || m_column + 1 >= m_page->columns;
}

// The columns start below the title, the break makes a new page
// (`pageEnds`), and that gives them more room.
bool ReportPageFlow::topGainsOnNextPage(bool pageEnds) const
{
    return m_belowTitle && !m_fixed && pageEnds && emptyPageRoom() > m_bottom - m_freeTop + kEps;
}

// An empty page's room; for the first row of a kept group, the room an
// empty page leaves below the group's header, so that a picture moves on
// with the header, unless that would halve it.
double ReportPageFlow::pictureHeightLimit() const
{
    if (m_fixed && !m_capture)
        return 0;
    const double page = emptyPageRoom();
    const DataHead &d = m_dataHead;
    const auto belowHead = [&](double headTop) {
        const double below = page - (m_y - headTop);
        return below >= page / 2 ? below : page;
    };
    for (const Mark &m : m_marks)
        if (m.placedAtHead == m_placed && m.page == pageIndex() && m.column == m_column)
            // The data header heading the column above the group's header stays with them too.
            return belowHead(d.page == m.page && d.column == m.column && d.placed == m.placedAtOpen && m.y <= d.end + kEps
                                 ? d.start
                                 : m.y);
    if (belowDataHead(m_placed))
        return belowHead(d.start);
    return page;
}

// A slice of the flow placed (`inParts`: its band goes over pages in
// parts); where it starts is remembered while footers may grow
// (footerCrowding).
void ReportPageFlow::placeFlowing(ReportSlice &s, bool inParts)
{
    placeFlowing(s, inParts, TablePart());
}

void ReportPageFlow::placeFlowing(ReportSlice &s, bool inParts, const TablePart &table)
{
    if (m_footersGrow && !m_fixed && !m_capture)
        m_starts.push_back({markHere(), s.items.size(), s.height, s.splits, inParts, m_fullWidth, table});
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
        m_itemBytes += m_itemBytesOf.add(item);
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
    if (!m_fixed && !s.items.empty())
        ++m_flowedOnPage;
    const double x = m_fullWidth ? m_area.left() : m_colLeft;
    for (PreparedItem &item : s.items) {
        item.rect.translate(x, m_y);
        items.push_back(std::move(item));
    }
    m_y += s.height;
}

