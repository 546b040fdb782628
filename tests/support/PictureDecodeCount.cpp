#include "PictureDecodeCount.h"

#include <cstdio>
#include <dlfcn.h>
#include <jpeglib.h>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

std::mutex &decodesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Decodes by width and height.
std::map<std::pair<unsigned, unsigned>, int> &decodes()
{
    static std::map<std::pair<unsigned, unsigned>, int> counted;
    return counted;
}

void countDecode(unsigned width, unsigned height)
{
    const std::lock_guard lock(decodesMutex());
    ++decodes()[{width, height}];
}

// The library's own function of that name.
void *libraryFunction(const char *library, const char *name)
{
    void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        handle = dlopen(library, RTLD_LAZY);
    void *function = handle ? dlsym(handle, name) : nullptr;
    if (!function) {
        std::fprintf(stderr, "PictureDecodeCount: %s of %s not found\n", name, library);
        std::abort();
    }
    return function;
}

const char *const kJpegLibrary = "libjpeg.so.62";
const char *const kPngLibrary = "libpng16.so.16";

} // namespace

// Found by the libraries in place of their own (the program exports them).
extern "C" {

boolean jpeg_start_decompress(j_decompress_ptr cinfo)
{
    using Start = boolean (*)(j_decompress_ptr);
    static const auto start = reinterpret_cast<Start>(libraryFunction(kJpegLibrary, "jpeg_start_decompress"));
    // A decode in buffered-image mode starts once; a suspended one may be
    // called again, which no reader here does.
    countDecode(cinfo->image_width, cinfo->image_height);
    return start(cinfo);
}

void png_read_update_info(void *png, void *info)
{
    using Update = void (*)(void *, void *);
    using Dimension = unsigned (*)(const void *, const void *);
    static const auto update = reinterpret_cast<Update>(libraryFunction(kPngLibrary, "png_read_update_info"));
    static const auto width = reinterpret_cast<Dimension>(libraryFunction(kPngLibrary, "png_get_image_width"));
    static const auto height = reinterpret_cast<Dimension>(libraryFunction(kPngLibrary, "png_get_image_height"));
    countDecode(width(png, info), height(png, info));
    update(png, info);
}

} // extern "C"

PictureDecodeCount::PictureDecodeCount()
{
    const std::lock_guard lock(decodesMutex());
    decodes().clear();
}

int PictureDecodeCount::of(const QSize &pixels) const
{
    const std::lock_guard lock(decodesMutex());
    const auto it = decodes().find({unsigned(pixels.width()), unsigned(pixels.height())});
    return it == decodes().end() ? 0 : it->second;
}

bool PictureDecodeCount::counting()
{
    // The libraries find these only where the program exports them.
    return dlsym(RTLD_DEFAULT, "jpeg_start_decompress") == reinterpret_cast<void *>(&jpeg_start_decompress)
        && dlsym(RTLD_DEFAULT, "png_read_update_info") == reinterpret_cast<void *>(&png_read_update_info);
}
