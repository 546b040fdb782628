// Pictures as a prepared report keeps them: no more pixels than their box
// needs at 300 dpi, only what their box shows, at the same size on paper;
// and the memory a prepared report's pictures take, each counted once.

#include "GifBmpWriters.h"
#include "PreparedReport.h"
#include "ReportBigPictures.h"
#include "ReportError.h"
#include "ReportPictureDecode.h"
#include "ReportPictureFit.h"
#include "ReportTestSupport.h"
#include "PictureDecodeCount.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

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

QByteArray saved(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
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

namespace {

// A JPEG of 64 × 64 pixels in four quadrants of CMYK as Adobe's programs
// write it (inverted), through libjpeg: Qt's writer writes none.
QByteArray cmykJpeg()
{
    return writeJpegByRows(64, 64, 4, JCS_CMYK, 95, 0, [](unsigned char *row, int y) {
        for (int x = 0; x < 64; ++x) {
            const int quadrant = (y < 32 ? 0 : 2) + (x < 32 ? 0 : 1);
            const unsigned char inks[4][4] = {{255, 40, 40, 255}, {40, 255, 40, 255}, {40, 40, 255, 255}, {255, 255, 255, 128}};
            std::copy(inks[quadrant], inks[quadrant] + 4, row + 4 * x);
        }
    });
}

} // namespace

// JPEGs of every kind of colour decode as Qt's reader reads them: gray,
// RGB, and CMYK; at their resolution.
TEST(ReportPictureFitTest, JpegsDecodeInTheirColoursAsQtReadsThem)
{
    QImage gray(64, 64, QImage::Format_Grayscale8);
    gray.fill(90);
    gray.setDotsPerMeterX(11811); // 300 dpi
    gray.setDotsPerMeterY(11811);
    const struct {
        const char *name;
        QByteArray jpeg;
    } cases[] = {{"gray", saved(gray, "JPEG")}, {"rgb", saved(quadrants(64, 64, 11811), "JPEG")}, {"cmyk", cmykJpeg()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = QImage::fromData(c.jpeg);
        ASSERT_FALSE(expected.isNull());
        ReportEncodedPicture encoded(c.jpeg);
        const QImage image = encoded.within({64, 64});
        ASSERT_EQ(image.size(), expected.size()) << encoded.error().toStdString();
        EXPECT_EQ(image.dotsPerMeterX(), expected.dotsPerMeterX());
        for (const QPoint at : {QPoint(10, 10), QPoint(50, 10), QPoint(10, 50), QPoint(50, 50)})
            EXPECT_TRUE(nearColour(image.pixel(at), QColor(expected.pixel(at)), 2)) << at.x() << "," << at.y();
    }
}

// Pictures bigger than the image reader decodes whole (ReportBigPictures.h)
// decoded at what their box shows at 300 dpi: never empty, in their colours,
// at their size on paper.
TEST(ReportPictureFitTest, BigPicturesDecodeAtWhatTheBoxShows)
{
    const struct {
        const char *name;
        QByteArray bytes;
        bool cuts; // the reader cuts it while it decodes
    } pictures[] = {{"jpeg", bigPictureJpeg(), true}, {"png", bigPicturePng(), false}};
    for (const auto &picture : pictures) {
        SCOPED_TRACE(picture.name);
        ASSERT_TRUE(QImage::fromData(picture.bytes).isNull()) << "the reader decodes it whole: the case shows nothing";
        ReportEncodedPicture encoded(picture.bytes);
        ASSERT_EQ(encoded.error(), QString());
        EXPECT_EQ(encoded.pixels(), QSize(kBigPictureSide, kBigPictureSide));
        // 96 dpi as JPEG keeps it: 3 779 dots a metre.
        const QSizeF natural = encoded.naturalSize();
        EXPECT_NEAR(natural.width(), kBigPictureSide, 3);
        const struct {
            const char *name;
            QSizeF box;
            ReportPictureFitting fitting;
            QSize pixels;
            QColor left, right; // at its left and right edge
        } cases[] = {
            // 5 cm wide: 591 pixels at 300 dpi.
            {"stretched", {189, 189}, {}, {591, 591}, kBigPictureLeft, kBigPictureRight},
            {"stretched_out_of_aspect", {400, 100}, {true, false, false}, {1250, 313}, kBigPictureLeft, kBigPictureRight},
            // At its own size (96 dpi) the box shows its top-left corner, or
            // its middle: of a PNG, which the reader cannot cut while it
            // decodes, with fewer pixels (it is read whole within 128 MB).
            {"own_size", {189, 100}, {false, true, false}, {189, 100}, kBigPictureLeft, kBigPictureLeft},
            {"own_size_centred", {189, 100}, {false, true, true}, {190, 100}, kBigPictureLeft, kBigPictureRight},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            const QImage image = encoded.forBox(c.box, c.fitting);
            ASSERT_FALSE(image.isNull()) << encoded.error().toStdString();
            if (c.fitting.stretched || picture.cuts) {
                EXPECT_EQ(image.size(), c.pixels);
            } else {
                EXPECT_LE(image.width(), c.pixels.width());
                EXPECT_GE(image.width(), c.pixels.width() * 7 / 10);
            }
            EXPECT_TRUE(nearColour(image.pixel(2, image.height() / 2), c.left)) << std::hex << image.pixel(2, 0);
            EXPECT_TRUE(nearColour(image.pixel(image.width() - 3, image.height() / 2), c.right));
            // Fewer pixels, the same size on paper: it draws where it did
            // (of one not stretched, the part shown at one pixel a unit).
            const QSizeF expected = c.fitting.stretched ? natural : QSizeF(c.pixels);
            EXPECT_NEAR(naturalSize(image).width(), expected.width(), expected.width() * 0.003);
            EXPECT_NEAR(naturalSize(image).height(), expected.height(), expected.height() * 0.003);
        }
        // Kept by a template: within 300 dpi of its page, in its proportions.
        const QImage kept = encoded.within({2244, 3272});
        EXPECT_EQ(kept.size(), QSize(2244, 2244));
        EXPECT_NEAR(naturalSize(kept).width(), natural.width(), natural.width() * 0.003);
    }
}

namespace {

// A GIF of two colours (red above, blue below), its LZW codes all literals
// of nine bits (the table cleared before it grows), as a program may write it.
QByteArray plainGif(int width, int height)
{
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](quint32 code) {
        bits |= code << count;
        for (count += 9; count >= 8; count -= 8, bits >>= 8)
            codes += char(bits & 0xff);
    };
    put(256); // clear
    for (int i = 0, run = 0; i < width * height; ++i) {
        put(i / width < height / 2 ? 0 : 1);
        if (++run == 254) {
            put(256);
            run = 0;
        }
    }
    put(257); // end
    if (count > 0)
        codes += char(bits & 0xff);
    QByteArray gif("GIF89a");
    const auto word = [&gif](int v) {
        gif += char(v & 0xff);
        gif += char(v >> 8);
    };
    word(width);
    word(height);
    gif += QByteArray("\xf7\x00\x00", 3); // a global table of 256 colours
    QByteArray colours(3 * 256, 0);
    colours[0] = char(255);
    colours[5] = char(255);
    gif += colours;
    gif += ',';
    word(0);
    word(0);
    word(width);
    word(height);
    gif += char(0);
    gif += char(8); // the least code size (codes start a bit wider)
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif += char(block.size());
        gif += block;
    }
    gif += QByteArray("\x00;", 2);
    return gif;
}

// A BMP of eight bits a pixel coded in runs (red above, blue below), each
// line one run and its end, the picture's end after the last.
QByteArray runLengthBmp(int width, int height)
{
    return RunLengthBmp(width, height, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                        [height](int, int y) { return height - 1 - y < height / 2 ? 1 : 0; });
}

} // namespace

