#include "ReportPictureJpeg.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <vector>

#if !defined(JCS_EXTENSIONS)
#error "libjpeg-turbo is needed: its colour spaces of four bytes a pixel, cropping and skipping of lines"
#endif

namespace {

// libjpeg's errors and warnings, caught: an error jumps back to where the
// call into libjpeg began; a warning that the data is damaged is noted.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool damaged = false;
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrors *>(cinfo->err)->jump, 1);
}

// Warnings (level -1) of data that ends early or does not decode; those of
// unknown marker versions and such leave the pixels whole. Traces are
// dropped, and nothing is written to stderr.
void jpegMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    auto *errors = reinterpret_cast<JpegErrors *>(cinfo->err);
    ++errors->manager.num_warnings;
    switch (errors->manager.msg_code) {
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
#if defined(D_ARITH_CODING_SUPPORTED) || JPEG_LIB_VERSION >= 70
    case JWRN_ARITH_BAD_CODE:
#endif
        errors->damaged = true;
        break;
    default: break;
    }
}

// One decompression of the bytes, its object destroyed with it.
struct JpegDecompression {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors;

    explicit JpegDecompression(const QByteArray &bytes)
    {
        cinfo.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = jpegErrorExit;
        errors.manager.emit_message = jpegMessage;
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
    }
    ~JpegDecompression() { jpeg_destroy_decompress(&cinfo); }
    JpegDecompression(const JpegDecompression &) = delete;
    JpegDecompression &operator=(const JpegDecompression &) = delete;

    // Whether the error that ended a step says the picture is too big
    // rather than its data damaged.
    bool tooBig() const
    {
        const int code = errors.manager.msg_code;
        return code == JERR_OUT_OF_MEMORY || code == JERR_IMAGE_TOO_BIG || code == JERR_WIDTH_OVERFLOW;
    }
};

// The steps that call into libjpeg, each returning false where it failed.
// A jump out of libjpeg lands in them: they hold nothing that needs
// destroying.
bool jpegReadHeader(JpegDecompression &d)
{
    if (setjmp(d.errors.jump))
        return false;
    return jpeg_read_header(&d.cinfo, TRUE) == JPEG_HEADER_OK;
}

bool jpegOutputSize(JpegDecompression &d, unsigned num, unsigned denom)
{
    if (setjmp(d.errors.jump))
        return false;
    d.cinfo.scale_num = num;
    d.cinfo.scale_denom = denom;
    jpeg_calc_output_dimensions(&d.cinfo);
    return true;
}

// Starts decoding the columns from `x` (made the start of a block of
// columns, the width grown to match), and skips the lines above `y`.
bool jpegStart(JpegDecompression &d, JDIMENSION &x, JDIMENSION &width, JDIMENSION y)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_start_decompress(&d.cinfo);
    if (width < d.cinfo.output_width)
        jpeg_crop_scanline(&d.cinfo, &x, &width);
    if (y > 0)
        jpeg_skip_scanlines(&d.cinfo, y);
    return true;
}

// Reads the next `count` lines into `lines`, one a row.
bool jpegReadLines(JpegDecompression &d, JSAMPROW *lines, JDIMENSION count)
{
    if (setjmp(d.errors.jump))
        return false;
    for (JDIMENSION done = 0; done < count;) {
        const JDIMENSION read = jpeg_read_scanlines(&d.cinfo, lines + done, count - done);
        if (read == 0)
            return false;
        done += read;
    }
    return true;
}

// Decodes the lines below those read without keeping them, so damage there
// is seen too: skipped lines are still decoded from the data, and the last
// one is read.
bool jpegReadRest(JpegDecompression &d, JSAMPROW spare)
{
    if (setjmp(d.errors.jump))
        return false;
    const JDIMENSION left = d.cinfo.output_height - d.cinfo.output_scanline;
    if (left > 1)
        jpeg_skip_scanlines(&d.cinfo, left - 1);
    if (d.cinfo.output_scanline < d.cinfo.output_height)
        jpeg_read_scanlines(&d.cinfo, &spare, 1);
    return true;
}

// Compresses the image's lines, starting at `next`; false where libjpeg
// failed.
bool jpegWriteLines(jpeg_compress_struct &cinfo, JpegErrors &errors, const QImage &image)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW line = const_cast<JSAMPROW>(image.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

// Output pixels of one side at `scale` of `pixels` pixels, as libjpeg makes them.
qint64 scaledSide(int pixels, unsigned num, unsigned denom)
{
    return (qint64(pixels) * num + denom - 1) / denom;
}

} // namespace

ReportPictureJpeg::ReportPictureJpeg(QByteArray bytes) : m_bytes(std::move(bytes))
{
    JpegDecompression d(m_bytes);
    if (!jpegReadHeader(d) || d.cinfo.image_width == 0 || d.cinfo.image_height == 0)
        return;
    m_pixels = QSize(static_cast<int>(d.cinfo.image_width), static_cast<int>(d.cinfo.image_height));
    // As Qt's reader states it.
    if (d.cinfo.density_unit == 1 && d.cinfo.X_density > 0 && d.cinfo.Y_density > 0)
        m_dpm = QSizeF(int(100. * d.cinfo.X_density / 2.54), int(100. * d.cinfo.Y_density / 2.54));
    else if (d.cinfo.density_unit == 2 && d.cinfo.X_density > 0 && d.cinfo.Y_density > 0)
        m_dpm = QSizeF(int(100. * d.cinfo.X_density), int(100. * d.cinfo.Y_density));
}

