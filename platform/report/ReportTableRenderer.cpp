#include "ReportTableRenderer.h"

#include "ReportError.h"
#include "ReportTemplate.h"

#include <algorithm>

namespace {

constexpr double kTableEps = 0.01;

ReportItemStyle tableCellItemStyle(const ReportTableCellStyle &c, const ReportTable &t)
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

} // namespace

double ReportTableRenderer::cellTextHeight(const QString &text, const ReportTable &t, const ReportFont &font,
                                           double width)
{
    ReportTextMetrics &fm = m_objects.metrics(font);
    int lines = 1;
    if (text.contains(QLatin1Char('\n'))
        || (t.wordWrap && !fm.surelyFits(text, width - 2 * t.paddingX) && fm.width(text) > width - 2 * t.paddingX))
        lines = static_cast<int>(fm.lines(text, width - 2 * t.paddingX, t.wordWrap).size());
    return fm.linesHeight(std::max(lines, 1), t.lineSpacing) + 2 * t.paddingY;
}

// Every column holds one letter of its cells' and header's fonts, as the
// events and fitting the page made it: narrower, not even one would show.
// Where the paddings leave less room than a letter, they give way as far
// as one needs.
void ReportTableRenderer::fitLetter(ReportTable &t, const std::vector<double> &widths, double scale)
{
    if (widths.empty())
        return;
    const double narrowest = *std::min_element(widths.begin(), widths.end());
    double letter = 0;
    for (const ReportFont *font : {&t.cellStyle.font, t.showHeader ? &t.headerStyle.font : nullptr})
        if (font) {
            ReportFont f = *font;
            f.size *= scale;
            letter = std::max(letter, m_objects.metrics(f).letterWidth());
        }
    if (narrowest >= letter - 0.01) {
        if (narrowest - 2 * t.paddingX < letter)
            t.paddingX = std::max(0.0, (narrowest - letter) / 2);
        return;
    }
    if (scale < 1)
        throw EReportError(QStringLiteral("Objekt \"%1\": sloupce zúžené na šířku stránky (fitWidth) by byly úzké %2, "
                                          "do sloupce užšího než %3 se nevejde ani jedno písmeno")
                               .arg(t.name, ReportLimitText(narrowest), ReportLimitText(letter)));
    throw EReportError(QStringLiteral("Objekt \"%1\": columnWidth=\"%2\" musí být aspoň %3 (do užšího sloupce se "
                                      "nevejde ani jedno písmeno)")
                           .arg(t.name, QString::number(narrowest, 'g', 6), ReportLimitText(letter)));
}

