#include "ReportPictureDecode.h"

#include "ReportPictureIntact.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Dots per metre of a picture that does not say, as Qt gives it a new image.
double decodeDefaultDpm(bool x)
{
    static const QImage fresh(1, 1, QImage::Format_RGB32);
    return x ? fresh.dotsPerMeterX() : fresh.dotsPerMeterY();
}

// The resolution a PNG states (its pHYs chunk, in pixels a metre), as Qt's
// reader gives it the image; an empty size where it states none. Qt's
// reader gives a picture it scales while decoding the dots per metre of its
// fewer pixels, so they are read here from the file.
QSizeF pngDotsPerMeter(const QByteArray &png)
{
    qsizetype at = 8; // the signature
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IDAT" || type == "IEND" || length > quint32(png.size() - at - 12))
            break;
        if (type == "pHYs" && length >= 9) {
            const char *data = png.constData() + at + 8;
            const quint32 x = qFromBigEndian<quint32>(data), y = qFromBigEndian<quint32>(data + 4);
            if (data[8] == 1 && x > 0 && y > 0) // pixels a metre
                return QSizeF(x, y);
            break;
        }
        at += 12 + qsizetype(length);
    }
    return {};
}

// The resolution a BMP states (pixels a metre), each side as Qt's reader
// gives it the image: none where it states none (0, or a header of a size
// the reader does not know, which it reads as the oldest kind, without one).
QSizeF bmpDotsPerMeter(const QByteArray &bmp)
{
    if (bmp.size() < 46)
        return {};
    const quint32 header = qFromLittleEndian<quint32>(bmp.constData() + 14);
    if (header != 40 && header != 64 && header != 108 && header != 124)
        return {};
    return QSizeF(std::max(0, qFromLittleEndian<qint32>(bmp.constData() + 38)),
                  std::max(0, qFromLittleEndian<qint32>(bmp.constData() + 42)));
}

// Whether a PNG's lines come interlaced: its reader then reads it whole
// before it scales it.
bool pngInterlaced(const QByteArray &png)
{
    return png.size() > 28 && png.mid(12, 4) == "IHDR" && png[28] != 0;
}

// The bytes an image of `pixels` in `format` takes (four a pixel where the
// format is not known).
qint64 decodeImageBytes(const QSize &pixels, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return (qint64(pixels.width()) * bits + 31) / 32 * 4 * pixels.height();
}

// `image` (the picture's `source` part) made `out` pixels, its dots per metre
// following its pixels so it keeps its size on paper (`dpm`: the whole
// picture's).
QImage decodeFitted(QImage image, const QSize &out, const QRect &source, const QSizeF &dpm)
{
    if (image.isNull())
        return image;
    if (image.size() != out)
        image = image.scaled(out, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDotsPerMeterX(std::max(1, static_cast<int>(std::lround(dpm.width() * out.width() / source.width()))));
    image.setDotsPerMeterY(std::max(1, static_cast<int>(std::lround(dpm.height() * out.height() / source.height()))));
    return image;
}

} // namespace

qint64 ReportPictureMaxPixels()
{
    const int megabytes = QImageReader::allocationLimit();
    return megabytes > 0 ? qint64(megabytes) * 1024 * 1024 / 4 : std::numeric_limits<qint64>::max();
}

