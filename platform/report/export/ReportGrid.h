#pragma once
// Rows and columns recovered from positioned items, for the data exports
// (spreadsheets, text, CSV, ODT). Column edges are the left and right edges
// of the items on all pages, so a column stays one column through the whole
// report; row edges are the tops and bottoms of the items of each page, a
// page's rows following the previous page's. An item that reaches over
// several edges spans several rows or columns.

#include "PreparedReport.h"

#include <vector>

struct ReportGridCell {
    int row = 0, column = 0;
    int rowSpan = 1, columnSpan = 1;
    const PreparedItem *item = nullptr;
    QString text; // the item's text; items that start in the same cell are joined
};

class ReportGrid {
public:
    // Text items with text (and pictures when asked).
    static ReportGrid build(const PreparedReport &report, bool pictures = false);

    int rowCount() const { return static_cast<int>(m_rowHeights.size()); }
    int columnCount() const { return static_cast<int>(m_columnEdges.size()) - 1; }
    double columnWidth(int column) const { return m_columnEdges[static_cast<size_t>(column) + 1] - m_columnEdges[static_cast<size_t>(column)]; }
    double columnLeft(int column) const { return m_columnEdges[static_cast<size_t>(column)]; }
    double rowHeight(int row) const { return m_rowHeights[static_cast<size_t>(row)]; }
    // The first row of each page.
    const std::vector<int> &pageRows() const { return m_pageRows; }
    // Cells in row-major order.
    const std::vector<ReportGridCell> &cells() const { return m_cells; }
    // The cells that start in a row, by column; empty for a spacer row.
    std::vector<const ReportGridCell *> rowCells(int row) const;
    // Whether any cell starts in the column.
    bool columnUsed(int column) const { return m_columnUsed[static_cast<size_t>(column)]; }

private:
    std::vector<double> m_columnEdges{0};
    std::vector<double> m_rowHeights;
    std::vector<int> m_pageRows;
    std::vector<ReportGridCell> m_cells;
    std::vector<int> m_rowStart; // first cell of each row, rowCount() + 1 entries
    std::vector<bool> m_columnUsed;
};
