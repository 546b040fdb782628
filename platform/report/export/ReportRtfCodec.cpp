#include "ReportRtfCodec.h"

#include "ReportTextLayout.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

namespace {
// The document laid out at 96 dpi, one pixel per report unit, alike when its
// height is measured and when it is drawn.
void load(const QString &rtf, double width, QTextDocument &document)
{
    document.documentLayout()->setPaintDevice(ReportTextMetrics::referenceDevice());
    document.setDocumentMargin(0);
    ReadRtf(rtf, document);
    document.setTextWidth(width);
}
} // namespace

QString ReportDocumentToRtf(const QTextDocument &document)
{
    return WriteRtf(document);
}

void DrawReportRichText(QPainter &painter, const QString &rtf, const QRectF &rect)
{
    QTextDocument document;
    load(rtf, rect.width(), document);
    painter.save();
    painter.translate(rect.topLeft());
    document.drawContents(&painter, QRectF(0, 0, rect.width(), rect.height()));
    painter.restore();
}

double ReportRichTextHeight(const QString &rtf, double width)
{
    QTextDocument document;
    load(rtf, width, document);
    return document.size().height();
}
