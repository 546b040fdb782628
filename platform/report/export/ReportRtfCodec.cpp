/*
 * Reads and writes rich text for the outputs: WriteRtf turns a document into RTF, and
 * ReportLayOutRichText lays RTF out at a given width, either to be painted or only to be measured.
 */
#include "ReportRtfCodec.h"

#include "ReportRichTextImages.h"
#include "ReportRichTextLayout.h"
#include "RtfWriter.h"

#include <QPainter>
#include <QTextDocument>

QString ReportDocumentToRtf(const QTextDocument &document)
{
    return WriteRtf(document);
}

void DrawReportRichText(QPainter &painter, const QString &rtf, const QRectF &rect, ReportRichTextImages *images)
{
    // Laid out as preparation measured and split it.
    QTextDocument document;
    RtfPictureReading pictures;
    if (images)
        pictures.read = [images](const RtfPicture &picture, const QSizeF &box) { return images->read(picture, box); };
    ReportLayOutRichText(rtf, rect.width(), document, pictures);
    painter.save();
    // The layout starts at (0, 0), so the painter moves to the rectangle's corner and the clip
    // stays in those local coordinates.
    painter.translate(rect.topLeft());
    document.drawContents(&painter, QRectF(0, 0, rect.width(), rect.height()));
    painter.restore();
}

double ReportRichTextHeight(const QString &rtf, double width)
{
    // Measured only: its pictures are not decoded.
    QTextDocument document;
    ReportLayOutRichText(rtf, width, document, {{}, false});
    return document.size().height();
}
