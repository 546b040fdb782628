#pragma once
// A picture as a prepared report keeps it: the part of it that shows in its
// box, with no more pixels than the box needs on paper. A photo of
// 2 000 × 2 000 pixels printed 5 cm wide keeps some 600 × 600 of them, so a
// print of a picture per row costs what it prints, not what the pictures
// hold. The picture keeps its size on paper (its dots per metre follow its
// pixels), so every output draws it as before, only from fewer pixels.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>

// The resolution a picture keeps on paper: finer than any photo or stamp
// needs in print, and more than a preview shows up to 300 %.
constexpr double ReportPictureDpi = 300;

// How a picture stands in its box, as the outputs draw it: scaled to the
// box (keeping its proportions or not), or at its own size from the box's
// top-left corner or centred, cut by the box.
struct ReportPictureFitting {
    bool stretched = true;
    bool keepAspect = true;
    bool center = false;

    bool operator==(const ReportPictureFitting &) const = default;
};

// What a box shows of a picture of `pixels` pixels at `dotsPerMeter` (0
// where the picture does not say: 96 dpi): the part in the picture's
// pixels, and the pixels it keeps of it, at no more than ReportPictureDpi
// where it is drawn and never more than it has. The whole picture and all
// of its pixels where the box is empty.
struct ReportPicturePart {
    QRect source;
    QSize pixels;
};
ReportPicturePart ReportPictureShownPart(const QSize &pixels, const QSizeF &dotsPerMeter, const QSizeF &box,
                                         const ReportPictureFitting &fitting);

// `image` as it prints in a box of `box` (report units): without what the
// box cuts off and at no more than ReportPictureDpi where it is drawn, its
// dots per metre set so that it draws at the same place and size. The image
// itself (sharing its pixels) when it has no more than that; what the box
// shows at its own resolution where fewer pixels would take no less memory
// (a picture of one bit a pixel).
QImage ReportPictureForBox(const QImage &image, const QSizeF &box, const ReportPictureFitting &fitting);
