/*
 * Turns a QTextDocument into RTF made of seven-bit text. The blocks are walked in order, and each
 * is reduced to small comparable property sets in RTF units; control words are written only where
 * these differ from the state a reader would have reached by then. Fonts and colours get their
 * table numbers as the body first uses them, so the header is put together after the body. Links,
 * pictures and list numbers are written as groups, and the tracked character state must follow
 * whatever such a group restores when it closes.
 */
#include "RtfWriter.h"

#include "RtfFormatProperties.h"
#include "RtfPictures.h"
#include "Win1250.h"

#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

// Windows-1250 byte of each UTF-16 code unit, 0 where the code page has none.
const std::vector<uchar> &win1250Bytes()
{
    // Built once, on first use, by decoding the bytes 0x80 to 0xFF and turning the result round.
    // The position in the decoded string gives the byte, so FromWin1250 must return one code unit
    // for each byte. Zero can mean "none" because no byte below 0x80 is entered.
    static const std::vector<uchar> table = [] {
        std::vector<uchar> t(0x10000, 0);
        QByteArray bytes;
        for (int b = 0x80; b <= 0xFF; ++b) bytes += char(b);
        const QString chars = FromWin1250(bytes);
        for (int i = 0; i < chars.size(); ++i) t[chars[i].unicode()] = uchar(0x80 + i);
        return t;
    }();
    return table;
}

// `b` must lie between 0 and 255, since its upper half indexes the digits directly: 0x95 gives 9
// and 5.
void appendHexByte(QString &out, int b)
{
    static const char digits[] = "0123456789abcdef";
    out += QLatin1String("\\'");
    out += QLatin1Char(digits[b >> 4]);
    out += QLatin1Char(digits[b & 15]);
}

// Works on single UTF-16 code units and leaves only seven-bit characters in `out`. Line and
// paragraph separators become control words, so the text of a fragment can be passed as it is.
void appendEscaped(QString &out, QStringView text)
{
    const std::vector<uchar> &bytes = win1250Bytes();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case '\\':
        case '{':
        case '}':
            out += QLatin1Char('\\');
            out += QChar(c);
            continue;
        case '\r':
            // The carriage return of a CR LF pair is dropped and the line feed writes the \par; a
            // lone one falls through and writes its own.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) continue;
            [[fallthrough]];
        case '\n':
        case 0x2029:
            out += QLatin1String("\\par\r\n");
            continue;
        case '\t':
            // The blank ends the control word and is swallowed by the reader. Without it, letters
            // that follow would become part of the word.
            out += QLatin1String("\\tab ");
            continue;
        case 0x2028:
            out += QLatin1String("\\line ");
            continue;
        default:
            break;
        }
        if (c < 0x20) appendHexByte(out, c);
        else if (c < 0x80) out += QChar(c);
        else if (const uchar b = bytes[c]) appendHexByte(out, b);
        else out += QStringLiteral("\\u%1?").arg(c > 32767 ? int(c) - 65536 : int(c));
    }
}

// Character formatting in RTF terms. The defaults are the state a reader starts in, with font 0,
// 12 points and no colours, so the first run needs to write only what differs from them.
struct CharProps {
    // The index in Writer::m_fonts, which is also the number after \f.
    int font = 0;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int vertical = 0; // 0 normal, 1 superscript, 2 subscript
    int caps = 0;     // 0 none, 1 all capitals, 2 small capitals
    // 0 is the reader's default colour; others are the index in Writer::m_colors plus one.
    int foreground = 0;
    int background = 0;
    bool operator==(const CharProps &) const = default;
};

// How a list numbers its paragraphs; every kind of bullet is one bullet.
struct Numbering {
    // False for a paragraph outside lists, which keeps it from comparing equal to a bullet.
    bool on = false;
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    QString prefix;
    QString suffix;
    // ListDisc stands for every bullet, so other styles mean numbers or letters.
    bool numbered() const { return on && style != QTextListFormat::ListDisc; }
    bool operator==(const Numbering &) const = default;
};

