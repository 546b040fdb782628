/*
 * Loads RTF, or plain text where the input is not RTF, into a QTextDocument, or reduces RTF to a
 * plain string. ParseRtf drives the work: it calls a sink with text, paragraph marks and pictures,
 * and the sink turns the calls into output. One sink inserts into the document through a cursor
 * that stays at its end, the other gathers a string. Both only remember a paragraph mark and start
 * the new paragraph when more content comes. The document loaders share a wrapper that empties the
 * document with undo off before it is filled.
 */
#include "RtfReader.h"

#include "RtfFormatProperties.h"
#include "RtfParser.h"
#include "RtfPictures.h"
#include "Win1250.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <map>

namespace {

// Size, weight, italic, underline and strike-out are set even when plain, so the document's
// default font cannot show through them. Family, colours and link are set only when the run has
// them.
QTextCharFormat charFormat(const RtfRun &run)
{
    QTextCharFormat f;
    if (!run.family.isEmpty()) f.setFontFamilies(QStringList{run.family});
    f.setFontPointSize(run.pointSize);
    f.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(run.italic);
    f.setFontUnderline(run.underline);
    f.setFontStrikeOut(run.strike);
    if (run.vertical == RtfRun::Super) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (run.vertical == RtfRun::Sub) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (run.caps == RtfRun::AllCaps) f.setFontCapitalization(QFont::AllUppercase);
    else if (run.caps == RtfRun::SmallCaps) f.setFontCapitalization(QFont::SmallCaps);
    if (run.foreground.isValid()) f.setForeground(run.foreground);
    if (run.background.isValid()) f.setBackground(run.background);
    if (!run.href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(run.href);
    }
    return f;
}

QTextListFormat::Style listStyle(RtfListKind kind)
{
    switch (kind) {
    case RtfListKind::Decimal: return QTextListFormat::ListDecimal;
    case RtfListKind::LowerAlpha: return QTextListFormat::ListLowerAlpha;
    case RtfListKind::UpperAlpha: return QTextListFormat::ListUpperAlpha;
    case RtfListKind::LowerRoman: return QTextListFormat::ListLowerRoman;
    case RtfListKind::UpperRoman: return QTextListFormat::ListUpperRoman;
    default: return QTextListFormat::ListDisc;
    }
}

// Builds the document. A paragraph mark ends the current block; the next
// block is only opened when more content follows, so the mark of the last
// paragraph does not leave an empty block behind, as rich edits read it.
class DocumentBuilder final : public RtfSink {
public:
    DocumentBuilder(QTextDocument &doc, const RtfPictureReading &pictures)
        : m_doc(doc), m_cursor(&doc), m_pictures(pictures)
    {
        // One edit block spans the whole parse, so the layout is brought up to date once, when the
        // destructor ends it.
        m_cursor.beginEditBlock();
    }
    ~DocumentBuilder() override { m_cursor.endEditBlock(); }

    void text(const QString &text, const RtfRun &run) override
    {
        beginBlock();
        m_cursor.insertText(text, charFormat(run));
    }

    void paragraphEnd(const RtfParagraph &para, const RtfRun &run) override
    {
        // Two marks in a row must give an empty paragraph: the second opens a block here and
        // finishes it without text, so "a\par\par b" becomes three blocks.
        beginBlock();
        finishBlock(para, run);
        m_pending = true;
    }

    void picture(const RtfPicture &picture, const RtfRun &run) override
    {
        beginBlock();
        // The caller's reader is used only while decoding is on; otherwise RtfReadPicture is
        // called and told by its last argument whether to decode.
        const RtfPictureImage read = m_pictures.decode && m_pictures.read ? m_pictures.read(picture, m_pictures.box)
                                                                            : RtfReadPicture(picture, m_pictures.box, m_pictures.decode);
        const QString name = QStringLiteral("rtfpicture:%1").arg(++m_pictureCount);
        m_doc.addResource(QTextDocument::ImageResource, QUrl(name), read.image);
        // Without a shown size it is shown at its pixels, whatever it was decoded at.
        const QSize natural = read.pixels.isEmpty() ? read.image.size() : read.pixels;
        QTextImageFormat f;
        f.merge(charFormat(run));
        f.setName(name);
        f.setWidth(picture.widthTwips > 0 ? picture.widthTwips / RtfTwipsPerPixel : natural.width());
        f.setHeight(picture.heightTwips > 0 ? picture.heightTwips / RtfTwipsPerPixel : natural.height());
        // The writer looks for this group first and falls back on the image resource only when the
        // group cannot be written back.
        f.setProperty(RtfRawGroupProperty, picture.rawGroup);
        f.setProperty(RtfPictureFormatProperty, picture.format);
        if (!read.pixels.isEmpty()) f.setProperty(RtfPicturePixelsProperty, read.pixels);
        if (read.unreadable) f.setProperty(RtfPictureUnreadableProperty, true);
        if (m_pictures.keepData) f.setProperty(RtfPictureDataProperty, picture.data);
        m_cursor.insertImage(f);
    }

