// JPEGs print as they are or are refused: judged against libjpeg's own
// reading of the same bytes (every line at full size, to the end marker,
// its warnings as it gives them). What libjpeg reads without a word prints,
// pixel for pixel as libjpeg reads it; what it warns of is refused, but for
// the warnings that leave every pixel there (padding between the header's
// markers, an unknown JFIF version, an end marker missing after whole
// scans). A sweep damages every byte of photos of each coding; named cases
// add what libjpeg itself does not see (an end marker inside a scan of
// arithmetic codes).

#include "ReportBigPictures.h"
#include "ReportPictureDecode.h"
#include "ReportPictureJpeg.h"

#include <QImage>
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <utility>
#include <vector>

namespace {

// libjpeg's reading of some bytes: whether an error ended it, its warnings
// (each with whether it came while the header's markers were read) and the
// picture at full size.
struct LibjpegReading {
    bool failed = false;
    std::vector<std::pair<int, bool>> warnings;
    QImage image;
};

struct JudgeErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    LibjpegReading *reading = nullptr;
    bool inHeader = false;
};

[[noreturn]] void judgeErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JudgeErrors *>(cinfo->err)->jump, 1);
}

void judgeMessage(j_common_ptr cinfo, int level)
{
    auto *errors = reinterpret_cast<JudgeErrors *>(cinfo->err);
    if (level < 0)
        errors->reading->warnings.emplace_back(errors->manager.msg_code, errors->inHeader);
}

// The steps of the reading; false where libjpeg ended it with an error.
bool judgeRead(jpeg_decompress_struct &cinfo, JudgeErrors &errors, const QByteArray &bytes, LibjpegReading &reading)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    errors.inHeader = true;
    jpeg_read_header(&cinfo, TRUE);
    errors.inHeader = false;
    const bool gray = cinfo.num_components == 1;
    cinfo.out_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    reading.image = QImage(int(cinfo.output_width), int(cinfo.output_height),
                           gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW line = reading.image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

LibjpegReading readWithLibjpeg(const QByteArray &bytes)
{
    LibjpegReading reading;
    jpeg_decompress_struct cinfo{};
    JudgeErrors errors;
    errors.reading = &reading;
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = judgeErrorExit;
    errors.manager.emit_message = judgeMessage;
    reading.failed = !judgeRead(cinfo, errors, bytes, reading);
    jpeg_destroy_decompress(&cinfo);
    if (reading.failed)
        reading.image = QImage();
    return reading;
}

// Whether libjpeg's reading leaves no doubt that every pixel is there: no
// error, and no warning but padding between the header's markers and an
// unknown JFIF version. An end marker missing ("Premature end of JPEG
// file") leaves none where the bytes with one added read so into the very
// pixels of the picture they were made of (a scan cut short, or a scan
// missing, reads otherwise).
bool libjpegSaysWhole(const QByteArray &bytes, const QImage &made)
{
    const auto harmless = [](const LibjpegReading &r, bool &endMissing) {
        if (r.failed)
            return false;
        for (const auto &[code, inHeader] : r.warnings) {
            if ((code == JWRN_EXTRANEOUS_DATA && inHeader) || code == JWRN_JFIF_MAJOR)
                continue;
            if (code != JWRN_JPEG_EOF)
                return false;
            endMissing = true;
        }
        return true;
    };
    bool endMissing = false;
    if (!harmless(readWithLibjpeg(bytes), endMissing))
        return false;
    if (!endMissing)
        return true;
    const LibjpegReading ended = readWithLibjpeg(bytes + QByteArray("\xff\xd9", 2));
    bool again = false;
    return harmless(ended, again) && !again && ended.image == made;
}

// A small photo: gradients and fine detail in every block, so that every
// scan of a progressive JPEG brings bits of its own.
QByteArray smallPhoto(int components, JpegCoding coding, int width = 32, int height = 24)
{
    return writeJpegByRows(width, height, components, components == 1 ? JCS_GRAYSCALE : JCS_RGB, 90, 96,
                           [=](unsigned char *row, int y) {
                               for (int x = 0; x < width; ++x)
                                   for (int c = 0; c < components; ++c)
                                       row[components * x + c] = static_cast<unsigned char>(
                                           (x * 7 + y * 5 + c * 80) % 256 ^ ((x * y + c) % 3) * 37);
                           },
                           coding);
}

// How a print reads it, in three boxes: the whole at full size; the middle
// at its own size (cut while decoding, the lines above skipped); stretched
// small (reduced while decoding). Null where the print refuses it, with
// the same verdict in all three (else a failure).
QImage printed(const QByteArray &bytes)
{
    ReportEncodedPicture header(bytes);
    const QImage whole = header.within(header.pixels().isValid() ? header.pixels() : QSize(1, 1));
    const QImage middle = ReportEncodedPicture(bytes).forBox(QSizeF(12, 9), {false, true, true});
    const QImage small = ReportEncodedPicture(bytes).forBox(QSizeF(4, 3), {});
    EXPECT_EQ(middle.isNull(), whole.isNull());
    EXPECT_EQ(small.isNull(), whole.isNull());
    return whole;
}

} // namespace

