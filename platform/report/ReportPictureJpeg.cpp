#include "ReportPictureJpeg.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <limits>
#include <vector>

#if !defined(JCS_EXTENSIONS)
#error "libjpeg-turbo is needed: its colour spaces of four bytes a pixel, cropping and skipping of lines"
#endif

namespace {

// libjpeg's errors and warnings, caught: an error jumps back to where the
// call into libjpeg began; a warning is judged by what it says and where
// it stands.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool inHeader = false;   // while the markers before the first scan are read
    bool damaged = false;    // a warning that the pixels are not what the data says
    bool endMissing = false; // the data ended where a marker was due
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrors *>(cinfo->err)->jump, 1);
}

// Warnings (level -1). libjpeg decodes on after damaged data, filling in
// what it cannot read, so every warning about the data marks it damaged,
// and decoding stops there, but two: bytes between the markers before the
// first scan (padding: no pixel comes from them; after a scan the same
// warning means the scan held more than it decoded) and an unknown JFIF
// version. Data that ends where a marker is due is judged once decoding is
// over (jpegEndMissingIsWhole). Traces are dropped, and nothing is written
// to stderr.
void jpegMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    auto *errors = reinterpret_cast<JpegErrors *>(cinfo->err);
    ++errors->manager.num_warnings;
    switch (errors->manager.msg_code) {
    case JWRN_EXTRANEOUS_DATA:
        if (errors->inHeader)
            return;
        break;
    case JWRN_JFIF_MAJOR: return;
    case JWRN_JPEG_EOF: errors->endMissing = true; return;
    default: break;
    }
    errors->damaged = true;
    jpegErrorExit(cinfo);
}

// One decompression, its object destroyed with it (also where creating it
// failed halfway: libjpeg frees what it holds once `mem` is set).
struct JpegDecompression {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors;

    JpegDecompression()
    {
        cinfo.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = jpegErrorExit;
        errors.manager.emit_message = jpegMessage;
    }
    ~JpegDecompression() { jpeg_destroy_decompress(&cinfo); }
    JpegDecompression(const JpegDecompression &) = delete;
    JpegDecompression &operator=(const JpegDecompression &) = delete;

    // Whether the error that ended a step says the picture is too big
    // rather than its data damaged.
    bool tooBig() const
    {
        const int code = errors.manager.msg_code;
        return code == JERR_OUT_OF_MEMORY || code == JERR_IMAGE_TOO_BIG || code == JERR_WIDTH_OVERFLOW
            || code == JERR_NO_BACKING_STORE;
    }
};

// The steps that call into libjpeg, each returning false where it failed.
// A jump out of libjpeg lands in them: they hold nothing that needs
// destroying.

