#pragma once
// A plant's photo as a camera gives it, for prints with a picture per row:
// 2 000 × 2 000 pixels of JPEG (or `side` × `side`, as a phone's camera
// gives), a gradient with a shape, a fence of fine slats (detail a print at
// 300 dpi still shows) and the row's number, different in every row.
// Header-only, so benchmarks use it too.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>

inline QByteArray PlantPhotoJpeg(int row, int side = 2000)
{
    QImage image(side, side, QImage::Format_RGB32);
    QPainter p(&image);
    p.scale(side / 2000.0, side / 2000.0);
    QLinearGradient sky(0, 0, 2000, 2000);
    sky.setColorAt(0, QColor::fromHsv((row * 37) % 360, 120, 250));
    sky.setColorAt(1, QColor::fromHsv((row * 37 + 120) % 360, 200, 120));
    p.fillRect(QRectF(0, 0, 2000, 2000), sky);
    p.setPen(QPen(Qt::black, 12));
    p.setBrush(QColor::fromHsv((row * 53) % 360, 255, 200));
    p.drawEllipse(QPointF(600 + row % 800, 900), 400, 300);
    for (int x = 100; x < 1900; x += 24)
        p.fillRect(x, 1400, 6, 500, QColor(40, 30, 20));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(300);
    p.setFont(font);
    p.drawText(QRectF(0, 0, 2000, 2000), Qt::AlignCenter, QString::number(row));
    p.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return jpeg;
}
