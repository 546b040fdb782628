// Every picture's data decoded once a print, preparation and PDF together:
// photos from a blob field and in rich text from a field (each on two rows
// of a print of several pages, of two passes for its page count), a
// template's rich text with a photo on every row, and a template's picture
// larger than its page prints; and what rich text keeps of a photo made
// and drawn once. The codec libraries count the decodes
// (PictureDecodeCount.h), whoever starts them; each photo has a size of
// its own, so its decodes are told from those of what was made of it.

#include "ExportTestSupport.h"
#include "PictureDecodeCount.h"
#include "PlantPhoto.h"
#include "ReportPdfExport.h"
#include "ReportRtfCodec.h"

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A plant's photo of `side` × `side` pixels as JPEG, or as PNG.
QByteArray plantPhoto(int row, int side, bool png)
{
    const QByteArray jpeg = PlantPhotoJpeg(row, side);
    if (!png)
        return jpeg;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage::fromData(jpeg).save(&buffer, "PNG");
    return bytes;
}

// A rich text with the photo shown 4 000 twips (267 units) a side, with a
// word before it.
QString richTextWith(const QByteArray &photo, bool png, int row)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Popis %1\\par "
                          "{\\pict\\%2\\picwgoal4000\\pichgoal4000 %3}\\par }")
        .arg(row)
        .arg(png ? QLatin1String("pngblip") : QLatin1String("jpegblip"), QString::fromLatin1(photo.toHex()));
}

} // namespace

TEST(ReportPicturesDecodedOnceTest, EachPictureIsDecodedOnceAPrint)
{
    ASSERT_TRUE(PictureDecodeCount::counting()) << "the program does not export the counted functions";
    // Photos of the field (three, each on two rows), of the rich text of the
    // field (three more), of the template's rich text and of its picture.
    const struct {
        int side;
        bool png;
    } photos[] = {{1500, false}, {1510, true}, {1520, false}, {1530, false}, {1540, true}, {1550, false}};
    std::vector<QByteArray> data;
    for (int i = 0; i < 6; ++i)
        data.push_back(plantPhoto(i + 1, photos[i].side, photos[i].png));
    MemTable plants;
    plants.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    plants.GetFieldDefs().add(QStringLiteral("Foto"), ftBlob);
    plants.GetFieldDefs().add(QStringLiteral("Popis"), ftWideMemo);
    plants.Open();
    for (int row = 0; row < 6; ++row)
        plants.AppendRecord({Variant(row + 1), Variant(data[row % 3]),
                             Variant(richTextWith(data[3 + row % 3], photos[3 + row % 3].png, row + 1))});
    const QByteArray logo = plantPhoto(7, 2600, false); // more than 300 dpi of the A4 page's width
    const QByteArray xml = QByteArray(R"(<report name="Fotky"><page name="Page1" paper="A4">
        <reportTitle name="Titul" height="200"><picture name="pLogo" width="700" height="190">)")
                         + logo.toBase64() + R"(</picture></reportTitle>
        <masterData name="Data" dataSet="Vyrobny" height="330">
          <picture name="pFoto" width="189" height="189" dataSet="Vyrobny" dataField="Foto"/>
          <richText name="rPopis" left="200" width="300" height="40" stretch="grow" dataSet="Vyrobny" dataField="Popis"/>
          <richText name="rStejny" left="510" width="200" height="40" stretch="grow"/>
        </masterData>
        <pageFooter name="Paticka" height="20"><memo name="mStrana" width="300" height="20">Strana [Page] z [TotalPages]</memo></pageFooter>
      </page></report>)";
    ReportTemplate tpl = ReportTemplate::fromXml(xml);
    const QByteArray same = plantPhoto(8, 1560, false);
    tpl.findAs<ReportRichText>(QStringLiteral("rStejny"))->rtf = richTextWith(same, false, 0);
    ReportDataSources sources;
    sources.add(QStringLiteral("Vyrobny"), &plants);
    ReportHooks hooks;
    hooks.richTextHeight = ReportRichTextHeight;

    const PictureDecodeCount decodes;
    PreparedReport prepared;
    PrepareReport(tpl, sources, ReportVariables(), hooks, prepared);
    ASSERT_GE(prepared.pageCount(), 2);
    const QByteArray pdf = RenderReportToPdf(prepared, {});
    ASSERT_FALSE(pdf.isEmpty());
    for (const auto &photo : photos) {
        SCOPED_TRACE(photo.side);
        EXPECT_EQ(decodes.of({photo.side, photo.side}), 1);
    }
    EXPECT_EQ(decodes.of({1560, 1560}), 1) << "the template's rich text";
    // What rich text keeps of its photos (300 dpi of where they are shown)
    // is made once and drawn from one decode: of the field's texts, shown
    // 4 000 twips a side, one each; of the template's, shown as wide as its
    // box, one for all rows.
    const int field = int(std::ceil(4000 / 15.0 * 300 / 96)), wide = int(std::ceil(200 * 300 / 96.0));
    EXPECT_EQ(decodes.of({field, field}), 3) << "the field's texts' photos as drawn";
    EXPECT_EQ(decodes.of({wide, wide}), 1) << "the template's text's photo as drawn";
    EXPECT_EQ(decodes.of({2600, 2600}), 1) << "the template's picture, kept reduced";
}
