#include "ReportEngine.h"

#include "ReportBandSlice.h"
#include "DataSet.h"
#include "DateTime.h"
#include "Field.h"
#include "FieldTypes.h"
#include "ReportError.h"
#include "ReportExpression.h"
#include "ReportRichTextProgram.h"
#include "ReportTextLayout.h"

#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <limits>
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

struct Aggregate {
    ReportAggregateKind kind;
    std::shared_ptr<const ReportExpr> argument;
    const ReportBand *data;
    int flags;
    Variant value;
    int64_t count = 0;
    // Shown before the rows it sums (in a title or a header): it shows the
    // value its scope ends with, taken from a first pass.
    bool deferred = false;
    std::vector<Variant> finals; // the value at each end of the scope, first pass
    size_t ended = 0;            // ends of the scope so far in this pass
    void reset()
    {
        value = Variant();
        count = 0;
    }
};

struct CompiledText {
    QString text;
    bool expressions;
    ReportTextProgram program;
};

struct ObjectInfo {
    std::vector<CompiledText> programs; // the template's text first
    ReportRichTextProgram rich;         // rich text: the template's RTF
    std::shared_ptr<const ReportItemStyle> style;
    int fieldHandle = -1; // picture and rich text read from a field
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
    std::vector<int> aggregates; // accumulated for each row of this data band
    std::vector<int> resets;     // reset after this band prints
    std::vector<int> scoped;     // deferred aggregates whose scope this band's end closes
    bool canGrow = false;        // holds objects that may print taller than designed, or a child band
};

using Slice = ReportSlice;

struct BandOutput {
    bool printed = false;
    bool allowSplit = false; // may break across pages even where it would fit a page whole
    std::vector<Slice> slices;
    std::vector<Slice> repeats; // a table's header rows (one per column group), repeated on the next pages
    double height() const
    {
        double h = 0;
        for (const Slice &s : slices)
            h += s.height;
        return h;
    }
};

struct Mark {
    size_t page;
    size_t item;
    double y;
    int column;
};

QString objectError(const QString &name, const QString &message)
{
    return QStringLiteral("Chyba v objektu \"%1\": %2").arg(name, message);
}

bool isZero(const Variant &v)
{
    if (!v.isNumeric())
        return false;
    if (v.type() == varCurrency)
        return v.toCurrency() == Currency();
    return v.toDouble() == 0;
}

QString fontKey(const ReportFont &f)
{
    return QStringLiteral("%1|%2|%3%4%5%6")
        .arg(f.family)
        .arg(f.size)
        .arg(f.bold)
        .arg(f.italic)
        .arg(f.underline)
        .arg(f.strikeOut);
}

ReportItemStyle styleOf(const ReportMemo &m)
{
    ReportItemStyle s;
    s.font = m.font;
    s.hAlign = m.hAlign;
    s.vAlign = m.vAlign;
    s.wordWrap = m.wordWrap;
    s.paddingX = m.paddingX;
    s.paddingY = m.paddingY;
    s.lineSpacing = m.lineSpacing;
    s.displayFormat = m.displayFormat;
    s.frame = m.frame;
    s.fill = m.fill;
    return s;
}

ReportItemStyle styleOf(const ReportTableCellStyle &c, const ReportTable &t)
{
    ReportItemStyle s;
    s.font = c.font;
    s.hAlign = c.hAlign;
    s.vAlign = c.vAlign;
    s.frame = c.frame;
    s.fill = c.fill;
    s.wordWrap = t.wordWrap;
    s.paddingX = t.paddingX;
    s.paddingY = t.paddingY;
    s.lineSpacing = t.lineSpacing;
    return s;
}

ReportItemStyle graphicStyle(const ReportObject &obj)
{
    ReportItemStyle s;
    if (obj.kind() == ReportComponentKind::Line) {
        s.pen = static_cast<const ReportLine &>(obj).pen;
    } else if (obj.kind() == ReportComponentKind::Shape) {
        const auto &shape = static_cast<const ReportShape &>(obj);
        s.pen = shape.pen;
        s.fill = shape.fill;
        s.shape = shape.shape;
        s.cornerRadius = shape.cornerRadius;
    }
    return s;
}

// The scalar properties of a band, for the hook to change.
ReportBand bandProperties(const ReportBand &b)
{
    ReportBand p(b.type);
    p.name = b.name;
    p.visible = b.visible;
    static_cast<ReportBandSettings &>(p) = b;
    return p;
}

void translateItem(PreparedItem &item, double dx, double dy) { item.rect.translate(dx, dy); }

class Preparer : public ReportExprScope, public ReportExprContext, public ReportPrintState {
public:
    Preparer(const ReportTemplate &tpl, const ReportDataSources &sources, const ReportVariables &variables,
             const ReportHooks &hooks)
        : m_tpl(tpl), m_hooks(hooks), m_dataSources(sources)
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
        if (m_needsTotalPages || hasDeferredAggregates()) {
            PreparedReport scratch;
            m_collecting = true;
            pass(scratch);
            m_collecting = false;
            m_totalPages = scratch.pageCount();
        }
        PreparedReport result;
        pass(result);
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
        m_aggregates.push_back({kind, std::move(argument), data, flags, Variant(), 0});
        const int slot = static_cast<int>(m_aggregates.size()) - 1;
        m_bands[data].aggregates.push_back(slot);
        if (deferAggregate(slot))
            return slot;
        if (m_compileContainer && m_compileContainer != data)
            m_bands[m_compileContainer].resets.push_back(slot);
        return slot;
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

    Variant aggregateValue(int slot) override
    {
        const Aggregate &a = m_aggregates[static_cast<size_t>(slot)];
        if (a.deferred && !m_collecting && a.ended < a.finals.size())
            return a.finals[a.ended];
        return runningValue(a);
    }

private:
    // ------------------------------------------------------------ compiling

