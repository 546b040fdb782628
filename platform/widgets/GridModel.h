#pragma once
// The model a DBGrid shows: one column per grid column over the dataset's
// table model, which keeps the rows in step with the dataset. A column whose
// field the table model does not show (a hidden field) or that has its own
// display format is read from the dataset here.

#include <QAbstractTableModel>

class GridHost;
class DataSetTableModel;
class Field;
class GridColumn;
class Variant;

class GridModel : public QAbstractTableModel {
public:
    GridModel(GridHost &grid, DataSetTableModel &source);

    // The columns changed: a new model layout.
    void Reset();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The value of a model row's field: the pending record through the field, others by view row.
    Variant RowValue(int row, Field *field) const;

private:
    // -1 for the record in edit or insert, else the dataset's view row.
    int viewRow(int row) const;
    bool editable(const GridColumn &column) const;

    GridHost &m_grid;
    DataSetTableModel &m_source;
};
