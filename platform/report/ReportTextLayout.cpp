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

ReportTextMetrics::ReportTextMetrics(const QFont &font)
    : m_font(font), m_metrics(font, referenceDevice()), m_ascent(m_metrics.ascent()), m_height(m_metrics.height())
{
}

bool ReportTextMetrics::surelyFits(QStringView text, double width) const
{
    // Shaping Latin text changes a line's width only by kerning (and
    // ligatures, which narrow it); a pair's kerning stays far below a quarter
    // of the line height in text fonts, so each character gets that much room.
    const double room = m_height / 4;
    if (static_cast<double>(text.size()) * room > width)
        return false;
    constexpr char16_t End = 0x300; // combining marks and other scripts from here on
    if (m_charAdvances.empty())
        m_charAdvances.assign(End, -1.0);
    double sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Controls (tabs among them) and the soft hyphen are laid out in their own ways.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xAD || u >= End)
            return false;
        double &advance = m_charAdvances[u];
        if (advance < 0)
            advance = m_metrics.horizontalAdvance(c);
        sum += advance + room;
        if (sum > width)
            return false;
    }
    return true;
}

std::vector<ReportTextLine> ReportTextMetrics::lines(const QString &text, double width, bool wordWrap) const
{
    std::vector<ReportTextLine> lines;
    if (text.isEmpty())
        return lines;
    QStringView rest(text);
    qsizetype base = 0;
    for (;;) {
        const qsizetype br = rest.indexOf(QLatin1Char('\n'));
        QStringView paragraph = br < 0 ? rest : rest.left(br);
        if (paragraph.endsWith(QLatin1Char('\r')))
            paragraph.chop(1);
        const QString par = paragraph.toString();
        const double natural = m_metrics.horizontalAdvance(par);
        if (!wordWrap || width <= 0 || par.isEmpty() || natural <= width) {
            lines.push_back({par, natural, true, base});
        } else {
            QTextLayout layout(par, m_font, referenceDevice());
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                QString part = par.mid(line.textStart(), line.textLength());
                while (part.size() > 1 && part.back().isSpace())
                    part.chop(1);
                lines.push_back({part, line.naturalTextWidth(), false, base + line.textStart()});
            }
            layout.endLayout();
            lines.back().paragraphEnd = true;
        }
        if (br < 0)
            break;
        rest = rest.mid(br + 1);
        base += br + 1;
    }
    return lines;
}
