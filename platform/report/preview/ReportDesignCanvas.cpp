/*
 * Shows the bands of a report page as strips and edits their objects with mouse, keyboard and
 * dropped text. relayout() builds the strips from the page; painting, hit tests and the band
 * lookups all read them, so it has to run after bands are added, removed or resized. A press
 * chooses the kind of drag, moves apply it to the objects at once, and the release settles and
 * reports it. onAboutToChange comes before an edit touches the page, onChanged after it. Positions
 * are in report units; only toUnits() and the painter's scale know the zoom.
 */
#include "ReportDesignCanvas.h"

#include "ReportDesignDrawing.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr double kCaptionHeight = 18; // units
constexpr double kGap = 4;            // between strips
constexpr double kHandle = 6;         // the resize handle, units
// Smallest width and height that resizing gives an object; lines resized by keyboard are exempt.
constexpr double kMinSize = 4;
constexpr double kEdgePixels = 4;     // how far below a band its lower edge can be grabbed
constexpr double kRubberPixels = 3;   // a press that moves less (pixels) is a click

// Collects a band and what belongs to it from top to bottom: header, the band, its continuation,
// its details, then the footers. The order of the strips follows from this. A null band adds
// nothing.
void addBandTree(ReportBand *band, std::vector<ReportBand *> &out)
{
    if (!band) return;
    if (band->header) out.push_back(band->header.get());
    out.push_back(band);
    if (band->child) addBandTree(band->child.get(), out);
    for (const auto &d : band->details) addBandTree(d.get(), out);
    if (band->footer) out.push_back(band->footer.get());
    if (band->groupFooter) out.push_back(band->groupFooter.get());
}

} // namespace

QString ReportBandTypeCaption(ReportBandType type)
{
    switch (type) {
    case ReportBandType::ReportTitle: return QStringLiteral("Titulek sestavy");
    case ReportBandType::ReportSummary: return QStringLiteral("Souhrn sestavy");
    case ReportBandType::PageHeader: return QStringLiteral("Záhlaví stránky");
    case ReportBandType::PageFooter: return QStringLiteral("Zápatí stránky");
    case ReportBandType::ColumnHeader: return QStringLiteral("Záhlaví sloupce");
    case ReportBandType::ColumnFooter: return QStringLiteral("Zápatí sloupce");
    case ReportBandType::Header: return QStringLiteral("Záhlaví dat");
    case ReportBandType::Footer: return QStringLiteral("Zápatí dat");
    case ReportBandType::MasterData: return QStringLiteral("Data");
    case ReportBandType::DetailData: return QStringLiteral("Detail");
    case ReportBandType::GroupHeader: return QStringLiteral("Záhlaví skupiny");
    case ReportBandType::GroupFooter: return QStringLiteral("Zápatí skupiny");
    case ReportBandType::Child: return QStringLiteral("Pokračování");
    }
    return QString();
}

// The page's bands in the order the canvas stacks them, as bare pointers into the page; the list
// is outdated once a band is deleted.
std::vector<ReportBand *> ReportPageBands(const ReportPage &page)
{
    std::vector<ReportBand *> out;
    auto one = [&](const std::unique_ptr<ReportBand> &b) {
        if (b) addBandTree(b.get(), out);
    };
    if (page.titleBeforeHeader) {
        one(page.reportTitle);
        one(page.pageHeader);
    } else {
        one(page.pageHeader);
        one(page.reportTitle);
    }
    one(page.columnHeader);
    for (const auto &b : page.bands) addBandTree(b.get(), out);
    one(page.columnFooter);
    one(page.reportSummary);
    one(page.pageFooter);
    return out;
}

ReportDesignCanvas::ReportDesignCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportDesignCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    // Moves are needed without a pressed button too, for the cursor that shows what a press would
    // grab.
    setMouseTracking(true);
    setAcceptDrops(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xd8, 0xd8, 0xd8));
    setPalette(pal);
}

