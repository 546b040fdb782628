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
