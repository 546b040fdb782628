// Page columns, labels with their detail rows, tables wider than the page,
// expressions in rich text, and templates asking for what cannot print.

#include "ReportError.h"
#include "ReportTestSupport.h"
#include "RtfReader.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

// Checks where the report engine puts things on a page and which templates it refuses. Layout
// tests build a small XML template with pageXml, let prepare turn it into prepared pages, and
// compare item texts, order and rectangles with positions worked out by hand from the band
// heights. Sizes in the template's paper attributes are millimetres, while rectangles are in units
// of 1/96 inch, so a 100 by 50 page measures about 377.95 by 188.98. Data sources, variables and
// hooks are set on the fixture before prepare is called, since the bands and expressions draw on
// them during that call. The last test stops at loading the template and compares the error
// messages.
class ReportLayoutTest : public ReportTestBase {};

// Finds the item by name and a zero-based occurrence, then checks only its top left corner; width
// and height are not compared. The ASSERT returns from this helper alone, so after a missing item
// the calling test carries on with its next line.
void expectAt(const PreparedPage &page, const QString &name, int occurrence, double left, double top)
{
    const PreparedItem *item = findItem(page, name, occurrence);
    ASSERT_TRUE(item) << name.toStdString() << " #" << occurrence;
    // The hundredth of a unit allows for rounding in the millimetre conversion, and the described
    // item shows in the failure what was really placed there.
    EXPECT_NEAR(item->rect.left(), left, 0.01) << DescribePreparedItem(*item).toStdString();
    EXPECT_NEAR(item->rect.top(), top, 0.01) << DescribePreparedItem(*item).toStdString();
}

// Two columns: the title and page bands across the page, the column header
// and footer in each column, the rows down the first column and then the
// second, the next page starting again in the first.
TEST_F(ReportLayoutTest, RowsFlowDownOneColumnAfterAnother)
{
    addPeople(12);
    const PreparedReport r = prepare(pageXml(R"(
      <reportTitle name="Titul" height="20"><memo name="mTitul" width="370" height="20">Seznam</memo></reportTitle>
      <pageHeader name="Hlavicka" height="20"><memo name="mHlavicka" width="370" height="20">Hlavička</memo></pageHeader>
      <columnHeader name="SloupecHlavicka" height="15"><memo name="mSH" width="150" height="15">Jméno</memo></columnHeader>
      <masterData name="Data" dataSet="Lide" height="20"><memo name="mJmeno" width="150" height="20">[Lide."Nazev"]</memo></masterData>
      <reportSummary name="Souhrn" height="20"><memo name="mKonec" width="150" height="20">Konec</memo></reportSummary>
      <columnFooter name="SloupecPata" height="15"><memo name="mSP" width="150" height="15">pata</memo></columnFooter>
      <pageFooter name="Paticka" height="20"><memo name="mStrana" width="370" height="20">Strana [Page] z [TotalPages]</memo></pageFooter>)",
                                             "paperWidth=\"100\" paperHeight=\"50\" columns=\"2\" columnGap=\"10\""));
    // An ASSERT, because the code below indexes pages[1] and must not run with fewer pages.
    ASSERT_EQ(r.pageCount(), 2);
    // The gap comes off the page width before halving: (377.95 - 10) / 2 gives columns of about
    // 183.98, so the second one starts one width plus the gap further right, at about 193.98.
    const double second = (100 * 96 / 25.4 - 10) / 2 + 10;
    // Column footers stand directly above the page footer at a fixed height, 188.98 - 20 - 15 =
    // 153.98, not right under the last row.
    const double columnFooter = 50 * 96 / 25.4 - 20 - 15;
    const PreparedPage &p1 = r.pages[0];
    expectAt(p1, QStringLiteral("mTitul"), 0, 0, 0);
    expectAt(p1, QStringLiteral("mHlavicka"), 0, 0, 20);
    expectAt(p1, QStringLiteral("mSH"), 0, 0, 40);
    expectAt(p1, QStringLiteral("mSH"), 1, second, 40);
    expectAt(p1, QStringLiteral("mSP"), 0, 0, columnFooter);
    expectAt(p1, QStringLiteral("mSP"), 1, second, columnFooter);
    // Rows start at 55, below title, page header and column header, and must end by 153.98. That
    // leaves 98.98, room for four rows of 20, so each column takes four people. The list also
    // fixes the order: a column is finished with its footer before the next one begins, and the
    // page footer comes last.
    EXPECT_EQ(texts(p1), (QStringList{"Seznam", "Hlavička", "Jméno", "Osoba 1", "Osoba 2", "Osoba 3", "Osoba 4", "pata",
                                      "Jméno", "Osoba 5", "Osoba 6", "Osoba 7", "Osoba 8", "pata", "Strana 1 z 2"}));
    // Occurrence 4 is the fifth row, Osoba 5, level with the first row of the first column.
    expectAt(p1, QStringLiteral("mJmeno"), 4, second, 55);
    expectAt(p1, QStringLiteral("mStrana"), 0, 0, 50 * 96 / 25.4 - 20);
    const PreparedPage &p2 = r.pages[1];
    // Without the title, rows start at 35 and five bands of 20 fit above the column footer. Four
    // people and the summary fill them exactly, so the second column is never started and prints
    // neither header nor footer.
    EXPECT_EQ(texts(p2), (QStringList{"Hlavička", "Jméno", "Osoba 9", "Osoba 10", "Osoba 11", "Osoba 12", "Konec",
                                      "pata", "Strana 2 z 2"}));
    expectAt(p2, QStringLiteral("mJmeno"), 0, 0, 35);
    // The summary follows the four rows in the column: 35 + 4 * 20 = 115.
    expectAt(p2, QStringLiteral("mKonec"), 0, 0, 115);
}

