#pragma once
// A Qt table model over a dataset: one column per visible field, one row per
// record of the view (plus the record being inserted). It follows the
// dataset through a data link, updating single rows where it can; edits go
// through the dataset (Edit, the field's text, Post).
//
// Roles: DisplayRole the display text, EditRole the edit text,
// TextAlignmentRole the field's alignment, UserRole the value as a QVariant.

#include "DataSetTypes.h"

#include <QAbstractTableModel>
#include <functional>
#include <memory>
#include <vector>

class DataSet;
class DataSource;
class Exception;
class Field;

class DataSetTableModel : public QAbstractTableModel {
public:
    explicit DataSetTableModel(DataSet *dataSet = nullptr, QObject *parent = nullptr);
    ~DataSetTableModel() override;

    DataSet *GetDataSet() const;
    void SetDataSet(DataSet *dataSet);
    DataSource &GetDataSource() const { return *m_source; }

    Field *ColumnField(int column) const;
    int FieldColumn(const Field *field) const;
    // The model row of the dataset's current record (-1 when none).
    int CurrentModelRow() const;

    // setData posts at once (the default); off, the record stays in edit
    // until the dataset is posted or scrolls.
    bool PostOnSetData() const { return m_postOnSetData; }
    void SetPostOnSetData(bool on) { m_postOnSetData = on; }

    // The dataset's cursor moved to another row.
    std::function<void(int row)> OnCurrentRowChanged;
    // An edit through setData failed (a silent abort is not reported).
    std::function<void(const Exception &)> OnError;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    class Link;
    friend class Link;

    void rebuild();
    void editingChanged();
    void dataSetChanged();
    void recordChanged(Field *field);
    void scrolled();
    int expectedRows() const;
    // -1 for the record in edit or insert (read through the fields), -2 for
    // a row already gone from the dataset, else the view row.
    int viewRow(int modelRow) const;
    void rowChanged(int row);

    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<Link> m_link;
    std::vector<Field *> m_columns;
    int m_rows = 0;
    bool m_pending = false;
    int m_pendingRow = -1;
    bool m_postOnSetData = true;
    RowChange::Kind m_transient = RowChange::None;
    int m_transientRow = -1;
};
