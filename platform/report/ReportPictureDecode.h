#pragma once
// A picture read from its bytes (PNG, JPEG, BMP, GIF: a blob field, a
// template, rich text) at no more than it prints. The image reader scales
// and cuts while it decodes (JPEG through libjpeg, ReportPictureJpeg.h), so
// a photo of 8 000 × 8 000 pixels printed 5 cm wide costs the 591 × 591
// pixels it keeps, not the 256 MB it holds whole (more than the reader
// allocates at all, 128 MB by default, and seconds of decoding). Data that
// ends early or holds errors is an error in every format, never a picture
// with grey or empty parts. Used by preparation and by the template reader.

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
    QImage decodeWhole();
    void fail(const QString &error);
    QString damagedMessage() const;

    QByteArray m_bytes;
    QByteArray m_format;
    QSize m_pixels;
    std::optional<ReportPictureJpeg> m_jpeg; // a JPEG, read through libjpeg
    std::vector<uchar> *m_scratch = nullptr;
    bool m_scales = false; // the format's reader scales while it decodes
    bool m_clips = false;  // and cuts
    QSizeF m_dpm;          // once known
    QImage m_whole;        // once decoded whole, where the format's reader cannot scale
    QString m_error;
};

// The pixels a decoded picture may take at most: what the image reader
// allocates (its limit in force), at four bytes a pixel.
qint64 ReportPictureMaxPixels();
