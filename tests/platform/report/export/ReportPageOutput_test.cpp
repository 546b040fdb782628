/*
 * Prepared reports are exported to PDF or drawn as page images, and the result is read back and
 * compared with what the report holds. Some reports come from a template or a data table; others
 * are pages built item by item, so that positions are known in advance. PDFs are read through
 * pdfinfo, pdftotext and pdfimages, page images pixel by pixel. Positions are in report units of
 * 1/96 inch, so at 96 dpi one unit is one pixel, and other resolutions and PDF points are scaled
 * back to units. Files go to a temporary directory owned by the test that writes them, so the
 * tests share no state.
 */
#include "ExportTestSupport.h"
#include "LineArtStamp.h"
#include "ReportError.h"
#include "ReportImageExport.h"
#include "ReportPdfExport.h"
#include "ReportRtfCodec.h"
#include "ReportTextLayout.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace {

QByteArray pngBytes(const QImage &image)
{
    // Declared before the buffer, which writes straight into it through the pointer and so must be
    // destroyed first.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Exports a two-page report and reads it back twice: pdfinfo gives the page count, paper size and
// document properties, pdftotext the text of each page. Accented letters in both show that the
// text is stored as real characters, not only as glyph shapes.
TEST(ReportPdfExportTest, WritesPagesTextAndDocumentInfo)
{
    QTemporaryDir dir;
    MemTable table;
    const PreparedReport report = czechReport(table);
    // The footers looked for below, "Strana 1 z 2" and "Strana 2 z 2", hold only for a report of
    // exactly two pages.
    ASSERT_EQ(report.pageCount(), 2);
    const QString file = dir.filePath(QStringLiteral("cenik.pdf"));
    ExportReportToPdf(report, file,
                      {QStringLiteral("Ceník výroben"), QStringLiteral("Morvex s.r.o."), QStringLiteral("Přehled"),
                       QStringLiteral("PELVAR")});
    const QString info = runTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    // pdfinfo pads its labels so that values start in one column; the spaces in these strings are
    // part of the match.
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           Ceník výroben"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Author:          Morvex s.r.o."))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Subject:         Přehled"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Creator:         PELVAR"))) << info.toStdString();
    // A5 is 148 x 210 mm, that is 419.5 x 595.3 points, expected here in whole points.
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       420 x 595 pts (A5)"))) << info.toStdString();

    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // pdftotext ends each page with a form feed, so two pages split into three parts, the last one
    // empty. That is why the size is checked as a minimum.
    const QStringList pages = text.split(QChar(0x0C));
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Přehled výroben – ěščřžýáíé")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Žluťoučký kůň č. 1")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Ústí nad Labem")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1 234,57")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Strana 1 z 2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Strana 2 z 2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Žluťoučký kůň č. 40")));
}

// Pictures from PNG files (a palette stamp, a signature with transparency,
// a true-colour scan) are stored losslessly: the image taken back out of the
// PDF has the source's pixels.
TEST(ReportPdfExportTest, PicturesFromLosslessSourcesKeepTheirPixels)
{
    const struct {
        const char *name;
        QImage::Format format;
    } cases[] = {
        {"palette stamp", QImage::Format_Indexed8},
        {"transparent signature", QImage::Format_ARGB32},
        {"true-colour scan", QImage::Format_RGB32},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray png = pngBytes(LineArtStamp(c.format));
        // The reference is decoded from the same PNG bytes the template gets. Converting it to
        // ARGB32 gives the palette and opaque cases an alpha value too, so one comparison serves
        // all three.
        const QImage source = QImage::fromData(png).convertToFormat(QImage::Format_ARGB32);
        const QByteArray xml = R"(<report name="Razítko"><page name="Page1" paper="A5">
            <reportTitle name="Titul" height="120">
              <memo name="mPodpis" width="200" height="20">Podpis a razítko</memo>
              <picture name="Razitko" top="24" width="180" height="96" stretched="true" keepAspect="true">)"
                               + png.toBase64() + R"(</picture>
            </reportTitle></page></report>)";
        PreparedReport report;
        // The template has just a title band with fixed content, so it is prepared without data
        // sources, variables or hooks.
        PrepareReport(ReportTemplate::fromXml(xml), ReportDataSources(), ReportVariables(), ReportHooks(), report);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("razitko.pdf"));
        ExportReportToPdf(report, file, {});

        // page num type width height color comp bpc enc ...
        const QStringList rows = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file})
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                     .mid(2);
        // Collects the "num" column of the rows typed "image". A transparent picture also gets a
        // row for its soft mask, which has another type and must not count as a second picture.
        QStringList images;
        for (const QString &row : rows) {
            const QStringList f = row.simplified().split(QLatin1Char(' '));
            // The encoding is read from f[8], so a row needs at least nine fields.
            ASSERT_GE(f.size(), 9) << row.toStdString();
            if (f[2] == QLatin1String("image")) {
                images << f[1];
                EXPECT_NE(f[8], QLatin1String("jpeg")) << row.toStdString();
            }
        }
        // Exactly one picture is expected, since its number picks the extracted file below.
        ASSERT_EQ(images.size(), 1) << rows.join(QLatin1Char('\n')).toStdString();
        runTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), file, dir.filePath(QStringLiteral("obr"))});
        // pdfimages names its files by the image's number in at least three digits: number 0
        // becomes obr-000.png.
        const QImage back(dir.filePath(QStringLiteral("obr-%1.png").arg(images[0].toInt(), 3, 10, QLatin1Char('0'))));
        // Equal sizes show that the picture was not resampled to its 180 x 96 box, and keep the
        // coordinates below valid in both images.
        ASSERT_EQ(back.size(), source.size());
        int differing = 0;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const QColor a = source.pixelColor(x, y);
                // Only fully opaque pixels are compared: transparency is stored apart from the
                // colours, so the colour under a transparent pixel need not survive. The
                // comparison adds 0 or 1, which gives one total instead of a failure per pixel.
                if (a.alpha() == 255) differing += back.pixelColor(x, y).rgb() != a.rgb();
            }
        EXPECT_EQ(differing, 0);
    }
}

