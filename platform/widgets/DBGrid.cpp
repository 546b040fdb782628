#include "DBGrid.h"

#include "DBComboBox.h"
#include "DBNumberEdit.h"
#include "DataLink.h"
#include "DataSet.h"
#include "DataSetTableModel.h"
#include "DataSource.h"
#include "Exception.h"
#include "Field.h"
#include "GridModel.h"
#include "IniFile.h"
#include "ScopeGuard.h"
#include "SignalGuard.h"
#include "WidgetErrors.h"

#include "FloatFormat.h"
#include "GridFooter.h"
#include "GridFrozenView.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

// Follows the grid's data source: a new or reopened dataset, and the moments
// the dataset wants the editor's pending value.
class DBGrid::Link : public DataLink {
public:
    explicit Link(DBGrid &grid) : m_grid(grid) {}

protected:
    void ActiveChanged() override { m_grid.sourceChanged(); }
    void LayoutChanged() override { m_grid.sourceChanged(); }
    void DataSetChanged() override {}
    void RecordChanged(Field *) override {}
    // The record is written: the editor's text goes first, and a text the
    // field refuses stops the write.
    void UpdateData() override { m_grid.commitEditor(); }
    // The dataset leaves the record. A text typed while it was browsed puts
    // it into edit first; while it is edited, a post asks through
    // UpdateData and a cancel drops the text.
    void CheckBrowseMode() override
    {
        if (!Editing()) m_grid.commitEditor();
    }

private:
    DBGrid &m_grid;
};

