#include "ReportEngine.h"

#include "DataSet.h"
#include "DateTime.h"
#include "Field.h"
#include "FieldTypes.h"
#include "ReportAggregates.h"
#include "ReportBandRenderer.h"
#include "ReportBandSlice.h"
#include "ReportError.h"
#include "ReportExpression.h"

#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <optional>
#include <unordered_map>

void ReportDataSources::add(const QString &name, DataSet *dataSet, const QStringList &fieldAliases)
{
    for (size_t i = 0; i < m_sources.size(); ++i)
        if (m_sources[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            m_sources[i].second = dataSet;
            m_aliases[i] = fieldAliases;
            return;
        }
    m_sources.emplace_back(name, dataSet);
    m_aliases.push_back(fieldAliases);
}

QString ReportDataSources::fieldName(const QString &dataSet, const QString &nameOrAlias) const
{
    for (size_t i = 0; i < m_sources.size(); ++i) {
        if (m_sources[i].first.compare(dataSet, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString &alias : m_aliases[i]) {
            const qsizetype eq = alias.indexOf(QLatin1Char('='));
            if (eq > 0 && QStringView(alias).mid(eq + 1).compare(nameOrAlias, Qt::CaseInsensitive) == 0)
                return alias.left(eq);
        }
    }
    return nameOrAlias;
}

DataSet *ReportDataSources::find(const QString &name) const
{
    for (const auto &s : m_sources)
        if (s.first.compare(name, Qt::CaseInsensitive) == 0)
            return s.second;
    return nullptr;
}

namespace {

constexpr double kEps = 0.01;

struct Source {
    QString name;
    DataSet *dataSet = nullptr;
    int row = 0;
};

struct FieldSlot {
    int source;
    Field *field;
};

struct BandInfo {
    const ReportBand *defaultData = nullptr; // the data band aggregates of this band walk by default
    const ReportBand *root = nullptr;        // the band a child band hangs under (itself for others)
    int source = -1;
    std::shared_ptr<const ReportExpr> filter, condition;
    const ReportBand *master = nullptr;
    std::vector<int> masterFields, detailFields;
    bool indexed = false;
    QHash<QString, std::vector<int>> index;
    bool canGrow = false; // holds objects that may print taller than designed, or a child band
};

struct Mark {
    size_t page;
    size_t item;
    double y;
    int column;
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
};

// What footers grown into the rows of a column make move on: the band that
// reaches into their room and what follows it; that band breaks where they
// begin (`cut`) when it goes over pages in parts or started at the column's
// top, else it moves on whole.
struct Crowding {
    FlowStart start;
    bool cut = false;
};

// The labels of one row of a label band, put together before the row is placed.
struct LabelRow {
    ReportSlice slice;
    int count = 0; // positions filled
};

void translateItem(PreparedItem &item, double dx, double dy) { item.rect.translate(dx, dy); }

class Preparer : public ReportRenderHost {
public:
    Preparer(const ReportTemplate &tpl, const ReportDataSources &sources, const ReportVariables &variables,
             const ReportHooks &hooks)
        : m_tpl(tpl), m_hooks(hooks), m_dataSources(sources), m_renderer(*this, hooks)
    {
        m_variables = tpl.variables;
        m_variables.merge(variables);
        for (const auto &s : sources.all())
            m_sources.push_back({s.first, s.second, 0});
        m_date = Date();
        m_time = Time();
        m_now = Now();
    }

    void run(PreparedReport &out)
    {
        compileTemplate();
        if (m_needsTotalPages || m_aggregates.anyDeferred()) {
            PreparedReport scratch;
            pass(scratch, true);
            m_totalPages = scratch.pageCount();
        }
        PreparedReport result;
        pass(result, false);
        if (out.title.isEmpty())
            out.title = m_tpl.name;
        out.append(std::move(result));
    }

    // ------------------------------------------------------------ scope

    int resolveField(const QString &dataSet, const QString &field) override
    {
        int source = -1;
        for (size_t i = 0; i < m_sources.size(); ++i)
            if (m_sources[i].name.compare(dataSet, Qt::CaseInsensitive) == 0)
                source = static_cast<int>(i);
        if (source < 0 || !m_sources[static_cast<size_t>(source)].dataSet)
            throw EReportError(QStringLiteral("Neznámá datová sada \"%1\"").arg(dataSet));
        DataSet *ds = m_sources[static_cast<size_t>(source)].dataSet;
        if (!ds->Active())
            throw EReportError(QStringLiteral("Datová sada \"%1\" není otevřená").arg(dataSet));
        Field *f = ds->FindField(m_dataSources.fieldName(dataSet, field));
        if (!f)
            throw EReportError(QStringLiteral("Datová sada \"%1\" nemá pole \"%2\"").arg(dataSet, field));
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].field == f)
                return static_cast<int>(i);
        m_fields.push_back({source, f});
        return static_cast<int>(m_fields.size()) - 1;
    }

    bool resolveVariable(const QString &name, Variant &value) override
    {
        const int i = m_variables.indexOf(name);
        if (i < 0)
            return false;
        value = m_variables.entries()[static_cast<size_t>(i)].value;
        return true;
    }

    int registerAggregate(ReportAggregateKind kind, std::shared_ptr<const ReportExpr> argument, const QString &band,
                          int flags) override
    {
        const ReportBand *data = nullptr;
        if (band.isEmpty()) {
            data = m_compileDefaultData;
            if (!data)
                throw EReportError(QStringLiteral("Agregační funkce potřebuje název datového pásu"));
        } else {
            auto *found = dynamic_cast<ReportBand *>(m_tpl.find(band));
            if (!found || !found->isData())
                throw EReportError(QStringLiteral("Neznámý datový pás \"%1\"").arg(band));
            data = found;
        }
        return m_aggregates.add(kind, std::move(argument), *data, flags, m_compileContainer, m_compileRoot);
    }

    void noteSystemValue(ReportSystemValue value) override
    {
        if (value == ReportSystemValue::TotalPages)
            m_needsTotalPages = true;
    }

    // ------------------------------------------------------------ print state

    int currentRow(const QString &dataSet) const override
    {
        for (const Source &s : m_sources)
            if (s.name.compare(dataSet, Qt::CaseInsensitive) == 0)
                return s.row;
        return -1;
    }
    int page() const override { return m_pageNo; }

    // ------------------------------------------------------------ context

    Variant fieldValue(int handle) override
    {
        const FieldSlot &f = m_fields[static_cast<size_t>(handle)];
        const Source &s = m_sources[static_cast<size_t>(f.source)];
        return s.dataSet->RowValue(s.row, f.field);
    }

    QString fieldText(int handle) override
    {
        const FieldSlot &f = m_fields[static_cast<size_t>(handle)];
        const Source &s = m_sources[static_cast<size_t>(f.source)];
        if (s.row < 0 || s.row >= s.dataSet->RecordCount())
            return QString();
        return s.dataSet->RowDisplayText(s.row, f.field);
    }

    Variant systemValue(ReportSystemValue value) override
    {
        switch (value) {
        case ReportSystemValue::Page: return Variant(m_pageNo);
        case ReportSystemValue::TotalPages: return Variant(m_totalPages);
        case ReportSystemValue::Line: return Variant(m_line);
        case ReportSystemValue::LineThrough: return Variant(m_lineThrough);
        case ReportSystemValue::Date: return Variant::fromDateTime(m_date);
        case ReportSystemValue::Time: return Variant::fromDateTime(m_time);
        case ReportSystemValue::Now: return Variant::fromDateTime(m_now);
        }
        return Variant();
    }

    Variant aggregateValue(int slot) override { return m_aggregates.value(slot); }

    // ------------------------------------------------------------ render host

    bool isBinaryField(int handle) const override
    {
        return IsBinaryFieldType(m_fields[static_cast<size_t>(handle)].field->DataType());
    }

    // The width bands have where they print: the page's, a column's or a label's.
    double flowWidth() const override
    {
        if (m_capture)
            return m_labelWidth;
        return m_fullWidth || !hasColumns() ? m_area.width() : m_page->effectiveColumnWidth();
    }

    double pictureRoom() const override { return m_fixed ? 0 : emptyPageRoom(); }
    const ReportPage *designPage() const override { return m_page; }

private:
    // ------------------------------------------------------------ compiling

    void compileTemplate()
    {
        m_tpl.checkSupported();
        for (const auto &page : m_tpl.pages) {
            const ReportBand *firstData = FirstDataBand(*page);
            for (const ReportBand *b : {page->reportTitle.get(), page->reportSummary.get(), page->pageHeader.get(),
                                        page->pageFooter.get(), page->columnHeader.get(), page->columnFooter.get()})
                if (b)
                    compileBand(*b, firstData);
            for (const auto &b : page->bands)
                compileSequenceBand(*b, nullptr);
        }
    }

    // A data band or a group header in a sequence; `master` is the data band the sequence belongs to.
    void compileSequenceBand(const ReportBand &b, const ReportBand *master)
    {
        if (b.type == ReportBandType::GroupHeader) {
            const ReportBand *data = InnermostDataBand(b);
            compileBand(b, data);
            m_compileContainer = &b;
            m_compileRoot = &b;
            m_compileDefaultData = data;
            m_bands[&b].condition = compileExpression(b.name, b.condition);
            if (b.groupFooter)
                compileBand(*b.groupFooter, data);
            for (const auto &inner : b.details)
                compileSequenceBand(*inner, master);
            return;
        }
        BandInfo &info = m_bands[&b];
        if (!b.dataSet.isEmpty()) {
            for (size_t i = 0; i < m_sources.size(); ++i)
                if (m_sources[i].name.compare(b.dataSet, Qt::CaseInsensitive) == 0)
                    info.source = static_cast<int>(i);
            if (info.source < 0 || !m_sources[static_cast<size_t>(info.source)].dataSet)
                throw EReportError(ReportObjectError(b.name, QStringLiteral("Neznámá datová sada \"%1\"").arg(b.dataSet)));
            if (!m_sources[static_cast<size_t>(info.source)].dataSet->Active())
                throw EReportError(
                    ReportObjectError(b.name, QStringLiteral("Datová sada \"%1\" není otevřená").arg(b.dataSet)));
        }
        compileBand(b, &b);
        m_compileContainer = &b;
        m_compileRoot = &b;
        m_compileDefaultData = &b;
        if (!b.filter.trimmed().isEmpty())
            m_bands[&b].filter = compileExpression(b.name, b.filter);
        if (!b.masterFields.isEmpty()) {
            BandInfo &bi = m_bands[&b];
            if (!master || m_bands[master].source < 0 || bi.source < 0)
                throw EReportError(ReportObjectError(b.name, QStringLiteral("Vazba na nadřízený pás vyžaduje datové sady")));
            bi.master = master;
            const QString masterSet = m_sources[static_cast<size_t>(m_bands[master].source)].name;
            const QStringList mf = b.masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            const QStringList df = b.detailFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (mf.size() != df.size())
                throw EReportError(ReportObjectError(b.name, QStringLiteral("Počty polí vazby se liší")));
            try {
                for (const QString &f : mf)
                    bi.masterFields.push_back(resolveField(masterSet, f.trimmed()));
                for (const QString &f : df)
                    bi.detailFields.push_back(resolveField(b.dataSet, f.trimmed()));
            } catch (const EReportError &e) {
                throw EReportError(ReportObjectError(b.name, e.message()));
            }
        }
        if (b.header)
            compileBand(*b.header, &b);
        if (b.footer)
            compileBand(*b.footer, &b);
        for (const auto &d : b.details)
            compileSequenceBand(*d, &b);
    }

    void compileBand(const ReportBand &b, const ReportBand *defaultData, const ReportBand *root = nullptr)
    {
        BandInfo &bi = m_bands[&b];
        bi.defaultData = defaultData;
        bi.root = root ? root : &b;
        m_compileContainer = &b;
        m_compileRoot = bi.root;
        m_compileDefaultData = defaultData;
        m_renderer.compile(b);
        bi.canGrow = ReportBandRenderer::mayGrow(b);
        if (b.child)
            compileBand(*b.child, defaultData, bi.root);
    }

    std::shared_ptr<const ReportExpr> compileExpression(const QString &owner, const QString &source)
    {
        try {
            return CompileReportExpression(source, *this);
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            throw EReportError(ReportObjectError(owner, e.message()));
        }
    }

    // ------------------------------------------------------------ passes

    // One pass over the report; the first of two (`collecting`) learns what the second shows.
    void pass(PreparedReport &out, bool collecting)
    {
        m_out = &out;
        m_pageNo = 0;
        m_line = m_lineThrough = 0;
        m_rowsWalked = m_itemBytes = 0;
        m_itemBytesOf.clear();
        for (Source &s : m_sources)
            s.row = 0;
        m_aggregates.startPass(collecting);
        m_marks.clear();
        m_reprint.clear();
        for (const auto &page : m_tpl.pages)
            printDesignPage(*page);
    }

    void printDesignPage(const ReportPage &page)
    {
        m_page = &page;
        m_area = page.printableRect();
        m_footersGrow = (page.pageFooter && m_bands[page.pageFooter.get()].canGrow)
                     || (page.columnFooter && m_bands[page.columnFooter.get()].canGrow);
        m_pageHeaderHeight = m_columnHeadersHeight = 0; // every pass decides alike
        const bool titleFirst = page.titleBeforeHeader && page.reportTitle;
        startPage(!titleFirst);
        if (page.reportTitle) {
            const bool wasFull = m_fullWidth;
            m_fullWidth = true;
            flowBand(*page.reportTitle);
            m_fullWidth = wasFull;
        }
        if (titleFirst) {
            printPageHeaders();
            m_freeTop = m_y;
        }
        printSequence(page.bands);
        if (page.reportSummary)
            flowBand(*page.reportSummary);
        // The last footers may need more room than the page has left.
        if (footerCrowding(true))
            newPage(true);
        endPage(true);
        if (page.reportTitle)
            endScope(*page.reportTitle);
    }

    size_t pageIndex() const { return m_out->pages.size() - 1; }
    PreparedPage &currentPage() { return m_out->pages.back(); }
    bool hasColumns() const { return m_page->columns > 1; }

    void startPage(bool headers)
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
        m_starts.clear();
        m_repeated.clear();
        m_repeatedHeight = 0;
        m_y = m_area.top();
        m_columnTop = m_y;
        m_column = 0;
        m_colLeft = m_area.left();
        // The footers keep the room they print in, grown as they are now.
        const ReportBand *f = m_page->pageFooter.get();
        m_pageFooterRoom = f && (m_pageNo > 1 || f->printOnFirstPage) ? footerRoom(*f) : 0;
        m_columnFooterRoom = m_page->columnFooter ? footerRoom(*m_page->columnFooter) : 0;
        m_bottom = m_area.bottom() - m_pageFooterRoom - m_columnFooterRoom;
        if (headers)
            printPageHeaders();
        m_freeTop = m_y;
    }

    // The page header across the page, then the top of the first column.
    void printPageHeaders()
    {
        const bool wasFixed = m_fixed, wasFull = m_fullWidth;
        m_fixed = true;
        m_fullWidth = true;
        if (const ReportBand *h = m_page->pageHeader.get(); h && (m_pageNo > 1 || h->printOnFirstPage)) {
            const double top = m_y;
            flowBand(*h);
            m_pageHeaderHeight = std::max(h->height, m_y - top);
        }
        m_fullWidth = wasFull;
        m_columnTop = m_y;
        m_fixed = wasFixed;
        printColumnHeaders();
    }

    // At the top of a column: the column header and the headers that repeat.
    void printColumnHeaders()
    {
        const bool wasFixed = m_fixed;
        m_fixed = true;
        const double top = m_y;
        if (m_page->columnHeader)
            flowBand(*m_page->columnHeader);
        const double repeatTop = m_y;
        const std::vector<const ReportBand *> reprint = m_reprint;
        m_repeated.clear();
        for (const ReportBand *b : reprint) {
            const double y = m_y;
            flowBand(*b);
            m_repeated.emplace_back(b, m_y - y);
        }
        m_repeatedHeight = m_y - repeatTop;
        m_columnHeadersHeight = m_y - top;
        m_fixed = wasFixed;
    }

    // The column footer at the column's bottom.
    void endColumn()
    {
        if (m_page->columnHeader)
            endScope(*m_page->columnHeader);
        if (!m_page->columnFooter)
            return;
        const bool wasFixed = m_fixed;
        m_fixed = true;
        m_y = std::max(m_y, m_bottom);
        flowBand(*m_page->columnFooter);
        m_fixed = wasFixed;
    }

    void endPage(bool last)
    {
        endColumn();
        if (m_page->pageHeader)
            endScope(*m_page->pageHeader);
        const bool wasFixed = m_fixed, wasFull = m_fullWidth;
        m_fixed = true;
        m_fullWidth = true;
        if (const ReportBand *f = m_page->pageFooter.get();
            f && (m_pageNo > 1 || f->printOnFirstPage) && (!last || f->printOnLastPage)) {
            // The footer and its child bands stand at the bottom, grown as
            // they print now; never over what the page holds.
            std::vector<std::pair<const ReportBand *, ReportBandOutput>> chain = renderChain(*f);
            double height = 0;
            for (const auto &part : chain)
                height += part.second.height();
            m_y = std::max(m_y, m_area.bottom() - height);
            for (auto &[band, out] : chain) {
                place(out);
                afterPrinted(*band);
            }
        }
        m_fixed = wasFixed;
        m_fullWidth = wasFull;
    }

    Mark markHere() { return {pageIndex(), currentPage().items.size(), m_y, m_column}; }

    // Continues the flow in the next column, or on the next page after the
    // last column (always with `wholePage`). A kept-together part that
    // started lower in this column moves along whole, and so does what
    // reaches into the room the footers need as they print now.
    void newPage(bool wholePage = false)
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
                translateItem(item, dx, dy);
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
    std::optional<ReportSlice> cutAtFooters(const FlowStart &start, std::vector<PreparedItem> &moved, Mark &from)
    {
        const double x = m_fullWidth ? m_area.left() : m_colLeft;
        const size_t count = std::min(start.count, moved.size());
        ReportSlice band;
        band.height = start.height;
        for (size_t i = 0; i < count; ++i) {
            PreparedItem item = moved[i];
            translateItem(item, -x, -start.at.y);
            band.add(std::move(item), i < start.splits.size() ? start.splits[i] : ReportSplit::Whole);
        }
        const ReportMetricsLookup &metrics = m_renderer.objects().metricsLookup();
        const double limit = m_bottom - start.at.y;
        double at = ReportSliceBreak(band, limit, metrics);
        std::optional<ReportSlice> upper;
        if (at > kEps) {
            upper = ReportCutSlice(band, at, metrics);
        } else {
            // Texts side by side whose lines never end at one height: each
            // keeps the lines that end above the footers, the rest go on,
            // where that leaves less to go on.
            ReportSlice others;
            for (size_t i = 0; i < band.items.size(); ++i)
                if (band.items[i].kind != PreparedItemKind::Text || band.splitOf(i) != ReportSplit::Lines)
                    others.add(band.items[i], band.splitOf(i));
            at = ReportSliceBreak(others, limit, metrics);
            if (at > kEps) {
                ReportSlice lower = band;
                ReportSlice above = ReportCutSlice(lower, at, metrics);
                if (lower.height < band.height - kEps) {
                    band = std::move(lower);
                    upper = std::move(above);
                }
            }
            // At the column's top what stays whole is cut by the footers
            // rather than by nothing, as on a page none fits.
            if (!upper && start.at.y <= m_freeTop + kEps && limit > kEps) {
                at = limit;
                upper = ReportCutSlice(band, at, metrics, true);
            }
        }
        if (!upper)
            return std::nullopt;
        auto &items = currentPage().items;
        for (PreparedItem &item : upper->items) {
            translateItem(item, x, start.at.y);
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
    std::optional<Crowding> footerCrowding(bool last)
    {
        if (!m_footersGrow || m_fixed)
            return std::nullopt;
        const ReportBand *pf = m_page->pageFooter.get();
        if (pf && m_bands[pf].canGrow && (m_pageNo > 1 || pf->printOnFirstPage) && (!last || pf->printOnLastPage))
            m_pageFooterRoom = std::max(m_pageFooterRoom, footerRoom(*pf));
        if (const ReportBand *cf = m_page->columnFooter.get(); cf && m_bands[cf].canGrow)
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

    // ------------------------------------------------------------ data

    void printSequence(const std::vector<std::unique_ptr<ReportBand>> &bands)
    {
        for (const auto &b : bands) {
            if (b->type == ReportBandType::GroupHeader)
                printGroups(*b);
            else
                printData(*b);
        }
    }

    std::vector<int> rowsOf(const ReportBand &band)
    {
        BandInfo &bi = m_bands[&band];
        std::vector<int> rows;
        if (bi.source < 0) {
            rows.resize(static_cast<size_t>(std::max(band.rowCount, 0)));
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i] = static_cast<int>(i);
            return rows;
        }
        DataSet *ds = m_sources[static_cast<size_t>(bi.source)].dataSet;
        const int n = ds->RecordCount();
        if (!bi.master) {
            rows.resize(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                rows[static_cast<size_t>(i)] = i;
            return rows;
        }
        if (!bi.indexed) {
            Source &src = m_sources[static_cast<size_t>(bi.source)];
            const int saved = src.row;
            for (int r = 0; r < n; ++r) {
                src.row = r;
                bi.index[relationKey(bi.detailFields)].push_back(r);
            }
            src.row = saved;
            bi.indexed = true;
        }
        const auto it = bi.index.constFind(relationKey(bi.masterFields));
        return it == bi.index.cend() ? rows : it.value();
    }

    QString relationKey(const std::vector<int> &fields)
    {
        QString key;
        for (int f : fields) {
            key += ReportValueToText(fieldValue(f));
            key += QChar(0x1f);
        }
        return key;
    }

    // Positions the band's source on a row; false when the band's filter refuses it.
    bool enterRow(const ReportBand &band, int row)
    {
        if (++m_rowsWalked > ReportMaxRowsWalked)
            throw EReportError(QStringLiteral("Sestava by prošla víc než 10 000 000 řádků dat (všech datových pásů dohromady)"));
        BandInfo &bi = m_bands[&band];
        if (bi.source >= 0) {
            Source &src = m_sources[static_cast<size_t>(bi.source)];
            src.row = row;
            if (m_hooks.rowEntered)
                m_hooks.rowEntered(*src.dataSet, row);
        }
        if (!bi.filter)
            return true;
        try {
            const Variant v = bi.filter->eval(*this);
            return !v.isClear() && v.toBool();
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            throw EReportError(ReportObjectError(band.name, e.message()));
        }
    }

    void printData(const ReportBand &band)
    {
        const std::vector<int> rows = rowsOf(band);
        bool first = true;
        LabelRow labels;
        const int savedLine = m_line;
        int line = 0;
        for (int r : rows) {
            if (!enterRow(band, r))
                continue;
            if (first) {
                first = false;
                if (band.header) {
                    flowBand(*band.header);
                    if (band.header->reprintOnNewPage)
                        m_reprint.push_back(band.header.get());
                }
                if (band.columns > 0)
                    for (int i = 0; i < band.skipLabels; ++i) {
                        ReportSlice empty;
                        empty.height = band.height;
                        addLabel(band, std::move(empty), labels);
                    }
            }
            m_line = ++line;
            ++m_lineThrough;
            if (band.columns > 0)
                printLabel(band, labels);
            else
                printRow(band);
        }
        placeLabelRow(labels);
        if (first)
            return;
        if (band.header && band.header->reprintOnNewPage)
            m_reprint.pop_back();
        if (band.footer)
            flowBand(*band.footer);
        if (band.header)
            endScope(*band.header);
        m_line = savedLine;
    }

    void printRow(const ReportBand &band)
    {
        if (band.keepTogether)
            m_marks.push_back(markHere());
        if (band.startNewPage && !m_fixed && m_y > m_freeTop + kEps)
            newPage(true);
        const bool printed = flowBand(band, true);
        accumulate(band, printed);
        if (printed) {
            const int savedLine = m_line;
            printSequence(band.details);
            m_line = savedLine;
        }
        if (band.keepTogether)
            m_marks.pop_back();
    }

    // Label columns: rows across, then down. One label is one block: the
    // band with its child bands and the detail bands of its row.
    void printLabel(const ReportBand &band, LabelRow &row)
    {
        ReportSlice label;
        bool printed = false;
        {
            ReportSlice *const savedCapture = m_capture;
            const bool wasFixed = m_fixed;
            const double savedWidth = m_labelWidth;
            const auto restore = qScopeGuard([&] {
                m_capture = savedCapture;
                m_fixed = wasFixed;
                m_labelWidth = savedWidth;
            });
            m_capture = &label;
            m_fixed = true;
            m_labelWidth = labelWidth(band);
            printed = flowBand(band, true);
            accumulate(band, printed);
            if (printed) {
                const int savedLine = m_line;
                printSequence(band.details);
                m_line = savedLine;
            }
        }
        if (printed)
            addLabel(band, std::move(label), row);
    }

    double labelWidth(const ReportBand &band) const
    {
        return band.columnWidth > 0 ? band.columnWidth
                                    : (m_area.width() - band.columnGap * (band.columns - 1)) / band.columns;
    }

    // Puts one label (an empty one for a skipped position) at the next
    // position of the row; a full row goes onto the page.
    void addLabel(const ReportBand &band, ReportSlice label, LabelRow &row)
    {
        const double x = row.count * (labelWidth(band) + band.columnGap);
        for (size_t i = 0; i < label.items.size(); ++i) {
            translateItem(label.items[i], x, 0);
            row.slice.add(std::move(label.items[i]), label.splitOf(i));
        }
        row.slice.height = std::max(row.slice.height, label.height);
        if (++row.count == band.columns)
            placeLabelRow(row);
    }

    // A row of labels placed as one band as tall as its tallest label: on
    // the next page when it does not fit below, over pages when it is taller
    // than a page.
    void placeLabelRow(LabelRow &row)
    {
        if (row.count == 0)
            return;
        ReportBandOutput out;
        out.printed = true;
        out.slices.push_back(std::move(row.slice));
        row = LabelRow();
        place(out);
    }

    void printGroups(const ReportBand &outer)
    {
        std::vector<const ReportBand *> groups;
        const ReportBand *cur = &outer;
        while (cur->type == ReportBandType::GroupHeader) {
            groups.push_back(cur);
            cur = cur->details.front().get();
        }
        const ReportBand &data = *cur;
        const size_t k = groups.size();
        const std::vector<int> rows = rowsOf(data);
        std::vector<Variant> previous(k);
        int previousRow = -1;
        BandInfo &di = m_bands[&data];
        auto restoreRow = [&](int row) {
            if (di.source >= 0)
                m_sources[static_cast<size_t>(di.source)].row = row;
        };
        int line = 0;
        const int savedLine = m_line;
        for (int r : rows) {
            if (!enterRow(data, r))
                continue;
            std::vector<Variant> values(k);
            for (size_t g = 0; g < k; ++g)
                values[g] = groupValue(*groups[g]);
            size_t level = k;
            if (previousRow < 0) {
                level = 0;
                if (data.header) {
                    flowBand(*data.header);
                    if (data.header->reprintOnNewPage)
                        m_reprint.push_back(data.header.get());
                }
            } else {
                for (size_t g = 0; g < k; ++g)
                    if (!sameValue(values[g], previous[g])) {
                        level = g;
                        break;
                    }
                if (level < k) {
                    restoreRow(previousRow);
                    closeGroups(groups, level);
                    restoreRow(r);
                }
            }
            for (size_t g = level; g < k; ++g)
                openGroup(*groups[g]);
            if (level < k)
                line = 0;
            previous = values;
            previousRow = r;
            m_line = ++line;
            ++m_lineThrough;
            printRow(data);
        }
        if (previousRow < 0)
            return;
        restoreRow(previousRow);
        closeGroups(groups, 0);
        if (data.header && data.header->reprintOnNewPage)
            m_reprint.pop_back();
        if (data.footer)
            flowBand(*data.footer);
        if (data.header)
            endScope(*data.header);
        m_line = savedLine;
    }

    static bool sameValue(const Variant &a, const Variant &b)
    {
        if (a.isClear() || b.isClear())
            return a.isClear() == b.isClear();
        try {
            return Variant::compare(a, b) == 0 && a.isString() == b.isString();
        } catch (const EVariantError &) {
            return false;
        }
    }

    Variant groupValue(const ReportBand &group)
    {
        try {
            return m_bands[&group].condition->eval(*this);
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            throw EReportError(ReportObjectError(group.name, e.message()));
        }
    }

    void openGroup(const ReportBand &group)
    {
        if (group.keepTogether)
            m_marks.push_back(markHere());
        if (group.startNewPage && !m_fixed && m_y > m_freeTop + kEps)
            newPage(true);
        flowBand(group);
        if (group.reprintOnNewPage)
            m_reprint.push_back(&group);
    }

    // Closes the open groups from the innermost down to `level`.
    void closeGroups(const std::vector<const ReportBand *> &groups, size_t level)
    {
        for (size_t g = groups.size(); g-- > level;) {
            const ReportBand &group = *groups[g];
            if (group.groupFooter)
                flowBand(*group.groupFooter);
            if (group.reprintOnNewPage && !m_reprint.empty() && m_reprint.back() == &group)
                m_reprint.pop_back();
            if (group.keepTogether && !m_marks.empty())
                m_marks.pop_back();
            afterPrinted(group);
            endScope(group);
        }
    }

    void accumulate(const ReportBand &band, bool printed) { m_aggregates.accumulate(band, printed, *this); }
    void afterPrinted(const ReportBand &band) { m_aggregates.bandPrinted(band); }
    void endScope(const ReportBand &band) { m_aggregates.scopeEnded(band); }

    // ------------------------------------------------------------ placing

    // Renders and places a band and its child; false when the band did not print.
    bool flowBand(const ReportBand &band, bool isRow = false)
    {
        if (!isRow && band.startNewPage && !m_fixed && m_y > m_freeTop + kEps)
            newPage(true);
        ReportBandOutput out = renderBand(band);
        if (!out.printed)
            return false;
        place(out);
        afterPrinted(band);
        if (band.child)
            flowBand(*band.child);
        return true;
    }

    // Places a band's slices. A slice that does not fit below moves to the
    // next page when it fits a page whole; otherwise (or when its band may
    // split) it goes in parts, as much on each page as fits, each new page
    // with its headers (and a table's header row).
    void place(ReportBandOutput &out)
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
                double at = ReportSliceBreak(s, room, m_renderer.objects().metricsLookup());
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
                        && ReportSliceBreak(s, room + repeated, m_renderer.objects().metricsLookup()) > kEps;
                    if (room <= kEps || repeatsAtFault)
                        throw EReportError(noRoomError(s, room, top > m_freeTop + kEps ? header : nullptr));
                    // Not even an empty page holds the first part: it is cut by the paper.
                    at = room;
                    force = true;
                }
                ReportSlice part = ReportCutSlice(s, at, m_renderer.objects().metricsLookup(), force);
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
    static void refuseCutByThePaper(const ReportSlice &part, double room)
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
    QString noRoomError(const ReportSlice &s, double room, const ReportSlice *tableHeader)
    {
        const auto fits = [&](double limit) {
            return limit > kEps && ReportSliceBreak(s, limit, m_renderer.objects().metricsLookup()) > kEps;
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
    double nextPageRoom() const
    {
        if (!m_fullWidth && hasColumns() && m_column + 1 < m_page->columns)
            return m_bottom - m_columnTop - columnHeadersHeight();
        return emptyPageRoom();
    }

    // The room an empty page gives a band below its headers and above its
    // footers (as tall as they printed last, at least as designed).
    double emptyPageRoom() const
    {
        double top = m_area.top();
        if (m_page->pageHeader)
            top += std::max(m_page->pageHeader->height, m_pageHeaderHeight);
        return m_area.bottom() - m_pageFooterRoom - m_columnFooterRoom - top - columnHeadersHeight();
    }

    // The column header and the headers repeated under it.
    double columnHeadersHeight() const
    {
        double headers = m_page->columnHeader ? m_page->columnHeader->height : 0;
        for (const ReportBand *b : m_reprint)
            headers += b->height;
        return std::max(headers, m_columnHeadersHeight);
    }

    // A band and the child bands that print after it, rendered; the chain
    // ends at the first band that does not print.
    std::vector<std::pair<const ReportBand *, ReportBandOutput>> renderChain(const ReportBand &band)
    {
        std::vector<std::pair<const ReportBand *, ReportBandOutput>> chain;
        for (const ReportBand *b = &band; b; b = b->child.get()) {
            ReportBandOutput out = renderBand(*b);
            if (!out.printed)
                break;
            chain.emplace_back(b, std::move(out));
        }
        return chain;
    }

    // The room a footer keeps at the bottom: its height with its child
    // bands as they would print now, and never less than it is designed.
    double footerRoom(const ReportBand &footer)
    {
        if (!m_bands[&footer].canGrow)
            return footer.height;
        const bool wasFixed = m_fixed, wasFull = m_fullWidth;
        m_fixed = true;
        m_fullWidth = m_fullWidth || footer.type == ReportBandType::PageFooter;
        const auto restore = qScopeGuard([&] {
            m_fixed = wasFixed;
            m_fullWidth = wasFull;
        });
        double height = 0;
        for (const auto &part : renderChain(footer))
            height += part.second.height();
        return std::max(height, footer.height);
    }

    // A kept-together part started lower on this page (the next page break moves it).
    bool keptPartBelowTop() const
    {
        for (const Mark &m : m_marks)
            if (m.page == pageIndex() && m.column == m_column && m.y > m_freeTop + kEps)
                return true;
        return false;
    }

    // A slice of the flow placed (`inParts`: its band goes over pages in
    // parts); where it starts is remembered while footers may grow
    // (footerCrowding).
    void placeFlowing(ReportSlice &s, bool inParts = false)
    {
        if (m_footersGrow && !m_fixed && !m_capture)
            m_starts.push_back({markHere(), s.items.size(), s.height, s.splits, inParts});
        placeSlice(s);
    }

    // Counts items about to be placed on the page (or on a label, which
    // stands on one page), which holds `onPage` already, and the memory
    // they take.
    void countItems(const std::vector<PreparedItem> &added, size_t onPage, bool label = false)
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

    void placeSlice(ReportSlice &s)
    {
        s.finishTexts();
        if (m_capture) {
            countItems(s.items, m_capture->items.size(), true);
            // A label being put together: below what it holds so far, each
            // item still cut where a page ends as its band allows.
            for (size_t i = 0; i < s.items.size(); ++i) {
                translateItem(s.items[i], 0, m_capture->height);
                m_capture->add(std::move(s.items[i]), s.splitOf(i));
            }
            m_capture->height += s.height;
            return;
        }
        auto &items = currentPage().items;
        countItems(s.items, items.size());
        const double x = m_fullWidth ? m_area.left() : m_colLeft;
        for (PreparedItem &item : s.items) {
            translateItem(item, x, m_y);
            items.push_back(std::move(item));
        }
        m_y += s.height;
    }

    // ------------------------------------------------------------ rendering

    // The band as it prints now. Texts a hook changed compile as the band's own.
    ReportBandOutput renderBand(const ReportBand &band)
    {
        const BandInfo &bi = m_bands[&band];
        m_compileContainer = &band;
        m_compileRoot = bi.root ? bi.root : &band;
        m_compileDefaultData = bi.defaultData;
        return m_renderer.render(band);
    }

    // ------------------------------------------------------------ state

    const ReportTemplate &m_tpl;
    const ReportHooks &m_hooks;
    const ReportDataSources &m_dataSources;
    ReportVariables m_variables;
    std::vector<Source> m_sources;
    std::vector<FieldSlot> m_fields;
    ReportAggregates m_aggregates;
    std::unordered_map<const ReportBand *, BandInfo> m_bands;
    ReportBandRenderer m_renderer;
    const ReportBand *m_compileContainer = nullptr;
    const ReportBand *m_compileRoot = nullptr;
    const ReportBand *m_compileDefaultData = nullptr;
    bool m_needsTotalPages = false;
    int m_totalPages = 0;
    TDateTime m_date = 0, m_time = 0, m_now = 0;

    PreparedReport *m_out = nullptr;
    const ReportPage *m_page = nullptr;
    QRectF m_area;
    int m_pageNo = 0;
    double m_y = 0, m_bottom = 0, m_freeTop = 0;
    // What the page's footers keep at its bottom, and how tall its headers printed.
    double m_pageFooterRoom = 0, m_columnFooterRoom = 0;
    double m_pageHeaderHeight = 0, m_columnHeadersHeight = 0;
    // The headers repeated at the top of this column, each as tall as it printed, and all together.
    std::vector<std::pair<const ReportBand *, double>> m_repeated;
    double m_repeatedHeight = 0;
    bool m_fixed = false;
    // Page columns: the column being filled, its left edge, the columns' top;
    // bands across the whole page (title, page header and footer).
    int m_column = 0;
    double m_colLeft = 0, m_columnTop = 0;
    bool m_fullWidth = false;
    ReportSlice *m_capture = nullptr; // a label being put together instead of the page
    double m_labelWidth = 0;          // the width of that label
    int m_line = 0, m_lineThrough = 0;
    // What this pass walked and the memory of what it placed, against the limits of a whole preparation.
    long long m_rowsWalked = 0, m_itemBytes = 0;
    PreparedItemBytes m_itemBytesOf;
    std::vector<Mark> m_marks;
    // Where the slices of the flow in this column started, while footers may grow.
    std::vector<FlowStart> m_starts;
    bool m_footersGrow = false;
    std::vector<const ReportBand *> m_reprint;
};

} // namespace

void PrepareReport(const ReportTemplate &tpl, const ReportDataSources &sources, const ReportVariables &variables,
                   const ReportHooks &hooks, PreparedReport &out)
{
    Preparer preparer(tpl, sources, variables, hooks);
    preparer.run(out);
}
