/*
 * Turns a prepared report into CSV or padded plain text. Both outputs build a ReportGrid from the
 * report, keep only the columns the grid marks as used and walk its rows in order, leaving out
 * rows without cells. The text output first measures the cells to fix the column widths, then
 * writes each row line by line. The bytes are complete in memory before a ReportOutputFile is
 * opened for them.
 */
#include "ReportTextExport.h"

#include "ReportGrid.h"
#include "ReportOutputFile.h"

#include <QIODevice>
#include <algorithm>

namespace {

QString csvField(const QString &text)
{
    // Blanks at the ends count too, so that a reader which trims bare fields keeps them.
    const bool quote = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
        || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    QString q = text;
    // Inner quotes are doubled before the outer pair goes on; in the other order the outer pair
    // would be doubled as well.
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

std::vector<int> usedColumns(const ReportGrid &grid)
{
    std::vector<int> used;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.columnUsed(c))
            used.push_back(c);
    return used;
}

void writeFile(const QString &fileName, const QByteArray &bytes)
{
    ReportOutputFile out(fileName);
    out.device().write(bytes);
    out.commit();
}

} // namespace

QByteArray ReportToCsv(const PreparedReport &report)
{
    const ReportGrid grid = ReportGrid::build(report);
    const std::vector<int> used = usedColumns(grid);
    QString out;
    for (int r = 0; r < grid.rowCount(); ++r) {
        const auto cells = grid.rowCells(r);
        if (cells.empty())
            continue;
        QStringList fields;
        // Relies on the cells of a row coming in ascending columns, as next only moves forward. A
        // used column where no cell starts gives an empty field, so each written row has the same
        // number of fields and a spanning cell prints in its first column only.
        size_t next = 0;
        for (int c : used) {
            QString text;
            while (next < cells.size() && cells[next]->column < c)
                ++next;
            if (next < cells.size() && cells[next]->column == c)
                text = cells[next]->text;
            fields << csvField(text);
        }
        out += fields.join(QLatin1Char(';'));
        out += QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

void ExportReportToCsv(const PreparedReport &report, const QString &fileName)
{
    writeFile(fileName, ReportToCsv(report));
}

QByteArray ReportToText(const PreparedReport &report)
{
    const ReportGrid grid = ReportGrid::build(report);
    const std::vector<int> used = usedColumns(grid);
    // Output column of each grid column (the used one at or before it).
    std::vector<int> outColumn(static_cast<size_t>(grid.columnCount()), 0);
    // With columns 0, 2 and 3 used out of five, the map is 0, 0, 1, 2, 2. Columns before the first
    // used one go to 0 as well.
    for (int c = 0, u = -1; c < grid.columnCount(); ++c) {
        if (u + 1 < static_cast<int>(used.size()) && used[static_cast<size_t>(u) + 1] == c)
            ++u;
        outColumn[static_cast<size_t>(c)] = std::max(u, 0);
    }
    // First and last output column of a cell, both inclusive, with a span cut at the grid's edge.
    auto span = [&](const ReportGridCell &cell) {
        const int first = outColumn[static_cast<size_t>(cell.column)];
        const int last = outColumn[static_cast<size_t>(std::min(cell.column + cell.columnSpan, grid.columnCount()) - 1)];
        return std::pair<int, int>(first, std::max(first, last));
    };
    auto linesOf = [](const ReportGridCell &cell) { return cell.text.split(QLatin1Char('\n')); };
    auto longest = [](const QStringList &lines) {
        qsizetype n = 0;
        for (const QString &l : lines)
            n = std::max(n, l.size());
        return n;
    };
    // Cells of a single output column are measured first, so that the spanning ones below add only
    // what is still missing.
    std::vector<qsizetype> widths(used.size(), 0);
    for (const ReportGridCell &cell : grid.cells()) {
        const auto [first, last] = span(cell);
        if (first == last)
            widths[static_cast<size_t>(first)] = std::max(widths[static_cast<size_t>(first)], longest(linesOf(cell)));
    }
    // A cell over several columns widens the last of them when it needs more room.
    for (const ReportGridCell &cell : grid.cells()) {
        const auto [first, last] = span(cell);
        // Starts with the blanks between the columns: widths of 4 and 6 give a room of 11, so a
        // text of 15 adds 4 to the last column.
        qsizetype room = last - first;
        for (int u = first; u <= last; ++u)
            room += widths[static_cast<size_t>(u)];
        const qsizetype need = longest(linesOf(cell));
        if (need > room)
            widths[static_cast<size_t>(last)] += need - room;
    }

    QString out;
    size_t page = 0;
    for (int r = 0; r < grid.rowCount(); ++r) {
        // Several page starts may be passed at once when rows are skipped. While nothing has been
        // written no form feed goes out, so the text does not begin with one.
        while (page + 1 < grid.pageRows().size() && grid.pageRows()[page + 1] <= r) {
            ++page;
            if (!out.isEmpty())
                out += QStringLiteral("\f\n");
        }
        const auto cells = grid.rowCells(r);
        if (cells.empty())
            continue;
        // The row becomes as many text lines as its tallest cell has; shorter cells are filled
        // with blanks below their text.
        std::vector<QStringList> lines;
        int height = 1;
        for (const ReportGridCell *cell : cells) {
            lines.push_back(linesOf(*cell));
            height = std::max(height, static_cast<int>(lines.back().size()));
        }
        for (int l = 0; l < height; ++l) {
            QString line;
            int next = 0; // the next output column to fill
            for (size_t i = 0; i < cells.size(); ++i) {
                const auto [first, last] = span(*cells[i]);
                if (first < next)
                    continue; // overlapped by the cell before it
                for (; next < first; ++next)
                    line += QString(widths[static_cast<size_t>(next)] + 1, QLatin1Char(' '));
                qsizetype width = last - first;
                for (int u = first; u <= last; ++u)
                    width += widths[static_cast<size_t>(u)];
                const QString text = l < lines[i].size() ? lines[i][l] : QString();
                const ReportHAlign align = cells[i]->item->style ? cells[i]->item->style->hAlign : ReportHAlign::Left;
                // Centred text has the smaller half of the spare blanks in front: "ab" in a width
                // of 5 gets one before and two after.
                if (align == ReportHAlign::Right)
                    line += text.rightJustified(width);
                else if (align == ReportHAlign::Center)
                    line += QString((width - text.size()) / 2, QLatin1Char(' ')) + text.leftJustified(width - (width - text.size()) / 2);
                else
                    line += text.leftJustified(width);
                line += QLatin1Char(' ');
                next = last + 1;
            }
            // Padding at the end of a line is dropped, and with it blanks that ended the last
            // text.
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            out += line + QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

void ExportReportToText(const PreparedReport &report, const QString &fileName)
{
    writeFile(fileName, ReportToText(report));
}
