// What the page flow moves on when footers grow with a later row: rows
// moved to a later column or page stand under their own group's header,
// what spans the page keeps its place, and a flow that cannot place
// anything on the pages it makes is refused at once, naming the band.
// Each case is checked on its prepared pages (ReportPrintedWhole.h).

#include "ReportTestSupport.h"

#include "ReportError.h"
#include "ReportPrintedWhole.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>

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
    int columnNoteLines = 1;
};

class ReportFlowMovesOnTest : public ReportTestBase {
protected:
    std::unique_ptr<MemTable> rows;
    QStringList allTexts; // the rows' texts, in order

    // Rows "R<id> g<group> l<n>" of Id, Grp, Text and the footer notes Pata
    // and Pata2 (of the page's and the column's footer), registered as "Radky".
    void fillRows(const std::vector<Row> &data)
    {
        rows = std::make_unique<MemTable>();
        allTexts.clear();
        rows->GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
        rows->GetFieldDefs().add(QStringLiteral("Grp"), ftInteger);
        rows->GetFieldDefs().add(QStringLiteral("Text"), ftWideMemo);
        rows->GetFieldDefs().add(QStringLiteral("Pata"), ftWideMemo);
        rows->GetFieldDefs().add(QStringLiteral("Pata2"), ftWideMemo);
        rows->Open();
        for (size_t i = 0; i < data.size(); ++i) {
            const int id = static_cast<int>(i) + 1;
            const QString text = numbered(data[i].lines, QStringLiteral("R%1 g%2").arg(id).arg(data[i].group));
            allTexts << text;
            rows->AppendRecord({Variant(id), Variant(data[i].group), Variant(text),
                               Variant(numbered(data[i].noteLines, QStringLiteral("P%1").arg(id))),
                               Variant(numbered(data[i].columnNoteLines, QStringLiteral("Q%1").arg(id)))});
        }
        sources.add(QStringLiteral("Radky"), rows.get());
    }

    // The page column an item stands in.
    static int columnOf(const ReportPage &page, const PreparedItem &item)
    {
        const double columnWidth = page.columns > 1 ? page.effectiveColumnWidth() + page.columnGap : page.printableRect().width();
        return static_cast<int>((item.rect.left() - page.printableRect().left() + 1) / columnWidth);
    }

    // A page's items of these names, read column after column, top down.
    static std::vector<const PreparedItem *> inReadingOrder(const PreparedPage &printed, const ReportPage &page,
                                                            std::initializer_list<QLatin1StringView> names)
    {
        std::vector<const PreparedItem *> items;
        for (const PreparedItem &item : printed.items)
            if (std::find(names.begin(), names.end(), item.name) != names.end())
                items.push_back(&item);
        std::stable_sort(items.begin(), items.end(), [&](const PreparedItem *a, const PreparedItem *b) {
            const int ca = columnOf(page, *a), cb = columnOf(page, *b);
            return ca != cb ? ca < cb : a->rect.top() < b->rect.top();
        });
        return items;
    }

    // Every page holds an item of that name (a row), not only headers.
    // The lines the table "tTab" prints in its cells, its header rows
    // (`captions`) aside, sorted.
    static QStringList tableCellLines(const PreparedReport &r, const QStringList &captions)
    {
        QStringList printed;
        for (const PreparedPage &page : r.pages)
            for (const PreparedItem &item : page.items)
                if (item.name == QLatin1StringView("tTab") && !captions.contains(item.text))
                    printed += item.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        printed.sort();
        return printed;
    }

    // Groups of rows headed by a data header: the attributes of the group's
    // header (`group`), of the data band (`data`) and of its header (`header`).
    static QString groupsWithDataHeader(const QString &group, const QString &data, const QString &header)
    {
        return QStringLiteral(R"(<groupHeader name="Skupina" condition="Radky.&quot;Grp&quot;" height="16" %1>
          <memo name="mSkupina" width="150" height="16" fontSize="8">skupina [Radky."Grp"]</memo>
          <masterData name="Data" dataSet="Radky" height="18" %2>
            <header name="Nadpis" height="16" %3><memo name="mNadpis" width="150" height="16" fontSize="8">Jméno</memo></header>
            <memo name="mRadek" width="180" height="18" stretch="grow" fontSize="8">[Radky."Text"]</memo>
          </masterData></groupHeader>)")
            .arg(group, data, header);
    }

    // On every page the title ends on, what else the page holds (rows, the
    // column footers) stands below its end.
    static void expectRowsBelowTheTitle(const PreparedReport &r)
    {
        for (size_t p = 0; p < r.pages.size(); ++p) {
            double titleEnd = 0;
            for (const PreparedItem &item : r.pages[p].items)
                if (item.name == QLatin1StringView("mTitul"))
                    titleEnd = std::max(titleEnd, item.rect.bottom());
            for (const PreparedItem &item : r.pages[p].items)
                if (item.name == QLatin1StringView("mRadek") || item.name == QLatin1StringView("mSPata")) {
                    EXPECT_GE(item.rect.top(), titleEnd - 0.01) << "page " << p + 1 << ": " << item.text.left(20).toStdString();
                }
        }
    }

    static void expectEveryPageHolds(const PreparedReport &r, QLatin1StringView name)
    {
        for (size_t p = 0; p < r.pages.size(); ++p)
            EXPECT_TRUE(std::any_of(r.pages[p].items.begin(), r.pages[p].items.end(),
                                    [&](const PreparedItem &item) { return item.name == name; }))
                << "page " << p + 1 << " holds no " << name.data();
    }

    // Each row's table filled by the hook: `rowsOf(row)` table rows under
    // these captions, each cell `cell(row, r, c)`.
    void fillTables(const QStringList &captions, std::function<int(int row)> rowsOf,
                    std::function<QString(int row, int r, int c)> cell)
    {
        hooks.beforePrint = [captions, rowsOf = std::move(rowsOf), cell = std::move(cell)](ReportComponent &c,
                                                                                           const ReportPrintState &state) {
            auto *table = dynamic_cast<ReportTable *>(&c);
            if (!table)
                return;
            table->clear();
            const int row = state.currentRow(QStringLiteral("Radky")) + 1;
            for (int r = 0; r < rowsOf(row); ++r)
                for (int k = 0; k < captions.size(); ++k)
                    table->addValue(r, captions[k], Variant(cell(row, r, k)));
        };
    }

    // Read column after column, every group header has a row (its text or
    // its picture) below it in its column: a kept-together group's header
    // never stands alone.
    void expectNoLoneGroupHeader(const PreparedReport &r, const ReportTemplate &tpl)
    {
        const ReportPage &page = *tpl.pages.front();
        for (size_t p = 0; p < r.pages.size(); ++p) {
            const std::vector<const PreparedItem *> items = inReadingOrder(
                r.pages[p], page,
                {QLatin1StringView("mRadek"), QLatin1StringView("mSkupina"), QLatin1StringView("pObrazek")});
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i]->name == QLatin1StringView("mSkupina")) {
                    const int column = columnOf(page, *items[i]);
                    const bool alone = i + 1 == items.size() || columnOf(page, *items[i + 1]) != column
                                    || items[i + 1]->name == QLatin1StringView("mSkupina");
                    EXPECT_FALSE(alone) << "page " << p + 1 << ", column " << column + 1 << ": "
                                        << items[i]->text.toStdString() << " alone";
                }
        }
    }

    // Every row text once and whole within the printable area, nothing over
    // anything; and, read column after column, every row under the last
    // group header above it, which names the row's group.
    void expectWholeUnderOwnGroups(const PreparedReport &r, const ReportTemplate &tpl)
    {
        const ReportPage &page = *tpl.pages.front();
        ExpectPrintedWhole(r, page.printableRect(), {}, {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}});
        QString group;
        for (size_t p = 0; p < r.pages.size(); ++p)
            for (const PreparedItem *item :
                 inReadingOrder(r.pages[p], page, {QLatin1StringView("mRadek"), QLatin1StringView("mSkupina")})) {
                if (item->name == QLatin1StringView("mSkupina")) {
                    group = item->text.section(QLatin1Char(' '), 1, 1);
                    continue;
                }
                EXPECT_EQ(item->text.section(QLatin1Char(' '), 1, 1).mid(1), group)
                    << "page " << p + 1 << ", column " << columnOf(page, *item) + 1 << ": " << item->text.left(20).toStdString();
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

// A title above the page header that ends at any height of its page, over
// three columns with their headers: where it leaves the page header and
// the column header no room, they start the next page, never past the paper.
TEST_F(ReportFlowMovesOnTest, HeadersBelowATitleThatFillsItsPageGoOnTheNextPage)
{
    fillRows({{1, 1, 1}, {1, 3, 1}, {1, 1, 1}});
    for (int titleLines = 10; titleLines <= 20; ++titleLines) {
        SCOPED_TRACE("a title of " + std::to_string(titleLines) + " lines");
        ReportTemplate tpl = ReportTemplate::fromXml(QByteArray(R"(<report name="Titul">
          <page name="Page1" paperWidth="210" paperHeight="60" columns="3" columnGap="5" columnWidth="60"
                marginLeft="0" marginTop="0" marginRight="0" marginBottom="0">
          <pageHeader name="Hlavicka" height="20"><memo name="mHlavicka" width="300" height="20">Hlavička</memo></pageHeader>
          <reportTitle name="Titul" height="20"><memo name="mTitul" width="600" height="20" stretch="grow" fontSize="8"/></reportTitle>
          <columnHeader name="SHlavicka" height="14"><memo name="mSH" width="150" height="14" fontSize="8">Sloupec</memo></columnHeader>
          <masterData name="Data" dataSet="Radky" height="18">
            <memo name="mRadek" width="200" height="18" stretch="grow" fontSize="8">[Radky."Text"]</memo>
          </masterData>
          </page></report>)"));
        const QString title = numbered(titleLines, QStringLiteral("Titul"));
        tpl.findAs<ReportMemo>(QStringLiteral("mTitul"))->setPlainText(title);
        const PreparedReport r = prepare(tpl);
        ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {},
                           {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}, {QStringLiteral("mTitul"), title}});
    }
}

