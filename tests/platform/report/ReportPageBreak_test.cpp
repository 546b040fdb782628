// Bands taller than what is left of a page: they continue on the next
// pages, texts break between their lines, pictures and fixed objects move
// whole, and every page keeps its headers, footers and numbers.

#include "ReportTestSupport.h"

#include "ReportError.h"
#include "ReportTextLayout.h"

#include <optional>

namespace {

class ReportPageBreakTest : public ReportTestBase {
protected:
    // `band` framed on a small page, its picture "pVysoky" showing `image`:
    // the prepared report, or nullopt after a failure naming the refusal.
    std::optional<PreparedReport> prepareFramedPicture(const QString &band, const QImage &image);
};

QString numberedLines(int count, const char *prefix = "Řádek")
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 %2").arg(QString::fromUtf8(prefix)).arg(i);
    return lines.join(QLatin1Char('\n'));
}

// The lines of every text item of that name, page after page.
QStringList linesOf(const PreparedReport &r, const QString &name)
{
    QStringList out;
    for (const PreparedPage &page : r.pages)
        for (const PreparedItem &item : page.items)
            if (item.name == name && !item.text.isEmpty())
                out += item.text.split(QLatin1Char('\n'));
    return out;
}

// Every page: the page header first, "Strana p z n" in the footer, and
// nothing of the body below the footer's top or above the paper.
void expectPagesFramed(const PreparedReport &r, double footerHeight)
{
    const int n = r.pageCount();
    for (int p = 0; p < n; ++p) {
        const PreparedPage &page = r.pages[static_cast<size_t>(p)];
        ASSERT_FALSE(page.items.empty()) << p;
        EXPECT_EQ(page.items.front().text, QStringLiteral("Hlavička")) << "page " << p + 1;
        EXPECT_TRUE(texts(page).contains(QStringLiteral("Strana %1 z %2").arg(p + 1).arg(n))) << "page " << p + 1;
        for (const PreparedItem &item : page.items) {
            if (item.name == QLatin1StringView("mStrana"))
                continue;
            const QRectF rect = item.rect.normalized();
            EXPECT_GE(rect.top(), -0.01) << DescribePreparedItem(item).toStdString();
            EXPECT_LE(rect.bottom(), page.height - footerHeight + 0.01)
                << "page " << p + 1 << ": " << DescribePreparedItem(item).toStdString();
        }
    }
}

const char kFrame[] = R"(
  <pageHeader name="Hlavicka" height="20"><memo name="mHlavicka" width="200" height="20">Hlavička</memo></pageHeader>
  %1
  <reportSummary name="Souhrn" height="20"><memo name="mKonec" width="200" height="20">Konec</memo></reportSummary>
  <pageFooter name="Paticka" height="20">
    <memo name="mStrana" width="200" height="20">Strana [Page] z [TotalPages]</memo>
  </pageFooter>)";

std::optional<PreparedReport> ReportPageBreakTest::prepareFramedPicture(const QString &band, const QImage &image)
{
    ReportTemplate tpl =
        ReportTemplate::fromXml(pageXml(QString::fromUtf8(kFrame).arg(band).toUtf8(), "paperWidth=\"100\" paperHeight=\"60\""));
    tpl.findAs<ReportPicture>(QStringLiteral("pVysoky"))->image = image;
    try {
        PreparedReport r = prepare(tpl);
        expectPagesFramed(r, 20);
        return r;
    } catch (const EReportError &e) {
        ADD_FAILURE() << e.message().toStdString();
        return std::nullopt;
    }
}