// Opens editors the grid allows (read-only when the value may not change)
// and passes the editor's keys to the grid first.
class DBGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(DBGrid &grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const GridColumn *column = m_grid.Column(index.column());
        const Field *field = column ? column->GetField() : nullptr;
        QWidget *editor = nullptr;
        if (column && !column->PickList.isEmpty()) {
            // A pick list: a drop-down list of its lines.
            auto *combo = new DBComboBox(parent);
            combo->SetItems(column->PickList, column->KeyList);
            combo->ReadOnly = !m_grid.CanEditModify();
            editor = combo;
        } else if (field && IsNumericFieldType(field->DataType())) {
            auto *number = new DBNumberEdit(parent);
            number->setFrame(false);
            number->StartValueOf = [grid = &m_grid](const QString &text) { return grid->CalculatorStartValue(text); };
            // Its messages name the column's field.
            number->setAccessibleName(field->DisplayName());
            editor = number;
        } else {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        }
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setReadOnly(!m_grid.CanEditModify());
            // A text field takes no more than its size.
            if (field && IsStringFieldType(field->DataType()) && field->Size() > 0) line->setMaxLength(field->Size());
            if (column && m_grid.CanEditModify())
                for (int i = 0; i < int(column->EditButtons.size()); ++i) {
                    QAction *a = line->addAction(EditButtonIcon(column->EditButtons[size_t(i)].Style),
                                                 QLineEdit::TrailingPosition);
                    QObject::connect(a, &QAction::triggered, line, Guarded([grid = &m_grid, c = index.column(), i] {
                        if (GridColumn *col = grid->Column(c)) col->ClickEditButton(i);
                    }));
                }
        }
        m_grid.m_editor = editor;
        if (m_grid.m_frozen) m_grid.m_frozen->hide();
        return editor;
    }
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (m_grid.m_editor == editor) m_grid.m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
        m_grid.layoutFrozen();
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The record's notices while the editor's own text is written (the
        // dataset entering edit, a refused value put back) leave that text alone.
        if (editor == m_committing) return;
        if (auto *combo = dynamic_cast<DBComboBox *>(editor)) {
            combo->SetValue(Variant(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (!m_grid.CanEditModify()) return;
        if (auto *combo = dynamic_cast<DBComboBox *>(editor)) {
            const QString chosen = combo->Value().toString();
            if (chosen != index.data(Qt::EditRole).toString()) model->setData(index, chosen, Qt::EditRole);
            return;
        }
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        // An editor the user did not change leaves the record alone.
        if (!line->isModified()) return;
        m_committing = line;
        const bool taken = model->setData(index, line->text(), Qt::EditRole);
        m_committing = nullptr;
        // A refused text stays in the editor, still marked as typed, for the
        // user to correct; the model has shown why.
        m_refused = !taken;
        if (!taken) return;
        line->setModified(false);
        // The text as the field holds it now.
        QStyledItemDelegate::setEditorData(line, index);
    }

    // Writes the editor's typed text into the field. False when the field
    // refused it: the user has been told why, and the text stays in the
    // editor. A refusal the user was told of in this same turn of the event
    // loop (the focus leaving, then the click that moved it) is not told twice.
    bool commit(QWidget &editor)
    {
        auto *line = qobject_cast<QLineEdit *>(&editor);
        if (!line) {
            emit commitData(&editor);
            return true;
        }
        if (!line->isModified()) return true;
        if (m_refusedNow == line && m_refusedText == line->text()) return false;
        m_refused = false;
        emit commitData(line);
        if (!m_refused) return true;
        m_refusedNow = line;
        m_refusedText = line->text();
        QTimer::singleShot(0, this, Guarded([this] { m_refusedNow = nullptr; }));
        return false;
    }
    // The row with the detail panel keeps its cells at its top.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, cellPart(option, index), index);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, cellPart(option, index), index);
    }
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (const GridColumn *c = m_grid.Column(index.column())) {
            option->textElideMode = c->EndEllipsis ? Qt::ElideRight : Qt::ElideNone;
            // A picture column centres its picture in the cell at the pictures' own size.
            if (!c->ImageList.isEmpty()) {
                option->decorationAlignment = Qt::AlignCenter;
                option->decorationPosition = QStyleOptionViewItem::Top;
                const QList<QSize> sizes = c->ImageList.first().availableSizes();
                if (!sizes.isEmpty()) option->decorationSize = sizes.first();
                option->features &= ~QStyleOptionViewItem::HasDisplay;
            }
        }
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *line = qobject_cast<QLineEdit *>(object);
        if (event->type() == QEvent::KeyPress) {
            auto *e = static_cast<QKeyEvent *>(event);
            int key = e->key();
            m_grid.KeyDown(key, e->modifiers());
            if (key == 0) return true;
            // Keys that leave the cell leave it only when its text was taken.
            if (line && line->isModified() && leavesCell(key, e->modifiers()) && !commit(*line)) {
                line->setFocus();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && line) {
            // Another window taking the focus for a while (a message, the
            // calculator), or the focus moving inside the editor, leaves the
            // text pending in the open editor. Leaving the cell writes it, and
            // a refused text keeps the editor open and gets the focus back.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (m_committing || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
                line->isAncestorOf(QApplication::focusWidget()))
                return false;
            if (!commit(*line)) {
                RefocusAfterError(line);
                return false;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QStyleOptionViewItem cellPart(const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        if (index.row() != m_grid.m_detailRow || m_grid.m_detailHeight <= 0) return option;
        QStyleOptionViewItem cell(option);
        cell.rect.setHeight(std::max(option.rect.height() - m_grid.m_detailHeight, 1));
        return cell;
    }

    static bool leavesCell(int key, Qt::KeyboardModifiers modifiers)
    {
        switch (key) {
        case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Tab: case Qt::Key_Backtab: return true;
        // Alt+Down opens a numeric cell's calculator.
        case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
            return !modifiers.testFlag(Qt::AltModifier);
        default: return false;
        }
    }

    DBGrid &m_grid;
    // The last commit of a line editor's text was refused by the model.
    mutable bool m_refused = false;
    // The line editor whose text is being written.
    mutable const QWidget *m_committing = nullptr;
    // The editor and text refused in this turn of the event loop.
    QPointer<QLineEdit> m_refusedNow;
    QString m_refusedText;
};

// Asks the grid before a column drag may begin.
class DBGrid::Header : public QHeaderView {
public:
    explicit Header(DBGrid &grid) : QHeaderView(Qt::Horizontal, &grid), m_grid(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        const int logical = logicalIndexAt(e->position().toPoint());
        setSectionsMovable(logical >= 0 && m_grid.BeginColumnDrag(logical));
        QHeaderView::mousePressEvent(e);
    }

private:
    DBGrid &m_grid;
};

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent), m_link(std::make_unique<Link>(*this)), m_source(std::make_unique<DataSetTableModel>()),
      m_model(std::make_unique<GridModel>(*this, *m_source)), m_delegate(new Delegate(*this))
{
    m_source->SetPostOnSetData(false);
    m_source->OnCurrentRowChanged = [this](int row) { datasetScrolled(row); };
    setHorizontalHeader(new Header(*this));
    setModel(m_model.get());
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, Guarded([this] {
        applyHeader();
        datasetScrolled(m_source->CurrentModelRow());
    }));
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            Guarded([this](int logical, int, int size) { sectionResized(logical, size); }));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            Guarded([this](int logical, int oldVisual, int newVisual) { sectionMoved(logical, oldVisual, newVisual); }));
    // Any change of the rows shown changes the footer.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, Guarded([this] { footerChanged(); }));
    connect(m_model.get(), &QAbstractItemModel::layoutChanged, this, Guarded([this] { footerChanged(); }));
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, this, Guarded([this] { footerChanged(); }));
    connect(m_model.get(), &QAbstractItemModel::rowsRemoved, this, Guarded([this] { footerChanged(); }));
    connect(m_model.get(), &QAbstractItemModel::dataChanged, this, Guarded([this] { footerChanged(); }));
    // ... and may move, show or hide the row detail panel.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, Guarded([this] { UpdateRowDetail(); }));
    connect(m_model.get(), &QAbstractItemModel::layoutChanged, this, Guarded([this] { UpdateRowDetail(); }));
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, this, Guarded([this] { UpdateRowDetail(); }));
    connect(m_model.get(), &QAbstractItemModel::rowsRemoved, this, Guarded([this] { UpdateRowDetail(); }));
    connect(m_model.get(), &QAbstractItemModel::dataChanged, this, Guarded([this] { UpdateRowDetail(); }));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, Guarded([this] {
        if (m_footer) m_footer->update();
    }));
    setHorizontalScrollMode(ScrollPerPixel);
    SetOptions(m_options);
}