// A label holds its band, the band's child and the detail rows of its row.
TEST_F(ReportLayoutTest, ALabelHoldsItsChildAndItsDetailRows)
{
    addPeople(2);
    MemTable items;
    items.GetFieldDefs().add(QStringLiteral("IdOsoby"), ftInteger);
    items.GetFieldDefs().add(QStringLiteral("Text"), ftWideString, 20);
    items.Open();
    // The rows of person 1 are deliberately split by one of person 2, so the details must be
    // picked by matching IdOsoby with Id and not by taking neighbouring rows.
    for (const auto &[id, text] : std::initializer_list<std::pair<int, const char *>>{{1, "a1"}, {2, "b1"}, {1, "a2"}})
        items.AppendRecord({Variant(id), Variant(QString::fromUtf8(text))});
    // The source is given the address of a local table, which has to stay open and alive until
    // prepare has read it.
    sources.add(QStringLiteral("Pol"), &items);
    const PreparedReport r = prepare(pageXml(R"(
      <masterData name="frxMasterData" dataSet="Lide" height="20" columns="2" columnWidth="100">
        <memo name="mJmeno" width="90" height="20">[Lide."Nazev"]</memo>
        <child name="Adresa" height="15"><memo name="mMesto" width="90" height="15">[Lide."Mesto"]</memo></child>
        <detailData name="Polozky" dataSet="Pol" masterFields="Id" detailFields="IdOsoby" height="12">
          <memo name="mPolozka" left="10" width="80" height="12">[Line]. [Pol."Text"]</memo>
        </detailData>
      </masterData>
      <reportSummary name="Konec" height="10"><memo name="mKonec" width="50" height="10">Konec</memo></reportSummary>)"));
    // The first label is 20 + 15 + 2 * 12 = 59 high, the second 47 with its single detail row. The
    // summary therefore starts at 59, under the tallest label of the row. The second label is
    // shifted by the column width of 100, which puts its detail at 100 + 10, and [Line] starts
    // again from 1 in it.
    EXPECT_EQ(DescribePreparedPage(r.pages[0]), (QStringList{
                                                    R"(Text mJmeno (0,0 90x20) "Osoba 1")",
                                                    R"(Text mMesto (0,20 90x15) "Brno")",
                                                    R"(Text mPolozka (10,35 80x12) "1. a1")",
                                                    R"(Text mPolozka (10,47 80x12) "2. a2")",
                                                    R"(Text mJmeno (100,0 90x20) "Osoba 2")",
                                                    R"(Text mMesto (100,20 90x15) "Brno")",
                                                    R"(Text mPolozka (110,35 80x12) "1. b1")",
                                                    R"(Text mKonec (0,59 50x10) "Konec")",
                                                }));
}

// Eight columns of 80 units on a page of 378: four columns fit, so the
// table prints in two groups, each on its own pages with all rows under a
// repeated header; with fitWidth the columns and fonts shrink to one page.
TEST_F(ReportLayoutTest, ATableWiderThanThePageContinuesOrShrinks)
{
    // The hook stays set for both prepare calls below and receives components of any kind, hence
    // the cast. Clearing first makes each fill start from an empty table, so cells cannot pile up
    // if it runs again.
    hooks.beforePrint = [](ReportComponent &c, const ReportPrintState &) {
        if (auto *t = dynamic_cast<ReportTable *>(&c)) {
            t->clear();
            for (int r = 0; r < 10; ++r)
                for (int col = 0; col < 8; ++col)
                    t->addValue(r, QStringLiteral("S%1").arg(col + 1), Variant(QStringLiteral("%1/%2").arg(r + 1).arg(col + 1)));
        }
    };
    // The %1 inside the table tag is a slot for extra attributes: the first report fills it with
    // nothing, the second with fitWidth.
    const char bands[] = R"(
      <pageFooter name="Paticka" height="20"><memo name="mStrana" width="300" height="20">Strana [Page] z [TotalPages]</memo></pageFooter>
      <masterData name="Data" height="20">
        <table name="Tab" width="300" height="20" rowHeight="20" headerHeight="20" %1/>
      </masterData>)";
    const double pageWidth = 100 * 96 / 25.4;

    const PreparedReport groups = prepare(pageXml(QString::fromUtf8(bands).arg(QString()).toUtf8()));
    // 11 rows of 20 on a page with room for 8: each group takes two pages.
    ASSERT_EQ(groups.pageCount(), 4);
    QStringList cells;
    for (int p = 0; p < 4; ++p) {
        const PreparedPage &page = groups.pages[static_cast<size_t>(p)];
        // Both pages of the first group come before the second group, so pages 0 and 1 carry S1 to
        // S4 and pages 2 and 3 carry S5 to S8.
        const int first = p < 2 ? 1 : 5;
        QStringList header;
        for (int c = first; c < first + 4; ++c)
            header << QStringLiteral("S%1").arg(c);
        EXPECT_EQ(texts(page).mid(0, 4), header) << "page " << p + 1;
        EXPECT_EQ(texts(page).last(), QStringLiteral("Strana %1 z 4").arg(p + 1));
        for (const PreparedItem &item : page.items) {
            EXPECT_LE(item.rect.right(), pageWidth + 0.01) << DescribePreparedItem(item).toStdString();
            // Only data cells such as "3/5" contain a slash, which keeps the repeated headers and
            // the footer out of the count.
            if (item.name == QLatin1StringView("Tab") && item.text.contains(QLatin1Char('/')))
                cells << item.text;
        }
    }
    // Both lists are sorted as text, so print order does not matter, yet a lost cell or one
    // printed twice still makes them differ.
    cells.sort();
    QStringList all;
    for (int r = 1; r <= 10; ++r)
        for (int c = 1; c <= 8; ++c)
            all << QStringLiteral("%1/%2").arg(r).arg(c);
    all.sort();
    EXPECT_EQ(cells, all) << "every cell once";

    const PreparedReport fitted = prepare(pageXml(QString::fromUtf8(bands).arg(QStringLiteral("fitWidth=\"true\"")).toUtf8()));
    ASSERT_GE(fitted.pageCount(), 1);
    // Header cells come first among the table's items, so zero-based occurrence 7 is the eighth
    // header, the rightmost column.
    const PreparedItem *last = findItem(fitted.pages[0], QStringLiteral("Tab"), 7);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text, QStringLiteral("S8"));
    EXPECT_NEAR(last->rect.right(), pageWidth, 0.01);
    // Eight columns of 80 need 640 units, so everything shrinks by 377.95 / 640, about 0.59, and a
    // font of 10 becomes about 5.9.
    EXPECT_NEAR(last->style->font.size, 10 * pageWidth / 640, 0.001);
}

