/*
 * Checks the RTF writer mainly by a round trip: build a document, write it, read it back and
 * compare the signatures of both documents. The roundTrips table holds one builder per feature,
 * and a single test runs them all, each on a fresh document. The remaining tests fix the exact
 * text where a round trip can't tell, since a writer and reader that share a mistake would still
 * agree: the header, the escapes and the treatment of control characters.
 */
#include "RtfTestSupport.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <functional>
#include <gtest/gtest.h>

namespace {
// Lets a table entry build a character format inside an expression. It starts from an empty
// format, so only the properties that the callback sets are stored.
QTextCharFormat fmt(const std::function<void(QTextCharFormat &)> &set)
{
    QTextCharFormat f;
    set(f);
    return f;
}

// Starts a new block from an empty block format, so margins or tabs of the block before are not
// carried over; only the alignment is set.
void paragraph(QTextCursor &c, Qt::Alignment align)
{
    QTextBlockFormat b;
    b.setAlignment(align);
    c.insertBlock(b);
}

// The name appears in failure messages through SCOPED_TRACE. The builder gets a cursor at the
// start of an empty document.
struct RoundTrip {
    const char *name;
    std::function<void(QTextCursor &)> build;
};

// Every control character a text can hold besides tab and the line ends,
// U+0000 among them.
QString controlCharacters()
{
    // The letters on both sides show whether a control character swallowed or cut off its
    // neighbours. The result has 33 characters: 29 controls and four letters.
    QString s = qs("ab");
    for (char16_t u = 0; u < 0x20; ++u)
        if (u != u'\t' && u != u'\n' && u != u'\r') s += QChar(u);
    return s + qs("cd");
}

const RoundTrip roundTrips[] = {
    {"czech text", [](QTextCursor &c) { c.insertText(qs("Příliš žluťoučký kůň úpěl ďábelské ódy. ŤŮŘŠČ")); }},
    {"control characters", [](QTextCursor &c) { c.insertText(controlCharacters() + qs("\tž")); }},
    {"bold, italic, underline, strike",
     [](QTextCursor &c) {
         c.insertText(qs("tučně"), fmt([](auto &f) { f.setFontWeight(QFont::Bold); }));
         c.insertText(qs(" kurzíva"), fmt([](auto &f) { f.setFontItalic(true); }));
         c.insertText(qs(" podtržené"), fmt([](auto &f) { f.setFontUnderline(true); }));
         c.insertText(qs(" přeškrtnuté"), fmt([](auto &f) { f.setFontStrikeOut(true); }));
         c.insertText(qs(" vše"), fmt([](auto &f) {
                          f.setFontWeight(QFont::Bold);
                          f.setFontItalic(true);
                          f.setFontUnderline(true);
                      }));
         c.insertText(qs(" nic"));
     }},
    {"fonts, sizes, colours",
     [](QTextCursor &c) {
         c.insertText(qs("Liberation Serif 14"), fmt([](auto &f) {
                          f.setFontFamilies({qs("Liberation Serif")});
                          f.setFontPointSize(14);
                      }));
         // RTF counts font sizes in half points, so 10.5 is a whole 21 there and can survive
         // unrounded.
         c.insertText(qs(" 10,5 bodu"), fmt([](auto &f) { f.setFontPointSize(10.5); }));
         c.insertText(qs(" červená"), fmt([](auto &f) { f.setForeground(QColor(255, 0, 0)); }));
         c.insertText(qs(" zvýrazněná"), fmt([](auto &f) { f.setBackground(QColor(255, 255, 0)); }));
         c.insertText(qs(" znovu červená"), fmt([](auto &f) { f.setForeground(QColor(255, 0, 0)); }));
     }},
    {"superscript, subscript, capitals",
     [](QTextCursor &c) {
         c.insertText(qs("m"));
         c.insertText(qs("2"), fmt([](auto &f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }));
         c.insertText(qs(" H"));
         c.insertText(qs("2"), fmt([](auto &f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); }));
         c.insertText(qs("O kapitálky"), fmt([](auto &f) { f.setFontCapitalization(QFont::SmallCaps); }));
         c.insertText(qs(" VERZÁLKY"), fmt([](auto &f) { f.setFontCapitalization(QFont::AllUppercase); }));
     }},
    {"alignment and indents",
     [](QTextCursor &c) {
         c.insertText(qs("vlevo"));
         paragraph(c, Qt::AlignHCenter);
         c.insertText(qs("na střed"));
         paragraph(c, Qt::AlignRight);
         c.insertText(qs("vpravo"));
         paragraph(c, Qt::AlignJustify);
         c.insertText(qs("do bloku "));
         // The margins all differ, so a swapped pair shows up in the signature. The negative
         // indent makes a hanging first line, which needs a signed value in the RTF.
         QTextBlockFormat b;
         b.setLeftMargin(48);
         b.setRightMargin(24);
         b.setTextIndent(-16);
         b.setTopMargin(8);
         b.setBottomMargin(12);
         b.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
         b.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab), QTextOption::Tab(200, QTextOption::RightTab)});
         c.insertBlock(b);
         c.insertText(qs("odsazený\tse\ttabulátory"));
     }},
    {"bullets and numbering",
     [](QTextCursor &c) {
         c.insertText(qs("úvod"));
         c.insertBlock();
         // createList makes the current block the first item. The insertBlock without a format
         // further down copies the block's format, list membership included, and so adds the
         // second item.
         c.createList(QTextListFormat::ListDisc);
         c.insertText(qs("první odrážka"));
         c.insertBlock();
         c.insertText(qs("druhá odrážka"));
         const QTextBlockFormat plain; // a block outside the list
         c.insertBlock(plain);
         c.insertText(qs("mezi seznamy"));
         c.insertBlock();
         c.createList(QTextListFormat::ListDecimal);
         c.insertText(qs("jedna"));
         c.insertBlock();
         c.insertText(qs("dvě"));
         c.insertBlock(plain);
         // The signature includes the item text, here "I)", so both the numbering style and the
         // suffix have to survive.
         QTextListFormat roman;
         roman.setStyle(QTextListFormat::ListUpperRoman);
         roman.setNumberSuffix(qs(")"));
         c.createList(roman);
         c.insertText(qs("římská"));
     }},
    {"characters outside Windows-1250",
     [](QTextCursor &c) { c.insertText(qs("Ω Ж → 😀 € „uvozovky“ – pomlčka\u00a0nbsp ß")); }},
    {"braces, backslashes, tabs and breaks",
     [](QTextCursor &c) {
         // This text looks like RTF markup. Unless the writer escapes the braces and backslashes,
         // the reader would take \par for a paragraph break and \'e8 for a single letter.
         c.insertText(qs("{složené} \\cesta\\k\\souboru \\par \\'e8 ;"));
         // The line separator breaks the line but stays within the paragraph, so it must not come
         // back as a second block.
         c.insertText(QString(QChar(QChar::LineSeparator)) + qs("nový řádek\tTab"));
     }},
    {"empty paragraphs",
     [](QTextCursor &c) {
         // Gives four blocks, with empty ones at the start and at the end, where a reader could
         // easily drop or add one.
         c.insertBlock();
         c.insertText(qs("mezi prázdnými"));
         c.insertBlock();
         c.insertBlock();
     }},
    {"hyperlink",
     [](QTextCursor &c) {
         c.insertText(qs("viz "));
         c.insertText(qs("stránky výrobce"), fmt([](auto &f) {
                          f.setAnchor(true);
                          // The space, the ampersand and the backslash test the quoting of the
                          // address, which is written apart from the visible text.
                          f.setAnchorHref(qs("https://example.com/a b?x=1&y=\\z"));
                          f.setFontUnderline(true);
                      }));
         c.insertText(qs(" a dál"));
     }},
    {"picture",
     [](QTextCursor &c) {
         QImage image(3, 2, QImage::Format_ARGB32);
         image.fill(QColor(10, 200, 30));
         // One odd pixel in the bottom row makes the hash change if the rows come back in reverse
         // order. The 30 by 20 display size differs from the 3 by 2 pixels, so the two can't be
         // confused.
         image.setPixelColor(1, 1, QColor(250, 0, 0));
         // The picture is found by its name, so it must be registered in the document before
         // anything writes or describes it.
         c.document()->addResource(QTextDocument::ImageResource, QUrl(qs("mem:obr")), image);
         c.insertText(qs("obrázek: "));
         QTextImageFormat f;
         f.setName(qs("mem:obr"));
         f.setWidth(30);
         f.setHeight(20);
         c.insertImage(f);
         c.insertText(qs(" konec"));
     }},
};