DBGrid::~DBGrid()
{
    m_source->OnCurrentRowChanged = nullptr;
    m_link->SetDataSource(nullptr);
    setModel(nullptr);
}

DataSource *DBGrid::GetDataSource() const
{
    return m_link->GetDataSource();
}

void DBGrid::SetDataSource(DataSource *source)
{
    m_link->SetDataSource(source);
    sourceChanged();
}

DataSet *DBGrid::GetDataSet() const
{
    return m_link->Active() ? m_link->GetDataSet() : nullptr;
}

void DBGrid::sourceChanged()
{
    StopIncrementalSearch();
    HideEditor();
    DataSet *ds = m_link->GetDataSet();
    if (m_source->GetDataSet() != ds) m_source->SetDataSet(ds);
    else m_model->Reset();
}

// --- Columns ---------------------------------------------------------------

GridColumn *DBGrid::Column(int index) const
{
    return index >= 0 && index < ColumnCount() ? m_columns[static_cast<size_t>(index)].get() : nullptr;
}

int DBGrid::ColumnIndex(const GridColumn *column) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].get() == column) return static_cast<int>(i);
    return -1;
}

GridColumn *DBGrid::AddColumn()
{
    return InsertColumn(ColumnCount());
}

GridColumn *DBGrid::InsertColumn(int index)
{
    index = std::clamp(index, 0, ColumnCount());
    HideEditor();
    auto *c = m_columns.insert(m_columns.begin() + index, std::make_unique<GridColumn>(this))->get();
    columnChanged(true);
    return c;
}

void DBGrid::DeleteColumn(int index)
{
    if (!Column(index)) return;
    HideEditor();
    m_columns.erase(m_columns.begin() + index);
    columnChanged(true);
}

