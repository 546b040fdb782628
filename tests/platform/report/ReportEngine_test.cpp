/*
 * Prints small report templates, given as XML, over in-memory tables and checks the prepared
 * pages: their texts, rectangles, page counts and error messages. A usual test fills the fixture's
 * `people` table, which bands reach as data set Lide, wraps band markup with pageXml, sets hooks
 * or variables, and only then runs prepare or PrepareReport, since these are read during the
 * print. PrepareReport appends to the report it is given, which the tests of appended and failed
 * prints rely on. Expected page breaks follow from the default page height of 50 mm, 188.98 px at
 * 96 dpi; paper="A4" is set where more room is wanted.
 */
#include "ReportError.h"
#include "ReportTestSupport.h"
#include "ReportTextLayout.h"

#include <QImage>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

// Takes its state from the base class: `people`, `sources`, `variables` and `hooks`. GoogleTest
// builds a new fixture object for every test, so a hook or a sort order set in one test does not
// reach the next.
class ReportEngineTest : public ReportTestBase {};

// Shared by the two tests below. The heights matter: a title of 30, a page header and footer of
// 20, and rows of 20 decide how many rows fit a page. [TotalPages] in the footer can be known only
// when the last row has been placed, so it checks that early pages get their text completed
// afterwards.
const char kPagedList[] = R"(
  <reportTitle name="Titul" height="30"><memo name="mTitul" width="200" height="30">Seznam</memo></reportTitle>
  <pageHeader name="Hlavicka" height="20"><memo name="mHlavicka" width="200" height="20">Jméno</memo></pageHeader>
  <masterData name="Data" dataSet="Lide" height="20">
    <memo name="mJmeno" width="200" height="20">[Lide."Nazev"]</memo>
  </masterData>
  <pageFooter name="Paticka" height="20">
    <memo name="mStrana" width="200" height="20">Strana [Page] z [TotalPages]</memo>
  </pageFooter>)";

// Fifteen rows split 5 + 7 + 3. Page 1 uses 30 + 20 + 5 × 20 + 20 = 170 of 188.98 px and a sixth
// row would need 190. Page 2 has no title, so 20 + 7 × 20 + 20 = 180 fits and an eighth row would
// need 200. Changing a band height or the page height changes these counts.
TEST_F(ReportEngineTest, PageBreaksRepeatHeaderAndFooterAndCountTotalPages)
{
    addPeople(15);
    const PreparedReport r = prepare(pageXml(kPagedList));
    ASSERT_EQ(r.pageCount(), 3);
    // The title stands above the first page header; five rows fit below them.
    EXPECT_EQ(texts(r.pages[0]), (QStringList{"Seznam", "Jméno", "Osoba 1", "Osoba 2", "Osoba 3", "Osoba 4",
                                              "Osoba 5", "Strana 1 z 3"}));
    EXPECT_EQ(texts(r.pages[1]).size(), 9); // header, 7 rows, footer
    // The last three rows end at 80, yet the footer stands at 169: it is placed from the bottom of
    // the page (188.98 - 20 = 168.98), not under the last row.
    EXPECT_EQ(DescribePreparedPage(r.pages[2]), (QStringList{
                                                    R"(Text mHlavicka (0,0 200x20) "Jméno")",
                                                    R"(Text mJmeno (0,20 200x20) "Osoba 13")",
                                                    R"(Text mJmeno (0,40 200x20) "Osoba 14")",
                                                    R"(Text mJmeno (0,60 200x20) "Osoba 15")",
                                                    R"(Text mStrana (0,169 200x20) "Strana 3 z 3")",
                                                }));
    EXPECT_EQ(r.title, QStringLiteral("Test"));
    EXPECT_NEAR(r.pages[0].height, 50 * 96 / 25.4, 0.01);
}

// Two prints go into one `out`: three pages from fifteen people, then one page from two people.
// Page numbers and the total belong to a single print, so the fourth page of `out` reads "1 z 1"
// and the title prints again.
TEST_F(ReportEngineTest, AppendedReportNumbersItsOwnPages)
{
    addPeople(15);
    PreparedReport out;
    PrepareReport(ReportTemplate::fromXml(pageXml(kPagedList)), sources, variables, hooks, out);
    MemTable two;
    fillPeople(two, {{1, "Jana", "Brno", 1}, {2, "Petr", "Brno", 2}});
    // A separate set of sources gives the same name Lide to another table, so the unchanged
    // template prints other data while the fixture's `sources` stays as it was.
    ReportDataSources second;
    second.add(QStringLiteral("Lide"), &two);
    PrepareReport(ReportTemplate::fromXml(pageXml(kPagedList)), second, variables, hooks, out);
    ASSERT_EQ(out.pageCount(), 4);
    EXPECT_EQ(texts(out.pages[3]), (QStringList{"Seznam", "Jméno", "Jana", "Petr", "Strana 1 z 1"}));
}

