/*
 * Shows a dataset's records as rows and its visible fields as columns, and sends edits back
 * through the dataset. The model owns a DataSource and a Link; dataset events arrive through them
 * and end in the private handlers. Those compare the dataset's row count with m_rows, the count
 * last announced to the views, and announce a single-row insert, removal or update when the
 * numbers agree, else a full reset. No record values are cached: data() reads the dataset on each
 * call, and viewRow() bridges the moments when model and dataset disagree about positions.
 */
#include "DataSetTableModel.h"

#include "DataLink.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Field.h"

class DataSetTableModel::Link : public DataLink {
public:
    explicit Link(DataSetTableModel &model) : m_model(model) {}

protected:
    void ActiveChanged() override { m_model.rebuild(); }
    void LayoutChanged() override { m_model.rebuild(); }
    void EditingChanged() override { m_model.editingChanged(); }
    void DataSetChanged() override { m_model.dataSetChanged(); }
    void RecordChanged(Field *field) override { m_model.recordChanged(field); }
    // The distance is dropped because scrolled() reads the current row from the dataset again.
    void DataSetScrolled(int) override { m_model.scrolled(); }

private:
    DataSetTableModel &m_model;
};

DataSetTableModel::DataSetTableModel(DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), m_source(std::make_unique<DataSource>()), m_link(std::make_unique<Link>(*this))
{
    // The link joins the source before the dataset does, so it is in place for the state change
    // that SetDataSet causes.
    m_link->SetDataSource(m_source.get());
    SetDataSet(dataSet);
}

DataSetTableModel::~DataSetTableModel()
{
    // Detaching while the members still exist means that a callback set off by it finds a whole
    // model. Afterwards the members go in reverse order of declaration, m_link before m_source.
    m_link->SetDataSource(nullptr);
}

DataSet *DataSetTableModel::GetDataSet() const
{
    return m_source->GetDataSet();
}

void DataSetTableModel::SetDataSet(DataSet *dataSet)
{
    m_source->SetDataSet(dataSet);
    // The explicit rebuild is needed because DataSource::setState stays silent when the state is
    // unchanged: replacing one browsing dataset by another would otherwise leave the old field
    // pointers in m_columns.
    rebuild();
}

Field *DataSetTableModel::ColumnField(int column) const
{
    return column >= 0 && column < static_cast<int>(m_columns.size()) ? m_columns[static_cast<size_t>(column)] : nullptr;
}

int DataSetTableModel::FieldColumn(const Field *field) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == field) return static_cast<int>(i);
    return -1;
}

int DataSetTableModel::expectedRows() const
{
    const DataSet *ds = GetDataSet();
    if (!ds || !m_link->Active()) return 0;
    // A record being inserted is not yet part of RecordCount(), so 5 records plus an open insert
    // make 6 model rows.
    return ds->RecordCount() + (ds->State() == dsInsert ? 1 : 0);
}

int DataSetTableModel::CurrentModelRow() const
{
    const DataSet *ds = GetDataSet();
    if (!ds || !m_link->Active() || m_rows == 0) return -1;
    return ds->CurrentRow();
}

// Translates a model row into a row of the dataset's view. With a pending insert at row 2, model
// row 1 stays 1, row 2 gives -1 and row 4 becomes 3. Callers must have checked that there is a
// dataset, since it is used here without a null test.
int DataSetTableModel::viewRow(int modelRow) const
{
    // The model's own idea of the pending row counts, not the dataset's
    // state: between begin and end of a row change the old rows must show.
    int row = modelRow;
    if (m_pending) {
        if (modelRow == m_pendingRow) return -1;
        row = modelRow > m_pendingRow ? modelRow - 1 : modelRow;
    } else {
        const DataSet *ds = GetDataSet();
        if (ds->State() == dsEdit && modelRow == ds->CurrentRow()) return -1;
    }
    // A record added or removed in the dataset before the model announced it.
    if (m_transient == RowChange::Inserted && row >= m_transientRow) return row + 1;
    // With record 2 just removed from the dataset but not yet from the model, model row 2 has
    // nothing left to read and model row 3 is found at dataset row 2.
    if (m_transient == RowChange::Removed) {
        if (row == m_transientRow) return -2;
        if (row > m_transientRow) return row - 1;
    }
    return row;
}