    void compileTemplate()
    {
        m_tpl.checkSupported();
        for (const auto &page : m_tpl.pages) {
            const ReportBand *firstData = nullptr;
            for (const auto &b : page->bands)
                if (!firstData)
                    firstData = innermostData(*b);
            for (const ReportBand *b : {page->reportTitle.get(), page->reportSummary.get(), page->pageHeader.get(),
                                        page->pageFooter.get(), page->columnHeader.get(), page->columnFooter.get()})
                if (b)
                    compileBand(*b, firstData);
            for (const auto &b : page->bands)
                compileSequenceBand(*b, nullptr);
        }
    }

    static const ReportBand *innermostData(const ReportBand &b)
    {
        const ReportBand *cur = &b;
        while (cur && cur->type == ReportBandType::GroupHeader)
            cur = cur->details.empty() ? nullptr : cur->details.front().get();
        return cur;
    }

    // A data band or a group header in a sequence; `master` is the data band the sequence belongs to.
    void compileSequenceBand(const ReportBand &b, const ReportBand *master)
    {
        if (b.type == ReportBandType::GroupHeader) {
            const ReportBand *data = innermostData(b);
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
                throw EReportError(objectError(b.name, QStringLiteral("Neznámá datová sada \"%1\"").arg(b.dataSet)));
            if (!m_sources[static_cast<size_t>(info.source)].dataSet->Active())
                throw EReportError(
                    objectError(b.name, QStringLiteral("Datová sada \"%1\" není otevřená").arg(b.dataSet)));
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
                throw EReportError(objectError(b.name, QStringLiteral("Vazba na nadřízený pás vyžaduje datové sady")));
            bi.master = master;
            const QString masterSet = m_sources[static_cast<size_t>(m_bands[master].source)].name;
            const QStringList mf = b.masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            const QStringList df = b.detailFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (mf.size() != df.size())
                throw EReportError(objectError(b.name, QStringLiteral("Počty polí vazby se liší")));
            try {
                for (const QString &f : mf)
                    bi.masterFields.push_back(resolveField(masterSet, f.trimmed()));
                for (const QString &f : df)
                    bi.detailFields.push_back(resolveField(b.dataSet, f.trimmed()));
            } catch (const EReportError &e) {
                throw EReportError(objectError(b.name, e.message()));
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
        for (const auto &obj : b.objects) {
            compileObject(*obj);
            bi.canGrow = bi.canGrow || mayGrow(*obj);
        }
        bi.canGrow = bi.canGrow || b.child;
        if (b.child)
            compileBand(*b.child, defaultData, bi.root);
    }

    static bool mayGrow(const ReportObject &obj)
    {
        switch (obj.kind()) {
        case ReportComponentKind::Table: return true;
        case ReportComponentKind::Picture: return static_cast<const ReportPicture &>(obj).autoSize;
        case ReportComponentKind::Memo: return obj.stretch != ReportStretch::None;
        default: return obj.stretch == ReportStretch::Grow || obj.stretch == ReportStretch::Actual;
        }
    }

    std::shared_ptr<const ReportExpr> compileExpression(const QString &owner, const QString &source)
    {
        try {
            return CompileReportExpression(source, *this);
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            throw EReportError(objectError(owner, e.message()));
        }
    }

    void compileObject(const ReportObject &obj)
    {
        ObjectInfo &info = m_objects[&obj];
        try {
            if (obj.kind() == ReportComponentKind::Memo) {
                const auto &m = static_cast<const ReportMemo &>(obj);
                info.style = std::make_shared<ReportItemStyle>(styleOf(m));
                program(info, m);
            } else if (obj.kind() == ReportComponentKind::Line || obj.kind() == ReportComponentKind::Shape) {
                info.style = std::make_shared<ReportItemStyle>(graphicStyle(obj));
            } else if (obj.kind() == ReportComponentKind::Picture) {
                const auto &p = static_cast<const ReportPicture &>(obj);
                if (!p.dataField.isEmpty())
                    info.fieldHandle = resolveField(p.dataSet, p.dataField);
            } else if (obj.kind() == ReportComponentKind::RichText) {
                const auto &r = static_cast<const ReportRichText &>(obj);
                if (!r.dataField.isEmpty())
                    info.fieldHandle = resolveField(r.dataSet, r.dataField);
                else if (r.allowExpressions)
                    info.rich = ReportRichTextProgram::compile(r.rtf, *this);
                auto s = std::make_shared<ReportItemStyle>();
                s->frame = r.frame;
                s->fill = r.fill;
                info.style = s;
            }
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            throw EReportError(objectError(obj.name, e.message()));
        }
    }

    static QString effectiveText(const ReportMemo &m)
    {
        if (!m.dataField.isEmpty() && m.text.isEmpty())
            return QStringLiteral("[%1.\"%2\"]").arg(m.dataSet, m.dataField);
        return m.text;
    }

    const ReportTextProgram &program(ObjectInfo &info, const ReportMemo &m)
    {
        const QString text = effectiveText(m);
        for (const CompiledText &c : info.programs)
            if (c.expressions == m.allowExpressions && c.text == text)
                return c.program;
        info.programs.push_back({text, m.allowExpressions, ReportTextProgram::compile(text, *this, m.allowExpressions)});
        return info.programs.back().program;
    }

    // ------------------------------------------------------------ passes

    void pass(PreparedReport &out)
    {
        m_out = &out;
        m_pageNo = 0;
        m_line = m_lineThrough = 0;
        for (Source &s : m_sources)
            s.row = 0;
        for (Aggregate &a : m_aggregates) {
            a.reset();
            a.ended = 0;
            if (m_collecting)
                a.finals.clear();
        }
        m_marks.clear();
        m_reprint.clear();
        for (const auto &page : m_tpl.pages)
            printDesignPage(*page);
    }

    void printDesignPage(const ReportPage &page)
    {
        m_page = &page;
        m_area = page.printableRect();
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
        const std::vector<const ReportBand *> reprint = m_reprint;
        for (const ReportBand *b : reprint)
            flowBand(*b);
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
            std::vector<std::pair<const ReportBand *, BandOutput>> chain = renderChain(*f);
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
    // started lower in this column moves along whole.
    void newPage(bool wholePage = false)
    {
        Mark *moving = nullptr;
        for (Mark &m : m_marks)
            if (m.page == pageIndex() && m.column == m_column && m.y > m_freeTop + kEps) {
                moving = &m;
                break;
            }
        std::vector<PreparedItem> moved;
        size_t movedFrom = 0;
        double fromY = 0;
        if (moving) {
            auto &items = currentPage().items;
            movedFrom = moving->item;
            fromY = moving->y;
            moved.assign(std::make_move_iterator(items.begin() + static_cast<ptrdiff_t>(movedFrom)),
                         std::make_move_iterator(items.end()));
            items.erase(items.begin() + static_cast<ptrdiff_t>(movedFrom), items.end());
        }
        const double oldY = m_y, oldX = m_colLeft;
        if (!wholePage && !m_fullWidth && hasColumns() && m_column + 1 < m_page->columns) {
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
        if (moving) {
            const double dx = m_colLeft - oldX, dy = m_y - fromY;
            auto &items = currentPage().items;
            const size_t base = items.size();
            for (PreparedItem &item : moved) {
                translateItem(item, dx, dy);
                items.push_back(std::move(item));
            }
            for (Mark *m = moving; m != m_marks.data() + m_marks.size(); ++m) {
                m->page = pageIndex();
                m->column = m_column;
                m->item = base + (m->item - movedFrom);
                m->y += dy;
            }
            m_y = oldY + dy;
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
            throw EReportError(objectError(band.name, e.message()));
        }
    }

    void printData(const ReportBand &band)
    {
        const std::vector<int> rows = rowsOf(band);
        bool first = true;
        int column = 0;
        double rowTop = 0, rowHeight = 0;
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
                    for (int i = 0; i < band.skipLabels; ++i)
                        {
                        Slice empty;
                        empty.height = band.height;
                        placeLabel(band, std::move(empty), column, rowTop, rowHeight);
                    }
            }
            m_line = ++line;
            ++m_lineThrough;
            if (band.columns > 0)
                printLabel(band, column, rowTop, rowHeight);
            else
                printRow(band);
        }
        if (band.columns > 0 && column > 0)
            m_y = rowTop + rowHeight;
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
    void printLabel(const ReportBand &band, int &column, double &rowTop, double &rowHeight)
    {
        Slice label;
        bool printed = false;
        {
            Slice *const savedCapture = m_capture;
            const bool wasFixed = m_fixed;
            const auto restore = qScopeGuard([&] {
                m_capture = savedCapture;
                m_fixed = wasFixed;
            });
            m_capture = &label;
            m_fixed = true;
            printed = flowBand(band, true);
            accumulate(band, printed);
            if (printed) {
                const int savedLine = m_line;
                printSequence(band.details);
                m_line = savedLine;
            }
        }
        if (printed)
            placeLabel(band, std::move(label), column, rowTop, rowHeight);
    }

    // Puts one label (an empty one for a skipped position) at the next position.
    void placeLabel(const ReportBand &band, Slice label, int &column, double &rowTop, double &rowHeight)
    {
        const double h = label.height;
        const double width = band.columnWidth > 0 ? band.columnWidth
                                                  : (m_area.width() - band.columnGap * (band.columns - 1)) / band.columns;
        if (column == 0) {
            if (m_y + h > m_bottom + kEps && m_y > m_freeTop + kEps)
                newPage();
            rowTop = m_y;
            rowHeight = 0;
        }
        const double x = m_area.left() + column * (width + band.columnGap);
        for (PreparedItem &item : label.items) {
            translateItem(item, x, rowTop);
            currentPage().items.push_back(std::move(item));
        }
        rowHeight = std::max(rowHeight, h);
        if (++column == band.columns) {
            column = 0;
            m_y = rowTop + rowHeight;
        }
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
            throw EReportError(objectError(group.name, e.message()));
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

    void accumulate(const ReportBand &band, bool printed)
    {
        for (int slot : m_bands[&band].aggregates) {
            Aggregate &a = m_aggregates[static_cast<size_t>(slot)];
            if (!printed && !(a.flags & 1))
                continue;
            if (a.kind == ReportAggregateKind::Count) {
                ++a.count;
                continue;
            }
            Variant v;
            try {
                v = a.argument->eval(*this);
            } catch (const EAbort &) {
                throw;
            } catch (const Exception &e) {
                throw EReportError(objectError(band.name, e.message()));
            }
            if (v.isClear())
                continue;
            ++a.count;
            if (a.value.isEmpty()) {
                a.value = v;
                continue;
            }
            switch (a.kind) {
            case ReportAggregateKind::Sum:
            case ReportAggregateKind::Avg:
                if (a.value.type() == varCurrency && (v.type() == varCurrency || v.isOrdinal()))
                    a.value = Variant(a.value.toCurrency() + v.toCurrency());
                else if (a.value.isOrdinal() && v.isOrdinal() && a.value.type() != varBoolean)
                    a.value = Variant(a.value.toInt64() + v.toInt64());
                else if (v.type() == varCurrency && a.value.isOrdinal())
                    a.value = Variant(a.value.toCurrency() + v.toCurrency());
                else
                    a.value = Variant(a.value.toDouble() + v.toDouble());
                break;
            case ReportAggregateKind::Min:
                if (Variant::compare(v, a.value) < 0)
                    a.value = v;
                break;
            case ReportAggregateKind::Max:
                if (Variant::compare(v, a.value) > 0)
                    a.value = v;
                break;
            case ReportAggregateKind::Count: break;
            }
        }
    }

    void afterPrinted(const ReportBand &band)
    {
        for (int slot : m_bands[&band].resets) {
            Aggregate &a = m_aggregates[static_cast<size_t>(slot)];
            if (!(a.flags & 2))
                a.reset();
        }
    }

    // ------------------------------------------------------------ aggregates shown before their rows

    // An aggregate in a report title or a header (page, column, data or
    // group header, or a child band of one) shows the total of the rows that
    // follow it: the value its scope ends with in a first pass. The scope is
    // the report for a title, the page for page and column headers, the run
    // of its data band for a data header, the group for a group header.
    bool deferAggregate(int slot)
    {
        const ReportBand *root = m_compileRoot;
        if (!root)
            return false;
        switch (root->type) {
        case ReportBandType::ReportTitle:
        case ReportBandType::PageHeader:
        case ReportBandType::ColumnHeader:
        case ReportBandType::Header:
        case ReportBandType::GroupHeader: break;
        default: return false;
        }
        m_aggregates[static_cast<size_t>(slot)].deferred = true;
        m_bands[root].scoped.push_back(slot);
        return true;
    }

    bool hasDeferredAggregates() const
    {
        return std::any_of(m_aggregates.begin(), m_aggregates.end(), [](const Aggregate &a) { return a.deferred; });
    }

    // The band's scope ended: its deferred aggregates keep their value for the
    // next pass and start again (unless they run on).
    void endScope(const ReportBand &band)
    {
        const auto it = m_bands.find(&band);
        if (it == m_bands.end())
            return;
        for (int slot : it->second.scoped) {
            Aggregate &a = m_aggregates[static_cast<size_t>(slot)];
            if (m_collecting)
                a.finals.push_back(runningValue(a));
            ++a.ended;
            if (!(a.flags & 2))
                a.reset();
        }
    }

    static Variant runningValue(const Aggregate &a)
    {
        switch (a.kind) {
        case ReportAggregateKind::Count: return Variant(a.count);
        case ReportAggregateKind::Sum: return a.value.isEmpty() ? Variant(0) : a.value;
        case ReportAggregateKind::Avg:
            if (a.count == 0)
                return Variant(0);
            if (a.value.type() == varCurrency)
                return Variant(a.value.toCurrency().multipliedBy(1.0 / static_cast<double>(a.count)));
            return Variant(a.value.toDouble() / static_cast<double>(a.count));
        case ReportAggregateKind::Min:
        case ReportAggregateKind::Max: return a.value.isEmpty() ? Variant::null() : a.value;
        }
        return Variant();
    }

    // ------------------------------------------------------------ placing

    // Renders and places a band and its child; false when the band did not print.
    bool flowBand(const ReportBand &band, bool isRow = false)
    {
        if (!isRow && band.startNewPage && !m_fixed && m_y > m_freeTop + kEps)
            newPage(true);
        BandOutput out = renderBand(band);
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
    void place(BandOutput &out)
    {
        for (size_t i = 0; i < out.slices.size(); ++i) {
            Slice &s = out.slices[i];
            if (s.newPageBefore && !m_fixed && m_y > m_freeTop + kEps)
                newPage();
            double need = s.height;
            if (s.keepWithNext && i + 1 < out.slices.size())
                need += out.slices[i + 1].height;
            if (m_fixed || m_y + need <= m_bottom + kEps) {
                placeSlice(s);
                continue;
            }
            const auto breakPage = [&] {
                newPage();
                if (s.repeat >= 0 && static_cast<size_t>(s.repeat) < out.repeats.size()) {
                    Slice header = out.repeats[static_cast<size_t>(s.repeat)];
                    placeSlice(header);
                }
            };
            // Moving on gains room unless the band stands at the top already
            // (below a title, the next page still has more).
            const double nextRoom = nextPageRoom();
            const bool gains = m_y > m_freeTop + kEps || nextRoom > m_bottom - m_y + kEps;
            if (gains && ((need <= nextRoom + kEps && !out.allowSplit) || keptPartBelowTop()))
                breakPage();
            while (m_y + s.height > m_bottom + kEps) {
                const double room = m_bottom - m_y;
                double at = ReportSliceBreak(s, room, m_metricsLookup);
                bool force = false;
                if (at <= kEps) {
                    if (m_y > m_freeTop + kEps) {
                        breakPage();
                        continue;
                    }
                    if (room <= kEps)
                        throw EReportError(noRoomError());
                    // Not even an empty page holds the first part: it is cut by the paper.
                    at = room;
                    force = true;
                }
                Slice part = ReportCutSlice(s, at, m_metricsLookup, force);
                placeSlice(part);
                breakPage();
            }
            placeSlice(s);
        }
    }

    QString noRoomError() const
    {
        QStringList names;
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
    std::vector<std::pair<const ReportBand *, BandOutput>> renderChain(const ReportBand &band)
    {
        std::vector<std::pair<const ReportBand *, BandOutput>> chain;
        for (const ReportBand *b = &band; b; b = b->child.get()) {
            BandOutput out = renderBand(*b);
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

    void placeSlice(Slice &s)
    {
        if (m_capture) {
            // A label being put together: below what it holds so far.
            for (PreparedItem &item : s.items) {
                translateItem(item, 0, m_capture->height);
                m_capture->items.push_back(std::move(item));
            }
            m_capture->height += s.height;
            return;
        }
        auto &items = currentPage().items;
        const double x = m_fullWidth ? m_area.left() : m_colLeft;
        for (PreparedItem &item : s.items) {
            translateItem(item, x, m_y);
            items.push_back(std::move(item));
        }
        m_y += s.height;
    }

    // ------------------------------------------------------------ rendering

    ReportTextMetrics &metrics(const ReportFont &font)
    {
        const QString key = fontKey(font);
        auto it = m_metrics.find(key);
        if (it == m_metrics.end())
            it = m_metrics.emplace(key, std::make_unique<ReportTextMetrics>(font.toQFont())).first;
        return *it->second;
    }

    struct ObjOut {
        const ReportObject *tpl = nullptr;
        const ReportObject *obj = nullptr;
        std::unique_ptr<ReportObject> owned;
        double designTop = 0, designBottom = 0;
        QRectF rect;
        QString text;
        Variant value;
        std::shared_ptr<const ReportItemStyle> style;
        QImage image;
        bool scaledDown = false; // a picture made smaller to fit a page
    };

    void callHook(ReportComponent &c)
    {
        m_hooks.beforePrint(c, *this);
    }

    QString memoText(const ReportMemo &m, ObjectInfo &info, Variant &value)
    {
        const ReportTextProgram &prog = program(info, m);
        const bool single = prog.isSingleExpression();
        QString out;
        for (const ReportTextProgram::Segment &seg : prog.segments()) {
            if (!seg.expr) {
                out += seg.literal;
                continue;
            }
            const int bare = seg.expr->bareField();
            if (bare >= 0 && m.displayFormat.kind == ReportFormatKind::Text && !m.hideZeros) {
                out += fieldText(bare);
                if (single)
                    value = fieldValue(bare);
                continue;
            }
            const Variant v = seg.expr->eval(*this);
            if (single)
                value = v;
            if (m.hideZeros && isZero(v))
                continue;
            out += m.displayFormat.kind == ReportFormatKind::Text ? ReportValueToText(v) : m.displayFormat.apply(v);
        }
        return out;
    }

    // A rich text's RTF with its expressions expanded.
    QString richText(const ReportRichText &r, const ReportRichText &tpl, ObjectInfo &info)
    {
        const auto valueOf = [this](const ReportTextProgram::Segment &s) {
            const int bare = s.expr->bareField();
            return bare >= 0 ? fieldText(bare) : ReportValueToText(s.expr->eval(*this));
        };
        if (info.fieldHandle >= 0) {
            const QString rtf = fieldValue(info.fieldHandle).toString();
            if (!r.allowExpressions || !rtf.contains(QLatin1Char('[')))
                return rtf;
            return ReportRichTextProgram::compile(rtf, *this).expand(valueOf);
        }
        if (!r.allowExpressions)
            return r.rtf;
        // The hook may have given the print a text of its own.
        if (r.rtf != tpl.rtf || !tpl.allowExpressions)
            return ReportRichTextProgram::compile(r.rtf, *this).expand(valueOf);
        return info.rich.expand(valueOf);
    }

    BandOutput renderBand(const ReportBand &band)
    {
        BandOutput out;
        double bandHeight = band.height;
        bool bandStretch = band.stretch;
        out.allowSplit = band.allowSplit;
        if (m_hooks.beforePrint) {
            ReportBand props = bandProperties(band);
            callHook(props);
            if (!props.visible)
                return out;
            bandHeight = props.height;
            bandStretch = props.stretch;
            out.allowSplit = props.allowSplit;
            if (!std::isfinite(bandHeight) || bandHeight < 0 || bandHeight >= ReportMaxBandHeight)
                throw EReportError(objectError(
                    band.name, QStringLiteral("Výška pásu musí být nezáporné číslo menší než 100 000")));
        } else if (!band.visible) {
            return out;
        }
        out.printed = true;
        BandInfo &bi = m_bands[&band];
        m_compileContainer = &band;
        m_compileRoot = bi.root ? bi.root : &band;
        m_compileDefaultData = bi.defaultData;

        std::vector<ObjOut> objs;
        objs.reserve(band.objects.size());
        ReportTable *table = nullptr;
        size_t tableIndex = 0;
        for (const auto &tplObj : band.objects) {
            ObjOut o;
            o.tpl = tplObj.get();
            o.obj = tplObj.get();
            if (m_hooks.beforePrint) {
                o.owned = tplObj->clone();
                callHook(*o.owned);
                o.obj = o.owned.get();
            }
            if (!o.obj->visible)
                continue;
            o.designTop = o.obj->top;
            o.designBottom = o.obj->top + o.obj->height;
            o.rect = o.obj->rect();
            try {
                renderObject(o);
            } catch (const EAbort &) {
                throw;
            } catch (const Exception &e) {
                throw EReportError(objectError(o.obj->name, e.message()));
            }
            if (o.obj->kind() == ReportComponentKind::Table && !table) {
                // The table's events get a copy, so they cannot change the template.
                if (!o.owned) {
                    o.owned = o.tpl->clone();
                    o.obj = o.owned.get();
                }
                table = static_cast<ReportTable *>(o.owned.get());
                tableIndex = objs.size();
            }
            objs.push_back(std::move(o));
        }

        if (table) {
            renderWithTable(out, objs, tableIndex, *table, bandHeight);
            return out;
        }
        Slice slice;
        slice.height = layoutObjects(objs, bandHeight, bandStretch, 0);
        emitItems(objs, slice, 0);
        out.slices.push_back(std::move(slice));
        return out;
    }

    // Content and natural size of one object.
    void renderObject(ObjOut &o)
    {
        ObjectInfo &info = m_objects[o.tpl];
        switch (o.obj->kind()) {
        case ReportComponentKind::Memo: {
            const auto &m = static_cast<const ReportMemo &>(*o.obj);
            o.text = memoText(m, info, o.value);
            if (o.obj == o.tpl) {
                o.style = info.style;
            } else {
                const ReportItemStyle style = styleOf(m);
                o.style = style == *info.style ? info.style : sharedStyle(style);
            }
            if (m.stretch != ReportStretch::None || m.autoWidth) {
                ReportTextMetrics &fm = metrics(m.font);
                if (m.autoWidth) {
                    double w = 0;
                    for (const ReportTextLine &line : fm.lines(o.text, 0, false))
                        w = std::max(w, line.width);
                    o.rect.setWidth(std::ceil(w + 2 * m.paddingX));
                }
                // A memo that reaches down its band also takes the height its text needs.
                if (m.stretch != ReportStretch::None) {
                    const int lines = static_cast<int>(fm.lines(o.text, o.rect.width() - 2 * m.paddingX, m.wordWrap).size());
                    const double needed = fm.linesHeight(lines, m.lineSpacing) + 2 * m.paddingY;
                    o.rect.setHeight(m.stretch == ReportStretch::Actual ? needed : std::max(o.rect.height(), needed));
                }
            }
            break;
        }
        case ReportComponentKind::Picture: {
            const auto &p = static_cast<const ReportPicture &>(*o.obj);
            o.image = p.image;
            if (info.fieldHandle >= 0) {
                const FieldSlot &f = m_fields[static_cast<size_t>(info.fieldHandle)];
                const Variant v = fieldValue(info.fieldHandle);
                o.image = QImage();
                if (!v.isClear()) {
                    const QByteArray bytes = IsBinaryFieldType(f.field->DataType()) ? v.toString().toLatin1()
                                                                                     : v.toString().toUtf8();
                    o.image.loadFromData(bytes);
                }
            }
            const QSizeF natural(o.image.width() * 3780.0 / (o.image.dotsPerMeterX() > 0 ? o.image.dotsPerMeterX() : 3780),
                                 o.image.height() * 3780.0
                                     / (o.image.dotsPerMeterY() > 0 ? o.image.dotsPerMeterY() : 3780));
            if (p.autoSize && !o.image.isNull())
                o.rect.setSize(natural);
            auto s = std::make_shared<ReportItemStyle>();
            s->frame = p.frame;
            s->stretched = p.stretched;
            s->keepAspect = p.keepAspect;
            s->center = p.center;
            // Taller than a page: scaled down to fit an empty page, keeping
            // its proportions (headers and footers stand where they are).
            if (!m_fixed) {
                const double room = emptyPageRoom();
                if (room > kEps && o.rect.height() > room + kEps) {
                    o.rect.setSize(o.rect.size() * (room / o.rect.height()));
                    o.scaledDown = true;
                    if (!s->stretched && (natural.width() > o.rect.width() + kEps || natural.height() > o.rect.height() + kEps)) {
                        s->stretched = true;
                        s->keepAspect = true;
                    }
                }
            }
            s->image = std::move(o.image);
            o.style = std::move(s);
            break;
        }
        case ReportComponentKind::RichText: {
            const auto &r = static_cast<const ReportRichText &>(*o.obj);
            o.text = richText(r, static_cast<const ReportRichText &>(*o.tpl), info);
            auto s = std::make_shared<ReportItemStyle>();
            s->frame = r.frame;
            s->fill = r.fill;
            o.style = s;
            if (m_hooks.richTextHeight && (r.stretch == ReportStretch::Grow || r.stretch == ReportStretch::Actual)) {
                const double needed = m_hooks.richTextHeight(o.text, o.rect.width());
                o.rect.setHeight(r.stretch == ReportStretch::Actual ? needed : std::max(o.rect.height(), needed));
            }
            break;
        }
        case ReportComponentKind::Line:
        case ReportComponentKind::Shape:
            o.style = o.obj == o.tpl ? info.style : sharedStyle(graphicStyle(*o.obj));
            break;
        default: break;
        }
    }

    // Shifts objects below grown ones, stretches to the band; returns the band's height.
    static double layoutObjects(std::vector<ObjOut> &objs, double bandHeight, bool bandStretch, double originTop)
    {
        std::vector<size_t> order(objs.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return objs[a].designTop < objs[b].designTop; });
        for (size_t oi = 0; oi < order.size(); ++oi) {
            ObjOut &o = objs[order[oi]];
            double shift = 0;
            if (o.obj->shift != ReportShift::Never) {
                for (size_t pj = 0; pj < oi; ++pj) {
                    const ObjOut &above = objs[order[pj]];
                    if (above.designBottom > o.designTop + kEps)
                        continue;
                    if (o.obj->shift == ReportShift::WhenOverlapped
                        && (above.rect.right() <= o.rect.left() + kEps || above.rect.left() >= o.rect.right() - kEps))
                        continue;
                    shift = std::max(shift, above.rect.bottom() - above.designBottom);
                }
            }
            o.rect.moveTop(o.designTop - originTop + shift);
        }
        // A band holds what grew in it (and what grown objects pushed down),
        // stretching or not; a stretching band holds all of its objects.
        double height = bandHeight;
        double shrunk = 0;
        for (const ObjOut &o : objs) {
            if (bandStretch || o.rect.bottom() > o.designBottom - originTop + kEps)
                height = std::max(height, o.rect.bottom());
            if (o.scaledDown)
                shrunk = std::max(shrunk, o.designBottom - originTop - o.rect.bottom());
        }
        // A picture scaled down to fit a page takes its band down with it.
        if (shrunk > kEps) {
            height = std::max(0.0, height - shrunk);
            for (const ObjOut &o : objs)
                height = std::max(height, o.rect.bottom());
        }
        for (ObjOut &o : objs)
            if (o.obj->stretch == ReportStretch::Max)
                o.rect.setBottom(std::max(o.rect.bottom(), height));
        return height;
    }

    // How an object's print may be cut where a page ends.
    static ReportSplit splitOf(const ReportObject &obj)
    {
        switch (obj.kind()) {
        case ReportComponentKind::Memo: return obj.stretch == ReportStretch::None ? ReportSplit::Whole : ReportSplit::Lines;
        case ReportComponentKind::Line: return ReportSplit::Cut;
        case ReportComponentKind::Shape: return obj.stretch == ReportStretch::Max ? ReportSplit::Cut : ReportSplit::Whole;
        default: return ReportSplit::Whole;
        }
    }

    void emitItems(std::vector<ObjOut> &objs, Slice &slice, double dy)
    {
        for (ObjOut &o : objs) {
            PreparedItem item;
            item.name = o.obj->name;
            item.rect = o.rect.translated(0, dy);
            switch (o.obj->kind()) {
            case ReportComponentKind::Memo:
                item.kind = PreparedItemKind::Text;
                item.text = std::move(o.text);
                item.value = std::move(o.value);
                item.style = std::move(o.style);
                break;
            case ReportComponentKind::Line:
                item.kind = PreparedItemKind::Line;
                item.style = std::move(o.style);
                break;
            case ReportComponentKind::Shape:
                item.kind = PreparedItemKind::Shape;
                item.style = std::move(o.style);
                break;
            case ReportComponentKind::Picture:
                item.kind = PreparedItemKind::Picture;
                item.style = std::move(o.style);
                break;
            case ReportComponentKind::RichText:
                item.kind = PreparedItemKind::RichText;
                item.text = std::move(o.text);
                item.style = std::move(o.style);
                break;
            default: continue;
            }
            slice.add(std::move(item), splitOf(*o.obj));
        }
    }

    // ------------------------------------------------------------ tables

    // Styles of objects changed by the hook and of table cells: equal styles share one object.
    std::shared_ptr<const ReportItemStyle> sharedStyle(const ReportItemStyle &style)
    {
        for (const auto &s : m_sharedStyles)
            if (*s == style)
                return s;
        auto s = std::make_shared<const ReportItemStyle>(style);
        if (m_sharedStyles.size() >= 64)
            m_sharedStyles.erase(m_sharedStyles.begin());
        m_sharedStyles.push_back(s);
        return s;
    }

    double cellTextHeight(const QString &text, const ReportTable &t, const ReportFont &font, double width)
    {
        ReportTextMetrics &fm = metrics(font);
        int lines = 1;
        if (text.contains(QLatin1Char('\n')) || (t.wordWrap && fm.width(text) > width - 2 * t.paddingX))
            lines = static_cast<int>(fm.lines(text, width - 2 * t.paddingX, t.wordWrap).size());
        return fm.linesHeight(std::max(lines, 1), t.lineSpacing) + 2 * t.paddingY;
    }

    // The width bands have where they print: the page's or a column's.
    double flowWidth() const
    {
        return m_fullWidth || !hasColumns() ? m_area.width() : m_page->effectiveColumnWidth();
    }

    // A table: its header row and a slice per row, below what stands above
    // it in the band and above what stands below. Columns wider than the
    // band's room either shrink to it (fitWidth) or go in groups that fit,
    // each group on new pages with all the rows.
    void renderWithTable(BandOutput &out, std::vector<ObjOut> &objs, size_t tableIndex, ReportTable &t,
                         double bandHeight)
    {
        const ObjOut &tableOut = objs[tableIndex];
        const double tableDesignBottom = tableOut.designBottom;
        std::vector<ObjOut> above, below;
        for (size_t i = 0; i < objs.size(); ++i) {
            if (i == tableIndex)
                continue;
            (objs[i].designTop >= tableDesignBottom - kEps ? below : above).push_back(std::move(objs[i]));
        }
        // The table's top follows the objects above it that grew.
        double tableTop = tableOut.designTop;
        for (const ObjOut &a : above)
            if (a.designBottom <= tableOut.designTop + kEps)
                tableTop = std::max(tableTop, tableOut.designTop + (a.rect.bottom() - a.designBottom));
        layoutObjects(above, 0, false, 0);
        const double left = tableOut.rect.left();

        const int columns = t.columnCount();
        const auto col = [](int c) { return static_cast<size_t>(c); };
        std::vector<double> widths(col(columns), t.columnWidth);
        double total = 0;
        for (int c = 0; c < columns; ++c) {
            if (t.onColumnWidth)
                t.onColumnWidth(t, c, widths[col(c)]);
            total += widths[col(c)];
        }
        const double room = std::max(1.0, flowWidth() - left);
        double scale = 1;
        if (t.fitWidth && total > room + kEps) {
            scale = room / total;
            for (double &w : widths)
                w *= scale;
        }
        const auto scaled = [scale](ReportTableCellStyle style) {
            if (scale < 1)
                style.font.size *= scale;
            return style;
        };
        // Column groups that fit the room, each from the table's left edge.
        std::vector<int> groupOf(col(columns), 0);
        std::vector<double> xs(col(columns), left);
        int groups = columns > 0 ? 1 : 0;
        for (int c = 0, g = 0; c < columns; ++c) {
            const double x = c == 0 ? left : xs[col(c - 1)] + widths[col(c - 1)];
            if (c > 0 && groupOf[col(c - 1)] == g && x + widths[col(c)] > left + room + kEps && x > left + kEps) {
                groups = ++g + 1;
                xs[col(c)] = left;
            } else {
                xs[col(c)] = x;
            }
            groupOf[col(c)] = g;
        }
        std::vector<Slice> headers(static_cast<size_t>(groups));
        if (t.showHeader && columns > 0) {
            std::vector<ReportTableCellStyle> styles(col(columns), t.headerStyle);
            std::vector<double> lifts(col(columns), 0);
            double h = t.headerHeight;
            for (int c = 0; c < columns; ++c) {
                if (t.onColumnHeader)
                    t.onColumnHeader(t, c, styles[col(c)], lifts[col(c)]);
                styles[col(c)] = scaled(styles[col(c)]);
                h = std::max(h, cellTextHeight(t.columnKey(c), t, styles[col(c)].font, widths[col(c)]));
            }
            for (int c = 0; c < columns; ++c) {
                PreparedItem item;
                item.name = t.name;
                const double lift = lifts[col(c)];
                item.rect = QRectF(xs[col(c)], -lift, widths[col(c)], h + lift);
                item.text = t.columnKey(c);
                item.value = Variant(item.text);
                item.style = sharedStyle(styleOf(styles[col(c)], t));
                headers[static_cast<size_t>(groupOf[col(c)])].items.push_back(std::move(item));
            }
            for (Slice &header : headers)
                header.height = h;
        }

        // rows[g][r]: row r of column group g.
        std::vector<std::vector<Slice>> rows(static_cast<size_t>(groups));
        for (int r : t.rowNumbers()) {
            std::vector<ReportTableCellStyle> styles(col(columns), t.cellStyle);
            std::vector<QString> texts(col(columns));
            double h = t.rowHeight;
            for (int c = 0; c < columns; ++c) {
                if (t.onCell)
                    t.onCell(t, r, c, styles[col(c)]);
                styles[col(c)] = scaled(styles[col(c)]);
                texts[col(c)] = ReportValueToText(t.value(r, c));
                h = std::max(h, cellTextHeight(texts[col(c)], t, styles[col(c)].font, widths[col(c)]));
            }
            if (t.onRowHeight)
                t.onRowHeight(t, r, h);
            for (auto &group : rows) {
                group.emplace_back();
                group.back().height = h;
                group.back().repeat = static_cast<int>(&group - rows.data());
            }
            for (int c = 0; c < columns; ++c) {
                PreparedItem item;
                item.name = t.name;
                item.rect = QRectF(xs[col(c)], 0, widths[col(c)], h);
                item.text = std::move(texts[col(c)]);
                item.value = t.value(r, c);
                item.style = sharedStyle(styleOf(styles[col(c)], t));
                rows[static_cast<size_t>(groupOf[col(c)])].back().items.push_back(std::move(item));
            }
        }

        // The first slice of each group: its header and first row; the first
        // group's also holds what stands above and beside the table.
        for (int g = 0; g < std::max(groups, 1); ++g) {
            Slice head;
            double top = tableTop;
            if (g == 0) {
                emitItems(above, head, 0);
            } else {
                head.newPageBefore = true;
                top = 0;
            }
            double headBottom = top;
            if (!headers.empty()) {
                for (const PreparedItem &item : headers[static_cast<size_t>(g)].items) {
                    PreparedItem copy = item;
                    translateItem(copy, 0, top);
                    head.items.push_back(std::move(copy));
                }
                headBottom += headers[static_cast<size_t>(g)].height;
            }
            std::vector<Slice> *groupRows = rows.empty() ? nullptr : &rows[static_cast<size_t>(g)];
            size_t firstRow = 0;
            if (groupRows && !groupRows->empty()) {
                for (PreparedItem &item : groupRows->front().items) {
                    translateItem(item, 0, headBottom);
                    head.items.push_back(std::move(item));
                }
                headBottom += groupRows->front().height;
                firstRow = 1;
            }
            if (g == 0)
                for (const ObjOut &a : above)
                    headBottom = std::max(headBottom, a.rect.bottom());
            head.height = headBottom;
            out.slices.push_back(std::move(head));
            if (groupRows)
                for (size_t i = firstRow; i < groupRows->size(); ++i)
                    out.slices.push_back(std::move((*groupRows)[i]));
        }

        // What stands below the table keeps its distance to the table's bottom.
        Slice tail;
        for (ObjOut &b : below) {
            b.designTop -= tableDesignBottom;
            b.designBottom -= tableDesignBottom;
            b.rect.moveTop(b.designTop);
        }
        tail.height = layoutObjects(below, std::max(0.0, bandHeight - tableDesignBottom), true, 0);
        emitItems(below, tail, 0);
        if (tail.height > 0 || !tail.items.empty())
            out.slices.push_back(std::move(tail));
        if (t.showHeader && columns > 0) {
            // On the next pages nothing above makes room for a header lifted
            // up: it stands below the page's top, as tall as it is drawn.
            for (Slice &header : headers) {
                double lift = 0;
                for (const PreparedItem &item : header.items)
                    lift = std::max(lift, -item.rect.top());
                for (PreparedItem &item : header.items)
                    translateItem(item, 0, lift);
                header.height += lift;
            }
            out.repeats = std::move(headers);
        }
    }

    // ------------------------------------------------------------ state

    const ReportTemplate &m_tpl;
    const ReportHooks &m_hooks;
    const ReportDataSources &m_dataSources;
    ReportVariables m_variables;
    std::vector<Source> m_sources;
    std::vector<FieldSlot> m_fields;
    std::vector<Aggregate> m_aggregates;
    std::unordered_map<const ReportBand *, BandInfo> m_bands;
    std::unordered_map<const ReportObject *, ObjectInfo> m_objects;
    std::unordered_map<QString, std::unique_ptr<ReportTextMetrics>> m_metrics;
    std::vector<std::shared_ptr<const ReportItemStyle>> m_sharedStyles;
    const ReportMetricsLookup m_metricsLookup = [this](const ReportFont &font) -> ReportTextMetrics & {
        return metrics(font);
    };
    const ReportBand *m_compileContainer = nullptr;
    const ReportBand *m_compileRoot = nullptr;
    const ReportBand *m_compileDefaultData = nullptr;
    bool m_collecting = false; // the first pass, which collects what the second shows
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
    bool m_fixed = false;
    // Page columns: the column being filled, its left edge, the columns' top;
    // bands across the whole page (title, page header and footer).
    int m_column = 0;
    double m_colLeft = 0, m_columnTop = 0;
    bool m_fullWidth = false;
    Slice *m_capture = nullptr; // a label being put together instead of the page
    int m_line = 0, m_lineThrough = 0;
    std::vector<Mark> m_marks;
    std::vector<const ReportBand *> m_reprint;
};

} // namespace

void PrepareReport(const ReportTemplate &tpl, const ReportDataSources &sources, const ReportVariables &variables,
                   const ReportHooks &hooks, PreparedReport &out)
{
    Preparer preparer(tpl, sources, variables, hooks);
    preparer.run(out);
}