const QString &ReportDesignCanvas::textMimeType()
{
    // One constant for whoever starts the drag and for the drop handlers here; the data under it
    // is read as UTF-8.
    static const QString type = QStringLiteral("application/x-pelvar-report-text");
    return type;
}

void ReportDesignCanvas::setPage(ReportPage *page, bool freeLayout)
{
    m_page = page;
    m_free = freeLayout;
    // The old selection and drag point into the previous page, so they are cleared before anything
    // is laid out or reported.
    m_selected = nullptr;
    m_selectedBand = nullptr;
    m_objects.clear();
    m_drag = Drag::None;
    relayout();
    if (onSelectionChanged) onSelectionChanged(nullptr);
}

void ReportDesignCanvas::setZoom(double pixelsPerUnit)
{
    // The lower limit also keeps toUnits() from dividing by zero.
    m_zoom = std::clamp(pixelsPerUnit, 0.1, 8.0);
    relayout();
}

double ReportDesignCanvas::contentLeft() const
{
    // Objects are placed from the left edge of the printable area. The free layout shows the whole
    // paper, so they start at its margin; the strips start just after a small gap.
    return m_free && m_page ? m_page->printableRect().left() : kGap;
}

// Rebuilds the strips, drops selected objects no longer found in them, and fits the widget to the
// new size. The order matters: the selection check and sizeHint() both read the new strips.
void ReportDesignCanvas::relayout()
{
    m_strips.clear();
    if (m_page) {
        if (m_free) {
            // Bands at the place they print: stacked from the top margin.
            double y = m_page->printableRect().top();
            for (ReportBand *b : ReportPageBands(*m_page)) {
                // No caption is shown here, so the caption and the content start at the same
                // height.
                m_strips.push_back({b, ReportBandTypeCaption(b->type), y, y});
                y += b->height;
            }
        } else {
            double y = kGap;
            for (ReportBand *b : ReportPageBands(*m_page)) {
                QString caption = ReportBandTypeCaption(b->type) + QStringLiteral(": ") + b->name;
                if (b->isData() && !b->dataSet.isEmpty()) caption += QStringLiteral(" (") + b->dataSet + QLatin1Char(')');
                // Each strip takes caption, band and gap: after a first band of height 50 with its
                // caption at 4, the next caption stands at 4 + 18 + 50 + 4 = 76.
                m_strips.push_back({b, caption, y, y + kCaptionHeight});
                y += kCaptionHeight + b->height + kGap;
            }
        }
    }
    // What was deleted (or undone) is no longer selected.
    std::erase_if(m_objects, [this](ReportObject *o) { return !bandOfObject(o); });
    // The pointer is only compared with those in the strips and not followed, so the check works
    // for a band already deleted.
    if (m_selectedBand && !stripOf(m_selectedBand)) {
        m_selected = nullptr;
        m_selectedBand = nullptr;
        m_objects.clear();
    }
    updateGeometry();
    resize(sizeHint());
    update();
}

QSize ReportDesignCanvas::sizeHint() const
{
    if (!m_page) return QSize(200, 200);
    double h = m_free ? m_page->pageHeight() : kGap;
    // The last strip's end decides the height, as the strips are stacked downwards.
    if (!m_free && !m_strips.empty()) h = m_strips.back().top + m_strips.back().band->height + kGap;
    const double w = m_page->pageWidth() + (m_free ? 0 : 2 * kGap);
    // The conversion to int cuts off the fraction; the added pixel keeps the last edge visible.
    return QSize(int(w * m_zoom) + 1, int(h * m_zoom) + 1);
}

const ReportDesignCanvas::Strip *ReportDesignCanvas::stripOf(const ReportBand *band) const
{
    for (const Strip &s : m_strips)
        if (s.band == band) return &s;
    return nullptr;
}