ReportEncodedPicture::ReportEncodedPicture(QByteArray bytes, std::vector<uchar> *scratch)
    : m_bytes(std::move(bytes)), m_scratch(scratch)
{
    QBuffer buffer(&m_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Known by its first bytes before anything is read of its header (a
    // reader that fails at the header no longer says it can read).
    m_format = reader.format();
    if (m_format.isEmpty() || !reader.canRead()) {
        m_error = QStringLiteral("data nejsou obrázek ve známém formátu (PNG, JPEG, BMP, GIF)");
        return;
    }
    if (m_format == "jpeg") {
        m_jpeg.emplace(m_bytes);
        if (!m_jpeg->valid()) {
            fail(damagedMessage());
            return;
        }
        m_pixels = m_jpeg->pixels();
        return;
    }
    m_pixels = reader.size();
    if (!ReportPictureIntact(m_bytes, m_format)) {
        fail(damagedMessage());
        return;
    }
    m_wholeFormat = reader.imageFormat();
    m_scales = reader.supportsOption(QImageIOHandler::ScaledSize) && !(m_format == "png" && pngInterlaced(m_bytes));
    m_clips = m_scales && reader.supportsOption(QImageIOHandler::ClipRect);
    // A reader that does not tell the size before decoding decodes it whole.
    if (!m_pixels.isValid() || m_pixels.isEmpty())
        m_whole = decodeWhole(QSize());
}

void ReportEncodedPicture::fail(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error;
}

void ReportEncodedPicture::failTooBig(const QString &how)
{
    if (!m_error.isEmpty())
        return;
    m_error = QStringLiteral("obrázek %1 × %2 bodů je příliš velký, %3").arg(m_pixels.width()).arg(m_pixels.height()).arg(how);
    m_tooBig = true;
}

QImage ReportEncodedPicture::decodeWhole(const QSize &out)
{
    if (!m_error.isEmpty())
        return {};
    const QString readWhole = QStringLiteral("a ve formátu %1 ho nelze načíst zmenšený (uložte ho jako JPEG nebo PNG)")
                                  .arg(QString::fromLatin1(m_format.toUpper()));
    const int megabytes = QImageReader::allocationLimit();
    if (m_pixels.isValid() && !m_pixels.isEmpty()) {
        // Counted before it is read: the whole image, in 32 bits where it
        // is scaled from fewer, and what is made of it.
        const qint64 whole = decodeImageBytes(m_pixels, m_wholeFormat);
        const qint64 full = decodeImageBytes(m_pixels, QImage::Format_RGB32);
        const qint64 made = out.isValid() ? decodeImageBytes(out, QImage::Format_RGB32) : 0;
        const qint64 all = whole + (out.isValid() && out != m_pixels && whole < full ? full : 0) + made;
        if ((megabytes > 0 && whole > qint64(megabytes) << 20) || all > ReportPictureMaxDecodeBytes) {
            failTooBig(readWhole);
            return {};
        }
    }
    QBuffer buffer(&m_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, m_format);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) {
        if (m_pixels.isValid() && qint64(m_pixels.width()) * m_pixels.height() > ReportPictureMaxPixels())
            failTooBig(readWhole);
        else
            fail(damagedMessage());
        return {};
    }
    m_pixels = image.size();
    return image;
}

QSizeF ReportEncodedPicture::dotsPerMeter()
{
    if (!m_dpm.isEmpty() || !m_error.isEmpty())
        return m_dpm;
    QSizeF said; // as the picture states it, each side 0 where it does not
    if (m_jpeg) {
        said = m_jpeg->dotsPerMeter();
    } else if (m_format == "png") {
        said = pngDotsPerMeter(m_bytes);
    } else if (m_format == "bmp") {
        said = bmpDotsPerMeter(m_bytes);
    } else if (m_format != "gif") { // a GIF states none
        // Known once read: kept for the decode that follows.
        if (m_whole.isNull())
            m_whole = decodeWhole(m_pixels);
        if (m_whole.isNull())
            return {};
        said = QSizeF(m_whole.dotsPerMeterX(), m_whole.dotsPerMeterY());
    }
    m_dpm = QSizeF(said.width() > 0 ? said.width() : decodeDefaultDpm(true),
                   said.height() > 0 ? said.height() : decodeDefaultDpm(false));
    return m_dpm;
}

QSizeF ReportEncodedPicture::naturalSize()
{
    const QSizeF dpm = dotsPerMeter();
    if (!m_error.isEmpty())
        return {};
    return QSizeF(m_pixels.width() * 3780.0 / dpm.width(), m_pixels.height() * 3780.0 / dpm.height());
}

QImage ReportEncodedPicture::forBox(const QSizeF &box, const ReportPictureFitting &fitting)
{
    if (!(box.width() > 0) || !(box.height() > 0))
        return {};
    const QSizeF dpm = dotsPerMeter();
    if (!m_error.isEmpty())
        return {};
    const ReportPicturePart part = ReportPictureShownPart(m_pixels, dpm, box, fitting);
    return decode(part.source, part.pixels);
}

QImage ReportEncodedPicture::within(const QSize &most)
{
    dotsPerMeter();
    if (!m_error.isEmpty())
        return {};
    QSize out = m_pixels;
    if (out.width() > most.width() || out.height() > most.height())
        out = m_pixels.scaled(most.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return decode(QRect(QPoint(), m_pixels), out);
}

QImage ReportEncodedPicture::scaledTo(const QSize &out)
{
    dotsPerMeter();
    if (!m_error.isEmpty())
        return {};
    return decode(QRect(QPoint(), m_pixels), out.boundedTo(m_pixels).expandedTo(QSize(1, 1)));
}

QString ReportEncodedPicture::damagedMessage() const
{
    return QStringLiteral("obrázek ve formátu %1 je poškozený").arg(QString::fromLatin1(m_format.toUpper()));
}

QImage ReportEncodedPicture::decode(const QRect &source, QSize out)
{
    const QSizeF dpm = dotsPerMeter();
    if (!m_error.isEmpty())
        return {};
    // Never more pixels than the reader may allocate: a picture so big in a
    // box so large prints below 300 dpi rather than not at all.
    const qint64 most = ReportPictureMaxPixels();
    if (qint64(out.width()) * out.height() > most) {
        const double f = std::sqrt(double(most) / (double(out.width()) * out.height()));
        out = QSize(std::max(1, int(out.width() * f)), std::max(1, int(out.height() * f)));
    }
    if (m_jpeg) {
        ReportPictureJpeg::Fault fault = ReportPictureJpeg::Fault::None;
        QImage image = m_jpeg->decode(source, out, most, ReportPictureMaxDecodeBytes, fault, m_scratch);
        if (image.isNull()) {
            if (fault == ReportPictureJpeg::Fault::TooBig)
                failTooBig(QStringLiteral("nelze ho načíst ani zmenšený"));
            else
                fail(damagedMessage());
            return image;
        }
        // Fewer pixels than asked where the memory limit holds it smaller.
        const QSize decoded = image.size();
        return decodeFitted(std::move(image), decoded, source, dpm);
    }
    const bool whole = source == QRect(QPoint(), m_pixels);
    if (!m_whole.isNull() || !m_scales) {
        // Read whole, and let go of as soon as what prints is made of it.
        QImage all = m_whole.isNull() ? decodeWhole(out) : std::exchange(m_whole, QImage());
        if (all.isNull())
            return all;
        if (!whole)
            all = all.copy(source);
        return decodeFitted(std::move(all), out, source, dpm);
    }
    QBuffer buffer(&m_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, m_format);
    reader.setAutoTransform(false);
    QRect cut; // what is cut from the picture as read
    if (whole) {
        reader.setScaledSize(out);
    } else if (m_clips) {
        reader.setClipRect(source);
        reader.setScaledSize(out);
    } else {
        // Read whole at the scale the part needs, then cut; a picture that
        // would be too big so is read smaller, and its part keeps the pixels
        // it has then (fewer than 300 dpi, rather than none).
        double fx = double(out.width()) / source.width(), fy = double(out.height()) / source.height();
        const double area = m_pixels.width() * fx * m_pixels.height() * fy;
        if (area > double(most)) {
            const double f = std::sqrt(double(most) / area) * 0.99; // rounded up below
            fx *= f;
            fy *= f;
            out = QSize(std::max(1, int(source.width() * fx)), std::max(1, int(source.height() * fy)));
        }
        const QSize scaled(std::clamp(int(std::ceil(m_pixels.width() * fx)), 1, m_pixels.width()),
                           std::clamp(int(std::ceil(m_pixels.height() * fy)), 1, m_pixels.height()));
        reader.setScaledSize(scaled);
        const double sx = double(scaled.width()) / m_pixels.width(), sy = double(scaled.height()) / m_pixels.height();
        cut = QRect(QPoint(int(std::floor(source.left() * sx)), int(std::floor(source.top() * sy))),
                    QPoint(int(std::ceil((source.right() + 1) * sx)) - 1, int(std::ceil((source.bottom() + 1) * sy)) - 1))
                  .intersected(QRect(QPoint(), scaled));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        fail(damagedMessage());
        return image;
    }
    if (!cut.isNull())
        image = image.copy(cut);
    return decodeFitted(std::move(image), out, source, dpm);
}
