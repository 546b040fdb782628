// The check of a template's expressions without printing: every fault named
// with its object and expression, in agreement with what preparation refuses,
// and the literal bracket that mends a text meant to print as written.

#include "ReportError.h"
#include "ReportExpressionCheck.h"
#include "ReportTestSupport.h"

#include <algorithm>

namespace {

struct CheckCase {
    const char *name;
    const char *bands;
    // The faults expected, as "object|expression", in the order found.
    std::vector<const char *> faults;
};

QStringList describe(const std::vector<ReportExpressionProblem> &problems)
{
    QStringList out;
    for (const ReportExpressionProblem &p : problems)
        out << p.object + QLatin1Char('|') + p.expression;
    return out;
}

} // namespace

// Each template is checked and prepared: the check finds exactly the faults
// listed, and preparation fails exactly when the check finds any.
TEST(ReportExpressionCheckTest, FindsEveryFaultPreparationWouldMeet)
{
    MemTable people;
    fillPeople(people, {{1, "Vodní elektrárna", "Praha", 100}});
    ReportDataSources sources;
    sources.add(QStringLiteral("mdLide"), &people, {QStringLiteral("Nazev=Název firmy")});
    ReportVariables vars;
    vars.set(qs("Období"), Variant(qs("leden 2024")));

    const std::vector<CheckCase> cases{
        {"valid", "<reportTitle name=\"RT\" height=\"20\"><memo name=\"M\" width=\"90\" height=\"10\">"
                  "[Období] [Page] [mdLide.&quot;Nazev&quot;] [mdLide.&quot;Název firmy&quot;] "
                  "[SUM(mdLide.&quot;Castka&quot;)] ['['] [IIF(1 = 1, 'a]', 'b')]</memo></reportTitle>"
                  "<masterData name=\"MD\" dataSet=\"mdLide\" height=\"10\" filter=\"mdLide.&quot;Id&quot; &gt; 0\"/>",
         {}},
        {"unit in a heading", "<reportTitle name=\"RT\" height=\"20\"><memo name=\"Nadpis\" width=\"90\" height=\"10\">"
                              "Výroba [kWh]</memo></reportTitle>",
         {"Nadpis|kWh"}},
        {"every bracket of a text", "<reportTitle name=\"RT\" height=\"20\"><memo name=\"M\" width=\"90\" height=\"10\">"
                                    "[mdLide.&quot;Neni&quot;] a [Obdobi] a [Období]</memo></reportTitle>",
         {"M|mdLide.\"Neni\"", "M|Obdobi"}},
        {"missing bracket", "<reportTitle name=\"RT\" height=\"20\"><memo name=\"M\" width=\"90\" height=\"10\">"
                            "Cena [Castka</memo></reportTitle>",
         {"M|Castka"}},
        {"expressions off", "<reportTitle name=\"RT\" height=\"20\"><memo name=\"M\" width=\"90\" height=\"10\" "
                            "expressions=\"false\">Výroba [kWh</memo></reportTitle>",
         {}},
        {"field shorthand", "<reportTitle name=\"RT\" height=\"20\"><memo name=\"M\" width=\"90\" height=\"10\" "
                            "dataSet=\"mdLide\" dataField=\"Neni\"/></reportTitle>",
         {"M|mdLide.\"Neni\""}},
        {"band filter and data set", "<masterData name=\"MD\" dataSet=\"mdLide\" height=\"10\" filter=\"Castka &gt; 0\"/>"
                                     "<masterData name=\"MD2\" dataSet=\"Nic\" height=\"10\"/>",
         {"MD|Castka > 0", "MD2|Nic"}},
        {"group condition", "<groupHeader name=\"GH\" condition=\"mdLide.&quot;Obec&quot;\" height=\"10\">"
                            "<masterData name=\"MD\" dataSet=\"mdLide\" height=\"10\"/></groupHeader>",
         {"GH|mdLide.\"Obec\""}},
        {"aggregates", "<reportTitle name=\"RT\" height=\"20\"><memo name=\"M\" width=\"90\" height=\"10\">"
                       "[SUM(1, Neni)] [COUNT()]</memo></reportTitle>",
         {"M|SUM(1, Neni)", "M|COUNT()"}},
        {"rich text", "<reportTitle name=\"RT\" height=\"20\"><richText name=\"R\" width=\"90\" height=\"10\">"
                      "{\\rtf1\\ansi V\\'fdroba [kWh]\\par}</richText></reportTitle>",
         {"R|kWh"}},
        {"detail link", "<masterData name=\"MD\" dataSet=\"mdLide\" height=\"10\">"
                        "<detailData name=\"DD\" dataSet=\"mdLide\" masterFields=\"Id\" detailFields=\"Neni\" height=\"10\"/>"
                        "</masterData>",
         {"DD|mdLide.\"Neni\""}},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ReportTemplate tpl = ReportTemplate::fromXml(pageXml(c.bands));
        const auto problems = CheckReportExpressions(tpl, sources, vars);
        QStringList expected;
        for (const char *f : c.faults)
            expected << qs(f);
        EXPECT_EQ(describe(problems), expected);
        for (const ReportExpressionProblem &p : problems)
            EXPECT_FALSE(p.message.isEmpty());
        PreparedReport out;
        bool prepared = true;
        try {
            PrepareReport(tpl, sources, vars, ReportHooks(), out);
        } catch (const EReportError &) {
            prepared = false;
        }
        EXPECT_EQ(prepared, problems.empty());
    }
}