// A title of three lines across two columns, with column headers and
// footers, and a page footer that grows with the fifth row by 32 lines into
// the title's room: the title's lines it crowds go on across the next page,
// never into the second column.
TEST_F(ReportFlowMovesOnTest, ATitleCrowdedByAGrowingFooterGoesOnAcrossTheNextPage)
{
    fillRows({{1, 25, 1}, {1, 1, 1}, {2, 1, 1}, {2, 1, 4}, {3, 1, 32}, {3, 1, 1}, {4, 1, 2, 7}, {4, 1, 1, 3},
              {5, 1, 9}, {5, 1, 1, 4}});
    const QString title = numbered(3, QStringLiteral("Titul"));
    ReportTemplate tpl = ReportTemplate::fromXml(QByteArray(R"(<report name="Titul">
      <page name="Page1" paperWidth="210" paperHeight="154" columns="2" columnGap="10" columnWidth="190">
      <reportTitle name="Titul" height="20"><memo name="mTitul" width="500" height="20" stretch="grow"/></reportTitle>
      <columnHeader name="SHlavicka" height="14"><memo name="mSH" width="150" height="14" fontSize="8">Sloupec</memo></columnHeader>
      <masterData name="Data" dataSet="Radky" height="18" allowSplit="true">
        <memo name="mRadek" width="180" height="18" stretch="grow" fontSize="8">[Radky."Text"]</memo>
      </masterData>
      <pageFooter name="Paticka" height="16"><memo name="mPata" width="500" height="16" stretch="grow" fontSize="8">[Radky."Pata"]</memo></pageFooter>
      <columnFooter name="SPaticka" height="14"><memo name="mSPata" width="150" height="14" stretch="grow" fontSize="8">[Radky."Pata2"]</memo></columnFooter>
      </page></report>)"));
    tpl.findAs<ReportMemo>(QStringLiteral("mTitul"))->setPlainText(title);
    const PreparedReport r = prepare(tpl);
    const QRectF printable = tpl.pages.front()->printableRect();
    ExpectPrintedWhole(r, printable, {},
                       {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}, {QStringLiteral("mTitul"), title}});
    for (size_t p = 0; p < r.pages.size(); ++p)
        for (const PreparedItem &item : r.pages[p].items)
            if (item.name == QLatin1StringView("mTitul")) {
                EXPECT_NEAR(item.rect.left(), printable.left(), 0.01) << "page " << p + 1 << ": title in a column";
            }
}

// A report title taller than a page, across a page of columns, with a page
// or column footer that grows with a row in the first column below the
// title or a later one: where the footer's room reaches into the title's
// last lines, they go on across the next page, below its page header,
// never into a column; the rows follow in the columns below them. A
// column the footers leave no room below the title prints no footer past
// the paper.
TEST_F(ReportFlowMovesOnTest, ATitleCrowdedByAGrowingFooterKeepsSpanningThePage)
{
    std::vector<Row> data;
    for (int i = 1; i <= 30; ++i)
        data.push_back({1, i % 7 == 0 ? 4 : 1, 1});
    const QByteArray columnFooter =
        R"(<columnFooter name="SPaticka" height="14"><memo name="mSPata" width="60" height="14" stretch="grow" fontSize="8">[Radky."Pata2"]</memo></columnFooter>)";
    const struct {
        const char *name;
        QByteArray footer;
        bool columnNote; // the column footer's note grows, else the page footer's
        int noteLines;
        bool numbered = false; // each row with its number below its text
    } footers[] = {
        {"a page footer",
         R"(<pageFooter name="Paticka" height="16"><memo name="mPata" width="500" height="16" stretch="grow" fontSize="8">[Radky."Pata"]</memo></pageFooter>)",
         false, 20},
        {"a column footer", columnFooter, true, 30},
        {"a column footer, rows of two texts", columnFooter, true, 30, true},
    };
    for (const auto &f : footers)
    for (const int titleLines : {60, 70, 80, 90})
    for (const int grows : {1, 2, 3, 5, 9, 14, 20}) {
        SCOPED_TRACE(std::string(f.name) + ", a title of " + std::to_string(titleLines) + " lines, the footer grows with row "
                     + std::to_string(grows));
        std::vector<Row> rowsHere = data;
        (f.columnNote ? rowsHere[static_cast<size_t>(grows - 1)].columnNoteLines
                      : rowsHere[static_cast<size_t>(grows - 1)].noteLines) = f.noteLines;
        fillRows(rowsHere);
        ReportTemplate tpl = ReportTemplate::fromXml(QByteArray(R"(<report name="Titul">
          <page name="Page1" paperWidth="210" paperHeight="150" columns="3" columnGap="5" columnWidth="60">
          <pageHeader name="Hlavicka" height="20"><memo name="mHlavicka" width="300" height="20">Hlavička</memo></pageHeader>
          <reportTitle name="Titul" height="20"><memo name="mTitul" width="600" height="20" stretch="grow" fontSize="8"/></reportTitle>
          <masterData name="Data" dataSet="Radky" height="18">
            <memo name="mRadek" width="200" height="18" stretch="grow" fontSize="8">[Radky."Text"]</memo>)")
                                                     + (f.numbered ? R"(<memo name="mCislo" top="18" width="60" height="14" fontSize="8">č. [Radky."Id"]</memo>)" : "")
                                                     + "</masterData>" + f.footer + "</page></report>");
        const QString title = numbered(titleLines, QStringLiteral("Titul"));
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

// Rows holding a picture scaled to the room the page had for the first
// row's footer, or a text of fixed height, and a page footer that grows
// with the second row: the picture is scaled again to the room the grown
// footer leaves it, and prints; the text, which the footer leaves less than
// its height, is refused naming the footer, not the text.
TEST_F(ReportFlowMovesOnTest, AGrownFooterScalesAPictureAndIsNamedWhenItLeavesNoRoom)
{
    QImage image(100, 200, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const struct {
        const char *name;
        const char *object;
        int noteLines;
    } cases[] = {
        {"picture", R"(<picture name="pObrazek" top="18" width="90" height="180"/>)", 5},
        {"fixed text", R"(<memo name="mPevny" top="18" width="100" height="170">pevný text</memo>)", 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fillRows({{1, 1, 1}, {1, 1, c.noteLines}});
        ReportTemplate tpl = ReportTemplate::fromXml(QStringLiteral(R"(<report name="Obrazek">
          <page name="Page1" paperWidth="100" paperHeight="60" marginLeft="0" marginTop="0" marginRight="0" marginBottom="0">
          <masterData name="Data" dataSet="Radky" height="18">
            <memo name="mRadek" width="200" height="18" fontSize="8">[Radky."Text"]</memo>%1
          </masterData>
          <pageFooter name="Paticka" height="16"><memo name="mPata" width="300" height="16" stretch="grow" fontSize="8">[Radky."Pata"]</memo></pageFooter>
          </page></report>)")
                                                         .arg(QString::fromLatin1(c.object))
                                                         .toUtf8());
        if (auto *picture = tpl.findAs<ReportPicture>(QStringLiteral("pObrazek")))
            picture->image = image;
        try {
            const PreparedReport r = prepare(tpl);
            EXPECT_STREQ(c.name, "picture") << "printed";
            ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {},
                               {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}});
            int pictures = 0;
            for (const PreparedPage &page : r.pages)
                for (const PreparedItem &item : page.items)
                    if (item.name == QLatin1StringView("pObrazek")) {
                        ++pictures;
                        EXPECT_NEAR(item.rect.width() / item.rect.height(), 0.5, 0.01) << "keeps its proportions";
                    }
            EXPECT_EQ(pictures, 2);
        } catch (const EReportError &e) {
            EXPECT_STREQ(c.name, "fixed text") << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral(R"(Zápatí stránky "Paticka" by bylo vysoké )")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("a nenechalo na stránce místo pro řádek dat")))
                << e.message().toStdString();
        }
    }
}

// Rows holding a picture sized to its image, taller than designed, which
// pushes the text below it down, and a page footer that grows with a later
// row: the picture scaled again to the room the grown footer leaves takes
// the text along up: it follows the picture at the gap the design gives,
// on its page or at the next page's top, never after a page of nothing.
TEST_F(ReportFlowMovesOnTest, APictureScaledToAGrownFooterTakesWhatStandsBelowItAlong)
{
    QImage image(100, 200, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    for (const int noteLines : {4, 8, 10, 12}) {
        SCOPED_TRACE(std::to_string(noteLines) + " lines of the footer");
        fillRows({{1, 1, 1}, {1, 1, 1}, {1, 1, noteLines}});
        ReportTemplate tpl = ReportTemplate::fromXml(R"(<report name="Obrazek">
          <page name="Page1" paperWidth="100" paperHeight="60" marginLeft="0" marginTop="0" marginRight="0" marginBottom="0">
          <masterData name="Data" dataSet="Radky" height="80">
            <memo name="mRadek" width="200" height="18" fontSize="8">[Radky."Text"]</memo>
            <picture name="pObrazek" top="18" width="40" height="40" autoSize="true"/>
            <memo name="mPod" top="60" width="100" height="16" fontSize="8">pod obrázkem</memo>
          </masterData>
          <pageFooter name="Paticka" height="16"><memo name="mPata" width="300" height="16" stretch="grow" fontSize="8">[Radky."Pata"]</memo></pageFooter>
          </page></report>)");
        tpl.findAs<ReportPicture>(QStringLiteral("pObrazek"))->image = image;
        const PreparedReport r = prepare(tpl);
        ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {},
                           {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}});
        for (size_t p = 0; p < r.pages.size(); ++p) {
            const PreparedItem *picture = nullptr;
            for (const PreparedItem &item : r.pages[p].items) {
                if (item.name == QLatin1StringView("pObrazek"))
                    picture = &item;
                if (item.name != QLatin1StringView("mPod"))
                    continue;
                if (picture)
                    EXPECT_NEAR(item.rect.top(), picture->rect.bottom() + 2, 0.01) << "page " << p + 1;
                else
                    EXPECT_LE(item.rect.top(), 2.01) << "page " << p + 1;
            }
            EXPECT_TRUE(std::any_of(r.pages[p].items.begin(), r.pages[p].items.end(),
                                    [](const PreparedItem &item) { return item.name != QLatin1StringView("mPata"); }))
                << "page " << p + 1 << " holds only its footer";
        }
    }
}

