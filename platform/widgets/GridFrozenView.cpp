#include "GridFrozenView.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

DBGrid::Frozen::Frozen(DBGrid &grid) : QTableView(&grid), m_grid(grid)
{
    setObjectName(QStringLiteral("GridFrozenView"));
    setModel(grid.model());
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
    connect(verticalScrollBar(), &QScrollBar::valueChanged, grid.verticalScrollBar(), &QScrollBar::setValue);
    connect(grid.verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
}

void DBGrid::Frozen::Sync()
{
    const QHeaderView *gh = m_grid.horizontalHeader();
    setSelectionBehavior(m_grid.selectionBehavior());
    setShowGrid(m_grid.showGrid());
    setPalette(m_grid.palette());
    setFont(m_grid.font());
    horizontalHeader()->setVisible(!gh->isHidden());
    horizontalHeader()->setFixedHeight(gh->height());
    verticalHeader()->setMinimumSectionSize(m_grid.verticalHeader()->minimumSectionSize());
    verticalHeader()->setDefaultSectionSize(m_grid.verticalHeader()->defaultSectionSize());
    // Setting the default size resized every row: the grown row keeps the grid's height.
    if (m_grid.m_detailRow >= 0) verticalHeader()->resizeSection(m_grid.m_detailRow, m_grid.rowHeight(m_grid.m_detailRow));
    const int count = model() ? model()->columnCount() : 0;
    for (int i = 0; i < count; ++i) {
        const bool shown = i < m_grid.m_frozenCols && !gh->isSectionHidden(i);
        setColumnHidden(i, !shown);
        if (shown) setColumnWidth(i, gh->sectionSize(i));
    }
    verticalScrollBar()->setRange(m_grid.verticalScrollBar()->minimum(), m_grid.verticalScrollBar()->maximum());
    verticalScrollBar()->setValue(m_grid.verticalScrollBar()->value());
}

void DBGrid::Frozen::mousePressEvent(QMouseEvent *e)
{
    m_grid.StopIncrementalSearch();
    if (m_grid.focusPolicy() != Qt::NoFocus) m_grid.setFocus(Qt::MouseFocusReason);
    QTableView::mousePressEvent(e);
}

void DBGrid::Frozen::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Editing happens in the grid itself.
    QTableView::mouseDoubleClickEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    if (index.isValid()) m_grid.edit(index, DoubleClicked, e);
}

void DBGrid::Frozen::wheelEvent(QWheelEvent *e)
{
    QApplication::sendEvent(m_grid.viewport(), e);
}