// Bytes that hold no picture, or a picture whose data ends early or holds
// errors, are named, in every format, never decoded into a picture with
// grey or empty parts.
TEST(ReportPictureFitTest, BytesThatHoldNoPictureAreNamed)
{
    const QByteArray png = saved(quadrants(400, 400), "PNG"), jpeg = saved(quadrants(400, 400), "JPEG"),
                     bmp = saved(quadrants(400, 400), "BMP"), gif = plainGif(300, 300), runs = runLengthBmp(200, 100);
    ASSERT_FALSE(QImage::fromData(gif).isNull());
    ASSERT_EQ(QImage::fromData(runs).pixel(0, 99), qRgb(0, 0, 255));
    QByteArray garbled = jpeg;
    for (qsizetype i = garbled.size() / 2; i < garbled.size() / 2 + 64; ++i)
        garbled[i] = char(0xff); // markers where the data should be
    // Runs of the BMP changed at line `y` (from the bottom: its run's
    // length, its colour, then its end of line, from byte 62 on).
    const auto runsChanged = [&runs](int y, const QByteArray &codes) {
        QByteArray changed = runs;
        changed.replace(62 + 4 * y, codes.size(), codes);
        return changed;
    };
    const struct {
        const char *name;
        QByteArray bytes;
        const char *error;
    } cases[] = {
        {"not a picture", "Toto není obrázek", "data nejsou obrázek ve známém formátu (PNG, JPEG, BMP, GIF)"},
        {"png cut short", png.left(png.size() / 2), "obrázek ve formátu PNG je poškozený"},
        {"jpeg cut to a third", jpeg.left(jpeg.size() / 3), "obrázek ve formátu JPEG je poškozený"},
        {"jpeg holding errors", garbled, "obrázek ve formátu JPEG je poškozený"},
        {"bmp cut short", bmp.left(bmp.size() * 2 / 3), "obrázek ve formátu BMP je poškozený"},
        {"bmp of runs cut short", runs.left(runs.size() * 2 / 3), "obrázek ve formátu BMP je poškozený"},
        // Runs that write fewer pixels than the picture has: the reader
        // leaves the rest as the memory was.
        {"bmp of runs ending the picture early", runsChanged(50, QByteArray("\xc8\x01\x00\x01", 4)),
         "obrázek ve formátu BMP je poškozený"},
        {"bmp of a zeroed run", runsChanged(30, QByteArray(2, 0)), "obrázek ve formátu BMP je poškozený"},
        {"bmp of a line ended early", runsChanged(30, QByteArray("\x64", 1)), "obrázek ve formátu BMP je poškozený"},
        {"bmp of runs moving past pixels", runsChanged(10, QByteArray("\x00\x02\x00\x01", 4)),
         "obrázek ve formátu BMP je poškozený"},
        {"bmp of a run past its line", runsChanged(20, QByteArray("\xc9", 1)), "obrázek ve formátu BMP je poškozený"},
        {"gif cut short", gif.left(gif.size() * 2 / 3), "obrázek ve formátu GIF je poškozený"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReportEncodedPicture encoded(c.bytes);
        EXPECT_TRUE(encoded.forBox({100, 100}, {}).isNull());
        EXPECT_EQ(encoded.error(), QString::fromUtf8(c.error));
    }
    // Whole, each reads: also a JPEG without its end marker and BMP runs
    // without their end code, every pixel there.
    for (const QByteArray &whole : {png, jpeg, bmp, gif, runs, jpeg.left(jpeg.size() - 2), runs.left(runs.size() - 2)}) {
        ReportEncodedPicture encoded(whole);
        EXPECT_FALSE(encoded.forBox({100, 100}, {}).isNull()) << encoded.error().toStdString();
    }
}

namespace {

class ReportBigPictureTest : public ReportTestBase {
protected:
    // The picture items of a prepared report, in order.
    static std::vector<const PreparedItem *> pictures(const PreparedReport &r)
    {
        std::vector<const PreparedItem *> out;
        for (const PreparedPage &page : r.pages)
            for (const PreparedItem &item : page.items)
                if (item.kind == PreparedItemKind::Picture)
                    out.push_back(&item);
        return out;
    }
    // A picture item of `pixels`, no more than 300 dpi of its box, red on
    // its left and blue on its right.
    static void expectPrinted(const PreparedItem &item, const QSize &pixels)
    {
        ASSERT_TRUE(item.style);
        const QImage &image = item.style->image;
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), pixels);
        EXPECT_LE(image.width(), std::ceil(item.rect.width() * 300 / 96));
        EXPECT_LE(image.height(), std::ceil(item.rect.height() * 300 / 96));
        EXPECT_TRUE(nearColour(image.pixel(2, image.height() / 2), kBigPictureLeft));
        EXPECT_TRUE(nearColour(image.pixel(image.width() - 3, image.height() / 2), kBigPictureRight));
    }
};

} // namespace

