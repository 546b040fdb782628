// Content taller than the room a page gives it printed whole: long texts
// with any padding, frame and alignment, rich text, labels, pictures taller
// or wider than the page, footers that grow with the rows. Each case is
// checked on its prepared pages and on its PDF (ReportPrintedWhole.h); the
// PDFs are kept (PELVAR_SCREENSHOTS) to be looked at.

#include "ExportTestSupport.h"
#include "ReportPdfExport.h"
#include "ReportPrintedWhole.h"
#include "ReportRtfCodec.h"
#include "RtfPictures.h"
#include "RtfWriter.h"
#include "Screenshot.h"

#include <QImage>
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