void ReportTableRenderer::render(ReportBandOutput &out, std::vector<ReportRenderedObject> &objs, size_t tableIndex,
                                 ReportTable &t, double bandHeight, double flowWidth)
{
    const ReportRenderedObject &tableOut = objs[tableIndex];
    const double tableDesignBottom = tableOut.designBottom;
    std::vector<ReportRenderedObject> above, below;
    for (size_t i = 0; i < objs.size(); ++i) {
        if (i == tableIndex)
            continue;
        (objs[i].designTop >= tableDesignBottom - kTableEps ? below : above).push_back(std::move(objs[i]));
    }
    // The table's top is where the band's layout puts it: below the
    // objects above it as they grew and were pushed down by what grew above
    // them (as its shift allows). It takes part as designed: it pushes
    // nothing and its rows are not the layout's business.
    {
        ReportRenderedObject place;
        place.tpl = tableOut.tpl;
        place.obj = tableOut.obj;
        place.designTop = tableOut.designTop;
        place.designBottom = tableOut.designBottom;
        place.rect = QRectF(tableOut.rect.left(), tableOut.designTop, tableOut.rect.width(),
                            tableOut.designBottom - tableOut.designTop);
        above.push_back(std::move(place));
    }
    ReportObjectRenderer::layout(above, 0);
    const double tableTop = above.back().rect.top();
    above.pop_back();
    const double left = tableOut.rect.left();

    const int columns = t.columnCount();
    const auto col = [](int c) { return static_cast<size_t>(c); };
    std::vector<double> widths(col(columns), t.columnWidth);
    double total = 0;
    for (int c = 0; c < columns; ++c) {
        if (t.onColumnWidth) {
            t.onColumnWidth(t, c, widths[col(c)]);
            // A column 0 wide would print its rows as a line.
            ReportCheckColumnWidth(t, widths[col(c)]);
        }
        total += widths[col(c)];
    }
    const double room = std::max(1.0, flowWidth - left);
    double scale = 1;
    if (t.fitWidth && total > room + kTableEps) {
        scale = room / total;
        for (double &w : widths)
            w *= scale;
    }
    const auto scaled = [scale](ReportTableCellStyle style) {
        if (scale < 1)
            style.font.size *= scale;
        return style;
    };
    fitLetter(t, widths, scale);
    // Column groups that fit the room, each from the table's left edge.
    std::vector<int> groupOf(col(columns), 0);
    std::vector<double> xs(col(columns), left);
    int groups = columns > 0 ? 1 : 0;
    for (int c = 0, g = 0; c < columns; ++c) {
        const double x = c == 0 ? left : xs[col(c - 1)] + widths[col(c - 1)];
        if (c > 0 && groupOf[col(c - 1)] == g && x + widths[col(c)] > left + room + kTableEps && x > left + kTableEps) {
            groups = ++g + 1;
            xs[col(c)] = left;
        } else {
            xs[col(c)] = x;
        }
        groupOf[col(c)] = g;
    }
    std::vector<ReportSlice> headers(static_cast<size_t>(groups));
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
            item.style = m_objects.sharedStyle(tableCellItemStyle(styles[col(c)], t));
            headers[static_cast<size_t>(groupOf[col(c)])].items.push_back(std::move(item));
        }
        for (ReportSlice &header : headers)
            header.height = h;
    }

    // rows[g][r]: row r of column group g.
    std::vector<std::vector<ReportSlice>> rows(static_cast<size_t>(groups));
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
            item.style = m_objects.sharedStyle(tableCellItemStyle(styles[col(c)], t));
            // A row taller than a page breaks between its cells' lines.
            rows[static_cast<size_t>(groupOf[col(c)])].back().add(std::move(item), ReportSplit::Lines);
        }
    }

    // The first slice of each group: its header and first row; the first
    // group's also holds what stands above and beside the table.
    for (int g = 0; g < std::max(groups, 1); ++g) {
        ReportSlice head;
        double top = tableTop;
        if (g == 0) {
            m_objects.addItems(above, head);
        } else {
            head.newPageBefore = true;
            top = 0;
        }
        double headBottom = top;
        if (!headers.empty()) {
            for (const PreparedItem &item : headers[static_cast<size_t>(g)].items) {
                PreparedItem copy = item;
                copy.rect.translate(0, top);
                head.add(std::move(copy));
            }
            headBottom += headers[static_cast<size_t>(g)].height;
        }
        std::vector<ReportSlice> *groupRows = rows.empty() ? nullptr : &rows[static_cast<size_t>(g)];
        size_t firstRow = 0;
        if (groupRows && !groupRows->empty()) {
            ReportSlice &first = groupRows->front();
            for (size_t i = 0; i < first.items.size(); ++i) {
                first.items[i].rect.translate(0, headBottom);
                head.add(std::move(first.items[i]), first.splitOf(i));
            }
            headBottom += first.height;
            firstRow = 1;
            // Where its first row continues on the next page, the header stands above it again.
            head.repeat = first.repeat;
            head.holdsRepeat = true;
        }
        if (g == 0)
            for (const ReportRenderedObject &a : above)
                headBottom = std::max(headBottom, a.rect.bottom());
        head.height = headBottom;
        out.slices.push_back(std::move(head));
        if (groupRows)
            for (size_t i = firstRow; i < groupRows->size(); ++i)
                out.slices.push_back(std::move((*groupRows)[i]));
    }

    // What stands below the table keeps its distance to the table's bottom.
    ReportSlice tail;
    for (ReportRenderedObject &b : below) {
        b.designTop -= tableDesignBottom;
        b.designBottom -= tableDesignBottom;
        b.rect.moveTop(b.designTop);
    }
    tail.height = ReportObjectRenderer::layout(below, std::max(0.0, bandHeight - tableDesignBottom));
    m_objects.addItems(below, tail);
    if (tail.height > 0 || !tail.items.empty())
        out.slices.push_back(std::move(tail));
    if (t.showHeader && columns > 0) {
        // On the next pages nothing above makes room for a header lifted
        // up: it stands below the page's top, as tall as it is drawn.
        for (ReportSlice &header : headers) {
            double lift = 0;
            for (const PreparedItem &item : header.items)
                lift = std::max(lift, -item.rect.top());
            for (PreparedItem &item : header.items)
                item.rect.translate(0, lift);
            header.height += lift;
        }
        out.repeats = std::move(headers);
    }
}
