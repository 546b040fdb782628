/*
 * Keeps decoded pictures so that one repeated on many pages is decoded once. A lookup goes by
 * content, format, size and box, and a miss decodes the picture, stores it and drops those unused
 * longest.
 */
#include "ReportRichTextImages.h"

#include "RtfParser.h"

#include <QHash>

#include <algorithm>

namespace {

// The pixels kept at most: a few pages' photos.
constexpr qint64 kKeptImageBytes = qint64(96) << 20;

} // namespace

RtfPictureImage ReportRichTextImages::read(const RtfPicture &picture, const QSizeF &box)
{
    const QByteArrayView data(picture.data);
    // Two hashes with different seeds, together with the length, stand for the data, so the
    // encoded bytes need not be kept.
    const size_t first = qHash(data, size_t(0)), second = qHash(data, size_t(0x9e3779b97f4a7c15ull));
    for (Kept &k : m_kept)
        if (k.size == data.size() && k.first == first && k.second == second && k.format == picture.format
            && k.widthTwips == picture.widthTwips && k.heightTwips == picture.heightTwips && k.box == box) {
            k.used = ++m_clock;
            return k.image;
        }
    RtfPictureImage image = RtfReadPicture(picture, box);
    // A failed picture is not stored, so it is tried again next time.
    if (image.unreadable)
        return image;
    const qint64 bytes = image.image.sizeInBytes();
    m_kept.push_back({data.size(), first, second, picture.format, picture.widthTwips, picture.heightTwips, box, image,
                      ++m_clock});
    m_bytes += bytes;
    while (m_bytes > kKeptImageBytes && m_kept.size() > 1) {
        // The picture just added is last and left out of the search, so it stays even when it
        // alone exceeds the limit.
        const auto oldest = std::min_element(m_kept.begin(), m_kept.end() - 1,
                                             [](const Kept &a, const Kept &b) { return a.used < b.used; });
        m_bytes -= oldest->image.image.sizeInBytes();
        m_kept.erase(oldest);
    }
    return image;
}
