/*
 * Presents the source model's rows under the grid's own columns. Row signals of the source are
 * passed on as this model's, and data finds the column's field and then answers from the column's
 * pictures, its pick list, its own format or the source. A row being edited or inserted is read
 * from the field itself, the others from the dataset's view. setData goes the other way and writes
 * only to the current record.
 */
#include "GridModel.h"

#include "DataSet.h"
#include "DataSetTableModel.h"
#include "Exception.h"
#include "Field.h"
#include "GridColumn.h"
#include "GridHost.h"
#include "ScopeGuard.h"
#include "SignalGuard.h"
#include "WidgetErrors.h"

namespace {
// Formats with another display format than the field's own, through the
// field's own rules for its type.
QString formatWith(Field &field, const Variant &value, const QString &format)
{
    const QString saved = field.DisplayFormat();
    field.SetDisplayFormat(format);
    // Puts the field's own format back even when FormatValue throws. It holds saved by reference,
    // so it must be declared after it to be destroyed first.
    const auto restore = OnScopeExit([&field, &saved] { field.SetDisplayFormat(saved); });
    return field.FormatValue(value, true);
}

} // namespace

GridModel::GridModel(GridHost &grid, DataSetTableModel &source) : m_grid(grid), m_source(source)
{
    // Each "about to" signal opens a change and its partner closes it; both have to be forwarded,
    // or the views would be left inside an unfinished change.
    connect(&source, &QAbstractItemModel::modelAboutToBeReset, this, Guarded([this] { beginResetModel(); }));
    connect(&source, &QAbstractItemModel::modelReset, this, Guarded([this] { endResetModel(); }));
    connect(&source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            Guarded([this](const QModelIndex &, int first, int last) { beginInsertRows(QModelIndex(), first, last); }));
    connect(&source, &QAbstractItemModel::rowsInserted, this, Guarded([this] { endInsertRows(); }));
    connect(&source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            Guarded([this](const QModelIndex &, int first, int last) { beginRemoveRows(QModelIndex(), first, last); }));
    connect(&source, &QAbstractItemModel::rowsRemoved, this, Guarded([this] { endRemoveRows(); }));
    connect(&source, &QAbstractItemModel::dataChanged, this, Guarded([this](const QModelIndex &tl, const QModelIndex &br) {
        // The source's columns are not the grid's, so a change is reported for the whole width of
        // its rows. Without columns there is no valid index to report.
        if (columnCount() > 0) emit dataChanged(index(tl.row(), 0), index(br.row(), columnCount() - 1));
    }));
}

// Makes the views read everything again, for changes of the grid's columns, which the source's
// signals do not tell.
void GridModel::Reset()
{
    beginResetModel();
    endResetModel();
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // A grid without columns has no rows either, whatever the source holds.
    return parent.isValid() || m_grid.ColumnCount() == 0 ? 0 : m_source.rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid.ColumnCount();
}

// Turns a model row into the dataset's view row, or -1 for the record being edited or inserted. An
// inserted record takes up a model row that the view lacks, so the rows after it move up by one:
// with the insertion at row 3, row 2 stays 2, row 3 gives -1 and row 4 gives 3. Needs a dataset.
int GridModel::viewRow(int row) const
{
    const DataSet *ds = m_source.GetDataSet();
    const int current = ds->CurrentRow();
    if (ds->State() == dsInsert) return row == current ? -1 : (row > current ? row - 1 : row);
    if (ds->State() == dsEdit && row == current) return -1;
    return row;
}

