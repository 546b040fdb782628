#include "ReportTextLayout.h"

#include <QImage>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Digits and the punctuation of numbers, amounts and dates. Each shapes to
// its own glyph and is moved only by the kerning of a pair, so a text of them
// is as wide as its characters' advances and its pairs' kerning together.
constexpr char16_t ReportFigureSet[] = u"0123456789 .,:;/+-%()'\u00A0\u2212";
constexpr int ReportFigureCount = static_cast<int>(std::size(ReportFigureSet)) - 1;

// The place of a character in the figure set; -1 for other characters.
int reportFigureIndex(char16_t c)
{
    for (int i = 0; i < ReportFigureCount; ++i)
        if (ReportFigureSet[i] == c)
            return i;
    return -1;
}

// Characters below U+0300 remember their advance.
constexpr char16_t ReportCharAdvanceEnd = 0x300;

// The font at ReportTextScale times its size in whole pixels of 1/96 inch.
QFont reportScaledFont(const QFont &font)
{
    const double pixels = font.pointSizeF() > 0 ? font.pointSizeF() * 96.0 / 72.0 : std::max(font.pixelSize(), 1);
    QFont scaled(font);
    scaled.setPixelSize(std::clamp(static_cast<int>(std::lround(pixels * ReportTextScale)), 1, 0x7fff));
    return scaled;
}

} // namespace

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
    : m_font(reportScaledFont(font)), m_metrics(m_font, referenceDevice()), m_ascent(m_metrics.ascent() / ReportTextScale),
      m_height(m_metrics.height() / ReportTextScale)
{
}

double ReportTextMetrics::letterWidth() const
{
    if (m_letterWidth < 0)
        m_letterWidth = std::max(width(QStringLiteral("n")), width(QStringLiteral("0")));
    return m_letterWidth;
}

double ReportTextMetrics::charAdvance(QChar c) const
{
    if (c.unicode() >= ReportCharAdvanceEnd)
        return m_metrics.horizontalAdvance(c);
    if (m_charAdvances.empty())
        m_charAdvances.assign(ReportCharAdvanceEnd, -1.0);
    double &advance = m_charAdvances[c.unicode()];
    if (advance < 0)
        advance = m_metrics.horizontalAdvance(c);
    return advance;
}

std::optional<double> ReportTextMetrics::figuresWidth(QStringView text) const
{
    double sum = 0;
    int previous = -1;
    for (const QChar c : text) {
        const int index = reportFigureIndex(c.unicode());
        if (index < 0)
            return std::nullopt;
        sum += charAdvance(c);
        if (previous >= 0) {
            if (m_figureKerning.empty())
                m_figureKerning.assign(ReportFigureCount * ReportFigureCount, std::numeric_limits<double>::quiet_NaN());
            double &kerning = m_figureKerning[static_cast<size_t>(previous * ReportFigureCount + index)];
            if (std::isnan(kerning)) {
                const QChar pair[] = {QChar(ReportFigureSet[previous]), c};
                kerning = m_metrics.horizontalAdvance(QString(pair, 2)) - charAdvance(pair[0]) - charAdvance(c);
            }
            sum += kerning;
        }
        previous = index;
    }
    return sum;
}

double ReportTextMetrics::width(const QString &text) const
{
    if (const std::optional<double> figures = figuresWidth(text))
        return *figures / ReportTextScale;
    return m_metrics.horizontalAdvance(text) / ReportTextScale;
}

bool ReportTextMetrics::surelyFits(QStringView text, double width) const
{
    // Shaping Latin text changes a line's width only by kerning (and
    // ligatures, which narrow it); a pair's kerning stays far below a quarter
    // of the line height in text fonts, so each character gets that much room.
    const double room = m_height / 4 * ReportTextScale;
    width *= ReportTextScale;
    if (static_cast<double>(text.size()) * room > width)
        return false;
    double sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Controls (tabs among them) and the soft hyphen are laid out in
        // their own ways; combining marks and other scripts from U+0300 on.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xAD || u >= ReportCharAdvanceEnd)
            return false;
        sum += charAdvance(c) + room;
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
        const double natural = this->width(par);
        if (!wordWrap || width <= 0 || par.isEmpty() || natural <= width) {
            lines.push_back({par, natural, true, base});
        } else {
            QTextLayout layout(par, m_font, referenceDevice());
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width * ReportTextScale);
                QString part = par.mid(line.textStart(), line.textLength());
                while (part.size() > 1 && part.back().isSpace())
                    part.chop(1);
                lines.push_back({part, line.naturalTextWidth() / ReportTextScale, false, base + line.textStart()});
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