void DBGrid::ClearColumns()
{
    HideEditor();
    m_columns.clear();
    columnChanged(true);
}

void DBGrid::MoveColumn(int from, int to)
{
    if (!Column(from)) return;
    to = std::clamp(to, 0, ColumnCount() - 1);
    if (from == to) return;
    HideEditor();
    GridColumn *selected = SelectedColumn();
    auto moved = std::move(m_columns[static_cast<size_t>(from)]);
    m_columns.erase(m_columns.begin() + from);
    m_columns.insert(m_columns.begin() + to, std::move(moved));
    if (selected) m_selected = ColumnIndex(selected);
    columnChanged(true);
}

void DBGrid::AddDefaultColumns()
{
    const DataSet *ds = GetDataSet();
    if (!ds) return;
    const DBGridLayoutBatch batch(*this);
    for (const auto &f : ds->GetFields())
        if (f->Visible()) AddColumn()->SetFieldName(f->FieldName());
}

int DBGrid::SelectedIndex() const
{
    return ColumnCount() == 0 ? -1 : std::clamp(m_selected, 0, ColumnCount() - 1);
}

void DBGrid::SetSelectedIndex(int index)
{
    if (!Column(index)) return;
    m_selected = index;
    const int row = m_source->CurrentModelRow();
    if (row >= 0) {
        m_syncing = true;
        setCurrentIndex(m_model->index(row, index));
        m_syncing = false;
    }
}

void DBGrid::BeginLayout()
{
    ++m_layoutLock;
}

void DBGrid::EndLayout()
{
    if (m_layoutLock == 0 || --m_layoutLock > 0) return;
    if (m_pendingStructure) m_model->Reset();
    else if (m_pendingLayout) applyHeader();
    m_pendingStructure = m_pendingLayout = false;
}

void DBGrid::BeginUpdate()
{
    if (m_updateLock++ == 0) setUpdatesEnabled(false);
}

void DBGrid::EndUpdate()
{
    if (m_updateLock > 0 && --m_updateLock == 0) setUpdatesEnabled(true);
}

void DBGrid::columnChanged(bool structure)
{
    if (m_layoutLock > 0) {
        (structure ? m_pendingStructure : m_pendingLayout) = true;
        return;
    }
    if (structure) m_model->Reset();
    else applyHeader();
}

void DBGrid::applyHeader()
{
    QHeaderView *h = horizontalHeader();
    m_applying = true;
    for (int i = 0; i < ColumnCount() && i < h->count(); ++i) {
        const GridColumn *c = Column(i);
        h->setSectionHidden(i, !c->Visible());
        if (m_autoFit && c->AutoFitColWidth()) {
            h->setSectionResizeMode(i, QHeaderView::Stretch);
        } else {
            h->setSectionResizeMode(i, m_options & dgColumnResize ? QHeaderView::Interactive : QHeaderView::Fixed);
            h->resizeSection(i, c->Width());
        }
    }
    m_applying = false;
    if (ColumnCount() > 0) emit m_model->headerDataChanged(Qt::Horizontal, 0, ColumnCount() - 1);
    viewport()->update();
    layoutFrozen();
    footerChanged();
}

void DBGrid::sectionResized(int logical, int newSize)
{
    if (logical < m_frozenCols) layoutFrozen();
    if (m_footer) m_footer->update();
    if (m_applying || newSize <= 0) return;
    if (GridColumn *c = Column(logical); c && !(m_autoFit && c->AutoFitColWidth())) {
        m_applying = true;
        c->SetWidth(newSize);
        m_applying = false;
    }
}

void DBGrid::sectionMoved(int, int oldVisual, int newVisual)
{
    if (m_applying) return;
    // The view keeps visual order = column order; the move goes to the columns.
    m_applying = true;
    horizontalHeader()->moveSection(newVisual, oldVisual);
    m_applying = false;
    MoveColumn(oldVisual, newVisual);
}

// --- Settings ----------------------------------------------------------------