// Every byte of a photo of each coding set to 0xFF (a marker where data
// stood), every byte with one of its bits flipped, and the photo cut after
// every byte: each prints exactly when libjpeg's reading leaves no doubt
// that every pixel is there, and then as libjpeg reads it.
TEST(ReportPictureJpegDamage, DamagedBytesPrintOnlyWhereLibjpegSeesNoDamage)
{
    const struct {
        const char *name;
        QByteArray jpeg;
    } photos[] = {
        {"baseline", smallPhoto(3, JpegCoding::Baseline)},
        {"restart markers", smallPhoto(3, JpegCoding::Restarts)},
        {"progressive", smallPhoto(3, JpegCoding::Progressive)},
        {"progressive grey", smallPhoto(1, JpegCoding::Progressive)},
    };
    int mutants = 0, whole = 0;
    for (const auto &photo : photos) {
        SCOPED_TRACE(photo.name);
        const LibjpegReading intact = readWithLibjpeg(photo.jpeg);
        ASSERT_FALSE(intact.failed);
        ASSERT_TRUE(intact.warnings.empty());
        ASSERT_EQ(printed(photo.jpeg), intact.image);
        std::vector<std::pair<QByteArray, QString>> damaged;
        for (qsizetype at = 0; at < photo.jpeg.size(); ++at) {
            QByteArray marker = photo.jpeg, flipped = photo.jpeg;
            marker[at] = char(0xff);
            flipped[at] = char(flipped[at] ^ (1 << (at % 8)));
            damaged.emplace_back(marker, QStringLiteral("0xFF at %1").arg(at));
            damaged.emplace_back(flipped, QStringLiteral("bit %1 flipped at %2").arg(at % 8).arg(at));
            damaged.emplace_back(photo.jpeg.left(at), QStringLiteral("cut after %1 bytes").arg(at));
        }
        for (const auto &[bytes, how] : damaged) {
            if (bytes == photo.jpeg)
                continue;
            ++mutants;
            const bool libjpegWhole = libjpegSaysWhole(bytes, intact.image);
            whole += libjpegWhole;
            const QImage image = printed(bytes);
            EXPECT_EQ(!image.isNull(), libjpegWhole) << how.toStdString();
            if (libjpegWhole && !image.isNull()) {
                EXPECT_TRUE(image == readWithLibjpeg(bytes).image) << how.toStdString() << ": not as libjpeg reads it";
            }
        }
    }
    std::printf("%d damaged JPEGs, %d of them whole as libjpeg reads them\n", mutants, whole);
}

