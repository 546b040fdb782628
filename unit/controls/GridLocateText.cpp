/*
 * Tests a cell's text against a searched one and moves a grid to a row that matches.
 * LocateTextMatches is the test both searches share. GridLocateText only finds the column and
 * leaves the walk over the rows to the grid's LocateText, while GridLocateTextAll walks the model
 * itself, row by row and across the columns within each row.
 */
#include "GridLocateText.h"

#include "DBGrid.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"

#include <vector>

bool LocateTextMatches(const QString &cellText, const QString &text, TLocateTextMatching matching,
                       bool caseInsensitive)
{
    QString cell = caseInsensitive ? AnsiUpperCase(cellText) : cellText;
    const QString searched = caseInsensitive ? AnsiUpperCase(text) : text;
    // One accent in the searched text keeps the whole cell as written, so "červeny" does not find
    // "Červený".
    if (!ContainsDiacritics(searched)) cell = RemoveDiacritics(cell);
    switch (matching) {
    case TLocateTextMatching::Anywhere: return cell.contains(searched);
    case TLocateTextMatching::WholeCell: return cell == searched;
    case TLocateTextMatching::FromBeginning: return cell.startsWith(searched);
    }
    return false;
}

bool GridLocateText(DBGrid &grid, const QString &fieldName, const QString &text, TLocateTextMatching matching,
                    TLocateTextDirection direction, int options)
{
    int column = -1;
    if (fieldName.isEmpty()) {
        column = grid.SearchColumn();
    } else {
        for (int i = 0; i < grid.ColumnCount() && column < 0; ++i)
            if (grid.Column(i)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) column = i;
    }
    if (column < 0) return false;
    const bool noCase = options & ltoCaseInsensitive;
    return grid.LocateText(column, direction == TLocateTextDirection::Down, [&](const QString &cell) {
        return LocateTextMatches(cell, text, matching, noCase);
    });
}

bool GridLocateTextAll(DBGrid &grid, const QString &text, TLocateTextMatching matching,
                       TLocateTextDirection direction, int options)
{
    const QAbstractItemModel *model = grid.model();
    if (!grid.GetDataSet() || !model) return false;
    std::vector<int> columns;
    // Hidden columns are passed over here, while GridLocateText does not ask whether the named
    // column is visible.
    for (int i = 0; i < grid.ColumnCount(); ++i)
        if (grid.Column(i)->Visible() && grid.Column(i)->ImageList.isEmpty()) columns.push_back(i);
    const bool noCase = options & ltoCaseInsensitive;
    // The rows are read in place: the cursor moves only to a row found.
    const int rows = model->rowCount();
    // Down from row 4 starts at row 5; with no current row the index is -1, so it starts at 0. The
    // search ends at the last row and does not wrap.
    for (int r = direction == TLocateTextDirection::Down ? grid.currentIndex().row() + 1 : 0; r < rows; ++r)
        for (int c : columns) {
            const QModelIndex cell = model->index(r, c);
            if (!LocateTextMatches(model->data(cell).toString(), text, matching, noCase)) continue;
            grid.setCurrentIndex(cell);
            // The grid may not end up on the row asked for, so success is read back from where it
            // stands.
            return grid.currentIndex().row() == r;
        }
    return false;
}