    void documentEnd(const RtfParagraph &para, const RtfRun &run) override
    {
        // After a mark the last block already has its format, and formatting again would put the
        // closing state on it. Without one, the text after the last mark, or an empty document,
        // still needs its format.
        if (!m_pending) finishBlock(para, run);
    }

private:
    void beginBlock()
    {
        if (!m_pending) return;
        // A fresh format: the new block must not inherit the list of the last one.
        m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        m_pending = false;
    }

    void finishBlock(const RtfParagraph &p, const RtfRun &run)
    {
        const bool inList = p.list.kind != RtfListKind::None;
        QTextBlockFormat bf;
        switch (p.align) {
        case RtfParagraph::Center: bf.setAlignment(Qt::AlignHCenter); break;
        case RtfParagraph::Right: bf.setAlignment(Qt::AlignRight); break;
        case RtfParagraph::Justify: bf.setAlignment(Qt::AlignJustify); break;
        default: bf.setAlignment(Qt::AlignLeft); break;
        }
        // A list's own indent holds the bullet; the margin is what lies beyond it.
        const double left = p.leftIndent / RtfTwipsPerPixel;
        // With an indent width of 40, a left indent of 48 leaves a margin of 8, and one of 24
        // gives 0 instead of a negative margin. The writer adds the indent width back.
        bf.setLeftMargin(inList ? std::max(0.0, left - m_doc.indentWidth()) : left);
        bf.setRightMargin(p.rightIndent / RtfTwipsPerPixel);
        bf.setTextIndent(inList ? 0.0 : p.firstIndent / RtfTwipsPerPixel);
        bf.setTopMargin(p.spaceBefore / RtfTwipsPerPixel);
        bf.setBottomMargin(p.spaceAfter / RtfTwipsPerPixel);
        // A multiple counts 240 as one line, so 360 gives 150 percent. Otherwise the sign chooses:
        // positive is a minimum height, negative an exact one. Zero leaves the default.
        if (p.lineSpacing > 0 && p.lineMultiple)
            bf.setLineHeight(p.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.lineSpacing != 0 && !p.lineMultiple)
            bf.setLineHeight(std::abs(p.lineSpacing) / RtfTwipsPerPixel,
                             p.lineSpacing > 0 ? QTextBlockFormat::MinimumHeight : QTextBlockFormat::FixedHeight);
        if (!p.tabs.isEmpty()) {
            QList<QTextOption::Tab> tabs;
            for (const RtfTabStop &t : p.tabs) {
                QTextOption::TabType type = QTextOption::LeftTab;
                if (t.kind == RtfTabStop::Center) type = QTextOption::CenterTab;
                else if (t.kind == RtfTabStop::Right) type = QTextOption::RightTab;
                else if (t.kind == RtfTabStop::Decimal) type = QTextOption::DelimiterTab;
                tabs.append(QTextOption::Tab(t.position / RtfTwipsPerPixel, type, QLatin1Char(',')));
            }
            bf.setTabPositions(tabs);
        }
        // This replaces the block's whole format, and membership of a list is part of that format,
        // so the block must join its list after this line.
        m_cursor.setBlockFormat(bf);
        // An empty paragraph has no run to carry its font, so the block keeps it; the writer reads
        // it from there.
        m_cursor.setBlockCharFormat(charFormat(run));

        if (!inList) {
            // Forgetting the list ends a \pn run, so equal numbering after this paragraph starts a
            // new list. Lists found by their `ls` number stay in m_lsLists and can resume.
            m_lastList = nullptr;
            return;
        }
        // Paragraphs of one word-processor list share it wherever they stand;
        // \pn numbering continues over consecutive paragraphs of equal numbering.
        QTextList *list = nullptr;
        if (p.list.ls > 0) {
            const auto it = m_lsLists.find(p.list.ls);
            if (it != m_lsLists.end()) list = it->second;
        } else if (m_lastList && m_lastKey == p.list) {
            list = m_lastList;
        }
        if (list) {
            list->add(m_cursor.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(listStyle(p.list.kind));
            lf.setIndent(1);
            if (p.list.kind != RtfListKind::Bullet) {
                lf.setNumberPrefix(p.list.prefix);
                lf.setNumberSuffix(p.list.suffix);
            }
            // A start of 1 is left unset; the writer takes a missing property as 1.
            if (p.list.start != 1) lf.setProperty(RtfListStartProperty, p.list.start);
            list = m_cursor.createList(lf);
            if (p.list.ls > 0) m_lsLists[p.list.ls] = list;
        }
        m_lastList = list;
        m_lastKey = p.list;
    }

    QTextDocument &m_doc;
    QTextCursor m_cursor;
    RtfPictureReading m_pictures;
    // Set by a paragraph mark, cleared when the next block opens.
    bool m_pending = false;
    int m_pictureCount = 0;
    QTextList *m_lastList = nullptr;
    // Compared only while m_lastList is set.
    RtfList m_lastKey;
    // The document owns the lists; these are plain pointers to them.
    std::map<int, QTextList *> m_lsLists;
};

// Puts the line break before the next content and not at the mark, so "a\par b\par" gives "a\nb"
// with no break at the end. A picture adds no text but counts as content, so a paragraph holding
// only a picture still gets its line.
class PlainTextSink final : public RtfSink {
public:
    QString out;