// A row whose objects stand far apart (a text at its top, another at its
// bottom), cut where a page footer grown with the next row begins, at
// every room the footer leaves: the blank space between them prints
// nothing at the next page's top, so no page holds nothing but the footer.
TEST_F(ReportFlowMovesOnTest, BlankSpaceInsideARowCutAtGrownFootersStartsNoPage)
{
    const ReportTemplate tpl = ReportTemplate::fromXml(R"(<report name="Mezery">
      <page name="Page1" paperWidth="100" paperHeight="80" marginLeft="0" marginTop="0" marginRight="0" marginBottom="0">
      <masterData name="Data" dataSet="Radky" height="200">
        <memo name="mRadek" width="200" height="18" fontSize="8" stretch="grow">[Radky."Text"]</memo>
        <memo name="mDole" top="180" width="100" height="18" fontSize="8">dole</memo>
      </masterData>
      <pageFooter name="Paticka" height="16"><memo name="mPata" width="300" height="16" stretch="grow" fontSize="8">[Radky."Pata"]</memo></pageFooter>
      </page></report>)");
    for (int noteLines = 1; noteLines <= 18; ++noteLines) {
        SCOPED_TRACE(std::to_string(noteLines) + " lines of the footer");
        fillRows({{1, 3, 1}, {1, 1, noteLines}});
        const PreparedReport r = prepare(tpl);
        ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {},
                           {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}});
        for (size_t p = 0; p < r.pages.size(); ++p)
            EXPECT_TRUE(std::any_of(r.pages[p].items.begin(), r.pages[p].items.end(),
                                    [](const PreparedItem &item) { return item.name != QLatin1StringView("mPata"); }))
                << "page " << p + 1 << " holds only its footer";
    }
}

// A data header heading the page (or its first column) above a long first
// row, alone or with a kept group's header between them, and a page
// footer that grows with the last row on the page until the first row fits
// the room only without the header: the row breaks where the footer
// begins, below the headers, rather than move on and leave them alone.
TEST_F(ReportFlowMovesOnTest, TheFirstRowBelowADataHeaderBreaksAtAGrownFooter)
{
    const QByteArray data = R"(<masterData name="Data" dataSet="Radky" height="18">
        <header name="Nadpis" height="16"><memo name="mNadpis" width="150" height="16" fontSize="8">Jméno</memo></header>
        <memo name="mRadek" width="180" height="18" stretch="grow" fontSize="8">[Radky."Text"]</memo>
      </masterData>)";
    const QByteArray group = R"(<groupHeader name="Skupina" condition="Radky.&quot;Grp&quot;" height="16" reprintOnNewPage="true" keepTogether="true">
        <memo name="mSkupina" width="150" height="16" fontSize="8">skupina [Radky."Grp"]</memo>)"
                             + data + "</groupHeader>";
    const char *twoColumns = R"(columns="2" columnGap="10" columnWidth="200")";
    const struct {
        const char *name;
        const char *columns;
        QByteArray bands;
    } cases[] = {
        {"one column", "", data},
        {"two columns", twoColumns, data},
        {"a kept group", "", group},
        {"a kept group, two columns", twoColumns, group},
    };
    for (const auto &c : cases) {
        const ReportTemplate tpl = ReportTemplate::fromXml(
            QByteArray(R"(<report name="Nadpis"><page name="Page1" paperWidth="150" paperHeight="100" )") + c.columns + ">"
            + c.bands
            + R"(<pageFooter name="Paticka" height="16"><memo name="mPata" width="150" height="16" stretch="grow" fontSize="8">[Radky."Pata"]</memo></pageFooter>
              </page></report>)");
        for (const int noteLines : {4, 8})
            for (int lines = 8; lines <= 20; ++lines) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(lines) + " lines below the header, a footer of "
                             + std::to_string(noteLines));
                fillRows({{1, lines, 1}, {1, 1, 1}, {1, 1, noteLines}});
                const PreparedReport r = prepare(tpl);
                ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {},
                                   {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}});
                expectEveryPageHolds(r, QLatin1StringView("mRadek"));
            }
    }
}

