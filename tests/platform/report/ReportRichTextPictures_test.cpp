// Pictures in rich text fitted where it prints: one taller than the room or
// wider than its line shrinks in its proportions, until its line (with the
// space before its paragraph) fits the room; one of more pixels than 300 dpi
// of where it prints is written again with that many, decoded no larger; a
// text whose pictures fit stays as it was written; a picture that cannot be
// read is named.

#include "ReportBandSlice.h"
#include "ReportBigPictures.h"
#include "ReportError.h"
#include "ReportRichTextLayout.h"
#include "ReportRichTextPictures.h"
#include "ReportTestSupport.h"
#include "ReportTextLayout.h"
#include "RtfFormatProperties.h"
#include "RtfPictures.h"
#include "RtfReader.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The shown sizes of the text's pictures laid out `width` wide.
std::vector<QSizeF> pictureSizes(const QString &rtf, double width)
{
    QTextDocument document;
    ReportLayOutRichText(rtf, width, document);
    std::vector<QSizeF> sizes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                sizes.emplace_back(f.width(), f.height());
            }
    return sizes;
}

QString withPicture(int width, int height, const char *paragraph)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\pard P\\u345?ed obr\\u225?zkem\\par "
                          "\\pard%1 %2\\par \\pard Za obr\\u225?zkem\\par }")
        .arg(QString::fromLatin1(paragraph), RtfPictureGroup(image, 0, 0));
}

TEST(ReportRichTextPicturesTest, PicturesShrinkIntoTheRoomAndTheLine)
{
    const double width = 400, room = 500;
    const struct {
        const char *name;
        int w, h;             // the picture's pixels
        const char *paragraph; // its paragraph's format
        double height;         // the room given
        bool unchanged;
        bool tall;                // it shrinks to the room (else to the line's width)
    } cases[] = {
        {"fits", 200, 300, "", room, true, false},
        {"fixed place, no room given", 100, 900, "", 0, true, false},
        {"taller than the room, space before", 100, 900, "\\sb300", room, false, true},
        {"wider than an indented line", 1200, 60, "\\li720", room, false, false},
        {"taller and wider", 600, 1800, "\\li720", room, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString rtf = withPicture(c.w, c.h, c.paragraph);
        const QString fitted = ReportFitRichTextPictures(rtf, width, c.height);
        if (c.unchanged) {
            EXPECT_EQ(fitted, rtf);
            continue;
        }
        const std::vector<QSizeF> sizes = pictureSizes(fitted, width);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_NEAR(sizes[0].width() / sizes[0].height(), double(c.w) / c.h, 0.01);
        // Within the line right of the indent (48 units where there is one),
        // as wide as it where the width limits it.
        const double across = width - 48;
        EXPECT_LE(sizes[0].width(), across);
        // Its line, with the space before its paragraph (where a page may
        // start), fits the room, and fills it if the height limits it.
        const ReportRichTextLayout layout(fitted, width);
        ASSERT_EQ(layout.lines().size(), 3u);
        const double line = layout.lines()[1].bottom - layout.lines()[0].bottom;
        EXPECT_LE(line, room);
        if (c.tall) {
            EXPECT_GT(line, room - 5);
        } else {
            EXPECT_GT(sizes[0].width(), across - 2);
        }
    }
}

} // namespace

namespace {

// A text with `picture` (its data as bytes) in a paragraph of its own,
// shown at `goalTwips` a side (as many pixels at 96 dpi as it has, where 0).
QString withData(const char *blip, const QByteArray &picture, int goalTwips)
{
    const QString goal = goalTwips > 0 ? QStringLiteral("\\picwgoal%1\\pichgoal%1").arg(goalTwips) : QString();
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Fotka\\par {\\pict\\%1%2 %3}\\par }")
        .arg(QLatin1String(blip), goal, QString::fromLatin1(picture.toHex()));
}

// The pictures of a text as written: the size each is shown at, the pixels
// its data holds, and its image.
struct WrittenPicture {
    QSizeF shown;
    QSize pixels;
    QImage image;
};

std::vector<WrittenPicture> writtenPictures(const QString &rtf)
{
    QTextDocument document;
    ReadRtf(rtf, document);
    std::vector<WrittenPicture> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                out.push_back({{f.width(), f.height()},
                               f.property(RtfPicturePixelsProperty).toSize(),
                               document.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>()});
            }
    return out;
}

void expectAtPrintResolution(const WrittenPicture &picture, const QSizeF &shown)
{
    EXPECT_NEAR(picture.shown.width(), shown.width(), 0.1);
    EXPECT_NEAR(picture.shown.height(), shown.height(), 0.1);
    EXPECT_LE(picture.pixels.width(), std::ceil(shown.width() * 300 / 96));
    EXPECT_GT(picture.pixels.width(), shown.width() * 300 / 96 - 2) << "no fewer than the print needs";
    ASSERT_FALSE(picture.image.isNull());
    EXPECT_TRUE(nearColour(picture.image.pixel(2, picture.image.height() / 2), kBigPictureLeft));
    EXPECT_TRUE(nearColour(picture.image.pixel(picture.image.width() - 3, picture.image.height() / 2), kBigPictureRight));
}

} // namespace

