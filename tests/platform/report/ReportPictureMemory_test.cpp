// The memory a print's pictures take. What a decoder would hold of a
// picture is counted before it starts, so a kilobyte whose header declares
// a picture of gigabytes is refused at once, in a box of every fitting; a
// picture read whole (GIF, BMP) is let go of as soon as what it prints is
// made of it, so a print of a picture per row grows with what it prints.
// Peaks are measured as the process's resident memory.

#include "GifBmpWriters.h"
#include "PeakMemory.h"
#include "PictureDecodeCount.h"
#include "ReportBigPictures.h"
#include "ReportError.h"
#include "ReportTestSupport.h"

#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A GIF and a BMP of runs of two colours, `top` above and `bottom` below.
QByteArray twoColourGif(int width, int height, QRgb top, QRgb bottom)
{
    return LzwGif(width, height, {top, bottom}, [height](int, int y) { return y < height / 2 ? 0 : 1; });
}

QByteArray twoColourBmp(int width, int height, QRgb top, QRgb bottom)
{
    return RunLengthBmp(width, height, {top, bottom}, [height](int, int y) { return y < height / 2 ? 0 : 1; });
}

// Colours of their own for each row.
QRgb rowColour(int row, int half)
{
    return QColor::fromHsv((row * 47 + half * 180) % 360, 200, 200).rgb();
}

class ReportPictureMemoryTest : public ReportTestBase {
protected:
    // A print of a blob field "Foto" of the rows holding `photos`, in a
    // picture object of `box` (its attributes) on every row.
    PreparedReport printPhotos(const std::vector<QByteArray> &photos, const char *box)
    {
        MemTable plants;
        plants.GetFieldDefs().add(QStringLiteral("Foto"), ftBlob);
        plants.Open();
        for (const QByteArray &photo : photos)
            plants.AppendRecord({Variant(photo)});
        ReportDataSources fields;
        fields.add(QStringLiteral("Vyrobny"), &plants);
        const ReportTemplate tpl = ReportTemplate::fromXml(pageXml(
            QByteArray(R"(<masterData name="Data" dataSet="Vyrobny" height="200">)"
                       R"(<picture name="pFoto" dataSet="Vyrobny" dataField="Foto" )")
                + box + "/></masterData>",
            "paper=\"A4\""));
        PreparedReport r;
        PrepareReport(tpl, fields, variables, hooks, r);
        return r;
    }
};

} // namespace

// A progressive JPEG of a kilobyte declaring 65 500 × 65 500 pixels (its
// coefficients alone would take 12.6 GB, 8.4 GB in grey) or 46 000 ×
// 46 000 is refused as too big before libjpeg starts decoding, in a box of
// every fitting, naming the object, the field and the row. The same in one
// scan is too big stretched to the box (an eighth of it, the least libjpeg
// decodes, is 8 188 × 8 188 pixels), and at its own size, where its corner
// would be decoded, damaged as soon as its data runs out. No such refusal
// takes memory worth the name.
TEST_F(ReportPictureMemoryTest, APictureDeclaringMoreThanItsDataHoldsIsRefusedAtOnce)
{
    const QString tooBig = qs("obrázek %1 × %1 bodů je příliš velký, nelze ho načíst ani zmenšený");
    const struct {
        const char *name;
        int side;
        QByteArray jpeg;
        QString stretched, ownSize; // the errors in a box of each
    } pictures[] = {
        {"progressive 65 500 square", 65500, declaredJpeg(65500, 3, JpegCoding::Progressive), tooBig.arg(65500),
         tooBig.arg(65500)},
        {"progressive 65 500 square, grey", 65500, declaredJpeg(65500, 1, JpegCoding::Progressive), tooBig.arg(65500),
         tooBig.arg(65500)},
        {"progressive 46 000 square", 46000, declaredJpeg(46000, 3, JpegCoding::Progressive), tooBig.arg(46000),
         tooBig.arg(46000)},
        {"one scan 65 500 square", 65500, declaredJpeg(65500, 3, JpegCoding::Baseline), tooBig.arg(65500),
         qs("obrázek ve formátu JPEG je poškozený")},
    };
    const struct {
        const char *name;
        const char *box;
        bool stretched;
    } fittings[] = {
        {"stretched", R"(width="100" height="100")", true},
        {"stretched out of its proportions", R"(width="100" height="100" keepAspect="false")", true},
        {"own size, top left", R"(width="100" height="100" stretched="false")", false},
        {"own size, centred", R"(width="100" height="100" stretched="false" center="true")", false},
    };
    for (const auto &picture : pictures) {
        SCOPED_TRACE(picture.name);
        EXPECT_LT(picture.jpeg.size(), 2000);
        for (const auto &fitting : fittings) {
            SCOPED_TRACE(fitting.name);
            const QString &error = fitting.stretched ? picture.stretched : picture.ownSize;
            const PictureDecodeCount decodes;
            const PeakMemory peak;
            try {
                printPhotos({picture.jpeg}, fitting.box);
                ADD_FAILURE() << "printed";
            } catch (const EReportError &e) {
                EXPECT_EQ(e.message(), qs("Chyba v objektu \"pFoto\": obrázek z pole Vyrobny.\"Foto\" v 1. řádku "
                                          "nelze načíst: ")
                                           + error);
            }
            if (error == tooBig.arg(picture.side)) {
                EXPECT_EQ(decodes.of({picture.side, picture.side}), 0) << "libjpeg started decoding";
            }
            if (PeakMemory::measurable()) {
                EXPECT_LT(peak.growth(), qint64(64) << 20);
            }
        }
    }
}

