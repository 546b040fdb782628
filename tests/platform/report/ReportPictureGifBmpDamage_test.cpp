// A BMP or GIF prints only where its data writes every pixel: Qt's BMP
// reader leaves the pixels no code writes as the memory held before, so a
// damaged code of runs (an end of the picture or of a line early, a zeroed
// run, a move past pixels), or lines missing, would print whatever an
// earlier picture left there. Told by filling: each damaged BMP is read twice, the memory its pixels will take
// filled first with one pattern, then with another; a picture that prints
// must read the same both times.

#include "GifBmpWriters.h"
#include "ReportPictureDecode.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 40, kHeight = 30;

// Memory of `bytes` bytes handed back filled with `fill`, so that the next
// allocation of that size (the pixels of a picture being read) likely gets
// it as it was left.
void leaveFilled(size_t bytes, unsigned char fill)
{
    void *block = std::malloc(bytes);
    std::memset(block, fill, bytes);
    std::free(block);
}

// The picture `read` makes of the bytes, read after memory of its pixels'
// size was left with `fill`.
template <class Read>
QImage readAfter(unsigned char fill, const Read &read)
{
    for (const size_t bytesAPixel : {4, 1})
        leaveFilled(bytesAPixel * kWidth * kHeight, fill);
    return read();
}

// Whether two pictures hold the same pixels as they stand in memory: the
// same colour tables and the same bytes of every line (QImage's own
// comparison looks colours up by the pixels, also past a table's end).
bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format() || a.colorTable() != b.colorTable())
        return false;
    const qsizetype line = (qsizetype(a.width()) * a.depth() + 7) / 8;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(line)) != 0)
            return false;
    return true;
}

} // namespace

TEST(ReportPictureGifBmpDamage, DamagedPicturesNeverPrintUnwrittenPixels)
{
    const QList<QRgb> colours{qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(220, 220, 40)};
    const QByteArray bmp = RunLengthBmp(kWidth, kHeight, colours, [](int x, int y) { return (x / 5 + y / 3) % 4; });
    // Qt's reader alone, its codes ending the picture halfway: the filling
    // shows in what it leaves, so the sweep below can tell.
    QByteArray halfway = bmp; // its codes, two bytes each, from byte 70
    halfway.replace(70 + (bmp.size() - 70) / 4 * 2, 2, QByteArray("\x00\x01", 2));
    const auto qtRead = [&halfway] { return QImage::fromData(halfway, "BMP"); };
    const QImage qtA = readAfter(0x11, qtRead), qtB = readAfter(0x22, qtRead);
    ASSERT_FALSE(qtA.isNull());
    if (samePixels(qtA, qtB))
        GTEST_SKIP() << "the allocator gives the pixels fresh memory here: filling tells nothing";

    // And one of eight bits a pixel as they are, as Qt writes it.
    QImage indexed(kWidth, kHeight, QImage::Format_Indexed8);
    indexed.setColorTable(colours);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            indexed.setPixel(x, y, uint((x / 5 + y / 3) % 4));
    QByteArray plain;
    {
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(indexed.save(&buffer, "BMP"));
    }

    // And a GIF, its codes compressed.
    const QByteArray gif = LzwGif(kWidth, kHeight, colours, [](int x, int y) { return (x / 5 + y / 3) % 4; });

    std::vector<std::pair<QByteArray, QString>> damaged;
    for (const auto &[whole, kind] : {std::pair(bmp, QStringLiteral("runs")), std::pair(plain, QStringLiteral("plain")),
                                      std::pair(gif, QStringLiteral("gif"))})
        for (qsizetype at = 6; at < whole.size(); ++at) {
            for (const char to : {char(0x00), char(0x01), char(0x02), char(0xff), char(whole[at] ^ (1 << (at % 8)))}) {
                QByteArray changed = whole;
                changed[at] = to;
                if (changed != whole)
                    damaged.emplace_back(changed, QStringLiteral("%1: byte %2 made %3").arg(kind).arg(at).arg(uchar(to)));
            }
            damaged.emplace_back(whole.left(at), QStringLiteral("%1: cut after %2 bytes").arg(kind).arg(at));
        }
    int printed = 0;
    for (const auto &[bytes, how] : damaged) {
        const auto read = [&bytes = bytes] {
            ReportEncodedPicture picture(bytes);
            return picture.within(QSize(kWidth, kHeight));
        };
        const QImage a = readAfter(0x11, read);
        if (a.isNull())
            continue;
        ++printed;
        const QImage b = readAfter(0x22, read);
        EXPECT_TRUE(samePixels(a, b)) << how.toStdString() << ": pixels no code wrote";
    }
    // Damage in the colours, the header's unused fields and such prints.
    EXPECT_GT(printed, 0);
    std::printf("%zu damaged BMPs and GIFs, %d printed\n", damaged.size(), printed);
}
