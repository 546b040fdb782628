/*
 * Checks what the reader makes of RTF as rich edits and word processors store it, of pictures, and
 * of text that is not RTF. Sources are read into a QTextDocument with ReadRtf or ReadRtfBytes, or
 * turned straight into text with RtfToPlainText; character formats, paragraphs and lists are then
 * looked up by the text they carry. The picture tests also save the document with WriteRtf and
 * search the result for the picture groups. Some documents are loaded more than once, each load
 * replacing the contents before it. Sizes and margins are expected in units of 1/96 inch, which is
 * 15 twips.
 */
#include "RtfTestSupport.h"
#include "RtfFormatProperties.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <vector>

#include <gtest/gtest.h>

namespace {
// The character format at the first occurrence of `text`.
QTextCharFormat formatAt(const QTextDocument &doc, const QString &text)
{
    // A cursor's charFormat describes the character before it, so the position is one past the
    // start of the match: for a match at 7 the cursor goes to 8 and reports character 7. A text
    // that is not found is recorded as a failure, and the calling test goes on.
    const QTextCursor found = doc.find(text, 0, QTextDocument::FindCaseSensitively);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor c(found);
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

// The first paragraph whose whole text equals `text`; a part of it does not match. Without one the
// block returned is invalid and its textList() is null, which a test expecting no list would
// accept, so the failure recorded here is what reveals the missing paragraph.
QTextBlock blockWith(const QTextDocument &doc, const QString &text)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text() == text) return b;
    ADD_FAILURE() << "no paragraph " << text.toStdString();
    return {};
}

