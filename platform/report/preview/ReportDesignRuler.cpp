/*
 * Draws a millimetre scale that is worked out afresh from the canvas's zoom, position and strips
 * at each paint, so the ruler keeps no copy of them. An event filter on the canvas schedules the
 * repaint. paintEvent lays down the background, the white scale area and the mark of the selected
 * object, and drawScale then puts ticks and labels on top. pixelAt is the shared conversion from
 * report units to ruler pixels.
 */
#include "ReportDesignRuler.h"

#include "ReportDesignCanvas.h"
#include "ReportUnits.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <limits>

namespace {

// The least distance in ruler pixels between two labels and between two ticks; labelStepMm() and
// drawScale() coarsen their steps until it is reached.
constexpr double kRulerMinLabelPixels = 36;
constexpr double kRulerMinTickPixels = 4;

} // namespace

ReportDesignRuler::ReportDesignRuler(Qt::Orientation orientation, ReportDesignCanvas *canvas, QWidget *parent)
    : QWidget(parent), m_orientation(orientation), m_canvas(canvas)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("RulerHorizontal") : QStringLiteral("RulerVertical"));
    // Moving, resizing and repainting the canvas (scrolling, zooming, edits) moves the scale.
    m_canvas->installEventFilter(this);
}

bool ReportDesignRuler::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed here and goes on to the canvas, which still handles it.
    if (watched == m_canvas &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Paint))
        update();
    return QWidget::eventFilter(watched, event);
}

QPointF ReportDesignRuler::canvasOrigin() const
{
    // mapTo() needs an ancestor of the canvas, so without a common parent the origin is taken as
    // (0, 0). Otherwise it is the canvas corner in the ruler's own coordinates, negative once
    // scrolled.
    if (!parentWidget() || !parentWidget()->isAncestorOf(m_canvas))
        return QPointF();
    return QPointF(m_canvas->mapTo(parentWidget(), QPoint(0, 0)) - pos());
}

double ReportDesignRuler::pixelAt(double units, const ReportBand *band) const
{
    const QPointF origin = canvasOrigin();
    // The band plays no part horizontally. With origin -30, contentLeft 10 and zoom 2, a length of
    // 40 units stands at -30 + 50 * 2 = 70.
    if (m_orientation == Qt::Horizontal)
        return origin.x() + (m_canvas->contentLeft() + units) * m_canvas->zoom();
    const ReportDesignCanvas::Strip *strip = m_canvas->stripOf(band);
    if (!strip)
        return std::numeric_limits<double>::quiet_NaN();
    return origin.y() + (strip->top + units) * m_canvas->zoom();
}

double ReportDesignRuler::labelStepMm() const
{
    const double mmPixels = ReportUnitsPerMm * m_canvas->zoom();
    // Takes the first step wide enough for a label: at 2 pixels per millimetre, 10 gives 20 pixels
    // and 20 gives 40, so the step is 20. When even 100 is too narrow, 200 is used.
    for (double step : {10.0, 20.0, 50.0, 100.0})
        if (step * mmPixels >= kRulerMinLabelPixels)
            return step;
    return 200;
}

// Marks and labels from `from` (pixels along the ruler) over a length in
// report units; a label that would not stand whole beside its mark within the
// length is left out.
void ReportDesignRuler::drawScale(QPainter &p, double from, double lengthUnits) const
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    const double mmPixels = ReportUnitsPerMm * m_canvas->zoom();
    const double lengthMm = lengthUnits / ReportUnitsPerMm;
    const double label = labelStepMm();
    double tick = 1;
    // The step grows 1, 5, 10, 20 and so on: at 0.6 pixels per millimetre, 1 and 5 give 0.6 and 3
    // pixels, so 10 with 6 pixels is taken.
    while (tick * mmPixels < kRulerMinTickPixels)
        tick *= tick == 1 ? 5 : 2;
    const int thickness = horizontal ? height() : width();
    p.setPen(QColor(0x50, 0x50, 0x50));
    // The small tolerance keeps the last mark when rounding leaves the length a hair short of it.
    for (double mm = 0; mm <= lengthMm + 1e-6; mm += tick) {
        const double at = from + mm * mmPixels;
        // The small addition keeps a value just under a whole step from leaving a remainder close
        // to the full step, which would lose its label.
        const bool labelled = std::fmod(mm + 1e-6, label) < 1e-3;
        const bool half = std::fmod(mm + 1e-6, 5) < 1e-3;
        const double len = labelled ? thickness * 0.5 : half ? thickness * 0.3 : thickness * 0.15;
        if (horizontal)
            p.drawLine(QPointF(at, thickness - len), QPointF(at, thickness));
        else
            p.drawLine(QPointF(thickness - len, at), QPointF(thickness, at));
        if (labelled && mm > 0) {
            const QString text = QString::number(int(std::lround(mm)));
            const QFontMetricsF metrics(p.font());
            const double end = from + lengthUnits * m_canvas->zoom();
            if (horizontal && at + 2 + metrics.horizontalAdvance(text) <= end)
                p.drawText(QRectF(at + 2, 0, label * mmPixels - 4, thickness * 0.6), Qt::AlignLeft | Qt::AlignVCenter, text);
            else if (!horizontal && at - metrics.height() >= from)
                p.drawText(QRectF(0, at - metrics.height(), thickness - 2, metrics.height()), Qt::AlignLeft | Qt::AlignBottom, text);
        }
    }
}

void ReportDesignRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xe4, 0xe4, 0xe4));
    const ReportPage *page = m_canvas->page();
    if (!page)
        return;
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    const double zoom = m_canvas->zoom();
    const QColor scale(Qt::white), marked(0xb8, 0xd0, 0xf4), caption(0xc8, 0xd8, 0xf0);
    // A selected band or page gives null here, as does no selection, and then nothing is marked.
    auto *selected = dynamic_cast<ReportObject *>(m_canvas->selected());
    const ReportBand *selectedBand = selected ? m_canvas->bandOfObject(selected) : nullptr;
    if (m_orientation == Qt::Horizontal) {
        const double from = pixelAt(0), width = page->printableRect().width();
        p.fillRect(QRectF(from, 0, width * zoom, height()), scale);
        if (selected) {
            // Normalized because a line may have a negative width or height.
            const QRectF r = selected->rect().normalized();
            p.fillRect(QRectF(pixelAt(r.left()), 0, r.width() * zoom, height()), marked);
        }
        drawScale(p, from, width);
        return;
    }
    const QPointF origin = canvasOrigin();
    for (const ReportDesignCanvas::Strip &s : m_canvas->strips()) {
        const double captionTop = origin.y() + s.captionTop * zoom, top = pixelAt(0, s.band);
        // Bands wholly above or below the ruler are skipped.
        if (top > height() || top + s.band->height * zoom < 0)
            continue;
        p.fillRect(QRectF(0, captionTop, width(), top - captionTop), caption);
        p.fillRect(QRectF(0, top, width(), s.band->height * zoom), scale);
        if (s.band == selectedBand) {
            const QRectF r = selected->rect().normalized();
            p.fillRect(QRectF(0, pixelAt(r.top(), s.band), width(), r.height() * zoom), marked);
        }
        p.save();
        // The extra pixel leaves room for a mark at the very end of the band.
        p.setClipRect(QRectF(0, top, width(), s.band->height * zoom + 1));
        drawScale(p, top, s.band->height);
        p.restore();
    }
}
