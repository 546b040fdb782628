/*
 * Scrolls and zooms the canvas and keeps two rulers beside the viewport. Wheel events with Ctrl,
 * whether they reach the view or are caught on the canvas by the event filter, go through zoomIn
 * or zoomOut to setZoomPercent, which scrolls so that the anchor point stays put and then reports
 * the change through onZoomChanged. The zoom itself is stored in the canvas.
 */
#include "ReportDesignView.h"

#include "ReportDesignCanvas.h"
#include "ReportDesignRuler.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

ReportDesignView::ReportDesignView(ReportDesignCanvas *canvas, QWidget *parent) : QScrollArea(parent), m_canvas(canvas)
{
    setObjectName(QStringLiteral("ScrollArea"));
    setBackgroundRole(QPalette::Dark);
    setWidget(m_canvas);
    m_horizontal = new ReportDesignRuler(Qt::Horizontal, m_canvas, this);
    m_vertical = new ReportDesignRuler(Qt::Vertical, m_canvas, this);
    // The rulers are children of the view, not of the viewport, so they do not scroll; these
    // margins make the strip they stand in.
    setViewportMargins(ReportDesignRuler::kThickness, ReportDesignRuler::kThickness, 0, 0);
    viewport()->installEventFilter(this);
    m_canvas->installEventFilter(this);
    placeRulers();
}

const std::vector<int> &ReportDesignView::zoomLevels()
{
    static const std::vector<int> levels{50, 75, 100, 125, 150, 200, 300, 400};
    return levels;
}

int ReportDesignView::zoomPercent() const
{
    return int(std::lround(m_canvas->zoom() * 100));
}

void ReportDesignView::setZoomPercent(int percent, QPoint anchor)
{
    percent = std::clamp(percent, zoomLevels().front(), zoomLevels().back());
    if (percent == zoomPercent())
        return;
    if (anchor.x() < 0 || anchor.y() < 0)
        anchor = viewport()->rect().center();
    // The canvas point under the anchor, in report units.
    const QPointF unit = QPointF(anchor - m_canvas->pos()) / m_canvas->zoom();
    m_canvas->setZoom(percent / 100.0);
    horizontalScrollBar()->setValue(int(std::lround(unit.x() * m_canvas->zoom() - anchor.x())));
    verticalScrollBar()->setValue(int(std::lround(unit.y() * m_canvas->zoom() - anchor.y())));
    if (onZoomChanged)
        onZoomChanged(zoomPercent());
}

bool ReportDesignView::zoomIn(QPoint anchor)
{
    const auto &levels = zoomLevels();
    // The first level strictly above the present one, so both 100 and 110 go to 125.
    const auto next = std::upper_bound(levels.begin(), levels.end(), zoomPercent());
    if (next == levels.end())
        return false;
    setZoomPercent(*next, anchor);
    return true;
}

bool ReportDesignView::zoomOut(QPoint anchor)
{
    const auto &levels = zoomLevels();
    // The first level not below the present one, whose predecessor is taken: 110 finds 125 and
    // goes to 100, while 100 finds itself and goes to 75.
    const auto at = std::lower_bound(levels.begin(), levels.end(), zoomPercent());
    if (at == levels.begin())
        return false;
    setZoomPercent(*std::prev(at), anchor);
    return true;
}

void ReportDesignView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    const QPoint anchor = event->position().toPoint();
    if (event->angleDelta().y() > 0)
        zoomIn(anchor);
    else if (event->angleDelta().y() < 0)
        zoomOut(anchor);
    event->accept();
}

bool ReportDesignView::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+wheel over the canvas zooms before the canvas or the view scrolls.
    if (watched == m_canvas && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // wheelEvent() takes the position as a viewport point, but this event carries one of
            // the canvas, so it is mapped first. Returning true keeps the canvas from seeing the
            // wheel as well.
            QWheelEvent mapped(m_canvas->mapTo(viewport(), wheel->position()), wheel->globalPosition(),
                               wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                               wheel->phase(), wheel->inverted());
            wheelEvent(&mapped);
            return true;
        }
    }
    // The viewport changes its size when the scroll bars come and go.
    if (watched == viewport() && event->type() == QEvent::Resize)
        placeRulers();
    return QScrollArea::eventFilter(watched, event);
}

void ReportDesignView::placeRulers()
{
    // The viewport's geometry is in the view's coordinates, as the rulers' is, so they can be set
    // directly against its edges.
    const QRect vp = viewport()->geometry();
    const int t = ReportDesignRuler::kThickness;
    m_horizontal->setGeometry(vp.left(), vp.top() - t, vp.width(), t);
    m_vertical->setGeometry(vp.left() - t, vp.top(), t, vp.height());
}
