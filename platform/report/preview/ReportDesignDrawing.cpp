/*
 * Paints one template object by switching on its kind, casting it to the matching class and using
 * that class's own font, pen, fill and frame. The caller supplies the rectangle to draw in, while
 * a line also reads the object's signed width and height. Clips are set between save and restore,
 * whereas pens and fonts stay changed on the painter after the call.
 */
#include "ReportDesignDrawing.h"

#include "ReportRtfCodec.h"
#include "ReportTemplate.h"

#include <QPainter>
#include <algorithm>

void DrawReportDesignObject(QPainter &p, const ReportObject &object, const QRectF &r)
{
    switch (object.kind()) {
    case ReportComponentKind::Memo: {
        const auto &m = static_cast<const ReportMemo &>(object);
        if (m.fill.isValid()) p.fillRect(r, m.fill);
        QFont f = m.font.toQFont();
        // The size in points becomes pixels at 96 to the inch: 10 pt gives 13.33, plus 0.5, cut to
        // 13. The floor of 1 is there because Qt refuses a pixel size of zero or less.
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
        // An empty text bound to a field shows the binding as an expression, so data set Orders
        // and field Total give [Orders."Total"].
        if (text.isEmpty() && !m.dataField.isEmpty()) text = QStringLiteral("[%1.\"%2\"]").arg(m.dataSet, m.dataField);
        // The clip holds for the text alone; the frame lines below run along the edge of r, and
        // half their width would be cut off if it still applied.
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
            // Width 0 is a cosmetic pen, one pixel wide at whatever scale the painter has.
            p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 0, Qt::DotLine));
            p.drawRect(r);
        }
        break;
    }
    case ReportComponentKind::Line: {
        const auto &l = static_cast<const ReportLine &>(object);
        p.setPen(QPen(l.pen.color, l.pen.width, l.pen.style));
        // A negative width or height means the line runs left or up, so it starts from the
        // opposite edge: with r from 10 to 40 and width -30 it goes from 40 to 10.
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
        // Reset so that a rectangle drawn later as an outline is not filled with this brush.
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
        // One unit wider than r, so the borders lying on its edge are not cut.
        p.setClipRect(r.adjusted(-1, -1, 1, 1));
        // Heights below 16 units, zero included, are raised to 16 so the sample rows stay apart.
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
        // Both rows keep their height even in a low object; the clip cuts off what runs past it.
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
