/*
 * Turns pictures between the RTF reader's form and images, in both directions. For reading, a
 * device-independent bitmap first gets a file header, then the data is decoded at no more pixels
 * than its shown size needs; where no image results, a grey crossed box takes its place. For
 * writing, an image is encoded as PNG or JPEG, or the picture's original bytes are reused, and
 * either goes out as hexadecimal lines inside a \pict group. A raw group from a text is parsed
 * again before it is reused, and rebuilt from its data when it can't stand as it is. The functions
 * share no state.
 */
#include "RtfPictures.h"

#include "RtfParser.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Reads four bytes, lowest first, so 28 00 00 00 gives 40. There is no bounds check: the caller
// ensures that at + 3 lies inside the data.
quint32 le32(const QByteArray &d, int at)
{
    // Going through uchar keeps bytes from 0x80 up from being sign-extended over the higher ones.
    return quint32(uchar(d[at])) | quint32(uchar(d[at + 1])) << 8 | quint32(uchar(d[at + 2])) << 16 |
           quint32(uchar(d[at + 3])) << 24;
}

// A device-independent bitmap is a BMP file without its file header.
QByteArray bmpFromDib(const QByteArray &dib)
{
    // The fixed fields read below end at byte 35, so this check must come before them. An empty
    // result means the data was refused.
    if (dib.size() < 40) return {};
    const quint32 headerSize = le32(dib, 0);
    const int bitCount = uchar(dib[14]) | uchar(dib[15]) << 8;
    const quint32 compression = le32(dib, 16);
    const quint32 used = le32(dib, 32);
    if (headerSize < 40 || headerSize > quint32(dib.size()) || used > 256) return {};
    // A zero count means the full palette for up to 8 bits per pixel and none above that. With a
    // 40-byte header, 8 bits give 14 + 40 + 256 * 4 = 1078 as the pixel offset, and 24 bits give
    // 54.
    const quint32 colours = used ? used : (bitCount <= 8 ? 1u << bitCount : 0u);
    // Compression 3 puts three 4-byte colour masks after a 40-byte header; larger headers hold
    // them inside, so nothing is added.
    const quint32 masks = compression == 3 && headerSize == 40 ? 12 : 0;
    const quint32 offset = 14 + headerSize + colours * 4 + masks;
    QByteArray file("BM");
    const quint32 fileSize = quint32(14 + dib.size());
    // Size, reserved zero and pixel offset, lowest byte first; with "BM" they make up the 14 bytes
    // counted above.
    for (quint32 v : {fileSize, 0u, offset})
        for (int i = 0; i < 4; ++i) file += char((v >> (8 * i)) & 0xFF);
    file += dib;
    return file;
}

// The first picture of a text, and whether there was one.
class FirstPicture : public RtfSink {
public:
    void text(const QString &, const RtfRun &) override {}
    void paragraphEnd(const RtfParagraph &, const RtfRun &) override {}
    void picture(const RtfPicture &picture, const RtfRun &) override
    {
        // Later pictures must not replace the first one.
        if (!found) {
            first = picture;
            found = true;
        }
    }
    void documentEnd(const RtfParagraph &, const RtfRun &) override {}

    RtfPicture first;
    bool found = false;
};

bool sevenBit(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

QImage placeholder(int widthTwips, int heightTwips)
{
    // 15 twips are one pixel at 96 dpi, so 1440 twips give 96. The clamp keeps the cross visible
    // and bounds the memory a huge declared size could claim.
    const int w = widthTwips > 0 ? std::clamp(widthTwips / 15, 16, 2000) : 64;
    const int h = heightTwips > 0 ? std::clamp(heightTwips / 15, 16, 2000) : 64;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(224, 224, 224));
    QPainter p(&image);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(0, 0, w - 1, h - 1);
    p.drawLine(0, 0, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, 0);
    return image;
}

// The picture in `data` decoded at no more pixels than RtfPictureDpi of the
// size it is shown at (`shown` in twips, or its pixels where 0), made smaller
// in its proportions to fit `box` (units; no bound where a side is 0). The
// image reader scales while it decodes where the format lets it, so no more
// than that is held at any time.
QImage decodeForShown(const QByteArray &data, const char *format, QSize shown, const QSizeF &box, QSize &pixels)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Without rotation by metadata, the size read next and the scaled size asked for refer to the
    // same orientation.
    reader.setAutoTransform(false);
    pixels = reader.size();
    if (pixels.isValid() && !pixels.isEmpty()) {
        double w = shown.width() > 0 ? shown.width() / 15.0 : pixels.width();
        double h = shown.height() > 0 ? shown.height() / 15.0 : pixels.height();
        // One factor serves both sides, so proportions hold. For 200 by 100 in a box of 100 by 40,
        // the width gives 0.5, the height would still be 50, and the factor drops to 0.4: 80 by
        // 40.
        double f = 1;
        if (box.width() > 0 && w > box.width()) f = box.width() / w;
        if (box.height() > 0 && h * f > box.height()) f = box.height() / h;
        w *= f * RtfPictureDpi / 96;
        h *= f * RtfPictureDpi / 96;
        // The small subtraction keeps rounding noise from adding a pixel. The upper bound means
        // the picture is never enlarged here, the lower that no side becomes 0.
        const QSize out(std::clamp(int(std::ceil(w - 1e-6)), 1, pixels.width()),
                        std::clamp(int(std::ceil(h - 1e-6)), 1, pixels.height()));
        if (out != pixels) reader.setScaledSize(out);
    }
    QImage image = reader.read();
    // A header may be readable while the body isn't; the size then counts as unknown too.
    if (image.isNull()) pixels = QSize();
    return image;
}
// The data as lines of 128 hexadecimal digits, each ended by CR LF: made
// at once, as a photo's are millions.
QString hexLines(const QByteArray &data)
{
    static const char digits[] = "0123456789abcdef";
    const qsizetype count = data.size() * 2;
    // Two digits per byte plus CR LF for each started line: 65 bytes give 130 + 4 characters. The
    // loop must fill exactly this, since the array starts uninitialized.
    QByteArray out(count + (count + 127) / 128 * 2, Qt::Uninitialized);
    char *o = out.data();
    for (qsizetype i = 0; i < data.size(); ++i) {
        const uchar b = uchar(data[i]);
        *o++ = digits[b >> 4];
        *o++ = digits[b & 15];
        if ((i + 1) % 64 == 0 || i + 1 == data.size()) {
            *o++ = '\r';
            *o++ = '\n';
        }
    }
    return QString::fromLatin1(out);
}
} // namespace

