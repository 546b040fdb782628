#pragma once
// A stamp of line art for the picture tests: one-pixel strokes of two colours
// on white (on transparency for ARGB32), whose edges a lossy encoding smears.

#include <QColor>
#include <QImage>

inline QImage LineArtStamp(QImage::Format format = QImage::Format_RGB32)
{
    QImage image(90, 48, QImage::Format_ARGB32);
    image.fill(format == QImage::Format_ARGB32 ? QColor(Qt::transparent) : QColor(Qt::white));
    for (int x = 2; x < 88; ++x) {
        image.setPixelColor(x, 2, QColor(200, 0, 0));
        image.setPixelColor(x, 45, QColor(200, 0, 0));
        image.setPixelColor(x, 10 + (x * 7) % 28, QColor(0, 0, 160));
    }
    for (int y = 2; y < 46; ++y) {
        image.setPixelColor(2, y, QColor(200, 0, 0));
        image.setPixelColor(87, y, QColor(200, 0, 0));
        if (y % 3)
            image.setPixelColor(45, y, QColor(0, 0, 160));
    }
    // A palette image keeps exactly these colours.
    return format == QImage::Format_Indexed8 ? image.convertToFormat(format, Qt::ThresholdDither)
                                             : image.convertToFormat(format);
}
