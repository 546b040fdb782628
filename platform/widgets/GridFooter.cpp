/*
 * Paints the footer in two passes, taking the column positions from the grid's header and the
 * contents from FooterLook. The scrolling cells come first, clipped to the right of the frozen
 * ones, then the frozen cells at fixed positions.
 */
#include "GridFooter.h"

#include "GridColumn.h"
#include "GridHost.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

GridFooter::GridFooter(GridHost &grid) : QWidget(&grid.View()), m_grid(grid)
{
    setObjectName(QStringLiteral("GridFooter"));
    // Qt does not clear the background with this attribute, so paintEvent has to fill the whole
    // widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int GridFooter::RowHeight() const
{
    return fontMetrics().height() + 6;
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QHeaderView *h = m_grid.View().horizontalHeader();
    // The footer starts under the row indicator; the columns start where the viewport does.
    const int left = m_grid.View().viewport()->geometry().left() - geometry().left();
    const int frozen = m_grid.FrozenCols();
    const int frozenRight = left + m_grid.FrozenWidth();
    p.save();
    // Keeps a cell that is partly scrolled away from painting over the frozen columns.
    p.setClipRect(QRect(QPoint(frozenRight, 0), QPoint(width(), height())));
    for (int i = 0; i < m_grid.ColumnCount() && i < h->count(); ++i) {
        if (h->isSectionHidden(i) || i < frozen) continue;
        paintCell(p, i, QRect(left + h->sectionViewportPosition(i), 0, h->sectionSize(i), height()));
    }
    p.restore();
    // Frozen cells stay where the unscrolled grid has them.
    for (int i = 0; i < frozen && i < m_grid.ColumnCount() && i < h->count(); ++i) {
        if (h->isSectionHidden(i)) continue;
        // sectionPosition leaves out the scroll offset that sectionViewportPosition subtracts,
        // which is what pins these cells.
        paintCell(p, i, QRect(left + h->sectionPosition(i), 0, h->sectionSize(i), height()));
    }
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
}

void GridFooter::paintCell(QPainter &p, int column, const QRect &r)
{
    QColor background;
    QString text;
    m_grid.FooterLook(column, background, text);
    p.fillRect(r, background);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(r.topRight(), r.bottomRight());
    if (text.isEmpty()) return;
    const GridColumn *c = m_grid.Column(column);
    p.setPen(palette().color(QPalette::WindowText));
    // The text is cut to the cell's width less 6, matching the margin of 3 pixels at each side.
    p.drawText(r.adjusted(3, 0, -3, 0), AlignmentToQt(c->Alignment()), fontMetrics().elidedText(text, Qt::ElideRight, r.width() - 6));
}
