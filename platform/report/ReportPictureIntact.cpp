#include "ReportPictureIntact.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

uint32_t intactLe16(const QByteArray &d, qsizetype at)
{
    return uint32_t(uchar(d[at])) | uint32_t(uchar(d[at + 1])) << 8;
}

uint32_t intactLe32(const QByteArray &d, qsizetype at)
{
    return intactLe16(d, at) | intactLe16(d, at + 2) << 16;
}

// Whether a BMP's run-length codes (8 or 4 bits a pixel, from `at`) write
// every pixel of its `width` × `height`, each once, line by line. Qt's
// reader leaves what no code writes as the memory held before, so codes
// that end the picture or a line early, or move past pixels, leave the
// picture unwritten there; a run past a line's end writes into the next.
bool bmpRunsFillPicture(const QByteArray &d, qsizetype at, int64_t width, int64_t height, bool four)
{
    int64_t x = 0, y = 0; // where the next pixel goes (lines from the bottom)
    while (at + 1 < d.size() && y < height) {
        const uchar count = uchar(d[at]), code = uchar(d[at + 1]);
        at += 2;
        if (count > 0) { // a run
            if (x + count > width)
                return false;
            x += count;
        } else if (code == 0) { // the end of a line
            if (x != width)
                return false;
            x = 0;
            ++y;
        } else if (code == 1) { // the end of the picture
            return y == height - 1 && x == width;
        } else if (code == 2) { // a move right and down, past what it leaves
            if (at + 2 > d.size() || d[at] != 0 || d[at + 1] != 0)
                return false;
            at += 2;
        } else { // pixels as they are, in whole words
            const qsizetype bytes = four ? (code + 1) / 2 : code;
            if (x + code > width || at + bytes > d.size())
                return false;
            x += code;
            at += bytes + (bytes & 1);
        }
    }
    // Codes that end with the last line full, its end written or not.
    return y == height || (y == height - 1 && x == width);
}

// A BMP, as Qt's reader reads it: an information header of a size it
// knows (40, 64, 108 or 124 bytes), or else one of the oldest kind (sizes
// of 16 bits, no compression); the colour table (or the masks of bit
// fields) right after it; the pixels from where the file header says, or
// from the table's end where that stands further on. Uncompressed, as many
// bytes as its lines take; run-length coded (8 or 4 bits a pixel), codes
// that write every pixel.
bool bmpIntact(const QByteArray &d)
{
    if (d.size() < 26)
        return false;
    const int64_t offset = intactLe32(d, 10);
    const int64_t header = intactLe32(d, 14);
    const bool known = header == 40 || header == 64 || header == 108 || header == 124;
    int64_t width = 0, height = 0, colours = 0;
    uint32_t bits = 0, compression = 0;
    if (known) {
        if (d.size() < 54)
            return false;
        width = int32_t(intactLe32(d, 18));
        height = std::llabs(int32_t(intactLe32(d, 22)));
        bits = intactLe16(d, 28);
        compression = intactLe32(d, 30);
        colours = intactLe32(d, 46);
    } else {
        width = int16_t(intactLe16(d, 18));
        height = std::llabs(int16_t(intactLe16(d, 20)));
        bits = intactLe16(d, 24);
    }
    if (width <= 0 || height <= 0 || offset <= 0 || offset > d.size())
        return false;
    int64_t table = 0; // what stands between the header and the pixels
    if (bits <= 8) {
        if (colours == 0)
            colours = int64_t(1) << bits;
        if (colours > 256)
            return false;
        table = colours * (header == 12 ? 3 : 4);
    } else if (compression == 3 && header < 108) {
        table = 12; // the masks of bit fields
    }
    const int64_t pixels = std::max(offset, 14 + header + table);
    if (pixels > d.size())
        return false;
    if (compression == 0 || compression == 3 || compression == 6) { // plain, bit fields
        const int64_t line = (width * bits + 31) / 32 * 4;
        return pixels + line * height <= d.size();
    }
    if (compression != 1 && compression != 2) // coded as JPEG or PNG: left to the reader
        return true;
    return bmpRunsFillPicture(d, qsizetype(pixels), width, height, compression == 2);
}

// The codes of a GIF's first picture (LZW, codes of `least` + 1 bits at
// first) make at least `pixels` pixels.
bool gifCodesWhole(const QByteArray &codes, int least, int64_t pixels)
{
    if (least < 1 || least > 11)
        return false;
    const int clear = 1 << least, end = clear + 1;
    std::array<int32_t, 4096> length{}; // of each code's string
    int next = clear + 2, size = least + 1, previous = -1;
    int64_t made = 0;
    uint32_t bits = 0;
    int held = 0;
    for (qsizetype at = 0; made < pixels;) {
        while (held < size && at < codes.size()) {
            bits |= uint32_t(uchar(codes[at++])) << held;
            held += 8;
        }
        if (held < size)
            return false; // the codes end before the picture
        const int code = int(bits & ((1u << size) - 1));
        bits >>= size;
        held -= size;
        if (code == clear) {
            next = clear + 2;
            size = least + 1;
            previous = -1;
            continue;
        }
        if (code == end)
            return false;
        int32_t made1;
        if (code < clear)
            made1 = 1;
        else if (code < next && code > end)
            made1 = length[size_t(code)];
        else if (code == next && previous >= 0)
            made1 = (previous < clear ? 1 : length[size_t(previous)]) + 1;
        else
            return false; // a code no decoder knows
        if (previous >= 0 && next < 4096) {
            length[size_t(next)] = (previous < clear ? 1 : length[size_t(previous)]) + 1;
            if (++next == (1 << size) && size < 12)
                ++size;
        }
        made += made1;
        previous = code;
    }
    return true;
}

// A GIF: its first picture's codes, gathered from their blocks, make all
// of its pixels.
bool gifIntact(const QByteArray &d)
{
    if (d.size() < 13)
        return false;
    qsizetype at = 13;
    const uchar screen = uchar(d[10]);
    if (screen & 0x80)
        at += 3 * (qsizetype(2) << (screen & 7));
    const auto skipBlocks = [&d](qsizetype &from, QByteArray *into) {
        while (from < d.size()) {
            const qsizetype length = uchar(d[from++]);
            if (length == 0)
                return true;
            if (from + length > d.size()) {
                if (into)
                    into->append(d.mid(from));
                from = d.size();
                return false;
            }
            if (into)
                into->append(d.constData() + from, length);
            from += length;
        }
        return false;
    };
    while (at < d.size()) {
        const uchar kind = uchar(d[at++]);
        if (kind == 0x21) { // an extension: its label, then blocks
            ++at;
            if (!skipBlocks(at, nullptr))
                return false;
        } else if (kind == 0x2c) { // the picture
            if (at + 10 > d.size())
                return false;
            const int64_t pixels = int64_t(intactLe16(d, at + 4)) * intactLe16(d, at + 6);
            const uchar flags = uchar(d[at + 8]);
            at += 9;
            if (flags & 0x80)
                at += 3 * (qsizetype(2) << (flags & 7));
            if (at >= d.size())
                return false;
            const int least = uchar(d[at++]);
            QByteArray codes;
            skipBlocks(at, &codes);
            return gifCodesWhole(codes, least, pixels);
        } else {
            return false; // the end, or no block known, before any picture
        }
    }
    return false;
}

} // namespace

bool ReportPictureIntact(const QByteArray &bytes, const QByteArray &format)
{
    if (format == "bmp")
        return bmpIntact(bytes);
    if (format == "gif")
        return gifIntact(bytes);
    return true;
}