// A page of a filled box, a line and a text, drawn by the image output and
// by hand: the pixels agree within antialiasing, the text has ink only in its box.
TEST(ReportPageOutputTest, PageImageMatchesTheExpectedDrawing)
{
    PreparedReport report;
    PreparedPage page;
    page.width = 200;
    page.height = 100;
    auto box = std::make_shared<ReportItemStyle>();
    box->fill = QColor(0, 0, 255);
    // Width 0 has to mean no outline. A one-pixel black frame round the 60 x 40 box would change
    // about 200 pixels, far over the 20 allowed below.
    box->pen.width = 0;
    auto line = std::make_shared<ReportItemStyle>();
    line->pen.width = 2;
    auto text = std::make_shared<ReportItemStyle>();
    text->font.size = 14;
    page.items.push_back({PreparedItemKind::Shape, QStringLiteral("Box"), QRectF(20, 20, 60, 40), {}, {}, box});
    page.items.push_back({PreparedItemKind::Line, QStringLiteral("Line"), QRectF(100, 10, 90, 0), {}, {}, line});
    page.items.push_back({PreparedItemKind::Text, QStringLiteral("Text"), QRectF(100, 40, 90, 30), QStringLiteral("Ťuk"), {}, text});
    report.pages.push_back(page);

    QTemporaryDir dir;
    // At 96 dpi the 200 x 100 unit page becomes 200 x 100 pixels, so item rectangles serve as
    // pixel rectangles below.
    const QStringList files = ExportReportToImages(report, dir.filePath(QStringLiteral("strana.png")), "PNG", 96);
    ASSERT_EQ(files.size(), 1);
    const QImage image = QImage(files[0]).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(200, 100));

    QImage expected(200, 100, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        p.fillRect(QRect(20, 20, 60, 40), QColor(0, 0, 255));
        // The line lies at y = 10 with a pen 2 wide, so it covers one unit to either side: rows 9
        // and 10.
        p.fillRect(QRect(100, 9, 90, 2), Qt::black);
    }
    const QRect textBox(100, 40, 90, 30);
    int differing = 0, ink = 0, strayInk = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor a = image.pixelColor(x, y);
            // Glyph shapes depend on the font and its rendering, so pixels in the text's box are
            // only counted as ink, not compared.
            if (textBox.contains(x, y)) {
                ink += a.lightness() < 128;
                continue;
            }
            const QColor b = expected.pixelColor(x, y);
            // The largest difference among the three channels decides. White against a light grey
            // of 200 gives 55 and passes; against a mid grey of 128 it gives 127 and counts as
            // differing.
            const int diff = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
            differing += diff > 96;
            // Dark pixels where the drawing should be white are counted apart, because the
            // allowance of 20 for edges would otherwise hide a few pixels of text outside its box.
            strayInk += diff > 96 && b == Qt::white && a.lightness() < 128;
        }
    EXPECT_LE(differing, 20); // edge pixels only
    EXPECT_EQ(strayInk, 0);
    EXPECT_GT(ink, 40);
}

