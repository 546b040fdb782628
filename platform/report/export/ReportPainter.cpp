/*
 * Paints a page's items in their stored order, so later items cover earlier ones. drawPage scales
 * the painter so that its coordinates are report units times ReportTextScale, and the drawing
 * helpers convert item geometry to match. Text takes its font from metrics and is drawn either
 * directly as one line or through a QTextLayout. The metrics and the rich text pictures are kept
 * from page to page, while the note of which font the painter holds is valid for one page only.
 */
#include "ReportPainter.h"

#include "ReportRichTextImages.h"
#include "ReportRtfCodec.h"
#include "ReportTextLayout.h"
#include "ReportUnits.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

ReportPainter::ReportPainter(ReportDrawOptions options)
    : m_options(std::move(options)), m_richTextImages(std::make_unique<ReportRichTextImages>())
{
    // A drawer supplied by the caller is kept. The default one holds a plain pointer to the
    // pictures this painter owns, so a copy of the options must not be used after the painter is
    // gone.
    if (!m_options.drawRichText)
        m_options.drawRichText = [images = m_richTextImages.get()](QPainter &painter, const QString &rtf,
                                                                   const QRectF &rect) {
            DrawReportRichText(painter, rtf, rect, images);
        };
}

ReportPainter::~ReportPainter() = default;

const ReportTextMetrics &ReportPainter::metrics(const std::shared_ptr<const ReportItemStyle> &style)
{
    // Styles are looked up by address. The shared pointer stored with the entry keeps that address
    // from being reused for another style while the entry exists.
    auto it = m_styleFonts.find(style.get());
    if (it == m_styleFonts.end()) {
        // Styles that differ in other ways share the metrics of their font.
        const QFont font = style->font.toQFont();
        auto m = std::find_if(m_metrics.begin(), m_metrics.end(), [&](const auto &fm) { return fm->font() == font; });
        if (m == m_metrics.end())
            m = m_metrics.insert(m_metrics.end(), std::make_unique<ReportTextMetrics>(font));
        // The metrics are held by unique_ptr, so their addresses stay valid when m_metrics grows.
        // Both this map and m_painterFont rely on that.
        it = m_styleFonts.emplace(style.get(), StyleFont{style, m->get()}).first;
    }
    return *it->second.metrics;
}

QRectF ReportPainter::toDevice(const QRectF &r) const
{
    return QRectF(r.left() * ReportTextScale, r.top() * ReportTextScale, r.width() * ReportTextScale,
                  r.height() * ReportTextScale);
}

QPen ReportPainter::devicePen(const ReportPen &pen) const
{
    // A negative width becomes 0, which Qt draws as a line one pixel wide at any scale.
    QPen p(pen.color, std::max(pen.width * ReportTextScale, 0.0), pen.style);
    // Flat caps end a line exactly at its end points; Qt's default square cap would lengthen it by
    // half the pen's width at both ends.
    p.setCapStyle(Qt::FlatCap);
    return p;
}

void ReportPainter::drawPage(QPainter &painter, const PreparedPage &page)
{
    // The page is drawn in units of 1/ReportTextScale report unit, the units
    // text is shaped in (ReportTextLayout.h): text drawn with the measuring
    // font is exactly as wide as measured at any resolution.
    const QPaintDevice *device = painter.device();
    m_sx = device->logicalDpiX() / ReportUnitsPerInch;
    m_sy = device->logicalDpiY() / ReportUnitsPerInch;
    painter.save();
    // A position x in report units is passed as x * ReportTextScale and so lands at x * m_sx
    // device pixels.
    painter.scale(m_sx / ReportTextScale, m_sy / ReportTextScale);
    // The font of the painter passed in is unknown, so the page's first directly drawn text has to
    // set its own.
    m_painterFont = nullptr;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // PDF (and so CUPS) output would store pictures as JPEG, blurring the
    // edges of stamps and signatures; pictures keep the pixels they have.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    std::vector<bool> marks(page.items.size(), false);
    // An index outside the page is ignored, and a repeated one changes nothing.
    for (int i : m_options.highlighted)
        if (i >= 0 && static_cast<size_t>(i) < marks.size())
            marks[static_cast<size_t>(i)] = true;

    for (size_t i = 0; i < page.items.size(); ++i) {
        const PreparedItem &item = page.items[i];
        const QRectF r = toDevice(item.rect);
        switch (item.kind) {
        case PreparedItemKind::Text: drawText(painter, item, marks[i]); break;
        case PreparedItemKind::Line: {
            if (!item.style)
                break;
            const QLineF l = item.line();
            painter.setPen(devicePen(item.style->pen));
            painter.drawLine(QLineF(l.p1() * ReportTextScale, l.p2() * ReportTextScale));
            break;
        }
        case PreparedItemKind::Shape: {
            if (!item.style)
                break;
            const ReportItemStyle &s = *item.style;
            // A shape with pen width 0 gets no outline, whereas a line item with width 0 is still
            // drawn, one pixel wide.
            painter.setPen(s.pen.width > 0 ? devicePen(s.pen) : QPen(Qt::NoPen));
            painter.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
            if (s.shape == ReportShapeKind::Ellipse)
                painter.drawEllipse(r);
            else if (s.shape == ReportShapeKind::RoundRectangle)
                painter.drawRoundedRect(r, s.cornerRadius * ReportTextScale, s.cornerRadius * ReportTextScale);
            else
                painter.drawRect(r);
            // The painter is shared by all items, so a brush left set would carry over into
            // whatever a rich text drawer paints next.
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
                // Restoring also brings back the font, which keeps m_painterFont true whatever the
                // drawer sets.
                painter.save();
                painter.setClipRect(r);
                // The clip is set before this, while r still matches the painter's coordinates.
                // Scaling up again then gives the drawer plain report units, so it receives
                // item.rect and not r.
                painter.scale(ReportTextScale, ReportTextScale);
                m_options.drawRichText(painter, item.text, item.rect);
                painter.restore();
            }
            if (item.style)
                drawFrame(painter, r, item.style->frame);
            break;
        }
    }
    painter.restore();
}