// Page 1 has no page header, so the group header and seven rows take 160 px and the footer ends at
// 180; an eighth row would need 200. Page 2 prints the page header, then the group header again
// because of reprintOnNewPage, then rows 8 to 12, and drops the footer as the last page. The
// footer's sum covers its own page only: 1 + 2 + ... + 7 = 28, although the group runs on.
TEST_F(ReportEngineTest, PageBandsFollowTheirFlagsAndPageFooterSumsThePage)
{
    addPeople(12);
    const PreparedReport r = prepare(pageXml(R"(
      <pageHeader name="Hlavicka" height="20" printOnFirstPage="false">
        <memo name="mHlavicka" width="200" height="20">Hlavička</memo>
      </pageHeader>
      <groupHeader name="Skupina" condition="Lide.&quot;Mesto&quot;" height="20" reprintOnNewPage="true">
        <memo name="mMesto" width="200" height="20">[Lide."Mesto"]</memo>
        <masterData name="Data" dataSet="Lide" height="20"><memo name="mId" width="200" height="20">[Lide."Id"]</memo></masterData>
      </groupHeader>
      <pageFooter name="Paticka" height="20" printOnLastPage="false">
        <memo name="mSoucet" width="200" height="20">[Page]: [SUM(Lide."Castka", Data)]</memo>
      </pageFooter>)"));
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(texts(r.pages[0]), (QStringList{"Brno", "1", "2", "3", "4", "5", "6", "7", "1: 28"}));
    EXPECT_EQ(texts(r.pages[1]), (QStringList{"Hlavička", "Brno", "8", "9", "10", "11", "12"}));
}

// The engine must read rows in the order and selection of the table's current view. Sorted by town
// and name and without Id 5, the rows are Alena 100, Cyril 50, Dana 10 and Bohdan 200, so each
// town forms one unbroken group. In table order Brno would appear twice, around Praha.
TEST_F(ReportEngineTest, GroupsFollowTheSortedViewWithoutMovingTheCursor)
{
    fillPeople(people, {{1, "Alena", "Brno", 100},
                        {2, "Bohdan", "Praha", 200},
                        {3, "Cyril", "Brno", 50},
                        {4, "Dana", "Ostrava", 10},
                        {5, "Emil", "Praha", 5}});
    people.SortByFields(QStringLiteral("Mesto;Nazev"));
    people.SetFilter(QStringLiteral("Id <> 5"));
    people.SetFiltered(true);
    // The cursor is put on the second record, neither the first nor the last, so that an engine
    // which walked the table by moving it and left it at an end would be noticed below.
    people.SetRecNo(2);

    const PreparedReport r = prepare(pageXml(R"(
      <groupHeader name="Skupina" condition="Lide.&quot;Mesto&quot;" height="20">
        <memo name="mMesto" width="200" height="20">Město [Lide."Mesto"]</memo>
        <masterData name="Data" dataSet="Lide" height="20">
          <memo name="mJmeno" width="200" height="20">[Line]. [Lide."Nazev"]</memo>
        </masterData>
        <groupFooter name="SkupinaKonec" height="20">
          <memo name="mSoucet" width="300" height="20">[COUNT()] os., [SUM(Lide."Castka")] Kč, max [MAX(Lide."Castka")]</memo>
        </groupFooter>
      </groupHeader>
      <reportSummary name="Souhrn" height="20">
        <memo name="mCelkem" width="300" height="20">Celkem [SUM(Lide."Castka", Data)], průměr [AVG(Lide."Castka", Data)]</memo>
      </reportSummary>)",
                                             "paper=\"A4\""));
    ASSERT_EQ(r.pageCount(), 1);
    // [Line] starts again from 1 in every group, and so do aggregates without a band name. The
    // summary names the band Data and therefore covers the whole run: 100 + 50 + 10 + 200 = 360,
    // and 360 / 4 = 90.
    EXPECT_EQ(texts(r.pages[0]),
              (QStringList{"Město Brno", "1. Alena", "2. Cyril", "2 os., 150 Kč, max 100", "Město Ostrava", "1. Dana",
                           "1 os., 10 Kč, max 10", "Město Praha", "1. Bohdan", "1 os., 200 Kč, max 200",
                           "Celkem 360, průměr 90"}));
    // Printing must leave the table as the user had it: the same record, filter and sort order.
    EXPECT_EQ(people.RecNo(), 2);
    EXPECT_EQ(people.Filter(), QStringLiteral("Id <> 5"));
    EXPECT_TRUE(people.Filtered());
    EXPECT_EQ(people.SortOrder(), QStringLiteral("Mesto;Nazev"));
}

// Aggregates in a title or a header show the total of what follows them,
// every aggregate alike: the report's in the title, the group's in the group
// header (equal to the footer's), the page's in the page header, the run's
// in a data header.
TEST_F(ReportEngineTest, AggregatesInTitlesAndHeadersShowTheTotalOfTheirScope)
{
    // The whole table gives 100 + 200 + 50 + 10 + 5 = 365 over 5 rows, an average of 73. Praha has
    // an even count with an odd sum, 205 / 2 = 102,5, so an average cut to a whole number would
    // show.
    fillPeople(people, {{1, "Alena", "Brno", 100},
                        {2, "Bohdan", "Praha", 200},
                        {3, "Cyril", "Brno", 50},
                        {4, "Dana", "Ostrava", 10},
                        {5, "Emil", "Praha", 5}});
    people.SortByFields(QStringLiteral("Mesto;Nazev"));
    const PreparedReport r = prepare(pageXml(R"(
      <reportTitle name="Titul" height="20">
        <memo name="mTitul" width="300" height="20">[SUM(Lide."Castka", Data)]|[COUNT(Data)]|[AVG(Lide."Castka", Data)]|[MIN(Lide."Castka", Data)]|[MAX(Lide."Castka", Data)]</memo>
      </reportTitle>
      <groupHeader name="Skupina" condition="Lide.&quot;Mesto&quot;" height="20">
        <memo name="mMesto" width="300" height="20">[Lide."Mesto"]: [SUM(Lide."Castka")]|[COUNT()]|[AVG(Lide."Castka")]|[MIN(Lide."Castka")]|[MAX(Lide."Castka")]</memo>
        <child name="SkupinaDite" height="20"><memo name="mDite" width="300" height="20">([COUNT()])</memo></child>
        <masterData name="Data" dataSet="Lide" height="20">
          <header name="DataHlavicka" height="20"><memo name="mPocet" width="300" height="20">[COUNT(Data)] osob</memo></header>
          <memo name="mJmeno" width="200" height="20">[Lide."Nazev"]</memo>
        </masterData>
        <groupFooter name="SkupinaKonec" height="20"><memo name="mSoucet" width="300" height="20">= [SUM(Lide."Castka")]</memo></groupFooter>
      </groupHeader>)",
                                             "paper=\"A4\""));
    ASSERT_EQ(r.pageCount(), 1);
    // The data header belongs to the run of Data, not to a group: it prints once, after the title
    // and ahead of the first group header, and counts 5. The group header's child band shares its
    // group's scope, so "(2)" agrees with the header above it and the sum equals the footer's.
    EXPECT_EQ(texts(r.pages[0]), (QStringList{"365|5|73|5|200", "5 osob",
                                              "Brno: 150|2|75|50|100", "(2)", "Alena", "Cyril", "= 150",
                                              "Ostrava: 10|1|10|10|10", "(1)", "Dana", "= 10",
                                              "Praha: 205|2|102,5|5|200", "(2)", "Bohdan", "Emil", "= 205"}));

    // The page header sums the rows of its own page; a detail header counts
    // the rows under its master row.
    MemTable many, items;
    fillPeople(many, {});
    for (int i = 1; i <= 15; ++i)
        many.AppendRecord({Variant(i), Variant(QStringLiteral("Osoba %1").arg(i)), Variant(QStringLiteral("Brno")),
                           Variant(Currency(i))});
    // Adding Lide again puts this table in place of the fixture's for the prints that follow. The
    // sources are given an address, so `many` and `items` have to live until those prints are
    // done.
    sources.add(QStringLiteral("Lide"), &many);
    items.GetFieldDefs().add(QStringLiteral("IdOsoby"), ftInteger);
    items.Open();
    // Three items belong to person 1 and one to person 2; the other thirteen people have none. The
    // detail band is 0 high and has no objects of its own, so a person's items add just the 20 px
    // of their header.
    for (int id : {1, 1, 1, 2})
        items.AppendRecord({Variant(id)});
    sources.add(QStringLiteral("Pol"), &items);
    const PreparedReport paged = prepare(pageXml(R"(
      <pageHeader name="Hlavicka" height="20"><memo name="mHlavicka" width="200" height="20">Stránka: [SUM(Lide."Castka", Data)]</memo></pageHeader>
      <masterData name="Data" dataSet="Lide" height="20">
        <memo name="mJmeno" width="200" height="20">[Lide."Nazev"]</memo>
        <detailData name="Polozky" dataSet="Pol" masterFields="Id" detailFields="IdOsoby" height="0">
          <header name="PolHlavicka" height="20"><memo name="mPH" left="100" width="100" height="20">[COUNT(Polozky)] pol.</memo></header>
        </detailData>
      </masterData>)"));
    ASSERT_EQ(paged.pageCount(), 3);
    // The two detail headers use up room for rows. Page 1 holds the page header, six people and
    // two detail headers, 20 + 6 × 20 + 2 × 20 = 180 px, so its sum is 1 + ... + 6 = 21. The
    // header stands above rows that are not yet placed when it is laid out, so its text depends on
    // where the page ends.
    EXPECT_EQ(texts(paged.pages[0]).mid(0, 5),
              (QStringList{"Stránka: 21", "Osoba 1", "3 pol.", "Osoba 2", "1 pol."}));
    // With no detail headers left, eight people fit: 7 + 8 + ... + 14 = 84. Person 15 is alone on
    // the last page.
    EXPECT_EQ(texts(paged.pages[1]).front(), QStringLiteral("Stránka: 84"));
    EXPECT_EQ(texts(paged.pages[2]).front(), QStringLiteral("Stránka: 15"));
}

