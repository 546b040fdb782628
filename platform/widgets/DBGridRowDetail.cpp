// The row detail panel of DBGrid: the current row grows and the panel
// covers its lower part. The panel is the grid's own child (not the
// viewport's) so it stays above the frozen columns; a mask keeps it inside
// the viewport while the row is partly scrolled out.

#include "DBGrid.h"
#include "GridFrozenView.h"
#include "GridModel.h"

#include <QHeaderView>
#include <QRegion>

void DBGrid::SetRowDetailPanel(QWidget *panel, int height)
{
    if (m_detailPanel && m_detailPanel != panel) {
        m_detailPanel->hide();
        m_detailPanel->clearMask();
    }
    // The rows go back to their height before the panel (or its height) changes.
    const QPointer<QWidget> keep = panel;
    m_detailPanel = nullptr;
    UpdateRowDetail();
    m_detailPanel = keep;
    m_detailHeight = panel ? std::max(height, 1) : 0;
    if (panel) {
        panel->setParent(this);
        // The row's selection is painted across its whole height: the panel covers it.
        panel->setAutoFillBackground(true);
        panel->hide();
    }
    UpdateRowDetail();
}

void DBGrid::UpdateRowDetail()
{
    if (!m_model) return;
    const int rows = m_model->rowCount();
    int target = -1;
    if (m_detailPanel && currentIndex().isValid()) {
        const int row = currentIndex().row();
        if (row < rows && OnRowHasDetail && OnRowHasDetail(row)) target = row;
    }
    const int base = verticalHeader()->defaultSectionSize();
    const auto setHeight = [this](int row, int height) {
        verticalHeader()->resizeSection(row, height);
        if (m_frozen) m_frozen->verticalHeader()->resizeSection(row, height);
    };
    const int previous = m_detailRow;
    if (previous >= 0 && previous != target && previous < rows) setHeight(previous, base);
    m_detailRow = target;
    if (target >= 0) setHeight(target, base + m_detailHeight);
    placeRowDetail();
    if (target >= 0 && target != previous && OnRowDetailPanelShow) OnRowDetailPanelShow(target);
}

void DBGrid::placeRowDetail()
{
    if (!m_detailPanel) return;
    if (m_detailRow < 0) {
        m_detailPanel->hide();
        return;
    }
    const QRect vp = viewport()->geometry();
    const int top = vp.top() + rowViewportPosition(m_detailRow) + rowHeight(m_detailRow) - m_detailHeight;
    const QRect panel(vp.left(), top, vp.width(), m_detailHeight);
    const QRect shown = panel.intersected(vp);
    if (shown.isEmpty()) {
        m_detailPanel->hide();
        return;
    }
    m_detailPanel->setGeometry(panel);
    if (shown == panel) m_detailPanel->clearMask();
    else m_detailPanel->setMask(QRegion(shown.translated(-panel.topLeft())));
    m_detailPanel->show();
    m_detailPanel->raise();
}

void DBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    placeRowDetail();
}
