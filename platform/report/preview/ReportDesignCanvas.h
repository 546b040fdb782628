#pragma once
// One page of a report template drawn for editing. In the designer every
// band is a strip with its caption above the band's area; in the result
// editor (free layout) the page is drawn as paper with its bands at their
// printed place.
//
// Objects are selected with the mouse: a click selects one, Shift+click adds
// or removes one, a rubber band drawn from an empty place selects every
// object it touches. The selected objects move together by dragging (into
// another band when dropped on it, keeping their place on the page) and with
// the arrows (Ctrl+arrows: to the next grid line); the one under the handle
// at its bottom-right corner is resized by dragging, all of them with
// Shift+arrows; Delete deletes them; a double click asks for editing. Bands
// are selected by their caption or empty area and made taller or lower by
// dragging the line under them; a click beside the bands selects nothing (the
// page). A text dragged in from the data tree is dropped into the band under
// the mouse.
//
// Geometry is in report units; the view draws them at zoom() pixels each.

#include "ReportTemplate.h"

#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class ReportDesignCanvas : public QWidget {
public:
    explicit ReportDesignCanvas(QWidget *parent = nullptr);

    // The mime type of a text dragged in from the data tree (UTF-8).
    static const QString &textMimeType();

    // The page to edit (not owned); freeLayout draws it as paper without captions.
    void setPage(ReportPage *page, bool freeLayout);
    ReportPage *page() const { return m_page; }
    bool freeLayout() const { return m_free; }
    void setZoom(double pixelsPerUnit);
    double zoom() const { return m_zoom; }
    // The canvas unit where a band's left edge (an object's left 0) stands.
    double contentLeft() const;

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
    // The band whose lower edge lies at the point (where dragging sets its height).
    ReportBand *bandEdgeAt(const QPointF &unitPoint) const;
    ReportBand *bandOfObject(const ReportObject *object) const;

    // The selection: a page (null), a band, or objects. selected() is the one
    // shown in the property editor (the last clicked); selectedObjects() all
    // selected objects in the order they were selected.
    ReportComponent *selected() const { return m_selected; }
    const std::vector<ReportObject *> &selectedObjects() const { return m_objects; }
    // The band of the selection (the band itself, or the object's band).
    ReportBand *selectedBand() const { return m_selectedBand; }
    void select(ReportComponent *component);
    // Several objects; the last becomes selected(). Those not on the page are left out.
    void selectObjects(const std::vector<ReportObject *> &objects);
    // Adds the object to the selection, or takes it out when it is in.
    void toggleSelected(ReportObject *object);

    // A grid of `step` units drawn in the designer; with `snap` objects
    // dragged, resized and placed land on it.
    void setGrid(double step, bool snap);
    bool snapsToGrid() const { return m_snap; }
    // The value on the nearest grid line when snapping, else as it is.
    double snapped(double value) const;
    // The paper's right edge where the page's objects stand (from the
    // printable area's left edge), and how far an object reaches towards it.
    double paperRight() const;
    static double rightOf(const ReportObject &o);

    // Edits of the selected objects; false when none is selected (or a band).
    // Objects stay on the paper across: a move stops at its edge, a resize
    // reaches it at most.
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
    // A text dropped from the data tree onto a band, at a point of the band.
    std::function<void(ReportBand *, const QPointF &bandPoint, const QString &text)> onDropText;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, RubberBand };
    void changed();
    void selectionChanged();
    void finishMove();
    bool isSelected(const ReportObject *object) const;
    QPointF toUnits(const QPointF &widgetPoint) const;
    QRectF rubberRect() const;

    ReportPage *m_page = nullptr;
    bool m_free = false;
    double m_zoom = 1;
    std::vector<Strip> m_strips;
    ReportComponent *m_selected = nullptr;
    ReportBand *m_selectedBand = nullptr;
    std::vector<ReportObject *> m_objects;
    Drag m_drag = Drag::None;
    bool m_dragMoved = false;
    bool m_dragAdds = false; // Shift held: the rubber band adds to the selection
    double m_grid = 4;
    bool m_snap = false;
    QPointF m_dragStart;
    QPointF m_dragNow;
    QRectF m_dragRect;          // the dragged object's rectangle, or the band's height in its height
    ReportBand *m_dragBand = nullptr;
    ReportObject *m_pressed = nullptr;
    std::map<ReportObject *, QPointF> m_dragOrigins; // every moved object's left and top
};

// "Titulek sestavy", "Záhlaví stránky", "Data" … for a band type.
QString ReportBandTypeCaption(ReportBandType type);
// The bands of a page in the order they are shown: title, page and column
// headers, the data bands with their headers, groups, details, children and
// footers, column footer, summary, page footer.
std::vector<ReportBand *> ReportPageBands(const ReportPage &page);
