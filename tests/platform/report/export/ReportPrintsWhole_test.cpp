// Content taller than the room a page gives it printed whole: long texts
// with any padding, frame and alignment, rich text, labels, pictures taller
// or wider than the page, footers that grow with the rows, a title across
// page columns. Each case is checked on its prepared pages and on its PDF
// (ReportPrintedWhole.h); the PDFs are kept (PELVAR_SCREENSHOTS) to be
// looked at.

#include "ExportTestSupport.h"
#include "PlantPhoto.h"
#include "ReportPdfExport.h"
#include "ReportPrintedWhole.h"
#include "ReportRtfCodec.h"
#include "RtfPictures.h"
#include "RtfWriter.h"
#include "Screenshot.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

namespace {

QStringList numberedLines(int count, const char *prefix = "Řádek")
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 %2").arg(QString::fromUtf8(prefix)).arg(i);
    return lines;
}

// Paragraphs of one to six wrapped lines: "Odstavec n:" and Czech words.
QStringList paragraphs(int count)
{
    static const QString words = QStringLiteral(" Žluťoučký kůň úpěl ďábelské ódy u Vltavy");
    QStringList out;
    for (int i = 1; i <= count; ++i) {
        QString p = QStringLiteral("Odstavec %1:").arg(i);
        for (int w = 0; w < 1 + (i * 7) % 13; ++w)
            p += words;
        out << p;
    }
    return out;
}

// Rich text of those paragraphs: bold numbers, a first-line indent, space after each.
QString richParagraphs(const QStringList &paragraphs)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    for (const QString &p : paragraphs) {
        const qsizetype colon = p.indexOf(QLatin1Char(':'));
        rtf += QStringLiteral("\\pard\\fi240\\sa80 {\\b %1}%2\\par ")
                   .arg(RtfEscapeText(p.left(colon + 1)), RtfEscapeText(p.mid(colon + 1)));
    }
    return rtf + QLatin1Char('}');
}

// Rows of "Id" (from 1) and a memo "Text", registered as "Texty".
void fillTexts(MemTable &table, const QStringList &texts)
{
    table.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    table.GetFieldDefs().add(QStringLiteral("Text"), ftWideMemo);
    table.Open();
    for (qsizetype i = 0; i < texts.size(); ++i)
        table.AppendRecord({Variant(static_cast<int>(i + 1)), Variant(texts[i])});
}

// An A4 page with 10 mm margins: a page header, the bands, a summary and
// "Strana p z n" in the page footer.
QByteArray framed(const QString &bands)
{
    return QStringLiteral(R"(<report name="Celistvost"><page name="Page1" paper="A4">
      <pageHeader name="Hlavicka" height="20"><memo name="mHlavicka" width="300" height="20">Hlavička</memo></pageHeader>
      %1
      <reportSummary name="Souhrn" height="20"><memo name="mKonec" width="300" height="20">Konec</memo></reportSummary>
      <pageFooter name="Paticka" height="20"><memo name="mStrana" width="300" height="20">Strana [Page] z [TotalPages]</memo></pageFooter>
    </page></report>)")
        .arg(bands)
        .toUtf8();
}

// The texts joined, blanks aside.
QString withoutBlanksJoined(const QStringList &texts)
{
    return printed_whole::withoutBlanks(texts.join(QString()));
}

class ReportPrintsWholeTest : public ReportTestBase {
protected:
    QTemporaryDir dir;
    MemTable textRows;

    void SetUp() override
    {
        ReportTestBase::SetUp();
        sources.add(QStringLiteral("Texty"), &textRows);
    }

    // Prepares the template and checks its pages, then its PDF; `objects`
    // print exactly their texts, `lines` once each in the PDF.
    PreparedReport printWhole(const ReportTemplate &tpl, const QString &name, const std::map<QString, QString> &objects,
                              const QStringList &lines)
    {
        const PreparedReport r = prepare(tpl);
        const QRectF printable = tpl.pages.front()->printableRect();
        ExpectPrintedWhole(r, printable, {}, objects);
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        ExportReportToPdf(r, file, {});
        KeepScreenshotCopy(file, ScreenshotTestName() + QLatin1Char('_') + name + QStringLiteral(".pdf"));
        ExpectPdfPrintedWhole(file, printable, lines);
        return r;
    }
};