// A page too large to draw whole at the asked resolution (5 m square, 3.4
// gigapixels at 150 dpi) is drawn at the highest resolution that stays
// within the limit, with its content where it belongs; a page of usual size
// keeps the resolution asked for. A part of a page is drawn as it stands in
// the whole.
TEST(ReportPageOutputTest, PageImagesStayWithinTheirLimit)
{
    PreparedPage huge;
    // Millimetres to report units: 5000 mm is about 18 898 units.
    huge.width = huge.height = 5000 * 96 / 25.4;
    auto box = std::make_shared<ReportItemStyle>();
    box->fill = QColor(0, 0, 255);
    box->pen.width = 0;
    // A square of 20 cm at the bottom right corner.
    const double side = 200 * 96 / 25.4;
    huge.items.push_back({PreparedItemKind::Shape, QStringLiteral("Box"),
                          QRectF(huge.width - side, huge.height - side, side, side), {}, {}, box});
    PreparedReport report;
    report.pages.push_back(huge);

    QTemporaryDir dir;
    const QStringList files = ExportReportToImages(report, dir.filePath(QStringLiteral("plakat.png")), "PNG", 150);
    ASSERT_EQ(files.size(), 1);
    const QImage image(files[0]);
    ASSERT_FALSE(image.isNull());
    EXPECT_LE(qint64(image.width()) * image.height(), ReportMaxPageImagePixels);
    // The lower bound matters as much as the limit: without it, an image reduced far more than
    // necessary would pass.
    EXPECT_GT(qint64(image.width()) * image.height(), ReportMaxPageImagePixels * 9 / 10);
    EXPECT_EQ(image.width(), image.height());
    const int dpi = ReportPageImageDpi(huge, 150);
    // The file must record the reduced resolution, not the 150 asked for, or the image would no
    // longer have the page's physical size. PNG keeps it in dots per metre: 96 dpi would be 3780.
    EXPECT_EQ(image.dotsPerMeterX(), std::lround(dpi / 0.0254));
    EXPECT_EQ(image.pixelColor(image.width() - 5, image.height() - 5), QColor(0, 0, 255));
    // The square takes the last 200 of 5000 mm, so it starts at 96 % of the width and height; a
    // point at 90 % is still white.
    EXPECT_EQ(image.pixelColor(image.width() * 9 / 10, image.height() * 9 / 10), QColor(Qt::white));

    PreparedPage a4;
    a4.width = 210 * 96 / 25.4;
    a4.height = 297 * 96 / 25.4;
    EXPECT_EQ(ReportPageImageDpi(a4, 300), 300);
    // 210 mm at 150 dpi is 1240.2 pixels and 297 mm is 1753.9; both are rounded up, so a partly
    // covered last pixel is kept.
    EXPECT_EQ(RenderReportPage(a4, 150).size(), QSize(1241, 1754));

    // The bottom right corner of the huge page at 96 dpi, alone.
    const QRect corner(int(huge.width) - 1000, int(huge.height) - 1000, 1000, 1000);
    // The region is given in pixels of the whole page at that resolution. It starts at 17 897 and
    // the square at about 18 141.7, so in the part the square begins near x = 245, between the
    // points tested at 230 and 250.
    const QImage part = RenderReportPageRegion(huge, 96, corner);
    ASSERT_EQ(part.size(), QSize(1000, 1000));
    EXPECT_EQ(part.pixelColor(990, 990), QColor(0, 0, 255));
    EXPECT_EQ(part.pixelColor(250, 990), QColor(0, 0, 255));
    EXPECT_EQ(part.pixelColor(230, 990), QColor(Qt::white)) << "the square begins 756 units from the corner";
    // Moved down by a page height, the region starts below the page's bottom edge, and the result
    // is an empty image rather than a white one.
    EXPECT_EQ(RenderReportPageRegion(huge, 96, corner.translated(0, int(huge.height))).size(), QSize(0, 0))
        << "nothing of the page below it";
}

