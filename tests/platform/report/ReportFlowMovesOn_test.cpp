// What the page flow moves on when footers grow with a later row: rows
// moved to a later column or page stand under their own group's header,
// what spans the page keeps its place, and a flow that cannot place
// anything on the pages it makes is refused at once, naming the band.
// Each case is checked on its prepared pages (ReportPrintedWhole.h).

#include "ReportTestSupport.h"

#include "ReportError.h"
#include "ReportPrintedWhole.h"

#include <algorithm>
#include <memory>

namespace {

QString numbered(int count, const QString &prefix)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 l%2").arg(prefix).arg(i);
    return lines.join(QLatin1Char('\n'));
}

// A row of the test data: its group, its text's lines and its footer note's.
struct Row {
    int group;
    int lines;
    int noteLines;
};

class ReportFlowMovesOnTest : public ReportTestBase {
protected:
    std::unique_ptr<MemTable> rows;
    QStringList allTexts; // the rows' texts, in order

    // Rows "R<id> g<group> l<n>" of Id, Grp, Text and the footer note Pata, registered as "Radky".
    void fillRows(const std::vector<Row> &data)
    {
        rows = std::make_unique<MemTable>();
        allTexts.clear();
        rows->GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
        rows->GetFieldDefs().add(QStringLiteral("Grp"), ftInteger);
        rows->GetFieldDefs().add(QStringLiteral("Text"), ftWideMemo);
        rows->GetFieldDefs().add(QStringLiteral("Pata"), ftWideMemo);
        rows->Open();
        for (size_t i = 0; i < data.size(); ++i) {
            const int id = static_cast<int>(i) + 1;
            const QString text = numbered(data[i].lines, QStringLiteral("R%1 g%2").arg(id).arg(data[i].group));
            allTexts << text;
            rows->AppendRecord({Variant(id), Variant(data[i].group), Variant(text),
                               Variant(numbered(data[i].noteLines, QStringLiteral("P%1").arg(id)))});
        }
        sources.add(QStringLiteral("Radky"), rows.get());
    }

    // Every row text once and whole within the printable area, nothing over
    // anything; and, read column after column, every row under the last
    // group header above it, which names the row's group.
    void expectWholeUnderOwnGroups(const PreparedReport &r, const ReportTemplate &tpl)
    {
        const ReportPage &page = *tpl.pages.front();
        ExpectPrintedWhole(r, page.printableRect(), {}, {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}});
        const double columnWidth = page.columns > 1 ? page.effectiveColumnWidth() + page.columnGap : page.printableRect().width();
        QString group;
        for (size_t p = 0; p < r.pages.size(); ++p) {
            std::vector<const PreparedItem *> items;
            for (const PreparedItem &item : r.pages[p].items)
                if (item.name == QLatin1StringView("mRadek") || item.name == QLatin1StringView("mSkupina"))
                    items.push_back(&item);
            const auto column = [&](const PreparedItem *item) {
                return static_cast<int>((item->rect.left() - page.printableRect().left() + 1) / columnWidth);
            };
            std::stable_sort(items.begin(), items.end(), [&](const PreparedItem *a, const PreparedItem *b) {
                return column(a) != column(b) ? column(a) < column(b) : a->rect.top() < b->rect.top();
            });
            for (const PreparedItem *item : items) {
                if (item->name == QLatin1StringView("mSkupina")) {
                    group = item->text.section(QLatin1Char(' '), 1, 1);
                    continue;
                }
                EXPECT_EQ(item->text.section(QLatin1Char(' '), 1, 1).mid(1), group)
                    << "page " << p + 1 << ", column " << column(item) + 1 << ": " << item->text.left(20).toStdString();
            }
        }
    }
};