// Turns an object's place within its band into canvas units. Normalised, so a line drawn backwards
// has a proper rectangle too; an object in none of the strips gives an empty one.
QRectF ReportDesignCanvas::objectRect(const ReportObject *object) const
{
    const ReportBand *band = bandOfObject(object);
    const Strip *s = band ? stripOf(band) : nullptr;
    if (!s) return {};
    return object->rect().normalized().translated(contentLeft(), s->top);
}

// Searches by address alone, so it may be asked about an object that no longer exists. It reads
// the bands as they are now, not as they were at the last layout.
ReportBand *ReportDesignCanvas::bandOfObject(const ReportObject *object) const
{
    for (const Strip &s : m_strips)
        for (const auto &o : s.band->objects)
            if (o.get() == object) return s.band;
    return nullptr;
}

ReportBand *ReportDesignCanvas::bandAt(const QPointF &pt) const
{
    for (const Strip &s : m_strips)
        if (pt.y() >= s.captionTop && pt.y() < s.top + std::max(s.band->height, 1.0)) return s.band;
    return nullptr;
}

// The band whose lower edge can be grabbed at a point; the free layout has no such edges.
ReportBand *ReportDesignCanvas::bandEdgeAt(const QPointF &pt) const
{
    if (m_free || !m_page) return nullptr;
    const double left = contentLeft();
    if (pt.x() < left || pt.x() > left + m_page->printableRect().width()) return nullptr;
    // The line under the band: from a pixel above its edge into the gap below it.
    for (const Strip &s : m_strips) {
        // The reach below the edge is 4 pixels but at least the gap: 4 units at zoom 2, 8 units at
        // zoom 0.5, where it extends into the next caption.
        const double bottom = s.top + s.band->height;
        if (pt.y() >= bottom - 1 / m_zoom && pt.y() < bottom + std::max(kGap, kEdgePixels / m_zoom)) return s.band;
    }
    return nullptr;
}

// Finds the topmost object at a point among those of the band there. The band is returned even
// when no object is hit, which lets a press on an empty place select it.
ReportObject *ReportDesignCanvas::objectAt(const QPointF &pt, ReportBand **band) const
{
    ReportBand *b = bandAt(pt);
    if (band) *band = b;
    if (!b) return nullptr;
    // The last drawn is on top.
    for (auto it = b->objects.rbegin(); it != b->objects.rend(); ++it) {
        QRectF r = objectRect(it->get());
        // Thin objects get 3 units more on each side, so a horizontal line of height 0 can be hit
        // within 6. Without this it could not be hit at all, as an empty rectangle contains no
        // point.
        if (r.width() < kHandle || r.height() < kHandle) r.adjust(-kHandle / 2, -kHandle / 2, kHandle / 2, kHandle / 2);
        if (r.contains(pt)) return it->get();
    }
    return nullptr;
}

