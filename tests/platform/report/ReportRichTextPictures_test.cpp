// Pictures in rich text fitted where it prints: one taller than the room or
// wider than its line shrinks in its proportions, until its line (with the
// space before its paragraph) fits the room; a text whose pictures fit stays
// as it was written.

#include "ReportRichTextLayout.h"
#include "ReportRichTextPictures.h"
#include "RtfPictures.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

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
