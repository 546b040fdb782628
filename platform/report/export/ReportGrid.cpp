/*
 * Turns items placed freely on pages into rows, columns and cells that table-like outputs can
 * write. build goes over the pages twice: first to gather the left and right edges for one column
 * list, then page by page to make rows and cells. mergedEdges thins raw coordinates to a sorted
 * list, and nearest maps the side of an item back to an index in it. The row index that rowCells
 * reads is built last, because it needs the cells in their final order.
 */
#include "ReportGrid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kColumnTolerance = 3; // report units: edges closer than this are one edge
constexpr double kRowTolerance = 2;

// Both passes of build must apply this same test, since the second looks up edges that the first
// collected. Text of spaces alone makes no edge and no cell.
bool exported(const PreparedItem &item, bool pictures)
{
    if (item.kind == PreparedItemKind::Text)
        return !item.text.trimmed().isEmpty();
    return pictures && item.kind == PreparedItemKind::Picture;
}

std::vector<double> mergedEdges(std::vector<double> edges, double tolerance)
{
    std::sort(edges.begin(), edges.end());
    std::vector<double> out;
    // Compares with the last edge kept, not the previous value, so a chain of close values does
    // not collapse into one edge. With tolerance 3, the values 0, 2, 4, 6 give 0 and 4.
    for (double e : edges)
        if (out.empty() || e - out.back() > tolerance)
            out.push_back(e);
    return out;
}

// The index of the edge nearest to a position.
int nearest(const std::vector<double> &edges, double x)
{
    const auto it = std::lower_bound(edges.begin(), edges.end(), x);
    if (it == edges.end())
        return static_cast<int>(edges.size()) - 1;
    const int i = static_cast<int>(it - edges.begin());
    // The strict test sends a tie to the higher edge: between 0 and 10, x = 4 gives index 0 and x
    // = 5 gives 1.
    if (i > 0 && x - edges[static_cast<size_t>(i) - 1] < *it - x)
        return i - 1;
    return i;
}

} // namespace

ReportGrid ReportGrid::build(const PreparedReport &report, bool pictures)
{
    ReportGrid grid;
    std::vector<double> xs;
    for (const PreparedPage &page : report.pages)
        for (const PreparedItem &item : page.items)
            if (exported(item, pictures)) {
                xs.push_back(item.rect.left());
                xs.push_back(item.rect.right());
            }
    if (xs.empty())
        return grid;
    grid.m_columnEdges = mergedEdges(std::move(xs), kColumnTolerance);
    // If the edges merge into one, a second edge one unit further still gives a column to put
    // cells in.
    if (grid.m_columnEdges.size() < 2)
        grid.m_columnEdges.push_back(grid.m_columnEdges.front() + 1);
    grid.m_columnUsed.assign(grid.m_columnEdges.size() - 1, false);

    for (const PreparedPage &page : report.pages) {
        std::vector<double> ys;
        for (const PreparedItem &item : page.items)
            if (exported(item, pictures)) {
                ys.push_back(item.rect.top());
                ys.push_back(item.rect.bottom());
            }
        // Recorded before the check for an empty page, so that page also has an entry: the row
        // where the next page begins.
        grid.m_pageRows.push_back(grid.rowCount());
        if (ys.empty())
            continue;
        const std::vector<double> rowEdges = mergedEdges(std::move(ys), kRowTolerance);
        const int firstRow = grid.rowCount();
        for (size_t i = 0; i + 1 < rowEdges.size(); ++i)
            grid.m_rowHeights.push_back(rowEdges[i + 1] - rowEdges[i]);
        if (rowEdges.size() == 1)
            grid.m_rowHeights.push_back(1);
        const int lastRow = grid.rowCount() - 1;
        const int lastColumn = grid.columnCount() - 1;
        std::vector<ReportGridCell> pageCells;
        for (const PreparedItem &item : page.items) {
            if (!exported(item, pictures))
                continue;
            ReportGridCell cell;
            // Points into the report, which must therefore outlive the grid.
            cell.item = &item;
            cell.text = item.kind == PreparedItemKind::Text ? item.text : QString();
            // The nearest edge can be the last one, which starts no row, so a flat item at the
            // bottom is moved into the last row.
            cell.row = firstRow + std::min(nearest(rowEdges, item.rect.top()), lastRow - firstRow);
            const int bottom = firstRow + nearest(rowEdges, item.rect.bottom());
            cell.rowSpan = std::max(1, bottom - cell.row);
            cell.column = std::min(nearest(grid.m_columnEdges, item.rect.left()), lastColumn);
            cell.columnSpan = std::max(1, nearest(grid.m_columnEdges, item.rect.right()) - cell.column);
            pageCells.push_back(std::move(cell));
        }
        // Stable, so items of one cell are joined below in page order.
        std::stable_sort(pageCells.begin(), pageCells.end(), [](const ReportGridCell &a, const ReportGridCell &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        for (ReportGridCell &cell : pageCells) {
            ReportGridCell *last = grid.m_cells.empty() ? nullptr : &grid.m_cells.back();
            if (last && last->row == cell.row && last->column == cell.column) {
                if (!cell.text.isEmpty())
                    last->text += (last->text.isEmpty() ? QString() : QStringLiteral(" ")) + cell.text;
                continue;
            }
            grid.m_columnUsed[static_cast<size_t>(cell.column)] = true;
            grid.m_cells.push_back(std::move(cell));
        }
    }
    // Cells in rows 0, 0 and 2 of three rows give the starts 0, 2, 2, 3; equal neighbours mean a
    // row without cells.
    grid.m_rowStart.assign(static_cast<size_t>(grid.rowCount()) + 1, 0);
    size_t c = 0;
    for (int r = 0; r <= grid.rowCount(); ++r) {
        while (c < grid.m_cells.size() && grid.m_cells[c].row < r)
            ++c;
        grid.m_rowStart[static_cast<size_t>(r)] = static_cast<int>(c);
    }
    return grid;
}

std::vector<const ReportGridCell *> ReportGrid::rowCells(int row) const
{
    std::vector<const ReportGridCell *> out;
    if (row < 0 || row >= rowCount())
        return out;
    for (int i = m_rowStart[static_cast<size_t>(row)]; i < m_rowStart[static_cast<size_t>(row) + 1]; ++i)
        out.push_back(&m_cells[static_cast<size_t>(i)]);
    return out;
}