bool ReportDesignCanvas::isSelected(const ReportObject *object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

void ReportDesignCanvas::selectionChanged()
{
    update();
    if (onSelectionChanged) onSelectionChanged(m_selected);
}

// Makes one component the whole selection. A band leaves the object list empty, so moving,
// resizing and deleting have nothing to act on; an object becomes the only entry.
void ReportDesignCanvas::select(ReportComponent *component)
{
    m_selected = component;
    m_selectedBand = nullptr;
    m_objects.clear();
    if (auto *band = dynamic_cast<ReportBand *>(component)) {
        m_selectedBand = stripOf(band) ? band : nullptr;
    } else if (auto *o = dynamic_cast<ReportObject *>(component)) {
        m_selectedBand = bandOfObject(o);
        if (m_selectedBand) m_objects.push_back(o);
    }
    // A component that is not on the shown page ends as no selection.
    if (component && !m_selectedBand) m_selected = nullptr;
    selectionChanged();
}

void ReportDesignCanvas::selectObjects(const std::vector<ReportObject *> &objects)
{
    std::vector<ReportObject *> chosen;
    // Objects outside the strips are skipped and repeated ones kept once; a rubber band that adds
    // to a selection may name the same object twice.
    for (ReportObject *o : objects)
        if (bandOfObject(o) && std::find(chosen.begin(), chosen.end(), o) == chosen.end()) chosen.push_back(o);
    if (chosen.empty()) {
        select(nullptr);
        return;
    }
    m_objects = std::move(chosen);
    // The last object is the main one: it carries the resize handle and is the one passed to
    // onSelectionChanged.
    m_selected = m_objects.back();
    m_selectedBand = bandOfObject(m_objects.back());
    selectionChanged();
}

void ReportDesignCanvas::toggleSelected(ReportObject *object)
{
    ReportBand *band = bandOfObject(object);
    if (!band) return;
    if (isSelected(object)) {
        std::erase(m_objects, object);
        // Taking away the last object leaves its band selected instead of nothing.
        if (m_objects.empty()) {
            select(band);
            return;
        }
        m_selected = m_objects.back();
        m_selectedBand = bandOfObject(m_objects.back());
    } else {
        m_objects.push_back(object);
        m_selected = object;
        m_selectedBand = band;
    }
    selectionChanged();
}

void ReportDesignCanvas::setGrid(double step, bool snap)
{
    // A step of at least 1 keeps snapped() from dividing by zero and the loops that paint the grid
    // from standing still.
    m_grid = std::max(step, 1.0);
    m_snap = snap;
    update();
}

double ReportDesignCanvas::snapped(double value) const
{
    // On a grid of 8, 13 becomes 16 (1.625 rounds to 2). The free layout does not snap.
    return m_snap && !m_free ? std::round(value / m_grid) * m_grid : value;
}

double ReportDesignCanvas::paperRight() const
{
    // The paper's right edge as an object's left is counted, from the printable area: a page 800
    // wide with a left margin of 40 gives 760.
    return m_page ? m_page->pageWidth() - m_page->printableRect().left() : 0;
}

double ReportDesignCanvas::rightOf(const ReportObject &o)
{
    // A line may have a negative width; its right end is then its left value.
    return o.kind() == ReportComponentKind::Line ? std::max(o.left, o.left + o.width) : o.left + o.width;
}

bool ReportDesignCanvas::moveSelected(double dx, double dy)
{
    if (m_objects.empty()) return false;
    if (onAboutToChange) onAboutToChange();
    // The object with the least room limits the step to the right for all, so their distances
    // stay. One already past the edge leaves no room, while steps to the left are not limited
    // here.
    for (const ReportObject *o : m_objects)
        dx = std::min(dx, std::max(0.0, paperRight() - rightOf(*o)));
    for (ReportObject *o : m_objects) {
        // The left and top limits hold for each object alone, so objects stopped at 0 may close up
        // on the others.
        o->left = std::max(0.0, o->left + dx);
        o->top = std::max(0.0, o->top + dy);
    }
    changed();
    return true;
}

bool ReportDesignCanvas::resizeSelected(double dw, double dh)
{
    if (m_objects.empty()) return false;
    if (onAboutToChange) onAboutToChange();
    for (ReportObject *o : m_objects) {
        // A line keeps its direction; any other object stays at least a few units big.
        if (o->kind() == ReportComponentKind::Line) {
            o->width += dw;
            o->height += dh;
        } else {
            o->width = std::max(kMinSize, o->width + dw);
            o->height = std::max(kMinSize, o->height + dh);
        }
        // Takes back only what this step added past the paper: a right end at 750 widened by 10 on
        // paper ending at 756 gives back 4. An object that was past the edge before keeps its old
        // width.
        if (dw > 0 && rightOf(*o) > paperRight())
            o->width -= std::min(dw, rightOf(*o) - paperRight());
    }
    changed();
    return true;
}

bool ReportDesignCanvas::deleteSelected()
{
    if (m_objects.empty() || !m_selectedBand) return false;
    if (onAboutToChange) onAboutToChange();
    // The band owns its objects, so erasing the entry destroys the object. Each one is looked up
    // anew because the selection may span several bands.
    for (ReportObject *o : m_objects) {
        ReportBand *band = bandOfObject(o);
        if (band) std::erase_if(band->objects, [o](const auto &p) { return p.get() == o; });
    }
    // These pointers lead nowhere now, so the list is emptied and the band selected before the
    // layout and the callbacks run.
    m_objects.clear();
    m_selected = m_selectedBand;
    changed();
    if (onSelectionChanged) onSelectionChanged(m_selected);
    return true;
}

void ReportDesignCanvas::changed()
{
    // The layout comes first, so that onChanged finds the strips matching the page.
    relayout();
    if (onChanged) onChanged();
}

QPointF ReportDesignCanvas::toUnits(const QPointF &widgetPoint) const
{
    return widgetPoint / m_zoom;
}

QRectF ReportDesignCanvas::rubberRect() const
{
    return QRectF(m_dragStart, m_dragNow).normalized();
}

void ReportDesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    // From here on everything is drawn in report units; pens of width 0 stay one pixel wide at
    // each zoom.
    p.scale(m_zoom, m_zoom);
    if (!m_page) return;
    if (m_free) p.fillRect(QRectF(0, 0, m_page->pageWidth(), m_page->pageHeight()), Qt::white);
    const double left = contentLeft();
    const double width = m_page->printableRect().width();
    for (const Strip &s : m_strips) {
        if (!m_free) {
            const QRectF caption(left, s.captionTop, width, kCaptionHeight);
            p.fillRect(caption, s.band == m_selected ? QColor(0xff, 0xd8, 0x80) : QColor(0xc8, 0xd8, 0xf0));
            QFont f = font();
            f.setPixelSize(11);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, s.caption);
            const QRectF area(left, s.top, width, s.band->height);
            p.fillRect(area, Qt::white);
            // Dots closer than 4 pixels are left out: a step of 8 shows at zoom 0.5 but not at
            // 0.4.
            if (m_snap && m_grid * m_zoom >= 4) {
                p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0));
                for (double y = s.top; y < area.bottom(); y += m_grid)
                    for (double x = left; x < area.right(); x += m_grid) p.drawPoint(QPointF(x, y));
            }
        }
        for (const auto &o : s.band->objects)
            DrawReportDesignObject(p, *o, objectRect(o.get()));
    }
    // Marks are drawn after all strips, so no later band or object covers them. The main object
    // has a dashed frame and the resize handle, the others a dotted frame and a small corner.
    for (ReportObject *o : m_objects) {
        const QRectF r = objectRect(o);
        p.setPen(QPen(QColor(0x20, 0x60, 0xd0), 0, o == m_selected ? Qt::DashLine : Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        if (o == m_selected)
            p.fillRect(QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle, kHandle)), QColor(0x20, 0x60, 0xd0));
        else
            p.fillRect(QRectF(r.topLeft(), QSizeF(kHandle / 2, kHandle / 2)), QColor(0x20, 0x60, 0xd0));
    }
    if (m_drag == Drag::RubberBand && m_dragMoved) {
        p.setPen(QPen(QColor(0x20, 0x60, 0xd0), 0, Qt::DashLine));
        p.setBrush(QColor(0x20, 0x60, 0xd0, 0x20));
        p.drawRect(rubberRect());
    }
}

