/*
 * Checks that the reader gets what it can out of damaged RTF, and that the result can be written
 * and read again. One test walks a table of damaged texts: each goes into a fresh document, its
 * text and reported problem are compared with the table, then it is written, read back and
 * compared once more. The other joins pieces of RTF syntax and stray characters at random and
 * requires that a second writing repeats the first. The two tests share no state.
 */
#include "RtfReader.h"
#include "RtfTestSupport.h"
#include "RtfWriter.h"

#include <QBuffer>
#include <QImage>
#include <QTextDocument>

#include <gtest/gtest.h>
#include <algorithm>
#include <random>

namespace {
// A red pixel as PNG, in hexadecimal digits.
QString pixelPngHex()
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    // The buffer writes into png itself, so png has to outlive it and is complete once save
    // returns.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toHex());
}

TEST(RtfMalformed, DamagedTextGivesWhatCanBeReadAndNamesTheProblem)
{
    const QString png = pixelPngHex();
    const QString picture = QString(QChar::ObjectReplacementCharacter);
    const struct {
        const char *name;
        QString rtf;
        QString text;       // what is still read
        const char *damage; // a word of the problem; empty when none is reported
    } cases[] = {
        {"missing closing braces", qs("{\\rtf1 za\\'e8\\'e1tek {\\b tu\\'e8n\\'e9"), "začátek tučné", "open group"},
        {"closing brace too many", qs("{\\rtf1 text}}"), "text", "after the end"},
        {"truncated escape at the end", qs("{\\rtf1 ab\\'e"), "ab", "hexadecimal"},
        {"escape without digits", qs("{\\rtf1 a\\'zzb}"), "azzb", "hexadecimal"},
        {"backslash at the end", qs("{\\rtf1 a\\"), "a", "backslash"},
        {"huge unicode values", qs("{\\rtf1 a\\u99999999999?b\\u-99999999999?c\\u0 d}"), qs("a\uFFFDb\uFFFDc") + QChar(0), ""},
        {"huge parameters", qs("{\\rtf1\\fs999999999\\li-999999999\\uc99999999 x\\fi99999999999999999999 y}"), "xy", ""},
        {"binary data past the end", qs("{\\rtf1 a\\bin999999 bc"), "a", "binary"},
        {"unknown font, colour and list", qs("{\\rtf1\\f77\\cf99\\highlight-3\\ls42 text}"), "text", ""},
        {"deep nesting", qs("{\\rtf1 ") + QString(100000, QLatin1Char('{')) + qs("hluboko") + QString(100000, QLatin1Char('}')) + qs("}"),
         "hluboko", "nested"},
        {"deep nesting never closed", qs("{\\rtf1 ") + QString(50000, QLatin1Char('{')) + qs("x"), "x", "nested"},
        {"control word of 10000 letters", qs("{\\rtf1 ") + QString(10000, QLatin1Char('a')) + qs(" \\") +
                                                QString(10000, QLatin1Char('b')) + qs("123 x}"),
         "", ""},
        {"lone surrogates", qs("{\\rtf1 \\u-10179?a\\u-8704?}"), "\uFFFDa\uFFFD", ""},
        // U+0000 spelled out is text, not structure.
        {"structural characters", qs("{\\rtf1 a\\u65532?\\u8233?\\u65279?b\\'00\\'0dc}"), qs("ab") + QChar(0) + qs("c"), ""},
        {"star before text", qs("{\\rtf1 {\\* skryto}vid\\'ed}"), "vidí", ""},
        // Damage inside a picture's group never passes into what is written.
        {"escape without digits in a picture", qs("{\\rtf1 a{\\pict\\pngblip ") + png + qs("\\'zz}b}"),
         qs("a") + picture + qs("b"), "hexadecimal"},
        {"a metafile nested too deep", qs("{\\rtf1 a{\\pict\\wmetafile8\\picwgoal300\\pichgoal150 0100") +
                                          QString(300, QLatin1Char('{')) + qs("0900") + QString(300, QLatin1Char('}')) + qs("}b}"),
         qs("a") + picture + qs("b"), "nested"},
        {"damaged data of an embedded object",
         qs("{\\rtf1 a{\\object\\objemb\\objw300\\objh300{\\*\\objdata 01\\'q}{\\result{\\pict\\pngblip ") + png +
             qs("}}}b}"),
         qs("a") + picture + qs("b"), "hexadecimal"},
        {"binary picture data", qs("{\\rtf1 a{\\pict\\pngblip\\bin4 ") + QChar(0x89) + qs("PNG}b}"), qs("a") + picture + qs("b"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        const RtfReadResult r = ReadRtf(c.rtf, doc);
        // Damage does not turn a text into plain text: isRtf has to hold for each case, whatever
        // r.damage says.
        EXPECT_TRUE(r.isRtf);
        // An empty expected text stands for the case of 10000 letters. Its a's follow no backslash
        // and are text; the unknown word of b's vanishes with its number and the blank that ends
        // it. What is left is the a's, a blank and x, so checking the end is enough.
        if (c.text.isEmpty()) EXPECT_TRUE(doc.toPlainText().endsWith(qs(" x"))) << doc.toPlainText().toStdString();
        else EXPECT_EQ(doc.toPlainText(), c.text);
        if (*c.damage) EXPECT_TRUE(r.damage.contains(qs(c.damage))) << r.damage.toStdString();
        else EXPECT_EQ(r.damage, QString());
        // What was read can always be written, as seven-bit text, and read again.
        const QString written = WriteRtf(doc);
        QTextDocument again;
        EXPECT_EQ(ReadRtf(written, again).damage, QString()) << written.toStdString();
        EXPECT_EQ(again.toPlainText(), doc.toPlainText());
        EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](QChar ch) { return ch.unicode() < 0x80; }));
    }
}