// Kept groups in two columns that start low below the title, a row's
// picture going on from the short column below the title to the next page,
// which has the room for it, and a page footer that grows with a later
// group, so that the columns are laid out again: the group's header
// repeated at the top of the column the picture leaves empty is dropped
// there; the row's text stays below the header heading the column, the
// picture going on. No header is left alone.
TEST_F(ReportFlowMovesOnTest, HeadersRepeatedAboveNothingInColumnsLaidOutAgainAreDropped)
{
    QImage image(90, 455, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    for (const int height : {420, 440, 455, 470})
        for (const int footerLines : {8, 12, 16}) {
            SCOPED_TRACE("a picture " + std::to_string(height) + " high, a footer of " + std::to_string(footerLines) + " lines");
            ReportTemplate tpl = ReportTemplate::fromXml(QStringLiteral(R"(<report name="Skupiny">
      <page name="Page1" paperWidth="148" paperHeight="210" columns="2" columnGap="10">
      <reportTitle name="Titul" height="31"><memo name="mTitul" width="200" height="31">Titul</memo></reportTitle>
      <groupHeader name="Skupina" condition="Radky.&quot;Grp&quot;" height="24" reprintOnNewPage="true" keepTogether="true">
        <memo name="mSkupina" width="100" height="24" fontSize="8">skupina [Radky."Grp"]</memo>
        <masterData name="Data" dataSet="Radky" height="114">
          <memo name="mRadek" width="90" height="24" stretch="grow" fontSize="8">[Radky."Text"]</memo>
          <picture name="pObrazek" top="92" width="90" height="%1"/>
        </masterData></groupHeader>
      <pageFooter name="Paticka" height="16"><memo name="mPata" width="300" height="16" stretch="grow" fontSize="8">[Radky."Pata"]</memo></pageFooter>
      </page></report>)").arg(height).toUtf8());
            tpl.findAs<ReportPicture>(QStringLiteral("pObrazek"))->image = image;
            fillRows({{1, 1, 1}, {2, 1, 1}, {3, 3, footerLines}});
            const PreparedReport r = prepare(tpl);
            expectWholeUnderOwnGroups(r, tpl);
            expectNoLoneGroupHeader(r, tpl);
        }
}

// A long row of a kept group going on over columns below a column footer
// grown with its note, the next groups' rows with short notes: each column
// footer grows with its own column's rows, so the columns after the long
// row's end have their room back, their footers at the page's foot.
TEST_F(ReportFlowMovesOnTest, EachColumnFooterGrowsWithItsOwnColumnsRows)
{
    const ReportTemplate tpl = ReportTemplate::fromXml(
        (QStringLiteral(R"(<report name="Skupiny"><page name="Page1" paperWidth="210" paperHeight="100" columns="2" columnGap="5" columnWidth="90">)")
         + QString::fromLatin1(R"(<groupHeader name="Skupina" condition="Radky.&quot;Grp&quot;" height="16" reprintOnNewPage="true" keepTogether="true">
           <memo name="mSkupina" width="150" height="16" fontSize="8">skupina [Radky."Grp"]</memo>
           <masterData name="Data" dataSet="Radky" height="18" keepTogether="true">
             <memo name="mRadek" width="180" height="18" stretch="grow" fontSize="8">[Radky."Text"]</memo>
           </masterData></groupHeader>
           <columnFooter name="SPaticka" height="14"><memo name="mSPata" width="60" height="14" stretch="grow" fontSize="8">[Radky."Pata2"]</memo></columnFooter>
           </page></report>)"))
            .toUtf8());
    const double foot = tpl.pages.front()->printableRect().bottom();
    for (const int lines : {20, 24, 28}) {
        SCOPED_TRACE("a long row of " + std::to_string(lines) + " lines");
        fillRows({{1, 1, 1, 1}, {1, lines, 1, 19}, {2, 3, 1, 1}, {2, 1, 1, 1}, {3, 2, 1, 1}, {3, 8, 1, 1}});
        const PreparedReport r = prepare(tpl);
        expectWholeUnderOwnGroups(r, tpl);
        const ReportPage &page = *tpl.pages.front();
        for (size_t p = 0; p < r.pages.size(); ++p) {
            // The columns that hold nothing of the long row, by their footers.
            std::set<int> longRow;
            for (const PreparedItem &item : r.pages[p].items)
                if (item.name == QLatin1StringView("mRadek") && item.text.startsWith(QLatin1StringView("R2 ")))
                    longRow.insert(columnOf(page, item));
            for (const PreparedItem &item : r.pages[p].items)
                if (item.name == QLatin1StringView("mSPata") && !longRow.count(columnOf(page, item))) {
                    EXPECT_NEAR(item.rect.bottom(), foot, 0.01) << "page " << p + 1 << ": " << item.text.toStdString();
                }
        }
    }
}

// Footers that grow until they leave less than a line of a row where it
// must stand: a column footer over two columns that start low below the
// title (where the whole column's flow stands under the footer's top), a
// page footer that grows with rows of kept-together groups, a page footer
// of a single row. The print is refused naming the footer, never a row
// squeezed into less than its line, nor a footer past the paper. A page
// footer over a title's last lines and three columns, grown in a later
// column, ends the page there: the title's end and the rows go on across
// the next pages, and print whole. A page footer that leaves a kept
// group's header room, but not for a line of its first row, is named too:
// the header would stand alone on every page.
TEST_F(ReportFlowMovesOnTest, FootersLeavingLessThanALineAreNamed)
{
    const QByteArray header = R"(<pageHeader name="Hlavicka" height="20"><memo name="mHlavicka" width="300" height="20">Hlavička</memo></pageHeader>
      <reportTitle name="Titul" height="20"><memo name="mTitul" width="500" height="20" stretch="grow"/></reportTitle>
      <columnHeader name="SHlavicka" height="14"><memo name="mSH" width="150" height="14" fontSize="8">Sloupec</memo></columnHeader>)";
    const QByteArray data = R"(<masterData name="Data" dataSet="Radky" height="18" keepTogether="%1">
        <memo name="mRadek" width="180" height="18" stretch="grow" fontSize="8">[Radky."Text"]</memo></masterData>)";
    const QByteArray pageFooter = R"(<pageFooter name="Paticka" height="16"><memo name="mPata" width="500" height="16" stretch="grow" fontSize="8">[Radky."Pata"]</memo></pageFooter>)";
    const QByteArray columnFooter = R"(<columnFooter name="SPaticka" height="14"><memo name="mSPata" width="150" height="14" stretch="grow" fontSize="8">[Radky."Pata2"]</memo></columnFooter>)";
    const QByteArray small = R"(paperWidth="100" paperHeight="60" marginLeft="0" marginTop="0" marginRight="0" marginBottom="0")";
    const QByteArray keptGroups = R"(<groupHeader name="Skupina" condition="Radky.&quot;Grp&quot;" height="16" keepTogether="true">
           <memo name="mSkupina" width="150" height="16" fontSize="8">skupina [Radky."Grp"]</memo>)"
                                + QByteArray(data).replace("%1", "false") + "</groupHeader>"
                                + QByteArray(pageFooter).replace("width=\"500\"", "width=\"300\"");
    const struct {
        const char *name;
        QByteArray page; // the page's attributes
        QByteArray bands;
        int titleLines;
        std::vector<Row> rows;
        const char *message; // how the refusal starts; none: printed whole
    } cases[] = {
        {"a page footer over a title's end and three columns",
         R"(paperWidth="210" paperHeight="172" columns="3" columnGap="10" columnWidth="190")",
         header + QByteArray(data).replace("%1", "false") + pageFooter + columnFooter, 78,
         {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 2}, {1, 4, 1, 1}, {1, 1, 6, 3}, {1, 1, 1, 1},
          {1, 1, 1, 1}, {1, 1, 35, 1}, {2, 1, 1, 1}, {2, 1, 33, 4}},
         nullptr},
        {"a column footer over all of a column below the title",
         R"(paperWidth="210" paperHeight="176" columns="2" columnGap="10" columnWidth="190")",
         header + R"(<groupHeader name="Skupina" condition="Radky.&quot;Grp&quot;" height="16" keepTogether="true">
           <memo name="mSkupina" width="150" height="16" fontSize="8">skupina [Radky."Grp"]</memo>)"
             + QByteArray(data).replace("%1", "true")
             + R"(</groupHeader><reportSummary name="Souhrn" height="20"><memo name="mSouhrn" width="500" height="20">Souhrn</memo></reportSummary>)"
             + columnFooter,
         1,
         {{1, 1, 30, 13}, {1, 5, 1, 10}, {1, 1, 1, 1}, {1, 1, 28, 1}, {2, 1, 1, 1}, {2, 1, 1, 2}, {2, 6, 1, 1},
          {2, 1, 6, 32}, {3, 1, 1, 1}, {3, 1, 4, 3}, {3, 1, 1, 1}, {3, 2, 1, 3}, {4, 1, 5, 1}, {4, 1, 1, 31},
          {4, 1, 1, 1}, {4, 1, 1, 1}, {5, 1, 24, 39}},
         R"(Zápatí sloupce "SPaticka" by bylo vysoké )"},
        {"a page footer that grows with rows of kept-together groups in three columns",
         R"(paperWidth="210" paperHeight="146" columns="3" columnGap="10" columnWidth="190")",
         R"(<groupHeader name="Skupina" condition="Radky.&quot;Grp&quot;" height="16" reprintOnNewPage="true" keepTogether="true">
           <memo name="mSkupina" width="150" height="16" fontSize="8">skupina [Radky."Grp"]</memo>
           <masterData name="Data" dataSet="Radky" height="18">
             <header name="Nadpis" height="16"><memo name="mNadpis" width="150" height="16" fontSize="8">Jméno</memo></header>
             <memo name="mRadek" width="180" height="18" stretch="grow" fontSize="8">[Radky."Text"]</memo></masterData>
           </groupHeader>)" + pageFooter,
         0,
         {{1, 1, 1, 22}, {1, 1, 20, 1}, {1, 1, 25, 12}, {1, 1, 13, 17}, {1, 6, 29, 23}, {1, 7, 32, 17}, {1, 1, 9, 30},
          {1, 8, 1, 4}, {1, 1, 18, 18}, {2, 1, 33, 1}, {2, 1, 1, 10}, {2, 1, 29, 23}, {2, 1, 31, 33}, {2, 1, 11, 14}},
         R"(Zápatí stránky "Paticka" by bylo vysoké )"},
        {"a page footer of one long row",
         R"(paperWidth="100" paperHeight="60" marginLeft="0" marginTop="0" marginRight="0" marginBottom="0")",
         QByteArray(data).replace("%1", "false") + QByteArray(pageFooter).replace("width=\"500\"", "width=\"300\""), 0,
         {{1, 1, 1}, {1, 30, 18}},
         R"(Zápatí stránky "Paticka" by bylo vysoké )"},
        {"a page footer that leaves a kept group's header no room for a line below it",
         small, keptGroups,
         0, {{1, 1, 1}, {2, 1, 15}},
         R"(Zápatí stránky "Paticka" by bylo vysoké )"},
        {"a page footer grown before a kept group's header, leaving it no room for a line below it",
         small, keptGroups,
         0, {{1, 1, 15}, {1, 1, 15}, {2, 1, 15}, {2, 1, 15}},
         R"(Zápatí stránky "Paticka" by bylo vysoké )"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fillRows(c.rows);
        ReportTemplate tpl = ReportTemplate::fromXml("<report name=\"Paticky\"><page name=\"Page1\" " + c.page + ">" + c.bands
                                                     + "</page></report>");
        if (c.titleLines > 0)
            tpl.findAs<ReportMemo>(QStringLiteral("mTitul"))->setPlainText(numbered(c.titleLines, QStringLiteral("T")));
        try {
            const PreparedReport r = prepare(tpl);
            ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {},
                               {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}});
            if (c.message)
                ADD_FAILURE() << "printed";
        } catch (const EReportError &e) {
            EXPECT_TRUE(c.message && e.message().startsWith(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

// Kept-together groups whose first row does not fit below the header:
// the header heads the page with a kept row taller than a page, or one that
// fits a page only without the header; a group starting low on the page;
// a page footer growing with the group's first row; pages of three columns
// laid out again below a footer that grows in a later column. The first
// row starts below its header (going on over pages where it must), or the
// header moves on with it; never does the header stand alone.
TEST_F(ReportFlowMovesOnTest, AKeptGroupsHeaderNeverStandsAloneAtAColumnsEnd)
{
    const QByteArray group = R"(<groupHeader name="Skupina" condition="Radky.&quot;Grp&quot;" height="16" reprintOnNewPage="true" keepTogether="true">
        <memo name="mSkupina" width="150" height="16" fontSize="8">skupina [Radky."Grp"]</memo>
        <masterData name="Data" dataSet="Radky" height="18" keepTogether="%1">
          <memo name="mRadek" width="180" height="18" stretch="grow" fontSize="8">[Radky."Text"]</memo>
        </masterData></groupHeader>)";
    const QByteArray pageFooter = R"(<pageFooter name="Paticka" height="16"><memo name="mPata" width="150" height="16" stretch="grow" fontSize="8">[Radky."Pata"]</memo></pageFooter>)";
    QImage image(100, 400, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    std::vector<Row> columnsLaidOutAgain;
    for (int i = 1; i <= 45; ++i)
        columnsLaidOutAgain.push_back({(i + 1) / 3, i % 5 == 0 ? 6 : 1, i % 9 == 0 ? 12 : 1});
    const struct {
        const char *name;
        QByteArray page; // the page's attributes
        QByteArray bands;
        std::vector<Row> rows;
    } cases[] = {
        {"a kept row taller than a page below its header", R"(paperWidth="150" paperHeight="100")",
         QByteArray(group).replace("%1", "true"), {{1, 40, 1}, {1, 2, 1}, {2, 60, 1}}},
        {"a kept row that fits a page only without its header", R"(paperWidth="150" paperHeight="100")",
         QByteArray(group).replace("%1", "true"), {{1, 1, 1}, {2, 25, 1}, {3, 26, 1}, {4, 27, 1}, {5, 28, 1}, {6, 29, 1}}},
        {"a group starting low on the page", R"(paperWidth="150" paperHeight="100")",
         QByteArray(group).replace("%1", "false"), {{1, 9, 1}, {2, 6, 1}, {2, 1, 1}, {3, 30, 1}}},
        {"a page footer growing with the group's first row", R"(paperWidth="150" paperHeight="100")",
         QByteArray(group).replace("%1", "false") + pageFooter, {{1, 1, 1}, {1, 3, 1}, {2, 1, 1}, {2, 1, 1}, {3, 1, 8}}},
        {"a picture taller than a page in the group's first row", R"(paperWidth="150" paperHeight="100")",
         QByteArray(group).replace("%1", "false").replace("</masterData>", R"(<picture name="pObrazek" left="190" width="90" height="400"/></masterData>)"),
         {{1, 1, 1}, {2, 1, 1}}},
        {"a picture taller than a page in the first row of a group below the title", R"(paperWidth="150" paperHeight="100")",
         R"(<reportTitle name="Titul" height="60"><memo name="mTitul" width="300" height="60">Titul</memo></reportTitle>)"
             + QByteArray(group).replace("%1", "false").replace("</masterData>", R"(<picture name="pObrazek" left="190" width="90" height="400"/></masterData>)"),
         {{1, 1, 1}, {2, 1, 1}}},
        {"kept rows taller than a page in groups heading columns below the title",
         R"(paperWidth="210" paperHeight="100" columns="2" columnGap="5" columnWidth="90")",
         R"(<reportTitle name="Titul" height="40"><memo name="mTitul" width="300" height="40">Titul</memo></reportTitle>)"
             + QByteArray(group).replace("%1", "true"),
         {{1, 40, 1}, {2, 2, 1}, {3, 60, 1}}},
        {"a picture taller than the columns below the title in a group's first row",
         R"(paperWidth="210" paperHeight="100" columns="2" columnGap="5" columnWidth="90")",
         R"(<reportTitle name="Titul" height="40"><memo name="mTitul" width="300" height="40">Titul</memo></reportTitle>)"
             + QByteArray(group).replace("%1", "false").replace("</masterData>", R"(<picture name="pObrazek" left="190" width="90" height="400"/></masterData>)"),
         {{1, 1, 1}, {2, 1, 1}}},
        {"a page footer growing with the group's first row, which holds a picture taller than a page",
         R"(paperWidth="150" paperHeight="100")",
         QByteArray(group).replace("%1", "true").replace("</masterData>", R"(<picture name="pObrazek" left="190" width="90" height="400"/></masterData>)")
             + pageFooter,
         {{1, 1, 1}, {1, 1, 1}, {2, 1, 6}, {2, 1, 1}, {3, 1, 9}}},
        {"a kept row taller than a page in a group below a title that fills its page",
         R"(paperWidth="150" paperHeight="100")",
         R"(<reportTitle name="Titul" height="40"><picture name="pTitul" width="90" height="400"/></reportTitle>)"
             + QByteArray(group).replace("%1", "true"),
         {{1, 40, 1}, {1, 2, 1}, {2, 60, 1}}},
        {"three columns laid out again", R"(paperWidth="210" paperHeight="120" columns="3" columnGap="5" columnWidth="60")",
         QByteArray(group).replace("%1", "true") + pageFooter, columnsLaidOutAgain},
        {"columns below the title left too short for the header and a line by a footer grown later",
         R"(paperWidth="210" paperHeight="100" columns="2" columnGap="5" columnWidth="90")",
         R"(<reportTitle name="Titul" height="40"><memo name="mTitul" width="300" height="40">Titul</memo></reportTitle>)"
             + QByteArray(group).replace("%1", "false") + pageFooter,
         {{1, 1, 1}, {1, 1, 17}}},
        {"a page footer grown in a later column leaving the header at a column's top less room than the picture "
         "beside its first row",
         R"(paperWidth="260" paperHeight="148" columns="3" columnGap="5" columnWidth="225")",
         QByteArray(group).replace("%1", R"(true" allowSplit="true)")
                 .replace("</masterData>", R"(<picture name="pObrazek" left="190" width="30" height="40"/></masterData>)")
             + pageFooter,
         {{1, 40, 1}, {1, 40, 31}, {2, 1, 1}}},
    };
    // Each case also below a first group of 1 to 24 lines, which moves the
    // rest to every height of the page.
    for (const auto &c : cases)
        for (int shift = 0; shift <= 24; ++shift) {
            SCOPED_TRACE(std::string(c.name) + " below " + std::to_string(shift) + " lines");
            std::vector<Row> rowsHere = c.rows;
            if (shift > 0)
                rowsHere.insert(rowsHere.begin(), Row{0, shift, 1});
            fillRows(rowsHere);
            ReportTemplate tpl = ReportTemplate::fromXml("<report name=\"Skupiny\"><page name=\"Page1\" " + c.page + ">" + c.bands
                                                         + "</page></report>");
            for (const QString &name : {QStringLiteral("pObrazek"), QStringLiteral("pTitul")})
                if (auto *picture = tpl.findAs<ReportPicture>(name))
                    picture->image = image;
            const PreparedReport r = prepare(tpl);
            expectWholeUnderOwnGroups(r, tpl);
            expectNoLoneGroupHeader(r, tpl);
        }
}

// Rows each holding a table, and footers that grow with the last row
// until the room they leave holds the table's header row and a few of its
// rows but not all: on one page, in two columns with a column footer, in
// two columns with a page footer and a cell of many lines. The table's
// rows below its header row repeated at a column's top break where the
// footers begin and go on below the header row on the next pages, never
// moved on whole to page after page: the table prints whole, or, where
// the footers leave no line, the print is refused at once naming them.
TEST_F(ReportFlowMovesOnTest, TableRowsBelowARepeatedHeaderGoOnUnderGrowingFooters)
{
    const QStringList captions = {QStringLiteral("Sloupec A"), QStringLiteral("Sloupec B")};
    // Each row's table: six rows of cells "T<row>r<n>c<k>", the second
    // column's cell of the fourth row of `tallLines` lines.
    int tallLines = 1;
    const auto cell = [&](int row, int r, int c) {
        QStringList lines;
        for (int l = 1; l <= (c == 1 && r == 3 ? tallLines : 1); ++l)
            lines << QStringLiteral("T%1r%2c%3%4").arg(row).arg(r).arg(c).arg(l > 1 ? QStringLiteral("l%1").arg(l) : QString());
        return lines.join(QLatin1Char('\n'));
    };
    fillTables(captions, [](int) { return 6; }, cell);
    const char *bands = R"(<masterData name="Data" dataSet="Radky" height="44">
        <memo name="mRadek" width="180" height="18" stretch="actual" fontSize="8">[Radky."Text"]</memo>
        <table name="tTab" top="20" width="180" height="20" fontSize="8" columnWidth="85"/>
      </masterData>%1)";
    const QString pageFooter = QStringLiteral(
        R"(<pageFooter name="Paticka" height="16"><memo name="mPata" width="500" height="16" stretch="grow" fontSize="8">[Radky."Pata"]</memo></pageFooter>)");
    const QString columnFooter = QStringLiteral(
        R"(<columnFooter name="SPaticka" height="14"><memo name="mSPata" width="150" height="14" stretch="grow" fontSize="8">[Radky."Pata2"]</memo></columnFooter>)");
    const struct {
        const char *name;
        const char *page;
        QString footer;
        bool columnNote; // the column footer's note grows, else the page footer's
        int tallLines;
    } cases[] = {
        {"one column, a page footer", "", pageFooter, false, 1},
        {"two columns, a column footer", R"(columns="2" columnGap="10" columnWidth="190")", columnFooter, true, 1},
        {"two columns, a page footer, a tall cell", R"(columns="2" columnGap="10" columnWidth="190")", pageFooter, false, 12},
    };
    for (const auto &c : cases) {
        int printedCount = 0, refusedCount = 0;
        for (int noteLines = 20; noteLines <= 34; noteLines += 2) {
            SCOPED_TRACE(std::string(c.name) + ", the footer grows by " + std::to_string(noteLines) + " lines");
            tallLines = c.tallLines;
            std::vector<Row> data;
            for (int i = 1; i <= 12; ++i)
                data.push_back({1, 1, i == 12 && !c.columnNote ? noteLines : 1, i == 12 && c.columnNote ? noteLines : 1});
            fillRows(data);
            const ReportTemplate tpl = ReportTemplate::fromXml(
                QStringLiteral(R"(<report name="Tabulky"><page name="Page1" paperWidth="210" paperHeight="150" %1>%2</page></report>)")
                    .arg(QString::fromLatin1(c.page), QString::fromUtf8(bands).arg(c.footer))
                    .toUtf8());
            QStringList cells;
            for (int row = 1; row <= 12; ++row)
                for (int r = 0; r < 6; ++r)
                    for (int k = 0; k < 2; ++k)
                        cells += cell(row, r, k).split(QLatin1Char('\n'));
            try {
                const PreparedReport r = prepare(tpl);
                ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {},
                                   {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}});
                // Every line of every cell once, the header rows aside.
                cells.sort();
                EXPECT_EQ(tableCellLines(r, captions), cells);
                // Each page and column that holds cells has the header row at their top.
                for (size_t p = 0; p < r.pages.size(); ++p)
                    for (const double left : {0.0, 200.0}) {
                        double header = -1, firstCell = -1;
                        for (const PreparedItem &item : r.pages[p].items)
                            if (item.name == QLatin1StringView("tTab") && item.rect.left() >= left + 30
                                && item.rect.left() < left + 230) {
                                double &top = captions.contains(item.text) ? header : firstCell;
                                top = top < 0 ? item.rect.top() : std::min(top, item.rect.top());
                            }
                        if (firstCell >= 0) {
                            EXPECT_GE(header, 0) << "page " << p + 1 << ": cells without the header row";
                            EXPECT_LT(header, firstCell) << "page " << p + 1 << ": the header row below cells";
                        }
                    }
                ++printedCount;
            } catch (const EReportError &e) {
                const QString message = e.message();
                EXPECT_TRUE(message.startsWith(QStringLiteral(R"(Zápatí stránky "Paticka" by bylo vysoké )"))
                            || message.startsWith(QStringLiteral(R"(Zápatí sloupce "SPaticka" by bylo vysoké )"))
                            || message.startsWith(QStringLiteral(R"(Pás "Data" se nevejde na stránku)")))
                    << message.toStdString();
                ++refusedCount;
            }
        }
        // Printed whole while the footer leaves the header row and a line
        // of the table below it; only the note of 34 lines leaves less.
        EXPECT_EQ(printedCount, 7) << c.name;
        EXPECT_EQ(refusedCount, 1) << c.name;
    }
}

