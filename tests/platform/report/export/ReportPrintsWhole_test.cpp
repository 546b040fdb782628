// Content taller than the room a page gives it printed whole: long texts
// with any padding, frame and alignment, rich text, labels, pictures taller
// or wider than the page, footers that grow with the rows. Each case is
// checked on its prepared pages and on its PDF (ReportPrintedWhole.h); the
// PDFs are kept (PELVAR_SCREENSHOTS) to be looked at.

#include "ExportTestSupport.h"
#include "ReportPdfExport.h"
#include "ReportPrintedWhole.h"
#include "ReportRtfCodec.h"
#include "RtfWriter.h"
#include "Screenshot.h"

#include <QImage>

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

} // namespace