// A photo of more pixels than the reader decodes whole, in a text: decoded
// for its box and written again at 300 dpi of where it is shown (a JPEG as
// a JPEG), shrunk to the box where it is wider; a text whose picture holds
// no more than that stays as it was.
TEST(ReportRichTextPicturesTest, BigPicturesAreKeptAtPrintResolution)
{
    const double width = 600, room = 1000;
    const struct {
        const char *name;
        const char *blip;
        QByteArray data;
        int goalTwips;
        QSizeF shown; // where it prints
        const char *written;
    } cases[] = {
        // 15 cm wide as written, some 1 350 dpi.
        {"jpeg shown 15 cm", "jpegblip", bigPictureJpeg(), 8500, {566.67, 566.67}, "\\jpegblip"},
        // At its pixels, 8 000 units wide: shrunk to the box.
        {"png at its pixels", "pngblip", bigPicturePng(), 0, {600, 600}, "\\pngblip"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString rtf = withData(c.blip, c.data, c.goalTwips);
        const QString fitted = ReportFitRichTextPictures(rtf, width, room);
        EXPECT_LT(fitted.size(), 3 << 20) << "its pixels at 300 dpi, not 8 000 × 8 000";
        EXPECT_TRUE(fitted.contains(QLatin1String(c.written)));
        const std::vector<WrittenPicture> pictures = writtenPictures(fitted);
        ASSERT_EQ(pictures.size(), 1u);
        expectAtPrintResolution(pictures[0], c.shown);
    }
    const QString rtf = withPicture(100, 100, "");
    EXPECT_EQ(ReportFitRichTextPictures(rtf, width, room), rtf);
}

namespace {

// A photo-like JPEG cut to a third of its bytes: its data ends early.
QByteArray cutJpeg()
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return jpeg.left(jpeg.size() / 3);
}

} // namespace

TEST(ReportRichTextPicturesTest, APictureThatCannotBeReadIsNamed)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString damaged = QStringLiteral("2. obrázek textu nelze načíst, jeho data jsou poškozená");
    const struct {
        const char *name;
        QString group; // the second picture
        QString error;
    } cases[] = {
        {"not a picture", QStringLiteral("{\\pict\\pngblip 0102030405060708}"), damaged},
        {"jpeg cut short", QStringLiteral("{\\pict\\jpegblip %1}").arg(QString::fromLatin1(cutJpeg().toHex())), damaged},
        // A kilobyte declaring more than a decoder may hold: too big, at once.
        {"progressive jpeg declaring 65 500 square",
         QStringLiteral("{\\pict\\jpegblip\\picwgoal1500\\pichgoal1500 %1}")
             .arg(QString::fromLatin1(declaredJpeg(65500, 3, JpegCoding::Progressive).toHex())),
         QStringLiteral("2. obrázek textu nelze načíst: obrázek 65500 × 65500 bodů je příliš velký, nelze ho načíst ani "
                        "zmenšený")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString rtf = QStringLiteral("{\\rtf1\\ansi Dva obr\\u225?zky: %1 a %2\\par }").arg(RtfPictureGroup(image, 0, 0), c.group);
        try {
            ReportFitRichTextPictures(rtf, 400, 500);
            ADD_FAILURE() << "a placeholder printed for the second picture";
        } catch (const EReportError &e) {
            EXPECT_EQ(e.message(), c.error);
        }
    }
}

namespace {

class ReportRichTextBigPictureTest : public ReportTestBase {
protected:
    // The rich text items of a prepared report, in order.
    static std::vector<const PreparedItem *> richTexts(const PreparedReport &r)
    {
        std::vector<const PreparedItem *> out;
        for (const PreparedPage &page : r.pages)
            for (const PreparedItem &item : page.items)
                if (item.kind == PreparedItemKind::RichText)
                    out.push_back(&item);
        return out;
    }
};

} // namespace