// Checks that growth moves what lies below in the same column, leaves a neighbour that shifts only
// on overlap, lengthens a line stretched to the band, and moves the next band down. The expected
// height is worked out from font metrics instead of a fixed number, because the fonts of the
// machine decide how the text wraps.
TEST_F(ReportEngineTest, LongMemoStretchesAndPushesWhatIsBelowIt)
{
    const QString longText = QStringLiteral("Tato poznámka k faktuře je tak dlouhá, že se nevejde na jeden řádek "
                                            "a musí se zalomit do několika řádků.");
    ReportTemplate tpl = ReportTemplate::fromXml(pageXml(R"(
      <masterData name="Data" height="40" stretch="true">
        <memo name="mDlouhy" width="120" height="20" stretch="grow"/>
        <memo name="mPod" top="20" width="120" height="20">Pod</memo>
        <memo name="mVedle" left="200" top="20" width="100" height="20" shift="overlap">Vedle</memo>
        <line name="lSvisla" left="130" width="0" height="40" stretch="max"/>
      </masterData>
      <reportSummary name="Konec" height="10"><memo name="mKonec" width="50" height="10">Konec</memo></reportSummary>)",
                                                         "paper=\"A4\""));
    // The text is set as plain text, so it is printed as it stands and not searched for
    // expressions in brackets.
    tpl.findAs<ReportMemo>(QStringLiteral("mDlouhy"))->setPlainText(longText);
    PreparedReport r;
    PrepareReport(tpl, sources, variables, hooks, r);

    const ReportTextMetrics fm(ReportFont().toQFont());
    const int lines = static_cast<int>(fm.lines(longText, 120 - 4, true).size());
    // With one or two lines the memo might hardly grow and the checks below would prove little, so
    // the test stops here if the text does not wrap enough.
    ASSERT_GE(lines, 3);
    // The text wraps at 116 px, the memo's 120 less 4. Its height is the lines, 2 px between
    // neighbours and 2 px more: three lines of height h give 3h + 4 + 2 = 3h + 6.
    const double grown = lines * fm.fontHeight() + (lines - 1) * 2 + 2;
    const PreparedPage &p = r.pages[0];
    EXPECT_NEAR(findItem(p, "mDlouhy")->rect.height(), grown, 0.01);
    // The memo was 20 high and mPod stood at 20, right under it. Moved by the growth, `grown` -
    // 20, it lands at exactly `grown`.
    EXPECT_NEAR(findItem(p, "mPod")->rect.top(), grown, 0.01);
    EXPECT_EQ(findItem(p, "mVedle")->rect.top(), 20);
    // The band was 40 high and grew by `grown` - 20, so its bottom is at `grown` + 20. The
    // stretched line ends there and the summary starts there.
    EXPECT_NEAR(findItem(p, "lSvisla")->line().y2(), grown + 20, 0.01);
    EXPECT_NEAR(findItem(p, "mKonec")->rect.top(), grown + 20, 0.01);
}

// The cells of a row that reach down their band (stretch="max") end
// together below the tallest text, which grows its cell as "grow" would.
TEST_F(ReportEngineTest, CellsReachingDownTheirRowEndBelowTheTallestText)
{
    const QString longText = QStringLiteral("Adresa výrobny, která se nevejde na jeden řádek a zalomí se do několika.");
    ReportTemplate tpl = ReportTemplate::fromXml(pageXml(R"(
      <masterData name="Radek" height="20">
        <memo name="mPopisek" width="80" height="20" stretch="max" frame="all">Adresa</memo>
        <memo name="mHodnota" left="80" width="120" height="20" stretch="max" frame="all"/>
      </masterData>
      <reportSummary name="Konec" height="10"><memo name="mKonec" width="50" height="10">Konec</memo></reportSummary>)",
                                                         "paper=\"A4\""));
    tpl.findAs<ReportMemo>(QStringLiteral("mHodnota"))->setPlainText(longText);
    const PreparedReport r = prepare(tpl);
    const ReportTextMetrics fm(ReportFont().toQFont());
    const int lines = static_cast<int>(fm.lines(longText, 120 - 4, true).size());
    ASSERT_GE(lines, 3);
    const double grown = lines * fm.fontHeight() + (lines - 1) * 2 + 2;
    const PreparedPage &p = r.pages[0];
    // Only mHodnota has a long text; mPopisek would fit its 20 px. Equal heights show that the
    // tallest text is settled first and the other cell is then drawn down to it. The summary
    // starting at `grown` shows that the row took the same height.
    EXPECT_NEAR(findItem(p, "mHodnota")->rect.height(), grown, 0.01);
    EXPECT_NEAR(findItem(p, "mPopisek")->rect.height(), grown, 0.01);
    EXPECT_NEAR(findItem(p, "mKonec")->rect.top(), grown, 0.01);
}