// Written as the rich edit of a Delphi form stores a note on a Czech system.
const char *const kDelphiNote =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029{\\fonttbl{\\f0\\fswiss\\fcharset238{\\*\\fname Arial;}Arial CE;}"
    "{\\f1\\fnil\\fcharset2 Symbol;}{\\f2\\froman\\fprq2\\fcharset238{\\*\\fname Times New Roman;}Times New Roman CE;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 P\\'f8\\'edli\\'9a \\b\\'9elu\\'9dou\\'e8k\\'fd\\b0  k\\'f9\\'f2\\par\r\n"
    "\\pard\\qc\\cf1\\i\\fs28 st\\'f8ed\\cf0\\i0\\fs20\\par\r\n"
    "\\pard\\qr\\f2\\ul vpravo\\ulnone\\f0\\par\r\n"
    "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-720\\li720 polo\\'9eka 1\\par\r\n"
    "{\\pntext\\f1\\'b7\\tab}polo\\'9eka 2\\par\r\n"
    "\\pard\\li360\\cf2\\strike konec\\strike0\\cf0\\par\r\n"
    "}\r\n";

TEST(RtfReader, DelphiRichEditNote)
{
    QTextDocument doc;
    const RtfReadResult r = ReadRtf(qs(kDelphiNote), doc);
    EXPECT_TRUE(r.isRtf);
    EXPECT_EQ(r.damage, QString());
    // The bullets inside \pntext are a rendering for readers without lists and stay out of the
    // text. The last \par ends its paragraph without opening an empty one, so no line end follows
    // "konec".
    EXPECT_EQ(doc.toPlainText(), qs("Příliš žluťoučký kůň\nstřed\nvpravo\npoložka 1\npoložka 2\nkonec"));

    // The font table calls this font "Arial CE" and gives the plain name in \fname; the plain name
    // is the one expected. \fs counts half points, so \fs20 is 10 pt and \fs28 further down is 14
    // pt.
    EXPECT_EQ(formatAt(doc, qs("Příliš")).fontFamilies().toStringList(), QStringList{qs("Arial")});
    EXPECT_EQ(formatAt(doc, qs("Příliš")).fontPointSize(), 10);
    EXPECT_FALSE(formatAt(doc, qs("Příliš")).font().bold());
    EXPECT_TRUE(formatAt(doc, qs("žluťoučký")).font().bold());
    // Of the two blanks after \b0 the first ends the control word and the second is text. The
    // match starts with that second blank, so this looks at the very first character after bold is
    // switched off.
    EXPECT_FALSE(formatAt(doc, qs(" kůň")).font().bold());

    const QTextCharFormat centre = formatAt(doc, qs("střed"));
    EXPECT_TRUE(centre.fontItalic());
    // The colour table opens with an empty entry, number 0, so \cf1 is the red after it and \cf2
    // the blue.
    EXPECT_EQ(centre.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(centre.fontPointSize(), 14);
    EXPECT_EQ(blockWith(doc, qs("střed")).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    const QTextCharFormat right = formatAt(doc, qs("vpravo"));
    EXPECT_EQ(right.fontFamilies().toStringList(), QStringList{qs("Times New Roman")});
    EXPECT_TRUE(right.fontUnderline());
    EXPECT_EQ(blockWith(doc, qs("vpravo")).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    const QTextList *list = blockWith(doc, qs("položka 1")).textList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->format().style(), QTextListFormat::ListDisc);
    // The second item has a \pntext but no \pn group. No \pard stands between the two items, so
    // the list properties of the first still apply and both share one QTextList; the \pard before
    // "konec" ends the list.
    EXPECT_EQ(blockWith(doc, qs("položka 2")).textList(), list);
    EXPECT_EQ(list->count(), 2);

    const QTextBlock last = blockWith(doc, qs("konec"));
    EXPECT_EQ(last.textList(), nullptr);
    // 1440 twips to the inch and 96 units to the inch make 15 twips a unit: 360 / 15 = 24.
    EXPECT_EQ(last.blockFormat().leftMargin(), 24); // 360 twips
    EXPECT_TRUE(formatAt(doc, qs("konec")).fontStrikeOut());
    EXPECT_EQ(formatAt(doc, qs("konec")).foreground().color(), QColor(0, 0, 255));
}

TEST(RtfReader, WordPadUnicodeAndSpacing)
{
    // The Unicode form with fallback characters, as WordPad writes it.
    const QString rtf = qs(
        "{\\rtf1\\ansi\\ansicpg1250\\deff0\\nouicompat\\deflang1029{\\fonttbl{\\f0\\fnil\\fcharset238 Calibri;}"
        "{\\f1\\fnil\\fcharset0 Calibri;}}\r\n{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang5 \\'8e\\'e1k \\u8364?\\f1 \\u937?\\lang1033  \\u-10179?\\u-8704?"
        "\\uc2\\u269\\'e8\\'e8\\uc0\\u353 x\\par\r\n}\r\n");
    QTextDocument doc;
    EXPECT_EQ(ReadRtf(rtf, doc).damage, QString());
    EXPECT_EQ(doc.toPlainText(), qs("Žák €Ω 😀čšx"));
    const QTextBlockFormat b = doc.begin().blockFormat();
    EXPECT_NEAR(b.bottomMargin(), 200 / 15.0, 1e-9);
    EXPECT_EQ(b.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    // With \slmult1 the line spacing counts in 240ths of a single line: 276 / 240 = 1.15, thus 115
    // per cent.
    EXPECT_NEAR(b.lineHeight(), 115, 1e-9);
    EXPECT_EQ(formatAt(doc, qs("Žák")).fontPointSize(), 11);
}

TEST(RtfReader, CodePagesOfDocumentAndFonts)
{
    // A byte is decoded by the charset of the current font, and by the document's code page where
    // the font does not name another. \'e8 is č under charset 238 and è under charset 0 in a 1252
    // document; \'c6 is Ж under charset 204. The case with an escape in the font's name shows that
    // the name does not reach the text.
    const struct {
        const char *rtf;
        const char *text;
    } cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1250 \\'e8\\'9a}", "čš"},
        {"{\\rtf1\\ansi \\'e8\\'9a}", "čš"}, // without \ansicpg: the ANSI code page of the notes' systems
        {"{\\rtf1\\ansi\\ansicpg1252 \\'e8}", "è"},
        {"{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'c6}", "Ж"},
        {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset238 Arial CE;}{\\f1\\fcharset0 Arial;}}\\f0 \\'e8\\f1 \\'e8}",
         "čè"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 N\\'e1zev;}}\\f0 x}", "x"},
        {"{\\rtf1\\mac \\'8e}", "é"},
    };
    for (const auto &c : cases) EXPECT_EQ(RtfToPlainText(qs(c.rtf)), qs(c.text)) << c.rtf;

    // A file's 8-bit bytes are in the declared code page.
    QTextDocument doc;
    EXPECT_TRUE(ReadRtfBytes(QByteArray("{\\rtf1\\ansi\\ansicpg1250 \xe8\x9a\xfd\\par}"), doc).isRtf);
    EXPECT_EQ(doc.toPlainText(), qs("čšý"));
    // Bytes without an RTF header still have to be decoded: F9 and F2 are ů and ň in code page
    // 1250. The document held the text of the previous load, which must be gone.
    EXPECT_FALSE(ReadRtfBytes(QByteArray("k\xf9\xf2"), doc).isRtf);
    EXPECT_EQ(doc.toPlainText(), qs("kůň"));
}

