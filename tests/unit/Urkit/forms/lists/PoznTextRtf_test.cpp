/*
 * Converts plain notes to RTF with PoznTextToRtf and compares the exact output for an ASCII note,
 * then reads a harder note back through RtfToPlainText.
 */
#include "PoznTextRtf.h"

#include "RtfReader.h"

#include <gtest/gtest.h>

namespace {

TEST(PoznTextRtf, PlainAsciiNoteKeepsTheListsForm)
{
    EXPECT_EQ(PoznTextToRtf(QStringLiteral("abc")),
              QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Tahoma;}{\\f1\\fnil MS Sans "
                             "Serif;}}\\viewkind4\\uc1\\pard\\lang1033\\f0\\fs16 abc\\lang1029\\f1\\par }"));
}

TEST(PoznTextRtf, SpecialCharactersAndCzechLettersReadBack)
{
    const QString note = QStringLiteral("Příliš žluťoučký kůň {úpěl} \\ ódy\r\ndruhý řádek");
    const QString rtf = PoznTextToRtf(note);
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\{")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\\\")));
    for (QChar ch : rtf) EXPECT_LT(ch.unicode(), 0x80) << "seven-bit RTF";
    // The \r\n in the note comes back as a single \n; trimmed() drops white space around the text
    // before comparing.
    EXPECT_EQ(RtfToPlainText(rtf).trimmed(), QStringLiteral("Příliš žluťoučký kůň {úpěl} \\ ódy\ndruhý řádek"));
}

} // namespace