// A phone's photo in a blob field prints at what its box needs; a field
// whose bytes hold no picture, or half of a phone's photo of 48 megapixels,
// stops the print naming the object, the field and the row, never an empty
// or grey box.
TEST_F(ReportBigPictureTest, PicturesFromAFieldPrintOrAreNamed)
{
    MemTable plants;
    plants.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    plants.GetFieldDefs().add(QStringLiteral("Foto"), ftBlob);
    plants.Open();
    plants.AppendRecord({Variant(1), Variant(bigPictureJpeg())});
    plants.AppendRecord({Variant(2), Variant(bigPicturePng())});
    sources.add(QStringLiteral("Vyrobny"), &plants);
    const QByteArray xml = pageXml(R"(<masterData name="Data" dataSet="Vyrobny" height="200">
        <picture name="pFoto" width="189" height="189" dataSet="Vyrobny" dataField="Foto"/></masterData>)",
                                   "paper=\"A4\"");
    const PreparedReport r = prepare(xml);
    const auto items = pictures(r);
    ASSERT_EQ(items.size(), 2u);
    for (const PreparedItem *item : items)
        expectPrinted(*item, {591, 591});
    const QByteArray phone = makeBigPictureJpeg(8000, 6000);
    const struct {
        const char *name;
        QByteArray bytes;
        const char *error;
    } damaged[] = {
        {"not a picture", "poškozená fotka", "data nejsou obrázek ve známém formátu (PNG, JPEG, BMP, GIF)"},
        {"half of a photo", phone.left(phone.size() / 2), "obrázek ve formátu JPEG je poškozený"},
    };
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.name);
        plants.Last();
        if (plants.RecordCount() > 2)
            plants.Delete();
        plants.AppendRecord({Variant(3), Variant(c.bytes)});
        try {
            prepare(xml);
            ADD_FAILURE() << "printed without the third row's photo";
        } catch (const EReportError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Chyba v objektu \"pFoto\": obrázek z pole Vyrobny.\"Foto\" v 3. řádku "
                                                  "nelze načíst: %1").arg(QString::fromUtf8(c.error)));
        }
    }
}