// The distance between columns is width plus gap, 100 + 10 = 110, giving lefts of 0, 110 and 220.
// Seven labels need three rows of 40; the last row holds one label but still takes its full
// height, so the summary starts at 120 and not beside the label.
TEST_F(ReportEngineTest, LabelsFillColumnsAcrossThenDown)
{
    addPeople(7);
    const PreparedReport r = prepare(pageXml(R"(
      <masterData name="frxMasterData" dataSet="Lide" height="40" columns="3" columnWidth="100" columnGap="10">
        <memo name="mStitek" width="90" height="40">[Lide."Nazev"]</memo>
      </masterData>
      <reportSummary name="Konec" height="10"><memo name="mKonec" width="50" height="10">Konec</memo></reportSummary>)",
                                             "paper=\"A4\""));
    EXPECT_EQ(DescribePreparedPage(r.pages[0]), (QStringList{
                                                    R"(Text mStitek (0,0 90x40) "Osoba 1")",
                                                    R"(Text mStitek (110,0 90x40) "Osoba 2")",
                                                    R"(Text mStitek (220,0 90x40) "Osoba 3")",
                                                    R"(Text mStitek (0,40 90x40) "Osoba 4")",
                                                    R"(Text mStitek (110,40 90x40) "Osoba 5")",
                                                    R"(Text mStitek (220,40 90x40) "Osoba 6")",
                                                    R"(Text mStitek (0,80 90x40) "Osoba 7")",
                                                    R"(Text mKonec (0,120 50x10) "Konec")",
                                                }));
}