// Three page columns of rows with a table of tall cells (a text of many
// lines), and a page footer whose note grows to 40 lines with a row on a
// late page (the 12th to the 18th), in any of its columns: the earlier
// columns of that page are laid out again above the grown footer, which
// covers none of their rows, and everything stands on the paper.
TEST_F(ReportFlowMovesOnTest, AFooterGrownInALaterColumnCoversNoTallTableCells)
{
    const QStringList captions = {QStringLiteral("Sloupec A"), QStringLiteral("Sloupec B")};
    const auto cell = [](int row, int r, int c) {
        QStringList lines;
        for (int l = 1; l <= (c == 1 && (row + r) % 3 == 0 ? 4 + (row * 7 + r) % 27 : 1); ++l)
            lines << QStringLiteral("T%1r%2c%3l%4").arg(row).arg(r).arg(c).arg(l);
        return lines.join(QLatin1Char('\n'));
    };
    fillTables(captions, [](int) { return 3; }, cell);
    const int rows = 150;
    QStringList cells;
    for (int row = 1; row <= rows; ++row)
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 2; ++k)
                cells += cell(row, r, k).split(QLatin1Char('\n'));
    cells.sort();
    for (int grows = 100; grows <= rows; grows += 5) {
        SCOPED_TRACE("the footer grows with row " + std::to_string(grows));
        std::vector<Row> data;
        for (int i = 1; i <= rows; ++i)
            data.push_back({1, 1 + i % 3, i == grows ? 40 : 1});
        fillRows(data);
        const ReportTemplate tpl = ReportTemplate::fromXml(QByteArray(R"(<report name="Tabulky">
          <page name="Page1" paperWidth="210" paperHeight="297" columns="3" columnGap="6" columnWidth="176">
          <masterData name="Data" dataSet="Radky" height="44">
            <memo name="mRadek" width="170" height="18" stretch="grow" fontSize="8">[Radky."Text"]</memo>
            <table name="tTab" top="20" width="170" height="20" fontSize="8" columnWidth="85"/>
          </masterData>
          <pageFooter name="Paticka" height="16"><memo name="mPata" width="600" height="16" stretch="grow" fontSize="8">[Radky."Pata"]</memo></pageFooter>
          </page></report>)"));
        const PreparedReport r = prepare(tpl);
        ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {},
                           {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}});
        EXPECT_EQ(tableCellLines(r, captions), cells);
    }
}

