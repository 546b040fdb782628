#pragma once
// A JPEG read through libjpeg: its header (pixels, resolution) without
// decoding, and its pixels (or a part of them) decoded straight at a
// reduced size within a limit of memory. Data that ends early or holds
// errors is told apart, never decoded into a picture with grey parts (Qt's
// JPEG reader only warns of it); a picture whose every pixel is there
// (padding between its header's markers, its end marker missing after a
// whole scan) is decoded. Used by ReportEncodedPicture.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <vector>

class ReportPictureJpeg {
public:
    // Reads the header only.
    explicit ReportPictureJpeg(QByteArray bytes);

    // Whether the header could be read.
    bool valid() const { return !m_pixels.isEmpty(); }
    QSize pixels() const { return m_pixels; }
    // The resolution the header states, as Qt's reader gives it an image
    // (dots per metre); empty where it states none.
    QSizeF dotsPerMeter() const { return m_dpm; }

    enum class Fault { None, Damaged, TooBig };
    // The `source` part of the picture with `out` pixels, or fewer where
    // `out` would take more than `most` pixels to decode. libjpeg reduces
    // while it decodes, by halves down to an eighth (the steps it does
    // fastest) as far as leaves at least `out`, or by eighths where that
    // would take more than `most`; what is left is scaled smoothly. Data
    // outside the part is read too, to the end marker, so damage anywhere
    // is seen. No more than `memory` bytes are taken: what libjpeg holds of
    // the whole picture (a progressive JPEG's coefficients, whatever the
    // scale) is counted before decoding starts, and the pixels get what it
    // leaves. Null, with `fault` set, when the data is damaged or the
    // picture is too big even at an eighth. What is decoded larger than
    // kept goes to `scratch` where one is given, so decodes one after
    // another (a print's) reuse its memory rather than take fresh memory of
    // that size each.
    QImage decode(const QRect &source, const QSize &out, qint64 most, qint64 memory, Fault &fault,
                  std::vector<uchar> *scratch = nullptr) const;

    // `image` (of 32 bits a pixel, or gray) written as a JPEG of `quality`
    // (0 to 100) as Qt's writer writes one, its resolution in dots an inch;
    // empty where libjpeg fails. libjpeg takes the pixels as they stand in
    // memory, where Qt's writer converts each line first.
    static QByteArray encode(const QImage &image, int quality);

private:
    QByteArray m_bytes;
    QSize m_pixels;
    QSizeF m_dpm;
};
