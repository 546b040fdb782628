#pragma once
// A picture read from its bytes (PNG, JPEG, BMP, GIF: a blob field, a
// template, rich text, a picture file the settings name) at no more than it
// prints. The image reader scales and cuts while it decodes (JPEG through
// libjpeg, ReportPictureJpeg.h), so a photo of 8 000 × 8 000 pixels printed
// 5 cm wide costs the 591 × 591 pixels it keeps, not the 256 MB it holds
// whole (more than the reader allocates at all, 128 MB by default, and
// seconds of decoding). What a decode takes is counted before it starts
// (ReportPictureMaxDecodeBytes); a format read whole (BMP, GIF) is let go
// of as soon as what it prints is made of it. Data that ends early or
// holds errors is an error in every format, never a picture with grey or
// empty parts. Used by preparation, by the template reader and by the
// settings that name a picture file.

#include "ReportPictureFit.h"
#include "ReportPictureJpeg.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

class ReportEncodedPicture {
public:
    // Reads the picture's header only. Decodes pass `scratch` to
    // ReportPictureJpeg::decode where one is given.
    explicit ReportEncodedPicture(QByteArray bytes, std::vector<uchar> *scratch = nullptr);

    // Why no picture can be read from the bytes (in Czech, as the end of a
    // sentence naming the picture); empty while one can.
    const QString &error() const { return m_error; }
    // Whether error() says the picture is too big to decode, rather than
    // its data damaged.
    bool tooBig() const { return m_tooBig; }
    // The pixels the picture holds.
    QSize pixels() const { return m_pixels; }
    const QByteArray &bytes() const { return m_bytes; }
    // Its size on paper at its own resolution, in report units: as a
    // picture that is not stretched is drawn, and one of `autoSize` is sized.
    QSizeF naturalSize();

    // What a box of `box` units shows of the picture, with as many pixels as
    // ReportPictureForBox keeps of the whole picture, decoded no larger (its
    // dots per metre such that it draws at the same size); null, with
    // error() set, when it cannot be read. A box of no width or height
    // shows nothing: null, and nothing is decoded.
    QImage forBox(const QSizeF &box, const ReportPictureFitting &fitting);
    // The whole picture with at most `most` pixels a side, in its proportions.
    QImage within(const QSize &most);
    // The whole picture with `out` pixels (no more on a side than it has),
    // out of its proportions where `out` is.
    QImage scaledTo(const QSize &out);

private:
    QSizeF dotsPerMeter();
    QImage decode(const QRect &source, QSize out);
    // The whole picture as the reader reads it, when the memory it takes
    // with `out` pixels made of it fits; null, with error() set, otherwise.
    QImage decodeWhole(const QSize &out);
    void fail(const QString &error);
    void failTooBig(const QString &how);
    QString damagedMessage() const;

    QByteArray m_bytes;
    QByteArray m_format;
    QSize m_pixels;
    std::optional<ReportPictureJpeg> m_jpeg; // a JPEG, read through libjpeg
    std::vector<uchar> *m_scratch = nullptr;
    bool m_scales = false; // the format's reader scales while it decodes
    bool m_clips = false;  // and cuts
    QImage::Format m_wholeFormat = QImage::Format_Invalid; // as the reader reads it whole, where it says
    QSizeF m_dpm;          // once known
    // Read whole to learn its size or resolution (a format whose header
    // does not say them to us): kept only until the decode that needs it.
    QImage m_whole;
    QString m_error;
    bool m_tooBig = false;
};

// The pixels a decoded picture may take at most: what the image reader
// allocates (its limit in force), at four bytes a pixel.
qint64 ReportPictureMaxPixels();

// The memory one picture's decoding may take at most: what the decoder
// holds of the whole picture (a progressive JPEG's coefficients at any
// scale, the whole image of a format read whole) with the pixels it
// decodes and keeps. Half of what a print's items may take
// (ReportMaxItemBytes): a progressive photo of 100 megapixels (some 300 MB
// of coefficients) prints, and a picture whose header promises more than
// that is refused before any of it is taken.
constexpr qint64 ReportPictureMaxDecodeBytes = qint64(512) << 20;