QImage ReportPictureJpeg::decode(const QRect &source, const QSize &out, qint64 most, Fault &fault,
                                 std::vector<uchar> *scratch) const
{
    fault = Fault::None;
    JpegDecompression d(m_bytes);
    if (!valid() || !jpegReadHeader(d)) {
        fault = Fault::Damaged;
        return {};
    }
    const QRect part = source.intersected(QRect(QPoint(), m_pixels));
    if (part.isEmpty() || out.isEmpty()) {
        fault = Fault::Damaged;
        return {};
    }
    const bool gray = d.cinfo.num_components == 1;
    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    d.cinfo.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGRA;

    // The part's pixels at a scale: whole blocks of columns may come with it.
    const auto partAt = [&](unsigned num, unsigned denom) {
        return QSize(static_cast<int>(scaledSide(part.width(), num, denom) + 1),
                     static_cast<int>(scaledSide(part.height(), num, denom) + 1));
    };
    const double needed = std::max(double(out.width()) / part.width(), double(out.height()) / part.height());
    unsigned num = 1, denom = 1;
    while (denom < 8 && 1.0 / (denom * 2) >= needed - 1e-9)
        denom *= 2;
    QSize at = partAt(num, denom);
    if (qint64(at.width()) * at.height() > most) {
        // Smaller by eighths, the first that fits: fewer pixels than asked.
        num = 0;
        for (unsigned n = 8 / denom; n-- > 1;) {
            at = partAt(n, 8);
            if (qint64(at.width()) * at.height() <= most) {
                num = n;
                break;
            }
        }
        if (num == 0) {
            fault = Fault::TooBig;
            return {};
        }
        denom = 8;
    }
    if (!jpegOutputSize(d, num, denom)) {
        fault = d.tooBig() ? Fault::TooBig : Fault::Damaged;
        return {};
    }
    const double sx = double(d.cinfo.output_width) / m_pixels.width();
    const double sy = double(d.cinfo.output_height) / m_pixels.height();
    const QRect shown = QRect(QPoint(int(std::floor(part.left() * sx)), int(std::floor(part.top() * sy))),
                              QPoint(int(std::ceil((part.right() + 1) * sx)) - 1, int(std::ceil((part.bottom() + 1) * sy)) - 1))
                            .intersected(QRect(0, 0, int(d.cinfo.output_width), int(d.cinfo.output_height)));
    JDIMENSION x = static_cast<JDIMENSION>(shown.left()), width = static_cast<JDIMENSION>(shown.width());
    if (!jpegStart(d, x, width, static_cast<JDIMENSION>(shown.top()))) {
        fault = d.tooBig() ? Fault::TooBig : Fault::Damaged;
        return {};
    }
    // Decoded larger than kept (scaled or cut below): into the scratch.
    const QImage::Format format = gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    QImage image;
    if (scratch && (out.boundedTo(shown.size()) != shown.size() || int(width) != shown.width())) {
        const qsizetype line = (qsizetype(width) * (gray ? 1 : 4) + 3) / 4 * 4;
        scratch->resize(size_t(line) * size_t(shown.height()));
        image = QImage(scratch->data(), int(width), shown.height(), line, format);
    } else {
        image = QImage(static_cast<int>(width), shown.height(), format);
    }
    if (image.isNull()) {
        fault = Fault::TooBig;
        return {};
    }
    // A spare line for what is decoded and not kept, and for CMYK, read a
    // line at a time and made RGB.
    std::vector<JSAMPLE> spare(size_t(d.cinfo.output_width) * 4);
    bool read = true;
    if (cmyk) {
        JSAMPROW line = spare.data();
        for (int y = 0; y < image.height() && read; ++y) {
            read = jpegReadLines(d, &line, 1);
            auto *pixel = reinterpret_cast<QRgb *>(image.scanLine(y));
            // As Qt's reader takes it: stored inverted, as Adobe's programs write it.
            for (JDIMENSION i = 0; i < width; ++i) {
                const JSAMPLE *c = line + 4 * i;
                pixel[i] = qRgb(c[3] * c[0] / 255, c[3] * c[1] / 255, c[3] * c[2] / 255);
            }
        }
    } else {
        std::vector<JSAMPROW> lines(static_cast<size_t>(image.height()));
        for (int y = 0; y < image.height(); ++y)
            lines[static_cast<size_t>(y)] = image.scanLine(y);
        read = jpegReadLines(d, lines.data(), static_cast<JDIMENSION>(image.height()));
    }
    if (!read || !jpegReadRest(d, spare.data()) || d.errors.damaged) {
        fault = d.tooBig() ? Fault::TooBig : Fault::Damaged;
        return {};
    }
    if (int(x) != shown.left() || int(width) != shown.width())
        image = image.copy(shown.left() - int(x), 0, shown.width(), shown.height());
    // The rest smoothly, never larger than decoded.
    const QSize fitted = out.boundedTo(image.size());
    if (fitted != image.size())
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    else if (scratch && image.constBits() == scratch->data())
        image = image.copy(); // its own pixels, not the scratch's
    return image;
}

QByteArray ReportPictureJpeg::encode(const QImage &source, int quality)
{
    const bool gray = source.format() == QImage::Format_Grayscale8;
    const QImage image = gray || source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return {};
    jpeg_compress_struct cinfo{};
    JpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.emit_message = jpegMessage;
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = gray ? 1 : 4;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.density_unit = 1; // dots an inch
    cinfo.X_density = UINT16(qRound(image.dotsPerMeterX() / 100.0 * 2.54));
    cinfo.Y_density = UINT16(qRound(image.dotsPerMeterY() / 100.0 * 2.54));
    QByteArray bytes;
    if (jpegWriteLines(cinfo, errors, image))
        bytes = QByteArray(reinterpret_cast<const char *>(out), qsizetype(size));
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}