// A text of 40 lines, wherever it stands (a data band, its child, a detail
// band under a row, a group header around rows), runs on over the pages:
// every line once and in order, with the page's header, footer and numbers.
TEST_F(ReportPageBreakTest, LongTextContinuesOnTheNextPagesInEveryKindOfBand)
{
    fillPeople(people, {{1, "Alena", "Brno", 1}, {2, "Bohdan", "Brno", 2}});
    const char text[] = R"(<memo name="mText" width="300" height="20" stretch="grow"/>)";
    const struct {
        const char *name;
        QString bands;
        QStringList after; // printed after the text, in this order
    } cases[] = {
        {"data band", QStringLiteral(R"(<masterData name="Data" height="30" stretch="true">
                  <memo name="mPred" left="310" width="50" height="10">Před</memo>%1</masterData>)"),
         {}},
        {"child band", QStringLiteral(R"(<masterData name="Data" height="20"><memo name="mPred" width="200" height="20">Před</memo>
                  <child name="Dite" height="20" stretch="true">%1</child></masterData>)"),
         {}},
        {"detail band", QStringLiteral(R"(<masterData name="Data" dataSet="Lide" height="20">
                  <memo name="mPred" width="200" height="20">[Lide."Nazev"]</memo>
                  <detailData name="Detail" height="20" stretch="true" filter="Lide.&quot;Id&quot; = 1">%1</detailData></masterData>)"),
         {QStringLiteral("Bohdan")}},
        {"group header", QStringLiteral(R"(<groupHeader name="Skupina" condition="Lide.&quot;Mesto&quot;" height="20" stretch="true">%1
                  <masterData name="Data" dataSet="Lide" height="20"><memo name="mJmeno" width="200" height="20">[Lide."Nazev"]</memo></masterData>
                  </groupHeader>)"),
         {QStringLiteral("Alena"), QStringLiteral("Bohdan")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReportTemplate tpl = ReportTemplate::fromXml(
            pageXml(QString::fromUtf8(kFrame).arg(c.bands.arg(QString::fromUtf8(text))).toUtf8(),
                    "paperWidth=\"100\" paperHeight=\"60\""));
        tpl.findAs<ReportMemo>(QStringLiteral("mText"))->setPlainText(numberedLines(40));
        const PreparedReport r = prepare(tpl);
        ASSERT_GE(r.pageCount(), 4);
        EXPECT_EQ(linesOf(r, QStringLiteral("mText")), numberedLines(40).split(QLatin1Char('\n')));
        expectPagesFramed(r, 20);
        // What follows the text comes after its last line.
        QStringList rest;
        for (const PreparedPage &page : r.pages)
            for (const PreparedItem &item : page.items)
                if (item.name != QLatin1StringView("mHlavicka") && item.name != QLatin1StringView("mStrana"))
                    rest << item.text;
        while (!rest.isEmpty() && !rest.front().endsWith(QStringLiteral("Řádek 40")))
            rest.removeFirst();
        EXPECT_EQ(rest.mid(1), QStringList(c.after) << QStringLiteral("Konec"));
        // The text starts on the first page, right where its band stands.
        EXPECT_TRUE(texts(r.pages[0]).join(QLatin1Char('\n')).contains(QStringLiteral("Řádek 1\n")));
    }
}

// In a band that breaks: a vertical line and a frame reaching down the band
// are cut at each page's end, a picture and a text of fixed height below the
// text move whole to the page where they fit.
TEST_F(ReportPageBreakTest, FramesAreCutAndPicturesMoveWhole)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ReportTemplate tpl = ReportTemplate::fromXml(pageXml(QString::fromUtf8(kFrame)
                                                             .arg(QStringLiteral(R"(
      <masterData name="Data" height="100" stretch="true">
        <memo name="mText" width="300" height="20" stretch="grow"/>
        <line name="lSvisla" left="310" width="0" height="100" stretch="max"/>
        <rect name="rRamec" left="320" width="20" height="100" stretch="max"/>
        <picture name="pObrazek" top="20" width="40" height="30"/>
        <memo name="mPevny" top="50" width="200" height="50">pevný</memo>
      </masterData>)"))
                                                             .toUtf8(),
                                                         "paperWidth=\"100\" paperHeight=\"60\""));
    tpl.findAs<ReportMemo>(QStringLiteral("mText"))->setPlainText(numberedLines(20));
    tpl.findAs<ReportPicture>(QStringLiteral("pObrazek"))->image = image;
    const PreparedReport r = prepare(tpl);
    ASSERT_GE(r.pageCount(), 3);
    expectPagesFramed(r, 20);
    EXPECT_EQ(linesOf(r, QStringLiteral("mText")), numberedLines(20).split(QLatin1Char('\n')));
    int pictures = 0, fixed = 0;
    for (size_t p = 0; p < r.pages.size(); ++p) {
        const PreparedPage &page = r.pages[p];
        const PreparedItem *line = findItem(page, QStringLiteral("lSvisla"));
        const PreparedItem *frame = findItem(page, QStringLiteral("rRamec"));
        ASSERT_TRUE(line && frame) << "page " << p + 1;
        EXPECT_NEAR(line->rect.top(), 20, 0.01) << "page " << p + 1 << " starts below the header";
        EXPECT_NEAR(line->rect.normalized().top(), frame->rect.top(), 0.01);
        EXPECT_NEAR(line->rect.normalized().bottom(), frame->rect.bottom(), 0.01);
        const PreparedItem *picture = findItem(page, QStringLiteral("pObrazek"));
        if (picture) {
            ++pictures;
            EXPECT_NEAR(picture->rect.height(), 30, 0.01);
            EXPECT_EQ(picture->style->image.pixelColor(0, 0), QColor(Qt::red));
        }
        if (const PreparedItem *m = findItem(page, QStringLiteral("mPevny"))) {
            ++fixed;
            EXPECT_NEAR(m->rect.height(), 50, 0.01);
            // Right below the picture, or at the top of the next page.
            EXPECT_NEAR(m->rect.top(), picture ? picture->rect.bottom() : 20, 0.01);
        }
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(fixed, 1);
}

// A band that does not fit what is left of a page but fits a page moves to
// the next page whole, unless it may split where it stands.
TEST_F(ReportPageBreakTest, ABandThatFitsAPageMovesWholeUnlessItMaySplit)
{
    const char bands[] = R"(
      <reportTitle name="Titul" height="100"><memo name="mTitul" width="200" height="20">Titul</memo></reportTitle>
      <masterData name="Data" height="20" stretch="true" allowSplit="%1">
        <memo name="mText" width="300" height="20" stretch="grow"/>
      </masterData>)";
    for (const bool split : {false, true}) {
        ReportTemplate tpl = ReportTemplate::fromXml(
            pageXml(QString::fromUtf8(bands).arg(split ? "true" : "false").toUtf8(), "paperWidth=\"100\" paperHeight=\"60\""));
        tpl.findAs<ReportMemo>(QStringLiteral("mText"))->setPlainText(numberedLines(8));
        const PreparedReport r = prepare(tpl);
            ASSERT_EQ(r.pageCount(), 2) << split;
        EXPECT_EQ(linesOf(r, QStringLiteral("mText")), numberedLines(8).split(QLatin1Char('\n'))) << split;
        EXPECT_EQ(findItem(r.pages[0], QStringLiteral("mText")) != nullptr, split) << split;
        if (!split) {
            EXPECT_NEAR(findItem(r.pages[1], QStringLiteral("mText"))->rect.top(), 0, 0.01);
        }
    }
}

// Detail rows under a row that stands at the end of a page: none, one and
// many. Every detail row prints once, in order, under its master; a page on
// which the rows continue starts with their header again.
TEST_F(ReportPageBreakTest, DetailRowsAtThePageEnd)
{
    MemTable orders, items;
    orders.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    orders.GetFieldDefs().add(QStringLiteral("Cislo"), ftWideString, 10);
    orders.Open();
    items.GetFieldDefs().add(QStringLiteral("IdObj"), ftInteger);
    items.GetFieldDefs().add(QStringLiteral("Text"), ftWideString, 20);
    items.Open();
    sources.add(QStringLiteral("Obj"), &orders);
    sources.add(QStringLiteral("Pol"), &items);
    const ReportTemplate tpl = ReportTemplate::fromXml(pageXml(QString::fromUtf8(kFrame)
                                                                   .arg(QStringLiteral(R"(
      <masterData name="Objednavky" dataSet="Obj" height="20">
        <memo name="mCislo" width="200" height="20">[Obj."Cislo"]</memo>
        <detailData name="Polozky" dataSet="Pol" masterFields="Id" detailFields="IdObj" height="20">
          <header name="PolHlavicka" height="20" reprintOnNewPage="true"><memo name="mPH" width="200" height="20">položky [Obj."Cislo"]:</memo></header>
          <memo name="mText" left="20" width="200" height="20">[Pol."Text"]</memo>
        </detailData>
      </masterData>)"))
                                                                   .toUtf8(),
                                                               "paperWidth=\"100\" paperHeight=\"60\""));
    // Header and footer leave room for nine rows of 20: the first order, its
    // header and six rows, and the second order as the page's last row.
    for (const int count : {0, 1, 12}) {
        SCOPED_TRACE(count);
        orders.EmptyTable();
        items.EmptyTable();
        for (int i = 1; i <= 6; ++i)
            items.AppendRecord({Variant(1), Variant(QStringLiteral("a%1").arg(i))});
        for (int i = 1; i <= count; ++i)
            items.AppendRecord({Variant(2), Variant(QStringLiteral("b%1").arg(i))});
        for (int i = 1; i <= 3; ++i)
            orders.AppendRecord({Variant(i), Variant(QStringLiteral("O%1").arg(i))});
        const PreparedReport r = prepare(tpl);
        expectPagesFramed(r, 20);
        EXPECT_EQ(texts(r.pages[0]).at(9), QStringLiteral("O2"));

        QStringList body, expected{QStringLiteral("O1"), QStringLiteral("položky O1:")};
        for (int i = 1; i <= 6; ++i)
            expected << QStringLiteral("a%1").arg(i);
        expected << QStringLiteral("O2");
        if (count > 0)
            expected << QStringLiteral("položky O2:");
        for (int i = 1; i <= count; ++i)
            expected << QStringLiteral("b%1").arg(i);
        expected << QStringLiteral("O3") << QStringLiteral("Konec");
        for (size_t p = 0; p < r.pages.size(); ++p) {
            QStringList page = texts(r.pages[p]);
            page = page.mid(1, page.size() - 2); // without the page header and footer
            ASSERT_FALSE(page.isEmpty()) << p;
            EXPECT_FALSE(page.front().startsWith(QLatin1Char('b'))) << "page " << p + 1 << " starts without the header";
            if (p > 0 && !body.isEmpty() && body.back().startsWith(QLatin1Char('b')) && page.front().startsWith(QStringLiteral("položky")))
                page.removeFirst(); // the repeated header
            body += page;
        }
        EXPECT_EQ(body, expected);
    }
}

} // namespace

namespace {

// A text that grows in a band that does not stretch carries the band with
// it: the band splits over the pages, every line prints once and what
// follows stands below the text's last line. A text that does not grow
// leaves the band its design height.
TEST_F(ReportPageBreakTest, AGrowingTextCarriesABandThatDoesNotStretch)
{
    for (const int count : {1, 100}) {
        SCOPED_TRACE(count);
        ReportTemplate tpl = ReportTemplate::fromXml(pageXml(QString::fromUtf8(kFrame)
                                                                 .arg(QStringLiteral(R"(
          <masterData name="Data" height="20"><memo name="mText" width="300" height="20" stretch="grow"/></masterData>
          <masterData name="Dalsi" height="20"><memo name="mDalsi" width="300" height="20">Další pás</memo></masterData>)"))
                                                                 .toUtf8(),
                                                             "paperWidth=\"100\" paperHeight=\"60\""));
        tpl.findAs<ReportMemo>(QStringLiteral("mText"))->setPlainText(numberedLines(count));
        const PreparedReport r = prepare(tpl);
        EXPECT_EQ(linesOf(r, QStringLiteral("mText")), numberedLines(count).split(QLatin1Char('\n')));
        expectPagesFramed(r, 20);
        const PreparedPage &last = r.pages.back();
        const PreparedItem *next = findItem(last, QStringLiteral("mDalsi"));
        ASSERT_TRUE(next);
        double textBottom = 0;
        for (const PreparedItem &item : last.items)
            if (item.name == QLatin1StringView("mText"))
                textBottom = std::max(textBottom, item.rect.bottom());
        if (count == 1) {
            EXPECT_EQ(r.pageCount(), 1);
            EXPECT_NEAR(next->rect.top(), 40, 0.01) << "the band keeps its design height";
        } else {
            EXPECT_GE(r.pageCount(), 10);
            EXPECT_GE(next->rect.top(), textBottom - 0.01) << "nothing prints over the text";
        }
    }
}

// A page footer that grows keeps the room it prints in: the rows stop above
// it on every page, and every row prints once.
TEST_F(ReportPageBreakTest, AGrowingPageFooterKeepsItsRoom)
{
    addPeople(80);
    ReportTemplate tpl = ReportTemplate::fromXml(pageXml(R"(
      <masterData name="Data" dataSet="Lide" height="20"><memo name="mJmeno" width="200" height="20">[Lide."Nazev"]</memo></masterData>
      <pageFooter name="Paticka" height="20"><memo name="mPoznamka" width="300" height="20" stretch="grow"/></pageFooter>)",
                                                         "paper=\"A4\""));
    tpl.findAs<ReportMemo>(QStringLiteral("mPoznamka"))->setPlainText(numberedLines(6, "Poznámka"));
    const PreparedReport r = prepare(tpl);
    ASSERT_GE(r.pageCount(), 2);
    QStringList rows;
    for (const PreparedPage &page : r.pages) {
        const PreparedItem *footer = findItem(page, QStringLiteral("mPoznamka"));
        ASSERT_TRUE(footer);
        EXPECT_EQ(footer->text, numberedLines(6, "Poznámka"));
        EXPECT_NEAR(footer->rect.bottom(), page.height, 0.01);
        for (const PreparedItem &item : page.items)
            if (item.name == QLatin1StringView("mJmeno")) {
                rows << item.text;
                EXPECT_LE(item.rect.bottom(), footer->rect.top() + 0.01) << DescribePreparedItem(item).toStdString();
            }
    }
    QStringList expected;
    for (int i = 1; i <= 80; ++i)
        expected << QStringLiteral("Osoba %1").arg(i);
    EXPECT_EQ(rows, expected);
}

// An object of fixed height that stands below its band's height is taken
// in by the band wherever the band prints (a row, its child band, the page
// footer): what prints next never stands over it, and every row prints once.
TEST_F(ReportPageBreakTest, ABandHoldsItsObjectsThatReachBelowIt)
{
    addPeople(24);
    const char *const row = R"(<memo name="mJmeno" width="200" height="20">[Lide."Nazev"]</memo>)";
    const char *const footer = R"(<memo name="mStrana" width="200" height="20">Strana [Page]</memo>)";
    const struct {
        const char *name;
        QString data;       // the data band's content besides the name
        QString footerMore; // more in the page footer of 20 units
    } cases[] = {
        {"a text taller than its row", R"(<memo name="mPoznamka" left="200" width="100" height="45">Poznámka</memo>)", ""},
        {"a frame below the row in its child band",
         R"(<child name="Pod" height="5"><rect name="mRamec" width="300" height="25"/></child>)", ""},
        {"a line under the row", R"(<line name="mCara" top="32" width="300"/>)", ""},
        {"a footer text below the footer's height", "", R"(<memo name="mPata" top="20" width="200" height="30">Pata</memo>)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString bands = QStringLiteral(R"(<masterData name="Data" dataSet="Lide" height="20">%1%2</masterData>
            <pageFooter name="Paticka" height="20">%3%4</pageFooter>)")
                                  .arg(QString::fromUtf8(row), c.data, QString::fromUtf8(footer), c.footerMore);
        const PreparedReport r = prepare(pageXml(bands.toUtf8(), "paperWidth=\"100\" paperHeight=\"60\""));
        QStringList names;
        for (const PreparedPage &page : r.pages) {
            double footerTop = page.height;
            for (const PreparedItem &item : page.items)
                if (item.name == QLatin1StringView("mStrana") || item.name == QLatin1StringView("mPata"))
                    footerTop = std::min(footerTop, item.rect.top());
            EXPECT_NEAR(page.height - footerTop, c.footerMore.isEmpty() ? 20 : 50, 0.01) << "the footer at the bottom";
            // Each row (a name and what follows it) below everything of the row before.
            double above = 0;
            for (const PreparedItem &item : page.items) {
                if (item.name == QLatin1StringView("mStrana") || item.name == QLatin1StringView("mPata"))
                    continue;
                const QRectF rect = item.rect.normalized();
                if (item.name == QLatin1StringView("mJmeno")) {
                    names << item.text;
                    EXPECT_GE(rect.top(), above - 0.01) << DescribePreparedItem(item).toStdString();
                }
                above = std::max(above, rect.bottom());
            }
            EXPECT_LE(above, footerTop + 0.01);
        }
        QStringList expected;
        for (int i = 1; i <= 24; ++i)
            expected << QStringLiteral("Osoba %1").arg(i);
        EXPECT_EQ(names, expected);
    }
}

// A picture taller than a page is scaled down to the room a page has below
// its header and above its footer, keeping its proportions, whether it is
// drawn stretched or at its own size; no empty page follows it.
TEST_F(ReportPageBreakTest, APictureTallerThanAPageShrinksToFitIt)
{
    QImage image(20, 400, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (const char *stretched : {"true", "false"}) {
        SCOPED_TRACE(stretched);
        ReportTemplate tpl = ReportTemplate::fromXml(pageXml(QString::fromUtf8(kFrame)
                                                                 .arg(QStringLiteral(R"(
          <masterData name="Data" height="430">
            <memo name="mNad" width="200" height="30">Nad obrázkem</memo>
            <picture name="pVysoky" top="30" width="20" height="400" stretched="%1"/>
          </masterData>)")
                                                                          .arg(QString::fromLatin1(stretched)))
                                                                 .toUtf8(),
                                                             "paperWidth=\"100\" paperHeight=\"60\""));
        tpl.findAs<ReportPicture>(QStringLiteral("pVysoky"))->image = image;
        const PreparedReport r = prepare(tpl);
        expectPagesFramed(r, 20);
        ASSERT_EQ(r.pageCount(), 3);
        EXPECT_EQ(texts(r.pages[0]).mid(1, 1), QStringList{QStringLiteral("Nad obrázkem")});
        const PreparedItem *picture = findItem(r.pages[1], QStringLiteral("pVysoky"));
        ASSERT_TRUE(picture);
        const double room = r.pages[1].height - 40;
        EXPECT_NEAR(picture->rect.top(), 20, 0.01);
        EXPECT_NEAR(picture->rect.height(), room, 0.01);
        EXPECT_NEAR(picture->rect.width(), 20 * room / 400, 0.01);
        EXPECT_TRUE(picture->style->stretched && picture->style->keepAspect);
        EXPECT_EQ(texts(r.pages[2]).mid(1, 1), QStringList{QStringLiteral("Konec")});
    }
}

// A band a little taller than the room a page of A5 with margins of 5 mm
// leaves between its header and footer (715.9), or taller than the page
// (755.9), holding a caption and below it a picture down to its end or
// above blank space: the template loads, and the band prints over pages as
// the flow cuts it, the picture whole (scaled where the room needs it,
// keeping its proportions), framed by the headers and footers, on whatever
// side of the room's height the band stands. A page whose bands leave no
// room at all is refused when it loads.
TEST_F(ReportPageBreakTest, ABandTallerThanTheRoomPrintsAsOneTallerThanThePage)
{
    QImage image(100, 700, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const char *a5 = R"(paperWidth="138" paperHeight="200")";
    for (const int band : {714, 716, 736, 755, 760})
        for (const int blank : {0, 40}) {
            const int picture = band - 22 - blank;
            SCOPED_TRACE("a band " + std::to_string(band) + " high, its picture " + std::to_string(picture));
            ReportTemplate tpl = ReportTemplate::fromXml(pageXml(QString::fromUtf8(kFrame)
                                                                     .arg(QStringLiteral(R"(
              <masterData name="Data" height="%1">
                <memo name="mNad" width="200" height="16">Nad obrázkem</memo>
                <picture name="pVysoky" top="22" width="100" height="%2"/>
              </masterData>)")
                                                                              .arg(band)
                                                                              .arg(picture))
                                                                     .toUtf8(),
                                                                 a5));
            tpl.findAs<ReportPicture>(QStringLiteral("pVysoky"))->image = image;
            const PreparedReport r = prepare(tpl);
            expectPagesFramed(r, 20);
            int pictures = 0;
            for (const PreparedPage &page : r.pages)
                for (const PreparedItem &item : page.items)
                    if (item.name == QLatin1StringView("pVysoky")) {
                        ++pictures;
                        EXPECT_NEAR(item.rect.width() / item.rect.height(), 100.0 / picture, 0.001) << "keeps its proportions";
                    }
            EXPECT_EQ(pictures, 1);
            EXPECT_EQ(linesOf(r, QStringLiteral("mNad")), QStringList{QStringLiteral("Nad obrázkem")});
        }
    try {
        ReportTemplate::fromXml(
            pageXml(R"(<pageHeader name="H" height="400"/><masterData name="M" height="20"/><pageFooter name="F" height="356"/>)", a5));
        ADD_FAILURE() << "loaded";
    } catch (const EReportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral(R"(Šablona sestavy: Záhlaví a zápatí stránky "Page1" (H, F) nenechávají místo pro řádek dat)"));
    }
}

// A picture of `autoSize` taller than a page takes the room an empty page
// gives it wherever its band prints: in the band, in a child band, on a
// label (put together aside, then placed in its row as a band) and in a
// label's child band. Each prints once a row, whole, within the page.
TEST_F(ReportPageBreakTest, AnAutoSizePictureTallerThanAPageShrinksWhereverItPrints)
{
    QImage image(20, 400, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const char picture[] = R"(<picture name="pVysoky" top="%1" width="20" height="20" autoSize="true"/>)";
    const struct {
        const char *name;
        const char *band; // %1: the picture
        int top, rows;
    } cases[] = {
        {"data band", R"(<masterData name="Data" rowCount="2" height="30">
            <memo name="mNad" width="100" height="30">Nad</memo>%1</masterData>)", 30, 2},
        {"child band", R"(<masterData name="Data" rowCount="2" height="30">
            <memo name="mNad" width="100" height="30">Nad</memo>
            <child name="Dite" height="20">%1</child></masterData>)", 0, 2},
        {"label", R"(<masterData name="Stitky" rowCount="3" height="30" columns="2" columnWidth="150">
            <memo name="mNad" width="100" height="30">Nad</memo>%1</masterData>)", 30, 3},
        {"label's child band", R"(<masterData name="Stitky" rowCount="3" height="30" columns="2" columnWidth="150">
            <memo name="mNad" width="100" height="30">Nad</memo>
            <child name="Dite" height="20">%1</child></masterData>)", 0, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PreparedReport> r =
            prepareFramedPicture(QString::fromUtf8(c.band).arg(QString::fromUtf8(picture).arg(c.top)), image);
        if (!r)
            continue;
        int pictures = 0;
        for (const PreparedPage &page : r->pages)
            for (const PreparedItem &item : page.items)
                if (item.name == QLatin1StringView("pVysoky")) {
                    ++pictures;
                    const double room = page.height - 40;
                    EXPECT_NEAR(item.rect.height(), room, 0.01);
                    EXPECT_NEAR(item.rect.width(), 20 * room / 400, 0.01);
                }
        EXPECT_EQ(pictures, c.rows);
    }
}

// A picture that fills a page's room beside an object that starts lower
// (not moved by it) and runs past the room: the band fits no page at a single cut, so it is
// cut where the page ends. The picture stays; the object beside it, a
// memo of fixed height, a growing one or rich text, goes on whole at the
// top of the next page (never kept across the page's end and refused).
TEST_F(ReportPageBreakTest, WhatStartsBesideAPictureThatFillsThePageGoesOnWhole)
{
    QImage image(20, 400, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const struct {
        const char *name;
        const char *object;
    } cases[] = {
        {"memo of fixed height", R"(<memo name="oVedle" left="100" top="180" shift="overlap" width="150" height="20">Vedle obrázku</memo>)"},
        {"growing memo", R"(<memo name="oVedle" left="100" top="180" shift="overlap" width="150" height="20" stretch="grow">Vedle obrázku</memo>)"},
        {"rich text", R"(<richText name="oVedle" left="100" top="180" shift="overlap" width="150" height="20" stretch="grow">{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\f0\fs20 \pard Vedle obrázku\par }</richText>)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString band = QStringLiteral(R"(<masterData name="Data" rowCount="1" height="40">
            <picture name="pVysoky" width="20" height="20" autoSize="true"/>%1</masterData>)")
                                 .arg(QString::fromUtf8(c.object));
        const std::optional<PreparedReport> framed = prepareFramedPicture(band, image);
        if (!framed)
            continue;
        const PreparedReport &r = *framed;
        ASSERT_GE(r.pageCount(), 2);
        const PreparedItem *picture = findItem(r.pages[0], QStringLiteral("pVysoky"));
        ASSERT_TRUE(picture);
        EXPECT_NEAR(picture->rect.height(), r.pages[0].height - 40, 0.01);
        EXPECT_FALSE(findItem(r.pages[0], QStringLiteral("oVedle")));
        const PreparedItem *beside = findItem(r.pages[1], QStringLiteral("oVedle"));
        ASSERT_TRUE(beside);
        EXPECT_NEAR(beside->rect.top(), 20, 0.01);
        EXPECT_GE(beside->rect.height(), 20 - 0.01);
        if (beside->kind == PreparedItemKind::Text) {
            EXPECT_EQ(beside->text, QStringLiteral("Vedle obrázku"));
        }
        EXPECT_TRUE(texts(r.pages.back()).contains(QStringLiteral("Konec")));
    }
}

} // namespace

namespace {

// Headers repeated on every page that leave a row no room on a page: the
// error names them, not the page's header and footer (which leave room).
TEST_F(ReportPageBreakTest, RepeatedHeadersThatLeaveNoRoomAreNamed)
{
    addPeople(20);
    // The page holds 149 units between its header and footer.
    const struct {
        const char *name;
        int groupHeight, headerHeight;
        const char *message;
    } cases[] = {
        {"group header taller than the room", 160, 20, R"(Opakovaná hlavička "Skupina" nenechává na stránce místo pro řádek dat)"},
        {"data header leaving less than a row", 0, 140, R"(Opakovaná hlavička "Nadpis" nenechává na stránce místo pro řádek dat)"},
        {"both together", 80, 80, R"(Opakované hlavičky "Nadpis", "Skupina" nenechávají na stránce místo pro řádek dat)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString data = QStringLiteral(R"(<masterData name="Data" dataSet="Lide" height="20">
              <header name="Nadpis" height="%1" reprintOnNewPage="true"><memo name="mNadpis" width="200" height="20">Jméno</memo></header>
              <memo name="mJmeno" width="200" height="20">[Lide."Nazev"]</memo></masterData>)")
                                 .arg(c.headerHeight);
        const QString bands = c.groupHeight == 0 ? data
                                                 : QStringLiteral(R"(<groupHeader name="Skupina" condition="Lide.&quot;Mesto&quot;" height="%1" reprintOnNewPage="true">
              <memo name="mSkupina" width="200" height="20">[Lide."Mesto"]</memo>%2</groupHeader>)")
                                                       .arg(c.groupHeight)
                                                       .arg(data);
        try {
            prepare(pageXml(QString::fromUtf8(kFrame).arg(bands).toUtf8(), "paperWidth=\"100\" paperHeight=\"50\""));
            ADD_FAILURE() << "printed";
        } catch (const EReportError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }

    // A table's header row repeated above a row that goes on, leaving it no
    // line: named, where pages would otherwise follow without end.
    hooks.beforePrint = [](ReportComponent &c, const ReportPrintState &) {
        if (auto *t = dynamic_cast<ReportTable *>(&c)) {
            t->clear();
            t->addValue(0, QStringLiteral("Poznámka"), Variant(numberedLines(30)));
        }
    };
    try {
        prepare(pageXml(QString::fromUtf8(kFrame)
                            .arg(QStringLiteral(R"(<masterData name="Data" rowCount="1" height="20">
                                   <table name="tTabulka" width="200" height="20" headerHeight="140"/></masterData>)"))
                            .toUtf8(),
                        "paperWidth=\"100\" paperHeight=\"50\""));
        ADD_FAILURE() << "printed";
    } catch (const EReportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral(R"(Hlavička tabulky "tTabulka" nenechává na stránce místo pro řádek)"));
    }
}

// Two texts side by side whose lines do not line up (one starts 3 units
// lower) have no common break within a page: the row, below a header
// repeated on every page, is cut where the page ends, each text keeping the
// lines that fit. The header is not blamed, although the row would have a
// clean break in the room the header takes.
TEST_F(ReportPageBreakTest, TextsWhoseLinesDoNotLineUpBelowARepeatedHeaderPrintWhole)
{
    // The page holds 186.77 units between its header and footer, 166.77 below the repeated header.
    const double room = 186.77 - 20;
    ReportTextMetrics fm(ReportFont().toQFont());
    int shortLines = 1;
    while (3 + 1 + fm.linesHeight(shortLines, 2) <= room + 1)
        ++shortLines;
    ASSERT_LT(3 + 1 + fm.linesHeight(shortLines, 2), room + 19);
    ReportTemplate tpl = ReportTemplate::fromXml(pageXml(QString::fromUtf8(kFrame)
                                                             .arg(QStringLiteral(R"(
      <masterData name="Data" rowCount="1" height="30">
        <header name="Nadpis" height="20" reprintOnNewPage="true"><memo name="mNadpis" width="200" height="20">Jméno</memo></header>
        <memo name="mLevy" width="90" height="20" stretch="grow"/>
        <memo name="mPravy" left="100" top="3" width="90" height="20" stretch="grow"/>
      </masterData>)"))
                                                             .toUtf8(),
                                                         "paperWidth=\"100\" paperHeight=\"60\""));
    tpl.findAs<ReportMemo>(QStringLiteral("mLevy"))->setPlainText(numberedLines(30, "Levý"));
    tpl.findAs<ReportMemo>(QStringLiteral("mPravy"))->setPlainText(numberedLines(shortLines, "Pravý"));
    PreparedReport r;
    try {
        r = prepare(tpl);
    } catch (const EReportError &e) {
        FAIL() << e.message().toStdString();
    }
    expectPagesFramed(r, 20);
    EXPECT_EQ(linesOf(r, QStringLiteral("mLevy")), numberedLines(30, "Levý").split(QLatin1Char('\n')));
    EXPECT_EQ(linesOf(r, QStringLiteral("mPravy")), numberedLines(shortLines, "Pravý").split(QLatin1Char('\n')));
    for (const PreparedPage &page : r.pages) {
        if (findItem(page, QStringLiteral("mLevy"))) {
            EXPECT_TRUE(findItem(page, QStringLiteral("mNadpis")));
        }
    }
}

// A row of labels goes onto the page as one band as tall as its tallest
// label, wherever in the row that label stands: a row that does not fit
// moves to the next page whole, with no label past the page footer.
TEST_F(ReportPageBreakTest, ALabelRowMovesWholeWhenItsTallestLabelDoesNotFit)
{
    fillPeople(people, {{1, "Osoba 1", "Brno", 1}, {2, "Osoba 2", "Brno", 2}, {3, "Osoba 3", "Brno", 3},
                        {4, "Osoba 4", "Brno", 4}, {5, "a\nb\nc\nd\ne\nf\ng", "Brno", 5}, {6, "Osoba 6", "Brno", 6}});
    ReportTemplate tpl = ReportTemplate::fromXml(pageXml(QString::fromUtf8(kFrame)
                                                             .arg(QStringLiteral(R"(
      <masterData name="Stitky" dataSet="Lide" height="40" columns="3" columnWidth="120">
        <memo name="mStitek" width="120" height="40" stretch="grow">[Lide."Nazev"]</memo>
      </masterData>)"))
                                                             .toUtf8(),
                                                         "paperWidth=\"130\" paperHeight=\"50\""));
    const PreparedReport r = prepare(tpl);
    expectPagesFramed(r, 20);
    ASSERT_EQ(r.pageCount(), 2);
    // The first row on the first page; the second (its middle label seven lines tall) on the next.
    QStringList first;
    for (const PreparedItem &item : r.pages[0].items)
        if (item.name == QLatin1StringView("mStitek"))
            first << item.text;
    EXPECT_EQ(first, (QStringList{"Osoba 1", "Osoba 2", "Osoba 3"}));
    const PreparedItem *fourth = findItem(r.pages[1], QStringLiteral("mStitek"));
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->text, QStringLiteral("Osoba 4"));
    EXPECT_NEAR(fourth->rect.top(), 20, 0.01);
}

// A row whose text stands at its band's top, below a top padding taller
// than the room the footers leave on a page: no page ever holds its first
// line, so the print is refused at once, naming the bands or the footer
// that grew (never cut after cut of its padding without end). As the
// footer's note grows line by line, the row prints whole until that room
// runs out.
TEST_F(ReportPageBreakTest, ARowWhosePaddingOutgrowsThePageIsRefusedAtOnce)
{
    const auto rowXml = [](const QString &footer) {
        return pageXml(QStringLiteral(R"(<pageHeader name="Hlavicka" height="20"/>
              <masterData name="Data" rowCount="1" height="50">
                <memo name="mAdresa" top="20" width="200" height="20" paddingY="40" autoWidth="true" stretch="max"/>
              </masterData>%1)")
                           .arg(footer)
                           .toUtf8()
                           .constData());
    };
    const auto prepareRow = [&](ReportTemplate tpl) {
        tpl.findAs<ReportMemo>(QStringLiteral("mAdresa"))->setPlainText(numberedLines(10, "Adresa"));
        return prepare(tpl);
    };

    // Bands of fixed height leave 5 units, within the text's top padding: they are named.
    try {
        prepareRow(ReportTemplate::fromXml(rowXml(QStringLiteral(R"(<pageFooter name="Paticka" height="164"/>)"))));
        ADD_FAILURE() << "printed";
    } catch (const EReportError &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(R"(Záhlaví a zápatí stránky "Page1" (Hlavicka, Paticka) nenechávají místo pro řádek dat)")))
            << e.message().toStdString();
    }

    // A page footer whose note grows: printed whole while a line fits, then refused naming the footer.
    int printed = 0, refused = 0;
    for (int lines = 1; lines <= 12; ++lines) {
        SCOPED_TRACE(lines);
        ReportTemplate tpl = ReportTemplate::fromXml(rowXml(QStringLiteral(R"(<pageFooter name="Paticka" height="20">
              <memo name="mPoznamka" width="300" height="20" stretch="grow"/></pageFooter>)")));
        tpl.findAs<ReportMemo>(QStringLiteral("mPoznamka"))->setPlainText(numberedLines(lines, "Poznámka"));
        try {
            const PreparedReport r = prepareRow(std::move(tpl));
            EXPECT_EQ(linesOf(r, QStringLiteral("mAdresa")), numberedLines(10, "Adresa").split(QLatin1Char('\n')));
            ++printed;
        } catch (const EReportError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral(R"(Zápatí stránky "Paticka" by bylo vysoké)")))
                << e.message().toStdString();
            ++refused;
        }
    }
    EXPECT_GT(printed, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
