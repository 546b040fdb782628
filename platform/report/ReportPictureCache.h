#pragma once
// The pictures of one preparation, each read and decoded once: a photo of a
// field printed on many rows, or again in the pass that learns the page
// count; a template's picture on every page; a rich text's pictures on
// every row. Pictures are told apart by their bytes. What it keeps is each
// picture's bytes and what it prints (for the most part the very pixels the
// prepared items share), never a picture decoded whole, and never more than
// the memory prepared items may take (ReportMaxItemBytes): beyond that the
// oldest go. Used by preparation only.

#include "ReportPictureDecode.h"
#include "ReportPictureFit.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class ReportPictureCache {
public:
    ReportPictureCache();
    ~ReportPictureCache();
    ReportPictureCache(const ReportPictureCache &) = delete;
    ReportPictureCache &operator=(const ReportPictureCache &) = delete;

    // The picture these bytes hold, read once however often they print; its
    // error() says why no picture can be read from them.
    std::shared_ptr<ReportEncodedPicture> picture(const QByteArray &bytes);
    // What `picture` (one of picture()'s) shows in a box, as
    // ReportEncodedPicture::forBox decodes it: once for every box and
    // fitting it prints in.
    QImage forBox(const std::shared_ptr<ReportEncodedPicture> &picture, const QSizeF &box,
                  const ReportPictureFitting &fitting);

    // What becomes of a rich text's picture (`data` as an image file) shown
    // with `pixels` pixels: made once for all texts holding the same data,
    // by `make`, which returns the picture's group written anew (empty: it
    // prints as it is) or raises EReportError. Its data is not kept.
    QString richTextPicture(const QByteArray &data, const QString &shape,
                            const std::function<QString(const QByteArray &)> &make);
    // Memory the decodes of the preparation share for what they decode
    // larger than they keep (ReportPictureJpeg::decode).
    std::vector<uchar> *scratch() { return &m_scratch; }
    // A whole rich text as `fit` fits it for a box `width` wide and a page
    // room `height` high; the last few texts (up to some tens of megabytes)
    // are kept, so a template's text printed on every row is fitted once.
    QString fittedRichText(const QString &rtf, double width, double height,
                           const std::function<QString()> &fit);

private:
    // Bytes are known by their length and two hashes of different seeds.
    struct Key {
        qsizetype size = 0;
        size_t first = 0, second = 0;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key &k) const { return k.first; }
    };
    static Key keyOf(const QByteArray &bytes);
    // The key of bytes asked for lately again without hashing them: a
    // field's or a template's bytes on every row are the same array.
    Key knownKeyOf(const QByteArray &bytes);

    struct BoxImage {
        QSizeF box;
        ReportPictureFitting fitting;
        QImage image;
    };
    struct Entry {
        std::shared_ptr<ReportEncodedPicture> picture;
        std::vector<BoxImage> images;
        std::unordered_map<QString, QString> richTextGroups; // by the shape it is shown at
        long long bytes = 0;                                  // what its images and groups take
        unsigned long long used = 0;                          // when it was last asked for
    };
    Entry &entry(const Key &key);
    // Counts what the entry of `key` took on, and beyond the limit lets go
    // of those asked for longest ago.
    void kept(const Key &key, long long bytes);

    std::unordered_map<Key, Entry, KeyHash> m_entries;
    std::deque<std::pair<QByteArray, Key>> m_knownKeys;
    long long m_bytes = 0;
    unsigned long long m_clock = 0;

    struct FittedText {
        QString rtf;
        size_t hash; // of rtf, so texts that differ are told apart at once
        double width, height;
        QString fitted;
    };
    std::deque<FittedText> m_texts;
    qsizetype m_textChars = 0;
    std::vector<uchar> m_scratch;
};
