#include "ReportPainter.h"

#include "ReportTextLayout.h"
#include "ReportUnits.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

struct ReportPainter::FontCache {
    std::shared_ptr<const ReportItemStyle> style; // keeps the key alive
    ReportTextMetrics metrics;
    explicit FontCache(std::shared_ptr<const ReportItemStyle> s) : style(std::move(s)), metrics(style->font.toQFont()) {}
};

ReportPainter::ReportPainter(ReportDrawOptions options) : m_options(std::move(options)) {}

ReportPainter::~ReportPainter() = default;

const ReportPainter::FontCache &ReportPainter::fonts(const std::shared_ptr<const ReportItemStyle> &style)
{
    auto it = m_fonts.find(style.get());
    if (it == m_fonts.end())
        it = m_fonts.emplace(style.get(), std::make_unique<FontCache>(style)).first;
    return *it->second;
}

namespace {
QPen penOf(const ReportPen &pen)
{
    QPen p(pen.color, std::max(pen.width, 0.0), pen.style);
    p.setCapStyle(Qt::FlatCap);
    return p;
}
} // namespace

void ReportPainter::drawPage(QPainter &painter, const PreparedPage &page)
{
    const QPaintDevice *device = painter.device();
    painter.save();
    // Everything is drawn in report units; text is laid out at the 96 dpi
    // reference and scaled with the rest.
    painter.scale(device->logicalDpiX() / ReportUnitsPerInch, device->logicalDpiY() / ReportUnitsPerInch);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    std::vector<bool> marks(page.items.size(), false);
    for (int i : m_options.highlighted)
        if (i >= 0 && static_cast<size_t>(i) < marks.size())
            marks[static_cast<size_t>(i)] = true;

    for (size_t i = 0; i < page.items.size(); ++i) {
        const PreparedItem &item = page.items[i];
        const QRectF &r = item.rect;
        switch (item.kind) {
        case PreparedItemKind::Text: drawText(painter, item, marks[i]); break;
        case PreparedItemKind::Line:
            if (!item.style)
                break;
            painter.setPen(penOf(item.style->pen));
            painter.drawLine(item.line());
            break;
        case PreparedItemKind::Shape: {
            if (!item.style)
                break;
            const ReportItemStyle &s = *item.style;
            painter.setPen(s.pen.width > 0 ? penOf(s.pen) : QPen(Qt::NoPen));
            painter.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
            if (s.shape == ReportShapeKind::Ellipse)
                painter.drawEllipse(r);
            else if (s.shape == ReportShapeKind::RoundRectangle)
                painter.drawRoundedRect(r, s.cornerRadius, s.cornerRadius);
            else
                painter.drawRect(r);
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case PreparedItemKind::Picture:
            drawPicture(painter, item);
            if (item.style)
                drawFrame(painter, r, item.style->frame);
            break;
        case PreparedItemKind::RichText:
            if (item.style && item.style->fill.isValid())
                painter.fillRect(r, item.style->fill);
            if (m_options.drawRichText) {
                painter.save();
                painter.setClipRect(r);
                m_options.drawRichText(painter, item.text, r);
                painter.restore();
            }
            if (item.style)
                drawFrame(painter, r, item.style->frame);
            break;
        }
    }
    painter.restore();
}

void ReportPainter::drawText(QPainter &p, const PreparedItem &item, bool highlight)
{
    if (!item.style)
        return;
    const QRectF &r = item.rect;
    const ReportItemStyle &style = *item.style;
    if (style.fill.isValid())
        p.fillRect(r, style.fill);
    if (highlight)
        p.fillRect(r, m_options.highlightColor);
    if (!item.text.isEmpty()) {
        const ReportTextMetrics &fm = fonts(item.style).metrics;
        const double innerWidth = r.width() - 2 * style.paddingX;
        QString text = item.text;
        text.remove(QLatin1Char('\r'));
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(text, fm.font(), ReportTextMetrics::referenceDevice());
        QTextOption option;
        option.setWrapMode(style.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        option.setAlignment(style.hAlign == ReportHAlign::Right    ? Qt::AlignRight
                            : style.hAlign == ReportHAlign::Center  ? Qt::AlignHCenter
                            : style.hAlign == ReportHAlign::Justify ? Qt::AlignJustify
                                                                    : Qt::AlignLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        const double step = fm.fontHeight() + style.lineSpacing;
        int count = 0;
        double widest = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(innerWidth, 0.0));
            line.setPosition(QPointF(0, count * step));
            widest = std::max(widest, line.naturalTextWidth());
            ++count;
        }
        layout.endLayout();
        const double textHeight = fm.linesHeight(count, style.lineSpacing);
        double top = r.top() + style.paddingY;
        if (style.vAlign == ReportVAlign::Center)
            top = r.top() + (r.height() - textHeight) / 2;
        else if (style.vAlign == ReportVAlign::Bottom)
            top = r.bottom() - style.paddingY - textHeight;
        const bool overflow = top < r.top() - 0.01 || top + textHeight > r.bottom() + 0.01 || widest > innerWidth + 0.01;
        if (overflow) {
            p.save();
            p.setClipRect(r);
        }
        p.setPen(style.font.color);
        layout.draw(&p, QPointF(r.left() + style.paddingX, top));
        if (overflow)
            p.restore();
    }
    drawFrame(p, r, style.frame);
}

void ReportPainter::drawFrame(QPainter &p, const QRectF &r, const ReportFrame &frame)
{
    if (!frame.any())
        return;
    p.setPen(penOf(frame.pen));
    if (frame.top)
        p.drawLine(QLineF(r.topLeft(), r.topRight()));
    if (frame.bottom)
        p.drawLine(QLineF(r.bottomLeft(), r.bottomRight()));
    if (frame.left)
        p.drawLine(QLineF(r.topLeft(), r.bottomLeft()));
    if (frame.right)
        p.drawLine(QLineF(r.topRight(), r.bottomRight()));
}

void ReportPainter::drawPicture(QPainter &p, const PreparedItem &item)
{
    if (!item.style || item.style->image.isNull())
        return;
    const ReportItemStyle &s = *item.style;
    const QImage &image = s.image;
    const QRectF &box = item.rect;
    const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 3780;
    const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 3780;
    QSizeF size(image.width() * 3780.0 / dpmX, image.height() * 3780.0 / dpmY);
    if (s.stretched) {
        if (s.keepAspect)
            size.scale(box.size(), Qt::KeepAspectRatio);
        else
            size = box.size();
    }
    QRectF target(box.topLeft(), size);
    if (s.center)
        target.moveCenter(box.center());
    p.save();
    p.setClipRect(box);
    p.drawImage(target, image);
    p.restore();
}