    void text(const QString &text, const RtfRun &) override
    {
        beginBlock();
        QString t = text;
        t.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
        out += t;
    }
    void paragraphEnd(const RtfParagraph &, const RtfRun &) override
    {
        beginBlock();
        m_pending = true;
    }
    void picture(const RtfPicture &, const RtfRun &) override { beginBlock(); }
    void documentEnd(const RtfParagraph &, const RtfRun &) override {}

private:
    void beginBlock()
    {
        if (m_pending) out += QLatin1Char('\n');
        m_pending = false;
    }
    bool m_pending = false;
};

void setDefaultTab(QTextDocument &document, int twips)
{
    QTextOption option = document.defaultTextOption();
    option.setTabStopDistance(twips / RtfTwipsPerPixel);
    document.setDefaultTextOption(option);
}

template <typename Load>
RtfReadResult load(QTextDocument &document, Load &&fill)
{
    // Undo goes off before the document is cleared, so neither the clearing nor the filling is
    // recorded; the caller's setting comes back afterwards.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    RtfReadResult result = fill();
    document.setUndoRedoEnabled(undo);
    document.setModified(false);
    return result;
}

RtfReadResult parseInto(const QString &text, bool rawBytes, QTextDocument &document,
                        const RtfPictureReading &pictures = {})
{
    RtfParseInfo info;
    {
        // The inner scope destroys the builder, and so ends its edit block, before the tab
        // distance is set.
        DocumentBuilder builder(document, pictures);
        info = ParseRtf(text, rawBytes, builder);
    }
    setDefaultTab(document, info.defaultTabTwips);
    // Damaged RTF still counts as RTF; the damage is reported beside it.
    return RtfReadResult{true, info.damage};
}
} // namespace

bool IsRtfText(const QString &text)
{
    // A byte order mark is skipped along with blanks. The match is case-sensitive, so "{\RTF" is
    // plain text.
    qsizetype i = 0;
    while (i < text.size() && (text[i].isSpace() || text[i] == QChar(0xFEFF))) ++i;
    return QStringView(text).mid(i).startsWith(QLatin1String("{\\rtf"));
}

RtfReadResult ReadRtf(const QString &text, QTextDocument &document)
{
    return ReadRtf(text, document, RtfPictureReading());
}

RtfReadResult ReadRtf(const QString &text, QTextDocument &document, const RtfPictureReading &pictures)
{
    return load(document, [&] {
        if (IsRtfText(text)) return parseInto(text, false, document, pictures);
        document.setPlainText(text);
        // 720 twips, half an inch, is RTF's own default tab distance, so plain text gets the same
        // stops as RTF that names none.
        setDefaultTab(document, 720);
        return RtfReadResult{};
    });
}

RtfReadResult ReadRtfBytes(const QByteArray &bytes, QTextDocument &document)
{
    return load(document, [&] {
        // Latin-1 turns each byte into the character of the same value, so nothing is lost before
        // the parser, told that these are raw bytes, applies the code page. Plain text is decoded
        // from the original bytes instead.
        const QString latin = QString::fromLatin1(bytes);
        if (IsRtfText(latin)) return parseInto(latin, true, document);
        document.setPlainText(FromWin1250(bytes));
        setDefaultTab(document, 720);
        return RtfReadResult{};
    });
}

QString RtfToPlainText(const QString &text)
{
    if (!IsRtfText(text)) return text;
    PlainTextSink sink;
    // The parse result is dropped, so a caller is not told of damage.
    ParseRtf(text, false, sink);
    return sink.out;
}