QByteArray RtfPictureFileData(const QString &format, const QByteArray &data)
{
    return format == QLatin1String("dib") ? bmpFromDib(data) : data;
}

RtfPictureImage RtfReadPicture(const RtfPicture &picture, const QSizeF &box, bool decode)
{
    RtfPictureImage out;
    // Other formats leave this null and go straight to the placeholder, without being marked
    // unreadable.
    const char *format = picture.format == QLatin1String("png")    ? "PNG"
                       : picture.format == QLatin1String("jpeg") ? "JPEG"
                       : picture.format == QLatin1String("dib")  ? "BMP"
                                                                  : nullptr;
    // A bitmap is written back from its data; what is shown in place of
    // anything else (the placeholder) is written back as shown.
    if (!decode && format && !picture.data.isEmpty()) {
        QByteArray data = RtfPictureFileData(picture.format, picture.data);
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        // Only the size is asked of the reader; the pixels aren't decoded.
        out.pixels = QImageReader(&buffer, format).size();
        if (!out.pixels.isValid() || out.pixels.isEmpty()) out.pixels = QSize();
        // A one-pixel transparent image stands in, so the result isn't null.
        out.image = QImage(1, 1, QImage::Format_ARGB32);
        out.image.fill(Qt::transparent);
        return out;
    }
    if (format) {
        const QByteArray data = RtfPictureFileData(picture.format, picture.data);
        out.image = decodeForShown(data, format, QSize(picture.widthTwips, picture.heightTwips), box, out.pixels);
        // Must be noted before the placeholder replaces the null image.
        out.unreadable = out.image.isNull();
    }
    if (out.image.isNull()) out.image = placeholder(picture.widthTwips, picture.heightTwips);
    return out;
}

QString RtfPictureGroup(const QImage &image, int widthTwips, int heightTwips, const char *format)
{
    // Anything but JPEG, in either letter case, is written as PNG.
    const bool jpeg = qstricmp(format, "JPEG") == 0;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, jpeg ? "JPEG" : "PNG", jpeg ? 90 : -1);
    QString out = QStringLiteral("{\\pict%1\\picw%2\\pich%3\\picwgoal%4\\pichgoal%5\r\n")
                      .arg(jpeg ? QLatin1String("\\jpegblip") : QLatin1String("\\pngblip"))
                      .arg(image.width())
                      .arg(image.height())
                      .arg(widthTwips > 0 ? widthTwips : image.width() * 15)
                      .arg(heightTwips > 0 ? heightTwips : image.height() * 15);
    out += hexLines(data);
    out += QLatin1Char('}');
    return out;
}

QString RtfSoundPictureGroup(const QString &rawGroup)
{
    // The group is reused only if it parses without damage, yields a picture and is plain ASCII.
    // Otherwise it is rebuilt from the first picture found, and the result is empty if there is
    // none.
    FirstPicture read;
    const RtfParseInfo info = ParseRtf(QStringLiteral("{\\rtf1 ") + rawGroup + QLatin1Char('}'), false, read);
    if (read.found && info.damage.isEmpty() && sevenBit(rawGroup))
        return rawGroup;
    if (!read.found)
        return {};
    return RtfPictureDataGroup(read.first);
}

QString RtfPictureDataGroup(const RtfPicture &p)
{
    static const struct {
        const char *format, *word;
        bool bitmap;
    } words[] = {{"png", "\\pngblip", true},      {"jpeg", "\\jpegblip", true},    {"dib", "\\dibitmap0", true},
                 {"bmp", "\\wbitmap0", true},     {"emf", "\\emfblip", false},     {"wmf", "\\wmetafile8", false},
                 {"pict", "\\macpict", false}};
    // An unlisted or empty format finds no control word, and the result is then empty, as it is
    // for missing data.
    const auto *word = std::find_if(std::begin(words), std::end(words),
                                    [&](const auto &w) { return p.format == QLatin1String(w.format); });
    if (word == std::end(words) || p.data.isEmpty())
        return {};
    // The natural size from the shown one: pixels of a bitmap at 96 dpi,
    // hundredths of a millimetre of a metafile.
    const auto natural = [&](int twips) { return word->bitmap ? twips / 15 : int(twips * 2540LL / 1440); };
    QString out = QStringLiteral("{\\pict%1\\picw%2\\pich%3\\picwgoal%4\\pichgoal%5\r\n")
                      .arg(QLatin1String(word->word))
                      .arg(natural(p.widthTwips))
                      .arg(natural(p.heightTwips))
                      .arg(p.widthTwips)
                      .arg(p.heightTwips);
    out += hexLines(p.data);
    out += QLatin1Char('}');
    return out;
}
