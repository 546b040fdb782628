/*
 * A second table view on the grid's own model and selection, kept in step in two ways. The linked
 * scroll bars follow each other at once, while columns, sizes and fonts are copied only when Sync
 * runs, so it has to be called after those change. Input is passed to the grid, where focus and
 * editing stay.
 */
#include "GridFrozenView.h"

#include "GridHost.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

GridFrozenView::GridFrozenView(GridHost &host) : QTableView(&host.View()), m_grid(host)
{
    QTableView &grid = host.View();
    setObjectName(QStringLiteral("GridFrozenView"));
    setModel(grid.model());
    // Comes after setModel, which installs a new selection model of its own. Model, selection and
    // delegate are read only here, so the grid must have them before this view is made.
    setSelectionModel(grid.selectionModel());
    setItemDelegate(grid.itemDelegate());
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    // The two links do not loop: a scroll bar emits valueChanged only when its value really
    // changes.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, grid.verticalScrollBar(), &QScrollBar::setValue);
    connect(grid.verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
}

void GridFrozenView::Sync()
{
    const QTableView &grid = m_grid.View();
    const QHeaderView *gh = grid.horizontalHeader();
    setSelectionBehavior(grid.selectionBehavior());
    setShowGrid(grid.showGrid());
    setPalette(grid.palette());
    setFont(grid.font());
    horizontalHeader()->setVisible(!gh->isHidden());
    horizontalHeader()->setFixedHeight(gh->height());
    verticalHeader()->setMinimumSectionSize(grid.verticalHeader()->minimumSectionSize());
    verticalHeader()->setDefaultSectionSize(grid.verticalHeader()->defaultSectionSize());
    // Setting the default size resized every row: the grown row keeps the grid's height.
    if (const int detail = m_grid.RowDetailRow(); detail >= 0) verticalHeader()->resizeSection(detail, grid.rowHeight(detail));
    const int count = model() ? model()->columnCount() : 0;
    for (int i = 0; i < count; ++i) {
        const bool shown = i < m_grid.FrozenCols() && !gh->isSectionHidden(i);
        setColumnHidden(i, !shown);
        if (shown) setColumnWidth(i, gh->sectionSize(i));
    }
    const QScrollBar *bar = grid.verticalScrollBar();
    // The range goes before the value, because setValue clamps to the range in force.
    verticalScrollBar()->setRange(bar->minimum(), bar->maximum());
    verticalScrollBar()->setValue(bar->value());
}

void GridFrozenView::mousePressEvent(QMouseEvent *e)
{
    m_grid.StopIncrementalSearch();
    // This view takes no focus itself, so a click has to give it to the grid.
    if (m_grid.View().focusPolicy() != Qt::NoFocus) m_grid.View().setFocus(Qt::MouseFocusReason);
    QTableView::mousePressEvent(e);
}

void GridFrozenView::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Editing happens in the grid itself.
    QTableView::mouseDoubleClickEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    // The index fits the grid as it is, since both views share one model.
    if (index.isValid()) m_grid.EditCell(index, DoubleClicked, e);
}

void GridFrozenView::wheelEvent(QWheelEvent *e)
{
    // The grid scrolls, and the linked bars bring this view along.
    QApplication::sendEvent(m_grid.View().viewport(), e);
}
