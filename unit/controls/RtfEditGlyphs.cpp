/*
 * Paints each tool bar picture on a transparent 16 by 16 pixmap. RtfEditGlyphIcon calls draw
 * twice, with dark ink for the normal state and grey ink for the disabled one. The helper
 * functions draw with the pen that draw has set on the shared painter, so they carry no colour of
 * their own for lines.
 */
#include "RtfEditGlyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
constexpr int kSize = 16;

// Five bars on rows 3, 5, 7, 9 and 11. A bar 8 wide starts at x 2 when left aligned, at 14 - 8 = 6
// when right aligned and at (16 - 8) / 2 = 4 when centred. The end point belongs to the line,
// hence the - 1.
void drawLines(QPainter &p, Qt::Alignment align)
{
    const int widths[] = {12, 8, 12, 6, 10};
    for (int i = 0; i < 5; ++i) {
        const int w = widths[i];
        const int x = align == Qt::AlignLeft ? 2 : align == Qt::AlignRight ? 14 - w : (kSize - w) / 2;
        p.drawLine(x, 3 + 2 * i, x + w - 1, 3 + 2 * i);
    }
}

void drawLetter(QPainter &p, const QString &letter, bool bold, bool italic, bool underline)
{
    QFont f(QStringLiteral("DejaVu Serif"));
    // A size in pixels keeps the letter fitted to the 16 pixel picture whatever the screen's DPI.
    f.setPixelSize(13);
    f.setBold(bold);
    f.setItalic(italic);
    p.setFont(f);
    p.drawText(QRect(0, -1, kSize, kSize - 1), Qt::AlignCenter, letter);
    if (underline) p.drawLine(4, 14, 11, 14);
}

// The white fill hides what lies below, so the second page of Copy covers part of the first. The
// text lines depend on the height: a page at y 1 with height 10 gets them on rows 4, 6 and 8. The
// brush stays white afterwards.
void drawPage(QPainter &p, int x, int y, int w, int h)
{
    p.setBrush(Qt::white);
    p.drawRect(x, y, w, h);
    for (int ly = y + 3; ly < y + h - 1; ly += 2) p.drawLine(x + 2, ly, x + w - 2, ly);
}

QPixmap draw(RtfEditGlyph glyph, const QColor &ink)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ink, 1));
    switch (glyph) {
    case RtfEditGlyph::Print:
        // The order matters: the printer's body covers the lower edge of the page, and the printed
        // sheet then covers the body.
        drawPage(p, 4, 1, 8, 6);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(1, 7, 14, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 11, 8, 4);
        p.fillRect(12, 9, 2, 1, QColor(0, 160, 0));
        break;
    case RtfEditGlyph::Cut:
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawLine(5, 1, 10, 10);
        p.drawLine(10, 1, 5, 10);
        p.drawEllipse(QRectF(2, 10, 4, 4));
        p.drawEllipse(QRectF(9, 10, 4, 4));
        break;
    case RtfEditGlyph::Copy:
        drawPage(p, 1, 1, 8, 10);
        drawPage(p, 6, 5, 8, 10);
        break;
    case RtfEditGlyph::Paste:
        p.setBrush(QColor(190, 140, 70));
        p.drawRect(1, 2, 10, 13);
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(4, 1, 4, 2);
        drawPage(p, 6, 6, 8, 9);
        break;
    case RtfEditGlyph::Undo: {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(ink, 1.6));
        QPainterPath path;
        path.moveTo(4, 6);
        path.cubicTo(9, 2, 15, 6, 12, 13);
        p.drawPath(path);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(1, 6), QPointF(6, 2), QPointF(6, 10)}));
        break;
    }
    case RtfEditGlyph::Bold: drawLetter(p, QStringLiteral("B"), true, false, false); break;
    case RtfEditGlyph::Italic: drawLetter(p, QStringLiteral("I"), false, true, false); break;
    case RtfEditGlyph::Underline: drawLetter(p, QStringLiteral("U"), false, false, true); break;
    case RtfEditGlyph::AlignLeft: drawLines(p, Qt::AlignLeft); break;
    case RtfEditGlyph::AlignCenter: drawLines(p, Qt::AlignHCenter); break;
    case RtfEditGlyph::AlignRight: drawLines(p, Qt::AlignRight); break;
    case RtfEditGlyph::Bullets:
        for (int i = 0; i < 3; ++i) {
            p.fillRect(2, 3 + 4 * i, 2, 2, ink);
            p.drawLine(6, 3 + 4 * i, 14, 3 + 4 * i);
        }
        break;
    }
    return pixmap;
}
} // namespace

QIcon RtfEditGlyphIcon(RtfEditGlyph glyph)
{
    QIcon icon(draw(glyph, QColor(32, 32, 32)));
    // Without this pixmap Qt would derive the disabled look itself. Only the ink differs; the
    // fixed fill colours stay.
    icon.addPixmap(draw(glyph, QColor(160, 160, 160)), QIcon::Disabled);
    return icon;
}