// Rows of a table in a band taller than its objects (blank space below the
// table, which goes as a slice of its own), below a page header and a group
// header repeated on every page, the last row's table at every height of its
// page: blank space left of a band that does not fit at a page's end starts
// no page of its own, so no page holds nothing but headers.
TEST_F(ReportFlowMovesOnTest, ABandsBlankRestStartsNoPageOfItsOwn)
{
    int tableRows = 1;
    fillTables({QStringLiteral("Sloupec")}, [&](int row) { return row == 3 ? tableRows : 2; },
               [](int row, int r, int) { return QStringLiteral("T%1r%2").arg(row).arg(r); });
    const ReportTemplate tpl = ReportTemplate::fromXml(R"(<report name="Mezery"><page name="Page1" paperWidth="150" paperHeight="100">
      <pageHeader name="Hlavicka" height="16"><memo name="mHlavicka" width="150" height="16">Hlavička</memo></pageHeader>
      <groupHeader name="Skupina" condition="Radky.&quot;Grp&quot;" height="16" reprintOnNewPage="true">
        <memo name="mSkupina" width="150" height="16" fontSize="8">skupina [Radky."Grp"]</memo>
        <masterData name="Data" dataSet="Radky" height="60">
          <memo name="mRadek" width="180" height="18" fontSize="8">[Radky."Text"]</memo>
          <table name="tTab" top="20" width="180" height="20" fontSize="8" columnWidth="170"/>
        </masterData></groupHeader>
      </page></report>)");
    fillRows({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    for (tableRows = 1; tableRows <= 24; ++tableRows) {
        SCOPED_TRACE("a last table of " + std::to_string(tableRows) + " rows");
        const PreparedReport r = prepare(tpl);
        expectWholeUnderOwnGroups(r, tpl);
        expectEveryPageHolds(r, QLatin1StringView("tTab"));
    }
}

// The last row cut where a page ends, below its one line only blank space
// (its text's padding, the band's room below it): the report ends on that
// page, with no page that holds nothing but its header and footer (one
// that grows with the rows). Rows of three lines go on over pages as before.
TEST_F(ReportFlowMovesOnTest, TheLastRowsBlankRestLeavesNoPageOfFooters)
{
    const ReportTemplate tpl = ReportTemplate::fromXml(R"(<report name="Mezery"><page name="Page1" paperWidth="150" paperHeight="100">
      <pageHeader name="Hlavicka" height="16"><memo name="mHlavicka" width="150" height="16">Hlavička</memo></pageHeader>
      <masterData name="Data" dataSet="Radky" height="30" allowSplit="true">
        <memo name="mRadek" width="180" height="18" fontSize="8" stretch="grow">[Radky."Text"]</memo>
      </masterData>
      <pageFooter name="Paticka" height="16"><memo name="mPata" width="150" height="16" fontSize="8" stretch="grow">[Radky."Pata"]</memo></pageFooter>
      </page></report>)");
    for (const int lines : {1, 3})
        for (int rows = 1; rows <= 14; ++rows) {
            SCOPED_TRACE(std::to_string(rows) + " rows of " + std::to_string(lines) + " lines");
            fillRows(std::vector<Row>(static_cast<size_t>(rows), Row{1, lines, 2}));
            const PreparedReport r = prepare(tpl);
            ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {},
                               {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}});
            expectEveryPageHolds(r, QLatin1StringView("mRadek"));
        }
}

// Rows of a table in a band taller than its objects (blank space below
// the table), the second row's table ending at every height of the first
// page, and a page footer that grows with the third row: a kept row of the
// same group, or the first row of a kept group whose header is taller than
// what the footer grows by. Where the grown footer reaches only into the
// second row's blank space, the kept part opened there moves on to the
// next page from where the flow ends above the footer: the footer stays on
// the paper and the next page starts at its printable top.
TEST_F(ReportFlowMovesOnTest, AKeptPartOpenedInBlankSpaceAGrownFooterTookMovesOnWhole)
{
    int tableRows = 1;
    fillTables({QStringLiteral("Sloupec")}, [&](int row) { return row == 2 ? tableRows : 2; },
               [](int row, int r, int) { return QStringLiteral("T%1r%2").arg(row).arg(r); });
    const struct {
        const char *name;
        int thirdGroup;
        const char *keptRow;
    } cases[] = {{"a kept row", 1, "true"}, {"a kept group", 2, "false"}};
    for (const auto &c : cases) {
        const ReportTemplate tpl = ReportTemplate::fromXml(QStringLiteral(R"(<report name="Mezery"><page name="Page1" paperWidth="150" paperHeight="100">
          <groupHeader name="Skupina" condition="Radky.&quot;Grp&quot;" height="50" keepTogether="true">
            <memo name="mSkupina" width="150" height="16" fontSize="8">skupina [Radky."Grp"]</memo>
            <masterData name="Data" dataSet="Radky" height="60" keepTogether="%1">
              <memo name="mRadek" width="180" height="18" fontSize="8" stretch="actual">[Radky."Text"]</memo>
              <table name="tTab" top="20" width="180" height="20" fontSize="8" columnWidth="170" showHeader="false"/>
            </masterData></groupHeader>
          <pageFooter name="Paticka" height="16"><memo name="mPata" width="150" height="16" fontSize="8" stretch="grow">[Radky."Pata"]</memo></pageFooter>
          </page></report>)")
                                                               .arg(QString::fromLatin1(c.keptRow))
                                                               .toUtf8());
        for (const int noteLines : {4, 8}) {
            fillRows({{1, 1, 1}, {1, 1, 1}, {c.thirdGroup, 1, noteLines}, {c.thirdGroup, 1, 1}});
            for (tableRows = 1; tableRows <= 16; ++tableRows) {
                SCOPED_TRACE(std::string(c.name) + ", a note of " + std::to_string(noteLines) + " lines, a second table of "
                             + std::to_string(tableRows) + " rows");
                const PreparedReport r = prepare(tpl);
                expectWholeUnderOwnGroups(r, tpl);
                expectEveryPageHolds(r, QLatin1StringView("tTab"));
            }
        }
    }
}

