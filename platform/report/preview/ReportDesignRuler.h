#pragma once
// A ruler beside the designer's canvas, in millimetres as the property editor
// gives lengths: the horizontal one from the bands' left edge, the vertical
// one from the top of each band (the bands' captions shaded between them).
// It follows the canvas as it scrolls and zooms, and marks where the object
// shown in the property editor stands.

#include <QWidget>

class ReportBand;
class ReportDesignCanvas;

class ReportDesignRuler : public QWidget {
public:
    static constexpr int kThickness = 24; // pixels

    ReportDesignRuler(Qt::Orientation orientation, ReportDesignCanvas *canvas, QWidget *parent);
    Qt::Orientation orientation() const { return m_orientation; }

    // Where a length in report units stands on the ruler, in its pixels:
    // from a band's left edge (horizontal) or from the top of the band's area
    // (vertical; NaN for a band not shown).
    double pixelAt(double units, const ReportBand *band = nullptr) const;
    // The millimetres between two labelled marks at the canvas's zoom.
    double labelStepMm() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointF canvasOrigin() const;
    void drawScale(QPainter &p, double from, double lengthUnits) const;

    Qt::Orientation m_orientation;
    ReportDesignCanvas *m_canvas;
};
