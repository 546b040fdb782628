/*
 * Turns a prepared report into a QTextDocument by way of ReportGrid and writes it as ODT or RTF.
 * For ODT each page that has cells becomes a table, with empty rows and unused columns left out;
 * for RTF each row with cells becomes one or more paragraphs whose cells are placed by tab stops.
 * Both exports build the document first, then open the output, write it and commit last.
 */
#include "ReportDocumentExport.h"

#include "ReportError.h"
#include "ReportGrid.h"
#include "ReportOutputFile.h"
#include "ReportRtfCodec.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>
#include <algorithm>

namespace {

QTextCharFormat charFormat(const ReportItemStyle &s)
{
    QTextCharFormat f;
    f.setFontFamilies({s.font.family});
    f.setFontPointSize(s.font.size);
    f.setFontWeight(s.font.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.font.italic);
    f.setFontUnderline(s.font.underline);
    f.setFontStrikeOut(s.font.strikeOut);
    // Without a valid colour the foreground stays unset, so the text takes the document's default
    // colour.
    if (s.font.color.isValid())
        f.setForeground(s.font.color);
    return f;
}

Qt::Alignment alignment(const ReportItemStyle &s)
{
    switch (s.hAlign) {
    case ReportHAlign::Right: return Qt::AlignRight;
    case ReportHAlign::Center: return Qt::AlignHCenter;
    case ReportHAlign::Justify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
    }
}

// Puts one grid cell into the page's table. rowOf and columnOf lead from grid indexes to table
// indexes and hold -1 for what the table leaves out; the cell's own row and column must have a
// table index, because its span is measured from there.
void fillCell(QTextTable *table, const std::vector<int> &rowOf, const std::vector<int> &columnOf, const ReportGridCell &cell)
{
    const int row = rowOf[static_cast<size_t>(cell.row)];
    const int column = columnOf[static_cast<size_t>(cell.column)];
    int lastRow = row, lastColumn = column;
    // The span is counted in table rows, not grid rows: a cell over grid rows 4 to 6, where 5 is
    // empty and 4 and 6 became table rows 2 and 3, merges two rows.
    for (int r = cell.row; r < cell.row + cell.rowSpan && r < static_cast<int>(rowOf.size()); ++r)
        if (rowOf[static_cast<size_t>(r)] >= 0)
            lastRow = std::max(lastRow, rowOf[static_cast<size_t>(r)]);
    for (int c = cell.column; c < cell.column + cell.columnSpan && c < static_cast<int>(columnOf.size()); ++c)
        if (columnOf[static_cast<size_t>(c)] >= 0)
            lastColumn = std::max(lastColumn, columnOf[static_cast<size_t>(c)]);
    if (lastRow > row || lastColumn > column)
        table->mergeCells(row, column, lastRow - row + 1, lastColumn - column + 1);
    // Fetched after the merge, so that format and text go to the merged cell.
    QTextTableCell tc = table->cellAt(row, column);
    QTextCursor cursor = tc.firstCursorPosition();
    if (const ReportItemStyle *s = cell.item->style.get()) {
        // Starts from the cell's present format, because setFormat() replaces all of it and the
        // spans set by a merge are kept there.
        QTextTableCellFormat cf = tc.format().toTableCellFormat();
        if (s->fill.isValid() && s->fill.alpha() > 0)
            cf.setBackground(s->fill);
        // Report units of 1/96 inch become points of 1/72 inch, so a pen 2 wide gives a border of
        // 1.5.
        const double width = s->frame.pen.width * 0.75;
        const QBrush brush(s->frame.pen.color);
        if (s->frame.left) {
            cf.setLeftBorder(width);
            cf.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cf.setLeftBorderBrush(brush);
        }
        if (s->frame.right) {
            cf.setRightBorder(width);
            cf.setRightBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cf.setRightBorderBrush(brush);
        }
        if (s->frame.top) {
            cf.setTopBorder(width);
            cf.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cf.setTopBorderBrush(brush);
        }
        if (s->frame.bottom) {
            cf.setBottomBorder(width);
            cf.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cf.setBottomBorderBrush(brush);
        }
        tc.setFormat(cf);
        QTextBlockFormat bf = cursor.blockFormat();
        bf.setAlignment(alignment(*s));
        cursor.setBlockFormat(bf);
        const QTextCharFormat f = charFormat(*s);
        // Each line becomes a block of its own with the same alignment. The first goes into the
        // block the cell already has, so a text of one line adds no empty paragraph.
        const QStringList lines = cell.text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                cursor.insertBlock(bf, f);
            cursor.insertText(lines[i], f);
        }
    } else {
        cursor.insertText(cell.text);
    }
}

} // namespace

