#pragma once
// The flow of printed bands down the pages of a preparation, and where it
// breaks. The flow stands on a page and in one of its columns, at a height;
// a band's slices are placed there. A slice that does not fit below moves
// to the next column or page when it fits one whole, otherwise it goes in
// parts, as much in each column as fits (a text breaking between its
// lines). A kept-together part that started lower in the column moves
// along whole. A kept group's header never stays alone at a column's end:
// it moves on with the group's first row, or, where it heads the column
// already, that row starts below it (its pictures scaled to the room); a
// data header heading a column (also one a break moved there) is such a
// head for the first row. Blank space left of a band that went on over
// pages prints nothing at a page's top. Page and column footers that grow
// with the row the report stands on are measured again wherever a column
// or page ends: what reaches into the room they need then moves on, and a
// band that started at the column's top (or a table's rows right below
// its header row repeated there, or the first row below a head heading
// it) breaks where they begin; what moved on is measured against the
// footers it meets there, as often as needed. A page footer
// that grew since earlier columns of its page ended keeps its room in
// them too: their flow is laid out again above it. Footers that do not
// fit an empty page, or leave a band no room at a column's top, stop the
// print with an error naming them, and so do footers that leave a row
// less than its line; a column with less room than the next page gives
// (below the title, or above a column footer grown with the rows it ended
// on) is no column's top: what fits no line there goes on. Wherever a table's rows go on to a new column, moved
// on or laid out again, its header row stands at the top (unless the
// table's first rows go on with it, their band cut above it); headers
// repeated above rows moved on print as of those rows, and one whose band
// ends before anything printed below it goes. What spans the page (the
// report title) is never moved into a column: footers that crowd it (or
// a page footer grown over the headers below it) end the page there, and a
// column they leave no room below its headers prints no footer. A page break that moves on all the last one brought,
// with nothing placed since, stops the print naming the band.
//
// The flow owns the pages it makes and where it stands on them: it starts
// and ends pages and columns, keeps the footers' room, and says which
// page and column headers and footers print where. The Preparer
// (ReportEngine.cpp) walks the data, groups and design pages and derives
// from this: it places each band it prints, and prints a band the flow
// asks for (a header or footer) as it prints now. Used by preparation only.

#include "PreparedReport.h"
#include "ReportBandSlice.h"
#include "ReportTemplate.h"