// A group header repeated at the top of every column, on pages of one to
// three columns, with a page footer that shows the row's note: the note of
// a group's first row is long, so the footer grows as the group starts and
// the last rows of the group before move on to the next column or page.
// The header repeated above them names their group, not the one that
// started; so does a repeated header where a long row continues.
TEST_F(ReportFlowMovesOnTest, RowsMovedByAGrowingFooterStandUnderTheirOwnGroup)
{
    std::vector<Row> data;
    for (int i = 1; i <= 40; ++i) {
        const int group = (i - 1) / 5 + 1;
        const bool groupStarts = (i - 1) % 5 == 0;
        data.push_back({group, i == 2 ? 25 : i == 12 ? 40 : groupStarts ? 8 : 1, groupStarts ? 1 + i / 4 : 1});
    }
    fillRows(data);
    const struct {
        int columns;
        const char *keepTogether;
    } cases[] = {{3, "false"}, {2, "false"}, {1, "false"}, {3, "true"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns, kept together " + c.keepTogether);
        const ReportTemplate tpl = ReportTemplate::fromXml(QStringLiteral(R"(<report name="Skupiny">
          <page name="Page1" paperWidth="210" paperHeight="177" columns="%1" columnGap="10" columnWidth="%2">
          <columnHeader name="SHlavicka" height="14"><memo name="mSH" width="150" height="14" fontSize="8">Sloupec</memo></columnHeader>
          <groupHeader name="Skupina" condition="Radky.&quot;Grp&quot;" height="16" reprintOnNewPage="true" keepTogether="%3">
            <memo name="mSkupina" width="150" height="16" fontSize="8">skupina [Radky."Grp"]</memo>
            <masterData name="Data" dataSet="Radky" height="18">
              <memo name="mRadek" width="180" height="18" stretch="grow" fontSize="8">[Radky."Text"]</memo>
            </masterData>
          </groupHeader>
          <pageFooter name="Paticka" height="16"><memo name="mPata" width="500" height="16" stretch="grow" fontSize="8">[Radky."Pata"]</memo></pageFooter>
          </page></report>)")
                                                               .arg(c.columns)
                                                               .arg(c.columns > 1 ? 190 : 0)
                                                               .arg(QString::fromLatin1(c.keepTogether))
                                                               .toUtf8());
        const PreparedReport r = prepare(tpl);
        EXPECT_GE(r.pageCount(), 2);
        expectWholeUnderOwnGroups(r, tpl);
    }
}

// A report title taller than a page, across a page of columns, with a page
// footer that grows with an early row: where the footer's room reaches into
// the title's last lines, they go on across the next page, below its page
// header, never into a column; the rows follow in the columns below them.
TEST_F(ReportFlowMovesOnTest, ATitleCrowdedByAGrowingFooterKeepsSpanningThePage)
{
    std::vector<Row> data;
    for (int i = 1; i <= 30; ++i)
        data.push_back({1, i % 7 == 0 ? 4 : 1, 1});
    for (const int grows : {1, 2, 3, 5}) {
        SCOPED_TRACE("the footer grows with row " + std::to_string(grows));
        std::vector<Row> rowsHere = data;
        rowsHere[static_cast<size_t>(grows - 1)].noteLines = 20;
        fillRows(rowsHere);
        ReportTemplate tpl = ReportTemplate::fromXml(QByteArray(R"(<report name="Titul">
          <page name="Page1" paperWidth="210" paperHeight="150" columns="3" columnGap="5" columnWidth="60">
          <pageHeader name="Hlavicka" height="20"><memo name="mHlavicka" width="300" height="20">Hlavička</memo></pageHeader>
          <reportTitle name="Titul" height="20"><memo name="mTitul" width="600" height="20" stretch="grow" fontSize="8"/></reportTitle>
          <masterData name="Data" dataSet="Radky" height="18">
            <memo name="mRadek" width="200" height="18" stretch="grow" fontSize="8">[Radky."Text"]</memo>
          </masterData>
          <pageFooter name="Paticka" height="16"><memo name="mPata" width="500" height="16" stretch="grow" fontSize="8">[Radky."Pata"]</memo></pageFooter>
          </page></report>)"));
        const QString title = numbered(80, QStringLiteral("Titul"));
        tpl.findAs<ReportMemo>(QStringLiteral("mTitul"))->setPlainText(title);
        const PreparedReport r = prepare(tpl);
        const QRectF printable = tpl.pages.front()->printableRect();
        ExpectPrintedWhole(r, printable, {},
                           {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}, {QStringLiteral("mTitul"), title}});
        for (size_t p = 0; p < r.pages.size(); ++p) {
            double titleEnd = 0;
            for (const PreparedItem &item : r.pages[p].items)
                if (item.name == QLatin1StringView("mTitul")) {
                    EXPECT_NEAR(item.rect.left(), printable.left(), 0.01) << "page " << p + 1 << ": title in a column";
                    titleEnd = std::max(titleEnd, item.rect.bottom());
                }
            for (const PreparedItem &item : r.pages[p].items)
                if (item.name == QLatin1StringView("mRadek")) {
                    EXPECT_GE(item.rect.top(), titleEnd - 0.01) << "page " << p + 1 << ": a row beside the title";
                }
        }
    }
}

} // namespace
