#include "ReportRtfCodec.h"

#include "ReportError.h"
#include "ReportTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#ifdef PELVAR_REPORT_WITH_RTF
#include "RtfReader.h"
#include "RtfWriter.h"
#endif

namespace {
#ifdef PELVAR_REPORT_WITH_RTF
// The document laid out at the 96 dpi reference the report is measured in.
void load(const QString &rtf, double width, QTextDocument &document)
{
    document.documentLayout()->setPaintDevice(ReportTextMetrics::referenceDevice());
    document.setDocumentMargin(0);
    ReadRtf(rtf, document);
    document.setTextWidth(width);
}
#endif
} // namespace

bool ReportRtfCodecAvailable()
{
#ifdef PELVAR_REPORT_WITH_RTF
    return true;
#else
    return false;
#endif
}

QString ReportDocumentToRtf(const QTextDocument &document)
{
#ifdef PELVAR_REPORT_WITH_RTF
    return WriteRtf(document);
#else
    Q_UNUSED(document);
    throw EReportError(QStringLiteral("Export do RTF není v této sestavení programu k dispozici."));
#endif
}

void DrawReportRichText(QPainter &painter, const QString &rtf, const QRectF &rect)
{
#ifdef PELVAR_REPORT_WITH_RTF
    QTextDocument document;
    load(rtf, rect.width(), document);
    painter.save();
    painter.translate(rect.topLeft());
    document.drawContents(&painter, QRectF(0, 0, rect.width(), rect.height()));
    painter.restore();
#else
    Q_UNUSED(painter);
    Q_UNUSED(rtf);
    Q_UNUSED(rect);
#endif
}

double ReportRichTextHeight(const QString &rtf, double width)
{
#ifdef PELVAR_REPORT_WITH_RTF
    QTextDocument document;
    load(rtf, width, document);
    return document.size().height();
#else
    Q_UNUSED(rtf);
    Q_UNUSED(width);
    return 0;
#endif
}
