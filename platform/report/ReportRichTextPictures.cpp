#include "ReportRichTextPictures.h"

#include "ReportRichTextLayout.h"
#include "RtfFormatProperties.h"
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

} // namespace

QString ReportFitRichTextPictures(const QString &rtf, double width, double height)
{
    if (!rtf.contains(QLatin1String("\\pict")) && !rtf.contains(QLatin1String("\\object")))
        return rtf;
    QTextDocument document;
    ReportLayOutRichText(rtf, width, document);
    document.documentLayout()->documentSize();
    std::vector<ScaledPicture> scaled;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout || !block.isVisible())
            continue;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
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
            if (scale >= 1)
                continue;
            format.setWidth(wholeTwipsBelow(w * scale));
            format.setHeight(wholeTwipsBelow(h * scale));
            // Written anew at its new size, not as the group it was read from.
            format.clearProperty(RtfRawGroupProperty);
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
