#pragma once
// One page of a report template drawn for editing. In the designer every
// band is a strip with its caption above the band's area; in the result
// editor (free layout) the page is drawn as paper with its bands at their
// printed place. Objects are selected with the mouse, moved by dragging,
// resized by dragging the handle at their bottom-right corner or with
// Shift+arrows, moved with the arrows (Ctrl+arrows: to the next grid line),
// deleted with Delete; a double click asks for editing. Bands are selected by
// their caption or empty area; a click beside the bands selects nothing (the
// page).
//
// Geometry is in report units; the view draws them at zoom() pixels each.

#include "ReportTemplate.h"

#include <QWidget>
#include <functional>
#include <vector>

class ReportDesignCanvas : public QWidget {
public:
    explicit ReportDesignCanvas(QWidget *parent = nullptr);

    // The page to edit (not owned); freeLayout draws it as paper without captions.
    void setPage(ReportPage *page, bool freeLayout);
    ReportPage *page() const { return m_page; }
    void setZoom(double pixelsPerUnit);
    double zoom() const { return m_zoom; }

    // One band as it stands on the canvas: its area's top in canvas units.
    struct Strip {
        ReportBand *band = nullptr;
        QString caption;
        double captionTop = 0;
        double top = 0;
    };
    const std::vector<Strip> &strips() const { return m_strips; }
    // Rebuilds the strips after bands were added, removed or resized.
    void relayout();

    // Canvas units: where an object or a band's area stands.
    QRectF objectRect(const ReportObject *object) const;
    const Strip *stripOf(const ReportBand *band) const;
    // The topmost object under a point, else the band; null for neither.
    ReportObject *objectAt(const QPointF &unitPoint, ReportBand **band = nullptr) const;
    ReportBand *bandAt(const QPointF &unitPoint) const;

    ReportComponent *selected() const { return m_selected; }
    // The band of the selection (the band itself, or the object's band).
    ReportBand *selectedBand() const { return m_selectedBand; }
    void select(ReportComponent *component);

    // A grid of `step` units drawn in the designer; with `snap` objects
    // dragged, resized and placed land on it.
    void setGrid(double step, bool snap);
    bool snapsToGrid() const { return m_snap; }
    // The value on the nearest grid line when snapping, else as it is.
    double snapped(double value) const;

    // Edits of the selected object; false when nothing is selected (or a band).
    bool moveSelected(double dx, double dy);
    bool resizeSelected(double dw, double dh);
    bool deleteSelected();

    // Before every change of the page (the designer keeps what to undo),
    // after it, and after a change of the selection.
    std::function<void()> onAboutToChange;
    std::function<void()> onChanged;
    std::function<void(ReportComponent *)> onSelectionChanged;
    // A double click on an object.
    std::function<void(ReportObject *)> onEditObject;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Move, Resize };
    void drawObject(QPainter &p, const ReportObject &object, const QRectF &rect) const;
    ReportBand *bandOfObject(const ReportObject *object) const;
    void changed();
    QPointF toUnits(const QPointF &widgetPoint) const;

    ReportPage *m_page = nullptr;
    bool m_free = false;
    double m_zoom = 1;
    std::vector<Strip> m_strips;
    ReportComponent *m_selected = nullptr;
    ReportBand *m_selectedBand = nullptr;
    Drag m_drag = Drag::None;
    bool m_dragMoved = false;
    double m_grid = 4;
    bool m_snap = false;
    QPointF m_dragStart;
    QRectF m_dragRect;
};

// "Titulek sestavy", "Záhlaví stránky", "Data" … for a band type.
QString ReportBandTypeCaption(ReportBandType type);
// The bands of a page in the order they are shown: title, page and column
// headers, the data bands with their headers, groups, details, children and
// footers, column footer, summary, page footer.
std::vector<ReportBand *> ReportPageBands(const ReportPage &page);