void DBGrid::SetOptions(GridOptions options)
{
    const bool alwaysOff = (m_options & dgAlwaysShowEditor) && !(options & dgAlwaysShowEditor);
    m_options = options;
    horizontalHeader()->setVisible(options & dgTitles);
    verticalHeader()->setVisible(options & dgIndicator);
    setShowGrid(options & (dgColLines | dgRowLines));
    setSelectionBehavior(options & dgRowSelect ? SelectRows : SelectItems);
    setTabKeyNavigation(options & dgTabs);
    setEditTriggers(options & dgEditing ? DoubleClicked | EditKeyPressed | AnyKeyPressed : NoEditTriggers);
    if (alwaysOff) HideEditor();
    else showEditorIfAlways();
}

void DBGrid::SetAutoFitColWidths(bool on)
{
    m_autoFit = on;
    columnChanged(false);
}

void DBGrid::SetUseMultiTitle(bool on)
{
    m_multiTitle = on;
    columnChanged(false);
}

QColor DBGrid::Color() const
{
    return palette().color(QPalette::Base);
}

void DBGrid::SetColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void DBGrid::SetRowHeight(int height)
{
    m_rowHeight = height;
    if (height > 0) {
        verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
        verticalHeader()->setDefaultSectionSize(height);
    }
    // The new default resized every row, the one with the detail panel too.
    UpdateRowDetail();
    layoutFrozen();
}

GridCellLook DBGrid::GetCellLook(int row, int column)
{
    return cellLook(row, column, palette().color(QPalette::Base));
}

QColor DBGrid::CellBackground(int column, QColor background)
{
    return cellLook(m_source->CurrentModelRow(), column, background).Background;
}

GridCellLook DBGrid::cellLook(int row, int column, const QColor &background)
{
    GridCellLook look;
    look.Row = row;
    look.Background = background;
    look.Foreground = palette().color(QPalette::Text);
    look.Font = font();
    GridColumn *c = Column(column);
    if (!c || !OnGetCellParams) return look;
    const QModelIndex index = m_model->index(row, column);
    look.Focused = index.isValid() && index == currentIndex();
    look.Text = m_model->data(index, Qt::DisplayRole).toString();
    OnGetCellParams(*c, look);
    return look;
}

// --- Editor ------------------------------------------------------------------

bool DBGrid::EditorVisible() const
{
    return m_editor != nullptr && state() == EditingState;
}

bool DBGrid::cellEditable() const
{
    const QModelIndex index = currentIndex();
    const GridColumn *c = SelectedColumn();
    const DataSet *ds = GetDataSet();
    if (!index.isValid() || !c || !c->Visible() || !ds || !(m_model->flags(index) & Qt::ItemIsEditable)) return false;
    switch (ds->State()) {
    case dsBrowse: return GetDataSource()->AutoEdit() && (m_allowed & alopUpdate) && !ds->IsEmpty();
    case dsEdit:
    case dsInsert: return true;
    default: return false;
    }
}

bool DBGrid::CanEditShow()
{
    return (m_options & dgEditing) && !(m_options & dgRowSelect) && cellEditable();
}

bool DBGrid::CanEditModify()
{
    return cellEditable();
}

void DBGrid::ShowEditor()
{
    const QModelIndex index = currentIndex();
    const EditTrigger trigger = m_trigger == NoEditTriggers ? AllEditTriggers : m_trigger;
    QEvent *event = m_triggerEvent;
    m_trigger = NoEditTriggers;
    m_triggerEvent = nullptr;
    if (!index.isValid() || !CanEditShow()) {
        HideEditor();
        return;
    }
    if (EditorVisible()) return;
    // A frozen cell is edited where the grid shows it unscrolled.
    if (index.column() < m_frozenCols) horizontalScrollBar()->setValue(0);
    m_opening = true;
    QTableView::edit(index, trigger, event);
    m_opening = false;
}

void DBGrid::HideEditor()
{
    if (!m_editor) return;
    QWidget *editor = m_editor;
    const bool hadFocus = editor->hasFocus();
    m_editor = nullptr;
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    if (hadFocus) setFocus();
}

