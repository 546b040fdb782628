#pragma once
// Pictures bigger than the image reader decodes whole (8 000 × 8 000 pixels
// are 256 MB in 32 bits; it allocates 128 MB at most): a JPEG made once, and
// a PNG and JPEGs of any size written here row by row, which costs next to
// nothing as their rows repeat. Each is red in its left half and blue in
// its right.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>
#include <vector>

constexpr int kBigPictureSide = 8000;
inline const QColor kBigPictureLeft(200, 30, 30), kBigPictureRight(30, 30, 200);

inline const QByteArray &bigPictureJpeg()
{
    static const QByteArray jpeg = [] {
        QImage image(kBigPictureSide, kBigPictureSide, QImage::Format_RGB32);
        QPainter p(&image);
        p.fillRect(0, 0, kBigPictureSide / 2, kBigPictureSide, kBigPictureLeft);
        p.fillRect(kBigPictureSide / 2, 0, kBigPictureSide / 2, kBigPictureSide, kBigPictureRight);
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 10);
        return bytes;
    }();
    return jpeg;
}

namespace big_picture_detail {

inline quint32 crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (const char ch : data)
        c = table[(c ^ static_cast<uchar>(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

inline void chunk(QByteArray &png, const char *type, const QByteArray &data)
{
    char length[4];
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), length);
    png.append(length, 4);
    const QByteArray body = QByteArray(type, 4) + data;
    png += body;
    char crc[4];
    qToBigEndian<quint32>(crc32(body), crc);
    png.append(crc, 4);
}

} // namespace big_picture_detail

// An RGB PNG of `width` × `height` at 96 dpi: the first row as it is, every
// other one the same as the row above (filter "up": all zeros).
inline QByteArray makeBigPicturePng(int width, int height)
{
    using namespace big_picture_detail;
    QByteArray raw;
    raw.reserve(qsizetype(height) * (1 + 3 * width));
    raw += char(0);
    for (int x = 0; x < width; ++x) {
        const QColor c = x < width / 2 ? kBigPictureLeft : kBigPictureRight;
        raw += char(c.red());
        raw += char(c.green());
        raw += char(c.blue());
    }
    const QByteArray up = char(2) + QByteArray(3 * width, 0);
    for (int y = 1; y < height; ++y)
        raw += up;
    QByteArray header(13, 0);
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bits a channel
    header[9] = 2; // RGB
    QByteArray physical(9, 0);
    qToBigEndian<quint32>(3780, physical.data());
    qToBigEndian<quint32>(3780, physical.data() + 4);
    physical[8] = 1; // a metre
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "pHYs", physical);
    chunk(png, "IDAT", qCompress(raw, 1).mid(4)); // a zlib stream without Qt's length
    chunk(png, "IEND", {});
    return png;
}

inline const QByteArray &bigPicturePng()
{
    static const QByteArray png = makeBigPicturePng(kBigPictureSide, kBigPictureSide);
    return png;
}

// How a JPEG's data is coded: one scan of Huffman codes, the same with a
// restart marker after every row of blocks, progressive scans, or one scan
// of arithmetic codes.
enum class JpegCoding { Baseline, Restarts, Progressive, Arithmetic };

// A JPEG written through libjpeg a row at a time, so that no image of its
// size is ever held (but where it is progressive: libjpeg gathers those
// whole): `fillRow` gives row `y`'s samples, `components` a pixel in
// `space`, into one buffer kept from row to row; `dpi` 0 leaves the
// resolution unset.
inline QByteArray writeJpegByRows(int width, int height, int components, J_COLOR_SPACE space, int quality, int dpi,
                                  const std::function<void(unsigned char *row, int y)> &fillRow,
                                  JpegCoding coding = JpegCoding::Baseline)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr error{};
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (coding == JpegCoding::Progressive)
        jpeg_simple_progression(&c);
    c.arith_code = coding == JpegCoding::Arithmetic;
    c.restart_in_rows = coding == JpegCoding::Restarts ? 1 : 0;
    if (dpi > 0) {
        c.density_unit = 1; // dots an inch
        c.X_density = c.Y_density = static_cast<UINT16>(dpi);
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(components) * static_cast<size_t>(width));
    while (c.next_scanline < c.image_height) {
        fillRow(row.data(), static_cast<int>(c.next_scanline));
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    const QByteArray bytes(reinterpret_cast<const char *>(out), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

// A JPEG of 16 × 16 pixels whose frame header then declares `side` ×
// `side`: a kilobyte whose data holds 256 pixels, asking a decoder for the
// whole picture it declares.
inline QByteArray declaredJpeg(int side, int components, JpegCoding coding)
{
    QByteArray jpeg = writeJpegByRows(
        16, 16, components, components == 1 ? JCS_GRAYSCALE : JCS_RGB, 75, 96,
        [components](unsigned char *row, int y) {
            for (int i = 0; i < 16 * components; ++i)
                row[i] = static_cast<unsigned char>(i * 13 + y * 7);
        },
        coding);
    const qsizetype frame =
        jpeg.indexOf(QByteArrayView(coding == JpegCoding::Progressive ? "\xff\xc2" : "\xff\xc0", 2));
    // After the marker: the header's length and the sample precision, then
    // the height and the width.
    qToBigEndian<quint16>(quint16(side), jpeg.data() + frame + 5);
    qToBigEndian<quint16>(quint16(side), jpeg.data() + frame + 7);
    return jpeg;
}

// A JPEG of `width` × `height` at 96 dpi, its left half one colour and its
// right half another, written row by row.
inline QByteArray makeBigPictureJpeg(int width, int height)
{
    return writeJpegByRows(width, height, 3, JCS_RGB, 10, 96, [width](unsigned char *row, int y) {
        if (y > 0) return; // every row alike
        for (int x = 0; x < width; ++x) {
            const QColor &colour = x < width / 2 ? kBigPictureLeft : kBigPictureRight;
            row[3 * x] = static_cast<unsigned char>(colour.red());
            row[3 * x + 1] = static_cast<unsigned char>(colour.green());
            row[3 * x + 2] = static_cast<unsigned char>(colour.blue());
        }
    });
}

// Whether a colour read back from a picture is `expected`, give or take
// what JPEG and scaling change.
inline bool nearColour(QRgb actual, const QColor &expected, int tolerance = 24)
{
    return std::abs(qRed(actual) - expected.red()) <= tolerance && std::abs(qGreen(actual) - expected.green()) <= tolerance
        && std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}