TEST(RtfReader, NumberedListsOfRichEditsAndWordProcessors)
{
    const QString richEdit = qs(
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Tahoma;}}\\viewkind4\\uc1"
        "\\pard{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}\\fi-360\\li720\\f0 jedna\\par"
        "{\\pntext\\f0 2.\\tab}dv\\'ec\\par"
        "\\pard{\\pntext\\f0 A)\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pnucltr{\\pntxta)}}\\fi-360\\li720 a\\par"
        "\\pard t\\'f8i\\par}");
    QTextDocument doc;
    ReadRtf(richEdit, doc);
    EXPECT_EQ(doc.toPlainText(), qs("jedna\ndvě\na\ntři"));
    const QTextList *decimal = blockWith(doc, qs("jedna")).textList();
    ASSERT_NE(decimal, nullptr);
    EXPECT_EQ(decimal->format().style(), QTextListFormat::ListDecimal);
    // itemText is the number Qt works out from the list's format and the item's place, so it shows
    // that both paragraphs joined one list and that the full stop of \pntxta became its suffix. In
    // the second list \pnucltr and ")" give "A)" the same way.
    EXPECT_EQ(decimal->itemText(blockWith(doc, qs("dvě"))), qs("2."));
    const QTextList *letters = blockWith(doc, qs("a")).textList();
    ASSERT_NE(letters, nullptr);
    EXPECT_NE(letters, decimal);
    EXPECT_EQ(letters->itemText(blockWith(doc, qs("a"))), qs("A)"));
    EXPECT_EQ(blockWith(doc, qs("tři")).textList(), nullptr);
    // \li720 is 48 units. Qt shifts a list by indentWidth for its indent level, so the block's own
    // margin holds just the remainder: 8 with the default width of 40.
    EXPECT_EQ(blockWith(doc, qs("jedna")).blockFormat().leftMargin(), 48 - doc.indentWidth());

    // Word's list table: \ls numbers a list defined once, \listtext is its rendering.
    const QString word = qs(
        "{\\rtf1\\ansi\\ansicpg1250{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc4\\levelstartat1"
        "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid7}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
        "\\pard\\ls1{\\listtext a.\\tab}prvn\\'ed\\par\\pard mezi\\par\\pard\\ls1{\\listtext b.\\tab}druh\\'e1\\par}");
    // This load replaces the contents, so the lists found above belong to the old text and their
    // pointers are not used from here on.
    ReadRtf(word, doc);
    EXPECT_EQ(doc.toPlainText(), qs("první\nmezi\ndruhá"));
    const QTextList *lower = blockWith(doc, qs("první")).textList();
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->format().style(), QTextListFormat::ListLowerAlpha);
    // \ls1 leads through the override table to \listid7 and from there to the list with
    // \levelnfc4, lower case letters. The paragraph between the two items has no \ls, yet the
    // second item continues the same list as "b.".
    EXPECT_EQ(blockWith(doc, qs("druhá")).textList(), lower);
    EXPECT_EQ(lower->itemText(blockWith(doc, qs("druhá"))), qs("b."));
}

