#include "ReportDesignCanvas.h"

#include "ReportRtfCodec.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr double kCaptionHeight = 18; // units
constexpr double kGap = 4;            // between strips
constexpr double kHandle = 6;         // the resize handle, units
constexpr double kMinSize = 4;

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
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xd8, 0xd8, 0xd8));
    setPalette(pal);
}

void ReportDesignCanvas::setPage(ReportPage *page, bool freeLayout)
{
    m_page = page;
    m_free = freeLayout;
    m_selected = nullptr;
    m_selectedBand = nullptr;
    relayout();
    if (onSelectionChanged) onSelectionChanged(nullptr);
}

void ReportDesignCanvas::setZoom(double pixelsPerUnit)
{
    m_zoom = std::clamp(pixelsPerUnit, 0.1, 8.0);
    relayout();
}

void ReportDesignCanvas::relayout()
{
    m_strips.clear();
    if (m_page) {
        if (m_free) {
            // Bands at the place they print: stacked from the top margin.
            double y = m_page->printableRect().top();
            for (ReportBand *b : ReportPageBands(*m_page)) {
                m_strips.push_back({b, ReportBandTypeCaption(b->type), y, y});
                y += b->height;
            }
        } else {
            double y = kGap;
            for (ReportBand *b : ReportPageBands(*m_page)) {
                QString caption = ReportBandTypeCaption(b->type) + QStringLiteral(": ") + b->name;
                if (b->isData() && !b->dataSet.isEmpty()) caption += QStringLiteral(" (") + b->dataSet + QLatin1Char(')');
                m_strips.push_back({b, caption, y, y + kCaptionHeight});
                y += kCaptionHeight + b->height + kGap;
            }
        }
    }
    if (m_selectedBand && !stripOf(m_selectedBand)) {
        m_selected = nullptr;
        m_selectedBand = nullptr;
    }
    updateGeometry();
    resize(sizeHint());
    update();
}

QSize ReportDesignCanvas::sizeHint() const
{
    if (!m_page) return QSize(200, 200);
    double h = m_free ? m_page->pageHeight() : kGap;
    if (!m_free && !m_strips.empty()) h = m_strips.back().top + m_strips.back().band->height + kGap;
    const double w = m_page->pageWidth() + (m_free ? 0 : 2 * kGap);
    return QSize(int(w * m_zoom) + 1, int(h * m_zoom) + 1);
}

const ReportDesignCanvas::Strip *ReportDesignCanvas::stripOf(const ReportBand *band) const
{
    for (const Strip &s : m_strips)
        if (s.band == band) return &s;
    return nullptr;
}

QRectF ReportDesignCanvas::objectRect(const ReportObject *object) const
{
    const ReportBand *band = bandOfObject(object);
    const Strip *s = band ? stripOf(band) : nullptr;
    if (!s) return {};
    const double left = m_free ? m_page->printableRect().left() : kGap;
    return object->rect().normalized().translated(left, s->top);
}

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

ReportObject *ReportDesignCanvas::objectAt(const QPointF &pt, ReportBand **band) const
{
    ReportBand *b = bandAt(pt);
    if (band) *band = b;
    if (!b) return nullptr;
    // The last drawn is on top.
    for (auto it = b->objects.rbegin(); it != b->objects.rend(); ++it) {
        QRectF r = objectRect(it->get());
        if (r.width() < kHandle || r.height() < kHandle) r.adjust(-kHandle / 2, -kHandle / 2, kHandle / 2, kHandle / 2);
        if (r.contains(pt)) return it->get();
    }
    return nullptr;
}

void ReportDesignCanvas::select(ReportComponent *component)
{
    m_selected = component;
    m_selectedBand = nullptr;
    if (auto *band = dynamic_cast<ReportBand *>(component)) m_selectedBand = band;
    else if (auto *o = dynamic_cast<ReportObject *>(component)) m_selectedBand = bandOfObject(o);
    if (component && !m_selectedBand) m_selected = nullptr;
    update();
    if (onSelectionChanged) onSelectionChanged(m_selected);
}

void ReportDesignCanvas::setGrid(double step, bool snap)
{
    m_grid = std::max(step, 1.0);
    m_snap = snap;
    update();
}

double ReportDesignCanvas::snapped(double value) const
{
    return m_snap && !m_free ? std::round(value / m_grid) * m_grid : value;
}

bool ReportDesignCanvas::moveSelected(double dx, double dy)
{
    auto *o = dynamic_cast<ReportObject *>(m_selected);
    if (!o) return false;
    if (onAboutToChange) onAboutToChange();
    o->left = std::max(0.0, o->left + dx);
    o->top = std::max(0.0, o->top + dy);
    changed();
    return true;
}

bool ReportDesignCanvas::resizeSelected(double dw, double dh)
{
    auto *o = dynamic_cast<ReportObject *>(m_selected);
    if (!o) return false;
    if (onAboutToChange) onAboutToChange();
    // A line keeps its direction; any other object stays at least a few units big.
    if (o->kind() == ReportComponentKind::Line) {
        o->width += dw;
        o->height += dh;
    } else {
        o->width = std::max(kMinSize, o->width + dw);
        o->height = std::max(kMinSize, o->height + dh);
    }
    changed();
    return true;
}