// A child band stays in its label's column, directly below it at 20, and does not take a label
// position. Without a columnGap the second column starts at 100, back at the top, so label and
// child are placed as one block of 35 px.
TEST_F(ReportEngineTest, ALabelCarriesItsChildBands)
{
    addPeople(2);
    const PreparedReport r = prepare(pageXml(R"(
      <masterData name="frxMasterData" dataSet="Lide" height="20" columns="2" columnWidth="100">
        <memo name="mJmeno" width="90" height="20">[Lide."Nazev"]</memo>
        <child name="Adresa" height="15"><memo name="mMesto" width="90" height="15">[Lide."Mesto"]</memo></child>
      </masterData>)"));
    EXPECT_EQ(DescribePreparedPage(r.pages[0]), (QStringList{
                                                    R"(Text mJmeno (0,0 90x20) "Osoba 1")",
                                                    R"(Text mMesto (0,20 90x15) "Brno")",
                                                    R"(Text mJmeno (100,0 90x20) "Osoba 2")",
                                                    R"(Text mMesto (100,20 90x15) "Brno")",
                                                }));
}

TEST_F(ReportEngineTest, SkippedLabelPositionsStayEmptyAcrossPages)
{
    addPeople(2);
    ReportTemplate tpl = ReportTemplate::fromXml(pageXml(R"(
      <masterData name="frxMasterData" dataSet="Lide" height="60" columns="3" columnWidth="30">
        <memo name="mStitek" width="30" height="60">[Lide."Nazev"]</memo>
      </masterData>)"));
    // Positions count across and then down from 0. Skipping 4 in three columns puts the first
    // label at row 4 / 3 = 1 and column 4 % 3 = 1, that is (30,60), and the next one at (60,60).
    const struct {
        int skip;
        QStringList firstPage;
        int pages;
    } cases[] = {
        {0, {R"(Text mStitek (0,0 30x60) "Osoba 1")", R"(Text mStitek (30,0 30x60) "Osoba 2")"}, 1},
        {4, {R"(Text mStitek (30,60 30x60) "Osoba 1")", R"(Text mStitek (60,60 30x60) "Osoba 2")"}, 1},
        // The page (50 mm) holds three rows of labels: the tenth position is on the next sheet.
        {9, {}, 2},
    };
    // One template serves every case, with just the number of skipped positions changed between
    // prints. The last case leaves it at 9, the value the copy is compared with after the loop.
    for (const auto &c : cases) {
        tpl.findAs<ReportBand>(QStringLiteral("frxMasterData"))->skipLabels = c.skip;
        PreparedReport r;
        PrepareReport(tpl, sources, variables, hooks, r);
        ASSERT_EQ(r.pageCount(), c.pages) << c.skip;
        // For nine skipped positions the expected list is empty: the blank first page must still
        // be there, since it stands for the sheet whose labels are already used.
        EXPECT_EQ(DescribePreparedPage(r.pages[0]), c.firstPage) << c.skip;
    }
    // A copy of the template keeps the positions to skip.
    const ReportTemplate copy(tpl);
    EXPECT_EQ(copy.findAs<ReportBand>(QStringLiteral("frxMasterData"))->skipLabels, 9);
}

TEST_F(ReportEngineTest, FieldsAreFoundByTheirAliasOrTheirName)
{
    addPeople(1);
    // Replaces the fixture's entry for Lide with one that gives two fields an alias. An alias does
    // not hide the field's own name: below, Mesto is found by its name and by its alias Město, and
    // "jméno osoby" shows that letter case does not matter.
    sources.add(QStringLiteral("Lide"), &people, {QStringLiteral("Nazev=Jméno osoby"), QStringLiteral("Mesto=Město")});
    const PreparedReport r = prepare(pageXml(R"(
      <masterData name="Data" dataSet="Lide" height="20">
        <memo name="m1" width="100" height="20">[Lide."jméno osoby"], [Lide."Mesto"]</memo>
        <memo name="m2" left="100" width="100" height="20" dataSet="Lide" dataField="Město"/>
      </masterData>)"));
    EXPECT_EQ(texts(r.pages[0]), (QStringList{"Osoba 1, Brno", "Brno"}));
    // A name that is neither a field nor an alias is an error, not an empty text, so a misspelt
    // field cannot print as a blank.
    EXPECT_THROW(prepare(pageXml(R"(<masterData name="Data" dataSet="Lide" height="20">
        <memo name="m1" width="100" height="20">[Lide."Příjmení"]</memo></masterData>)")),
                 EReportError);
}

// Covers both ways of hiding: visible="false" in the template and `visible` changed by the hook.
// An invisible band takes its child band and its objects with it, so neither text of the page
// header prints.
TEST_F(ReportEngineTest, InvisibleObjectsAndBandsDoNotPrint)
{
    addPeople(3);
    const QByteArray xml = pageXml(R"(
      <pageHeader name="Hlavicka" height="20" visible="false">
        <memo name="mH" width="100" height="20">Skrytá</memo>
        <child name="HlavickaDite" height="10"><memo name="mHD" width="100" height="10">Také skrytá</memo></child>
      </pageHeader>
      <masterData name="Data" dataSet="Lide" height="20">
        <memo name="mJmeno" width="100" height="20">[Lide."Nazev"]</memo>
        <memo name="mNikdy" left="100" width="100" height="20" visible="false">nikdy</memo>
        <memo name="frxSude" left="200" width="100" height="20">sudé</memo>
        <child name="Dite" height="10"><memo name="mDite" width="100" height="10">dítě</memo></child>
      </masterData>)",
                                   "paper=\"A4\"");
    QStringList seen;
    hooks.beforePrint = [&](ReportComponent &c, const ReportPrintState &state) {
        seen << c.name;
        // The hook finds the printed row through the print state and reads its value by row
        // number. The table's own cursor would not do, as the engine does not move it.
        const int id = people.RowValue(state.currentRow(QStringLiteral("Lide")), people.FieldByName("Id")).toInt();
        // Set to true or false on every row instead of only switched off, so the outcome for one
        // row does not rest on what an earlier row left behind.
        if (c.name == QLatin1StringView("frxSude"))
            c.visible = id % 2 == 0;
        if (c.name == QLatin1StringView("Dite"))
            c.visible = id == 1;
        // The text is replaced for row 2 only, yet row 3 prints "Osoba 3" again: the change lasts
        // for one print of the object. The brackets come out as typed because plain text is not
        // evaluated.
        if (c.name == QLatin1StringView("mJmeno") && id == 2)
            static_cast<ReportMemo &>(c).setPlainText(QStringLiteral("[jen tento řádek]"));
    };
    const ReportTemplate tpl = ReportTemplate::fromXml(xml);
    PreparedReport r;
    PrepareReport(tpl, sources, variables, hooks, r);
    EXPECT_EQ(texts(r.pages[0]), (QStringList{"Osoba 1", "dítě", "[jen tento řádek]", "sudé", "Osoba 3"}));
    // The hook sees bands and objects, and changes only the print, not the template.
    EXPECT_TRUE(seen.contains(QStringLiteral("Data")));
    // The hook is not called for objects of a band that is invisible in the template. A hook
    // therefore cannot be used to show one object of such a band.
    EXPECT_FALSE(seen.contains(QStringLiteral("mH")));
    EXPECT_EQ(tpl.findAs<ReportMemo>(QStringLiteral("mJmeno"))->text, QStringLiteral("[Lide.\"Nazev\"]"));
}

// A value may hold quotes and brackets that mean something in an expression. It has to reach the
// page unchanged, both alone in [Název] and joined to other text, which would fail if the value
// were pasted into the expression's source and parsed.
TEST_F(ReportEngineTest, VariablesAreValuesNotExpressionSource)
{
    const QString nbsp(QChar(0x00A0));
    variables.addCategory(QStringLiteral("Odběratel"));
    variables.set(QStringLiteral("Název"), Variant(QStringLiteral("Pekárna 'U Nováků' [Brno]")));
    // The raw number counts ten-thousandths: 12345000 / 10000 = 1234.5, printed as 1 234,50 with a
    // no-break space between the thousands, hence `nbsp` in the expected text.
    variables.set(QStringLiteral("Částka"), Variant(Currency::fromRaw(12345000)));
    // The template brings its own Název and Sazba. The program's value wins for Název, so "ze
    // šablony" does not print, while Sazba is set nowhere else and keeps the template's 21.
    const PreparedReport r = prepare(QByteArray(R"(<report name="Test">
      <variables><category name="Odběratel"><variable name="Název">ze šablony</variable>
        <variable name="Sazba" type="money">21</variable></category></variables>
      <page name="Page1"><reportTitle name="Titul" height="60">
        <memo name="m1" width="300" height="20">[Název]</memo>
        <memo name="m2" top="20" width="300" height="20">[&lt;Název&gt; + ' (' + FormatFloat('#,##0.00', &lt;Částka&gt;) + ')']</memo>
        <memo name="m3" top="40" width="300" height="20">[Sazba] %</memo>
      </reportTitle></page></report>)"));
    EXPECT_EQ(texts(r.pages[0]), (QStringList{"Pekárna 'U Nováků' [Brno]",
                                              "Pekárna 'U Nováků' [Brno] (1" + nbsp + "234,50)", "21 %"}));
}

// Each case fails at a different stage: finding a field, band or data set, parsing, or calculating
// a row. The message has to begin with the name of the object at fault, which for a broken filter
// or data set is the band itself.
TEST_F(ReportEngineTest, ErrorsNameTheObjectAndAddNoPages)
{
    addPeople(2);
    // 3 000 nested brackets, far above the 256 levels allowed. A parser that called itself for
    // each level without a limit could use up the stack, so the error must come from counting
    // levels.
    const std::string hluboko = std::string(3000, '(') + "1" + std::string(3000, ')');
    // `band` is a std::string because one case is joined together at run time. Two cases need Id 1
    // in the first row: 1 / (1 - 1) divides by zero, and -9223372036854775807 - 1 is the smallest
    // 64-bit integer, whose quotient by -1 is one more than the largest and does not fit.
    const struct {
        std::string band;
        const char *message;
    } cases[] = {
        {R"(<masterData name="Data" dataSet="Lide" height="20"><memo name="frxCena" width="100">[Lide."Neni"]</memo></masterData>)",
         R"(Chyba v objektu "frxCena": Datová sada "Lide" nemá pole "Neni")"},
        {R"(<masterData name="Data" dataSet="Lide" height="20"><memo name="frxCena" width="100">[1 / (Lide."Id" - 1)]</memo></masterData>)",
         R"(Chyba v objektu "frxCena": Dělení nulou)"},
        {R"(<masterData name="Data" dataSet="Lide" height="20"><memo name="frxCena" width="100">[SUM(Lide."Id", Nic)]</memo></masterData>)",
         R"(Chyba v objektu "frxCena": Neznámý datový pás "Nic")"},
        {R"(<masterData name="Data" dataSet="Lide" filter="Lide.&quot;Id&quot; &gt;" height="20"/>)",
         R"(Chyba v objektu "Data": Očekáván výraz)"},
        {R"(<masterData name="Data" dataSet="Nikde" height="20"/>)", R"(Chyba v objektu "Data": Neznámá datová sada "Nikde")"},
        // Refused when the template is compiled, before a row is printed.
        {R"(<masterData name="Data" dataSet="Lide" height="20"><memo name="frxHluboko" width="100">[)" + hluboko + "]</memo></masterData>",
         R"(Chyba v objektu "frxHluboko": Výraz je vnořen příliš hluboko (nejvýše 256 úrovní))"},
        {R"(<masterData name="Data" dataSet="Lide" height="20"><memo name="frxPodil" width="100">[(-9223372036854775807 - Lide."Id") div -1]</memo></masterData>)",
         R"(Chyba v objektu "frxPodil": Výsledek výpočtu -9223372036854775808 div -1 je mimo rozsah)"},
    };
    for (const auto &c : cases) {
        PreparedReport out;
        // One page is there before the print. A count of 1 afterwards shows both that the failed
        // print added nothing and that it did not remove what an earlier print had put there.
        out.pages.emplace_back();
        try {
            PrepareReport(ReportTemplate::fromXml(pageXml(c.band.c_str())), sources, variables, hooks, out);
            ADD_FAILURE() << "no error for " << c.band.substr(0, 200);
        } catch (const EReportError &e) {
            // Only the beginning is compared, so a message may go on with further detail after the
            // part that matters here.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
        EXPECT_EQ(out.pageCount(), 1);
    }
}

// `count` texts side by side at the top of the band.
void addTexts(ReportBand &band, int count)
{
    // Names are the band's name and an index, such as Data0 and Data1, so they differ within the
    // band. The band takes ownership of each memo, and `m` is empty after the move.
    for (int i = 0; i < count; ++i) {
        auto m = std::make_unique<ReportMemo>();
        m->name = band.name + QString::number(i);
        m->width = 10;
        m->height = 10;
        m->setPlainText(QStringLiteral("x"));
        band.add(std::move(m));
    }
}

// What a program or a hook sets is held to the limits a stored template is:
// the print stops with an error saying what was wrong, and adds no pages.
TEST_F(ReportEngineTest, LimitsStopARunawayPrint)
{
    // The last four cases pass the limits of a single band. Three nested bands of 1 000 rows walk
    // 1 000 × 1 000 × 1 000 rows, above the 10 million for a report. 2 000 texts in rows without
    // height stay on page 1 and pass 20 000 items in the eleventh row. With rows 20 high only nine
    // fit a page, 18 000 items, so there the memory limit stops the print instead.
    const struct {
        const char *name;
        const char *band;
        // Edits the template or sets the hook before the print. It stays empty where the XML alone
        // breaks the limit, and the loop then skips the call.
        std::function<void(ReportTemplate &, ReportHooks &)> change;
        const char *message;
    } cases[] = {
        {"rows set in code", R"(<masterData name="Data" height="20"/>)",
         [](ReportTemplate &tpl, ReportHooks &) { tpl.findAs<ReportBand>(QStringLiteral("Data"))->rowCount = 2000000000; },
         R"(Pás "Data" smí mít nejvýš 1 000 000 řádků (rowCount))"},
        {"height set by the hook", R"(<masterData name="Data" height="20"/>)",
         [](ReportTemplate &, ReportHooks &h) {
             // Infinity is neither negative nor NaN, so only the upper limit of 100 000 can refuse
             // it. The hook is asked for every component, hence the cast that picks out bands.
             h.beforePrint = [](ReportComponent &c, const ReportPrintState &) {
                 if (auto *b = dynamic_cast<ReportBand *>(&c))
                     b->height = std::numeric_limits<double>::infinity();
             };
         },
         R"(Chyba v objektu "Data": Výška pásu musí být nezáporné číslo menší než 100 000)"},
        {"a page per row", R"(<masterData name="Data" rowCount="200000" height="20" startNewPage="true"/>)", {},
         "Sestava by měla víc než 100 000 stránek"},
        {"a footer grown over the page",
         R"(<masterData name="Data" height="20"/><pageFooter name="Paticka" height="20"><memo name="mPata" width="100" height="20" stretch="grow"/></pageFooter>)",
         [](ReportTemplate &tpl, ReportHooks &) {
             // Forty lines make the footer 692.73 px high, while a whole empty page has 188.98.
             // Starting another page would never make room, so the print has to stop instead of
             // adding pages without end.
             tpl.findAs<ReportMemo>(QStringLiteral("mPata"))->setPlainText(QStringLiteral("řádek\n").repeated(40));
         },
         R"(Zápatí stránky "Paticka" by bylo vysoké 692,73, prázdná stránka mu dává nejvýš 188,98)"},
        {"an object moved off the paper by the hook", R"(<masterData name="Data" height="20"><memo name="M" width="10" height="20"/></masterData>)",
         [](ReportTemplate &, ReportHooks &h) {
             // 1e308 is a finite number and would pass a check for infinity or NaN alone; the
             // paper's width is what bounds it.
             h.beforePrint = [](ReportComponent &c, const ReportPrintState &) {
                 if (auto *o = dynamic_cast<ReportMemo *>(&c))
                     o->width = 1e308;
             };
         },
         R"(Objekt "M": width="1e+308" je mimo povolený rozsah 0 až 381,73 (nejvýš šířka papíru))"},
        {"a frame made taller than the page by the hook",
         R"(<masterData name="Data" height="20"><rect name="R" width="10" height="20"/></masterData>)",
         [](ReportTemplate &, ReportHooks &h) {
             // The height is a valid number in itself but more than an empty page gives. A frame
             // has no rows or lines at which it could be divided, so moving it to the next page
             // would not help.
             h.beforePrint = [](ReportComponent &c, const ReportPrintState &) {
                 if (auto *o = dynamic_cast<ReportShape *>(&c))
                     o->height = 1000;
             };
         },
         R"(Objekt "R" se nevejde na stránku: je vysoký 1 000, stránka mu dává 188,98)"},
        // Each band within its own limits, but not the report as a whole: the
        // rows walked and the items placed are counted across all bands.
        {"three nested bands of 1 000 empty rows",
         R"(<masterData name="A" rowCount="1000"><detailData name="B" rowCount="1000"><detailData name="C" rowCount="1000"/></detailData></masterData>)",
         {}, R"(Sestava by prošla víc než 10 000 000 řádků dat (všech datových pásů dohromady))"},
        {"2 000 texts in each of a million rows", R"(<masterData name="Data" rowCount="1000000"/>)",
         [](ReportTemplate &tpl, ReportHooks &) { addTexts(*tpl.findAs<ReportBand>(QStringLiteral("Data")), 2000); },
         "Stránka 1 sestavy by měla víc než 20 000 tištěných prvků"},
        {"a label of 2 000 texts in each of its million detail rows",
         R"(<masterData name="Data" columns="2" height="20"><detailData name="Det" rowCount="1000000"/></masterData>)",
         [](ReportTemplate &tpl, ReportHooks &) { addTexts(*tpl.findAs<ReportBand>(QStringLiteral("Det")), 2000); },
         "Stránka 1 sestavy by měla víc než 20 000 tištěných prvků"},
        {"2 000 texts in rows of a hundred pages", R"(<masterData name="Data" height="20" rowCount="1000000"/>)",
         [](ReportTemplate &tpl, ReportHooks &) { addTexts(*tpl.findAs<ReportBand>(QStringLiteral("Data")), 2000); },
         "Tištěné prvky sestavy by zabraly víc než 1 GB paměti"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh for every case because `change` edits the template, and an edit must not
        // carry over to the next one.
        ReportTemplate tpl = ReportTemplate::fromXml(pageXml(c.band));
        ReportHooks h;
        if (c.change)
            c.change(tpl, h);
        PreparedReport out;
        out.pages.emplace_back();
        try {
            PrepareReport(tpl, sources, variables, h, out);
            ADD_FAILURE() << "no error";
        } catch (const EReportError &e) {
            // Compared whole, unlike the errors above, because the figures in the text are the
            // limits under test and change with them.
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(out.pageCount(), 1);
    }
}

// A template's picture on each of 400 pages shares its pixels (3.5 MB kept
// at 300 dpi): counted once against the memory limit, not 400 times (1.4 GB).
TEST_F(ReportEngineTest, APictureOnEveryPageCountsOnce)
{
    ReportTemplate tpl = ReportTemplate::fromXml(pageXml(R"(<masterData name="Data" rowCount="400" height="320" startNewPage="true">
        <picture name="pLogo" width="300" height="300"/></masterData>)",
                                                         "paper=\"A4\""));
    // The picture holds far more pixels than it prints: 36 MB as it is. At 300 px on the page and
    // 96 px an inch it is 3.125 inches wide, and 3.125 × 300 = 937.5 rounds to the 938 pixels a
    // side expected below.
    QImage logo(3000, 3000, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    tpl.findAs<ReportPicture>(QStringLiteral("pLogo"))->image = logo;
    const PreparedReport r = prepare(tpl);
    ASSERT_EQ(r.pageCount(), 400);
    const QImage &kept = findItem(r.pages.back(), QStringLiteral("pLogo"))->style->image;
    EXPECT_EQ(kept.size(), QSize(938, 938));
    // Equal cache keys mean that the first and the last page refer to the same pixel data, not to
    // two equal copies.
    EXPECT_EQ(kept.cacheKey(), findItem(r.pages.front(), QStringLiteral("pLogo"))->style->image.cacheKey());
    // 938 × 938 × 4 bytes are about 3.52 million, and 4 << 20 is about 4.19 million. What remains,
    // some 1 700 bytes a page, has to cover everything else, so a second copy of the picture would
    // already break the check.
    EXPECT_LT(PreparedReportBytes(r), 4 << 20);
}

// Detail rows are chosen by comparing the detail's IdFak with the master's Id, in the order of the
// detail table, which is mixed here on purpose. [Line] starts from 1 under each invoice.
TEST_F(ReportEngineTest, DetailRowsFollowTheirMasterRow)
{
    MemTable invoices, items;
    invoices.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    invoices.GetFieldDefs().add(QStringLiteral("Cislo"), ftWideString, 10);
    invoices.Open();
    invoices.AppendRecord({Variant(1), Variant(QStringLiteral("F1"))});
    invoices.AppendRecord({Variant(2), Variant(QStringLiteral("F2"))});
    invoices.AppendRecord({Variant(3), Variant(QStringLiteral("F3"))});
    items.GetFieldDefs().add(QStringLiteral("IdFak"), ftInteger);
    items.GetFieldDefs().add(QStringLiteral("Text"), ftWideString, 20);
    items.Open();
    // The item for invoice 4 has no master row and must not print. Invoice 3 has no items, so not
    // even the detail header appears under F3.
    for (const auto &[fak, text] : std::initializer_list<std::pair<int, const char *>>{
             {2, "b1"}, {1, "a1"}, {2, "b2"}, {1, "a2"}, {4, "cizí"}})
        items.AppendRecord({Variant(fak), Variant(QString::fromUtf8(text))});
    sources.add(QStringLiteral("Fak"), &invoices);
    sources.add(QStringLiteral("Pol"), &items);
    const PreparedReport r = prepare(pageXml(R"(
      <masterData name="Faktury" dataSet="Fak" height="20">
        <memo name="mCislo" width="100" height="20">[Fak."Cislo"]</memo>
        <detailData name="Polozky" dataSet="Pol" masterFields="Id" detailFields="IdFak" height="20">
          <header name="PolHlavicka" height="20"><memo name="mPH" width="100" height="20">položky:</memo></header>
          <memo name="mText" left="20" width="100" height="20">[Line] [Pol."Text"]</memo>
        </detailData>
      </masterData>)",
                                             "paper=\"A4\""));
    EXPECT_EQ(texts(r.pages[0]),
              (QStringList{"F1", "položky:", "1 a1", "2 a2", "F2", "položky:", "1 b1", "2 b2", "F3"}));
}

TEST_F(ReportEngineTest, RowHookLetsATableFollowTheMastersCursor)
{
    // A table refilled whenever the master's cursor moves, as a list's
    // detail panel is: the engine leaves the cursor alone unless the hook moves it.
    addPeople(3);
    people.First();
    MemTable lines;
    lines.GetFieldDefs().add(QStringLiteral("Text"), ftWideString, 20);
    lines.Open();
    // Leaves as many lines as the number of the master's current record, each with that record's
    // name: on record 2 the table holds "Osoba 2/1" and "Osoba 2/2". The printed lines therefore
    // tell where the cursor stood when they were read.
    const auto refill = [&lines](DataSet &master) {
        lines.EmptyTable();
        const QString name = master.FieldByName(QStringLiteral("Nazev"))->AsString();
        for (int i = 1; i <= master.RecNo(); ++i) lines.AppendRecord({Variant(name + QStringLiteral("/%1").arg(i))});
    };
    // The first call fills the table for the record the cursor is already on. From the next line
    // on, moving the cursor refills it.
    refill(people);
    people.AfterScroll = refill;
    sources.add(QStringLiteral("Radky"), &lines);
    const QByteArray xml = pageXml(R"(
      <masterData name="Data" dataSet="Lide" height="20">
        <memo name="mJmeno" width="200" height="20">[Lide."Nazev"]</memo>
        <detailData name="Radky" dataSet="Radky" height="20">
          <memo name="mRadek" left="20" width="200" height="20">[Radky."Text"]</memo>
        </detailData>
      </masterData>)",
                                   "paper=\"A4\"");
    // Without a hook the cursor stays on the first record while the engine walks the rows, so the
    // table is not refilled and every person gets the line of person 1.
    EXPECT_EQ(texts(prepare(xml).pages[0]),
              (QStringList{"Osoba 1", "Osoba 1/1", "Osoba 2", "Osoba 1/1", "Osoba 3", "Osoba 1/1"}));
    EXPECT_EQ(people.RecNo(), 1);

    // Rows are counted from 0 here and records from 1, hence the + 1. The hook has to act before
    // the detail rows are read, because moving the cursor fires AfterScroll and refills `lines`.
    // The comparison of addresses keeps rows of another data set from moving a cursor.
    hooks.rowEntered = [&people = people](DataSet &ds, int row) {
        if (&ds == &people) ds.SetRecNo(row + 1);
    };
    EXPECT_EQ(texts(prepare(xml).pages[0]), (QStringList{"Osoba 1", "Osoba 1/1", "Osoba 2", "Osoba 2/1", "Osoba 2/2",
                                                         "Osoba 3", "Osoba 3/1", "Osoba 3/2", "Osoba 3/3"}));
}

// The Brno group is 4 × 20 = 80 px high and the Praha group 6 × 20 = 120. Together they need 200
// of the 188.98 px available, so the second group does not fit under the first but does fit an
// empty page.
TEST_F(ReportEngineTest, KeptTogetherGroupMovesToTheNextPageWhole)
{
    fillPeople(people, {{1, "A1", "Brno", 1},
                        {2, "A2", "Brno", 1},
                        {3, "B1", "Praha", 1},
                        {4, "B2", "Praha", 1},
                        {5, "B3", "Praha", 1},
                        {6, "B4", "Praha", 1}});
    // %1 is the single placeholder and receives "true" or "false", so the two prints differ in
    // keepTogether alone.
    const char bands[] = R"(
      <groupHeader name="Skupina" condition="Lide.&quot;Mesto&quot;" height="20" keepTogether="%1">
        <memo name="mMesto" width="200" height="20">[Lide."Mesto"]</memo>
        <masterData name="Data" dataSet="Lide" height="20"><memo name="mJmeno" width="200" height="20">[Lide."Nazev"]</memo></masterData>
        <groupFooter name="SkupinaKonec" height="20"><memo name="mKonec" width="200" height="20">konec</memo></groupFooter>
      </groupHeader>)";
    const PreparedReport together = prepare(pageXml(QString::fromUtf8(bands).arg("true").toUtf8()));
    ASSERT_EQ(together.pageCount(), 2);
    EXPECT_EQ(texts(together.pages[0]), (QStringList{"Brno", "A1", "A2", "konec"}));
    EXPECT_EQ(DescribePreparedItem(together.pages[1].items.front()), R"(Text mMesto (0,0 200x20) "Praha")");
    // Header, four rows and footer: the group moved whole. Moving the header by itself, or leaving
    // it behind, would give another count.
    EXPECT_EQ(texts(together.pages[1]).size(), 6);

    // The counter-check: without keepTogether the Praha group starts right below the first one, so
    // the page break above comes from the flag and not from the heights.
    const PreparedReport apart = prepare(pageXml(QString::fromUtf8(bands).arg("false").toUtf8()));
    EXPECT_EQ(texts(apart.pages[0]).mid(0, 6), (QStringList{"Brno", "A1", "A2", "konec", "Praha", "B1"}));
}

// The table is filled by the hook while the report prints, so its 20 rows are unknown to the
// template, which gives it a height of 20. It has to grow, break between rows, repeat its header,
// and push down the memo that stood under it.
TEST_F(ReportEngineTest, TableContinuesOnTheNextPageUnderItsHeader)
{
    hooks.beforePrint = [](ReportComponent &c, const ReportPrintState &) {
        auto *t = dynamic_cast<ReportTable *>(&c);
        if (!t)
            return;
        // Clearing first means that the hook builds the same 20 rows however often it is called
        // for this table; rows left from an earlier call would otherwise stay.
        t->clear();
        for (int r = 0; r < 20; ++r) {
            // A value is addressed by row number and column title. The columns stand in the order
            // in which their titles first come, so Jméno is column 0 and Částka is column 1, the
            // numbers the callbacks below go by.
            t->addValue(r, QStringLiteral("Jméno"), Variant(QStringLiteral("Osoba %1").arg(r)));
            t->addValue(r, QStringLiteral("Částka"), Variant(Currency(r * 10)));
        }
        t->onColumnWidth = [](ReportTable &, int column, double &width) { width = column == 0 ? 150 : 80; };
        t->onCell = [](ReportTable &, int, int column, ReportTableCellStyle &style) {
            if (column == 1)
                style.hAlign = ReportHAlign::Right;
        };
        // `lift` raises the header above the table's top without moving the rows. The table starts
        // at 10 in the band, so the header runs from 5 to 30, 25 px high, and the first row still
        // starts at 30.
        t->onColumnHeader = [](ReportTable &, int, ReportTableCellStyle &style, double &lift) {
            style.fill = Qt::lightGray;
            lift = 5;
        };
    };
    const PreparedReport r = prepare(pageXml(R"(
      <masterData name="Data" height="30">
        <memo name="mNad" width="100" height="10">Nad</memo>
        <table name="CrossData" top="10" width="230" height="20" rowHeight="20" headerHeight="20"/>
        <memo name="mPod" top="30" width="100" height="20">Pod</memo>
      </masterData>)"));
    // Page 1 holds rows 0 to 6, as 30 + 7 × 20 = 170 and an eighth row would end at 190. Under a
    // repeated header of 25 px page 2 takes eight rows, 7 to 14, ending at 185. Rows 15 to 19 are
    // left for page 3.
    ASSERT_EQ(r.pageCount(), 3);
    QStringList first = DescribePreparedPage(r.pages[0]).mid(0, 5);
    EXPECT_EQ(first, (QStringList{
                         R"(Text mNad (0,0 100x10) "Nad")",
                         R"(Text CrossData (0,5 150x25) "Jméno")",
                         R"(Text CrossData (150,5 80x25) "Částka")",
                         R"(Text CrossData (0,30 150x20) "Osoba 0")",
                         R"(Text CrossData (150,30 80x20) "0")",
                     }));
    // Row 6 is the last one on this page, with the amount 6 × 10 = 60. The memo below the table
    // must not print here, as it waits for the end of the table.
    EXPECT_EQ(texts(r.pages[0]).last(), QStringLiteral("60"));
    // Lifted up above the band on the first page, the repeated header stands
    // below the top of the next pages.
    EXPECT_EQ(DescribePreparedPage(r.pages[1]).mid(0, 4), (QStringList{
                                                              R"(Text CrossData (0,0 150x25) "Jméno")",
                                                              R"(Text CrossData (150,0 80x25) "Částka")",
                                                              R"(Text CrossData (0,25 150x20) "Osoba 7")",
                                                              R"(Text CrossData (150,25 80x20) "70")",
                                                          }));
    // Item 3 is the amount of row 7, after two header cells and the name. It keeps its value as
    // currency beside the printed text, and the alignment set by `onCell` holds on a continued
    // page too.
    const PreparedItem &amount = r.pages[1].items[3];
    EXPECT_EQ(amount.value.type(), varCurrency);
    EXPECT_EQ(amount.style->hAlign, ReportHAlign::Right);
    EXPECT_EQ(r.pages[1].items[0].style->fill, QColor(Qt::lightGray));
    // Five rows under the repeated header end at 25 + 5 × 20 = 125. The memo stood at 30, exactly
    // where the table ended in the template, so it now follows the last row directly, on the page
    // where the table ends.
    EXPECT_EQ(DescribePreparedItem(r.pages[2].items.back()), R"(Text mPod (0,125 100x20) "Pod")");
}

} // namespace