void DBGrid::showEditorIfAlways()
{
    if ((m_options & dgAlwaysShowEditor) && isVisible() && !m_editor && currentIndex().isValid()) ShowEditor();
}

void DBGrid::commitEditor()
{
    // The text the field refused was shown to the user; what asked for it stops.
    if (m_editor && state() == EditingState && !m_delegate->commit(*m_editor)) throw EAbort(QString());
}

bool DBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Opening from ShowEditor, an editor already open, or a trigger that does not edit: the view's handling.
    if (m_opening || state() == EditingState || (trigger != AllEditTriggers && !(editTriggers() & trigger)))
        return QTableView::edit(index, trigger, event);
    if (index != currentIndex()) setCurrentIndex(index);
    m_trigger = trigger;
    m_triggerEvent = event;
    ShowEditor();
    return EditorVisible();
}

void DBGrid::datasetScrolled(int row)
{
    if (m_syncing || row < 0 || ColumnCount() == 0) return;
    const QModelIndex target = m_model->index(row, SelectedIndex());
    if (currentIndex() == target) return;
    m_syncing = true;
    setCurrentIndex(target);
    m_syncing = false;
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    UpdateRowDetail();
    if (!current.isValid()) return;
    m_selected = current.column();
    DataSet *ds = GetDataSet();
    if (!m_syncing && ds && current.row() != m_source->CurrentModelRow()) {
        // The record being inserted is not counted by RecNo.
        int target = current.row();
        if (ds->State() == dsInsert && target > ds->CurrentRow()) --target;
        m_syncing = true;
        try {
            ds->SetRecNo(target + 1);
        } catch (...) {
            m_syncing = false;
            datasetScrolled(m_source->CurrentModelRow());
            HandleError(std::current_exception());
            return;
        }
        m_syncing = false;
        // Posting may have moved the records: the view follows the dataset.
        datasetScrolled(m_source->CurrentModelRow());
    }
    showEditorIfAlways();
}

// --- Events --------------------------------------------------------------------

void DBGrid::KeyDown(int &key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Escape) return;
    if (IncrementalSearching()) {
        StopIncrementalSearch();
        key = 0;
        return;
    }
    DataSet *ds = GetDataSet();
    if (ds && (ds->State() == dsEdit || ds->State() == dsInsert)) {
        // Esc drops the record's changes; an editor always shown shows the old value again.
        HideEditor();
        try {
            ds->Cancel();
        } catch (...) {
            HandleError(std::current_exception());
        }
        key = 0;
        showEditorIfAlways();
    } else if (EditorVisible()) {
        if (!(m_options & dgAlwaysShowEditor)) HideEditor();
        key = 0;
    }
}

bool DBGrid::BeginColumnDrag(int)
{
    return true;
}

void DBGrid::MouseDown(QMouseEvent *e)
{
    QTableView::mousePressEvent(e);
}