#include <QRectF>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ReportPageFlow {
protected:
    ReportPageFlow() = default;
    virtual ~ReportPageFlow() = default;
    ReportPageFlow(const ReportPageFlow &) = delete;
    ReportPageFlow &operator=(const ReportPageFlow &) = delete;

    // ------------------------------------------------------------ what the Preparer calls

    // A pass of the preparation starts, into `out`.
    void beginPass(PreparedReport &out);
    // A design page starts on a new page: its report title across the
    // page (above the columns, before or after the page header), then the
    // columns with their headers. `pageFooterGrows`, `columnFooterGrows`:
    // its footers may print taller than designed.
    void beginDesignPage(const ReportPage &page, bool pageFooterGrows, bool columnFooterGrows);
    // The design page ends: its last footers, and the pages what they push on reaches.
    void endDesignPage();
    // Places a band's slices, breaking where they do not fit.
    void place(ReportBandOutput &out, const ReportBand &band);
    // A band that starts a new page (or column) does so unless the flow
    // stands at the top already, or prints at a fixed place.
    void breakBeforeBand(bool wholePage);
    // A kept-together part (a row with its details, a group) opens and closes.
    void openKeptPart(const ReportBand &band);
    void closeKeptPart();
    // The head of the kept part opened last (a group's header) has printed:
    // it never stays alone at a column's end while what follows it moves on.
    void keptHeadPrinted();
    // While it lives, a data band's header prints above its first row:
    // where it heads a column, kept parts that follow it right below stand
    // at the column's top.
    class DataHeaderPlace {
    public:
        explicit DataHeaderPlace(ReportPageFlow &flow);
        ~DataHeaderPlace();
        DataHeaderPlace(const DataHeaderPlace &) = delete;
        DataHeaderPlace &operator=(const DataHeaderPlace &) = delete;

    private:
        ReportPageFlow &m_flow;
        size_t m_page;
        int m_column;
        bool m_flowing; // placed by the flow (not in a fixed band, nor on a label)
        bool m_atTop;
        double m_start;
    };
    // A header repeated at the top of every column while its band prints.
    void repeatAtColumnTops(const ReportBand &header);
    void stopRepeating(const ReportBand &header);

    // Bands printed at a fixed place (headers, footers, a footer measured)
    // rather than in the flow, across the page when `across`.
    class FixedPlace {
    public:
        FixedPlace(ReportPageFlow &flow, bool across);
        ~FixedPlace();
        FixedPlace(const FixedPlace &) = delete;
        FixedPlace &operator=(const FixedPlace &) = delete;

    private:
        ReportPageFlow &m_flow;
        bool m_wasFixed, m_wasFullWidth;
    };
    // While it lives, what prints is put together into `label` (of that
    // width), which stands on one page, instead of the page.
    class LabelCapture {
    public:
        LabelCapture(ReportPageFlow &flow, ReportSlice &label, double width);
        ~LabelCapture();
        LabelCapture(const LabelCapture &) = delete;
        LabelCapture &operator=(const LabelCapture &) = delete;

    private:
        ReportPageFlow &m_flow;
        ReportSlice *m_wasCapture;
        double m_wasWidth;
        FixedPlace m_fixed;
    };

    // The number of the page the flow stands on (from 1).
    int pageNumber() const { return m_pageNo; }
    // The design page being printed, and its printable area.
    const ReportPage *designPageNow() const { return m_page; }
    const QRectF &printableArea() const { return m_area; }
    // The width a band has where it prints: a label's, the page's or a column's.
    double bandWidth() const;
    // The most height a picture may take: an empty page's room (a label,
    // put together aside, goes onto the pages in its row as a band does),
    // none at a fixed place.
    double pictureHeightLimit() const;

    // ------------------------------------------------------------ what a break prints

    // Prints a band (and its child bands) where the flow stands.
    virtual void printBand(const ReportBand &band) = 0;
    // The page footer, as it prints now, standing at the page's bottom (placeAtFoot).
    virtual void printPageFooter(const ReportBand &footer) = 0;
    // What a band totals over ends with the page or column it heads.
    virtual void endBandScope(const ReportBand &band) = 0;
    // The room a footer needs at the bottom as it would print now.
    virtual double footerRoom(const ReportBand &footer) = 0;
    // How texts are measured for cutting a slice.
    virtual const ReportMetricsLookup &metrics() = 0;
    // The rows the data sources stand on, and going back to rows they stood
    // on (a header repeated above rows the flow moved prints as of them).
    virtual std::vector<int> dataRows() const = 0;
    virtual void goToDataRows(const std::vector<int> &rows) = 0;

    // Where the page footer starts: at the bottom, `height` above the
    // paper's printable end, never over what the page holds.
    void placeAtFoot(double height);