// Rows each with a GIF or BMP of their own, 2 000 × 2 000 pixels (16 MB
// decoded whole) in boxes 5 cm wide: each prints at 591 × 591 in its
// colours, and the print's peak grows by what a row prints (1.4 MB), not
// by the pictures decoded whole.
TEST_F(ReportPictureMemoryTest, PicturesReadWholeAreLetGoOfRowByRow)
{
    const struct {
        const char *name;
        QByteArray (*make)(int, int, QRgb, QRgb);
    } formats[] = {{"gif", twoColourGif}, {"bmp of runs", twoColourBmp}};
    constexpr int kSide = 2000, kFew = 4, kMany = 16;
    for (const auto &format : formats) {
        SCOPED_TRACE(format.name);
        std::vector<QByteArray> pictures;
        for (int row = 0; row < kMany; ++row)
            pictures.push_back(format.make(kSide, kSide, rowColour(row, 0), rowColour(row, 1)));
        ASSERT_EQ(QImage::fromData(pictures[0]).pixel(10, kSide - 10), rowColour(0, 1));
        qint64 grew[2] = {};
        for (const int rows : {kFew, kMany}) {
            const PeakMemory peak;
            const PreparedReport r =
                printPhotos(std::vector<QByteArray>(pictures.begin(), pictures.begin() + rows), R"(width="189" height="189")");
            grew[rows == kMany] = peak.growth();
            int row = 0;
            for (const PreparedPage &page : r.pages)
                for (const PreparedItem &item : page.items) {
                    if (item.kind != PreparedItemKind::Picture)
                        continue;
                    const QImage &image = item.style->image;
                    ASSERT_EQ(image.size(), QSize(591, 591));
                    EXPECT_TRUE(nearColour(image.pixel(295, 10), QColor(rowColour(row, 0)), 2)) << row;
                    EXPECT_TRUE(nearColour(image.pixel(295, 580), QColor(rowColour(row, 1)), 2)) << row;
                    ++row;
                }
            EXPECT_EQ(row, rows);
        }
        if (PeakMemory::measurable()) {
            // Each further row keeps its 1.4 MB picture; a picture kept
            // decoded whole would add 16 MB.
            const double perRow = double(grew[1] - grew[0]) / (kMany - kFew);
            EXPECT_LT(perRow, 4.0 * (1 << 20)) << "a row adds " << perRow / (1 << 20) << " MB";
        }
    }
}

// A progressive photo prints, decoded once, in its colours; the print's
// peak is what libjpeg holds of it (its coefficients, two bytes for each of
// its 1.5 samples a pixel) and what it prints, not more.
TEST_F(ReportPictureMemoryTest, AProgressivePhotoPrintsWithinWhatItsDecoderHolds)
{
    const QSize pixels(2400, 1800);
    const QByteArray jpeg = writeJpegByRows(
        pixels.width(), pixels.height(), 3, JCS_RGB, 85, 96,
        [&pixels](unsigned char *row, int) {
            for (int x = 0; x < pixels.width(); ++x) {
                const QColor &colour = x < pixels.width() / 2 ? kBigPictureLeft : kBigPictureRight;
                row[3 * x] = static_cast<unsigned char>(colour.red());
                row[3 * x + 1] = static_cast<unsigned char>(colour.green());
                row[3 * x + 2] = static_cast<unsigned char>(colour.blue());
            }
        },
        JpegCoding::Progressive);
    const PictureDecodeCount decodes;
    const PeakMemory peak;
    const PreparedReport r = printPhotos({jpeg, jpeg}, R"(width="189" height="189")");
    const qint64 grew = peak.growth();
    const PreparedItem *item = findItem(r.pages.at(0), QStringLiteral("pFoto"));
    ASSERT_TRUE(item);
    const QImage &image = item->style->image;
    EXPECT_EQ(image.size(), QSize(591, 443));
    EXPECT_TRUE(nearColour(image.pixel(2, 200), kBigPictureLeft));
    EXPECT_TRUE(nearColour(image.pixel(588, 200), kBigPictureRight));
    if (PictureDecodeCount::counting()) {
        EXPECT_EQ(decodes.of(pixels), 1);
    }
    if (PeakMemory::measurable()) {
        const qint64 coefficients = qint64(pixels.width()) * pixels.height() * 3 / 2 * 2;
        EXPECT_LT(grew, coefficients + (qint64(16) << 20)) << grew / (1 << 20) << " MB";
    }
}