Variant GridModel::RowValue(int row, Field *field) const
{
    const int r = viewRow(row);
    // The record being changed has its values in the field, not yet in the view.
    return r < 0 ? field->Value() : m_source.GetDataSet()->RowValue(r, field);
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    GridColumn *column = m_grid.Column(index.column());
    Field *field = column ? column->GetField() : nullptr;
    if (!field || !index.isValid() || index.row() >= rowCount()) return QVariant();
    // Pictures go before everything else: such a column never reaches the pick list or the formats
    // below.
    if (!column->ImageList.isEmpty()) {
        // A picture column: the picture of the value, no text.
        switch (role) {
        case Qt::DecorationRole:
            try {
                const Variant v = RowValue(index.row(), field);
                // A number outside the list gives an empty icon, and a value that cannot be read
                // as a number ends in the catch; both leave the cell blank.
                return v.isClear() ? QVariant() : QVariant(column->ImageList.value(v.toInt()));
            } catch (const Exception &) {
                return QVariant();
            }
        case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        case Qt::BackgroundRole:
            if (!m_grid.HasCellParams()) return QVariant();
            return m_grid.GetCellLook(index.row(), index.column()).Background;
        default: return QVariant();
        }
    }
    switch (role) {
    case Qt::TextAlignmentRole: return QVariant::fromValue(AlignmentToQt(column->Alignment()));
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        // Without an owner's handler the view draws with its own colours and font, and the look
        // need not be worked out.
        if (!m_grid.HasCellParams()) return QVariant();
        const GridCellLook look = m_grid.GetCellLook(index.row(), index.column());
        if (role == Qt::BackgroundRole) return look.Background;
        if (role == Qt::ForegroundRole) return look.Foreground;
        return look.Font;
    }
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::UserRole: break;
    default: return QVariant();
    }
    // Only the display is translated; the edit and user roles still give the stored value. A pick
    // list with keys also wins over the column's display format.
    if (role == Qt::DisplayRole && !column->KeyList.isEmpty()) {
        try {
            return column->PickText(RowValue(index.row(), field));
        } catch (const Exception &) {
            return QVariant();
        }
    }
    const int sourceColumn = m_source.FieldColumn(field);
    const bool ownFormat = role == Qt::DisplayRole && !column->DisplayFormat().isEmpty();
    // The source answers for a field it has a column for. The code below serves the rest: fields
    // the source lacks, and columns whose own format replaces the field's.
    if (sourceColumn >= 0 && !ownFormat) return m_source.data(m_source.index(index.row(), sourceColumn), role);
    // An exception must not pass through Qt's painting code, so a value that cannot be read or
    // formatted shows as an empty cell.
    try {
        const Variant v = RowValue(index.row(), field);
        if (ownFormat) return formatWith(*field, v, column->DisplayFormat());
        if (role == Qt::UserRole) return v.toQVariant();
        return field->FormatValue(v, role == Qt::DisplayRole);
    } catch (const Exception &) {
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) return m_source.headerData(section, orientation, role);
    const GridColumn *column = m_grid.Column(section);
    if (!column) return QVariant();
    if (role == Qt::DisplayRole) {
        QString title = column->Title();
        // A title such as "Price|Net" is shown on two lines.
        if (m_grid.UseMultiTitle()) title.replace(QLatin1Char('|'), QLatin1Char('\n'));
        return title;
    }
    return QVariant();
}

// The column, the field and the dataset must all allow it, and only fields of kind fkData qualify.
// Both flags and setData ask here, so what is offered for editing and what is accepted agree.
bool GridModel::editable(const GridColumn &column) const
{
    const Field *field = column.GetField();
    const DataSet *ds = m_source.GetDataSet();
    return field && ds && !column.ReadOnly() && !field->ReadOnly() && field->FieldKind() == fkData &&
           ds->CanModify();
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (const GridColumn *column = m_grid.Column(index.column()); column && editable(*column))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    GridColumn *column = m_grid.Column(index.column());
    DataSet *ds = m_source.GetDataSet();
    // Only the current record is edited: the grid keeps the cursor on the current row.
    if (role != Qt::EditRole || !column || !ds || !editable(*column) || index.row() != m_source.CurrentModelRow())
        return false;
    Field *field = column->GetField();
    try {
        // A text the field cannot take gets the same message as in the edits,
        // before the record is touched.
        if (!field->OnSetText)
            if (const QString chyba = FieldTextError(*field, value.toString()); !chyba.isEmpty()) RaiseValueError(chyba);
        // A record already being edited or inserted goes on in its state; otherwise editing starts
        // only now, so a refused text leaves the dataset as it was.
        if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
        field->SetText(value.toString());
        return true;
    } catch (const EAbort &) {
        // EAbort ends the edit without a message, while any other exception is reported. Either
        // way the caller gets false and nothing is thrown into Qt.
        return false;
    } catch (...) {
        HandleWidgetError(std::current_exception());
        return false;
    }
}
