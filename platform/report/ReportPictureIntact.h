#pragma once
// Whether a BMP's or GIF's data holds the whole picture its header
// announces. Qt's readers of these formats make a picture of data that ends
// early, or whose codes break off, with an empty part, and of a BMP's runs
// that write fewer pixels than it has, with memory never written where they
// leave off; a print must stop at it as at a damaged PNG (whose reader
// fails) or JPEG (ReportPictureJpeg).
// Used by ReportEncodedPicture.

#include <QByteArray>

// `format` as the image reader names it ("bmp", "gif"); data of other
// formats is left to their readers: true.
bool ReportPictureIntact(const QByteArray &bytes, const QByteArray &format);
