#include "ReportPictureFit.h"

#include <QRect>
#include <algorithm>
#include <cmath>

namespace {

// Dots per metre of a picture that does not say: 96 dpi, one pixel a report unit.
constexpr double kReportPictureDefaultDpm = 3780;

double picturePpm(int dotsPerMeter)
{
    return dotsPerMeter > 0 ? dotsPerMeter : kReportPictureDefaultDpm;
}

// Pixels of one side of what shows: all of them, or those the box leaves,
// in the middle when the picture is centred (as many on both sides left out).
void pictureShownSpan(int pixels, double shown, bool center, int &from, int &count)
{
    count = std::clamp(static_cast<int>(std::ceil(shown - 1e-6)), 1, pixels);
    from = 0;
    if (center) {
        count += (pixels - count) % 2;
        from = (pixels - count) / 2;
    }
}

} // namespace

ReportPicturePart ReportPictureShownPart(const QSize &pixels, const QSizeF &dotsPerMeter, const QSizeF &box,
                                         const ReportPictureFitting &fitting)
{
    ReportPicturePart part{QRect(QPoint(), pixels), pixels};
    if (pixels.isEmpty() || !(box.width() > 0) || !(box.height() > 0))
        return part;
    const double ppmX = picturePpm(dotsPerMeter.width()), ppmY = picturePpm(dotsPerMeter.height());
    // The picture's size on paper as the outputs draw it (ReportPainter).
    const QSizeF natural(pixels.width() * kReportPictureDefaultDpm / ppmX,
                         pixels.height() * kReportPictureDefaultDpm / ppmY);
    QSizeF drawn = natural;
    if (fitting.stretched) {
        if (fitting.keepAspect)
            drawn.scale(box, Qt::KeepAspectRatio);
        else
            drawn = box;
    }
    if (!(drawn.width() > 0) || !(drawn.height() > 0))
        return part;
    // Picture pixels per report unit where it is drawn.
    const double perUnitX = pixels.width() / drawn.width(), perUnitY = pixels.height() / drawn.height();
    if (!fitting.stretched) {
        // At its own size the box cuts it: only what lies within the box shows.
        int x = 0, y = 0, w = 0, h = 0;
        pictureShownSpan(pixels.width(), std::min(drawn.width(), box.width()) * perUnitX, fitting.center, x, w);
        pictureShownSpan(pixels.height(), std::min(drawn.height(), box.height()) * perUnitY, fitting.center, y, h);
        part.source = QRect(x, y, w, h);
    }
    // What the shown part needs on paper.
    const double needed = ReportPictureDpi / 96;
    const QRect &source = part.source;
    part.pixels = QSize(
        std::min(source.width(), std::max(1, static_cast<int>(std::ceil(source.width() / perUnitX * needed)))),
        std::min(source.height(), std::max(1, static_cast<int>(std::ceil(source.height() / perUnitY * needed)))));
    return part;
}

QImage ReportPictureForBox(const QImage &image, const QSizeF &box, const ReportPictureFitting &fitting)
{
    if (image.isNull())
        return image;
    const double ppmX = picturePpm(image.dotsPerMeterX()), ppmY = picturePpm(image.dotsPerMeterY());
    const ReportPicturePart part = ReportPictureShownPart(image.size(), QSizeF(ppmX, ppmY), box, fitting);
    const QRect &source = part.source;
    const int w = part.pixels.width(), h = part.pixels.height();
    if (source == image.rect() && w == image.width() && h == image.height())
        return image;
    const QImage shown = source == image.rect() ? image : image.copy(source);
    if (w == shown.width() && h == shown.height())
        return shown;
    // Scaled smoothly in 32 bits a pixel (scaling keeps no colour table); a
    // picture of fewer bits (a scanned signature of one bit) may take less
    // memory at its own resolution.
    const bool table = shown.colorCount() > 0;
    const QImage full = table ? shown.convertToFormat(shown.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)
                              : shown;
    QImage out = full.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (out.sizeInBytes() >= shown.sizeInBytes())
        return shown;
    // The same size on paper from fewer pixels.
    out.setDotsPerMeterX(std::max(1, static_cast<int>(std::lround(ppmX * w / source.width()))));
    out.setDotsPerMeterY(std::max(1, static_cast<int>(std::lround(ppmY * h / source.height()))));
    return out;
}