// A photo of more pixels than the reader allocates in a box that needs it
// reduced within that (60 cm at 300 dpi are 7 087 pixels a side), from a
// field and in a template: printed with about as many pixels as the limit
// allows, in its colours. A box of no height decodes nothing.
TEST_F(ReportBigPictureTest, PicturesReducedWithinTheMemoryLimitPrint)
{
    const struct {
        const char *name;
        QSize pixels;
        const char *box;
    } cases[] = {
        {"9 000 square, 60 cm", {9000, 9000}, R"(width="2268" height="2268")"},
        {"8 000 × 6 000 stretched to 60 cm", {8000, 6000}, R"(width="2268" height="1000" keepAspect="false")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray jpeg = makeBigPictureJpeg(c.pixels.width(), c.pixels.height());
        MemTable plants;
        plants.GetFieldDefs().add(QStringLiteral("Foto"), ftBlob);
        plants.Open();
        plants.AppendRecord({Variant(jpeg)});
        ReportDataSources fields;
        fields.add(QStringLiteral("Vyrobny"), &plants);
        const ReportTemplate tpl = ReportTemplate::fromXml(pageXml(
            QByteArray(R"(<masterData name="Data" dataSet="Vyrobny" height="2300">
              <picture name="pFoto" dataSet="Vyrobny" dataField="Foto" )") + c.box + R"(/></masterData>
            <reportSummary name="Souhrn" height="2300"><picture name="pSablona" )" + c.box + ">" + jpeg.toBase64()
                + "</picture></reportSummary>",
            R"(paperWidth="700" paperHeight="1400")"));
        PreparedReport r;
        PrepareReport(tpl, fields, variables, hooks, r);
        const auto items = pictures(r);
        ASSERT_EQ(items.size(), 2u);
        for (const PreparedItem *item : items) {
            SCOPED_TRACE(item->name.toStdString());
            const QImage &image = item->style->image;
            ASSERT_FALSE(image.isNull());
            EXPECT_LE(qint64(image.width()) * image.height(), ReportPictureMaxPixels());
            EXPECT_GE(image.width(), 5000) << "reduced no further than the limit asks";
            EXPECT_TRUE(nearColour(image.pixel(2, image.height() / 2), kBigPictureLeft));
            EXPECT_TRUE(nearColour(image.pixel(image.width() - 3, image.height() / 2), kBigPictureRight));
        }
    }

    const QSize side(9000, 9000);
    MemTable plants;
    plants.GetFieldDefs().add(QStringLiteral("Foto"), ftBlob);
    plants.Open();
    plants.AppendRecord({Variant(makeBigPicturePng(side.width(), side.height()))});
    sources.add(QStringLiteral("Vyrobny"), &plants);
    const PictureDecodeCount decodes;
    const PreparedReport r = prepare(pageXml(R"(<masterData name="Data" dataSet="Vyrobny" height="40">
        <picture name="pFoto" width="189" height="0" dataSet="Vyrobny" dataField="Foto"/></masterData>)"));
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(decodes.of(side), 0);
}

// A template holding a picture bigger than its page prints is read (kept
// reduced, its bytes written back as they were) and prints from its bytes
// at what its box needs, also at its own size, cut by its box; one whose
// bytes hold no picture is refused naming it.
TEST_F(ReportBigPictureTest, TemplatesWithBigPicturesLoadAndPrint)
{
    const QByteArray jpeg = bigPictureJpeg();
    const QByteArray xml = pageXml(QByteArray(R"(<masterData name="Data" rowCount="2" height="400">
        <picture name="pFoto" width="189" height="189">)") + jpeg.toBase64() + R"(</picture>
        <picture name="pVyrez" top="200" width="378" height="189" stretched="false" center="true">)"
                                       + jpeg.toBase64() + R"(</picture></masterData>)",
                                   "paper=\"A4\"");
    const ReportTemplate tpl = ReportTemplate::fromXml(xml);
    const auto *photo = tpl.findAs<ReportPicture>(QStringLiteral("pFoto"));
    EXPECT_TRUE(photo->imageReduced());
    EXPECT_LE(photo->image.width(), 2481) << "no more than 300 dpi of an A4 page's printable width";
    EXPECT_EQ(photo->imageData(), jpeg);
    EXPECT_EQ(ReportTemplate::fromXml(tpl.toXml()).findAs<ReportPicture>(QStringLiteral("pFoto"))->imageData(), jpeg);

    const PreparedReport r = prepare(tpl);
    const auto items = pictures(r);
    ASSERT_EQ(items.size(), 4u);
    expectPrinted(*items[0], {591, 591});
    // At its own size, 96 dpi: the middle 378 × 190 of its pixels (as many left out above as below), where red meets blue.
    expectPrinted(*items[1], {378, 190});
    EXPECT_EQ(items[2]->style->image.cacheKey(), items[0]->style->image.cacheKey()) << "decoded once for every row";

    // One whose bytes hold no picture, or a JPEG cut short, is refused naming it.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *error;
    } damaged[] = {
        {"not a picture", QByteArray::fromBase64("AAECAwQFBgcICQ=="),
         "data nejsou obrázek ve známém formátu (PNG, JPEG, BMP, GIF)"},
        {"jpeg cut to a third", jpeg.left(jpeg.size() / 3), "obrázek ve formátu JPEG je poškozený"},
    };
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.name);
        try {
            ReportTemplate::fromXml(pageXml(QByteArray(R"(<masterData name="Data" height="40">
            <picture name="pRozbity" width="40" height="40">)") + c.bytes.toBase64() + "</picture></masterData>"));
            ADD_FAILURE() << "read a picture that is not one";
        } catch (const EReportError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Šablona sestavy, řádek 2: Obrázek \"pRozbity\" nelze načíst: %1")
                                       .arg(QString::fromUtf8(c.error)));
        }
    }
}

// A picture of a colour table (a BMP's, a GIF's) read whole is reduced
// smoothly, as a photo is: a checkerboard of single black and white pixels
// prints grey, not in the colour of whichever pixels a reduction by steps
// would keep.
TEST(ReportPictureFitTest, PicturesOfAColourTableReduceSmoothly)
{
    const auto checker = [](int x, int y) { return (x + y) % 2; };
    const QList<QRgb> blackWhite{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    for (const QByteArray &bytes : {RunLengthBmp(400, 400, blackWhite, checker), LzwGif(400, 400, blackWhite, checker)}) {
        ReportEncodedPicture encoded(bytes);
        const QImage image = encoded.forBox({32, 32}, {});
        ASSERT_EQ(image.size(), QSize(100, 100)) << encoded.error().toStdString();
        for (const QPoint at : {QPoint(10, 10), QPoint(50, 51), QPoint(90, 30)})
            EXPECT_NEAR(qGray(image.pixel(at)), 128, 20) << at.x() << "," << at.y();
    }
}
