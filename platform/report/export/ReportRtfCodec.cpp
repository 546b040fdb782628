#include "ReportRtfCodec.h"

#include "ReportRichTextLayout.h"
#include "RtfWriter.h"

#include <QPainter>
#include <QTextDocument>

QString ReportDocumentToRtf(const QTextDocument &document)
{
    return WriteRtf(document);
}

void DrawReportRichText(QPainter &painter, const QString &rtf, const QRectF &rect)
{
    // Laid out as preparation measured and split it.
    QTextDocument document;
    ReportLayOutRichText(rtf, rect.width(), document);
    painter.save();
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
