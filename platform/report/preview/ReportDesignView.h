#pragma once
// The designer's canvas in a scrolled view with rulers along its top and
// left edge, zoomed in steps from 50 to 400 % (Ctrl+wheel zooms about the
// mouse; the point under it stays where it is).

#include <QPoint>
#include <QScrollArea>
#include <functional>
#include <vector>

class ReportDesignCanvas;
class ReportDesignRuler;

class ReportDesignView : public QScrollArea {
public:
    explicit ReportDesignView(ReportDesignCanvas *canvas, QWidget *parent = nullptr);

    ReportDesignCanvas *canvas() const { return m_canvas; }
    ReportDesignRuler *horizontalRuler() const { return m_horizontal; }
    ReportDesignRuler *verticalRuler() const { return m_vertical; }

    // The zoom steps, in per cent of one pixel per report unit.
    static const std::vector<int> &zoomLevels();
    int zoomPercent() const;
    // Zooms keeping the canvas point under `anchor` (a point of the viewport;
    // its centre when negative) in place; the per cent is kept within the steps.
    void setZoomPercent(int percent, QPoint anchor = QPoint(-1, -1));
    // The next step up or down; false at the end of the steps.
    bool zoomIn(QPoint anchor = QPoint(-1, -1));
    bool zoomOut(QPoint anchor = QPoint(-1, -1));

    std::function<void(int percent)> onZoomChanged;

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeRulers();

    ReportDesignCanvas *m_canvas;
    ReportDesignRuler *m_horizontal;
    ReportDesignRuler *m_vertical;
};
