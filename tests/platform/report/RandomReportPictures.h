#pragma once
// Pictures for random templates, cheap at any size: a black PNG written by
// hand (one literal and then runs of "repeat the byte before" in a fixed
// Huffman block), so an 8 000 × 8 000 picture costs a megabyte of PNG and
// no pixels until a reader decodes it; small coloured ones through QImage;
// and JPEGs cut short, whose data ends early.

#include "ReportBigPictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <map>
#include <utility>

namespace random_report {

inline void putBigEndian(QByteArray &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((v >> shift) & 0xff));
}

// Deflate bits, the first bit in a byte's lowest place.
class DeflateBits {
public:
    void put(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            m_byte |= ((value >> i) & 1u) << m_used;
            if (++m_used == 8)
                flush();
        }
    }
    // A Huffman code goes in from its highest bit.
    void code(uint32_t code, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            put((code >> i) & 1u, 1);
    }
    QByteArray finish()
    {
        if (m_used)
            flush();
        return m_out;
    }

private:
    void flush()
    {
        m_out.append(static_cast<char>(m_byte));
        m_byte = 0;
        m_used = 0;
    }
    QByteArray m_out;
    uint32_t m_byte = 0;
    int m_used = 0;
};

// A black RGB PNG of any size, in about 1.6 bytes per thousand pixels.
inline QByteArray blackPng(int width, int height)
{
    const uint64_t raw = static_cast<uint64_t>(height) * (1 + 3ull * static_cast<uint64_t>(width)); // all zero
    DeflateBits bits;
    bits.put(1, 1); // the last block
    bits.put(1, 2); // fixed codes
    bits.code(0x30, 8); // the literal 0
    uint64_t left = raw - 1;
    for (; left >= 258; left -= 258) {
        bits.code(0xc5, 8); // length 258
        bits.code(0, 5);    // distance 1
    }
    for (; left > 0; --left)
        bits.code(0x30, 8);
    bits.code(0, 7); // end of block
    QByteArray zlib("\x78\x01", 2);
    zlib += bits.finish();
    putBigEndian(zlib, static_cast<uint32_t>(((raw % 65521) << 16) | 1)); // Adler-32 of zeros

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    header.append("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter change, not interlaced
    big_picture_detail::chunk(png, "IHDR", header);
    big_picture_detail::chunk(png, "IDAT", zlib);
    big_picture_detail::chunk(png, "IEND", QByteArray());
    return png;
}

// A PNG of that size: coloured when small, black when large; made once per size.
inline const QByteArray &picturePng(int width, int height, int hue)
{
    static std::map<std::pair<std::pair<int, int>, int>, QByteArray> made;
    const bool large = static_cast<long long>(width) * height > 1000000;
    QByteArray &png = made[{{width, height}, large ? -1 : hue}];
    if (!png.isEmpty())
        return png;
    if (large) {
        png = blackPng(width, height);
    } else {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(hue % 360, 160, 220));
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    return png;
}

// A JPEG of that size whose data ends halfway through its pixels (its
// header whole); made once per size.
inline const QByteArray &damagedJpeg(int width, int height)
{
    static std::map<std::pair<int, int>, QByteArray> made;
    QByteArray &jpeg = made[{width, height}];
    if (jpeg.isEmpty()) {
        const QByteArray whole = makeBigPictureJpeg(width, height);
        const qsizetype scan = whole.indexOf("\xff\xda") + 2; // the scan: a short header, then the pixels' data
        jpeg = whole.left(scan + (whole.size() - scan) / 2);
    }
    return jpeg;
}

// An RTF picture group of the PNG (or JPEG) shown at its own size (at 96 dpi).
inline QString rtfPicture(const QByteArray &data, int width, int height, bool jpeg = false)
{
    return QStringLiteral("{\\pict\\%1\\picw%2\\pich%3\\picwgoal%4\\pichgoal%5 %6}")
        .arg(jpeg ? QLatin1StringView("jpegblip") : QLatin1StringView("pngblip"))
        .arg(width)
        .arg(height)
        .arg(width * 15)
        .arg(height * 15)
        .arg(QString::fromLatin1(data.toHex()));
}

} // namespace random_report