// A data set that is closed and knows no fields yet takes any field; one
// that knows its fields does not.
TEST(ReportExpressionCheckTest, ClosedDataSetWithoutFieldsTakesAnyField)
{
    MemTable unknown, known;
    known.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    ReportDataSources sources;
    sources.add(QStringLiteral("Nezname"), &unknown);
    sources.add(QStringLiteral("Zname"), &known);
    const ReportTemplate tpl = ReportTemplate::fromXml(
        pageXml("<reportTitle name=\"RT\" height=\"20\"><memo name=\"M\" width=\"90\" height=\"10\">"
                "[Nezname.&quot;Cokoli&quot;] [Zname.&quot;Id&quot;] [Zname.&quot;Neni&quot;]</memo></reportTitle>"));
    EXPECT_EQ(describe(CheckReportExpressions(tpl, sources, ReportVariables())),
              QStringList{qs("M|Zname.\"Neni\"")});
}

// The part of a text written with literal brackets prints exactly as it was
// written, expressions around it still evaluated.
TEST(ReportExpressionCheckTest, LiteralBracketsPrintAsWritten)
{
    ReportVariables vars;
    vars.set(qs("Období"), Variant(qs("leden")));
    const struct {
        const char *text;
        const char *printed;
    } cases[] = {
        {"Výroba [kWh] za [Období]", "Výroba [kWh] za leden"},
        {"Pan [O'Brien", "Pan [O'Brien"},
        {"[a[b]c] [Období]", "[a[b]c] leden"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string bands =
            std::string("<reportTitle name=\"RT\" height=\"20\"><memo name=\"M\" width=\"300\" height=\"10\">") + c.text +
            "</memo></reportTitle>";
        ReportTemplate tpl = ReportTemplate::fromXml(pageXml(bands.c_str()));
        auto *memo = tpl.findAs<ReportMemo>(QStringLiteral("M"));
        auto problems = CheckReportExpressions(tpl, ReportDataSources(), vars);
        ASSERT_FALSE(problems.empty());
        // Every fault mended, from the last, as the designer does.
        std::sort(problems.begin(), problems.end(), [](const auto &a, const auto &b) { return a.textStart > b.textStart; });
        for (const ReportExpressionProblem &p : problems)
            memo->text = ReportLiteralBrackets(memo->text, p.textStart, p.textEnd);
        EXPECT_TRUE(CheckReportExpressions(tpl, ReportDataSources(), vars).empty()) << memo->text.toStdString();
        PreparedReport out;
        PrepareReport(tpl, ReportDataSources(), vars, ReportHooks(), out);
        EXPECT_EQ(texts(out.pages.at(0)), QStringList{qs(c.printed)});
    }
}

// "Závorky jako text" on every fault of a template: a text with no expression
// left prints with its expressions off, a text with expressions keeps them
// and gets literal brackets; rich text only goes without expressions, and
// only when none of its brackets is one; a field of its own is no text.
TEST(ReportExpressionCheckTest, MendingBracketsOfTextsAndRichTexts)
{
    ReportVariables vars;
    vars.set(qs("Období"), Variant(qs("leden")));
    const struct {
        const char *object;
        bool mendable;
        const char *printed; // after mending; nullptr when it still fails
    } cases[] = {
        {"<memo name=\"O\" width=\"300\" height=\"10\">Výroba [kWh]</memo>", true, "Výroba [kWh]"},
        {"<memo name=\"O\" width=\"300\" height=\"10\">[Období]: [kWh]</memo>", true, "leden: [kWh]"},
        {"<richText name=\"O\" width=\"300\" height=\"10\">{\\rtf1\\ansi V\\'fdroba [kWh]\\par}</richText>", true, nullptr},
        {"<richText name=\"O\" width=\"300\" height=\"10\">{\\rtf1\\ansi [Období] [kWh]\\par}</richText>", false, nullptr},
        {"<memo name=\"O\" width=\"300\" height=\"10\" dataSet=\"mdLide\" dataField=\"Neni\"/>", false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.object);
        MemTable people;
        fillPeople(people, {});
        ReportDataSources sources;
        sources.add(QStringLiteral("mdLide"), &people);
        const std::string bands = std::string("<reportTitle name=\"RT\" height=\"20\">") + c.object + "</reportTitle>";
        ReportTemplate tpl = ReportTemplate::fromXml(pageXml(bands.c_str()));
        const auto problems = CheckReportExpressions(tpl, sources, vars);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(ReportCanPrintBracketsAsText(tpl, problems[0], sources, vars), c.mendable);
        const QByteArray before = tpl.toXml();
        EXPECT_EQ(ReportPrintBracketsAsText(tpl, problems, sources, vars), c.mendable);
        if (!c.mendable) {
            EXPECT_EQ(tpl.toXml(), before) << "nothing changed";
            continue;
        }
        EXPECT_TRUE(CheckReportExpressions(tpl, sources, vars).empty());
        PreparedReport out;
        PrepareReport(tpl, sources, vars, ReportHooks(), out);
        if (c.printed) {
            EXPECT_EQ(texts(out.pages.at(0)), QStringList{qs(c.printed)});
        }
    }
}