// Decides what a drag will do, in order of precedence: the resize handle, a band's lower edge, an
// object, and last an empty place, which starts a rubber band. Nothing in the page is changed yet.
void ReportDesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    if (event->button() != Qt::LeftButton) return;
    const QPointF pt = toUnits(event->position());
    m_dragStart = m_dragNow = pt;
    m_dragMoved = false;
    m_pressed = nullptr;
    // The handle of the selected object wins over what lies beneath it.
    if (auto *sel = dynamic_cast<ReportObject *>(m_selected)) {
        const QRectF r = objectRect(sel);
        // Reaches 2 units past the drawn handle to the right and below, as does the cursor test in
        // mouseMoveEvent().
        if (QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle + 2, kHandle + 2)).contains(pt)) {
            m_drag = Drag::Resize;
            // The starting geometry is kept and each move is computed from it, so rounding and
            // snapping do not add up over a drag.
            m_dragRect = sel->rect();
            return;
        }
    }
    if (ReportBand *edge = bandEdgeAt(pt)) {
        select(edge);
        m_drag = Drag::BandHeight;
        m_dragBand = edge;
        // Only the height of this rectangle is used in a band drag.
        m_dragRect = QRectF(0, 0, 0, edge->height);
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    ReportBand *band = nullptr;
    ReportObject *o = objectAt(pt, &band);
    if (o) {
        if (shift) {
            toggleSelected(o);
            return;
        }
        // A press on an object already selected keeps the whole selection, so that all of it can
        // be dragged; if nothing moves, the release reduces it to this object.
        if (!isSelected(o)) {
            select(o);
        } else if (m_selected != o) {
            // Of several selected, the one clicked shows its properties.
            m_selected = o;
            m_selectedBand = bandOfObject(o);
            selectionChanged();
        }
        m_drag = Drag::Move;
        m_pressed = o;
        m_dragRect = o->rect();
        m_dragOrigins.clear();
        for (ReportObject *x : m_objects) m_dragOrigins[x] = QPointF(x->left, x->top);
        return;
    }
    // Without Shift the band under the press is selected, or nothing outside the bands. With Shift
    // the selection stays and the rubber band adds to it.
    if (!shift) select(band);
    m_drag = Drag::RubberBand;
    m_dragAdds = shift;
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pt = toUnits(event->position());
    m_dragNow = pt;
    const QPointF d = pt - m_dragStart;
    // A press that has not moved yet is a click: it selects, and moves nothing
    // (not even onto the grid).
    if (m_drag != Drag::None && !m_dragMoved && (std::abs(d.x()) + std::abs(d.y())) * m_zoom < kRubberPixels) return;
    switch (m_drag) {
    case Drag::None: {
        // The cursor shows what a press would grab.
        auto *sel = dynamic_cast<ReportObject *>(m_selected);
        const QRectF r = sel ? objectRect(sel) : QRectF();
        if (sel && QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle + 2, kHandle + 2)).contains(pt))
            setCursor(Qt::SizeFDiagCursor);
        else if (bandEdgeAt(pt))
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    case Drag::RubberBand:
        m_dragMoved = true;
        update();
        return;
    case Drag::BandHeight: {
        const double height = std::max(0.0, snapped(std::round(m_dragRect.height() + d.y())));
        if (!m_dragBand || height == m_dragBand->height) return;
        // The callback comes once per drag, just before the first real change, so a press that
        // alters nothing does not announce one.
        if (!m_dragMoved) {
            m_dragMoved = true;
            if (onAboutToChange) onAboutToChange();
        }
        m_dragBand->height = height;
        // The strips below shift with the new height, so a repaint alone would not do.
        relayout();
        return;
    }
    case Drag::Resize: {
        auto *o = dynamic_cast<ReportObject *>(m_selected);
        if (!o) return;
        QRectF target = m_dragRect;
        // The edge is snapped, not the width: left 5 and width 20 dragged by 6 on a grid of 8 move
        // the right edge from 31 to 32, a width of 27.
        target.setWidth(std::max(kMinSize, snapped(std::round(m_dragRect.right() + d.x())) - m_dragRect.left()));
        // Only growth is stopped at the paper's edge; an object already past it may keep its right
        // edge.
        if (target.right() > paperRight() && target.width() > m_dragRect.width())
            target.setRight(std::max(m_dragRect.right(), paperRight()));
        target.setHeight(std::max(kMinSize, snapped(std::round(m_dragRect.bottom() + d.y())) - m_dragRect.top()));
        if (target == o->rect()) return;
        if (!m_dragMoved) {
            m_dragMoved = true;
            if (onAboutToChange) onAboutToChange();
        }
        o->width = target.width();
        o->height = target.height();
        // A repaint is enough, as the strips do not depend on objects.
        update();
        return;
    }
    case Drag::Move: {
        if (!m_pressed) return;
        // The object under the mouse lands on the grid; the others keep their distance to it.
        const double left = std::max(0.0, snapped(std::round(m_dragRect.left() + d.x())));
        // Among strips the top may go negative for now, which lets an object be dragged into a
        // band above; finishMove() settles it on release.
        double top = snapped(std::round(m_dragRect.top() + d.y()));
        if (m_free) top = std::max(0.0, top);
        QPointF shift(left - m_dragRect.left(), top - m_dragRect.top());
        // None of them past the paper's right edge.
        for (const auto &[o, origin] : m_dragOrigins)
            shift.setX(std::min(shift.x(), std::max(0.0, paperRight() - (rightOf(*o) - o->left + origin.x()))));
        // Nothing to do while the pressed object already stands at its target, as on small moves
        // within one grid step.
        if (QPointF(m_pressed->left, m_pressed->top) == m_dragRect.topLeft() + shift) return;
        if (!m_dragMoved) {
            m_dragMoved = true;
            if (onAboutToChange) onAboutToChange();
        }
        for (const auto &[o, origin] : m_dragOrigins) {
            o->left = std::max(0.0, origin.x() + shift.x());
            o->top = m_free ? std::max(0.0, origin.y() + shift.y()) : origin.y() + shift.y();
        }
        update();
        return;
    }
    }
}