// The first comparison proves that nothing described by the signature is lost; the last one proves
// that the written form is stable. The RTF is added to the failure messages. The seven-bit check
// is an ASSERT, so one high character ends the test and the later table entries don't run.
TEST(RtfWriter, DocumentsSurviveWritingAndReadingBack)
{
    for (const RoundTrip &rt : roundTrips) {
        SCOPED_TRACE(rt.name);
        QTextDocument original;
        QTextCursor cursor(&original);
        rt.build(cursor);
        const QString rtf = WriteRtf(original);
        QTextDocument back;
        const RtfReadResult r = ReadRtf(rtf, back);
        EXPECT_TRUE(r.isRtf);
        EXPECT_EQ(r.damage, QString());
        EXPECT_EQ(DocumentSignature(back), DocumentSignature(original)) << rtf.toStdString();
        // What rich edits store is seven-bit text.
        for (QChar ch : rtf) ASSERT_LT(ch.unicode(), 0x80) << rtf.toStdString();
        // Writing what was read gives the same text again.
        EXPECT_EQ(WriteRtf(back), rtf);
    }
}

TEST(RtfWriter, PlainTextKeepsControlCharacters)
{
    const QString text = controlCharacters();
    // The braces and the header are added here because RtfEscapeText gives only the body text, not
    // a whole document.
    EXPECT_EQ(RtfToPlainText(qs("{\\rtf1\\ansi ") + RtfEscapeText(text) + qs("}")), text);
    // U+0000 spelled as a Unicode escape is text too.
    EXPECT_EQ(RtfToPlainText(qs("{\\rtf1\\ansi\\uc1 a\\u0?b}")), qs("a") + QChar(0) + qs("b"));
    // Raw control characters in the RTF source are not text.
    EXPECT_EQ(RtfToPlainText(qs("{\\rtf1\\ansi a\x01\x0b" "b") + QChar(0) + qs("c}")), qs("abc"));
}

