#include "ReportTextLayout.h"

#include <QImage>
#include <QTextLayout>

QPaintDevice *ReportTextMetrics::referenceDevice()
{
    // QImage reports its resolution rounded to whole dots per inch: 3780 dots
    // per metre is 96 dpi.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

ReportTextMetrics::ReportTextMetrics(const QFont &font) : m_font(font), m_metrics(font, referenceDevice()) {}

QStringList ReportTextMetrics::breakLines(const QString &text, double width, bool wordWrap) const
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QString normalized = text;
    normalized.remove(QLatin1Char('\r'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (!wordWrap || width <= 0 || paragraph.isEmpty() || m_metrics.horizontalAdvance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, m_font, referenceDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (part.size() > 1 && part.back().isSpace())
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
    }
    return lines;
}
