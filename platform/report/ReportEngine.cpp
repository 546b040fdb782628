/*
 * Turns a report template and its open data sets into prepared pages. PrepareReport() builds one
 * Preparer, which first compiles the bands, resolving field names to handles and collecting
 * per-band facts in a map, and then walks the bands once or twice. During a walk the current row
 * of each source is shared state: field reads, group conditions, filters and relation keys take
 * their values from it, so code that moves a row for a side job has to put it back. Bands go
 * through renderBand() to become slices and through place() to land on a page. Aggregates are told
 * separately about rows walked, bands printed and scopes ended, and the order of those calls
 * matters.
 */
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
#include "ReportPageFlow.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>
#include <unordered_map>

// Names are unique without regard to case: adding "Orders" after "ORDERS" replaces the data set
// and the aliases but keeps the first spelling and position. m_sources and m_aliases are parallel,
// so both change together.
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

// An alias entry reads "field=alias". For "CUST_NO=Customer" the sign is at 7, so asking for
// "customer" compares against the text from 8 on and returns the first 7 characters, "CUST_NO". A
// name that matches no alias comes back unchanged and is taken as a field name.
QString ReportDataSources::fieldName(const QString &dataSet, const QString &nameOrAlias) const
{
    for (size_t i = 0; i < m_sources.size(); ++i) {
        if (m_sources[i].first.compare(dataSet, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString &alias : m_aliases[i]) {
            const qsizetype eq = alias.indexOf(QLatin1Char('='));
            // Skips entries without a sign (-1) and entries with nothing before it (0), which
            // would give an empty field name.
            if (eq > 0 && QStringView(alias).mid(eq + 1).compare(nameOrAlias, Qt::CaseInsensitive) == 0)
                return alias.left(eq);
        }
    }
    return nameOrAlias;
}

// Null means either that the name is not registered or that it was registered with a null data
// set.
DataSet *ReportDataSources::find(const QString &name) const
{
    for (const auto &s : m_sources)
        if (s.first.compare(name, Qt::CaseInsensitive) == 0)
            return s.second;
    return nullptr;
}

namespace {

struct Source {
    QString name;
    DataSet *dataSet = nullptr;
    int row = 0;
};

// What a field handle stands for: a handle is an index into m_fields. The source is an index into
// m_sources, and the field is a plain pointer that has to stay valid for the whole preparation.
struct FieldSlot {
    int source;
    Field *field;
};

// What compiling learned about a band. It is kept for both passes, including the relation index,
// which rowsOf() fills on first use.
struct BandInfo {
    const ReportBand *defaultData = nullptr; // the data band aggregates of this band walk by default
    const ReportBand *root = nullptr;        // the band a child band hangs under (itself for others)
    // Index into m_sources; -1 for a band without a data set, which prints its rowCount rows
    // instead.
    int source = -1;
    std::shared_ptr<const ReportExpr> filter, condition;
    const ReportBand *master = nullptr;
    // Field handles, paired by position: the first master field is matched with the first detail
    // field, and so on.
    std::vector<int> masterFields, detailFields;
    bool indexed = false;
    // From relationKey() of the detail fields to the row numbers that have it, in data set order.
    QHash<QString, std::vector<int>> index;
    bool canGrow = false; // holds objects that may print taller than designed, or a child band
};

// The labels of one row of a label band, put together before the row is placed.
struct LabelRow {
    ReportSlice slice;
    int count = 0; // positions filled
    const ReportBand *band = nullptr;
};

void translateItem(PreparedItem &item, double dx, double dy) { item.rect.translate(dx, dy); }

// Serves the renderer as its host, answering for names, values and widths, and inherits the page
// flow privately, so the flow's placing calls stay an inner matter of this class.
class Preparer : public ReportRenderHost, private ReportPageFlow {
public:
    Preparer(const ReportTemplate &tpl, const ReportDataSources &sources, const ReportVariables &variables,
             const ReportHooks &hooks)
        : m_tpl(tpl), m_hooks(hooks), m_dataSources(sources), m_renderer(*this, hooks)
    {
        // The caller's variables are merged into a copy, so the template itself stays unchanged
        // and can be prepared again with others.
        m_variables = tpl.variables;
        m_variables.merge(variables);
        for (const auto &s : sources.all())
            m_sources.push_back({s.first, s.second, 0});
        // Read once here rather than when printed, so both passes and all pages show the same date
        // and time.
        m_date = Date();
        m_time = Time();
        m_now = Now();
    }

    // Compiling comes first because it finds out whether a collecting pass is needed: an
    // expression uses the total page count, or an aggregate is deferred. The pages are built in a
    // local report and appended at the end, so an exception in a pass leaves the caller's report
    // as it was.
    void run(PreparedReport &out)
    {
        compileTemplate();
        if (m_needsTotalPages || m_aggregates.anyDeferred()) {
            PreparedReport scratch;
            pass(scratch, true);
            // Counts the pages of this report alone, not those already in `out`. During the
            // collecting pass the total still reads 0.
            m_totalPages = scratch.pageCount();
        }
        PreparedReport result;
        pass(result, false);
        // A title already there stays, so when several reports are appended to one output the
        // first non-empty name wins.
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
        // A field used in many places gets one handle, so asking again returns the number given
        // the first time.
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

    // Without a band name the aggregate walks the default data band of the band being compiled.
    // The container and root passed on are those set by the latest compileBand(),
    // compileSequenceBand() or renderBand(), so they have to be right before an expression
    // compiles.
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

    // Called as expressions compile; run() reads the flag after compileTemplate() to decide on the
    // collecting pass.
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
    int page() const override { return pageNumber(); }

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
        // A source starts at row 0 even when it has no records, so with a count of 0 the test 0 >=
        // 0 gives an empty text instead of reading a row that is not there.
        if (s.row < 0 || s.row >= s.dataSet->RecordCount())
            return QString();
        return s.dataSet->RowDisplayText(s.row, f.field);
    }

    Variant systemValue(ReportSystemValue value) override
    {
        switch (value) {
        case ReportSystemValue::Page: return Variant(pageNumber());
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
    double flowWidth() const override { return bandWidth(); }

    double pictureRoom() const override { return pictureHeightLimit(); }
    const ReportPage *designPage() const override { return designPageNow(); }

private:
    // ------------------------------------------------------------ compiling

    void compileTemplate()
    {
        m_tpl.checkSupported();
        for (const auto &page : m_tpl.pages) {
            // Bands outside the data sequence have no row of their own, so their aggregates
            // without a band name walk the page's first data band.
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
            // compileBand() goes on into child bands and leaves the compile scope on the last of
            // them. It is set back to the group here, or an aggregate in the condition would be
            // registered under a child.
            m_compileContainer = &b;
            m_compileRoot = &b;
            m_compileDefaultData = data;
            m_bands[&b].condition = compileExpression(b.name, b.condition);
            if (b.groupFooter)
                compileBand(*b.groupFooter, data);
            // A group header has no rows of its own, so the bands inside keep the master of the
            // whole sequence and a data band in a group can still be linked to the band above.
            for (const auto &inner : b.details)
                compileSequenceBand(*inner, master);
            return;
        }
        // The source has to be stored before the details are compiled, because a linked detail
        // reads its master's source from this map.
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
        // Links the band to its master by field lists separated by semicolons. "ID;YEAR" against
        // "ID" gives 2 and 1 names and is refused, since the names are paired by position. Both
        // bands need a data set, as bands that just count rows have no fields to compare.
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

    // Child bands are compiled recursively with the same default data and the root of the band
    // they hang under, so a chain of children counts as one band for its aggregates. The scope is
    // set before the renderer compiles the band's objects, which may register aggregates.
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
            // An abort passes through as it is; other failures are reported again with the name of
            // the owning object, so the user can find the expression.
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
        beginPass(out);
        // Both passes have to start from the same state, or the second would not lay out the pages
        // the first one counted: line numbers, walked rows, source positions and aggregates all
        // start over.
        m_line = m_lineThrough = 0;
        m_rowsWalked = 0;
        for (Source &s : m_sources)
            s.row = 0;
        m_aggregates.startPass(collecting);
        for (const auto &page : m_tpl.pages)
            printDesignPage(*page);
    }

    void printDesignPage(const ReportPage &page)
    {
        beginDesignPage(page, page.pageFooter && m_bands[page.pageFooter.get()].canGrow,
                        page.columnFooter && m_bands[page.columnFooter.get()].canGrow);
        printSequence(page.bands);
        if (page.reportSummary)
            flowBand(*page.reportSummary);
        endDesignPage();
        // The title's scope ends last, after the data, the summary and the closing of the design
        // page, although the title stands at the start.
        if (page.reportTitle)
            endScope(*page.reportTitle);
    }

    void printBand(const ReportBand &band) override { flowBand(band); }
    void endBandScope(const ReportBand &band) override { endScope(band); }

    void printPageFooter(const ReportBand &footer) override
    {
        // The whole chain is rendered before anything is placed, because the starting position
        // depends on the total height: a footer of 10 with a child of 5 needs placeAtFoot(15).
        // place() is used directly, as flowBand() would render the bands again.
        std::vector<std::pair<const ReportBand *, ReportBandOutput>> chain = renderChain(footer);
        double height = 0;
        for (const auto &part : chain)
            height += part.second.height();
        placeAtFoot(height);
        for (auto &[band, out] : chain) {
            place(out, *band);
            afterPrinted(*band);
        }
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

    // The rows a band walks now, before its filter. Without a data set these are the numbers from
    // 0 to rowCount - 1, and none for a negative count; without a master all records; otherwise
    // the records whose detail fields match the master's current row.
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
        // Built once, so each further master row costs a lookup instead of a walk through the
        // detail data set. fieldValue() reads at the source's current row, so the row is moved
        // along for the keys and put back afterwards.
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
        // A master row without matching details gives the still empty list.
        return it == bi.index.cend() ? rows : it.value();
    }

    // Joins the values as text, each closed by a separator character, so that "1" with "23" and
    // "12" with "3" give different keys. Null or not, values match when their texts do.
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
        // Counts each row tried, before the filter, so refused rows use up the limit as well. All
        // data bands of a pass share the one counter.
        if (++m_rowsWalked > ReportMaxRowsWalked)
            throw EReportError(QStringLiteral("Sestava by prošla víc než 10 000 000 řádků dat (všech datových pásů dohromady)"));
        BandInfo &bi = m_bands[&band];
        if (bi.source >= 0) {
            Source &src = m_sources[static_cast<size_t>(bi.source)];
            // The row is set and the hook told before the filter runs, because the filter reads
            // its fields from this row. The hook therefore also hears of rows that are then
            // refused.
            src.row = row;
            if (m_hooks.rowEntered)
                m_hooks.rowEntered(*src.dataSet, row);
        }
        if (!bi.filter)
            return true;
        try {
            const Variant v = bi.filter->eval(*this);
            // A filter that gives null refuses the row.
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
            // The header waits for the first row the filter accepts, so a band with no such row
            // prints neither header nor footer.
            if (first) {
                first = false;
                if (band.header) {
                    const DataHeaderPlace place(*this);
                    flowBand(*band.header);
                    if (band.header->reprintOnNewPage)
                        repeatAtColumnTops(*band.header);
                }
                if (band.columns > 0)
                    for (int i = 0; i < band.skipLabels; ++i) {
                        // Skipped positions are filled with empty labels of the designed height.
                        // With 3 columns and 4 to skip, the third fills and places the first row,
                        // the fourth takes position 0 of the next one, and the first real label
                        // lands at position 1.
                        ReportSlice empty;
                        empty.height = band.height;
                        addLabel(band, std::move(empty), labels);
                    }
            }
            // The local counter is the true one, since nested bands set m_line for their own rows.
            // Rows count once the filter accepts them, even if the band then does not print.
            m_line = ++line;
            ++m_lineThrough;
            if (band.columns > 0)
                printLabel(band, labels);
            else
                printRow(band);
        }
        // Places the last row if it is only partly filled; a row that became full has already been
        // placed and emptied.
        placeLabelRow(labels);
        if (first)
            return;
        // Repeating stops before the footer flows, unlike for groups in closeGroups(), where the
        // footer still goes under the repeated header.
        if (band.header && band.header->reprintOnNewPage)
            stopRepeating(*band.header);
        if (band.footer)
            flowBand(*band.footer);
        if (band.header)
            endScope(*band.header);
        m_line = savedLine;
    }

    void printRow(const ReportBand &band)
    {
        // The kept part is opened before the row and closed after its details, so the row and all
        // that prints under it are kept as one. Each opening needs its closing.
        if (band.keepTogether)
            openKeptPart(band);
        if (band.startNewPage)
            breakBeforeBand(true);
        // Passing true tells flowBand() that the page break for startNewPage was already made
        // here; otherwise there would be a second one.
        const bool printed = flowBand(band, true);
        // Aggregates hear of the row even when the band did not print, with the flag saying so,
        // and before its details print. The details are skipped for such a row.
        accumulate(band, printed);
        if (printed) {
            const int savedLine = m_line;
            printSequence(band.details);
            m_line = savedLine;
        }
        if (band.keepTogether)
            closeKeptPart();
    }

    // Label columns: rows across, then down. One label is one block: the
    // band with its child bands and the detail bands of its row.
    void printLabel(const ReportBand &band, LabelRow &row)
    {
        ReportSlice label;
        bool printed = false;
        {
            // While this object lives, what is placed goes into `label` instead of the page, at
            // the label's width. The inner block ends the capture before addLabel() may place a
            // full row on the real page.
            const LabelCapture capture(*this, label, labelWidth(band));
            printed = flowBand(band, true);
            accumulate(band, printed);
            if (printed) {
                const int savedLine = m_line;
                printSequence(band.details);
                m_line = savedLine;
            }
        }
        // A label that did not print takes no position, so the next one moves into its place.
        if (printed)
            addLabel(band, std::move(label), row);
    }

    double labelWidth(const ReportBand &band) const
    {
        // A given width wins; otherwise the columns share what the gaps leave. A printable width
        // of 190 with 3 columns and gaps of 5 gives (190 - 10) / 3 = 60. The column count has to
        // be above zero.
        return band.columnWidth > 0 ? band.columnWidth
                                    : (printableArea().width() - band.columnGap * (band.columns - 1)) / band.columns;
    }

    // Puts one label (an empty one for a skipped position) at the next
    // position of the row; a full row goes onto the page.
    void addLabel(const ReportBand &band, ReportSlice label, LabelRow &row)
    {
        // The offset follows from the positions already filled: with labels 60 wide and gaps of 5,
        // the third label (count 2) starts at 130.
        const double x = row.count * (labelWidth(band) + band.columnGap);
        for (size_t i = 0; i < label.items.size(); ++i) {
            translateItem(label.items[i], x, 0);
            row.slice.add(std::move(label.items[i]), label.splitOf(i));
        }
        row.slice.height = std::max(row.slice.height, label.height);
        row.band = &band;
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
        // The band is taken out before the row is reset, since the reset clears the pointer. The
        // reset leaves an empty row ready for the next label.
        const ReportBand &band = *row.band;
        row = LabelRow();
        // Uses place() alone, without afterPrinted(), because flowBand() already reported each
        // label's band when it was captured.
        place(out, band);
    }

    // Walks the rows of the data band at the bottom of a chain of nested group headers, comparing
    // each row's group values with those of the row before. Groups form only from neighbouring
    // rows, so data not sorted by the conditions opens the same group several times.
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
            // The outermost group to open anew; k means none. From country and city, going from
            // (CZ, Brno) to (CZ, Praha) gives 1 and reopens the city alone, while (CZ, Brno) to
            // (SK, Brno) gives 0 and reopens both, though the city reads the same.
            size_t level = k;
            if (previousRow < 0) {
                level = 0;
                if (data.header) {
                    const DataHeaderPlace place(*this);
                    flowBand(*data.header);
                    if (data.header->reprintOnNewPage)
                        repeatAtColumnTops(*data.header);
                }
            } else {
                for (size_t g = 0; g < k; ++g)
                    if (!sameValue(values[g], previous[g])) {
                        level = g;
                        break;
                    }
                if (level < k) {
                    // The footers belong to the group that ends, so they have to read its last
                    // row; the source then returns to the new row for the headers that open.
                    restoreRow(previousRow);
                    closeGroups(groups, level);
                    restoreRow(r);
                }
            }
            for (size_t g = level; g < k; ++g)
                openGroup(*groups[g]);
            // Line numbers start again at 1 whenever a group opens, at whichever level.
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
        // Rows refused by the filter may have moved the source past the last printed one. If rows
        // 8 and 9 of 0 to 9 were refused, the closing footers read row 7.
        restoreRow(previousRow);
        closeGroups(groups, 0);
        if (data.header && data.header->reprintOnNewPage)
            stopRepeating(*data.header);
        if (data.footer)
            flowBand(*data.footer);
        if (data.header)
            endScope(*data.header);
        m_line = savedLine;
    }

    // Two nulls belong to one group, a null and a value do not. The check for strings keeps the
    // number 1 and the text "1" apart even if they compare equal, and values that cannot be
    // compared count as different, which starts a new group.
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
            openKeptPart(group);
        if (group.startNewPage)
            breakBeforeBand(true);
        flowBand(group);
        // Marks the end of the group's header within the kept part, after the header and its child
        // bands have flowed.
        if (group.keepTogether)
            keptHeadPrinted();
        if (group.reprintOnNewPage)
            repeatAtColumnTops(group);
    }

    // Closes the open groups from the innermost down to `level`.
    void closeGroups(const std::vector<const ReportBand *> &groups, size_t level)
    {
        // The decrement sits in the test so the unsigned counter can stop at level 0 without
        // wrapping: 3 groups and level 1 visit 2, then 1.
        for (size_t g = groups.size(); g-- > level;) {
            const ReportBand &group = *groups[g];
            if (group.groupFooter)
                flowBand(*group.groupFooter);
            // The group header stops repeating after the footer has flowed, and the kept part
            // closes after it too, so the footer still belongs to the group on the page.
            if (group.reprintOnNewPage)
                stopRepeating(group);
            if (group.keepTogether)
                closeKeptPart();
            // Reported here for the group as a whole, after its footer, in addition to the report
            // flowBand() made if the header printed. The scope ends after that.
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
        if (!isRow && band.startNewPage)
            breakBeforeBand(true);
        ReportBandOutput out = renderBand(band);
        // A band that does not print takes its child bands with it and is not reported to the
        // aggregates.
        if (!out.printed)
            return false;
        place(out, band);
        afterPrinted(band);
        // The child's result is ignored: the return value speaks for the band itself, which has
        // printed by now.
        if (band.child)
            flowBand(*band.child);
        return true;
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
    double footerRoom(const ReportBand &footer) override
    {
        // A footer that cannot grow needs no rendering to know its height. For others the chain is
        // rendered just to be measured and then dropped: designed 20, printing 20 with a child of
        // 12 gives 32, while a chain of 14 still keeps 20.
        if (!m_bands[&footer].canGrow)
            return footer.height;
        const FixedPlace fixed(*this, footer.type == ReportBandType::PageFooter);
        double height = 0;
        for (const auto &part : renderChain(footer))
            height += part.second.height();
        return std::max(height, footer.height);
    }


    // ------------------------------------------------------------ rendering

    // The band as it prints now. Texts a hook changed compile as the band's own.
    ReportBandOutput renderBand(const ReportBand &band)
    {
        const BandInfo &bi = m_bands[&band];
        // Rendering can compile expressions too, so the scope compiling had for this band is set
        // again first.
        m_compileContainer = &band;
        m_compileRoot = bi.root ? bi.root : &band;
        m_compileDefaultData = bi.defaultData;
        return m_renderer.render(band);
    }

    const ReportMetricsLookup &metrics() override { return m_renderer.objects().metricsLookup(); }

    // The positions of all sources in the order of m_sources; goToDataRows() takes them back in
    // that same order.
    std::vector<int> dataRows() const override
    {
        std::vector<int> rows;
        rows.reserve(m_sources.size());
        for (const Source &s : m_sources)
            rows.push_back(s.row);
        return rows;
    }

    // The sources stand on those rows again; a caller whose tables follow
    // a source's cursor sees it move there.
    void goToDataRows(const std::vector<int> &rows) override
    {
        for (size_t i = 0; i < m_sources.size() && i < rows.size(); ++i) {
            Source &src = m_sources[i];
            // A source already on its row is left alone, so the hook hears just of real moves.
            if (src.row == rows[i])
                continue;
            src.row = rows[i];
            if (m_hooks.rowEntered && src.dataSet)
                m_hooks.rowEntered(*src.dataSet, src.row);
        }
    }

    // ------------------------------------------------------------ state

    const ReportTemplate &m_tpl;
    // The template, hooks and sources are held by reference and have to outlive this object;
    // PrepareReport() ensures that by keeping it local to the call.
    const ReportHooks &m_hooks;
    const ReportDataSources &m_dataSources;
    ReportVariables m_variables;
    // Filled in the constructor and not reordered after, because bands and field slots refer to
    // sources by index.
    std::vector<Source> m_sources;
    std::vector<FieldSlot> m_fields;
    ReportAggregates m_aggregates;
    // References into this map are held while other bands are added or looked up, for example
    // across the recursion in compileBand(). That works because an unordered_map keeps its
    // elements in place when it grows.
    std::unordered_map<const ReportBand *, BandInfo> m_bands;
    ReportBandRenderer m_renderer;
    // The scope of the expression being compiled, read by registerAggregate(): the band it stands
    // in, the band that one hangs under, and the data band walked by default.
    const ReportBand *m_compileContainer = nullptr;
    const ReportBand *m_compileRoot = nullptr;
    const ReportBand *m_compileDefaultData = nullptr;
    bool m_needsTotalPages = false;
    int m_totalPages = 0;
    TDateTime m_date = 0, m_time = 0, m_now = 0;

    // m_line is saved and restored around nested sequences, so a master row has its own number
    // back after its details; m_lineThrough runs on through the whole pass, across all bands.
    int m_line = 0, m_lineThrough = 0;
    // What this pass walked, against the limit of a whole preparation.
    long long m_rowsWalked = 0;
};

} // namespace

// The output may already hold pages of other reports; the new ones go after them.
void PrepareReport(const ReportTemplate &tpl, const ReportDataSources &sources, const ReportVariables &variables,
                   const ReportHooks &hooks, PreparedReport &out)
{
    Preparer preparer(tpl, sources, variables, hooks);
    preparer.run(out);
}