std::unique_ptr<QTextDocument> ReportToTextDocument(const PreparedReport &report)
{
    auto document = std::make_unique<QTextDocument>();
    document->setMetaInformation(QTextDocument::DocumentTitle, report.title);
    const ReportGrid grid = ReportGrid::build(report);
    std::vector<int> columnOf(static_cast<size_t>(grid.columnCount()), -1);
    QList<QTextLength> widths;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.columnUsed(c)) {
            // The number of widths gathered so far is the table index: used grid columns 0 and 2
            // become table columns 0 and 1.
            columnOf[static_cast<size_t>(c)] = static_cast<int>(widths.size());
            // Unused columns that follow widen the column before them.
            double width = grid.columnWidth(c);
            // A used column 40 wide followed by unused ones of 10 and 5 becomes 55 units, or 41.25
            // points. Unused columns before the first used one are not added anywhere.
            for (int n = c + 1; n < grid.columnCount() && !grid.columnUsed(n); ++n)
                width += grid.columnWidth(n);
            widths << QTextLength(QTextLength::FixedLength, width * 0.75);
        }
    // With no used column there is nothing to make a table of, and the document holds just its
    // title.
    if (widths.isEmpty())
        return document;

    QTextCursor cursor(document.get());
    const std::vector<int> &pages = grid.pageRows();
    for (size_t p = 0; p < pages.size(); ++p) {
        const int first = pages[p];
        // pageRows() gives the first grid row of each page; the last page runs to the end of the
        // grid.
        const int end = p + 1 < pages.size() ? pages[p + 1] : grid.rowCount();
        // Filled anew for each page, so rows of other pages stay at -1 and a span reaching past
        // the page's end is cut there.
        std::vector<int> rowOf(static_cast<size_t>(grid.rowCount()), -1);
        int rows = 0;
        for (int r = first; r < end; ++r)
            if (!grid.rowCells(r).empty())
                rowOf[static_cast<size_t>(r)] = rows++;
        // A page without cells gets no table.
        if (rows == 0)
            continue;
        QTextTableFormat format;
        format.setColumnWidthConstraints(widths);
        format.setBorder(0);
        format.setCellSpacing(0);
        format.setCellPadding(1.5);
        if (p > 0)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextTable *table = cursor.insertTable(rows, static_cast<int>(widths.size()), format);
        for (int r = first; r < end; ++r)
            for (const ReportGridCell *cell : grid.rowCells(r))
                fillCell(table, rowOf, columnOf, *cell);
        // insertTable() leaves the cursor in the table's first cell; without this move the next
        // page's table would be nested there.
        cursor.movePosition(QTextCursor::End);
    }
    return document;
}