// Moved objects whose top now stands in another band go into it, keeping
// their place on the page; the others stay in their band, not above it.
void ReportDesignCanvas::finishMove()
{
    for (const auto &entry : m_dragOrigins) {
        ReportObject *o = entry.first;
        ReportBand *own = bandOfObject(o);
        const Strip *from = own ? stripOf(own) : nullptr;
        if (!from) continue;
        // Height on the canvas, the common measure for both bands.
        const double y = from->top + o->top;
        const Strip *to = nullptr;
        if (!m_free)
            for (const Strip &s : m_strips)
                if (y >= s.captionTop && y < s.top + std::max(s.band->height, 1.0)) to = &s;
        // Dropped in its own band or outside all of them, the object stays where it belongs, and a
        // top above the band becomes 0.
        if (!to || to->band == own) {
            o->top = std::max(0.0, o->top);
            continue;
        }
        auto it = std::find_if(own->objects.begin(), own->objects.end(), [o](const auto &p) { return p.get() == o; });
        // Ownership is taken out before the entry is erased; otherwise the object would be
        // destroyed. Its address stays the same, so the selection remains valid.
        std::unique_ptr<ReportObject> moved = std::move(*it);
        own->objects.erase(it);
        // A top of 90 in a strip starting at 22 stands at 112; in one starting at 94 it becomes
        // 18, and 16 on a grid of 8. A drop on the caption gives a negative value, raised to 0.
        moved->top = std::max(0.0, snapped(std::round(y - to->top)));
        to->band->add(std::move(moved));
    }
    m_dragOrigins.clear();
    // The main object may have changed its band.
    if (auto *o = dynamic_cast<ReportObject *>(m_selected)) m_selectedBand = bandOfObject(o);
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None) return;
    // Applies the final mouse position; it has to run while the drag is still set, as the move
    // handler goes by it.
    mouseMoveEvent(event);
    // The state is copied and cleared before the callbacks below run, so they find the canvas out
    // of its drag.
    const Drag drag = m_drag;
    const bool moved = m_dragMoved;
    m_drag = Drag::None;
    m_dragMoved = false;
    switch (drag) {
    case Drag::RubberBand: {
        if (!moved) break;
        std::vector<ReportObject *> hit = m_dragAdds ? m_objects : std::vector<ReportObject *>();
        const QRectF area = rubberRect();
        // The half unit on each side gives lines without width or height an area, as an empty
        // rectangle intersects nothing.
        for (const Strip &s : m_strips)
            for (const auto &o : s.band->objects)
                if (objectRect(o.get()).adjusted(-0.5, -0.5, 0.5, 0.5).intersects(area)) hit.push_back(o.get());
        // With nothing hit, the selection made by the press stays.
        if (!hit.empty()) selectObjects(hit);
        update();
        break;
    }
    case Drag::Move:
        if (moved) {
            finishMove();
            changed();
        } else if (m_objects.size() > 1 && m_pressed && !(event->modifiers() & Qt::ShiftModifier)) {
            // A plain click on one of several selected objects now leaves only that one.
            select(m_pressed);
        }
        break;
    case Drag::Resize:
    case Drag::BandHeight:
        // onChanged is called once here, not during the drag.
        if (moved) changed();
        break;
    case Drag::None: break;
    }
    m_pressed = nullptr;
    m_dragBand = nullptr;
}

void ReportDesignCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    ReportObject *o = objectAt(toUnits(event->position()));
    if (o && onEditObject) {
        select(o);
        onEditObject(o);
    }
}

// Arrows move the selected objects, with Shift they resize them, and Ctrl goes by the grid instead
// of one unit. Keys that find nothing to act on go to the base class, except Enter.
void ReportDesignCanvas::keyPressEvent(QKeyEvent *event)
{
    const double step = event->modifiers() & Qt::ControlModifier ? m_grid : 1;
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    case Qt::Key_Delete:
        if (!deleteSelected()) QWidget::keyPressEvent(event);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *o = dynamic_cast<ReportObject *>(m_selected); o && onEditObject) onEditObject(o);
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    // Ctrl: to the next line of the grid, so an object off the grid lands on
    // it; the others selected keep their distance to it.
    if (event->modifiers() & Qt::ControlModifier) {
        if (auto *o = dynamic_cast<ReportObject *>(m_selected)) {
            // Distance to the next grid line in the direction of d. With a grid of 8, an edge at
            // 13 goes +3 to 16 or -5 to 8, and one at 16 goes +8 to 24. The 1e-6 makes a value a
            // hair short of a line count as on it. An axis without a step stays at 0.
            const auto toGrid = [this](double at, double d) {
                return d == 0 ? 0.0 : (d > 0 ? std::floor(at / m_grid + 1e-6) + 1 : std::ceil(at / m_grid - 1e-6) - 1) * m_grid - at;
            };
            // Resizing brings the right and bottom edges to the grid, moving the left and top
            // ones.
            if (resize) {
                dx = toGrid(o->left + o->width, dx);
                dy = toGrid(o->top + o->height, dy);
            } else {
                dx = toGrid(o->left, dx);
                dy = toGrid(o->top, dy);
            }
        }
    }
    if (!(resize ? resizeSelected(dx, dy) : moveSelected(dx, dy))) QWidget::keyPressEvent(event);
}

void ReportDesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Only the kind of data is checked on entry; whether a band lies under the mouse is decided
    // with each move.
    if (!m_free && event->mimeData()->hasFormat(textMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReportDesignCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_free && event->mimeData()->hasFormat(textMimeType()) && bandAt(toUnits(event->position())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReportDesignCanvas::dropEvent(QDropEvent *event)
{
    const QPointF pt = toUnits(event->position());
    ReportBand *band = m_free ? nullptr : bandAt(pt);
    const Strip *strip = band ? stripOf(band) : nullptr;
    const QString text = QString::fromUtf8(event->mimeData()->data(textMimeType()));
    // Checked again at the drop, with the text itself now read: no band or no text refuses it.
    if (!strip || text.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The place is given within the band. A drop on the caption lies above the content and counts
    // as its top, 0.
    if (onDropText) onDropText(band, QPointF(std::max(0.0, pt.x() - contentLeft()), std::max(0.0, pt.y() - strip->top)), text);
}