// A kept-together group that starts below a data header on the first page
// and fills it, taller than the room later pages leave below their page
// header and the data header repeated: it goes in parts from where it
// stands instead of moving on whole past the paper's end.
TEST_F(ReportFlowMovesOnTest, AKeptGroupTallerThanTheNextPagesRoomGoesInPartsFromWhereItStands)
{
    const ReportTemplate tpl = ReportTemplate::fromXml(R"(<report name="Skupiny"><page name="Page1" paperWidth="150" paperHeight="100">
      <pageHeader name="Hlavicka" height="40" printOnFirstPage="false"><memo name="mHlavicka" width="150" height="40">Hlavička</memo></pageHeader>
      <groupHeader name="Skupina" condition="Radky.&quot;Grp&quot;" height="16" reprintOnNewPage="true" keepTogether="true">
        <memo name="mSkupina" width="150" height="16" fontSize="8">skupina [Radky."Grp"]</memo>
        <masterData name="Data" dataSet="Radky" height="18">
          <header name="Nadpis" height="16" reprintOnNewPage="true"><memo name="mNadpis" width="150" height="16" fontSize="8">Jméno</memo></header>
          <memo name="mRadek" width="180" height="18" fontSize="8">[Radky."Text"]</memo>
        </masterData></groupHeader>
      </page></report>)");
    for (int rows = 10; rows <= 18; ++rows) {
        SCOPED_TRACE("a first group of " + std::to_string(rows) + " rows");
        std::vector<Row> data(static_cast<size_t>(rows), Row{1, 1, 1});
        data.push_back({2, 1, 1});
        fillRows(data);
        const PreparedReport r = prepare(tpl);
        expectWholeUnderOwnGroups(r, tpl);
    }
}

// A data header above groups that each start a new page, kept together or
// not, at the report's start or below a title that fills its page: the
// first group starts below the header on its page, which holds more than
// the header alone; each later group starts a page of its own below the
// header repeated there. And a kept group right below the
// data header whose kept row is taller than a page: it goes in parts from
// there, leaving no page with the data header alone.
TEST_F(ReportFlowMovesOnTest, AGroupStartingANewPageStartsTheFirstBelowTheDataHeader)
{
    fillRows({{1, 1, 1}, {1, 2, 1}, {2, 1, 1}, {3, 3, 1}});
    QImage image(100, 400, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    for (const char *title : {"", R"(<reportTitle name="Titul" height="40"><picture name="pTitul" width="90" height="400"/></reportTitle>)"}) {
        for (const char *kept : {"false", "true"}) {
            SCOPED_TRACE(std::string("kept together ") + kept + (*title ? ", below a title that fills its page" : ""));
            ReportTemplate tpl = ReportTemplate::fromXml(
                (R"(<report name="Skupiny"><page name="Page1" paperWidth="150" paperHeight="100">)" + QString::fromLatin1(title)
                 + groupsWithDataHeader(QStringLiteral(R"(startNewPage="true" keepTogether="%1")").arg(QString::fromLatin1(kept)),
                                        QString(), QStringLiteral(R"(reprintOnNewPage="true")"))
                 + "</page></report>")
                    .toUtf8());
            if (auto *picture = tpl.findAs<ReportPicture>(QStringLiteral("pTitul")))
                picture->image = image;
            const PreparedReport r = prepare(tpl);
            expectWholeUnderOwnGroups(r, tpl);
            EXPECT_EQ(r.pageCount(), *title ? 4 : 3);
            for (size_t p = *title ? 1 : 0; p < r.pages.size(); ++p)
                EXPECT_TRUE(std::any_of(r.pages[p].items.begin(), r.pages[p].items.end(),
                                        [](const PreparedItem &item) { return item.name == QLatin1StringView("mRadek"); }))
                    << "page " << p + 1 << " holds no row";
        }
    }
    fillRows({{1, 40, 1}, {1, 2, 1}, {2, 1, 1}});
    const ReportTemplate tall = ReportTemplate::fromXml(
        (R"(<report name="Skupiny"><page name="Page1" paperWidth="150" paperHeight="100">)"
         + groupsWithDataHeader(QStringLiteral(R"(keepTogether="true")"), QStringLiteral(R"(keepTogether="true")"),
                                QStringLiteral(R"(reprintOnNewPage="true")"))
         + "</page></report>")
            .toUtf8());
    const PreparedReport r = prepare(tall);
    expectWholeUnderOwnGroups(r, tall);
    SCOPED_TRACE("a kept row taller than a page");
    expectEveryPageHolds(r, QLatin1StringView("mRadek"));
}

// A title that ends at every height of the first page's foot, then a
// data header (repeated on every page or not) and kept-together groups
// below it: where the header does not fit below the title, it heads the
// next page, and the first group's header and row start below it there
// (the row going on over pages where it is taller than the room), never
// leaving a page with the headers alone.
TEST_F(ReportFlowMovesOnTest, ADataHeaderMovedToANewPageHeadsItWithTheFirstRow)
{
    for (const char *reprint : {"true", "false"})
    for (const int lines : {10, 22, 40}) {
        fillRows({{1, lines, 1}, {1, 1, 1}, {2, 1, 1}});
        for (int titleHeight = 262; titleHeight <= 302; titleHeight += 4) {
            SCOPED_TRACE(std::string("header repeated ") + reprint + ", a title " + std::to_string(titleHeight)
                         + " high, a first row of " + std::to_string(lines) + " lines");
            const ReportTemplate tpl = ReportTemplate::fromXml(
                (QStringLiteral(R"(<report name="Titul">
              <page name="Page1" paperWidth="150" paperHeight="80" marginLeft="0" marginTop="0" marginRight="0" marginBottom="0">
              <reportTitle name="Titul" height="%1"><memo name="mTitul" width="150" height="%1" fontSize="8">Titul</memo></reportTitle>)")
                     .arg(titleHeight)
                 + groupsWithDataHeader(QStringLiteral(R"(reprintOnNewPage="true" keepTogether="true")"), QString(),
                                        QStringLiteral(R"(reprintOnNewPage="%1")").arg(QString::fromLatin1(reprint)))
                 + "</page></report>")
                    .toUtf8());
            const PreparedReport r = prepare(tpl);
            expectWholeUnderOwnGroups(r, tpl);
            for (size_t p = 0; p < r.pages.size(); ++p)
                EXPECT_TRUE(std::any_of(r.pages[p].items.begin(), r.pages[p].items.end(), [](const PreparedItem &item) {
                    return item.name != QLatin1StringView("mNadpis") && item.name != QLatin1StringView("mSkupina");
                })) << "page " << p + 1 << " holds headers alone";
        }
    }
}

// Kept-together rows taller than a page, with an empty table below the
// text (the band's room below it a slice of its own), the first row's
// text ending at every height of a page (pages 0.2 mm apart in height),
// down to its padding alone going on: the blank rest of the row at the
// next page's top prints nothing, and the second row starts there instead
// of moving on from below it and leaving a page that holds nothing.
TEST_F(ReportFlowMovesOnTest, ABlankRestAtAPagesTopLeavesItToTheNextRow)
{
    fillTables({QStringLiteral("Sloupec")}, [](int) { return 0; }, [](int, int, int) { return QString(); });
    for (int lines = 15; lines <= 45; ++lines)
        for (int tenths = 920; tenths <= 960; tenths += 2) {
            SCOPED_TRACE("a first row of " + std::to_string(lines) + " lines, a page " + std::to_string(tenths)
                         + " tenths of a millimetre high");
            fillRows({{1, lines, 1}, {1, 40, 1}});
            const ReportTemplate tpl = ReportTemplate::fromXml(
                QStringLiteral(R"(<report name="Mezery"><page name="Page1" paperWidth="150" paperHeight="%1">
                  <masterData name="Data" dataSet="Radky" height="44" keepTogether="true">
                    <memo name="mRadek" width="180" height="18" fontSize="8" stretch="grow">[Radky."Text"]</memo>
                    <table name="tTab" top="20" width="180" height="20" fontSize="8" columnWidth="170"/>
                  </masterData></page></report>)")
                    .arg(tenths / 10.0)
                    .toUtf8());
            const PreparedReport r = prepare(tpl);
            ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {},
                               {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}});
            expectEveryPageHolds(r, QLatin1StringView("mRadek"));
        }
}