// "[...]" in rich text: variables and fields take the format of their
// opening bracket; expressions="false" leaves brackets; a wrong name stops
// the print naming the object.
TEST_F(ReportLayoutTest, RichTextExpandsItsExpressions)
{
    addPeople(1);
    variables.set(QStringLiteral("Název firmy"), Variant(QStringLiteral("Elektrárna s.r.o.")));
    // The variable's name holds an RTF escape, \'e1 for "á" in code page 1250, so it can be looked
    // up only after the text is decoded. The bold group encloses just this one expression.
    const char rtf[] = R"({\rtf1\ansi\ansicpg1250 Dodavatel: {\b [N\'e1zev firmy]}, pro [Lide."Nazev"].\par})";
    // Both values go into one arg call, so a percent sign inside the content would not be taken
    // for a placeholder. CDATA lets the RTF stand in the XML unescaped.
    const auto richBand = [&](const char *attrs, const char *content) {
        return pageXml(QStringLiteral(R"(<masterData name="Data" dataSet="Lide" height="40">
            <richText name="rText" width="300" height="40" %1><![CDATA[%2]]></richText></masterData>)")
                           .arg(QString::fromUtf8(attrs), QString::fromUtf8(content))
                           .toUtf8());
    };
    const PreparedReport r = prepare(richBand("", rtf));
    const PreparedItem *item = findItem(r.pages[0], QStringLiteral("rText"));
    ASSERT_TRUE(item);
    QTextDocument document;
    ReadRtf(item->text, document);
    EXPECT_EQ(document.toPlainText().trimmed(), QStringLiteral("Dodavatel: Elektrárna s.r.o., pro Osoba 1."));
    QTextCursor cursor(&document);
    // A cursor reports the format of the character before it, so this position tests the "E" that
    // begins the inserted value, and the next one the "p" of "pro" after the bold group.
    cursor.setPosition(QStringLiteral("Dodavatel: E").size());
    EXPECT_TRUE(cursor.charFormat().font().bold());
    cursor.setPosition(QStringLiteral("Dodavatel: Elektrárna s.r.o., p").size());
    EXPECT_FALSE(cursor.charFormat().font().bold());

    const PreparedReport plain = prepare(richBand("expressions=\"false\"", rtf));
    EXPECT_EQ(RtfToPlainText(findItem(plain.pages[0], QStringLiteral("rText"))->text).trimmed(),
              QStringLiteral("Dodavatel: [Název firmy], pro [Lide.\"Nazev\"]."));
    try {
        prepare(richBand("", R"({\rtf1\ansi [Lide."Neni"]\par})"));
        ADD_FAILURE() << "no error";
    } catch (const EReportError &e) {
        // Only the start of the message is compared, the part that names the object; the wording
        // of the cause is left open.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Chyba v objektu \"rText\""))) << e.message().toStdString();
    }
}

