#pragma once
// Pictures of RTF documents: the image shown for a picture group, and the
// picture group written for an image.

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

struct RtfPicture;

// Pictures are decoded with no more pixels than this many an inch of the
// size they are shown at: more shows neither on a screen nor on paper, and
// a phone's photo of 48 megapixels shown 10 cm wide is decoded at the
// 1 181 pixels across it needs, never whole.
inline constexpr double RtfPictureDpi = 300;

// A picture of a text as it is shown.
struct RtfPictureImage {
    QImage image;  // decoded, or a placeholder of the picture's size
    QSize pixels;  // the pixels its data holds; empty where they could not be read
    bool unreadable = false; // a bitmap (PNG, JPEG, DIB) whose data is damaged: `image` is a placeholder
};

// The decoded picture (PNG, JPEG, device-independent bitmap), at no more
// than RtfPictureDpi of the size it is shown at, and of `box` (report
// units, 96 an inch; no bound where a side is 0), the most it is shown at
// where the text is laid out; or a placeholder of the picture's size for
// data that cannot be read and for formats that cannot be shown here
// (metafiles, device-dependent bitmaps, embedded objects). A bitmap not
// `decode`d is a blank pixel, with the pixels its data's header gives.
RtfPictureImage RtfReadPicture(const RtfPicture &picture, const QSizeF &box = {}, bool decode = true);
// A picture's data as an image file its reader takes: a device-independent
// bitmap ("dib") with the header of a BMP file, other data as it is.
QByteArray RtfPictureFileData(const QString &format, const QByteArray &data);
// A picture's group written anew from its format, data and shown size
// (twips), its data as hexadecimal digits; empty where no picture of a
// known format and no data are given.
QString RtfPictureDataGroup(const RtfPicture &picture);
// "{\pict\pngblip...}" with the image as PNG (or "JPEG", \jpegblip) shown
// at the given size in twips.
QString RtfPictureGroup(const QImage &image, int widthTwips, int heightTwips, const char *format = "PNG");
// A picture's (or embedded object's) group as read, as it may be written
// back: as it stood when it is seven-bit text that the reader takes back
// without fault; otherwise written anew from the picture read out of it
// (its format, shown size and data as hexadecimal digits), so damage in
// what was read never passes into what is written. Empty when no picture of
// a known format can be read from it (the writer then writes the image shown).
QString RtfSoundPictureGroup(const QString &rawGroup);