// Paragraph formatting in twips, compared as a whole to decide whether a new \pard is needed.
// `lineSpacing` is in 240ths of a line when `lineMultiple` is set; otherwise positive is a minimum
// height and negative an exact one. Tab positions stay in document units until they are written.
struct ParaProps {
    int align = 0; // 0 left, 1 centre, 2 right, 3 justified
    int left = 0, right = 0, first = 0, before = 0, after = 0, lineSpacing = 0;
    bool lineMultiple = false;
    QList<QTextOption::Tab> tabs;
    Numbering numbering;
    bool operator==(const ParaProps &) const = default;
};

// Takes the largest value that still fits, again and again, so the table must stay in falling
// order with pairs such as "cm" among the single letters: 1994 gives m, cm, xc, iv. Zero or less
// gives an empty string.
QString romanNumber(int n)
{
    static const struct {
        int value;
        const char *digits;
    } table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
                 {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
    QString out;
    for (const auto &t : table)
        for (; n >= t.value; n -= t.value) out += QLatin1String(t.digits);
    return out;
}

// The number as the list style writes it, for readers that show \pntext.
QString itemNumberText(int n, QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha: {
        if (n <= 0) break;
        QString out;
        // Letters have no zero, so one is taken off before each division: 28 becomes 27, which
        // gives "b" and leaves 1, which gives "a", so "ab". Plain base 26 would go wrong at 26,
        // which must be "z".
        for (int c = n; c > 0; c /= 26) {
            --c;
            out.prepend(QChar(u'a' + c % 26));
        }
        return style == QTextListFormat::ListUpperAlpha ? out.toUpper() : out;
    }
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        // Roman numerals are used from 1 to 3999; other numbers are written in decimal.
        if (n <= 0 || n >= 4000) break;
        return style == QTextListFormat::ListUpperRoman ? romanNumber(n).toUpper() : romanNumber(n);
    default:
        break;
    }
    return QString::number(n);
}

// Writes one document. It keeps a reference to it, so the document must outlive the writer, and
// write() is meant to be called once, since the body and the tables only grow.
class Writer {
public:
    explicit Writer(const QTextDocument &doc) : m_doc(doc)
    {
        const QFont f = doc.defaultFont();
        m_defaultFamily = f.family();
        // A size in pixels is taken at 96 to the inch, so 16 pixels are 12 points; 12 points also
        // serve when the font has no size at all.
        m_defaultPoints = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() > 0 ? f.pixelSize() * 0.75 : 12.0;
        // The default family must be entry 0: \deff0, the initial CharProps and the \f0 of list
        // numbers rely on it.
        m_fonts << m_defaultFamily;
    }

    QString write()
    {
        bool first = true;
        ParaProps previous;
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
            writeBlock(block, first, previous);
            first = false;
        }
        // Only now are m_fonts and m_colors complete, so the header cannot be built earlier.
        return header() + m_body + QLatin1String("}\r\n");
    }

