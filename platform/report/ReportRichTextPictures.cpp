#include "ReportRichTextPictures.h"

#include "ReportError.h"
#include "ReportPictureFit.h"
#include "ReportRichTextLayout.h"
#include "RtfFormatProperties.h"
#include "RtfPictures.h"
#include "RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A picture of the document to be shown smaller.
struct ScaledPicture {
    int position, length; // equal pictures side by side are one fragment
    QTextImageFormat format;
};

// A size in pixels made whole twips, never larger.
double wholeTwipsBelow(double pixels)
{
    return std::floor(pixels * RtfTwipsPerPixel) / RtfTwipsPerPixel;
}

} // namespace

QString ReportFitRichTextPictures(const QString &rtf, double width, double height)
{
    if (!rtf.contains(QLatin1String("\\pict")) && !rtf.contains(QLatin1String("\\object")))
        return rtf;
    // Decoded for the box and the room, no larger: a photo bigger than the
    // box is never held whole.
    QTextDocument document;
    ReportLayOutRichText(rtf, width, document, {QSizeF(width, height), true});
    document.documentLayout()->documentSize();
    std::vector<ScaledPicture> scaled;
    int number = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout || !block.isVisible())
            continue;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            number += fragment.length();
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            if (format.boolProperty(RtfPictureUnreadableProperty))
                throw EReportError(QStringLiteral("%1. obrázek textu nelze načíst, jeho data jsou poškozená").arg(number));
            const double w = format.width(), h = format.height();
            const QTextLine line = layout->lineForTextPosition(fragment.position() - block.position());
            if (!line.isValid() || w <= 0 || h <= 0)
                continue;
            // The line holds the picture and a little below it; a paragraph's
            // first line stands below the space before it, also on a new page.
            const double around = std::max(0.0, line.height() - h)
                                + (line.lineNumber() == 0 ? std::max(0.0, block.blockFormat().topMargin()) : 0);
            // Lines are laid out in whole pixels, rounded up.
            double scale = 1;
            if (height > 0 && h + around > height)
                scale = std::max(std::floor(height - around) - 1, 1.0) / h;
            // A line holding only a picture is as wide as the picture: the
            // room is what the box leaves right of where the line starts.
            const double across = width - layout->position().x() - line.x() - block.blockFormat().rightMargin();
            if (w * scale > across)
                scale = std::max(std::floor(across), 1.0) / w;
            if (scale < 1) {
                format.setWidth(wholeTwipsBelow(w * scale));
                format.setHeight(wholeTwipsBelow(h * scale));
            }
            // The pixels it prints with: at most 300 dpi of where it is shown,
            // as a picture object keeps (its data may hold many more).
            const double dots = ReportPictureDpi / 96;
            const QSize needed(std::max(1, static_cast<int>(std::ceil(format.width() * dots - 1e-6))),
                               std::max(1, static_cast<int>(std::ceil(format.height() * dots - 1e-6))));
            const QSize held = format.property(RtfPicturePixelsProperty).toSize();
            const bool dense = held.isValid() && (held.width() > needed.width() || held.height() > needed.height());
            if (scale >= 1 && !dense)
                continue;
            QImage image = document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
            if (dense && !image.isNull()) {
                if (image.width() > needed.width() || image.height() > needed.height())
                    image = image.scaled(needed.boundedTo(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                // Written anew from these pixels: a photo stays a JPEG.
                const bool jpeg = format.property(RtfPictureFormatProperty).toString() == QLatin1String("jpeg")
                               && !image.hasAlphaChannel();
                format.setProperty(RtfRawGroupProperty,
                                   RtfPictureGroup(image, static_cast<int>(std::lround(format.width() * RtfTwipsPerPixel)),
                                                   static_cast<int>(std::lround(format.height() * RtfTwipsPerPixel)),
                                                   jpeg ? "JPEG" : "PNG"));
                format.setProperty(RtfPicturePixelsProperty, image.size());
                document.addResource(QTextDocument::ImageResource, QUrl(format.name()), image);
            } else {
                // Written anew at its new size, not as the group it was read from.
                format.clearProperty(RtfRawGroupProperty);
            }
            scaled.push_back({fragment.position(), fragment.length(), format});
        }
    }
    if (scaled.empty())
        return rtf;
    for (const ScaledPicture &picture : scaled) {
        QTextCursor cursor(&document);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
    return WriteRtf(document);
}
