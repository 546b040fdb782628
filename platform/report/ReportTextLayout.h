#pragma once
// How report text is measured and broken into lines. Preparation measures
// with it and every output draws the lines it gives, at a reference of 96 dpi
// with unhinted fonts, so a memo grows exactly as much as its printed text
// needs at any resolution. Needs a QGuiApplication (fonts).

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <optional>
#include <vector>

class QPaintDevice;

struct ReportTextLine {
    QString text;
    double width = 0; // at 96 dpi
    bool paragraphEnd = false; // the last line before a line break or the end
    qsizetype start = 0;       // where the line starts in the whole text
};

class ReportTextMetrics {
public:
    explicit ReportTextMetrics(const QFont &font);

    const QFont &font() const { return m_font; }
    double ascent() const { return m_ascent; }
    double fontHeight() const { return m_height; }
    // The advance of a text on one line.
    double width(const QString &text) const;
    // True when the text is surely no wider than `width`, decided without
    // shaping it: its characters' own advances with room for kerning. False
    // when unsure (other scripts, control characters, or too close to call);
    // then only width() tells.
    bool surelyFits(QStringView text, double width) const;
    // The lines of a text in a box `width` wide: broken at line breaks, and at
    // word boundaries (within a word when it is longer than a line) with
    // `wordWrap`. Blanks at a wrapped line's end are dropped.
    std::vector<ReportTextLine> lines(const QString &text, double width, bool wordWrap) const;
    // The height of `count` lines `lineSpacing` apart.
    double linesHeight(int count, double lineSpacing) const
    {
        return count <= 0 ? 0 : count * fontHeight() + (count - 1) * lineSpacing;
    }

    // The 96 dpi device every measurement refers to.
    static QPaintDevice *referenceDevice();

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    double m_ascent, m_height;
    // Figures and the punctuation around them (numbers, amounts, dates) add
    // up to their width without shaping; nullopt for other text.
    std::optional<double> figuresWidth(QStringView text) const;
    double charAdvance(QChar c) const;

    // Advances of the characters below U+0300 met so far; negative when not yet measured.
    mutable std::vector<double> m_charAdvances;
    // Kerning of pairs of figures met so far, by their places in the figure set; NaN when not yet measured.
    mutable std::vector<double> m_figureKerning;
};