private:
    QString header() const
    {
        QString h = QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029{\\fonttbl");
        for (int i = 0; i < m_fonts.size(); ++i) {
            h += QStringLiteral("{\\f%1\\fnil\\fcharset238 ").arg(i);
            QString name = m_fonts[i];
            // A semicolon ends a name in the font table, so one inside a name would cut it short.
            name.replace(QLatin1Char(';'), QLatin1Char(' '));
            appendEscaped(h, name);
            h += QLatin1String(";}");
        }
        h += QLatin1String("}\r\n");
        if (!m_colors.isEmpty()) {
            // The lone semicolon is entry 0, the default colour; the document's colours follow
            // from 1, as colorIndex counts them.
            h += QLatin1String("{\\colortbl ;");
            for (const QColor &c : m_colors)
                h += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
            h += QLatin1String("}\r\n");
        }
        const int deftab = qRound(m_doc.defaultTextOption().tabStopDistance() * RtfTwipsPerPixel);
        // 720 is what a reader assumes without the word.
        if (deftab > 0 && deftab != 720) h += QStringLiteral("\\deftab%1").arg(deftab);
        // No blank is needed at the end, because the first block begins the body with \pard.
        h += QLatin1String("\\viewkind4\\uc1");
        return h;
    }

    // Adds a family on first use. Numbers already written into the body refer to positions, so
    // entries must not be moved or removed.
    int fontIndex(const QString &family)
    {
        const QString name = family.isEmpty() ? m_defaultFamily : family;
        qsizetype i = m_fonts.indexOf(name);
        if (i < 0) {
            i = m_fonts.size();
            m_fonts << name;
        }
        return int(i);
    }

    int colorIndex(const QBrush &brush)
    {
        if (brush.style() == Qt::NoBrush) return 0;
        const QColor c = brush.color().toRgb();
        // RTF colours have no transparency, so alpha is dropped before the lookup and colours that
        // differ only in it share an entry.
        const QColor opaque(c.red(), c.green(), c.blue());
        qsizetype i = m_colors.indexOf(opaque);
        if (i < 0) {
            i = m_colors.size();
            m_colors << opaque;
        }
        return int(i) + 1;
    }

    // What the format states wins; what it leaves out comes from the document's default font. The
    // hasProperty tests are needed because the getters return a value for a missing property too,
    // which would hide, say, a bold default font. Not const: asking for the font and colours may
    // add them to the tables.
    CharProps charProps(const QTextCharFormat &fmt)
    {
        const QFont def = m_doc.defaultFont();
        CharProps p;
        QString family;
        if (fmt.hasProperty(QTextFormat::FontFamilies)) family = fmt.property(QTextFormat::FontFamilies).toStringList().value(0);
        else if (fmt.hasProperty(QTextFormat::FontFamily)) family = fmt.stringProperty(QTextFormat::FontFamily);
        p.font = fontIndex(family);
        double points = m_defaultPoints;
        if (fmt.hasProperty(QTextFormat::FontPointSize)) points = fmt.fontPointSize();
        else if (fmt.hasProperty(QTextFormat::FontPixelSize)) points = fmt.intProperty(QTextFormat::FontPixelSize) * 0.75;
        // RTF counts in half points: 10.5 points become 21. The result is held between 1 and 1638
        // points.
        p.halfPoints = std::clamp(int(qRound(points * 2)), 2, 3276);
        p.bold = fmt.hasProperty(QTextFormat::FontWeight) ? fmt.fontWeight() >= QFont::DemiBold : def.bold();
        p.italic = fmt.hasProperty(QTextFormat::FontItalic) ? fmt.fontItalic() : def.italic();
        p.underline = fmt.hasProperty(QTextFormat::TextUnderlineStyle) || fmt.hasProperty(QTextFormat::FontUnderline)
                          ? fmt.fontUnderline()
                          : def.underline();
        p.strike = fmt.hasProperty(QTextFormat::FontStrikeOut) ? fmt.fontStrikeOut() : def.strikeOut();
        if (fmt.verticalAlignment() == QTextCharFormat::AlignSuperScript) p.vertical = 1;
        else if (fmt.verticalAlignment() == QTextCharFormat::AlignSubScript) p.vertical = 2;
        const QFont::Capitalization caps =
            fmt.hasProperty(QTextFormat::FontCapitalization) ? fmt.fontCapitalization() : def.capitalization();
        p.caps = caps == QFont::AllUppercase ? 1 : caps == QFont::SmallCaps ? 2 : 0;
        p.foreground = colorIndex(fmt.foreground());
        p.background = colorIndex(fmt.background());
        return p;
    }

    // Brings the reader from the state m_char to `want` by writing only the differences. All text
    // must be preceded by this call, or it takes on the formatting of the run before.
    void setChar(const CharProps &want)
    {
        QString w;
        if (want.font != m_char.font) w += QStringLiteral("\\f%1").arg(want.font);
        if (want.halfPoints != m_char.halfPoints) w += QStringLiteral("\\fs%1").arg(want.halfPoints);
        if (want.bold != m_char.bold) w += want.bold ? QLatin1String("\\b") : QLatin1String("\\b0");
        if (want.italic != m_char.italic) w += want.italic ? QLatin1String("\\i") : QLatin1String("\\i0");
        if (want.underline != m_char.underline) w += want.underline ? QLatin1String("\\ul") : QLatin1String("\\ulnone");
        if (want.strike != m_char.strike) w += want.strike ? QLatin1String("\\strike") : QLatin1String("\\strike0");
        if (want.vertical != m_char.vertical)
            w += want.vertical == 1 ? QLatin1String("\\super") : want.vertical == 2 ? QLatin1String("\\sub")
                                                                                    : QLatin1String("\\nosupersub");
        // The two kinds of capitals are separate switches in RTF, so the old one is turned off
        // before the new one is turned on: from all to small capitals writes \caps0\scaps.
        if (want.caps != m_char.caps) {
            if (m_char.caps == 1) w += QLatin1String("\\caps0");
            if (m_char.caps == 2) w += QLatin1String("\\scaps0");
            if (want.caps == 1) w += QLatin1String("\\caps");
            if (want.caps == 2) w += QLatin1String("\\scaps");
        }
        if (want.foreground != m_char.foreground) w += QStringLiteral("\\cf%1").arg(want.foreground);
        if (want.background != m_char.background) w += QStringLiteral("\\highlight%1").arg(want.background);
        // The blank closes the last control word; with no difference nothing is written, since a
        // blank alone would be read as text.
        if (!w.isEmpty()) m_body += w + QLatin1Char(' ');
        m_char = want;
    }

    ParaProps paraProps(const QTextBlock &block) const
    {
        const QTextBlockFormat bf = block.blockFormat();
        ParaProps p;
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if ((a & Qt::AlignJustify) == Qt::AlignJustify) p.align = 3;
        else if (a & Qt::AlignHCenter) p.align = 1;
        else if (a & (Qt::AlignRight | Qt::AlignTrailing)) p.align = 2;
        const QTextList *list = block.textList();
        if (list) {
            p.numbering = numberingOf(list->format());
            // The list's own indent holds the bullet, which hangs before the text.
            p.left = qRound((bf.leftMargin() + m_doc.indentWidth() * std::max(1, list->format().indent())) *
                            RtfTwipsPerPixel);
            // The first line hangs back by 360 twips, or by the whole left indent where that is
            // smaller: an indent of 200 gives -200, so the bullet starts at the margin.
            p.first = -std::min(360, p.left);
        } else {
            p.left = qRound(bf.leftMargin() * RtfTwipsPerPixel);
            p.first = qRound(bf.textIndent() * RtfTwipsPerPixel);
        }
        p.right = qRound(bf.rightMargin() * RtfTwipsPerPixel);
        p.before = qRound(bf.topMargin() * RtfTwipsPerPixel);
        p.after = qRound(bf.bottomMargin() * RtfTwipsPerPixel);
        // The reverse of the reader's mapping: 150 percent becomes 360, and an exact height
        // becomes negative. Other types leave 0, for which no \sl is written.
        switch (bf.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            p.lineSpacing = qRound(bf.lineHeight() * 240 / 100);
            p.lineMultiple = true;
            break;
        case QTextBlockFormat::FixedHeight: p.lineSpacing = -qRound(bf.lineHeight() * RtfTwipsPerPixel); break;
        case QTextBlockFormat::MinimumHeight: p.lineSpacing = qRound(bf.lineHeight() * RtfTwipsPerPixel); break;
        default: break;
        }
        p.tabs = bf.tabPositions();
        return p;
    }

    // \pard first resets everything the paragraph before had set, which is why zero values and
    // left alignment can be left out.
    void writeParagraphProperties(const ParaProps &p)
    {
        m_body += QLatin1String("\\pard");
        static const char *const aligns[] = {"", "\\qc", "\\qr", "\\qj"};
        m_body += QLatin1String(aligns[p.align]);
        if (p.first) m_body += QStringLiteral("\\fi%1").arg(p.first);
        if (p.left) m_body += QStringLiteral("\\li%1").arg(p.left);
        if (p.right) m_body += QStringLiteral("\\ri%1").arg(p.right);
        if (p.before) m_body += QStringLiteral("\\sb%1").arg(p.before);
        if (p.after) m_body += QStringLiteral("\\sa%1").arg(p.after);
        if (p.lineSpacing) m_body += QStringLiteral("\\sl%1\\slmult%2").arg(p.lineSpacing).arg(p.lineMultiple ? 1 : 0);
        // The word for a tab's kind applies to the next \tx, so it has to come first; a left tab
        // has none.
        for (const QTextOption::Tab &t : p.tabs) {
            if (t.type == QTextOption::CenterTab) m_body += QLatin1String("\\tqc");
            else if (t.type == QTextOption::RightTab) m_body += QLatin1String("\\tqr");
            else if (t.type == QTextOption::DelimiterTab) m_body += QLatin1String("\\tqdec");
            m_body += QStringLiteral("\\tx%1").arg(qRound(t.position * RtfTwipsPerPixel));
        }
        m_body += QLatin1Char(' ');
    }

    static Numbering numberingOf(const QTextListFormat &lf)
    {
        Numbering n;
        n.on = true;
        switch (lf.style()) {
        case QTextListFormat::ListDecimal:
        case QTextListFormat::ListLowerAlpha:
        case QTextListFormat::ListUpperAlpha:
        case QTextListFormat::ListLowerRoman:
        case QTextListFormat::ListUpperRoman:
            n.style = lf.style();
            n.prefix = lf.numberPrefix();
            // Qt puts a full stop after the number unless the list says otherwise.
            n.suffix = lf.hasProperty(QTextFormat::ListNumberSuffix) ? lf.numberSuffix() : QStringLiteral(".");
            break;
        // Other styles stay a plain bullet without prefix or suffix, so bullet lists of different
        // shapes compare equal.
        default:
            break;
        }
        return n;
    }

    static int listStart(const QTextList *list)
    {
        const QVariant v = list->format().property(RtfListStartProperty);
        return v.isValid() ? v.toInt() : 1;
    }

    // The group starts with \*, so a reader that does not know \pn skips it. \pntxtb holds the
    // text before the number and \pntxta the text after it. A bullet is only the text before, byte
    // 95 of the code page.
    void writeNumbering(const Numbering &n, int start)
    {
        if (!n.numbered()) {
            m_body += QLatin1String("{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'95}}");
            return;
        }
        static const struct {
            QTextListFormat::Style style;
            const char *word;
        } styles[] = {{QTextListFormat::ListDecimal, "\\pndec"},
                      {QTextListFormat::ListLowerAlpha, "\\pnlcltr"},
                      {QTextListFormat::ListUpperAlpha, "\\pnucltr"},
                      {QTextListFormat::ListLowerRoman, "\\pnlcrm"},
                      {QTextListFormat::ListUpperRoman, "\\pnucrm"}};
        const char *word = "\\pndec";
        for (const auto &s : styles)
            if (s.style == n.style) word = s.word;
        m_body += QStringLiteral("{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart%1").arg(start);
        m_body += QLatin1String(word);
        if (!n.prefix.isEmpty()) {
            m_body += QLatin1String("{\\pntxtb ");
            appendEscaped(m_body, n.prefix);
            m_body += QLatin1Char('}');
        }
        if (!n.suffix.isEmpty()) {
            m_body += QLatin1String("{\\pntxta ");
            appendEscaped(m_body, n.suffix);
            m_body += QLatin1Char('}');
        }
        m_body += QLatin1Char('}');
    }

    // \pn numbering runs on over consecutive paragraphs numbered alike, as
    // rich edits number them, so the numbers written are those read back.
    // A list resuming after other paragraphs starts at the number it reached.
    void writeBlock(const QTextBlock &block, bool first, ParaProps &previous)
    {
        const ParaProps p = paraProps(block);
        const QTextList *list = block.textList();
        const bool continuing = list && previous.numbering.on && previous.numbering == p.numbering && !first;
        // itemNumber counts from 0, so the third item of a list that starts at 3 gets 5.
        if (list && !continuing) m_runStart = m_runNext = listStart(list) + list->itemNumber(block);
        // Paragraph formatting carries over \par, so a paragraph like the one before needs no
        // words of its own. A new numbering run does, even when its format is equal.
        if (first || !(p == previous) || (list && !continuing)) {
            writeParagraphProperties(p);
            // If only the indents change within a run, the run's first number is repeated here and
            // not the current one, so the numbering group stays the same throughout the run.
            if (list) writeNumbering(p.numbering, m_runStart);
        }
        previous = p;
        if (list) {
            const int number = m_runNext++;
            // The number as plain text, for readers that ignore \pn. The font is set inside the
            // group and ends with it, so m_char need not change.
            m_body += QLatin1String("{\\pntext\\f0 ");
            if (p.numbering.numbered())
                appendEscaped(m_body, p.numbering.prefix + itemNumberText(number, p.numbering.style) + p.numbering.suffix);
            else m_body += QLatin1String("\\'95");
            m_body += QLatin1String("\\tab}");
        }

        QString openHref;
        CharProps outside;
        bool any = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat fmt = fragment.charFormat();
            const QString href = fmt.isAnchor() ? fmt.anchorHref() : QString();
            // Neighbouring fragments with the same target share one field, so a link that is
            // partly bold stays one link. The old field is closed before the next is opened.
            if (href != openHref) {
                if (!openHref.isEmpty()) closeLink(outside);
                if (!href.isEmpty()) openLink(href, outside);
                openHref = href;
            }
            if (fmt.isImageFormat()) {
                // Equal images side by side form one fragment, whose length is their number.
                writeImages(fmt.toImageFormat(), fragment.length());
            } else {
                setChar(charProps(fmt));
                appendEscaped(m_body, fragment.text());
            }
            any = true;
        }
        // A link that reaches the end of the block must be closed before \par, or its groups would
        // run into the next paragraph.
        if (!openHref.isEmpty()) closeLink(outside);
        // An empty paragraph still states its font, which gives it its height.
        if (!any) setChar(charProps(block.charFormat()));
        m_body += QLatin1String("\\par\r\n");
    }

    void openLink(const QString &href, CharProps &outside)
    {
        // Saved before the groups open, because their closing takes the reader back to exactly
        // this state.
        outside = m_char;
        QString target = href;
        // A quotation mark would end the quoted target of the HYPERLINK instruction.
        target.replace(QLatin1Char('"'), QLatin1String("%22"));
        m_body += QLatin1String("{\\field{\\*\\fldinst{HYPERLINK \"");
        appendEscaped(m_body, target);
        // Three groups stay open here, the field, its result and an inner one; closeLink closes
        // these three.
        m_body += QLatin1String("\"}}{\\fldrslt{");
    }

    void closeLink(const CharProps &outside)
    {
        m_body += QLatin1String("}}}");
        m_char = outside; // the groups end what was set inside them
    }

    void writeImages(const QTextImageFormat &f, int count)
    {
        // A group read from RTF goes back as it stood only when sound.
        const QString raw = f.property(RtfRawGroupProperty).toString();
        QString group = raw.isEmpty() ? QString() : RtfSoundPictureGroup(raw);
        if (group.isEmpty()) {
            // The resource may be held as an image, a pixmap or the bytes of an image file, so
            // each form is tried until one gives a picture.
            const QVariant resource = m_doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
            QImage image;
            if (resource.canConvert<QImage>()) image = resource.value<QImage>();
            if (image.isNull() && resource.canConvert<QPixmap>()) image = resource.value<QPixmap>().toImage();
            if (image.isNull() && resource.canConvert<QByteArray>()) image = QImage::fromData(resource.toByteArray());
            if (image.isNull()) return; // nothing to write for a picture that cannot be found
            group = RtfPictureGroup(image, f.width() > 0 ? qRound(f.width() * RtfTwipsPerPixel) : 0,
                                    f.height() > 0 ? qRound(f.height() * RtfTwipsPerPixel) : 0);
        }
        for (int i = 0; i < count; ++i) m_body += group;
    }

    const QTextDocument &m_doc;
    QString m_defaultFamily;
    double m_defaultPoints = 12;
    QStringList m_fonts;
    QList<QColor> m_colors;
    // The character state a reader has after m_body as written so far.
    CharProps m_char;
    int m_runStart = 1; // the first and the next number of the numbering run
    int m_runNext = 1;
    QString m_body;
};
} // namespace

QString WriteRtf(const QTextDocument &document)
{
    return Writer(document).write();
}

QString RtfEscapeText(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    appendEscaped(out, text);
    return out;
}
