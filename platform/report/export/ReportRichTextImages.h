#pragma once
// The pictures of rich text as the outputs draw them, the last ones kept:
// a picture printed on every row (a template's text, or one photo in many
// rows) is decoded once as the pages are drawn, not for every row, and a
// PDF holds it once, as the same image. Used by ReportPainter.

#include "RtfPictures.h"

#include <QSizeF>
#include <QString>
#include <vector>

class ReportRichTextImages {
public:
    // The picture as RtfReadPicture reads it for `box`: one read before of
    // the same data, shown size and box, where it is still kept.
    RtfPictureImage read(const RtfPicture &picture, const QSizeF &box);

private:
    struct Kept {
        qsizetype size;
        size_t first, second; // hashes of its data, of different seeds
        QString format;
        int widthTwips, heightTwips;
        QSizeF box;
        RtfPictureImage image;
        unsigned long long used;
    };
    std::vector<Kept> m_kept;
    qint64 m_bytes = 0;
    unsigned long long m_clock = 0;
};