// A single line of text, left-, right- or centre-aligned in a box just as
// wide as it measured, prints within the box and about as wide as measured:
// in a PDF (600 dpi, read back by pdftotext) and in page images at several
// resolutions.
TEST(ReportPageOutputTest, TextPrintsAsWideAsItWasMeasured)
{
    const QString text = QStringLiteral("Množství elektřiny dodané: 123 456 789 012,00 kWh");
    const ReportHAlign aligns[] = {ReportHAlign::Left, ReportHAlign::Right, ReportHAlign::Center};
    PreparedReport report;
    PreparedPage page;
    page.width = 600;
    page.height = 140;
    // Measured with a default ReportFont, because the styles below leave their font at its
    // default; the two have to stay the same for the widths to agree.
    const double measured = ReportTextMetrics(ReportFont().toQFont()).width(text);
    std::vector<QRectF> inks; // where each text's glyphs should stand
    for (size_t i = 0; i < std::size(aligns); ++i) {
        auto style = std::make_shared<ReportItemStyle>();
        style->hAlign = aligns[i];
        // Wider than the text for the aligned ones, so the alignment shows.
        const double width = measured + 4 + (aligns[i] == ReportHAlign::Left ? 0 : 60);
        // The boxes start at 20, 60 and 100 and are 20 high, so the lines of text never share a
        // row of pixels.
        const QRectF box(20, 20 + 40 * static_cast<double>(i), width, 20);
        // The text stands 2 units inside the box's edge. Were it 300 wide, the left one would
        // start at 22; the others, in boxes 364 wide ending at 384, would start at 384 - 2 - 300 =
        // 82 when right-aligned and 202 - 150 = 52 when centred.
        const double left = aligns[i] == ReportHAlign::Left    ? box.left() + 2
                          : aligns[i] == ReportHAlign::Right ? box.right() - 2 - measured
                                                             : box.center().x() - measured / 2;
        inks.emplace_back(left, box.top(), measured, box.height());
        page.items.push_back({PreparedItemKind::Text, QStringLiteral("T%1").arg(i), box, text, {}, style});
    }
    report.pages.push_back(page);

    for (const int dpi : {96, 150, 300}) {
        SCOPED_TRACE(dpi);
        const QImage image = RenderReportPage(page, dpi);
        const double unit = dpi / 96.0;
        for (const QRectF &ink : inks) {
            // These starting values make a text that left no ink fail: first stays at the page's
            // right edge and last + 1 is 0. The scan covers the full width of the page, so ink
            // beyond the box's sides is found too.
            int first = image.width(), last = -1;
            for (int y = static_cast<int>(ink.top() * unit); y < static_cast<int>(ink.bottom() * unit); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y).lightness() < 160) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            // Glyphs stand a little inside their advances.
            EXPECT_GE(first / unit, ink.left() - 0.5);
            EXPECT_LE(first / unit, ink.left() + 2);
            // last is the index of a pixel, so its right edge is at last + 1.
            EXPECT_LE((last + 1) / unit, ink.right() + 0.5);
            EXPECT_GE((last + 1) / unit, ink.right() - 2);
        }
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sirka.pdf"));
    ExportReportToPdf(report, file, {});
    const QString words = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // With -bbox, pdftotext lists each word with its box in points; the captures are the left, top
    // and right edges.
    const QRegularExpression word(QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)")re"));
    for (const QRectF &ink : inks) {
        double first = 1e9, last = -1;
        for (auto it = word.globalMatch(words); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const double top = m.captured(2).toDouble() / 0.75; // points to report units
            // A word's box may start a little above the text's own box, hence the 5 units of
            // slack. The windows run from 15 to 40, 55 to 80 and 95 to 120, so no word is taken
            // for two lines.
            if (top >= ink.top() - 5 && top < ink.bottom()) {
                first = std::min(first, m.captured(1).toDouble() / 0.75);
                last = std::max(last, m.captured(3).toDouble() / 0.75);
            }
        }
        // Tighter than for the images, since the word boxes follow the glyphs' advances, as the
        // measured width does, and not their ink.
        EXPECT_NEAR(first, ink.left(), 0.3) << words.toStdString();
        EXPECT_NEAR(last, ink.right(), 0.3);
    }
}

// Checks the measuring and the drawing of rich text: the same text must be taller at width 60 than
// at 400, which shows that it wraps, and its ink must lie inside the item's rectangle.
TEST(ReportPageOutputTest, RichTextDrawsThroughTheCodec)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi {\\b Tu\\u269?n\\u283?} a dlouh\\u253? text, kter\\u253? se zalom\\u237?.}");
    EXPECT_GT(ReportRichTextHeight(rtf, 60), ReportRichTextHeight(rtf, 400));
    PreparedPage page;
    page.width = 200;
    page.height = 100;
    page.items.push_back({PreparedItemKind::RichText, QStringLiteral("Rich"), QRectF(20, 20, 160, 40), rtf, {},
                          std::make_shared<ReportItemStyle>()});
    const QImage image = RenderReportPage(page, 96);
    // Each dark pixel goes to one of two counters, by whether it lies in the item's rectangle. At
    // 96 dpi that rectangle is the same in pixels as in units.
    int inside = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            (QRect(20, 20, 160, 40).contains(x, y) ? inside : outside) += image.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
}

} // namespace