private:
    static constexpr double kEps = 0.01;

    // What stood above a place in the flow when it was placed: the headers
    // repeated at a column's top then, and the rows the data stood on.
    struct FlowContext {
        std::vector<const ReportBand *> reprint;
        std::vector<int> rows;
    };

    // A place in the flow: the item count of a page before it, its height
    // and column; and what stood above it when it was placed.
    struct Mark {
        size_t page;
        size_t item;
        double y;
        int column;
        std::shared_ptr<const FlowContext> context;
        const ReportBand *band = nullptr; // the band placed there
        // A kept-together part: how many slices the flow had placed when it
        // opened, and when its head (a group's header) had printed.
        long long placedAtOpen = -1, placedAtHead = -1;

        // Stands where `to` stands, still the same place in the flow.
        void standAt(const Mark &to)
        {
            page = to.page;
            item = to.item;
            y = to.y;
            column = to.column;
        }
    };
    // What a slice of a table's rows is to its header row: the header row
    // repeated above it where it starts a column, unless it holds the header
    // itself (the table's first rows), or is that header repeated, or was
    // cut from the first rows above the header row (what stands above the
    // table), which goes on with their rest.
    struct TablePart {
        std::shared_ptr<const ReportSlice> header;
        bool holdsHeader = false;
        bool headerCopy = false;
        bool aboveHeader = false;
    };

    // A slice of the flow as placed, while footers may grow: where it starts,
    // how many items it holds, how tall it is and how it may be cut; whether
    // its band goes over pages in parts (it is one, or may split).
    struct FlowStart {
        Mark at;
        size_t count = 0;
        double height = 0;
        std::vector<ReportSplit> splits;
        bool inParts = false;
        bool fullWidth = false; // placed across the page (a title)
        TablePart table;
        bool keptHead = false; // of a kept group's header
    };

    // The table whose rows place() is putting on the pages: its header row,
    // and where the last one of it stands (its first rows, or the header
    // repeated) once its first rows stand on the page; every column its rows
    // go on to from then on starts with the header.
    struct TableRun {
        std::shared_ptr<const ReportSlice> header;
        std::optional<Mark> top;
    };

    // What footers grown into the rows of a column make move on: the band that
    // reaches into their room and what follows it; that band breaks where they
    // begin (`cut`) when it goes over pages in parts or started at the column's
    // top, else it moves on whole.
    struct Crowding {
        FlowStart start;
        bool cut = false;
        bool underHead = false; // the first of a kept group whose header heads the column
    };

    // A column of the page being filled: where it stands and its flow
    // begins; once the flow has left it, where its flow had to end, the
    // room the page footer had then, and where its footer stands (its
    // items, and their top).
    struct PageColumn {
        double left = 0, freeTop = 0;
        size_t headerBegin = 0, headerEnd = 0;
        double bottom = 0, pageFooterRoom = 0, footerTop = 0;
        size_t footerBegin = 0, footerEnd = 0;
    };

    // ------------------------------------------------------------ the flow

    size_t pageIndex() const { return m_out->pages.size() - 1; }
    PreparedPage &currentPage() { return m_out->pages.back(); }
    bool hasColumns() const { return m_page->columns > 1; }
    Mark markHere() { return {pageIndex(), currentPage().items.size(), m_y, m_column, contextHere(), m_placing}; }
    std::shared_ptr<const FlowContext> contextHere();

    // A new page: its footers' room, and its page and column headers when `headers`.
    void startPage(bool headers);
    // The page header, across the page, as tall as it printed.
    void printPageHeader();
    // The columns start here, each with its headers.
    void startColumns();
    // The column header and the repeated headers at the top of a new column
    // (those that stood above what heads it, `context`, as of its rows).
    void printColumnHeaders(const FlowContext *context = nullptr);
    // The column footer at the bottom of the column being left.
    void endColumn();
    // The column and page footers of the page being left (`last`: the report's last page).
    void endPage(bool last);
    // Continues the flow in the next column, or on the next page after the
    // last column (always with `wholePage`).
    void newPage(bool wholePage = false);
    // The column and page footers measured again as they print now (on the
    // `last` page when it ends), earlier columns of the page laid out again
    // below a grown page footer; what of this column they crowd.
    std::optional<Crowding> footerCrowding(bool last);
    // A slice placed at the flow's height (`inParts`: its band goes over
    // pages in parts; `table`: what it is of a table's rows).
    void placeFlowing(ReportSlice &s, bool inParts = false);
    void placeFlowing(ReportSlice &s, bool inParts, const TablePart &table);
    void placeSlice(ReportSlice &s);
    // The room an empty page gives a band below its headers and above its footers.
    double emptyPageRoom() const;
    // Footers, as tall as they print now, that do not fit an empty page stop the print.
    void refuseFootersTallerThanAPage() const;

    // ------------------------------------------------------------ state

    PreparedReport *m_out = nullptr;
    const ReportPage *m_page = nullptr;
    QRectF m_area;
    int m_pageNo = 0;
    int m_designFirstPage = 0;   // the design page's first page
    size_t m_flowedOnPage = 0;  // slices of the flow with items placed on this page
    double m_y = 0, m_bottom = 0, m_freeTop = 0;
    // What the page's footers keep at its bottom, and how tall its headers printed.
    double m_pageFooterRoom = 0, m_columnFooterRoom = 0;
    double m_pageHeaderHeight = 0, m_columnHeadersHeight = 0;
    // The headers repeated at the top of this column, each as tall as it printed, and all together.
    std::vector<std::pair<const ReportBand *, double>> m_repeated;
    double m_repeatedHeight = 0;
    // Where their items stand: the page, column and items.
    struct RepeatedItems {
        size_t page = static_cast<size_t>(-1);
        int column = -1;
        size_t begin = 0, end = 0;
        std::vector<size_t> starts; // where each header's items begin
    };
    RepeatedItems m_repeatItems;
    RepeatedItems m_printedRepeats; // those printColumnHeaders() printed last
    // The data header heading a column, where it ends: its page, column and
    // height, and how many slices the flow had placed then.
    struct DataHead {
        size_t page = static_cast<size_t>(-1);
        int column = -1;
        double start = 0, end = 0;
        long long placed = -1;
    };
    DataHead m_dataHead;
    bool m_fixed = false;
    // The report title prints: the page's columns start below it.
    bool m_titleOpen = false;
    // The page's columns start below the title, which may leave them less room than a page.
    bool m_belowTitle = false;
    // Page columns: the column being filled, its left edge, the columns' top;
    // bands across the whole page (title, page header and footer).
    int m_column = 0;
    double m_colLeft = 0, m_columnTop = 0;
    bool m_fullWidth = false;
    ReportSlice *m_capture = nullptr; // a label being put together instead of the page
    double m_labelWidth = 0;          // its width
    // The memory of what this pass placed (each picture's pixels once),
    // against the limit of a whole preparation.
    long long m_itemBytes = 0;
    PreparedItemBytes m_itemBytesOf;
    // Kept-together parts open now, where each started.
    std::vector<Mark> m_marks;
    // Where the slices of the flow on this page started, column after
    // column, while footers may grow.
    std::vector<FlowStart> m_starts;
    // The columns of this page the flow has filled, once it has left the
    // first, while footers may grow.
    std::vector<PageColumn> m_columns;
    // The design page's footers that grow with what they show.
    bool m_footersGrow = false, m_pageFooterGrows = false, m_columnFooterGrows = false;
    // The headers repeated at the top of every column while their bands print.
    std::vector<const ReportBand *> m_reprint;
    std::shared_ptr<const FlowContext> m_context; // the last one made, while it holds
    // What heads the column or page the flow breaks to, when the break moves it.
    std::shared_ptr<const FlowContext> m_headerContext;
    TableRun m_table;
    // The band place() is placing.
    const ReportBand *m_placing = nullptr;
    // What the last page break moved on to the page it made (its items and
    // height), and how many slices place() had placed by then: a break
    // that moves on all of it again, nothing placed since, makes no progress.
    struct PageMove {
        size_t items = 0;
        double height = 0;
        long long placed = -1;
    };
    PageMove m_lastMove;
    long long m_placed = 0;

    void breakFlow(bool wholePage, const std::optional<Crowding> &crowding);
    void dropLoneRepeatedHeaders();
    static bool isCutStart(const FlowStart &s, const FlowStart &cut);
    static bool holdsHeaderRow(const ReportSlice &part, const TablePart &table);
    static std::pair<TablePart, TablePart> cutTablePart(const ReportSlice &upper, const TablePart &table);
    void breakBelowSpanning(const Crowding &crowding);
    void repeatTableHeader(const std::shared_ptr<const ReportSlice> &header);
    bool tableHeaderAtColumnTop() const;
    PageColumn &pageColumn();
    void layOutColumnsAgain();
    // The slice `start` placed, again as a slice of its own (its items
    // `items`, `count` of them, back from the column's left `x`).
    static ReportSlice slicePlacedAt(const FlowStart &start, const PreparedItem *items, size_t count, double x);
    std::optional<ReportSlice> cutAtFooters(const FlowStart &start, std::vector<PreparedItem> &moved, Mark &from,
                                            std::optional<FlowStart> &stays, bool underHead = false);
    std::optional<ReportSlice> cutToFit(ReportSlice &band, double limit, bool atTop);
    std::optional<ReportSlice> cutBelowKeptHead(ReportSlice &band, double room);
    static void dropLeadingBlank(ReportSlice &rest);
    QString footersLeaveNoRoom() const;
    void refuseCutByThePaper(ReportSlice &part, double room);
    const PreparedItem *squeezedText(const ReportSlice &part);
    double grownFooters() const;
    void fitPicturesToGrownFooters(ReportSlice &part, double room) const;
    QString noRoomError(const ReportSlice &s, double room, const ReportSlice *tableHeader);
    double nextPageRoom() const;
    double columnHeadersHeight() const;
    bool keptPartBelowTop() const;
    bool keptPartMoves(const Mark &m, bool pageEnds) const;
    bool atKeptTop(const Mark &m) const;
    bool belowDataHead(long long placedFrom) const;
    bool leavesKeptHeadAlone(long long placedFrom, bool pageEnds) const;
    bool breakEndsPage() const;
    bool topGainsOnNextPage(bool pageEnds) const;
    void refuseNoProgress(const Mark &from, double height);
    void countItems(const std::vector<PreparedItem> &added, size_t onPage, bool label = false);
};