// Draws fill, highlight, text and frame in that order, so the highlight covers the fill but not
// the letters. Text that fits on one line is drawn directly and returns early, after its own call
// of drawFrame; everything else is laid out below.
void ReportPainter::drawText(QPainter &p, const PreparedItem &item, bool highlight)
{
    if (!item.style)
        return;
    const QRectF &r = item.rect;
    const QRectF dr = toDevice(r);
    const ReportItemStyle &style = *item.style;
    if (style.fill.isValid())
        p.fillRect(dr, style.fill);
    if (highlight)
        p.fillRect(dr, m_options.highlightColor);
    if (!item.text.isEmpty()) {
        const ReportTextMetrics &fm = metrics(item.style);
        const double innerWidth = r.width() - 2 * style.paddingX;
        p.setPen(style.font.color);
        // One line that fits: drawn at its place without a layout of ours.
        if (style.hAlign != ReportHAlign::Justify && !item.text.contains(QLatin1Char('\n'))) {
            // For an item from 100 to 120 with font height 16 and vertical padding 1, the line's
            // top is 101 at the top, 102 centred and 103 at the bottom.
            const double top = style.vAlign == ReportVAlign::Top      ? r.top() + style.paddingY
                             : style.vAlign == ReportVAlign::Center ? r.top() + (r.height() - fm.fontHeight()) / 2
                                                                     : r.bottom() - style.paddingY - fm.fontHeight();
            // The 0.01 absorbs rounding in the sums. A line taller than its item goes on to the
            // layout, which clips it.
            if (top >= r.top() - 0.01 && top + fm.fontHeight() <= r.bottom() + 0.01) {
                const double room = innerWidth + 0.01;
                double x = r.left() + style.paddingX;
                bool fits = true;
                if (style.hAlign == ReportHAlign::Left) {
                    // Where it starts does not depend on its width, and
                    // whether it fits is mostly clear without shaping it
                    // (drawing shapes it anyway).
                    fits = fm.surelyFits(item.text, room) || fm.width(item.text) <= room;
                } else {
                    // Here the start depends on the width. For an item from 10 to 110, padding 2
                    // and text 40 wide, x is 68 when right-aligned and 40 when centred.
                    const double width = fm.width(item.text);
                    fits = width <= room;
                    x = style.hAlign == ReportHAlign::Right ? r.right() - style.paddingX - width
                                                            : r.left() + (r.width() - width) / 2;
                }
                if (fits) {
                    // Setting the same font again would make the painter look its engine up again.
                    if (m_painterFont != &fm) {
                        p.setFont(fm.font());
                        m_painterFont = &fm;
                    }
                    // QPainter places text by its baseline, so the ascent is added to the line's
                    // top.
                    p.drawText(QPointF(x, top + fm.ascent()) * ReportTextScale, item.text);
                    drawFrame(p, dr, style.frame);
                    return;
                }
            }
        }
        QString text = item.text;
        // Removing the carriage returns turns a CR LF pair into one break. The line feeds become
        // line separators because QTextLayout does not break lines at a plain line feed.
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
            // Padding wider than the item would make the inner width negative, so it is held at 0.
            line.setLineWidth(std::max(innerWidth, 0.0) * ReportTextScale);
            // Lines are placed by the step and not by the layout's own line height. With font
            // height 12 and spacing 2 the third line starts at 28, counted from the origin later
            // passed to draw.
            line.setPosition(QPointF(0, count * step * ReportTextScale));
            widest = std::max(widest, line.naturalTextWidth() / ReportTextScale);
            ++count;
        }
        layout.endLayout();
        const double textHeight = fm.linesHeight(count, style.lineSpacing);
        double top = r.top() + style.paddingY;
        if (style.vAlign == ReportVAlign::Center)
            top = r.top() + (r.height() - textHeight) / 2;
        else if (style.vAlign == ReportVAlign::Bottom)
            top = r.bottom() - style.paddingY - textHeight;
        // Centred or bottom-aligned text that is too tall starts above the item, and without word
        // wrap a line can be wider than the inner width. The clip is set just for such text.
        if (top < r.top() - 0.01 || top + textHeight > r.bottom() + 0.01 || widest > innerWidth + 0.01) {
            p.save();
            p.setClipRect(dr);
            layout.draw(&p, QPointF(r.left() + style.paddingX, top) * ReportTextScale);
            p.restore();
        } else {
            layout.draw(&p, QPointF(r.left() + style.paddingX, top) * ReportTextScale);
        }
    }
    drawFrame(p, dr, style.frame);
}

// Sides are drawn as separate lines centred on the item's edges, so half of the pen's width lies
// outside the rectangle.
void ReportPainter::drawFrame(QPainter &p, const QRectF &r, const ReportFrame &frame)
{
    if (!frame.any())
        return;
    p.setPen(devicePen(frame.pen));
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
    // Gives the picture's natural size in report units. An image 300 pixels wide at 7560 dots per
    // metre becomes 150 units wide; one without a stated resolution keeps 300.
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
    // A picture that is not stretched may be larger than its box, and what sticks out is cut off.
    p.setClipRect(toDevice(box));
    p.drawImage(toDevice(target), image);
    p.restore();
}
