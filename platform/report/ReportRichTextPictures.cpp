#include "ReportRichTextPictures.h"

#include "ReportError.h"
#include "ReportPictureCache.h"
#include "ReportPictureDecode.h"
#include "ReportPictureFit.h"
#include "ReportPictureJpeg.h"
#include "ReportRichTextLayout.h"
#include "RtfFormatProperties.h"
#include "RtfParser.h"
#include "RtfPictures.h"
#include "RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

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

QString unreadablePicture(int number)
{
    return QStringLiteral("%1. obrázek textu nelze načíst, jeho data jsou poškozená").arg(number);
}

// The formats of pictures read here: the bitmaps a reader decodes.
bool decodedFormat(const QString &format)
{
    return format == QLatin1String("png") || format == QLatin1String("jpeg") || format == QLatin1String("dib");
}

QString fitPictures(const QString &rtf, double width, double height, ReportPictureCache &pictures)
{
    // Laid out without decoding its pictures: each is decoded once below,
    // straight at the size it prints at.
    QTextDocument document;
    ReportLayOutRichText(rtf, width, document, {QSizeF(), false, true});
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
            const QString kind = format.property(RtfPictureFormatProperty).toString();
            const QByteArray data = format.property(RtfPictureDataProperty).toByteArray();
            const QSize held = format.property(RtfPicturePixelsProperty).toSize();
            const bool bitmap = decodedFormat(kind) && !data.isEmpty();
            if (bitmap && held.isEmpty())
                throw EReportError(unreadablePicture(number));
            const double w = format.width(), h = format.height();
            const QTextLine line = layout->lineForTextPosition(fragment.position() - block.position());
            double scale = 1;
            if (line.isValid() && w > 0 && h > 0) {
                // The line holds the picture and a little below it; a
                // paragraph's first line stands below the space before it,
                // also on a new page.
                const double around = std::max(0.0, line.height() - h)
                                    + (line.lineNumber() == 0 ? std::max(0.0, block.blockFormat().topMargin()) : 0);
                // Lines are laid out in whole pixels, rounded up.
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
            }
            const int twipsW = static_cast<int>(std::lround(format.width() * RtfTwipsPerPixel));
            const int twipsH = static_cast<int>(std::lround(format.height() * RtfTwipsPerPixel));
            QString group;
            if (bitmap) {
                // The pixels it prints with: at most 300 dpi of where it is
                // shown, as a picture object keeps (its data may hold many more).
                const double dots = ReportPictureDpi / 96;
                const QSize needed(std::max(1, static_cast<int>(std::ceil(format.width() * dots - 1e-6))),
                                   std::max(1, static_cast<int>(std::ceil(format.height() * dots - 1e-6))));
                const bool dense = held.width() > needed.width() || held.height() > needed.height();
                const QString shape = dense ? QStringLiteral("%1x%2 %3x%4")
                                                  .arg(needed.width())
                                                  .arg(needed.height())
                                                  .arg(twipsW)
                                                  .arg(twipsH)
                                            : QString();
                group = pictures.richTextPicture(RtfPictureFileData(kind, data), shape, [&](const QByteArray &file) {
                    // Decoded, so damaged data stops the print here; one of
                    // more pixels than it prints with is written anew with
                    // those (a photo stays a JPEG).
                    ReportEncodedPicture encoded(file, pictures.scratch());
                    const QImage image = encoded.scaledTo(dense ? needed : encoded.pixels());
                    if (image.isNull())
                        throw EReportError(encoded.tooBig() ? QStringLiteral("%1. obrázek textu nelze načíst: %2")
                                                                  .arg(number)
                                                                  .arg(encoded.error())
                                                            : unreadablePicture(number));
                    if (!dense)
                        return QString();
                    if (kind != QLatin1String("jpeg") || image.hasAlphaChannel())
                        return RtfPictureGroup(image, twipsW, twipsH, "PNG");
                    RtfPicture photo;
                    photo.format = kind;
                    photo.data = ReportPictureJpeg::encode(image, 90);
                    photo.widthTwips = twipsW;
                    photo.heightTwips = twipsH;
                    return photo.data.isEmpty() ? RtfPictureGroup(image, twipsW, twipsH, "JPEG") : RtfPictureDataGroup(photo);
                });
                if (!group.isEmpty())
                    format.setProperty(RtfPicturePixelsProperty, needed);
            }
            if (group.isEmpty() && scale < 1) {
                // Written anew at its new size from the data it holds.
                RtfPicture picture;
                picture.format = kind;
                picture.data = data;
                picture.widthTwips = twipsW;
                picture.heightTwips = twipsH;
                group = RtfPictureDataGroup(picture);
                if (group.isEmpty())
                    format.clearProperty(RtfRawGroupProperty); // written as shown
            }
            if (group.isEmpty() && scale >= 1)
                continue;
            if (!group.isEmpty())
                format.setProperty(RtfRawGroupProperty, group);
            format.clearProperty(RtfPictureDataProperty);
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

} // namespace

QString ReportFitRichTextPictures(const QString &rtf, double width, double height, ReportPictureCache &pictures)
{
    if (!rtf.contains(QLatin1String("\\pict")) && !rtf.contains(QLatin1String("\\object")))
        return rtf;
    return pictures.fittedRichText(rtf, width, height, [&] { return fitPictures(rtf, width, height, pictures); });
}

QString ReportFitRichTextPictures(const QString &rtf, double width, double height)
{
    ReportPictureCache pictures;
    return ReportFitRichTextPictures(rtf, width, height, pictures);
}