std::unique_ptr<QTextDocument> ReportToTabbedDocument(const PreparedReport &report)
{
    auto document = std::make_unique<QTextDocument>();
    document->setMetaInformation(QTextDocument::DocumentTitle, report.title);
    const ReportGrid grid = ReportGrid::build(report);
    // The left edge of the first used column, from which tab positions are measured; -1 means not
    // found yet.
    double base = -1;
    for (int c = 0; c < grid.columnCount() && base < 0; ++c)
        if (grid.columnUsed(c))
            base = grid.columnLeft(c);
    QTextCursor cursor(document.get());
    bool firstBlock = true;
    size_t page = 0;
    for (int r = 0; r < grid.rowCount(); ++r) {
        const auto cells = grid.rowCells(r);
        // Tested before the loop below, which moves page on and so makes the same condition false.
        const bool newPage = page + 1 < grid.pageRows().size() && grid.pageRows()[page + 1] <= r;
        while (page + 1 < grid.pageRows().size() && grid.pageRows()[page + 1] <= r)
            ++page;
        if (cells.empty())
            continue;
        // A stop for each cell where its text starts, ends or centres.
        QList<QTextOption::Tab> tabs;
        std::vector<QStringList> lines;
        std::vector<bool> tabbed;
        int height = 1;
        for (const ReportGridCell *cell : cells) {
            const QRectF &rect = cell->item->rect;
            const ReportItemStyle *s = cell->item->style.get();
            const double padding = s ? s->paddingX : 0;
            const ReportHAlign align = s ? s->hAlign : ReportHAlign::Left;
            // With base 40, a left-aligned cell at 100 with padding 2 gets its stop at 62.
            double position = rect.left() + padding - base;
            QTextOption::TabType type = QTextOption::LeftTab;
            if (align == ReportHAlign::Right) {
                position = rect.right() - padding - base;
                type = QTextOption::RightTab;
            } else if (align == ReportHAlign::Center) {
                position = rect.center().x() - base;
                type = QTextOption::CenterTab;
            }
            // A left-aligned cell at the base edge starts the line without a tab, as long as no
            // stop is set yet. The 0.5 allows for small differences in position.
            const bool needsTab = !(tabs.isEmpty() && type == QTextOption::LeftTab && position <= padding + 0.5);
            // A stop is added when it lies past the last one, which keeps the list in rising
            // order.
            if (needsTab && (tabs.isEmpty() || position > tabs.back().position))
                tabs << QTextOption::Tab(position, type);
            tabbed.push_back(needsTab);
            lines.push_back(cell->text.split(QLatin1Char('\n')));
            // The cell with the most lines decides how many paragraphs the row takes.
            height = std::max(height, static_cast<int>(lines.back().size()));
        }
        QTextBlockFormat block;
        block.setTabPositions(tabs);
        for (int l = 0; l < height; ++l) {
            if (!firstBlock) {
                cursor.insertBlock(block);
            } else {
                // A new document already has one block; formatting it instead of inserting another
                // avoids an empty line at the top.
                cursor.setBlockFormat(block);
                firstBlock = false;
            }
            if (newPage && l == 0 && r > 0)
                cursor.insertBlock(block); // an empty line between pages
            for (size_t i = 0; i < cells.size(); ++i) {
                const QTextCharFormat f = cells[i]->item->style ? charFormat(*cells[i]->item->style) : QTextCharFormat();
                // The tab is written even when the cell has no text left on this line, so the
                // cells after it still reach their own stops.
                if (tabbed[i])
                    cursor.insertText(QStringLiteral("\t"), f);
                if (l < lines[i].size())
                    cursor.insertText(lines[i][l], f);
            }
        }
    }
    return document;
}

void ExportReportToOdt(const PreparedReport &report, const QString &fileName)
{
    // Built before the output is opened, so a failure while building does not touch the file.
    const std::unique_ptr<QTextDocument> document = ReportToTextDocument(report);
    ReportOutputFile out(fileName);
    QTextDocumentWriter writer(&out.device(), "odf");
    // A failed write throws before commit() is reached.
    if (!writer.write(document.get()))
        throw EReportError(ReportCannotCreateMessage(fileName));
    out.commit();
}

void ExportReportToRtf(const PreparedReport &report, const QString &fileName)
{
    const std::unique_ptr<QTextDocument> document = ReportToTabbedDocument(report);
    const QString rtf = ReportDocumentToRtf(*document);
    ReportOutputFile out(fileName);
    // RTF is 7-bit: the codec escapes every other character.
    out.device().write(rtf.toLatin1());
    out.commit();
}
