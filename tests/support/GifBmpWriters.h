#pragma once
// GIFs and BMPs of runs written by hand, as programs write them, for the
// formats an image reader reads whole: a GIF's codes compressed (LZW, as
// GIF writers compress them), a BMP of eight bits a pixel in runs of at most
// 255 pixels a line. `pixel(x, y)` gives each pixel's index into `colours`
// (at most four for the GIF, 256 for the BMP). Header-only, so benchmarks
// use them too.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <unordered_map>

inline QByteArray LzwGif(int width, int height, const QList<QRgb> &colours, const std::function<int(int x, int y)> &pixel)
{
    const int least = 2, clear = 1 << least, end = clear + 1;
    QByteArray codes;
    quint32 bits = 0;
    int count = 0, size = least + 1, decoderNext = end + 1;
    bool first = true;
    // A code as the decoder reads it: at the width it has reached, which
    // grows as the decoder adds a string after each code but the first.
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        for (count += size; count >= 8; count -= 8, bits >>= 8)
            codes += char(bits & 0xff);
        if (code == clear) {
            size = least + 1;
            decoderNext = end + 1;
            first = true;
            return;
        }
        if (!first && decoderNext < 4096 && ++decoderNext == (1 << size) && size < 12)
            ++size;
        first = false;
    };
    std::unordered_map<quint32, int> strings; // (prefix code, pixel) to code
    int next = end + 1;
    put(clear);
    int prefix = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int index = pixel(x, y);
            if (prefix < 0) {
                prefix = index;
                continue;
            }
            const quint32 key = quint32(prefix) << 8 | quint32(index);
            if (const auto it = strings.find(key); it != strings.end()) {
                prefix = it->second;
                continue;
            }
            put(prefix);
            if (next < 4095) {
                strings.emplace(key, next++);
            } else {
                put(clear);
                strings.clear();
                next = end + 1;
            }
            prefix = index;
        }
    put(prefix);
    put(end);
    if (count > 0)
        codes += char(bits & 0xff);
    QByteArray gif("GIF89a");
    const auto word = [&gif](int v) {
        gif += char(v & 0xff);
        gif += char(v >> 8);
    };
    word(width);
    word(height);
    gif += QByteArray("\x81\x00\x00", 3); // a global table of 4 colours
    for (int i = 0; i < 4; ++i) {
        const QRgb c = colours.value(i);
        gif += char(qRed(c));
        gif += char(qGreen(c));
        gif += char(qBlue(c));
    }
    gif += ',';
    word(0);
    word(0);
    word(width);
    word(height);
    gif += char(0);
    gif += char(least);
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif += char(block.size());
        gif += block;
    }
    gif += QByteArray("\x00;", 2);
    return gif;
}

// Each line (the bottom one first) in runs of equal pixels and its end
// code, the picture's end after the last.
inline QByteArray RunLengthBmp(int width, int height, const QList<QRgb> &colours,
                               const std::function<int(int x, int y)> &pixel)
{
    const auto put32 = [](QByteArray &b, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xff);
    };
    QByteArray runs;
    for (int line = 0; line < height; ++line) {
        const int y = height - 1 - line;
        for (int x = 0; x < width;) {
            const int index = pixel(x, y);
            int run = 1;
            while (run < 255 && x + run < width && pixel(x + run, y) == index)
                ++run;
            runs += char(run);
            runs += char(index);
            x += run;
        }
        runs += QByteArray("\x00\x00", 2);
    }
    runs += QByteArray("\x00\x01", 2);
    QByteArray header;
    put32(header, 40);
    put32(header, quint32(width));
    put32(header, quint32(height));
    header += QByteArray("\x01\x00\x08\x00", 4); // one plane, eight bits
    put32(header, 1);                            // runs of eight bits
    put32(header, quint32(runs.size()));
    put32(header, 2835);
    put32(header, 2835);
    put32(header, quint32(colours.size()));
    put32(header, 0);
    QByteArray table;
    for (const QRgb c : colours) {
        table += char(qBlue(c));
        table += char(qGreen(c));
        table += char(qRed(c));
        table += char(0);
    }
    QByteArray bmp("BM");
    put32(bmp, quint32(14 + header.size() + table.size() + runs.size()));
    put32(bmp, 0);
    put32(bmp, quint32(14 + header.size() + table.size()));
    return bmp + header + table + runs;
}