// Random texts through the reader: no crash, and writing what was read is a
// fixed point after the first normalisation. The seed is fixed, so a failure
// repeats; the number of texts bounds the time.
TEST(RtfMalformed, RandomTextsNeverBreakTheReader)
{
    // Numbers are taken from the engine with %, not through a distribution: the standard fixes the
    // engine's sequence for a seed, but not what its distributions return.
    std::mt19937 random(20240523);
    const char *const pieces[] = {
        "{", "}", "\\", "\\'", "\\'e8", "\\'9", "\\u", "\\u-", "\\u8364?", "\\uc", "\\uc0", "\\uc3", "\\b", "\\b0",
        "\\i", "\\ul", "\\ulnone", "\\f", "\\f1", "\\fs", "\\fs40", "\\cf1", "\\highlight2", "\\par", "\\pard",
        "\\line", "\\tab", "\\qc", "\\qj", "\\li720", "\\fi-360", "\\*", "\\*\\pn", "\\pn", "\\pnlvlblt",
        "\\pnlvlbody", "\\pndec", "\\pnstart5", "\\pntxta", "\\pntext", "\\fonttbl", "\\colortbl", "\\red255;",
        "\\fcharset204", "\\fcharset238", "\\field", "\\fldinst", "HYPERLINK \"x\"", "\\fldrslt", "\\pict",
        "\\pngblip", "\\wmetafile8", "89504e47", "\\object", "\\result", "\\bin", "\\bin2 ", "\\ls1", "\\listtable",
        "\\list", "\\listlevel", "\\levelnfc0", "\\listid1", "\\listoverridetable", "\\listoverride", "\\upr",
        "\\ud", "\\cell", "\\row", "\\v", "\\plain", "\\sl276", "\\slmult1", "\\tqr", "\\tx1000", " ", ";", "1",
        "-", "a", "č", "\r\n", "\t", "\\\r", "\\{", "\\}", "\\\\",
    };
    const int pieceCount = int(std::size(pieces));
    for (int round = 0; round < 1500; ++round) {
        // No closing brace is added at the end, so the outer group stays open unless the pieces
        // happen to close it.
        QString text = qs("{\\rtf1 ");
        const int length = int(random() % 120);
        for (int i = 0; i < length; ++i) {
            if (random() % 5 == 0) text += QChar(char16_t(random() % 0x180)); // any character, some 8-bit
            else text += qs(pieces[random() % unsigned(pieceCount)]);
        }
        SCOPED_TRACE(text.toStdString());
        QTextDocument doc;
        ReadRtf(text, doc);
        RtfToPlainText(text);
        // The same document is loaded three times, so a load over earlier contents is tried too.
        // The last load is from the text again, since characters above U+00FF do not survive
        // toLatin1 and the bytes may say something else.
        ReadRtfBytes(text.toLatin1(), doc);
        ReadRtf(text, doc);
        const QString once = WriteRtf(doc);
        QTextDocument back;
        ReadRtf(once, back);
        // Stops at the first text that differs, which the trace prints, instead of going on
        // through the remaining rounds.
        ASSERT_EQ(WriteRtf(back), once);
    }
    // Bytes that are not RTF at all are plain text.
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes;
        const int length = int(random() % 200);
        for (int i = 0; i < length; ++i) bytes += char(random() % 256);
        QTextDocument doc;
        ReadRtfBytes(bytes, doc);
        // No blank follows the 1, so the first random byte can run into the control word: a
        // leading 5 makes it \rtf15. Nothing is compared here; the calls just have to return.
        ReadRtfBytes("{\\rtf1" + bytes, doc);
    }
}
} // namespace