// Whole JPEGs print, as libjpeg reads them (libjpeg warns of the first
// three, and of bytes left before the end marker with the same message as
// of padding);
// data that ends early or holds what a scan does not decode is refused,
// also of arithmetic codes, whose decoder reads zeros past an end marker
// inside a scan without a word.
TEST(ReportPictureJpegDamage, WholeJpegsPrintAndCutOnesAreRefused)
{
    const QByteArray baseline = smallPhoto(3, JpegCoding::Baseline, 64, 48);
    const QByteArray progressive = smallPhoto(3, JpegCoding::Progressive, 64, 48);
    const QByteArray arithmetic = smallPhoto(3, JpegCoding::Arithmetic, 64, 48);
    const auto inserted = [](QByteArray bytes, qsizetype at, const QByteArray &what) { return bytes.insert(at, what); };
    const qsizetype afterApp0 = 4 + ((uchar(baseline[4]) << 8) | uchar(baseline[5]));
    ASSERT_EQ(QByteArray(baseline.constData() + 2, 2), QByteArray("\xff\xe0", 2));
    const qsizetype lastScan = progressive.lastIndexOf(QByteArrayView("\xff\xda", 2));
    const qsizetype arithmeticScan = arithmetic.indexOf(QByteArrayView("\xff\xda", 2));
    // An end marker over two bytes of the scan, or put in, where libjpeg
    // reads the picture without a word, the rest of it from zeros.
    const QImage arithmeticImage = readWithLibjpeg(arithmetic).image;
    const auto silentEnd = [&](bool over) {
        for (qsizetype at = arithmeticScan + 16; at < arithmetic.size() - 4; ++at) {
            QByteArray bytes = arithmetic;
            if (over)
                bytes.replace(at, 2, QByteArray("\xff\xd9", 2));
            else
                bytes.insert(at, QByteArray("\xff\xd9", 2));
            const LibjpegReading r = readWithLibjpeg(bytes);
            if (!r.failed && r.warnings.empty() && !(r.image == arithmeticImage))
                return bytes;
        }
        return QByteArray();
    };
    const QByteArray endOverScan = silentEnd(true), endInScan = silentEnd(false);
    ASSERT_FALSE(endOverScan.isEmpty());
    ASSERT_FALSE(endInScan.isEmpty());
    const QByteArray leftBeforeEnd = inserted(baseline, baseline.size() - 2, QByteArray(8, 0x55));
    ASSERT_EQ(readWithLibjpeg(leftBeforeEnd).warnings,
              (std::vector<std::pair<int, bool>>{{JWRN_EXTRANEOUS_DATA, false}}));
    const struct {
        const char *name;
        QByteArray bytes;
        const QByteArray *made; // the picture it prints as; none: refused
    } cases[] = {
        {"baseline without its end marker", baseline.chopped(2), &baseline},
        {"two padding bytes after APP0", inserted(baseline, afterApp0, QByteArray(2, 0)), &baseline},
        {"padding before the frame header", inserted(baseline, baseline.indexOf(QByteArrayView("\xff\xc0", 2)), "pad"),
         &baseline},
        {"progressive without its end marker", progressive.chopped(2), &progressive},
        {"arithmetic codes", arithmetic, &arithmetic},
        // More than the decoder reads ahead of the codes it decodes.
        {"bytes left before the end marker", leftBeforeEnd, nullptr},
        {"baseline cut to 40 %", baseline.left(baseline.size() * 4 / 10), nullptr},
        {"progressive cut before its last scan", progressive.left(lastScan), nullptr},
        {"arithmetic, an end marker over its scan's data", endOverScan, nullptr},
        {"arithmetic, an end marker put into its scan", endInScan, nullptr},
        {"arithmetic cut short", arithmetic.left((arithmeticScan + arithmetic.size()) / 2), nullptr},
        // Its decoder reads zeros past the data as it may at the end of any
        // scan: without its end marker there is no telling.
        {"arithmetic without its end marker", arithmetic.chopped(2), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = printed(c.bytes);
        if (!c.made) {
            EXPECT_TRUE(image.isNull());
            ReportEncodedPicture picture(c.bytes);
            picture.within(QSize(64, 48));
            EXPECT_EQ(picture.error(), QStringLiteral("obrázek ve formátu JPEG je poškozený"));
            continue;
        }
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image == readWithLibjpeg(*c.made).image);
    }
}

// Over no bytes the decoder says it holds no picture, and decodes none,
// where libjpeg ends with an error before any call of it returns.
TEST(ReportPictureJpegDamage, NoBytesHoldNoPicture)
{
    const ReportPictureJpeg nothing{QByteArray()};
    EXPECT_FALSE(nothing.valid());
    ReportPictureJpeg::Fault fault = ReportPictureJpeg::Fault::None;
    EXPECT_TRUE(nothing.decode(QRect(0, 0, 8, 8), QSize(8, 8), 64, 1 << 20, fault).isNull());
    EXPECT_EQ(fault, ReportPictureJpeg::Fault::Damaged);
}