TEST(RtfReader, SpecialCharactersFieldsTablesAndSkippedGroups)
{
    const struct {
        const char *rtf;
        const char *text;
    } cases[] = {
        {"{\\rtf1 a\\tab b\\line c\\par d}", "a\tb\nc\nd"},
        {"{\\rtf1 \\\\ \\{ \\} \\~x\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
         "\\ { } \u00a0x—–•‘’“”"},
        {"{\\rtf1 a\\\r\nb}", "a\nb"}, // backslash before a line end is a paragraph mark
        {"{\\rtf1 \r\na\r\nb\r\n}", "ab"}, // line ends of the text itself are nothing
        {"{\\rtf1 {\\*\\unknown skryto}{\\info{\\title titulek}}{\\stylesheet{\\s0 Normal;}}vid\\'ed}", "vidí"},
        {"{\\rtf1 {\\*\\generator x;}\\foo text \\bar123 dal\\'9a\\'ed}", "text další"},
        {"{\\rtf1 {\\v skryt\\'fd}vidit}", "vidit"},
        {"{\\rtf1 {\\upr{ANSI \\'e8}{\\*\\ud{Unicode \\u269?}}}}", "Unicode č"},
        {"{\\rtf1\\trowd\\cellx1000\\cellx2000 A\\cell B\\cell\\row\\trowd C\\cell\\cell E\\cell\\row}",
         "A\tB\nC\t\tE"},
        {"{\\rtf1 x{\\bin3 {}}}y}", "xy"},
        {"{\\rtf1 {\\header hlavi\\'e8ka}{\\footnote pozn}t\\'eclo}", "tělo"},
        {"{\\rtf1 text}za koncem", "text"},
        {"  \r\n{\\rtf1 mezery p\\'f8ed}", "mezery před"},
    };
    for (const auto &c : cases) EXPECT_EQ(RtfToPlainText(qs(c.rtf)), qs(c.text)) << c.rtf;

    QTextDocument doc;
    ReadRtf(qs("{\\rtf1{\\colortbl ;\\red0\\green0\\blue255;}viz {\\field{\\*\\fldinst{HYPERLINK \"https://example.com/x\" }}"
               "{\\fldrslt{\\ul\\cf1 web}}} a dost}"),
            doc);
    EXPECT_EQ(doc.toPlainText(), qs("viz web a dost"));
    // The address comes from the quoted part of the field's instruction, which itself stays out of
    // the text. The link covers the field's result and ends with the field's group, so the text
    // after it is no anchor.
    EXPECT_EQ(formatAt(doc, qs("web")).anchorHref(), qs("https://example.com/x"));
    EXPECT_TRUE(formatAt(doc, qs("web")).fontUnderline());
    EXPECT_FALSE(formatAt(doc, qs(" a dost")).isAnchor());
}

TEST(RtfReader, TextThatIsNotRtfIsPlainText)
{
    // The third text lacks the f of \rtf and the fourth the opening brace; either is enough to
    // make the whole source plain text, braces and backslashes included.
    const char *const texts[] = {"", "obyčejná poznámka", "{\\rt není RTF}", "\\rtf1 bez závorky", "řádek 1\nřádek 2"};
    for (const char *t : texts) {
        QTextDocument doc;
        // Earlier contents make the empty text a real test: the load has to clear them even when
        // it has nothing to put in their place.
        doc.setPlainText(qs("předchozí obsah"));
        const RtfReadResult r = ReadRtf(qs(t), doc);
        EXPECT_FALSE(r.isRtf) << t;
        EXPECT_EQ(doc.toPlainText(), qs(t));
        EXPECT_EQ(RtfToPlainText(qs(t)), qs(t));
        EXPECT_FALSE(doc.isUndoAvailable()) << "the load is not an edit";
    }
}

TEST(RtfReader, PicturesAreShownAndKeptAsTheyStood)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString pngGroup = qs("{\\pict\\pngblip\\picw4\\pich3\\picwgoal900\\pichgoal450 ") +
                             QString::fromLatin1(png.toHex()) + qs("}");
    // A metafile cannot be drawn here; its group must survive editing.
    const QString wmfGroup = qs("{\\pict\\wmetafile8\\picw2000\\pich1000\\picwgoal1134\\pichgoal567 0100090000}");
    const QString rtf = qs("{\\rtf1\\ansi obr\\'e1zek ") + pngGroup + qs(" a metasoubor ") + wmfGroup + qs("\\par}");

    QTextDocument doc;
    EXPECT_EQ(ReadRtf(rtf, doc).damage, QString());
    // The metafile counts as an image in the document too, although it has no drawable pixels.
    EXPECT_EQ(DocumentSignature(doc).count(qs("<img")), 2);
    QTextCursor c(&doc);
    c.setPosition(doc.toPlainText().indexOf(QChar::ObjectReplacementCharacter) + 1);
    const QTextImageFormat f = c.charFormat().toImageFormat();
    // The shown size comes from the goal sizes in twips, not from the 4 × 3 pixels: 900 / 15 = 60
    // and 450 / 15 = 30.
    EXPECT_EQ(f.width(), 60);
    EXPECT_EQ(f.height(), 30);
    // The format carries just a name; the pixels are a resource of the document under that name.
    EXPECT_EQ(doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>().pixelColor(1, 1),
              QColor(0, 128, 255));

    // Typing elsewhere and saving keeps both groups byte for byte.
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    end.insertText(qs(" doplněno"));
    const QString written = WriteRtf(doc);
    EXPECT_TRUE(written.contains(pngGroup));
    EXPECT_TRUE(written.contains(wmfGroup));
    // Pictures leave no character in RtfToPlainText, unlike in the document's own toPlainText, so
    // the blanks on either side of each meet and appear doubled.
    EXPECT_EQ(RtfToPlainText(written), qs("obrázek  a metasoubor  doplněno"));
}