TEST(RtfWriter, WritesWhatRichEditsRead)
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(qs("Liberation Sans"), 12));
    QTextOption richEditTabs;
    richEditTabs.setTabStopDistance(48);
    doc.setDefaultTextOption(richEditTabs);
    QTextCursor c(&doc);
    c.insertText(qs("Kůň "));
    c.insertText(qs("Ω"), fmt([](auto &f) { f.setFontWeight(QFont::Bold); }));
    const QString rtf = WriteRtf(doc);
    EXPECT_TRUE(rtf.startsWith(qs("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029{\\fonttbl{\\f0\\fnil\\fcharset238 "
                                  "Liberation Sans;}}\r\n\\viewkind4\\uc1")));
    EXPECT_TRUE(rtf.endsWith(qs("\\pard K\\'f9\\'f2 \\b \\u937?\\par\r\n}\r\n"))) << rtf.toStdString();
}

// Unicode escapes take signed 16-bit numbers, one per UTF-16 unit: 😀 is D83D DE00, and 55357 -
// 65536 gives -10179. A CR LF pair counts as one break, not two. The space after \tab ends the
// control word and is not text. U+0000 can't stand in this table, as it would end the C string.
TEST(RtfWriter, EscapeTextTable)
{
    const struct {
        const char *text;
        const char *rtf;
    } cases[] = {
        {"", ""},
        {"plain ASCII 123", "plain ASCII 123"},
        {"Žluťoučký", "\\'8elu\\'9dou\\'e8k\\'fd"},
        {"{x}\\y", "\\{x\\}\\\\y"},
        {"a\r\nb\nc\rd", "a\\par\r\nb\\par\r\nc\\par\r\nd"},
        {"\tend\x7f", "\\tab end\x7f"},
        {"\x01", "\\'01"},
        {"Ω😀", "\\u937?\\u-10179?\\u-8704?"},
        {"€\u00a0", "\\'80\\'a0"},
    };
    for (const auto &c : cases) EXPECT_EQ(RtfEscapeText(qs(c.text)), qs(c.rtf)) << c.text;
}
} // namespace