void DBGrid::keyPressEvent(QKeyEvent *e)
{
    int key = e->key();
    KeyDown(key, e->modifiers());
    if (key == 0) {
        e->accept();
        return;
    }
    if (incrementalKey(e)) {
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void DBGrid::mousePressEvent(QMouseEvent *e)
{
    StopIncrementalSearch();
    // A click on another cell leaves the editor only when its text was taken.
    if (m_editor && state() == EditingState && indexAt(e->position().toPoint()) != currentIndex() &&
        !m_delegate->commit(*m_editor)) {
        e->accept();
        m_editor->setFocus();
        return;
    }
    MouseDown(e);
}

void DBGrid::focusInEvent(QFocusEvent *e)
{
    QTableView::focusInEvent(e);
    showEditorIfAlways();
}

bool DBGrid::KeepsKey(int key) const
{
    if (!GetDataSource()) return false;
    const DataSet *ds = GetDataSource()->GetDataSet();
    return key != Qt::Key_Escape || (ds && (ds->State() == dsEdit || ds->State() == dsInsert));
}

bool DBGrid::FormChar(QChar ch)
{
    if (ch == u' ') return DropDownEditor(false);
    if (ch.toUpper() == u'K') return DropDownEditor(true);
    return false;
}

bool DBGrid::DropDownEditor(bool calculator)
{
    if (!EditorVisible()) return false;
    if (auto *number = dynamic_cast<DBNumberEdit *>(m_editor.data()); number && calculator) {
        number->DropDownCalculator();
        return true;
    }
    if (auto *combo = dynamic_cast<DBComboBox *>(m_editor.data()); combo && !calculator) {
        combo->showPopup();
        return true;
    }
    return false;
}

double DBGrid::CalculatorStartValue(const QString &text) const
{
    QString t = text;
    t.remove(u' ').remove(QChar(0x00A0));
    return StrToFloatDef(t, 0);
}

// --- Data --------------------------------------------------------------------

Variant DBGrid::RowValue(int row, const QString &fieldName) const
{
    DataSet *ds = GetDataSet();
    Field *f = ds ? ds->FindField(fieldName) : nullptr;
    if (!f || row < 0 || row >= m_model->rowCount()) return Variant::null();
    return m_model->RowValue(row, f);
}

int DBGrid::DataWidth(const GridColumn &column) const
{
    const int c = ColumnIndex(&column);
    const QFontMetrics fm(font());
    int width = 0;
    for (int r = 0; r < m_model->rowCount(); ++r)
        width = std::max(width, fm.horizontalAdvance(m_model->data(m_model->index(r, c)).toString()));
    if (m_model->rowCount() == 0)
        if (const Field *f = column.GetField()) {
            // Long texts are read in the row's hint; the column stays a size that fits a screen.
            constexpr int kMaxChars = 40;
            width = std::min(f->DisplayWidth(), kMaxChars) * fm.averageCharWidth();
        }
    return width;
}

int DBGrid::TitleWidth(const GridColumn &column) const
{
    const QHeaderView *h = horizontalHeader();
    // The style draws the title of the column with the current cell in bold.
    QFont bold = h->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const auto lines = [this](const GridColumn &c) {
        return m_multiTitle ? c.Title().split(QLatin1Char('|')) : QStringList{c.Title()};
    };
    int width = 0;
    for (const QString &line : lines(column)) width = std::max(width, fm.horizontalAdvance(line));
    // The header is as tall as its tallest title; the sort marker beside the
    // text takes half that height and two margins, the text two more.
    qsizetype rows = lines(column).size();
    for (int i = 0; i < ColumnCount(); ++i) rows = std::max(rows, lines(*Column(i)).size());
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    int height = int(rows) * fm.height() + 2 * margin;
    if (h->count() > 0) height = std::max(height, h->sizeHint().height());
    if (h->isVisible()) height = std::max(height, h->height());
    return width + 4 * margin + height / 2 + 1;
}

void DBGrid::SaveColumnsLayoutIni(const QString &iniFileName, const QString &section, bool deleteSection)
{
    IniFile ini(iniFileName);
    if (deleteSection) ini.EraseSection(section);
    for (int i = 0; i < ColumnCount(); ++i) {
        const GridColumn *c = Column(i);
        const QString value = QStringLiteral("%1, %2, %3, %4, %5, %6, %7, 0, 1")
                                  .arg(i)
                                  .arg(c->Width())
                                  .arg(static_cast<int>(c->TitleSortMarker()))
                                  .arg(c->Visible() ? 1 : 0)
                                  .arg(c->TitleSortIndex)
                                  .arg(c->DropDownRows)
                                  .arg(c->DropDownWidth);
        ini.WriteString(section, objectName() + QLatin1Char('.') + c->FieldName(), value);
    }
}

void DBGrid::HandleError(std::exception_ptr e)
{
    HandleWidgetError(e);
}

DBGridLayoutBatch::DBGridLayoutBatch(DBGrid &grid) : m_grid(grid), m_uncaught(std::uncaught_exceptions())
{
    m_grid.BeginLayout();
}

DBGridLayoutBatch::~DBGridLayoutBatch() noexcept(false)
{
    RunScopeCleanup(m_uncaught, true, [this] { m_grid.EndLayout(); });
}