void DataSetTableModel::rebuild()
{
    beginResetModel();
    m_columns.clear();
    if (DataSet *ds = GetDataSet(); ds && m_link->Active()) {
        // Columns follow field order with hidden fields left out, so a column number is not a
        // field index. The pointers are borrowed from the dataset and hold only until its fields
        // change.
        for (const auto &f : ds->GetFields())
            if (f->Visible()) m_columns.push_back(f.get());
    }
    // The dataset may already be inserting when the model resets; picking that up here keeps
    // m_pending in step with the extra row that expectedRows() counts.
    m_pending = m_link->Active() && GetDataSet()->State() == dsInsert;
    m_pendingRow = m_pending ? GetDataSet()->CurrentRow() : -1;
    m_rows = expectedRows();
    endResetModel();
}

void DataSetTableModel::rowChanged(int row)
{
    // Without columns the right-hand index would be built with column -1, so an empty column list
    // has to leave early too.
    if (row < 0 || row >= m_rows || m_columns.empty()) return;
    emit dataChanged(index(row, 0), index(row, static_cast<int>(m_columns.size()) - 1));
}

void DataSetTableModel::editingChanged()
{
    DataSet *ds = GetDataSet();
    if (!ds) return;
    const int expected = expectedRows();
    if (ds->State() == dsInsert && !m_pending) {
        const int row = ds->CurrentRow();
        // The insert is announced only if it accounts for exactly one new row. The flags change
        // after beginInsertRows, so views reading during that call still get the old rows.
        if (expected == m_rows + 1 && row >= 0 && row <= m_rows) {
            beginInsertRows(QModelIndex(), row, row);
            m_pending = true;
            m_pendingRow = row;
            ++m_rows;
            endInsertRows();
        }
    } else if (ds->State() != dsInsert && m_pending) {
        // Leaving insert has two outcomes. With 5 records and a pending row m_rows is 6: a cancel
        // leaves 5 expected rows, so the pending row is removed; a post that adds the record
        // leaves 6, so the row stays and is only refreshed.
        if (expected == m_rows - 1 && m_pendingRow >= 0 && m_pendingRow < m_rows) {
            beginRemoveRows(QModelIndex(), m_pendingRow, m_pendingRow);
            m_pending = false;
            --m_rows;
            endRemoveRows();
        } else {
            m_pending = false;
            if (expected == m_rows) rowChanged(m_pendingRow);
        }
        m_pendingRow = -1;
    } else if (ds->State() == dsEdit || ds->State() == dsBrowse) {
        rowChanged(ds->CurrentRow());
    }
}

void DataSetTableModel::dataSetChanged()
{
    DataSet *ds = GetDataSet();
    if (!ds) return;
    const RowChange change = ds->LastRowChange();
    const int expected = expectedRows();
    switch (change.kind) {
    case RowChange::Reset:
        rebuild();
        return;
    case RowChange::Removed:
        if (expected == m_rows - 1 && change.row >= 0 && change.row < m_rows) {
            // The dataset has already lost the record, while views may still read old rows inside
            // beginRemoveRows. The transient mark makes viewRow() correct for that and must be
            // cleared before the model's own count changes.
            m_transient = RowChange::Removed;
            m_transientRow = change.row;
            beginRemoveRows(QModelIndex(), change.row, change.row);
            m_transient = RowChange::None;
            --m_rows;
            endRemoveRows();
        }
        break;
    case RowChange::Inserted:
        if (expected == m_rows + 1 && change.row >= 0 && change.row <= m_rows) {
            // The mirror case: with a record newly added at dataset row 2, the model's old row 2
            // is read from dataset row 3 until beginInsertRows returns.
            m_transient = RowChange::Inserted;
            m_transientRow = change.row;
            beginInsertRows(QModelIndex(), change.row, change.row);
            m_transient = RowChange::None;
            ++m_rows;
            endInsertRows();
        }
        break;
    case RowChange::Updated: rowChanged(change.row); break;
    case RowChange::None: break;
    }
    // Catches changes that the single-row cases refused, such as a count that moved by two, and
    // falls back to a reset.
    if (m_rows != expected) {
        rebuild();
        return;
    }
    scrolled();
}

