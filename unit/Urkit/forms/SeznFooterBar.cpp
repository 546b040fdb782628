/*
 * Paints one footer cell under each visible grid column, asking OnGetFooterParams for its text and
 * background. The bar keeps no copy of column positions or texts: signals from the grid's header
 * and horizontal scroll bar only request a repaint, and paintEvent reads everything afresh.
 * ColumnText and ColumnBackground put the same question for a single column without painting.
 * Nothing here watches the grid's data, so changed footer values show at the next repaint.
 */
#include "SeznFooterBar.h"

#include "uDBGridMX.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

TSeznFooterBar::TSeznFooterBar(TDBGridMX *grid, QWidget *parent) : QWidget(parent), m_grid(grid)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QHeaderView *header = grid->horizontalHeader();
    // update() only queues a paint, so a burst of header signals while dragging ends in few
    // repaints.
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize TSeznFooterBar::sizeHint() const
{
    return {100, fontMetrics().height() + 6};
}

QString TSeznFooterBar::ColumnText(int column) const
{
    GridColumn *c = m_grid->Column(column);
    if (!c || !OnGetFooterParams) return {};
    QColor background = Color;
    QString text;
    OnGetFooterParams(*c, background, text);
    return text;
}

QColor TSeznFooterBar::ColumnBackground(int column) const
{
    GridColumn *c = m_grid->Column(column);
    QColor background = Color;
    QString text;
    if (c && OnGetFooterParams) OnGetFooterParams(*c, background, text);
    return background;
}

void TSeznFooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Color.isValid() ? Color : palette().color(QPalette::Window));
    const QHeaderView *header = m_grid->horizontalHeader();
    // The bar starts where the grid's viewport starts.
    const int offset = m_grid->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    for (int i = 0; i < m_grid->ColumnCount(); ++i) {
        if (header->isSectionHidden(i)) continue;
        GridColumn *c = m_grid->Column(i);
        QColor background = Color;
        QString text;
        if (OnGetFooterParams) OnGetFooterParams(*c, background, text);
        // The header's position already accounts for scrolling and moved columns, so only the
        // viewport offset is added: offset 20, position -30 and size 100 give a cell from -10 to
        // 89, still partly visible and therefore drawn.
        const QRect cell(offset + header->sectionViewportPosition(i), 0, header->sectionSize(i), height());
        if (cell.right() < 0 || cell.left() > width()) continue;
        if (background.isValid()) p.fillRect(cell, background);
        p.setPen(palette().color(QPalette::Mid));
        // A one-pixel pen draws the right and bottom edges just outside the rectangle, hence the
        // shrink by one.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        if (text.isEmpty()) continue;
        p.setPen(palette().color(QPalette::WindowText));
        const Qt::Alignment align = c->Alignment() == taRightJustify ? Qt::AlignRight
                                    : c->Alignment() == taCenter    ? Qt::AlignHCenter
                                                                    : Qt::AlignLeft;
        p.drawText(cell.adjusted(3, 0, -3, 0), align | Qt::AlignVCenter,
                   fontMetrics().elidedText(text, Qt::ElideRight, cell.width() - 6));
    }
}