// Creates the decompressor over `bytes` and reads the markers up to the
// first scan. libjpeg may take no more than `memory` bytes for the
// buffers it holds of the whole picture (0: as many as it asks for).
bool jpegOpen(JpegDecompression &d, const QByteArray &bytes, long memory)
{
    if (bytes.isEmpty()) // libjpeg takes no empty source: an error before anything
        return false;
    if (setjmp(d.errors.jump))
        return false;
    jpeg_create_decompress(&d.cinfo);
    if (memory > 0)
        d.cinfo.mem->max_memory_to_use = memory;
    jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    d.errors.inHeader = true;
    const bool read = jpeg_read_header(&d.cinfo, TRUE) == JPEG_HEADER_OK;
    d.errors.inHeader = false;
    return read;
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

// Rounds `n` up to a multiple of `m`.
qint64 jpegRoundUp(qint64 n, qint64 m)
{
    return m > 0 ? (n + m - 1) / m * m : n;
}

// The bytes the decompressor holds of the whole picture, whatever the
// scale: a progressive JPEG, or one whose components come in scans of
// their own, is gathered whole as DCT coefficients (two bytes each, 64 a
// block of 8 × 8 pixels of each component) before any line comes out; a
// JPEG of one scan holds a few lines of blocks at a time.
qint64 jpegHeldBytes(const jpeg_decompress_struct &c, bool oneScan)
{
    qint64 bytes = 0;
    for (int ci = 0; ci < c.num_components; ++ci) {
        const jpeg_component_info &comp = c.comp_info[ci];
        const qint64 across = jpegRoundUp(comp.width_in_blocks, comp.h_samp_factor);
        const qint64 down =
            oneScan ? 4 * qint64(comp.v_samp_factor) : jpegRoundUp(comp.height_in_blocks, comp.v_samp_factor);
        bytes += across * down * DCTSIZE2 * qint64(sizeof(JCOEF));
    }
    return bytes;
}

// Whether a progressive JPEG's scans brought every coefficient of every
// component in full (down to the last bit).
bool jpegProgressionWhole(const jpeg_decompress_struct &c)
{
    if (!c.progressive_mode || !c.coef_bits)
        return false;
    for (int ci = 0; ci < c.num_components; ++ci)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (c.coef_bits[ci][k] != 0)
                return false;
    return true;
}

// Whether data that ended where a marker was due (the end marker missing,
// libjpeg's "Premature end of JPEG file") still held the whole picture.
// A scan that ran short has been told already (libjpeg's "premature end of
// data segment": it needed more bits); what is left is a picture whose
// every scan is whole: one of a single scan of all components, or a
// progressive one whose scans brought every coefficient in full. Scans of
// arithmetic codes may run short without a word (their decoder reads
// zeros past its data, as it may at any scan's end), and of separate scans
// in sequence none tells which components came: neither counts as whole.
bool jpegEndMissingIsWhole(const jpeg_decompress_struct &c, bool oneScan, bool progressionWhole)
{
    if (c.arith_code)
        return false;
    return oneScan || (c.progressive_mode && progressionWhole);
}

// Decodes the lines below those read without keeping them, and reads the
// data to its end marker, so damage anywhere is seen: skipped lines are
// still decoded from the data, the last one is read, and what stands
// between the last scan and the end marker is looked at.
bool jpegReadRest(JpegDecompression &d, JSAMPROW spare, bool &progressionWhole)
{
    if (setjmp(d.errors.jump))
        return false;
    const JDIMENSION left = d.cinfo.output_height - d.cinfo.output_scanline;
    if (left > 1)
        jpeg_skip_scanlines(&d.cinfo, left - 1);
    if (d.cinfo.output_scanline < d.cinfo.output_height)
        jpeg_read_scanlines(&d.cinfo, &spare, 1);
    // A progressive JPEG's scans are all read by now; finishing lets go of
    // what tells how much they brought.
    progressionWhole = jpegProgressionWhole(d.cinfo);
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

// Compresses the image (32 bits a pixel, or gray) at `quality`, its
// resolution in dots an inch, into libjpeg's memory at `out`; false where
// libjpeg failed (also in setting up, so the jump is armed first).
bool jpegWriteImage(jpeg_compress_struct &cinfo, JpegErrors &errors, const QImage &image, int quality,
                    unsigned char **out, unsigned long *size)
{
    if (setjmp(errors.jump))
        return false;
    const bool gray = image.format() == QImage::Format_Grayscale8;
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = gray ? 1 : 4;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.density_unit = 1; // dots an inch
    cinfo.X_density = UINT16(qRound(image.dotsPerMeterX() / 100.0 * 2.54));
    cinfo.Y_density = UINT16(qRound(image.dotsPerMeterY() / 100.0 * 2.54));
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
    JpegDecompression d;
    if (!jpegOpen(d, m_bytes, 0) || d.cinfo.image_width == 0 || d.cinfo.image_height == 0)
        return;
    m_pixels = QSize(static_cast<int>(d.cinfo.image_width), static_cast<int>(d.cinfo.image_height));
    // As Qt's reader states it.
    if (d.cinfo.density_unit == 1 && d.cinfo.X_density > 0 && d.cinfo.Y_density > 0)
        m_dpm = QSizeF(int(100. * d.cinfo.X_density / 2.54), int(100. * d.cinfo.Y_density / 2.54));
    else if (d.cinfo.density_unit == 2 && d.cinfo.X_density > 0 && d.cinfo.Y_density > 0)
        m_dpm = QSizeF(int(100. * d.cinfo.X_density), int(100. * d.cinfo.Y_density));
}

QImage ReportPictureJpeg::decode(const QRect &source, const QSize &out, qint64 most, qint64 memory, Fault &fault,
                                 std::vector<uchar> *scratch) const
{
    fault = Fault::None;
    JpegDecompression d;
    if (!valid() || !jpegOpen(d, m_bytes, static_cast<long>(std::min<qint64>(memory, std::numeric_limits<long>::max())))) {
        fault = d.tooBig() ? Fault::TooBig : Fault::Damaged;
        return {};
    }
    const QRect part = source.intersected(QRect(QPoint(), m_pixels));
    if (part.isEmpty() || out.isEmpty()) {
        fault = Fault::Damaged;
        return {};
    }
    const bool oneScan = !d.cinfo.progressive_mode && d.cinfo.comps_in_scan >= d.cinfo.num_components;
    // What libjpeg holds of the whole picture comes first, at any scale;
    // the pixels decoded (and those kept of them) share what is left.
    const qint64 held = jpegHeldBytes(d.cinfo, oneScan);
    if (held >= memory) {
        fault = Fault::TooBig;
        return {};
    }
    most = std::min(most, (memory - held) / 8);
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
    bool progressionWhole = false;
    if (!read || !jpegReadRest(d, spare.data(), progressionWhole)) {
        fault = d.tooBig() ? Fault::TooBig : Fault::Damaged;
        return {};
    }
    // Damage libjpeg decoded past; an end marker missing where a scan may
    // have run short; or, of arithmetic codes, data left after the end
    // marker: one inside a scan, whose decoder read zeros past it.
    if (d.errors.damaged || (d.errors.endMissing && !jpegEndMissingIsWhole(d.cinfo, oneScan, progressionWhole))
        || (d.cinfo.arith_code && d.cinfo.src->bytes_in_buffer > 0)) {
        fault = Fault::Damaged;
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
    unsigned char *out = nullptr;
    unsigned long size = 0;
    QByteArray bytes;
    if (jpegWriteImage(cinfo, errors, image, quality, &out, &size))
        bytes = QByteArray(reinterpret_cast<const char *>(out), qsizetype(size));
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}