// What the engine cannot print as asked is refused when the template loads,
// naming what is wrong.
TEST_F(ReportLayoutTest, TemplatesAskingForWhatCannotPrintAreRefused)
{
    // Each case gives the bands, extra page attributes and the expected message without its common
    // prefix. The width cases exceed 377.95 in different ways: two page columns of 300, four
    // labels of 100, and three labels whose two gaps of 200 alone make 400. In the last case 100 +
    // 88.98 just passes the exact height of 188.976.
    const struct {
        const char *bands;
        const char *page;
        const char *message;
    } cases[] = {
        {R"(<masterData name="M" dataSet="Lide" height="20"><detailData name="D" dataSet="Lide" columns="2" height="20"/></masterData>)",
         "", R"(Pás "D": štítky (columns) může tisknout jen hlavní datový pás mimo skupiny)"},
        {R"(<groupHeader name="G" condition="1" height="20"><masterData name="M" dataSet="Lide" columns="2" height="20"/></groupHeader>)",
         "", R"(Pás "M": štítky (columns) může tisknout jen hlavní datový pás mimo skupiny)"},
        {R"(<masterData name="M" dataSet="Lide" columns="3" height="20"/>)", R"(columns="2")",
         R"(Stránka "Page1" má sloupce a nemůže tisknout štítky pásu "M")"},
        {R"(<masterData name="M" dataSet="Lide" columns="3" height="20"><child name="C" height="20"><table name="T"/></child></masterData>)",
         "", R"(Tabulku v pásu "C" nelze tisknout na štítku)"},
        {R"(<masterData name="M" height="20"><table name="T1"/><table name="T2"/></masterData>)", "",
         R"(Pás "M" smí obsahovat jen jednu tabulku)"},
        {R"(<masterData name="M" height="20"/>)", R"(columns="2" columnWidth="300")",
         R"(Sloupce stránky "Page1" jsou širší než stránka)"},
        {R"(<masterData name="M" dataSet="Lide" columns="4" columnWidth="100" height="20"/>)", "",
         R"(Štítky pásu "M" jsou širší než stránka)"},
        {R"(<masterData name="M" dataSet="Lide" columns="3" columnGap="200" height="20"/>)", "",
         R"(Štítky pásu "M" jsou širší než stránka)"},
        // The page is 188.98 units high: page bands that leave no room, and
        // ones that leave none to the hundredth (any room holds rows: one
        // taller than it goes over pages in parts).
        {R"(<pageHeader name="H" height="100"/><masterData name="M" height="20"/><pageFooter name="F" height="100"/>)", "",
         R"(Záhlaví a zápatí stránky "Page1" (H, F) nenechávají místo pro řádek dat)"},
        {R"(<pageHeader name="H" height="100"/><masterData name="M" height="20"/><pageFooter name="F" height="88.98"/>)", "",
         R"(Záhlaví a zápatí stránky "Page1" (H, F) nenechávají místo pro řádek dat)"},
    };
    for (const auto &c : cases) {
        const QByteArray size = QByteArray("paperWidth=\"100\" paperHeight=\"50\" ") + c.page;
        // The try stands inside the loop, so a template that is wrongly accepted is reported with
        // its bands and the remaining cases still run.
        try {
            // Nothing is prepared here, so the error has to come from loading alone.
            ReportTemplate::fromXml(pageXml(c.bands, size.constData()));
            ADD_FAILURE() << "accepted: " << c.bands;
        } catch (const EReportError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Šablona sestavy: ") + QString::fromUtf8(c.message)) << c.bands;
        }
    }
}

} // namespace