// A long text split over pages, with any padding, frame and alignment, and
// beside another text and frames reaching down its band: every line on
// paper, inside its box, once, on up to 26 pages.
TEST_F(ReportPrintsWholeTest, LongTextsOverPages)
{
    const QStringList lines1500 = numberedLines(1500), lines300 = numberedLines(300);
    const QStringList longParagraphs = paragraphs(150);
    const struct {
        const char *name;
        const char *memo; // mText's attributes
        QStringList text;
        int minPages;
    } cases[] = {
        {"1500_lines", R"(width="300" height="20" stretch="grow")", lines1500, 25},
        {"padded_framed_right", R"(width="300" height="20" stretch="grow" paddingY="4" frame="all" hAlign="right")", lines300, 5},
        {"bottom_spaced", R"(width="300" height="40" stretch="grow" vAlign="bottom" paddingY="3" lineSpacing="6")", lines300, 6},
        {"center_padded", R"(width="300" height="40" stretch="max" vAlign="center" paddingY="9" frame="left right")", lines300, 5},
        {"150_paragraphs", R"(width="300" height="20" stretch="grow" hAlign="justify" paddingY="4")", longParagraphs, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReportTemplate tpl = ReportTemplate::fromXml(framed(QStringLiteral(R"(
          <reportTitle name="Titul" height="30"><memo name="mTitul" width="300" height="30">Titul</memo></reportTitle>
          <masterData name="Data" height="40" stretch="true">
            <memo name="mText" %1/>
            <memo name="mVedle" left="310" width="300" height="20" stretch="grow" paddingY="7"/>
            <line name="lSvisla" left="305" width="0" height="40" stretch="max"/>
            <rect name="rRamec" left="620" width="20" height="40" stretch="max"/>
          </masterData>)")
                                                                 .arg(QString::fromUtf8(c.memo))));
        tpl.findAs<ReportMemo>(QStringLiteral("mText"))->setPlainText(c.text.join(QLatin1Char('\n')));
        const QStringList beside = numberedLines(c.text.size() / 3, "Vedle");
        tpl.findAs<ReportMemo>(QStringLiteral("mVedle"))->setPlainText(beside.join(QLatin1Char('\n')));
        const QStringList pdfLines = c.text.front().startsWith(QStringLiteral("Řádek")) ? c.text : QStringList();
        const PreparedReport r =
            printWhole(tpl, QString::fromUtf8(c.name),
                       {{QStringLiteral("mText"), c.text.join(QLatin1Char('\n'))},
                        {QStringLiteral("mVedle"), beside.join(QLatin1Char('\n'))},
                        {QStringLiteral("mKonec"), QStringLiteral("Konec")}},
                       pdfLines);
        EXPECT_GE(r.pageCount(), c.minPages);
    }
}

// A text of fixed height taller than the page, plain or rich, breaks between
// its lines as a growing one does (nothing of it is cut by the paper), and
// so does a text in the largest font a line of which fits the page.
TEST_F(ReportPrintsWholeTest, FixedTextsAndLargeFontsOverPages)
{
    hooks.richTextHeight = ReportRichTextHeight;
    const QStringList lines = numberedLines(80), rich = paragraphs(20), large = numberedLines(12, "V");
    const struct {
        const char *name;
        QByteArray xml;
        QString text;
        QStringList pdfLines;
        int minPages;
    } cases[] = {
        {"fixed_memo", framed(QStringLiteral(R"(
          <masterData name="Data" height="1500" rowCount="1">
            <memo name="mText" width="300" height="1500" frame="all" paddingY="6"/>
          </masterData>)")),
         lines.join(QLatin1Char('\n')), lines, 2},
        // Rich text as tall as its box holds.
        {"fixed_rich", framed(QStringLiteral(R"(
          <masterData name="Data" height="1500" rowCount="1">
            <richText name="rText" width="600" height="1500" frame="all"/>
          </masterData>)")),
         rich.join(QLatin1Char('\n')), {}, 2},
        // A5 landscape: 483.8 high between its margins; a line of 200 points is 307 high.
        {"large_font", QByteArrayLiteral(R"(<report name="Velke"><page name="Page1" paper="A5" orientation="landscape">
          <masterData name="Data" height="20" rowCount="1">
            <memo name="mText" width="718" height="20" stretch="grow" fontSize="200" frame="all"/>
          </masterData></page></report>)"),
         large.join(QLatin1Char('\n')), large, 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReportTemplate tpl = ReportTemplate::fromXml(c.xml);
        QString object = QStringLiteral("mText");
        if (auto *memo = tpl.findAs<ReportMemo>(object)) {
            memo->setPlainText(c.text);
        } else {
            object = QStringLiteral("rText");
            tpl.findAs<ReportRichText>(object)->rtf = richParagraphs(rich);
            ASSERT_LT(ReportRichTextHeight(richParagraphs(rich), 600), 1500);
        }
        const PreparedReport r = printWhole(tpl, QString::fromUtf8(c.name), {{object, c.text}}, c.pdfLines);
        EXPECT_GE(r.pageCount(), c.minPages);
    }
}

// A list of 200 000 rows in ten text columns prints (what stops a runaway
// print is the memory its items take, far above such a list's): its first
// and last pages print whole.
TEST_F(ReportPrintsWholeTest, ALargeListPrints)
{
    const int rows = 200000, columns = 10;
    MemTable list;
    QString memos;
    for (int c = 0; c < columns; ++c) {
        list.GetFieldDefs().add(QStringLiteral("S%1").arg(c), ftWideString, 30);
        memos += QStringLiteral(R"(<memo name="m%1" left="%2" width="70" height="16" fontSize="8" frame="all">[Seznam."S%1"]</memo>)")
                     .arg(c)
                     .arg(c * 71);
    }
    list.Open();
    list.BeginLoad(rows);
    for (int i = 1; i <= rows; ++i) {
        Variant *rec = list.AppendRecordData();
        for (int c = 0; c < columns; ++c)
            rec[c] = Variant(QStringLiteral("Ř %1/%2").arg(i).arg(c));
    }
    list.EndLoad();
    sources.add(QStringLiteral("Seznam"), &list);
    const ReportTemplate tpl = ReportTemplate::fromXml(
        framed(QStringLiteral(R"(<masterData name="Data" dataSet="Seznam" height="16">%1</masterData>)").arg(memos)));
    const PreparedReport r = prepare(tpl);
    ASSERT_GT(r.pageCount(), 3000);
    PreparedReport ends;
    for (const size_t p : {size_t(0), size_t(1), r.pages.size() - 2, r.pages.size() - 1})
        ends.pages.push_back(r.pages[p]);
    const QStringList firstAndLast = {QStringLiteral("Ř 1/0"), QStringLiteral("Ř 1/9"),
                                      QStringLiteral("Ř 200000/0"), QStringLiteral("Ř 200000/9")};
    const QRectF printable = tpl.pages.front()->printableRect();
    ExpectPrintedWhole(ends, printable, firstAndLast);
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    ExportReportToPdf(ends, file, {});
    ExpectPdfPrintedWhole(file, printable, {QStringLiteral("Konec"), QStringLiteral("Strana 1 z %1").arg(r.pageCount())});
}

// Rich text taller than the pages breaks between its lines, within a
// paragraph or between two: every paragraph on paper once, and what follows
// right below its end.
TEST_F(ReportPrintsWholeTest, RichTextOverPages)
{
    hooks.richTextHeight = ReportRichTextHeight;
    const QStringList text = paragraphs(150);
    ReportTemplate tpl = ReportTemplate::fromXml(framed(QStringLiteral(R"(
      <masterData name="Data" height="20" rowCount="1">
        <richText name="rText" width="600" height="20" stretch="grow" frame="all"/>
        <memo name="mPod" top="20" width="300" height="20">Pod textem</memo>
      </masterData>)")));
    tpl.findAs<ReportRichText>(QStringLiteral("rText"))->rtf = richParagraphs(text);
    const PreparedReport r = printWhole(tpl, QStringLiteral("rich"),
                                        {{QStringLiteral("rText"), text.join(QLatin1Char('\n'))},
                                         {QStringLiteral("mPod"), QStringLiteral("Pod textem")}},
                                        {QStringLiteral("Pod textem"), QStringLiteral("Konec")});
    EXPECT_GE(r.pageCount(), 5);
    const PreparedPage &last = r.pages.back();
    const PreparedItem *below = findItem(last, QStringLiteral("mPod"));
    ASSERT_TRUE(below);
    double textBottom = 0;
    for (const PreparedItem &item : last.items)
        if (item.name == QLatin1StringView("rText"))
            textBottom = std::max(textBottom, item.rect.bottom());
    EXPECT_NEAR(below->rect.top(), textBottom, 0.01);
}

// Labels whose texts grow: a row goes to the next page when its tallest
// label does not fit, wherever in the row that label stands; a label taller
// than a page splits over pages; the page footer stays on every page.
TEST_F(ReportPrintsWholeTest, LabelsFitTheirPages)
{
    QStringList labels, all;
    for (int i = 1; i <= 40; ++i) {
        // Mostly two lines; a taller label in the middle of some rows, one far taller than a page.
        const int count = i == 23 ? 200 : i % 3 == 2 ? 2 + i % 11 : 2;
        const QStringList lines = numberedLines(count, qPrintable(QStringLiteral("Štítek %1 řádek").arg(i)));
        all += lines;
        labels << lines.join(QLatin1Char('\n'));
    }
    fillTexts(textRows, labels);
    const ReportTemplate tpl = ReportTemplate::fromXml(framed(QStringLiteral(R"(
      <masterData name="Stitky" dataSet="Texty" height="40" columns="3" columnWidth="230" columnGap="10">
        <memo name="mStitek" width="230" height="40" stretch="grow" frame="all">[Texty."Text"]</memo>
      </masterData>)")));
    const PreparedReport r = printWhole(tpl, QStringLiteral("labels"), {}, all);
    QStringList printed;
    for (const PreparedPage &page : r.pages)
        for (const PreparedItem &item : page.items)
            if (item.name == QLatin1StringView("mStitek") && !item.text.isEmpty())
                printed += item.text.split(QLatin1Char('\n'));
    printed.sort();
    all.sort();
    EXPECT_EQ(printed, all);
}

// A report title across a page of columns, after the page header or before
// it, of one line or taller than a page: the columns start below it (the
// column header under its end), on the page it continues on as well, and
// every page holds the page header once, at the top of the page or right
// below the title's first part.
TEST_F(ReportPrintsWholeTest, ATitleAcrossPageColumns)
{
    QStringList rows;
    for (int i = 1; i <= 200; ++i)
        rows << QStringLiteral("Řádek %1").arg(i);
    fillTexts(textRows, rows);
    const struct {
        const char *name;
        const char *before; // titleBeforeHeader
        int columns, lines; // the title's lines
    } cases[] = {
        {"after_header", "false", 3, 1},
        {"tall_after_header", "false", 3, 90},
        {"tall_before_header", "true", 3, 90},
        {"tall_before_header_one_column", "true", 1, 90},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList title = numberedLines(c.lines, "Titul sestavy – přehled výroben za celý rok, řádek");
        variables.set(QStringLiteral("Titul"), Variant(title.join(QLatin1Char('\n'))));
        const ReportTemplate tpl = ReportTemplate::fromXml(QStringLiteral(R"(<report name="Titul"><page name="Page1" paper="A4" columns="%2" columnGap="10" titleBeforeHeader="%1">
          <reportTitle name="Titul" height="20"><memo name="mTitul" width="700" height="20" fontSize="12" stretch="grow">[Titul]</memo></reportTitle>
          <pageHeader name="Hlavicka" height="20"><memo name="mHlavicka" width="300" height="20">Hlavička</memo></pageHeader>
          <columnHeader name="Sloupec" height="14"><memo name="mSloupec" width="150" height="14" fontSize="8">Sloupec</memo></columnHeader>
          <masterData name="Data" dataSet="Texty" height="14"><memo name="mRadek" width="150" height="14" fontSize="8">[Texty."Text"]</memo></masterData>
        </page></report>)")
                                                               .arg(QString::fromLatin1(c.before))
                                                               .arg(c.columns)
                                                               .toUtf8());
        const PreparedReport r = printWhole(tpl, QString::fromLatin1(c.name),
                                            {{QStringLiteral("mRadek"), rows.join(QLatin1Char(' '))},
                                             {QStringLiteral("mTitul"), title.join(QLatin1Char(' '))}},
                                            title);
        for (size_t p = 0; p < r.pages.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            const PreparedPage &page = r.pages[p];
            // (Not on a first page the title fills before the header.)
            EXPECT_TRUE(findItem(page, QStringLiteral("mHlavicka")) || (p == 0 && c.lines > 1));
            EXPECT_FALSE(findItem(page, QStringLiteral("mHlavicka"), 1)) << "the page header twice";
            // The columns' headers and rows stand below what the title holds of the page.
            const PreparedItem *titlePart = findItem(page, QStringLiteral("mTitul"));
            if (!titlePart)
                continue;
            for (const PreparedItem &item : page.items)
                if (item.name == QLatin1StringView("mSloupec") || item.name == QLatin1StringView("mRadek")) {
                    EXPECT_GE(item.rect.top(), titlePart->rect.bottom() - 0.01) << DescribePreparedItem(item).toStdString();
                }
        }
    }
}

// A picture taller than the page is scaled to it without an empty page
// before it (where blank space above it does not fit with it) or a gap after
// it; one wider than the page is scaled to its width; none leaves the
// printable area.
TEST_F(ReportPrintsWholeTest, PicturesScaledIntoThePage)
{
    QImage tall(20, 4000, QImage::Format_RGB32), wide(60000, 100, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    wide.fill(Qt::green);
    ReportTemplate tpl = ReportTemplate::fromXml(framed(QStringLiteral(R"(
      <masterData name="Odsazeny" height="2030" rowCount="1">
        <picture name="pOdsazeny" top="30" width="10" height="2000"/>
      </masterData>
      <masterData name="Vysoky" height="20" rowCount="1">
        <picture name="pVysoky" width="20" height="20" autoSize="true"/>
        <memo name="mPodVysokym" top="20" width="300" height="20">Pod vysokým</memo>
      </masterData>
      <masterData name="Siroky" height="20" rowCount="1">
        <picture name="pSiroky" width="20" height="20" autoSize="true"/>
        <memo name="mPodSirokym" top="20" width="300" height="20">Pod širokým</memo>
      </masterData>)")));
    tpl.findAs<ReportPicture>(QStringLiteral("pOdsazeny"))->image = tall;
    tpl.findAs<ReportPicture>(QStringLiteral("pVysoky"))->image = tall;
    tpl.findAs<ReportPicture>(QStringLiteral("pSiroky"))->image = wide;
    const PreparedReport r = printWhole(tpl, QStringLiteral("pictures"), {},
                                        {QStringLiteral("Pod vysokým"), QStringLiteral("Pod širokým")});
    ASSERT_EQ(r.pageCount(), 3);
    const QRectF printable = tpl.pages.front()->printableRect();
    // Each tall picture fills the room between the page header and footer of a page of its own.
    for (const auto &[page, name] : {std::pair{0, "pOdsazeny"}, std::pair{1, "pVysoky"}}) {
        SCOPED_TRACE(name);
        const PreparedItem *picture = findItem(r.pages[static_cast<size_t>(page)], QString::fromLatin1(name));
        ASSERT_TRUE(picture);
        EXPECT_NEAR(picture->rect.top(), printable.top() + 20, 0.01);
        EXPECT_NEAR(picture->rect.bottom(), printable.bottom() - 20, 0.01);
    }
    const PreparedItem *wideItem = findItem(r.pages[2], QStringLiteral("pSiroky"));
    ASSERT_TRUE(wideItem);
    EXPECT_NEAR(wideItem->rect.width(), printable.width(), 0.01);
    EXPECT_NEAR(wideItem->rect.height(), 100 * printable.width() / 60000, 0.01);
    const PreparedItem *below = findItem(r.pages[2], QStringLiteral("mPodVysokym"));
    ASSERT_TRUE(below);
    EXPECT_NEAR(below->rect.top(), printable.top() + 20, 0.01);
    EXPECT_NEAR(findItem(r.pages[2], QStringLiteral("mPodSirokym"))->rect.top(), wideItem->rect.bottom(), 0.01)
        << "no gap after the scaled picture";
}

// A page footer, and a column footer of two page columns, that show the
// current row grow as the rows go on: each keeps the room it prints in, the
// rows stop above it, every row prints once.
TEST_F(ReportPrintsWholeTest, FootersThatGrowWithTheRows)
{
    QStringList names;
    for (int i = 1; i <= 119; ++i) {
        // Every tenth name, the last one too, is long enough for several lines in the footers.
        QString name = QStringLiteral("Osoba %1").arg(i);
        if (i % 10 == 9)
            for (int w = 0; w < i / 10; ++w)
                name += QStringLiteral(" s dlouhým jménem");
        names << name;
    }
    fillTexts(textRows, names);
    const struct {
        const char *footer;
        const char *page; // the page's attributes
    } cases[] = {{"pageFooter", ""}, {"columnFooter", R"(columns="2" columnGap="10")"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.footer);
        const QString footer = QString::fromLatin1(c.footer);
        const ReportTemplate tpl = ReportTemplate::fromXml(QStringLiteral(R"(<report name="Paticky"><page name="Page1" paper="A5" %2>
          <masterData name="Data" dataSet="Texty" height="20"><memo name="mJmeno" width="150" height="20">[Texty."Id"]</memo></masterData>
          <%1 name="Paticka" height="20"><memo name="mPosledni" width="150" height="20" stretch="grow">Poslední: [Texty."Text"]</memo></%1>
        </page></report>)")
                                                                   .arg(footer, QString::fromLatin1(c.page))
                                                                   .toUtf8());
        QStringList ids;
        for (int i = 1; i <= 119; ++i)
            ids << QString::number(i);
        const PreparedReport r =
            printWhole(tpl, footer, {{QStringLiteral("mJmeno"), ids.join(QLatin1Char(' '))}}, {});
        EXPECT_GE(r.pageCount(), 2);
    }
}


// The texts a table printed in the column starting at `left`, on all pages in order.
QStringList tableColumn(const PreparedReport &r, const QString &table, double left)
{
    QStringList out;
    for (const PreparedPage &page : r.pages)
        for (const PreparedItem &item : page.items)
            if (item.name == table && std::abs(item.rect.left() - left) < 0.5 && !item.text.isEmpty())
                out << item.text;
    return out;
}

// A table filled by a hook, as the list print fills it, whose rows hold a
// note taller than a page: the row splits between its cells' lines, every
// cell continues on the next page (one aligned to the middle or bottom of
// the row printing its text where the row's middle or bottom falls), under
// the repeated header where there is one; a row that fits a page moves whole.
TEST_F(ReportPrintsWholeTest, TableRowTallerThanAPage)
{
    const QStringList note150 = numberedLines(150, "Řádek poznámky"), note40 = numberedLines(40, "Krátká poznámka");
    bool aligned = false;
    hooks.beforePrint = [&](ReportComponent &c, const ReportPrintState &) {
        auto *t = dynamic_cast<ReportTable *>(&c);
        if (!t)
            return;
        t->clear();
        const QString notes[] = {QStringLiteral("krátká"), note150.join(QLatin1Char('\n')), note40.join(QLatin1Char('\n')),
                                 QStringLiteral("poslední")};
        for (int r = 0; r < 4; ++r) {
            t->addValue(r, QStringLiteral("Kód"), Variant(QStringLiteral("K-%1").arg(r + 1)));
            t->addValue(r, QStringLiteral("Poznámka"), Variant(notes[r]));
            t->addValue(r, QStringLiteral("Stav"), Variant(QStringLiteral("stav %1").arg(r + 1)));
        }
        t->onColumnWidth = [](ReportTable &, int column, double &width) { width = column == 1 ? 400 : 100; };
        if (aligned) {
            // The code stands in the middle of its row, the state at its bottom.
            t->onCell = [](ReportTable &, int, int column, ReportTableCellStyle &style) {
                style.vAlign = column == 0 ? ReportVAlign::Center : column == 2 ? ReportVAlign::Bottom : ReportVAlign::Top;
            };
        }
        t->onColumnHeader = [](ReportTable &, int, ReportTableCellStyle &style, double &lift) {
            style.vAlign = ReportVAlign::Center;
            lift = 15;
        };
    };
    const struct {
        const char *name;
        bool header, aligned;
    } cases[] = {{"header", true, false}, {"no_header", false, false}, {"aligned", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        aligned = c.aligned;
        const ReportTemplate tpl = ReportTemplate::fromXml(framed(QStringLiteral(R"(
          <masterData name="Data" height="20" rowCount="1">
            <table name="tTabulka" top="15" width="600" height="20" fontSize="8" showHeader="%1"/>
          </masterData>)")
                                                                     .arg(c.header ? "true" : "false")));
        // Each line of the notes but the first (beside the row's other cells)
        // on a line of its own in the PDF, where no cell stands lower in the row.
        const PreparedReport r = printWhole(tpl, QStringLiteral("table_%1").arg(QString::fromLatin1(c.name)), {},
                                            c.aligned ? QStringList() : note150.mid(1) + note40.mid(1));
        EXPECT_GE(r.pageCount(), 3);
        const QStringList notes = tableColumn(r, QStringLiteral("tTabulka"), tpl.pages.front()->printableRect().left() + 100);
        const QStringList expected{QStringLiteral("krátká"), note150.join(QLatin1Char('\n')), note40.join(QLatin1Char('\n')),
                                   QStringLiteral("poslední")};
        QStringList printed = notes;
        if (c.header) {
            // The header on every page the table continues on.
            EXPECT_EQ(printed.count(QStringLiteral("Poznámka")), r.pageCount());
            printed.removeAll(QStringLiteral("Poznámka"));
        }
        EXPECT_EQ(withoutBlanksJoined(printed), withoutBlanksJoined(expected));
        // Every page the long row continues on holds a part of each of its
        // cells; the row's code and state print once each.
        for (size_t p = 1; p + 1 < r.pages.size(); ++p) {
            SCOPED_TRACE(p);
            int cells = 0;
            for (const PreparedItem &item : r.pages[p].items)
                cells += item.name == QLatin1StringView("tTabulka") && item.text != QLatin1StringView("Poznámka");
            EXPECT_GE(cells, 3);
        }
        for (const char *text : {"K-2", "stav 2"}) {
            int count = 0;
            for (const PreparedPage &page : r.pages)
                for (const PreparedItem &item : page.items)
                    count += item.text == QLatin1StringView(text);
            EXPECT_EQ(count, 1) << text;
        }
    }
}


// A table's rows that move on with what carries them: its header row heads
// every page column its rows go on to, and stands nowhere else but above its
// first row. Rows move on with a group kept together; or a page footer that
// grows with the next row moves the last rows on, on pages of one to three
// columns (where the earlier columns are laid out again below it).
TEST_F(ReportPrintsWholeTest, ATableHeaderHeadsEveryColumnItsRowsGoOnTo)
{
    int tableRows = 0;
    hooks.beforePrint = [&](ReportComponent &c, const ReportPrintState &) {
        auto *t = dynamic_cast<ReportTable *>(&c);
        if (!t)
            return;
        t->clear();
        for (int r = 0; r < tableRows; ++r) {
            t->addValue(r, QStringLiteral("Kód"), Variant(QStringLiteral("K-%1").arg(r + 1)));
            t->addValue(r, QStringLiteral("Poznámka"),
                        Variant(r % 13 == 5 ? numberedLines(5 + r % 7, qPrintable(QStringLiteral("T%1 ř").arg(r + 1)))
                                                  .join(QLatin1Char('\n'))
                                            : QStringLiteral("T%1").arg(r + 1)));
        }
        t->onColumnWidth = [](ReportTable &, int column, double &width) { width = column == 1 ? 120 : 60; };
    };
    // Three rows, each with a table; the second row's note makes the footer 25 lines tall.
    textRows.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    textRows.GetFieldDefs().add(QStringLiteral("Skupina"), ftInteger);
    textRows.GetFieldDefs().add(QStringLiteral("Pata"), ftWideMemo);
    textRows.Open();
    for (int i = 1; i <= 3; ++i)
        textRows.AppendRecord({Variant(i), Variant(i / 2),
                               Variant(numberedLines(i == 2 ? 25 : 3, qPrintable(QStringLiteral("Pata %1").arg(i)))
                                           .join(QLatin1Char('\n')))});
    const struct {
        const char *name;
        int columns, rows; // page columns, rows of each table
        bool keptGroup;    // the rows in groups kept together, the footer without the note
    } cases[] = {
        {"kept_group", 1, 20, true}, {"footer_1", 1, 200, false}, {"footer_2", 2, 200, false}, {"footer_3", 3, 200, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        tableRows = c.rows;
        const QString data = QStringLiteral(R"(<masterData name="Data" dataSet="Texty" height="34">
              <memo name="mRadek" width="150" height="14" fontSize="8">Řádek [Texty."Id"]</memo>
              <table name="tTabulka" top="14" width="180" height="20" fontSize="8"/>
            </masterData>)");
        const ReportTemplate tpl = ReportTemplate::fromXml(
            QStringLiteral(R"(<report name="Tabulky"><page name="Page1" paper="A4" columns="%1" columnGap="10">%2
              <pageFooter name="Paticka" height="20"><memo name="mPata" width="600" height="20" fontSize="8" stretch="grow">%3</memo></pageFooter>
            </page></report>)")
                .arg(c.columns)
                .arg(c.keptGroup ? QStringLiteral(R"(<groupHeader name="Skupina" condition="Texty.&quot;Skupina&quot;" height="16" keepTogether="true">
                  <memo name="mSkupina" width="150" height="16">Skupina [Texty."Skupina"]</memo>%1</groupHeader>)")
                                       .arg(data)
                                 : data)
                .arg(c.keptGroup ? QStringLiteral("Strana [Page]") : QStringLiteral(R"([Texty."Pata"])"))
                .toUtf8());
        const PreparedReport r = printWhole(tpl, QStringLiteral("table_header_%1").arg(QString::fromLatin1(c.name)),
                                            {{QStringLiteral("mRadek"), QStringLiteral("Řádek 1 Řádek 2 Řádek 3")}}, {});
        // The first column of the tables, column after column, page after page.
        const QString header = QStringLiteral("Kód");
        const double width = tpl.pages.front()->effectiveColumnWidth() + 10;
        const double left = tpl.pages.front()->printableRect().left();
        QStringList codes;
        int headers = 0;
        for (size_t p = 0; p < r.pages.size(); ++p)
            for (int k = 0; k < c.columns; ++k) {
                SCOPED_TRACE("page " + std::to_string(p + 1) + ", column " + std::to_string(k + 1));
                std::vector<const PreparedItem *> cells;
                for (const PreparedItem &item : r.pages[p].items)
                    if (item.name == QLatin1StringView("tTabulka") && std::abs(item.rect.left() - (left + k * width)) < 0.5)
                        cells.push_back(&item);
                std::stable_sort(cells.begin(), cells.end(),
                                 [](const PreparedItem *a, const PreparedItem *b) { return a->rect.top() < b->rect.top(); });
                for (size_t i = 0; i < cells.size(); ++i) {
                    const bool isHeader = cells[i]->text == header;
                    if (i == 0) {
                        EXPECT_TRUE(isHeader) << "rows without their header: " << cells[i]->text.toStdString();
                    }
                    if (isHeader) {
                        ++headers;
                        EXPECT_TRUE(i == 0 || (i + 1 < cells.size() && cells[i + 1]->text == QLatin1StringView("K-1")))
                            << "a header among the rows, above " << (i + 1 < cells.size() ? cells[i + 1]->text.toStdString() : "");
                    } else {
                        codes << cells[i]->text;
                    }
                }
            }
        QStringList expected;
        for (int t = 0; t < 3; ++t)
            for (int i = 1; i <= c.rows; ++i)
                expected << QStringLiteral("K-%1").arg(i);
        EXPECT_EQ(codes, expected);
        EXPECT_GE(headers, 3);
    }
}

// A page footer, and a column footer of two page columns above the page
// number, that show the row the report stands on (its note and a sum)
// beside texts that split over pages: each footer is as tall as the row
// makes it where it prints, and where it does not fit below what a page
// holds the text breaks earlier; the text beside splits along.
TEST_F(ReportPrintsWholeTest, FootersThatShowTheRowBesideSplitTexts)
{
    QStringList texts, beside, all;
    textRows.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    textRows.GetFieldDefs().add(QStringLiteral("Text"), ftWideMemo);
    textRows.GetFieldDefs().add(QStringLiteral("Vedle"), ftWideMemo);
    textRows.GetFieldDefs().add(QStringLiteral("Pata"), ftWideMemo);
    textRows.Open();
    for (int i = 1; i <= 30; ++i) {
        // Every fourth text runs over pages; the footers' notes are of 1 to 12 lines.
        const QStringList text = numberedLines(i % 4 == 1 ? 60 + (37 * i) % 100 : 1 + i % 6,
                                               qPrintable(QStringLiteral("Text %1 řádek").arg(i)));
        const QStringList nextTo = numberedLines(text.size() / 3, qPrintable(QStringLiteral("Vedle %1 řádek").arg(i)));
        const QStringList note = numberedLines(1 + (5 * i) % 12, qPrintable(QStringLiteral("Pata %1").arg(i)));
        textRows.AppendRecord({Variant(i), Variant(text.join(QLatin1Char('\n'))), Variant(nextTo.join(QLatin1Char('\n'))),
                               Variant(note.join(QLatin1Char('\n')))});
        texts << text.join(QLatin1Char('\n'));
        beside << nextTo.join(QLatin1Char('\n'));
        all += text;
    }
    const struct {
        const char *footer;
        const char *page; // the page's attributes
        const char *pageFooter;
    } cases[] = {
        {"pageFooter", "", ""},
        {"columnFooter", R"(columns="2" columnGap="10")",
         R"(<pageFooter name="Strana" height="20"><memo name="mStrana" width="300" height="20">Strana [Page] z [TotalPages]</memo></pageFooter>)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.footer);
        const QString footer = QString::fromLatin1(c.footer);
        const ReportTemplate tpl = ReportTemplate::fromXml(QStringLiteral(R"(<report name="Paticky"><page name="Page1" paper="A4" %2>
          <pageHeader name="Hlavicka" height="20"><memo name="mHlavicka" width="200" height="20">Hlavička</memo></pageHeader>
          <masterData name="Data" dataSet="Texty" height="20">
            <memo name="mText" width="120" height="20" stretch="grow" paddingY="5">[Texty."Text"]</memo>
            <memo name="mVedle" left="125" width="100" height="20" stretch="grow">[Texty."Vedle"]</memo>
          </masterData>
          <%1 name="Paticka" height="20">
            <memo name="mPata" width="150" height="20" stretch="grow">[Texty."Pata"] [SUM(Texty."Id")]</memo>
          </%1>
          %3
        </page></report>)")
                                                                   .arg(footer, QString::fromLatin1(c.page),
                                                                        QString::fromLatin1(c.pageFooter))
                                                                   .toUtf8());
        const PreparedReport r = printWhole(tpl, footer,
                                            {{QStringLiteral("mText"), texts.join(QLatin1Char('\n'))},
                                             {QStringLiteral("mVedle"), beside.join(QLatin1Char('\n'))}},
                                            all);
        EXPECT_GE(r.pageCount(), 5);
        if (footer == QLatin1String("columnFooter")) {
            for (const PreparedPage &page : r.pages)
                EXPECT_TRUE(findItem(page, QStringLiteral("mStrana")));
        }
    }
}

// Rich text holding a picture taller than the page, or wider than its box:
// the picture is scaled into the room a page has (and the box's width),
// keeping its proportions; the text around it prints once, nothing past the
// paper or over the page footer.
TEST_F(ReportPrintsWholeTest, RichTextPicturesScaledIntoThePage)
{
    hooks.richTextHeight = ReportRichTextHeight;
    QImage tall(30, 2000, QImage::Format_RGB32), wide(2000, 40, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    wide.fill(Qt::green);
    const QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                                       "\\pard Před vysokým obrázkem\\par \\pard %1\\par \\pard Za vysokým obrázkem\\par "
                                       "\\pard %2\\par \\pard Za širokým obrázkem\\par }")
                            .arg(RtfPictureGroup(tall, 0, 0), RtfPictureGroup(wide, 0, 0));
    ReportTemplate tpl = ReportTemplate::fromXml(framed(QStringLiteral(R"(
      <masterData name="Data" height="20" rowCount="1">
        <richText name="rText" width="600" height="20" stretch="grow" frame="all"/>
        <memo name="mPod" top="20" width="300" height="20">Pod textem</memo>
      </masterData>)")));
    tpl.findAs<ReportRichText>(QStringLiteral("rText"))->rtf = rtf;
    const QStringList lines{QStringLiteral("Před vysokým obrázkem"), QStringLiteral("Za vysokým obrázkem"),
                            QStringLiteral("Za širokým obrázkem"), QStringLiteral("Pod textem"), QStringLiteral("Konec")};
    const PreparedReport r = printWhole(tpl, QStringLiteral("rich_pictures"), {}, lines);
    // Each picture once, as tall as the room at most and as wide as the box, in its proportions.
    const double room = tpl.pages.front()->printableRect().height() - 40;
    std::vector<QSizeF> pictures;
    for (const PreparedPage &page : r.pages)
        for (const PreparedItem &item : page.items) {
            if (item.name != QLatin1StringView("rText"))
                continue;
            EXPECT_LE(item.rect.height(), room + 0.01) << printed_whole::describe(item);
            QTextDocument document;
            ReportLayOutRichText(item.text, item.rect.width(), document);
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
                for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
                    if (it.fragment().charFormat().isImageFormat()) {
                        const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                        pictures.emplace_back(f.width(), f.height());
                    }
        }
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_LE(pictures[0].height(), room);
    EXPECT_GT(pictures[0].height(), room - 30);
    EXPECT_NEAR(pictures[0].width() / pictures[0].height(), 30.0 / 2000, 0.001);
    EXPECT_LE(pictures[1].width(), 600);
    EXPECT_GT(pictures[1].width(), 590);
    EXPECT_NEAR(pictures[1].height() / pictures[1].width(), 40.0 / 2000, 0.001);
}

} // namespace

namespace {

// The lines a printed text item shows, as the outputs lay it out.
QStringList printedLines(const PreparedItem &item)
{
    const ReportItemStyle &s = *item.style;
    QStringList out;
    for (const ReportTextLine &line :
         ReportTextMetrics(s.font.toQFont()).lines(item.text, item.rect.width() - 2 * s.paddingX, s.wordWrap))
        out << line.text;
    return out;
}

// The message a print stops with, or an empty text.
QString printError(const ReportTemplate &tpl, const ReportDataSources &sources, const ReportHooks &hooks)
{
    try {
        PreparedReport out;
        PrepareReport(tpl, sources, ReportVariables(), hooks, out);
    } catch (const EReportError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// A memo of auto width beside the paper's right edge: an address at left
// 450 on A4, whose text would end at 1 041.8 on a paper 793.7 wide, reaches
// the printable area's edge (a page column's in columns) and wraps there,
// growing as a stretching memo does, whatever its own wrapping; one of fixed
// height prints wrapped where its height holds the lines and is refused,
// naming it, where it does not; a short text keeps its own width.
TEST_F(ReportPrintsWholeTest, AutoWidthStopsAtThePaper)
{
    const QString address = QStringLiteral("Malá vodní elektrárna Pod Skalou s.r.o., Dlouhá 1234/56, 123 45 Horní Dolní");
    const struct {
        const char *name;
        const char *page;   // the page's attributes
        const char *memo;   // mAdresa's attributes
        QString text;
        double right;       // where its band's room ends, from the printable area's left edge
        int lines;
    } cases[] = {
        {"grows", "", R"(left="450" width="100" height="20" stretch="grow")", address, 718.1, 2},
        {"fixed_tall_enough", "", R"(left="450" width="100" height="60")", address, 718.1, 2},
        {"no_wrap_wraps", "", R"(left="450" width="100" height="20" stretch="grow" wordWrap="false")", address, 718.1, 2},
        {"column", R"(columns="2" columnGap="10")", R"(left="100" width="100" height="20" stretch="grow")", address, 354.05, 2},
        {"short", "", R"(left="450" width="100" height="20")", QStringLiteral("Horní Dolní"), 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReportTemplate tpl = ReportTemplate::fromXml(QStringLiteral(R"(<report name="Adresa"><page name="Page1" paper="A4" %1>
          <masterData name="Data" height="40" rowCount="1">
            <memo name="mOdberatel" width="300" height="20">Odběratel:</memo>
            <memo name="mAdresa" top="20" autoWidth="true" %2/>
          </masterData>
          <reportSummary name="Souhrn" height="20"><memo name="mKonec" width="300" height="20">Konec</memo></reportSummary>
        </page></report>)")
                                                         .arg(QString::fromLatin1(c.page), QString::fromLatin1(c.memo))
                                                         .toUtf8());
        tpl.findAs<ReportMemo>(QStringLiteral("mAdresa"))->setPlainText(c.text);
        const PreparedReport probe = prepare(tpl);
        const PreparedItem *item = findItem(probe.pages.at(0), QStringLiteral("mAdresa"));
        ASSERT_TRUE(item);
        const QStringList lines = printedLines(*item);
        EXPECT_EQ(lines.size(), c.lines) << lines.join(QLatin1Char('|')).toStdString();
        const QRectF printable = tpl.pages.front()->printableRect();
        if (c.right > 0)
            EXPECT_NEAR(item->rect.right(), printable.left() + c.right, 0.1);
        else
            EXPECT_LT(item->rect.width(), 100);
        printWhole(tpl, QString::fromLatin1(c.name), {{QStringLiteral("mAdresa"), c.text}}, lines);
    }

    // Of fixed height, one line high: the wrapped address would be cut.
    ReportTemplate fixed = ReportTemplate::fromXml(framed(QStringLiteral(R"(
      <masterData name="Data" height="20" rowCount="1"><memo name="mAdresa" left="450" width="100" height="20" autoWidth="true"/></masterData>)")));
    fixed.findAs<ReportMemo>(QStringLiteral("mAdresa"))->setPlainText(address);
    EXPECT_TRUE(printError(fixed, sources, hooks)
                    .startsWith(QStringLiteral("Chyba v objektu \"mAdresa\": text s automatickou šířkou sahá až k pravému "
                                               "okraji tisku, zalomený je vysoký")))
        << printError(fixed, sources, hooks).toStdString();
}

// A width of 0 is refused for an object and a table column, at load and
// where a hook or a table's event sets it, with the same message naming the
// object; page and label columns of width 0 share out the page and print.
TEST_F(ReportPrintsWholeTest, ZeroWidths)
{
    const QString zeroMemo = QStringLiteral("Objekt \"mJmeno\": width=\"0\" musí být větší než 0 (objekt nulové šířky by se nevytiskl)");
    const QString zeroColumn =
        QStringLiteral("Objekt \"tTabulka\": columnWidth=\"0\" musí být větší než 0 (sloupec nulové šířky by se nevytiskl)");
    const QString table = QStringLiteral(R"(<masterData name="Data" height="20" rowCount="1">
        <table name="tTabulka" width="600" height="20" columnWidth="%1"/></masterData>)");
    for (const auto &[xml, message] :
         {std::pair{framed(QStringLiteral(R"(<masterData name="Data" height="20" rowCount="1"><memo name="mJmeno" height="20">Jméno</memo></masterData>)")),
                    zeroMemo},
          std::pair{framed(table.arg(0)), zeroColumn}}) {
        try {
            ReportTemplate::fromXml(xml);
            ADD_FAILURE() << "loaded";
        } catch (const EReportError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Šablona sestavy: ") + message);
        }
    }

    // Set while printing: the print stops with the same message.
    addPeople(20);
    hooks.beforePrint = [](ReportComponent &c, const ReportPrintState &) {
        if (c.name == QLatin1StringView("mJmeno"))
            static_cast<ReportMemo &>(c).width = 0;
        if (auto *t = dynamic_cast<ReportTable *>(&c)) {
            t->clear();
            for (int r = 0; r < 20; ++r)
                t->addValue(r, QStringLiteral("Jméno"), Variant(QStringLiteral("Osoba %1").arg(r + 1)));
            t->onColumnWidth = [](ReportTable &, int, double &width) { width = 0; };
        }
    };
    const ReportTemplate memoByHook = ReportTemplate::fromXml(framed(QStringLiteral(R"(
      <masterData name="Data" dataSet="Lide" height="20"><memo name="mJmeno" width="200" height="20">[Lide."Nazev"]</memo></masterData>)")));
    EXPECT_EQ(printError(memoByHook, sources, hooks), zeroMemo);
    EXPECT_EQ(printError(ReportTemplate::fromXml(framed(table.arg(80))), sources, hooks), zeroColumn);
    hooks.beforePrint = nullptr;

    // Page columns and labels 0 wide: the printable width shared out.
    QStringList names;
    for (int i = 1; i <= 20; ++i)
        names << QStringLiteral("Osoba %1").arg(i);
    const struct {
        const char *name;
        const char *page, *band; // attributes
        double second;           // where the second column or label starts
    } shared[] = {
        {"page_columns", R"(columns="2" columnWidth="0" columnGap="10")", R"(height="60")", (718.1 - 10) / 2 + 10},
        {"labels", "", R"(height="60" columns="3" columnWidth="0" columnGap="10")", (718.1 - 20) / 3 + 10},
    };
    for (const auto &c : shared) {
        SCOPED_TRACE(c.name);
        const ReportTemplate tpl = ReportTemplate::fromXml(QStringLiteral(R"(<report name="Sloupce"><page name="Page1" paper="A4" %1>
          <masterData name="Data" dataSet="Lide" %2><memo name="mJmeno" width="200" height="20" frame="all">[Lide."Nazev"]</memo></masterData>
        </page></report>)")
                                                               .arg(QString::fromLatin1(c.page), QString::fromLatin1(c.band))
                                                               .toUtf8());
        // Names side by side share their lines in the PDF: each once among them.
        const PreparedReport r =
            printWhole(tpl, QString::fromLatin1(c.name), {{QStringLiteral("mJmeno"), names.join(QLatin1Char(' '))}}, {});
        const QString pdf = runTool(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-raw"), dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf")),
                                     QStringLiteral("-")});
        for (const QString &name : names)
            EXPECT_EQ(pdf.count(QRegularExpression(name + QStringLiteral("\\b"))), 1) << name.toStdString();
        const double left = tpl.pages.front()->printableRect().left();
        bool second = false;
        for (const PreparedPage &page : r.pages)
            for (const PreparedItem &item : page.items)
                second = second || std::abs(item.rect.left() - left - c.second) < 0.5;
        EXPECT_TRUE(second) << "nothing in the second column";
    }
}

namespace {

// The part `area` (pixels at 300 dpi) of a PDF's first page rendered at 300 dpi.
QImage pdfAt300Dpi(const QString &pdf, const QRect &area, const QString &prefix)
{
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
             QStringLiteral("1"), QStringLiteral("-x"), QString::number(area.x()), QStringLiteral("-y"),
             QString::number(area.y()), QStringLiteral("-W"), QString::number(area.width()), QStringLiteral("-H"),
             QString::number(area.height()), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The mean difference of two pictures' channels, 0 to 255.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

// A photo per row from a blob field, 150 rows of 2 000 × 2 000 pixels (16 MB
// each decoded) printed 5 cm wide: each is kept at 300 dpi, 591 × 591, so
// the prepared report holds some 200 MB rather than 2.4 GB, and prints
// whole; in the PDF each photo is 300 dpi and looks at 300 dpi as the full
// photo does.
TEST_F(ReportPrintsWholeTest, APhotoPerRowCostsWhatItPrints)
{
    const int rows = 150;
    MemTable plants;
    plants.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    plants.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 60);
    plants.GetFieldDefs().add(QStringLiteral("Foto"), ftBlob);
    plants.Open();
    QStringList names;
    for (int i = 1; i <= rows; ++i) {
        names << QStringLiteral("Výrobna %1").arg(i);
        plants.AppendRecord({Variant(i), Variant(names.back()), Variant(PlantPhotoJpeg(i))});
    }
    sources.add(QStringLiteral("Vyrobny"), &plants);
    const ReportTemplate tpl = ReportTemplate::fromXml(QByteArrayLiteral(R"(<report name="Fotky"><page name="Page1" paper="A4">
      <masterData name="Data" dataSet="Vyrobny" height="195">
        <picture name="pFoto" width="189" height="189" dataSet="Vyrobny" dataField="Foto"/>
        <memo name="mNazev" left="200" width="300" height="20">[Vyrobny."Nazev"]</memo>
      </masterData>
      <pageFooter name="Paticka" height="20"><memo name="mStrana" width="300" height="20">Strana [Page]</memo></pageFooter>
    </page></report>)"));
    const PreparedReport r = printWhole(tpl, QStringLiteral("photos"), {{QStringLiteral("mNazev"), names.join(QLatin1Char(' '))}},
                                        names);
    int photos = 0;
    for (const PreparedPage &page : r.pages)
        for (const PreparedItem &item : page.items)
            if (item.kind == PreparedItemKind::Picture) {
                ++photos;
                EXPECT_EQ(item.style->image.size(), QSize(591, 591));
            }
    EXPECT_EQ(photos, rows);
    const long long bytes = PreparedReportBytes(r);
    EXPECT_LT(bytes, 250LL << 20) << "MB: " << (bytes >> 20);
    EXPECT_GT(bytes, rows * 591LL * 591 * 4) << "every photo counted";

    // In the PDF at 300 dpi.
    const QString pdf = dir.filePath(QStringLiteral("photos.pdf"));
    const QStringList list = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    int listed = 0;
    for (const QString &line : list.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() < 14)
            continue;
        ++listed;
        EXPECT_EQ(f[3].toInt(), 591);
        EXPECT_NEAR(f[12].toDouble(), 300, 1);
    }
    EXPECT_EQ(listed, rows);

    // The first photo as kept and as the full photo prints, both at 300 dpi: the same.
    const PreparedItem *photo = findItem(r.pages.front(), QStringLiteral("pFoto"));
    ASSERT_TRUE(photo);
    PreparedReport kept, full;
    for (PreparedReport *one : {&kept, &full}) {
        one->pages.push_back(r.pages.front());
        one->pages.front().items = {*photo};
    }
    auto style = std::make_shared<ReportItemStyle>(*photo->style);
    style->image = QImage::fromData(PlantPhotoJpeg(1));
    ASSERT_EQ(style->image.width(), 2000);
    full.pages.front().items.front().style = style;
    const QRect area =
        QRectF(photo->rect.topLeft() * 300 / 96, photo->rect.size() * 300 / 96).toAlignedRect().adjusted(2, 2, -2, -2);
    QImage shown[2];
    for (int i = 0; i < 2; ++i) {
        const QString name = i == 0 ? QStringLiteral("kept") : QStringLiteral("full");
        ExportReportToPdf(i == 0 ? kept : full, dir.filePath(name + QStringLiteral(".pdf")), {});
        shown[i] = pdfAt300Dpi(dir.filePath(name + QStringLiteral(".pdf")), area, dir.filePath(name));
        ASSERT_EQ(shown[i].size(), area.size());
    }
    KeepScreenshotCopy(dir.filePath(QStringLiteral("kept.png")), ScreenshotTestName() + QStringLiteral("_kept.png"));
    EXPECT_LT(meanDifference(shown[0], shown[1]), 2.0);
}
