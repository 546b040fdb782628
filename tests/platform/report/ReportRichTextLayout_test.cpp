// Rich text cut between its lines: the part above holds the lines above the
// cut where they stood, the rest the lines from it on, wrapped alike; a
// paragraph cut in two continues without a second list mark.

#include "ReportRichTextLayout.h"
#include "RtfReader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// A heading with space after it, a paragraph with a first-line indent, a
// bulleted list of wrapped items and a paragraph in a larger font.
const char kRtf[] = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\f0\fs20
\pard\sa200{\b Nadpis \u269?l\u225?nku}\par
\pard\fi360 Prvn\u237? odstavec, dost dlouh\u253? na n\u283?kolik \u345?\u225?dk\u367?: \u382?lu\u357?ou\u269?k\u253? k\u367?\u328? \u250?p\u283?l \u271?\u225?belsk\u233? \u243?dy u Vltavy a zase znovu a znovu.\par
\pard\fi-360\li720{\*\pn\pnlvlblt\pnf0\pnindent0{\pntxtb\'95}} Polo\u382?ka seznamu, tak\u233? zalomen\u225? na v\u237?ce \u345?\u225?dk\u367? textu, aby se dala p\u345?eru\u353?it.\par
\pard\fi-360\li720{\*\pn\pnlvlblt\pnf0\pnindent0{\pntxtb\'95}} Druh\u225? polo\u382?ka, kr\u225?tk\u225?.\par
\pard\sb120\fs28 V\u283?t\u353?\u237? p\u237?smo na konci, op\u283?t zalomen\u233? do v\u237?ce \u345?\u225?dk\u367?.\par
})";

TEST(ReportRichTextLayoutTest, CutAtEveryLineTheLinesStayAsTheyStood)
{
    const double width = 220;
    const ReportRichTextLayout whole(QString::fromLatin1(kRtf), width);
    const std::vector<ReportRichTextLine> &lines = whole.lines();
    ASSERT_GE(lines.size(), 10u);
    const QString text = RtfToPlainText(QString::fromLatin1(kRtf)).simplified();
    for (size_t k = 1; k < lines.size(); ++k) {
        SCOPED_TRACE(k);
        const QString head = whole.head(k), rest = whole.rest(k);
        const ReportRichTextLayout above(head, width), below(rest, width);
        // Above: the first k lines where they stood.
        ASSERT_EQ(above.lines().size(), k);
        for (size_t i = 0; i < k; ++i) {
            EXPECT_NEAR(above.lines()[i].top, lines[i].top, 0.01);
            EXPECT_NEAR(above.lines()[i].bottom, lines[i].bottom, 0.01);
        }
        // Below: the other lines, as tall and as far apart, from the top (a
        // new paragraph keeps its space before).
        ASSERT_EQ(below.lines().size(), lines.size() - k);
        const double shift = lines[k].top - below.lines()[0].top;
        EXPECT_GE(below.lines()[0].top, -0.01);
        for (size_t i = 0; i < below.lines().size(); ++i) {
            EXPECT_NEAR(below.lines()[i].top + shift, lines[k + i].top, 0.01);
            EXPECT_NEAR(below.lines()[i].bottom + shift, lines[k + i].bottom, 0.01);
        }
        EXPECT_EQ((RtfToPlainText(head) + QLatin1Char(' ') + RtfToPlainText(rest)).simplified(), text);
        // A list item cut in two shows its mark once, above.
        QTextDocument document;
        ReadRtf(rest, document);
        const QString firstLine = document.firstBlock().text().trimmed();
        if (firstLine.startsWith(QStringLiteral("Položka")) || firstLine.startsWith(QStringLiteral("Druhá")))
            EXPECT_TRUE(document.firstBlock().textList()) << "a new list item keeps its mark";
        else
            EXPECT_FALSE(document.firstBlock().textList()) << firstLine.toStdString();
    }
}

} // namespace