// Rich text with a big photo, from a field row by row and in the template:
// each prints with its photo at 300 dpi; a row whose picture cannot be read
// stops the print naming the object, the picture, the field and the row.
TEST_F(ReportRichTextBigPictureTest, PrintsFromFieldsAndTemplates)
{
    const QString photo = withData("jpegblip", bigPictureJpeg(), 8500);
    MemTable notes;
    notes.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    notes.GetFieldDefs().add(QStringLiteral("Popis"), ftWideMemo);
    notes.Open();
    notes.AppendRecord({Variant(1), Variant(photo)});
    notes.AppendRecord({Variant(2), Variant(photo)});
    sources.add(QStringLiteral("Vyrobny"), &notes);
    ReportTemplate tpl = ReportTemplate::fromXml(pageXml(R"(<masterData name="Data" dataSet="Vyrobny" height="600">
        <richText name="rPopis" width="600" height="600" dataSet="Vyrobny" dataField="Popis"/></masterData>
      <reportSummary name="Souhrn" height="600"><richText name="rSouhrn" width="600" height="600"/></reportSummary>)",
                                                         "paper=\"A4\""));
    tpl.findAs<ReportRichText>(QStringLiteral("rSouhrn"))->rtf = photo;
    const PreparedReport r = prepare(tpl);
    const auto items = richTexts(r);
    ASSERT_EQ(items.size(), 3u);
    for (const PreparedItem *item : items) {
        SCOPED_TRACE(item->name.toStdString());
        const std::vector<WrittenPicture> pictures = writtenPictures(item->text);
        ASSERT_EQ(pictures.size(), 1u);
        expectAtPrintResolution(pictures[0], {566.67, 566.67});
    }
    // A picture whose data is no picture or ends early stops the print: in
    // a row, naming the field and the row; in the template.
    for (const QString &damaged : {withData("pngblip", "nen\xc3\xad to obr\xc3\xa1zek", 0), withData("jpegblip", cutJpeg(), 0)}) {
        notes.Last();
        if (notes.RecordCount() > 2)
            notes.Delete();
        notes.AppendRecord({Variant(3), Variant(damaged)});
        try {
            prepare(tpl);
            ADD_FAILURE() << "the third row printed without its picture";
        } catch (const EReportError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Chyba v objektu \"rPopis\": 1. obrázek textu nelze načíst, jeho data jsou "
                                                  "poškozená (pole Vyrobny.\"Popis\", 3. řádek)"));
        }
    }
    notes.Last();
    notes.Delete();
    tpl.findAs<ReportRichText>(QStringLiteral("rSouhrn"))->rtf = withData("jpegblip", cutJpeg(), 0);
    try {
        prepare(tpl);
        ADD_FAILURE() << "the summary printed without its picture";
    } catch (const EReportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Chyba v objektu \"rSouhrn\": 1. obrázek textu nelze načíst, jeho data jsou poškozená"));
    }
}

// A rich text cut where no page has more room for it (a forced cut) through
// a picture's line: each part prints within its box. The line kept above
// has its picture scaled to the room; a rest that starts at a picture line
// above the cut has a box from that line down, what stands below moved down
// as much. Nothing of the text is lost.
TEST(ReportRichTextPicturesTest, AForcedCutThroughAPictureLineKeepsEachPartInItsBox)
{
    const double width = 200;
    QImage image(20, 400, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString picture = RtfPictureGroup(image, 0, 0);
    const struct {
        const char *name;
        QString rtf;
        double y; // the cut, from the text's top
    } cases[] = {
        {"the picture's line first, taller than the room",
         QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\pard %1\\par \\pard Konec\\par }").arg(picture),
         290},
        {"the picture's line alone, taller than the room",
         QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\pard %1\\par }").arg(picture), 290},
        {"lines above the picture, the cut through it",
         QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\pard Nahore\\par \\pard %1\\par "
                        "\\pard Konec\\par }")
             .arg(picture),
         200},
    };
    const ReportMetricsLookup metrics = [](const ReportFont &) -> ReportTextMetrics & {
        static ReportTextMetrics m{QFont()};
        return m;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const double height = ReportRichTextLayout(c.rtf, width).height();
        ASSERT_GT(height, c.y + 100);
        PreparedItem item;
        item.kind = PreparedItemKind::RichText;
        item.name = QStringLiteral("rText");
        item.rect = QRectF(0, 0, width, height);
        item.text = c.rtf;
        item.style = std::make_shared<ReportItemStyle>();
        PreparedItem below; // a memo under the text
        below.name = QStringLiteral("mPod");
        below.rect = QRectF(0, height, width, 20);
        below.text = QStringLiteral("Pod textem");
        below.style = item.style;
        ReportSlice slice;
        slice.height = height + 20;
        slice.add(item, ReportSplit::Lines);
        slice.add(below);
        ReportSlice upper = ReportCutSlice(slice, c.y, metrics, true);
        upper.finishTexts();
        slice.finishTexts();
        QString words;
        double restBottom = 0;
        for (const ReportSlice *part : {&upper, &slice})
            for (const PreparedItem &i : part->items) {
                if (i.kind != PreparedItemKind::RichText) {
                    if (part == &slice && i.name == QLatin1StringView("mPod")) {
                        EXPECT_GE(i.rect.top(), restBottom - 0.01) << "the memo below stands over the rest";
                    }
                    continue;
                }
                const ReportRichTextLayout laidOut(i.text, width);
                EXPECT_LE(laidOut.height(), i.rect.height() + 0.01) << (part == &upper ? "above" : "below");
                if (part == &upper)
                    EXPECT_LE(i.rect.bottom(), c.y + 0.01);
                else
                    restBottom = i.rect.bottom();
                QTextDocument document;
                ReportLayOutRichText(i.text, width, document);
                words += document.toPlainText();
                EXPECT_EQ(pictureSizes(i.text, width).size(), i.text.contains(QLatin1String("\\pict")) ? 1u : 0u);
            }
        if (c.rtf.contains(QLatin1String("Konec"))) {
            EXPECT_TRUE(words.contains(QLatin1String("Konec"))) << words.toStdString();
        }
        EXPECT_EQ(words.count(QChar::ObjectReplacementCharacter), 1) << "the picture printed once";
    }
}
