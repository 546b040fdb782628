#pragma once
// Pictures of RTF documents: the image shown for a picture group, and the
// picture group written for an image.

#include <QString>

class QImage;
struct RtfPicture;

// The decoded picture (PNG, JPEG, device-independent bitmap), or a
// placeholder of the picture's size for formats that cannot be shown here
// (metafiles, device-dependent bitmaps, embedded objects).
QImage RtfPictureImage(const RtfPicture &picture);
// "{\pict\pngblip...}" with the image as PNG shown at the given size in twips.
QString RtfPictureGroup(const QImage &image, int widthTwips, int heightTwips);
// A picture's (or embedded object's) group as read, as it may be written
// back: as it stood when it is seven-bit text that the reader takes back
// without fault; otherwise written anew from the picture read out of it
// (its format, shown size and data as hexadecimal digits), so damage in
// what was read never passes into what is written. Empty when no picture of
// a known format can be read from it (the writer then writes the image shown).
QString RtfSoundPictureGroup(const QString &rawGroup);
