#pragma once
// What the parts of a DBGrid (its columns, its model, its footer row and its
// frozen-columns view) ask of the grid they belong to. DBGrid implements it;
// the parts see the grid only through it, so they sit below the grid.

#include "GridCellLook.h"

#include <QAbstractItemView>
#include <QColor>
#include <QString>

class DataSet;
class GridColumn;
class QEvent;
class QModelIndex;
class QTableView;

class GridHost {
public:
    // The grid as the table view it is.
    virtual QTableView &View() = 0;
    virtual const QTableView &View() const = 0;
    // The grid's open dataset, else null.
    virtual ::DataSet *GetDataSet() const = 0;

    virtual int ColumnCount() const = 0;
    virtual GridColumn *Column(int index) const = 0;
    virtual int ColumnIndex(const GridColumn *column) const = 0;
    virtual void MoveColumn(int from, int to) = 0;
    // A column's settings changed; `structure` when what it shows did.
    virtual void ColumnChanged(bool structure) = 0;

    virtual bool UseMultiTitle() const = 0;
    // Whether the grid's owner adjusts the cells' look (OnGetCellParams).
    virtual bool HasCellParams() const = 0;
    virtual GridCellLook GetCellLook(int row, int column) = 0;

    virtual int FrozenCols() const = 0;
    // The width of the frozen columns shown.
    virtual int FrozenWidth() const = 0;
    // The background and text of a column's footer cell.
    virtual void FooterLook(int column, QColor &background, QString &text) = 0;
    // The model row whose detail panel shows, -1 when none.
    virtual int RowDetailRow() const = 0;
    virtual void StopIncrementalSearch() = 0;
    // Opens the grid's editor on a cell as the trigger would.
    virtual bool EditCell(const QModelIndex &index, QAbstractItemView::EditTrigger trigger, QEvent *event) = 0;

protected:
    ~GridHost() = default;
};
