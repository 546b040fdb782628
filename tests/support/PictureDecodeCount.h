#pragma once
// Decodes of picture data counted where the codec libraries begin one
// (libjpeg's jpeg_start_decompress, libpng's png_read_update_info), by the
// pixels the data holds: whatever decodes a picture (the report engine,
// Qt's image readers, an output), a test sees how often the data of a
// picture of that size was decoded, at whatever scale. Reading a header
// alone is no decode. A test program counts only where its CMake file calls
// pelvar_count_picture_decodes (tests/support/CMakeLists.txt), which lets
// the libraries find these functions in place of their own.

#include <QSize>

class PictureDecodeCount {
public:
    // Counts from now on, from 0.
    PictureDecodeCount();
    // Decodes of pictures of `pixels` since.
    int of(const QSize &pixels) const;
    // Whether decodes are counted in this program at all.
    static bool counting();
};
