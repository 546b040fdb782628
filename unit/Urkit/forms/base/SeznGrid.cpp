/*
 * Gives the list window the first say over keys, mouse presses and title clicks, and then lets the
 * base grid act on what is left. The title marker is never taken from the header's own state: it
 * is derived again from the columns' sort markers after each title click and model reset.
 */
#include "SeznGrid.h"

#include "SignalGuard.h"

#include <QHeaderView>
#include <QMouseEvent>

TSeznGrid::TSeznGrid(QWidget *parent) : TDBGridMX(parent)
{
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, Guarded([this](int logical) {
        // The header flips its own indicator on a click; the list's sort decides.
        SyncSortIndicator();
        if (OnTitleClick) OnTitleClick(logical);
    }));
    horizontalHeader()->setSortIndicatorShown(false);
    // Columns added, removed or moved: the marker follows its column.
    connect(model(), &QAbstractItemModel::modelReset, this, Guarded([this] { SyncSortIndicator(); }));
}

void TSeznGrid::SyncSortIndicator()
{
    QHeaderView *header = horizontalHeader();
    for (int i = 0; i < ColumnCount(); ++i) {
        const SortMarker marker = Column(i)->TitleSortMarker();
        if (marker == SortMarker::None) continue;
        // The loop index is a logical column, which is what the header expects, so the marker
        // stays right when columns are moved.
        header->setSortIndicator(i, marker == SortMarker::Down ? Qt::AscendingOrder : Qt::DescendingOrder);
        header->setSortIndicatorShown(true);
        return;
    }
    header->setSortIndicatorShown(false);
}

int TSeznGrid::RowAt(const QPoint &viewportPos) const
{
    // Only the height counts, so a point to the right of the last column still finds its row.
    return rowAt(viewportPos.y());
}

int TSeznGrid::ColumnAt(const QPoint &viewportPos) const
{
    return columnAt(viewportPos.x());
}

void TSeznGrid::KeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    if (OnKeyDownFirst) OnKeyDownFirst(key, modifiers);
    // A key set to 0 was consumed by the list and must not reach the base grid.
    if (key == 0) return;
    TDBGridMX::KeyDown(key, modifiers);
}

void TSeznGrid::MouseDown(QMouseEvent *e)
{
    if (OnMouseDownFirst && OnMouseDownFirst(e)) {
        e->accept();
        return;
    }
    TDBGridMX::MouseDown(e);
}