bool ReportDesignCanvas::deleteSelected()
{
    auto *o = dynamic_cast<ReportObject *>(m_selected);
    if (!o || !m_selectedBand) return false;
    if (onAboutToChange) onAboutToChange();
    auto &objects = m_selectedBand->objects;
    objects.erase(std::remove_if(objects.begin(), objects.end(), [o](const auto &p) { return p.get() == o; }),
                  objects.end());
    m_selected = m_selectedBand;
    changed();
    if (onSelectionChanged) onSelectionChanged(m_selected);
    return true;
}

void ReportDesignCanvas::changed()
{
    relayout();
    if (onChanged) onChanged();
}

QPointF ReportDesignCanvas::toUnits(const QPointF &widgetPoint) const
{
    return widgetPoint / m_zoom;
}

void ReportDesignCanvas::drawObject(QPainter &p, const ReportObject &object, const QRectF &r) const
{
    switch (object.kind()) {
    case ReportComponentKind::Memo: {
        const auto &m = static_cast<const ReportMemo &>(object);
        if (m.fill.isValid()) p.fillRect(r, m.fill);
        QFont f = m.font.toQFont();
        f.setPixelSize(std::max(1, int(m.font.size * 96.0 / 72.0 + 0.5)));
        p.setFont(f);
        p.setPen(m.font.color);
        int flags = m.wordWrap ? Qt::TextWordWrap : 0;
        switch (m.hAlign) {
        case ReportHAlign::Left: flags |= Qt::AlignLeft; break;
        case ReportHAlign::Right: flags |= Qt::AlignRight; break;
        case ReportHAlign::Center: flags |= Qt::AlignHCenter; break;
        case ReportHAlign::Justify: flags |= Qt::AlignJustify; break;
        }
        switch (m.vAlign) {
        case ReportVAlign::Top: flags |= Qt::AlignTop; break;
        case ReportVAlign::Center: flags |= Qt::AlignVCenter; break;
        case ReportVAlign::Bottom: flags |= Qt::AlignBottom; break;
        }
        QString text = m.text;
        if (text.isEmpty() && !m.dataField.isEmpty()) text = QStringLiteral("[%1.\"%2\"]").arg(m.dataSet, m.dataField);
        p.save();
        p.setClipRect(r);
        p.drawText(r.adjusted(m.paddingX, m.paddingY, -m.paddingX, -m.paddingY), flags, text);
        p.restore();
        if (m.frame.any()) {
            p.setPen(QPen(m.frame.pen.color, m.frame.pen.width, m.frame.pen.style));
            if (m.frame.left) p.drawLine(r.topLeft(), r.bottomLeft());
            if (m.frame.top) p.drawLine(r.topLeft(), r.topRight());
            if (m.frame.right) p.drawLine(r.topRight(), r.bottomRight());
            if (m.frame.bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
        } else {
            p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 0, Qt::DotLine));
            p.drawRect(r);
        }
        break;
    }
    case ReportComponentKind::Line: {
        const auto &l = static_cast<const ReportLine &>(object);
        p.setPen(QPen(l.pen.color, l.pen.width, l.pen.style));
        const QPointF a(r.left() + (object.width < 0 ? r.width() : 0), r.top() + (object.height < 0 ? r.height() : 0));
        p.drawLine(a, a + QPointF(object.width, object.height));
        break;
    }
    case ReportComponentKind::Shape: {
        const auto &s = static_cast<const ReportShape &>(object);
        p.setPen(QPen(s.pen.color, s.pen.width, s.pen.style));
        p.setBrush(s.fill.isValid() ? QBrush(s.fill) : Qt::NoBrush);
        if (s.shape == ReportShapeKind::Ellipse) p.drawEllipse(r);
        else if (s.shape == ReportShapeKind::RoundRectangle) p.drawRoundedRect(r, s.cornerRadius, s.cornerRadius);
        else p.drawRect(r);
        p.setBrush(Qt::NoBrush);
        break;
    }
    case ReportComponentKind::Picture: {
        const auto &pic = static_cast<const ReportPicture &>(object);
        if (!pic.image.isNull()) p.drawImage(r, pic.image);
        else {
            p.setPen(QPen(Qt::gray, 0, Qt::DashLine));
            p.drawRect(r);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("Obrázek"));
        }
        break;
    }
    case ReportComponentKind::RichText: {
        const auto &rich = static_cast<const ReportRichText &>(object);
        if (rich.fill.isValid()) p.fillRect(r, rich.fill);
        p.save();
        p.setClipRect(r);
        DrawReportRichText(p, rich.rtf, r);
        p.restore();
        p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 0, Qt::DotLine));
        p.drawRect(r);
        break;
    }
    case ReportComponentKind::Table: {
        // A header row and two rows of cells, the table being filled only while it prints.
        const auto &t = static_cast<const ReportTable &>(object);
        p.save();
        p.setClipRect(r.adjusted(-1, -1, 1, 1));
        const double rowHeight = std::max(t.rowHeight, 16.0);
        const double headerHeight = t.showHeader ? std::max(t.headerHeight, 16.0) : 0;
        p.setPen(QPen(t.cellStyle.frame.pen.color, 0));
        double y = r.top();
        if (t.showHeader) {
            const QRectF header(r.left(), y, r.width(), headerHeight);
            if (t.headerStyle.fill.isValid()) p.fillRect(header, t.headerStyle.fill);
            p.drawRect(header);
            QFont f = t.headerStyle.font.toQFont();
            f.setPixelSize(std::max(1, int(t.headerStyle.font.size * 96.0 / 72.0 + 0.5)));
            p.setFont(f);
            p.drawText(header, Qt::AlignCenter, object.name);
            y += headerHeight;
        }
        for (int i = 0; i < 2; ++i, y += rowHeight) {
            for (double x = r.left(); x < r.right() - 1; x += t.columnWidth)
                p.drawRect(QRectF(x, y, std::min(t.columnWidth, r.right() - x), rowHeight));
        }
        p.restore();
        break;
    }
    default:
        p.setPen(QPen(Qt::gray, 0, Qt::DashLine));
        p.drawRect(r);
        p.drawText(r, Qt::AlignCenter, object.name);
        break;
    }
}

void ReportDesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(m_zoom, m_zoom);
    if (!m_page) return;
    if (m_free) p.fillRect(QRectF(0, 0, m_page->pageWidth(), m_page->pageHeight()), Qt::white);
    const double left = m_free ? m_page->printableRect().left() : kGap;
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
            if (m_snap && m_grid * m_zoom >= 4) {
                p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0));
                for (double y = s.top; y < area.bottom(); y += m_grid)
                    for (double x = left; x < area.right(); x += m_grid) p.drawPoint(QPointF(x, y));
            }
        }
        for (const auto &o : s.band->objects)
            drawObject(p, *o, objectRect(o.get()));
    }
    if (auto *o = dynamic_cast<ReportObject *>(m_selected)) {
        const QRectF r = objectRect(o);
        p.setPen(QPen(QColor(0x20, 0x60, 0xd0), 0, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.fillRect(QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle, kHandle)), QColor(0x20, 0x60, 0xd0));
    }
}

void ReportDesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    if (event->button() != Qt::LeftButton) return;
    const QPointF pt = toUnits(event->position());
    ReportBand *band = nullptr;
    ReportObject *o = objectAt(pt, &band);
    // The handle of the selected object wins over what lies beneath it.
    if (auto *sel = dynamic_cast<ReportObject *>(m_selected)) {
        const QRectF r = objectRect(sel);
        if (QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle + 2, kHandle + 2)).contains(pt)) {
            m_drag = Drag::Resize;
            m_dragMoved = false;
            m_dragStart = pt;
            m_dragRect = sel->rect();
            return;
        }
    }
    select(o ? static_cast<ReportComponent *>(o) : band);
    if (o) {
        m_drag = Drag::Move;
        m_dragMoved = false;
        m_dragStart = pt;
        m_dragRect = o->rect();
    }
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    auto *o = dynamic_cast<ReportObject *>(m_selected);
    if (m_drag == Drag::None || !o) return;
    const QPointF d = toUnits(event->position()) - m_dragStart;
    QRectF target = m_dragRect;
    if (m_drag == Drag::Move) {
        target.moveLeft(std::max(0.0, snapped(std::round(m_dragRect.left() + d.x()))));
        target.moveTop(std::max(0.0, snapped(std::round(m_dragRect.top() + d.y()))));
    } else {
        target.setWidth(std::max(kMinSize, snapped(std::round(m_dragRect.right() + d.x())) - m_dragRect.left()));
        target.setHeight(std::max(kMinSize, snapped(std::round(m_dragRect.bottom() + d.y())) - m_dragRect.top()));
    }
    if (target == o->rect()) return;
    if (!m_dragMoved) {
        m_dragMoved = true;
        if (onAboutToChange) onAboutToChange();
    }
    o->left = target.left();
    o->top = target.top();
    o->width = target.width();
    o->height = target.height();
    update();
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None) return;
    mouseMoveEvent(event);
    const bool moved = m_dragMoved;
    m_drag = Drag::None;
    m_dragMoved = false;
    if (moved) changed();
}

void ReportDesignCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    ReportObject *o = objectAt(toUnits(event->position()));
    if (o && onEditObject) {
        select(o);
        onEditObject(o);
    }
}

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
    // Ctrl: to the next line of the grid, so an object off the grid lands on it.
    if (event->modifiers() & Qt::ControlModifier) {
        if (auto *o = dynamic_cast<ReportObject *>(m_selected)) {
            const auto toGrid = [this](double at, double d) {
                return d == 0 ? 0.0 : (d > 0 ? std::floor(at / m_grid + 1e-6) + 1 : std::ceil(at / m_grid - 1e-6) - 1) * m_grid - at;
            };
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
