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

// Cut at every line, at widths where a list item wraps at other words once
// out of its list: the head, the rest and a piece from the middle each hold
// their lines as they stood, wrapped alike, the first at the piece's top.
TEST(ReportRichTextLayoutTest, CutAtEveryLineTheLinesStayAsTheyStood)
{
    for (const double width : {120.0, 220.0}) {
        SCOPED_TRACE(width);
        const ReportRichTextLayout whole(QString::fromLatin1(kRtf), width);
        const std::vector<ReportRichTextLine> &lines = whole.lines();
        ASSERT_GE(lines.size(), 10u);
        const QString text = RtfToPlainText(QString::fromLatin1(kRtf)).simplified();
        // The lines [from, to) of `part` laid out alone stand as they stood in the whole, moved up to its top.
        const auto expectLines = [&](const QString &part, size_t from, size_t to) {
            const ReportRichTextLayout alone(part, width);
            ASSERT_EQ(alone.lines().size(), to - from);
            const double shift = lines[from].top;
            for (size_t i = 0; i < to - from; ++i) {
                EXPECT_NEAR(alone.lines()[i].top + shift, lines[from + i].top, 0.01) << i;
                EXPECT_NEAR(alone.lines()[i].bottom + shift, lines[from + i].bottom, 0.01) << i;
            }
        };
        for (size_t k = 1; k < lines.size(); ++k) {
            SCOPED_TRACE(k);
            const QString head = whole.head(k), rest = whole.rest(k);
            expectLines(head, 0, k);
            expectLines(rest, k, lines.size());
            expectLines(whole.piece(k, std::min(k + 3, lines.size())), k, std::min(k + 3, lines.size()));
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
}

} // namespace
