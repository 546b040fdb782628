/*
 * Checks the XML form of a report template: a full one is read into pages, bands, objects and
 * variables and written back to an equal template, and a faulty one is refused with a Czech
 * message that says what is wrong. Each test goes in through ReportTemplate::fromXml, and a
 * refusal arrives as an EReportError whose message is compared with the expected text. The
 * refusals are tables of cases, an XML and its message each, run in loops that go on after a
 * failed case. The tests of reading and of copying both start from kFull, but each parses it anew,
 * so their order does not matter.
 */
#include "ReportError.h"
#include "ReportTestSupport.h"
#include "ReportUnits.h"

namespace {

// The checks below reach into this text by name and by position, so it cannot be rearranged
// freely: with frxStitky moved before GroupHeader1, for one, bands[0] would no longer be the
// group. The quotes in the group's condition are written as &quot; because a plain quote would end
// the attribute, while the memo's text between its tags holds them plain. The raw string keeps the
// backslash of the rich text as RTF needs it.
const char kFull[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Faktura">
  <variables>
    <category name="Fakturační údaje">
      <variable name="Číslo faktury">2024/001</variable>
      <variable name="Cena k úhradě" type="money">1234.5</variable>
      <variable name="Datum vystavení" type="date">2024-03-31</variable>
      <variable name="Plátce" type="boolean">true</variable>
    </category>
  </variables>
  <page name="Page1" paper="A4" orientation="landscape" marginLeft="15" titleBeforeHeader="false">
    <reportTitle name="Titul" height="40">
      <memo name="frxNadpis" left="10" top="5" width="300" height="30" fontName="DejaVu Sans" fontSize="14" bold="true"
            fontColor="#004080" frame="left bottom" frameWidth="2" frameStyle="dash" fill="#eeeeee" hAlign="center"
            vAlign="bottom" wordWrap="false" stretch="grow" shift="overlap">Faktura [Číslo faktury]</memo>
      <picture name="frxPictureRazitko" left="400" width="220" height="55" stretched="false" autoSize="true"/>
      <child name="ChildFirma" height="20" visible="false">
        <memo name="frxFirma" width="500" height="20" expressions="false">[nevyhodnocuje se]</memo>
      </child>
    </reportTitle>
    <pageHeader name="PageHeader1" height="20" printOnFirstPage="false"/>
    <groupHeader name="GroupHeader1" condition="Lide.&quot;Mesto&quot;" height="20" keepTogether="true" reprintOnNewPage="true">
      <masterData name="frxMasterData" dataSet="Lide" height="18" filter="Lide.Id &gt; 0">
        <header name="Header1" height="20" reprintOnNewPage="true"/>
        <memo name="mCastka" width="80" height="18" formatKind="numeric" format="#,##0.00" hideZeros="true">[Lide."Castka"]</memo>
        <line name="Line1" top="18" width="700" color="#808080" lineWidth="0.5"/>
        <rect name="Rect1" width="10" height="10" shape="ellipse" fill="red"/>
        <richText name="Rich1" top="20" width="100" height="20">{\rtf1 Ahoj}</richText>
        <table name="CrossData" top="40" width="700" height="40" showHeader="false" headerFill="#c0c0c0"/>
        <detailData name="DetailData1" dataSet="Pol" masterFields="Id" detailFields="IdFak" height="18"/>
        <footer name="Footer1" height="20"/>
      </masterData>
      <groupFooter name="GroupFooter1" height="20"/>
    </groupHeader>
    <masterData name="frxStitky" dataSet="Lide" height="18" columns="3" columnWidth="200" columnGap="5"/>
    <reportSummary name="Souhrn" height="20"/>
    <pageFooter name="PageFooter1" height="20" printOnLastPage="false"/>
  </page>
</report>)";

// Reads kFull and checks a sample of what each kind of element sets, then writes the template and
// reads it again. ASSERT stands where later lines would go through a null pointer or index an
// empty list, EXPECT where the test can go on.
TEST(ReportTemplateTest, ReadsEveryBandAndObjectAndWritesThemBack)
{
    const ReportTemplate tpl = ReportTemplate::fromXml(kFull);
    ASSERT_EQ(tpl.pages.size(), 1u);
    const ReportPage &page = *tpl.pages[0];
    EXPECT_EQ(page.orientation, ReportOrientation::Landscape);
    // The landscape page is as wide as A4 is high, 297 mm, so this fails if the orientation is
    // stored but the sides are not swapped.
    EXPECT_NEAR(page.pageWidth(), MmToReportUnits(297), 0.001);
    // Units are 96 to an inch, which is 96 / 25.4 = 3.7795 to a millimetre, so the 15 mm margin
    // puts the printable area at about 56.69. The tolerance covers the rounding of that factor.
    EXPECT_NEAR(page.printableRect().left(), 15 * 3.7795, 0.01);
    EXPECT_FALSE(page.titleBeforeHeader);
    EXPECT_FALSE(page.pageHeader->printOnFirstPage);
    EXPECT_FALSE(page.pageFooter->printOnLastPage);

    // Asked for in capitals although the template writes frxNadpis: names are found without regard
    // to case. The same rule makes "X" and "x" a duplicate in the damaged templates below.
    const auto *memo = tpl.findAs<ReportMemo>(QStringLiteral("FRXNADPIS"));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->font.family, QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(memo->font.bold);
    EXPECT_EQ(memo->font.color, QColor(0x00, 0x40, 0x80));
    EXPECT_TRUE(memo->frame.left && memo->frame.bottom && !memo->frame.top);
    EXPECT_EQ(memo->frame.pen.style, Qt::DashLine);
    EXPECT_EQ(memo->hAlign, ReportHAlign::Center);
    EXPECT_EQ(memo->stretch, ReportStretch::Grow);
    EXPECT_EQ(memo->shift, ReportShift::WhenOverlapped);
    EXPECT_EQ(memo->text, QStringLiteral("Faktura [Číslo faktury]"));
    EXPECT_FALSE(tpl.findAs<ReportMemo>(QStringLiteral("frxFirma"))->allowExpressions);

    // The title and the page header stand before the group in the XML, yet the group is first
    // here: bands does not begin with them, and the page header is reached through a pointer of
    // its own, as above.
    const ReportBand &group = *page.bands[0];
    ASSERT_EQ(group.type, ReportBandType::GroupHeader);
    // Nesting in the XML becomes nesting in details: the data band inside the group is the group's
    // first detail, and DetailData1 the data band's. Header1 comes before DetailData1 in the XML
    // but does not take its place in details, as a band's header and a group's footer hang on
    // their own pointers.
    const ReportBand &data = *group.details[0];
    EXPECT_EQ(data.name, QStringLiteral("frxMasterData"));
    EXPECT_EQ(tpl.findAs<ReportBand>(QStringLiteral("frxStitky"))->columns, 3);
    EXPECT_EQ(data.details[0]->masterFields, QStringLiteral("Id"));
    EXPECT_EQ(data.header->name, QStringLiteral("Header1"));
    EXPECT_EQ(group.groupFooter->name, QStringLiteral("GroupFooter1"));
    EXPECT_EQ(tpl.findAs<ReportRichText>(QStringLiteral("Rich1"))->rtf, QStringLiteral("{\\rtf1 Ahoj}"));
    // The raw value of a Currency counts ten-thousandths, so 1234.5 is 1234.5 × 10 000 = 12 345
    // 000. Comparing raw values keeps floating-point rounding out of the check.
    EXPECT_EQ(tpl.variables.value(QStringLiteral("Cena k úhradě")).toCurrency(), Currency::fromRaw(12345000));
    EXPECT_EQ(tpl.variables.categoryOf(QStringLiteral("Plátce")), QStringLiteral("Fakturační údaje"));

    // What is written reads back to the same template.
    const QByteArray written = tpl.toXml();
    // The two written texts are compared with each other, not with kFull, whose layout and order
    // of attributes the writer need not repeat.
    const ReportTemplate again = ReportTemplate::fromXml(written);
    EXPECT_EQ(again.toXml(), written);
    // Equal texts alone would not show an attribute the writer leaves out, since it would be
    // missing from both. So a format and the type of a variable are looked up in the template read
    // back; the date must still be a date and not its text.
    EXPECT_EQ(again.findAs<ReportMemo>(QStringLiteral("mCastka"))->displayFormat.format, QStringLiteral("#,##0.00"));
    EXPECT_EQ(again.variables.value(QStringLiteral("Datum vystavení")).type(), varDate);
}

// Covers unknown elements and attributes, values that cannot be read, faults of structure such as
// a group without data, and numbers so large or so odd that laying out or drawing could not cope
// with them.
TEST(ReportTemplateTest, DamagedTemplatesNameTheLineAndTheFault)
{
    // The ranges in the messages come from the paper, with a slack of 1 mm (3.78 units) at its
    // edges. A4 is 793.70 wide, so a width may be up to 793.70 + 3.78 = 797.48. Positions count
    // from the left margin of 37.80: an object may start from -37.80 - 3.78 = -41.57 to 793.70 -
    // 37.80 + 3.78 = 759.69. A line may run leftwards, so from left="10" its width may go down to
    // -41.57 - 10 = -51.57. A change of the default margins, the slack or the number format
    // changes these texts.
    const struct {
        const char *xml;
        // A part of the expected message, which may stand anywhere in it. The first two cases have
        // a line break before the fault, so "řádek 2" shows that lines are really counted.
        const char *message;
    } cases[] = {
        {"<report><page name=\"P\">\n<masterData name=\"D\" hight=\"20\"/></page></report>",
         "řádek 2: Neznámý atribut \"hight\" prvku <masterData>"},
        {"<report><page name=\"P\"><masterData name=\"D\">\n<memo name=\"M\" width=\"abc\"/></masterData></page></report>",
         "řádek 2: Neplatná hodnota \"abc\" atributu \"width\""},
        {"<report><page name=\"P\"><masterData name=\"D\"><memo name=\"M\" fill=\"nebeská\"/></masterData></page></report>",
         "Neplatná hodnota \"nebeská\" atributu \"fill\""},
        {"<report><page name=\"P\"><masterData name=\"D\"><textbox name=\"M\"/></masterData></page></report>",
         "Neznámý prvek <textbox>"},
        {"<report><page name=\"P\"><masterData name=\"X\"/><masterData name=\"x\"/></page></report>",
         "Název \"x\" je v šabloně vícekrát"},
        {"<report><page name=\"P\"><groupHeader name=\"G\" condition=\"1\"/></page></report>",
         "Skupina \"G\" neobsahuje datový pás"},
        {"<report><page name=\"P\"><pageFooter name=\"F\"/><pageFooter name=\"F2\"/></page></report>",
         "Stránka smí mít jen jeden prvek <pageFooter>"},
        {"<report><page name=\"P\" paper=\"B7\"/></report>", "Neznámý formát papíru \"B7\""},
        {"<report><page name=\"P\"><masterData name=\"D\"></page></report>", "řádek 1, sloupec 52:"},
        {"<sestava/>", "Kořenový prvek musí být <report>"},
        // A template cannot make every print of it run without end.
        {"<report><page name=\"P\"><reportTitle name=\"T\" height=\"1e300\"/></page></report>",
         "Výška pásu \"T\" musí být nezáporné číslo menší než 100 000"},
        {"<report><page name=\"P\"><reportTitle name=\"T\" height=\"inf\"/></page></report>",
         "Neplatná hodnota \"inf\" atributu \"height\""},
        {"<report><page name=\"P\"><masterData name=\"D\" height=\"20\"><memo name=\"M\" top=\"nan\"/></masterData></page></report>",
         "Neplatná hodnota \"nan\" atributu \"top\""},
        {"<report><page name=\"P\"><masterData name=\"D\" rowCount=\"2000000000\"/></page></report>",
         "Pás \"D\" smí mít nejvýš 1 000 000 řádků (rowCount)"},
        // Objects off the paper (A4: 794 units wide, a margin of 37.8 on the left) or beyond sane sizes.
        {"<report><page name=\"P\"><masterData name=\"D\" height=\"20\"><memo name=\"M\" width=\"1e308\"/></masterData></page></report>",
         "Objekt \"M\": width=\"1e+308\" je mimo povolený rozsah 0 až 797,48 (nejvýš šířka papíru)"},
        {"<report><page name=\"P\"><masterData name=\"D\" height=\"20\"><memo name=\"M\" top=\"-1e9\"/></masterData></page></report>",
         "Objekt \"M\": top=\"-1e+09\" je mimo povolený rozsah -3,78 až 100 000 (objekt nesmí začínat nad svým pásem)"},
        {"<report><page name=\"P\"><masterData name=\"D\" height=\"20\"><rect name=\"R\" left=\"800\" width=\"10\"/></masterData></page></report>",
         "Objekt \"R\": left=\"800\" je mimo povolený rozsah -41,57 až 759,69 (objekt musí začínat na papíře)"},
        {"<report><page name=\"P\"><masterData name=\"D\" height=\"20\"><line name=\"L\" left=\"10\" width=\"-100\"/></masterData></page></report>",
         "Objekt \"L\": width=\"-100\" je mimo povolený rozsah -51,57 až 797,48 (čára musí začínat na papíře)"},
        {"<report><page name=\"P\"><masterData name=\"D\" height=\"20\"><picture name=\"O\" height=\"1e6\"/></masterData></page></report>",
         "Objekt \"O\": height=\"1e+06\" je mimo povolený rozsah 0 až 100 000 (pás je vysoký nejvýš 100 000)"},
        {"<report><page name=\"P\"><masterData name=\"D\" height=\"20\"><memo name=\"M\" fontSize=\"5000\"/></masterData></page></report>",
         "Objekt \"M\": fontSize=\"5000\" je mimo povolený rozsah 1 až 400 (velikost písma v bodech)"},
        {"<report><page name=\"P\"><masterData name=\"D\" height=\"20\"><table name=\"T\" headerFontSize=\"0.01\"/></masterData></page></report>",
         "Objekt \"T\": headerFontSize=\"0.01\""},
        {"<report><page name=\"P\"><masterData name=\"D\" height=\"20\"><memo name=\"M\" paddingY=\"1e200\"/></masterData></page></report>",
         "Objekt \"M\": paddingY=\"1e+200\""},
        {"<report><page name=\"P\"><masterData name=\"D\" height=\"20\"><line name=\"L\" lineWidth=\"-1\"/></masterData></page></report>",
         "Objekt \"L\": lineWidth=\"-1\""},
        // Paper beyond a sane size would ask for pages no output can draw.
        {"<report><page name=\"P\" paperWidth=\"1e300\"/></report>", "Papír stránky \"P\" (1e+300 × 297 mm)"},
        {"<report><page name=\"P\" paperHeight=\"10000000\"/></report>", "Papír stránky \"P\" (210 × 10 000 000 mm)"},
        {"<report><page name=\"P\" marginLeft=\"-1e300\"/></report>", "Okraje stránky \"P\" nesmí být záporné"},
        {"<report><page name=\"P\" columns=\"2\" columnGap=\"-1e300\"/></report>",
         "Šířka a mezera sloupců stránky \"P\" nesmí být záporné"},
        {"<report><page name=\"P\"><masterData name=\"D\" columns=\"2\" columnGap=\"-1e300\"/></page></report>",
         "Šířka a mezera štítků pásu \"D\" nesmí být záporné"},
    };
    for (const auto &c : cases) {
        try {
            ReportTemplate::fromXml(c.xml);
            // Reached only when fromXml accepts the template. Without it such a case would pass
            // unnoticed, as the checks are in the catch; unlike an ASSERT it lets the remaining
            // cases run.
            ADD_FAILURE() << "no error for " << c.xml;
        } catch (const EReportError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

// A template that is no well-formed XML is refused in Czech, naming the
// line and column of the fault and what it is (the parser's own English
// texts never show), also where the fault cuts short what would otherwise
// be refused for itself.
TEST(ReportTemplateTest, XmlFaultsAreNamedInCzechWithTheirPlace)
{
    // The column is that of the character after the last one the parser read. In <report><page
    // name=P/></report> the first 19 characters end with the equals sign and P is the 20th, so the
    // fault is put at column 21. A mismatched end tag is read whole first: 21 characters of
    // <masterData name="D"> and 7 of </page> give column 29. A character that is not allowed is
    // named at its own place instead: after the 22 characters of the title's tag it is at column
    // 23.
    const struct {
        const char *xml;
        const char *message;
    } cases[] = {
        {"<report name=\"R\"><page name=\"P\"/></report x>",
         "řádek 1, sloupec 44: XML není správně utvořené: značka není uzavřena znakem >"},
        {"<report>\n<page name=\"P\"\n<masterData name=\"D\"/></page></report>",
         "řádek 3, sloupec 2: XML není správně utvořené: značka není uzavřena znakem >"},
        {"<report>\n<page name=\"P\">\n<masterData name=\"D\"></page></report>",
         "řádek 3, sloupec 29: XML není správně utvořené: koncová značka neodpovídá otevřenému prvku"},
        {"<report><page name=P/></report>", "řádek 1, sloupec 21: XML není správně utvořené: hodnota atributu není v uvozovkách"},
        {"<report><page name=\"P\" name=\"Q\"/></report>",
         "řádek 1, sloupec 34: XML není správně utvořené: atribut \"name\" je u prvku vícekrát"},
        {"<report><page name=\"P\">&nbsp;</page></report>", "řádek 1, sloupec 30: XML není správně utvořené: neznámá entita &nbsp;"},
        {"<report/><report/>", "řádek 1, sloupec 19: XML není správně utvořené: za koncem kořenového prvku následuje další obsah"},
        {"<report>\n<page name=\"P\">", "řádek 2, sloupec 16: neočekávaný konec souboru (některý prvek není uzavřen)"},
        {" \n", "řádek 1, sloupec 1: šablona je prázdná"},
        // Characters XML does not allow, named where they stand.
        {"<report>\n<page name=\"P\">\n<reportTitle name=\"T\">\x01</reportTitle></page></report>",
         "řádek 3, sloupec 23: neplatný znak U+0001"},
        {"<report>\n<page name=\"Příjmy\">\n<reportTitle name=\"T\">\xff</reportTitle></page></report>",
         "řádek 3, sloupec 23: neplatný znak (bajt 0xFF nepatří do kódování UTF-8)"},
        // A picture's data cut short by the fault: the fault is named, not the picture.
        {"<report><page name=\"P\"><masterData name=\"D\" height=\"20\"><picture name=\"O\" width=\"20\" height=\"20\">iVBOR</pict"
         "</masterData></page></report>",
         "řádek 1, sloupec 110: XML není správně utvořené: značka není uzavřena znakem >"},
    };
    for (const auto &c : cases) {
        try {
            ReportTemplate::fromXml(c.xml);
            ADD_FAILURE() << "no error for " << c.xml;
        } catch (const EReportError &e) {
            // The whole message is compared, with its opening words, and not a part of it as in
            // the other tables: English text from the parser added at either end would fail here.
            EXPECT_EQ(e.message(), QStringLiteral("Šablona sestavy, ") + QString::fromUtf8(c.message)) << c.xml;
        }
    }    // Comments and blanks after the report are no fault.
    EXPECT_NO_THROW(ReportTemplate::fromXml("<report name=\"R\"/>\n<!-- konec -->\n"));
}

// Geometry that would draw past the paper, over itself or nothing is refused
// at load, naming the object (and its band where the page decides) and the
// attribute. A4 portrait with 10 mm margins: 718 wide from 37.8, 1 046.9
// high; A5 landscape: 483.8 high.
TEST(ReportTemplateTest, GeometryOffThePaperIsRefused)
{
    // The widths start from the right limit of 759.69 and take off where the object stands in its
    // last repetition. At left="700" 59.69 remains. With two page columns of 350 and a gap of 10
    // the second starts at 360, so left="300" leaves 759.69 - 360 - 300 = 99.69. Three labels of
    // 230 + 10 put the last at 480 and leave 279.69. Heights start from 1 046.93 without slack:
    // the header of 20 and the footer of 30 leave the data band 996.93, while the picture inside
    // the footer loses only its own top of 10, leaving 1 036.93.
    const struct {
        const char *page; // the page's attributes
        const char *bands;
        // Part of the message again. The two font cases stop before the measured height of the
        // line, which depends on the font installed. On A5 landscape 400 points are 533 units,
        // over the 483.8 of the page by themselves; 350 points are 467 units, and it is the height
        // of the font's whole line that goes over.
        const char *message;
    } cases[] = {
        // Negative spacing draws lines above the paper or over each other, negative padding nothing.
        {"", R"(<masterData name="D" height="20"><memo name="M" width="100" height="20" lineSpacing="-5"/></masterData>)",
         R"(Objekt "M": lineSpacing="-5" je mimo povolený rozsah 0 až 1 122,52 (nezáporné, nejvýš velikost papíru))"},
        {"", R"(<masterData name="D" height="20"><memo name="M" width="100" height="20" paddingY="-3"/></masterData>)",
         R"(Objekt "M": paddingY="-3" je mimo povolený rozsah 0 až)"},
        {"", R"(<masterData name="D" height="20"><memo name="M" width="100" height="20" paddingX="-60"/></masterData>)",
         R"(Objekt "M": paddingX="-60" je mimo)"},
        {"", R"(<masterData name="D" height="20"><table name="T" width="100" height="20" lineSpacing="-1"/></masterData>)",
         R"(Objekt "T": lineSpacing="-1" je mimo)"},
        // What starts on the paper ends on it too.
        {"", R"(<masterData name="D" height="20"><memo name="M" left="700" width="100" height="20"/></masterData>)",
         R"(Objekt "M": width="100" je mimo povolený rozsah 0 až 59,69 (objekt musí ležet na papíře))"},
        {"", R"(<masterData name="D" height="20"><line name="L" left="700" width="300"/></masterData>)",
         R"(Objekt "L": width="300" je mimo povolený rozsah -741,57 až 59,69 (čára musí ležet na papíře))"},
        {R"(paper="A4" columns="2" columnWidth="350" columnGap="10")",
         R"(<masterData name="D" height="20"><memo name="M" left="300" width="100" height="20"/></masterData>)",
         R"(Objekt "M" v pásu "D": width="100" je mimo povolený rozsah 0 až 99,69 (objekt musí ležet na papíře i v posledním sloupci stránky))"},
        {"", R"(<masterData name="D" height="20" columns="3" columnWidth="230" columnGap="10"><memo name="M" width="300" height="20"/></masterData>)",
         R"(Objekt "M" v pásu "D": width="300" je mimo povolený rozsah 0 až 279,69 (objekt musí ležet na papíře i na posledním štítku řady))"},
        // What neither breaks between pages nor shrinks fits the room a page gives its band.
        {"", R"(<pageHeader name="H" height="20"/><masterData name="D" height="20"><rect name="R" width="100" height="1200"/></masterData><pageFooter name="F" height="30"/>)",
         R"(Objekt "R" v pásu "D": height="1200" je mimo povolený rozsah 0 až 996,93 (objekt se mezi stránky nedělí a vyšší by papír uřízl))"},
        {"", R"(<masterData name="D" height="20"/><pageFooter name="F" height="30"><picture name="O" top="10" width="100" height="1100"/></pageFooter>)",
         R"(Objekt "O" v pásu "F": height="1100" je mimo povolený rozsah 0 až 1 036,93 (pás záhlaví nebo zápatí se mezi stránky nedělí a vyšší objekt by papír uřízl))"},
        {"", R"(<masterData name="D" height="20" columns="2"><child name="C" height="20"><memo name="M" width="100" height="1100"/></child></masterData>)",
         R"(Objekt "M" v pásu "C": height="1100" je mimo povolený rozsah 0 až 1 046,93 (text pevné výšky na štítku se mezi stránky nedělí, vyšší by papír uřízl))"},
        // What is 0 wide prints nothing of itself.
        {"", R"(<masterData name="D" height="20"><rect name="R" height="20"/></masterData>)",
         R"(Objekt "R": width="0" musí být větší než 0 (objekt nulové šířky by se nevytiskl))"},
        {"", R"(<masterData name="D" height="20"><picture name="O" width="0" height="20"/></masterData>)",
         R"(Objekt "O": width="0" musí být větší než 0)"},
        {"", R"(<masterData name="D" height="20"><richText name="T" height="20"/></masterData>)",
         R"(Objekt "T": width="0" musí být větší než 0)"},
        // A line of the font fits the page.
        {R"(paper="A5" orientation="landscape")",
         R"(<masterData name="D" height="20"><memo name="M" width="600" height="20" fontSize="400"/></masterData>)",
         R"(Objekt "M" v pásu "D": fontSize="400" je příliš velké písmo: jeho řádek je vysoký)"},
        {R"(paper="A5" orientation="landscape")",
         R"(<masterData name="D" height="20"><table name="T" width="600" height="20" headerFontSize="350"/></masterData>)",
         R"(Objekt "T" v pásu "D": headerFontSize="350" je příliš velké písmo)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bands);
        // A case's own attributes replace the default and are not added to it, so a case that sets
        // columns has to name its paper as well.
        const QByteArray page = *c.page ? QByteArray(c.page) : QByteArray(R"(paper="A4")");
        // The page is a QByteArray, which makes the + join texts; two plain literals could not be
        // added.
        const QByteArray xml = R"(<report><page name="P" )" + page + ">" + c.bands + "</page></report>";
        try {
            ReportTemplate::fromXml(xml);
            ADD_FAILURE() << "no error";
        } catch (const EReportError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

// What takes its width from its contents, an upright line, and a table
// (whose columns have their own widths) may stand 0 wide.
TEST(ReportTemplateTest, ZeroWidthsThatPrint)
{
    // All four objects stand in one template, so a refusal of a single one fails the test, and the
    // message of the exception tells which. The page's columnWidth of 0 has to be accepted too:
    // only a negative one is an error, as the damaged templates show.
    EXPECT_NO_THROW(ReportTemplate::fromXml(R"(<report><page name="P" columns="2" columnWidth="0"><masterData name="D" height="20">
        <memo name="M" height="20" autoWidth="true"/><picture name="O" height="20" autoSize="true"/>
        <line name="L" height="20"/><table name="T" height="20"/>
        </masterData></page></report>)"));
}

// Pages are held through pointers and findAs gives a pointer into the template, so a copy that
// took over the pointers would let an edit of one show in the other.
TEST(ReportTemplateTest, CopiesAreDeep)
{
    const ReportTemplate tpl = ReportTemplate::fromXml(kFull);
    ReportTemplate copy = tpl;
    copy.findAs<ReportMemo>(QStringLiteral("frxNadpis"))->text = QStringLiteral("jiný");
    EXPECT_EQ(tpl.findAs<ReportMemo>(QStringLiteral("frxNadpis"))->text, QStringLiteral("Faktura [Číslo faktury]"));
    // The check above shows that the copy is separate, this one that it is complete: a member
    // forgotten in copying would be missing from its XML, provided it is one that is written. It
    // takes a fresh copy because the first has been edited.
    EXPECT_EQ(ReportTemplate(tpl).toXml(), tpl.toXml());
}

} // namespace