// A picture of more pixels than its shown size needs at 300 dpi is decoded
// with no more, whole where it needs them, smaller again where the reader is
// told the box it is shown in; one not decoded (a text only measured) is a
// blank pixel; a bitmap whose data is damaged is a placeholder marked so.
// Every one of them keeps its shown size and is written back as it stood.
TEST(RtfReader, PicturesAreDecodedAtNoMoreThanTheyShow)
{
    QImage image(1200, 600, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Shown 96 × 48 units (an inch wide): 300 × 150 pixels at 300 dpi.
    const QString shownSmall = qs("{\\pict\\pngblip\\picwgoal1440\\pichgoal720 ") + QString::fromLatin1(png.toHex()) + qs("}");
    // Shown at its pixels: it needs all of them.
    const QString atItsPixels = qs("{\\pict\\pngblip ") + QString::fromLatin1(png.toHex()) + qs("}");
    const QString damaged = qs("{\\pict\\pngblip\\picwgoal600\\pichgoal600 0102030405}");
    const QString rtf = qs("{\\rtf1\\ansi ") + shownSmall + atItsPixels + damaged + qs("\\par}");
    // Pixels needed are shown units × 300 / 96. In a box 120 wide the second picture shrinks to
    // 120 × 60 units and needs 375 × 187.5 pixels, rounded to 375 × 188; the first is 96 wide,
    // fits, and keeps 300 × 150. In a box 600 wide the second would need 1875 pixels across, more
    // than its 1200, so it is left whole. The height 0 sets no limit.
    const struct {
        const char *name;
        RtfPictureReading reading;
        QSize shown[2]; // the pixels of the first two as shown
    } cases[] = {
        {"decoded", {}, {{300, 150}, {1200, 600}}},
        {"in a box 600 wide", {{600, 0}, true}, {{300, 150}, {1200, 600}}},
        {"in a box 120 wide", {{120, 0}, true}, {{300, 150}, {375, 188}}},
        {"not decoded", {{}, false}, {{1, 1}, {1, 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ReadRtf(rtf, doc, c.reading);
        std::vector<QTextImageFormat> formats;
        // A fragment is a run of characters with one format. The three pictures stand side by side
        // but differ in shown size, so each is a fragment of its own.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    formats.push_back(it.fragment().charFormat().toImageFormat());
        // Has to stop the test when it fails, because the loop below indexes three formats.
        ASSERT_EQ(formats.size(), 3u);
        const QSizeF shownAt[] = {{96, 48}, {1200, 600}, {40, 40}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(QSizeF(formats[i].width(), formats[i].height()), shownAt[i]) << i;
            const QImage shown = doc.resource(QTextDocument::ImageResource, QUrl(formats[i].name())).value<QImage>();
            if (i < 2) {
                EXPECT_EQ(shown.size(), c.shown[i]) << i;
                // The picture's own pixel count is kept beside the reduced image, and is known
                // even when nothing was decoded.
                EXPECT_EQ(formats[i].property(RtfPicturePixelsProperty).toSize(), QSize(1200, 600)) << i;
                EXPECT_FALSE(formats[i].boolProperty(RtfPictureUnreadableProperty)) << i;
                if (c.reading.decode)
                    EXPECT_EQ(shown.pixelColor(shown.width() - 1, 0), QColor(0, 128, 255)) << i;
            } else {
                // The damage shows only when decoding is tried, so a reading without decoding
                // leaves the mark unset.
                EXPECT_EQ(formats[i].boolProperty(RtfPictureUnreadableProperty), c.reading.decode);
            }
        }
        // Both groups must come back also where the document holds blank pixels, so what is
        // written cannot be made from the image shown.
        const QString written = WriteRtf(doc);
        EXPECT_TRUE(written.contains(shownSmall));
        EXPECT_TRUE(written.contains(atItsPixels));
    }
}

// A picture group the reader found damaged is written anew from what was
// read of it (format, shown size, data): the picture survives, the damage
// does not, and the text is read back without fault.
TEST(RtfReader, DamagedPictureGroupsAreWrittenAnew)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString hex = QString::fromLatin1(png.toHex());
    // The first picture has an escape without digits after its first 20 digits. The second opens
    // 303 groups inside its own and closes all 303, so its braces balance and depth alone is the
    // damage.
    const QString rtf = qs("{\\rtf1\\ansi {\\pict\\pngblip\\picwgoal900\\pichgoal450 ") + hex.left(20) + qs("\\'g") +
                        hex.mid(20) + qs("} {\\pict\\wmetafile8\\picwgoal1134\\pichgoal567 0100{{{") +
                        QString(300, QLatin1Char('{')) + qs("0900") + QString(303, QLatin1Char('}')) + qs("}\\par}");
    QTextDocument doc;
    EXPECT_FALSE(ReadRtf(rtf, doc).damage.isEmpty());
    const QString written = WriteRtf(doc);
    // Line ends are taken out before comparing, so the digits match wherever the writer breaks its
    // lines. A number and the data after it then run together: "pichgoal56701000900" is
    // \pichgoal567 followed by 01000900.
    const QString groups = QString(written).remove(qs("\r\n"));
    EXPECT_TRUE(groups.contains(qs("{\\pict\\pngblip\\picw60\\pich30\\picwgoal900\\pichgoal450") + hex + qs("}")))
        << written.toStdString();
    // The source gave no \picw or \pich, so they are derived from the goal sizes. For a metafile
    // they count hundredths of a millimetre: 1134 × 2540 / 1440 is about 2000. For the PNG above
    // they are the shown units, 900 / 15 = 60, not its 2 pixels.
    EXPECT_TRUE(groups.contains(qs("{\\pict\\wmetafile8\\picw2000\\pich1000\\picwgoal1134\\pichgoal56701000900}")))
        << written.toStdString();
    QTextDocument back;
    EXPECT_EQ(ReadRtf(written, back).damage, QString());
    QTextCursor c(&back);
    c.setPosition(back.toPlainText().indexOf(QChar::ObjectReplacementCharacter) + 1);
    const QTextImageFormat f = c.charFormat().toImageFormat();
    EXPECT_EQ(f.width(), 60);
    EXPECT_EQ(back.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>().pixelColor(1, 1),
              QColor(0, 128, 255));
    EXPECT_EQ(WriteRtf(back), written);
}
} // namespace

// A picture's data is read from its hexadecimal digits however they are
// spread: over lines, between blanks, in a group inside the picture's,
// written as escaped characters; an odd count pairs as Qt's fromHex pairs
// it (the first digit alone). A reader that keeps the data gets it whole.
TEST(RtfReader, PictureDataIsReadFromItsDigitsWhereverTheyStand)
{
    const struct {
        const char *name;
        const char *rtf;
        const char *digits;
    } cases[] = {
        {"lines and blanks", "{\\rtf1 {\\pict\\pngblip 0102 0a0B\r\n0c\t0d}}", "01020a0B0c0d"},
        {"a group inside", "{\\rtf1 {\\pict\\pngblip 0{1}23{45}}}", "012345"},
        {"escaped digits", "{\\rtf1 {\\pict\\pngblip 01\\'41 2\\'62}}", "01A2b"},
        {"other characters passed over", "{\\rtf1 {\\pict\\pngblip 01 zz 23}}", "0123"},
        {"an odd count", "{\\rtf1 {\\pict\\pngblip 012}}", "012"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        // The digits are not a real PNG, so decoding is switched off; the last value asks the
        // reader to keep the data.
        ReadRtf(QString::fromLatin1(c.rtf), doc, {{}, false, true});
        QTextCursor cursor(&doc);
        // Without a picture indexOf gives -1 and the cursor stands at 0, where the next check
        // stops the test.
        cursor.setPosition(doc.toPlainText().indexOf(QChar::ObjectReplacementCharacter) + 1);
        ASSERT_TRUE(cursor.charFormat().isImageFormat());
        // Both sides go through bytes, so the case of the digits does not matter. "012" becomes
        // the bytes 00 12, and "01A2b", with A and b from \'41 and \'62, becomes 00 1a 2b.
        EXPECT_EQ(cursor.charFormat().property(RtfPictureDataProperty).toByteArray().toHex(),
                  QByteArray::fromHex(c.digits).toHex());
    }
}