void DataSetTableModel::recordChanged(Field *field)
{
    const int row = CurrentModelRow();
    if (row < 0) return;
    // A field without a column gives -1 and refreshes the whole row, as does a change that names
    // no field.
    const int column = field ? FieldColumn(field) : -1;
    if (field && column >= 0) emit dataChanged(index(row, column), index(row, column));
    else rowChanged(row);
}

void DataSetTableModel::scrolled()
{
    if (OnCurrentRowChanged) OnCurrentRowChanged(CurrentModelRow());
}

int DataSetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DataSetTableModel::data(const QModelIndex &index, int role) const
{
    Field *field = ColumnField(index.column());
    DataSet *ds = GetDataSet();
    if (!field || !ds || index.row() < 0 || index.row() >= m_rows) return QVariant();
    if (role == Qt::TextAlignmentRole) {
        switch (field->Alignment()) {
        case taRightJustify: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        case taCenter: return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
        case taLeftJustify: break;
        }
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::UserRole) return QVariant();
    const int row = viewRow(index.row());
    // The row is gone from the dataset but not yet from the view, so it shows as empty.
    if (row == -2) return QVariant();
    try {
        // The record in edit or insert is read through the Field, which gives the values typed so
        // far; other rows are read by position without moving the cursor.
        if (row < 0) {
            if (role == Qt::DisplayRole) return field->DisplayText();
            if (role == Qt::EditRole) return field->Text();
            return field->Value().toQVariant();
        }
        if (role == Qt::DisplayRole) return ds->RowDisplayText(row, field);
        const Variant v = ds->RowValue(row, field);
        if (role == Qt::EditRole) return field->FormatValue(v, false);
        return v.toQVariant();
    } catch (const Exception &) {
        return QVariant();
    }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return section + 1;
    const Field *field = ColumnField(section);
    return field ? QVariant(field->DisplayLabel()) : QVariant();
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Field *field = ColumnField(index.column());
    const DataSet *ds = GetDataSet();
    // Calculated, lookup and aggregate fields are never editable here, whatever their ReadOnly
    // flag says.
    if (field && ds && ds->CanModify() && !field->ReadOnly() && field->FieldKind() == fkData) f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Field *field = ColumnField(index.column());
    DataSet *ds = GetDataSet();
    if (role != Qt::EditRole || !field || !ds || index.row() < 0 || index.row() >= m_rows) return false;
    try {
        // Moves the cursor to the edited row unless that row is already in edit or insert. Record
        // numbers start at 1 and skip a pending insert: with one at row 2, model row 4 is record
        // 4, and without one it is record 5.
        if (viewRow(index.row()) >= 0) ds->SetRecNo(index.row() + 1 - (ds->State() == dsInsert && index.row() > ds->CurrentRow() ? 1 : 0));
        ds->Edit();
        // Typed text takes the field's text route, where OnSetText can step in; other types are
        // set as values directly.
        if (value.typeId() == QMetaType::QString) field->SetText(value.toString());
        else field->SetValue(Variant::fromQVariant(value));
        if (m_postOnSetData) ds->Post();
        return true;
    } catch (const EAbort &) {
        return false;
    } catch (const Exception &e) {
        if (OnError) OnError(e);
        return false;
    }
}
