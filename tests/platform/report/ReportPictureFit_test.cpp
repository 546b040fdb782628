// Pictures as a prepared report keeps them: no more pixels than their box
// needs at 300 dpi, only what their box shows, at the same size on paper;
// and the memory a prepared report's pictures take, each counted once.

#include "PreparedReport.h"
#include "ReportPictureFit.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Four quadrants of their own colours, so what a fitted picture shows can be told apart.
// `dpm` dots per metre: 3 780 is 96 dpi, a pixel a report unit.
QImage quadrants(int width, int height, int dpm = 3780)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height / 2, Qt::red);
    p.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    p.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    p.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    p.end();
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

// The size on paper (report units) the outputs draw a picture at when not stretched.
QSizeF naturalSize(const QImage &image)
{
    return {image.width() * 3780.0 / image.dotsPerMeterX(), image.height() * 3780.0 / image.dotsPerMeterY()};
}

} // namespace

TEST(ReportPictureFitTest, KeepsWhatTheBoxShowsAt300Dpi)
{
    const struct {
        const char *name;
        QImage image;
        QSizeF box;
        ReportPictureFitting fitting;
        QSize pixels;   // kept
        QSizeF natural; // its size on paper, as before
        QRgb topLeft;   // the colour of its first pixel
    } cases[] = {
        // A photo 5 cm wide: 189 units at 300 dpi are 591 pixels.
        {"photo_5cm", quadrants(2000, 2000), {189, 189}, {}, {591, 591}, {2000, 2000}, qRgb(255, 0, 0)},
        // In its proportions the box leaves it 47.25 high.
        {"wide_in_aspect", quadrants(4000, 1000), {189, 189}, {}, {591, 148}, {4000, 1000}, qRgb(255, 0, 0)},
        // Out of them each side as drawn.
        {"stretched_both_ways", quadrants(2000, 2000), {400, 100}, {true, false, false}, {1250, 313}, {2000, 2000},
         qRgb(255, 0, 0)},
        // At its own size the box cuts it: its top-left corner, or its middle when centred.
        {"own_size_cut", quadrants(2000, 2000), {189, 100}, {false, true, false}, {189, 100}, {189, 100}, qRgb(255, 0, 0)},
        {"own_size_centred", quadrants(2000, 2000), {189, 100}, {false, true, true}, {190, 100}, {190, 100},
         qRgb(255, 0, 0)},
        // About 600 dpi at its own size: all of it shows, at half its pixels.
        {"own_size_600dpi", quadrants(1200, 1200, 23625), {300, 300}, {false, true, false}, {600, 600}, {192, 192},
         qRgb(255, 0, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage fitted = ReportPictureForBox(c.image, c.box, c.fitting);
        EXPECT_EQ(fitted.size(), c.pixels);
        const QSizeF natural = naturalSize(fitted);
        EXPECT_NEAR(natural.width(), c.natural.width(), c.natural.width() * 0.001);
        EXPECT_NEAR(natural.height(), c.natural.height(), c.natural.height() * 0.001);
        EXPECT_EQ(fitted.pixel(0, 0), c.topLeft);
    }
    // Centred, the cut part is the middle: all four quadrants meet in it.
    const QImage centred = ReportPictureForBox(quadrants(2000, 2000), {189, 100}, {false, true, true});
    EXPECT_EQ(centred.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(centred.pixel(189, 0), qRgb(0, 255, 0));
    EXPECT_EQ(centred.pixel(0, 99), qRgb(0, 0, 255));
    EXPECT_EQ(centred.pixel(189, 99), qRgb(255, 255, 0));
}

TEST(ReportPictureFitTest, APictureWithNoMoreThanItNeedsStaysItself)
{
    const QImage small = quadrants(300, 300);
    for (const ReportPictureFitting fitting : {ReportPictureFitting{}, ReportPictureFitting{false, true, false}}) {
        const QImage fitted = ReportPictureForBox(small, {400, 400}, fitting);
        EXPECT_EQ(fitted.cacheKey(), small.cacheKey()) << "its pixels shared, not copied";
    }
    EXPECT_TRUE(ReportPictureForBox(QImage(), {100, 100}, {}).isNull());
    // Fewer pixels never take more memory, nor lose their colours: a
    // signature of one or eight bits a pixel at 600 dpi stays as it is, as
    // at 300 dpi in 32 bits it would take no less.
    for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_Indexed8}) {
        QImage signature(2400, 600, format);
        signature.setColorCount(2);
        signature.setColor(0, qRgb(255, 255, 255));
        signature.setColor(1, qRgb(0, 0, 90));
        signature.fill(1);
        signature.setDotsPerMeterX(23625);
        signature.setDotsPerMeterY(23625);
        const QImage fitted = ReportPictureForBox(signature, {384, 96}, {});
        EXPECT_LE(fitted.sizeInBytes(), signature.sizeInBytes()) << format;
        EXPECT_EQ(fitted.width(), 2400) << format;
        EXPECT_EQ(fitted.pixel(0, 0), qRgb(0, 0, 90)) << format;
    }
    // Of eight bits at 1 200 dpi it is smaller at 300 dpi, in its colours.
    QImage scan(4800, 1200, QImage::Format_Indexed8);
    scan.setColorCount(1);
    scan.setColor(0, qRgb(0, 0, 90));
    scan.fill(0);
    scan.setDotsPerMeterX(47250);
    scan.setDotsPerMeterY(47250);
    const QImage fitted = ReportPictureForBox(scan, {384, 96}, {});
    EXPECT_EQ(fitted.size(), QSize(1200, 300));
    EXPECT_EQ(fitted.pixel(600, 150), qRgb(0, 0, 90));
    EXPECT_EQ(ReportPictureForBox(small, {0, 100}, {}).cacheKey(), small.cacheKey());
}

TEST(ReportPictureFitTest, PicturesCountOnceWhereverTheyPrint)
{
    const auto pictureItem = [](const QImage &image) {
        PreparedItem item;
        item.kind = PreparedItemKind::Picture;
        auto style = std::make_shared<ReportItemStyle>();
        style->image = image;
        item.style = style;
        return item;
    };
    const QImage logo = quadrants(200, 100), photo = quadrants(300, 300);
    PreparedReport report;
    report.pages.resize(3);
    for (PreparedPage &page : report.pages) {
        page.items.push_back(pictureItem(logo)); // the same pixels on every page
        PreparedItem text;
        text.text = QStringLiteral("Strana");
        page.items.push_back(text);
    }
    report.pages[1].items.push_back(pictureItem(photo));
    const long long items = 7 * static_cast<long long>(sizeof(PreparedItem));
    const long long texts = 3 * QStringLiteral("Strana").capacity() * static_cast<long long>(sizeof(QChar));
    EXPECT_EQ(PreparedReportBytes(report), items + texts + logo.sizeInBytes() + photo.sizeInBytes());
    // A copy of a picture whose pixels changed is a picture of its own.
    QImage changed = logo;
    changed.setPixel(0, 0, qRgb(1, 2, 3));
    report.pages[2].items.push_back(pictureItem(changed));
    EXPECT_EQ(PreparedReportBytes(report),
              items + static_cast<long long>(sizeof(PreparedItem)) + texts + 2 * logo.sizeInBytes() + photo.sizeInBytes());
}
