#pragma once
// How report text is measured and broken into lines. Preparation measures
// with it and every output draws with its font and the lines it gives, so a
// memo grows exactly as much as its printed text needs and a text printed in
// a box never runs past what was measured, at any resolution.
//
// Qt gives a font sized in points a whole number of pixels at the device's
// resolution (10 pt is 13 px at 96 dpi, 83 px at 600 dpi, 42 px at 300 dpi),
// so text measured at one resolution and drawn at another changes its width
// by up to a few percent. The metrics therefore shape text with an unhinted
// font of ReportTextScale times the printed size in whole pixels of 1/96
// inch, and outputs draw with that very font scaled down by ReportTextScale:
// widths agree at every resolution, and the printed size is the size asked
// (to a fraction of a percent for sizes that are no sixteenths of a point). Needs a QGuiApplication (fonts).

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <optional>
#include <vector>

class QPaintDevice;

// How many times the measuring and drawing font is as large as the print:
// a size in points becomes 16 times as many pixels, whole for every size in
// sixteenths of a point, and fonts up to 16 points stay within the 256 pixels
// below which FreeType's glyph metrics are cached (measuring is as fast as at
// the printed size).
constexpr int ReportTextScale = 12;

struct ReportTextLine {
    QString text;
    double width = 0; // report units
    bool paragraphEnd = false; // the last line before a line break or the end
    qsizetype start = 0;       // where the line starts in the whole text
};

class ReportTextMetrics {
public:
    // `font` is sized in points (ReportFont::toQFont).
    explicit ReportTextMetrics(const QFont &font);

    // The font text is shaped and drawn with: ReportTextScale times the
    // printed size, in pixels. Draw it where one unit is 1/ReportTextScale of
    // a report unit.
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
    // The width of a letter or figure as wide as most are ("n", "0"): the
    // least a text's box must give one letter to show it.
    double letterWidth() const;
    // The height of `count` lines `lineSpacing` apart.
    double linesHeight(int count, double lineSpacing) const
    {
        return count <= 0 ? 0 : count * fontHeight() + (count - 1) * lineSpacing;
    }

    // A device of 96 dpi, one pixel per report unit (rich text is laid out on it).
    static QPaintDevice *referenceDevice();

private:
    QFont m_font;
    QFontMetricsF m_metrics; // of m_font: in pixels of the scaled font
    double m_ascent, m_height;
    mutable double m_letterWidth = -1; // measured when first asked for
    // Figures and the punctuation around them (numbers, amounts, dates) add
    // up to their width without shaping; nullopt for other text.
    std::optional<double> figuresWidth(QStringView text) const;
    double charAdvance(QChar c) const;

    // Advances (scaled font pixels) of the characters below U+0300 met so far; negative when not yet measured.
    mutable std::vector<double> m_charAdvances;
    // Kerning (scaled font pixels) of pairs of figures met so far, by their places in the figure set; NaN when not yet measured.
    mutable std::vector<double> m_figureKerning;
};