// A row's text above its table, with blank space between them, cut above
// the table's header row: where the page ends there (the row at every
// height of the page below a first row of 1 to 18 lines), and where a page
// footer growing with the next row begins there, in one column or in the
// first of three laid out again. The header row prints once, above the
// table's first rows, in each column that holds its cells: the rest of the
// row holds it still, it is not repeated above it.
TEST_F(ReportFlowMovesOnTest, ATablesHeaderRowPrintsOnceWhereItsRowIsCutAboveIt)
{
    const QString caption = QStringLiteral("Sloupec");
    fillTables({caption}, [](int row) { return row == 2 ? 3 : 0; },
               [](int row, int r, int) { return QStringLiteral("T%1r%2").arg(row).arg(r); });
    const QByteArray band = R"(<masterData name="Data" dataSet="Radky" height="80" allowSplit="true">
        <memo name="mRadek" width="180" height="18" fontSize="8" stretch="grow">[Radky."Text"]</memo>
        <table name="tTab" top="60" width="180" height="20" fontSize="8" columnWidth="170"/>
      </masterData>)";
    const QByteArray pageFooter = R"(<pageFooter name="Paticka" height="16"><memo name="mPata" width="150" height="16" stretch="grow" fontSize="8">[Radky."Pata"]</memo></pageFooter>)";
    const struct {
        const char *name;
        QByteArray page; // the page's attributes
        QByteArray bands;
        std::function<std::vector<Row>(int)> rows; // of the case's n-th variant
        int variants;
    } cases[] = {
        {"the page ends between the text and the table", R"(paperWidth="150" paperHeight="100")", band,
         [](int n) { return std::vector<Row>{{1, n, 1}, {1, 1, 1}}; }, 18},
        {"a page footer growing with the next row begins between them", R"(paperWidth="150" paperHeight="100")",
         band + pageFooter, [](int n) { return std::vector<Row>{{1, 1, 1}, {1, 1, 1}, {1, 1, n}}; }, 20},
        {"a page footer growing in the second column begins between them in the first",
         R"(paperWidth="210" paperHeight="100" columns="3" columnGap="10" columnWidth="230")", band + pageFooter,
         [](int n) { return std::vector<Row>{{1, 1, 1}, {1, 1, 1}, {1, 20, 1}, {1, 1, n}}; }, 19},
    };
    for (const auto &c : cases)
        for (int n = 1; n <= c.variants; ++n) {
            SCOPED_TRACE(std::string(c.name) + ", variant " + std::to_string(n));
            fillRows(c.rows(n));
            const ReportTemplate tpl = ReportTemplate::fromXml("<report name=\"Tabulky\"><page name=\"Page1\" " + c.page
                                                         + ">" + c.bands + "</page></report>");
            const ReportPage &page = *tpl.pages.front();
            PreparedReport r;
            try {
                r = prepare(tpl);
            } catch (const EReportError &e) {
                // Footers that leave no room for a line are named.
                EXPECT_TRUE(e.message().startsWith(QStringLiteral(R"(Zápatí stránky "Paticka" by bylo vysoké )")))
                    << e.message().toStdString();
                continue;
            }
            ExpectPrintedWhole(r, page.printableRect(), {}, {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}});
            QStringList cells;
            for (size_t p = 0; p < r.pages.size(); ++p)
                for (int column = 0; column < std::max(page.columns, 1); ++column) {
                    int headers = 0;
                    double header = -1, firstCell = -1;
                    for (const PreparedItem &item : r.pages[p].items) {
                        if (item.name != QLatin1StringView("tTab") || columnOf(page, item) != column)
                            continue;
                        if (item.text == caption) {
                            ++headers;
                            header = item.rect.top();
                        } else {
                            cells << item.text;
                            firstCell = firstCell < 0 ? item.rect.top() : std::min(firstCell, item.rect.top());
                        }
                    }
                    EXPECT_LE(headers, 1) << "page " << p + 1 << ", column " << column + 1;
                    if (firstCell >= 0) {
                        EXPECT_TRUE(header >= 0 && header < firstCell) << "page " << p + 1 << ", column " << column + 1;
                    }
                }
            EXPECT_EQ(cells, QStringList({QStringLiteral("T2r0"), QStringLiteral("T2r1"), QStringLiteral("T2r2")}));
        }
}

// A kept group repeating its header on every page, its one row a text of
// 15 to 45 lines on pages 92 to 96 mm high: where the text's last part ends
// at a page's end and only its blank rest (its padding) is left for the
// next page, that page starts with the next group's header; the header
// repeated there would head nothing of its group.
TEST_F(ReportFlowMovesOnTest, AHeaderRepeatedAboveNothingOfItsGroupIsDropped)
{
    const QByteArray groups = R"(<groupHeader name="Skupina" condition="Radky.&quot;Grp&quot;" height="16" reprintOnNewPage="true" keepTogether="true">
        <memo name="mSkupina" width="150" height="16" fontSize="8">skupina [Radky."Grp"]</memo>
        <masterData name="Data" dataSet="Radky" height="18">
          <memo name="mRadek" width="180" height="18" stretch="grow" fontSize="8">[Radky."Text"]</memo>
        </masterData></groupHeader>)";
    for (int lines = 15; lines <= 45; ++lines)
        for (int tenths = 920; tenths <= 960; tenths += 2) {
            SCOPED_TRACE("a row of " + std::to_string(lines) + " lines, a page " + std::to_string(tenths)
                         + " tenths of a millimetre high");
            fillRows({{1, lines, 1}, {2, 1, 1}});
            const ReportTemplate tpl = ReportTemplate::fromXml(
                QStringLiteral(R"(<report name="Skupiny"><page name="Page1" paperWidth="150" paperHeight="%1">)")
                    .arg(tenths / 10.0)
                    .toUtf8()
                + groups + "</page></report>");
            const PreparedReport r = prepare(tpl);
            expectWholeUnderOwnGroups(r, tpl);
            expectNoLoneGroupHeader(r, tpl);
        }
}

// Titles of lengths around where a page ends above two page columns, the
// column footer growing with each row's note, the page footer with the last
// row's: where the page the title ends on leaves the rows no room once the
// page footer grows, they go on to the next page, which holds them; so do
// rows of a column whose footer grew with the rows it ended on. No length of
// the title is refused while the lengths beside it print. The rows stand
// below the title, nothing over it.
TEST_F(ReportFlowMovesOnTest, WhereTheTitleEndsDecidesNoRefusal)
{
    const struct {
        const char *name;
        const char *paper;
        bool pageHeader;
        int titleFont, rowFont, columnFont, pageFont;
        std::vector<Row> rows;
        std::initializer_list<int> titleLines;
    } cases[] = {
        {"A4, a title of 10 points", "A4", true, 10, 10, 10, 10,
         {{1, 1, 1, 30}, {1, 4, 1, 30}, {1, 2, 1, 30}, {1, 3, 1, 30}, {1, 1, 10, 30}}, {78, 79, 80}},
        {"A5, a title of 8 points", "A5", true, 8, 10, 8, 10,
         {{1, 3, 1, 28}, {1, 1, 1, 28}, {1, 2, 1, 28}, {1, 4, 1, 28}, {1, 1, 10, 28}}, {110, 111, 112, 113}},
        {"A5, each row's own column note", "A5", false, 8, 8, 12, 10,
         {{1, 2, 1, 27}, {1, 2, 1, 29}, {1, 3, 1, 22}, {1, 2, 1, 23}, {1, 4, 1, 19}, {1, 4, 11, 8}}, {21, 22, 23}},
    };
    for (const auto &c : cases) {
        fillRows(c.rows);
        for (const int lines : c.titleLines) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(lines) + " lines");
            ReportTemplate tpl = ReportTemplate::fromXml(
                QStringLiteral(R"(<report name="Titul"><page name="Page1" paper="%1" columns="2" columnGap="10">%2
              <reportTitle name="Titul" height="20"><memo name="mTitul" width="300" height="20" stretch="grow" fontSize="%3"/></reportTitle>
              <masterData name="Data" dataSet="Radky" height="18">
                <memo name="mRadek" width="150" height="18" stretch="grow" fontSize="%4">[Radky."Text"]</memo>
              </masterData>
              <columnFooter name="CF" height="20"><memo name="mSPata" width="120" height="20" stretch="grow" fontSize="%5">[Radky."Pata2"]</memo></columnFooter>
              <pageFooter name="PF" height="20"><memo name="mPata" width="400" height="20" stretch="grow" fontSize="%6">[Radky."Pata"]</memo></pageFooter>
              </page></report>)")
                    .arg(QString::fromLatin1(c.paper),
                         c.pageHeader ? QStringLiteral(R"(<pageHeader name="PH" height="20"><memo name="mPH" width="300" height="20">Hlavička</memo></pageHeader>)")
                                      : QString())
                    .arg(c.titleFont)
                    .arg(c.rowFont)
                    .arg(c.columnFont)
                    .arg(c.pageFont)
                    .toUtf8());
            const QString title = numbered(lines, QStringLiteral("T"));
            tpl.findAs<ReportMemo>(QStringLiteral("mTitul"))->setPlainText(title);
            PreparedReport r;
            try {
                r = prepare(tpl);
            } catch (const EReportError &e) {
                ADD_FAILURE() << "refused: " << e.message().toStdString();
                continue;
            }
            ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {},
                               {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}, {QStringLiteral("mTitul"), title}});
            expectRowsBelowTheTitle(r);
        }
    }
}

// A title of 40 lines over two page columns on A5 and kept groups below
// it, the column footer growing with each column's rows and the page footer
// with the last row's note, at every height the title ends on its last
// page: a column footer stands below the title's end, or the rows go on
// to the next page with it; never over the title.
TEST_F(ReportFlowMovesOnTest, NoColumnFooterPrintsOverTheTitle)
{
    fillRows({{1, 3, 1, 15}, {1, 1, 1, 2}, {2, 4, 8, 1}});
    for (const int font : {10, 11, 12, 13, 14}) {
        SCOPED_TRACE("a title of " + std::to_string(font) + " points");
        ReportTemplate tpl = ReportTemplate::fromXml(QStringLiteral(R"(<report name="Titul">
          <page name="Page1" paper="A5" columns="2" columnGap="10">
          <reportTitle name="Titul" height="20"><memo name="mTitul" width="300" height="20" stretch="grow" fontSize="%1"/></reportTitle>
          <groupHeader name="Skupina" condition="Radky.&quot;Grp&quot;" height="16" keepTogether="true">
            <memo name="mSkupina" width="150" height="16" fontSize="8">skupina [Radky."Grp"]</memo>
            <masterData name="Data" dataSet="Radky" height="18">
              <memo name="mRadek" width="150" height="18" stretch="grow" fontSize="12">[Radky."Text"]</memo>
            </masterData>
          </groupHeader>
          <columnFooter name="CF" height="20"><memo name="mSPata" width="120" height="20" stretch="grow" fontSize="10">[Radky."Pata2"]</memo></columnFooter>
          <pageFooter name="PF" height="20"><memo name="mPata" width="400" height="20" stretch="grow" fontSize="12">[Radky."Pata"]</memo></pageFooter>
          </page></report>)")
                                                         .arg(font)
                                                         .toUtf8());
        const QString title = numbered(40, QStringLiteral("A"));
        tpl.findAs<ReportMemo>(QStringLiteral("mTitul"))->setPlainText(title);
        const PreparedReport r = prepare(tpl);
        ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {},
                           {{QStringLiteral("mRadek"), allTexts.join(QLatin1Char('\n'))}, {QStringLiteral("mTitul"), title}});
        expectWholeUnderOwnGroups(r, tpl);
        expectRowsBelowTheTitle(r);
    }
}

} // namespace
