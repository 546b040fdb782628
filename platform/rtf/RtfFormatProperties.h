#pragma once
// Text-format properties by which a document read from RTF keeps what Qt's
// document model cannot hold, so that writing it back loses nothing.

#include <QTextFormat>

// RTF measures in twips, the document in pixels at 96 per inch.
inline constexpr double RtfTwipsPerPixel = 15.0;

// On an image format: the picture's (or embedded object's) RTF group as it
// stood in the text; written back unchanged.
inline constexpr int RtfRawGroupProperty = QTextFormat::UserProperty + 0x5201;
// On a list format: the number of the list's first item (\pnstart).
inline constexpr int RtfListStartProperty = QTextFormat::UserProperty + 0x5202;
// On an image format read from a picture: the pixels its data holds (a
// QSize; the image shown may hold fewer, RtfPictureDpi), and the format of
// its data ("png", "jpeg", "dib", "emf" …).
inline constexpr int RtfPicturePixelsProperty = QTextFormat::UserProperty + 0x5203;
inline constexpr int RtfPictureFormatProperty = QTextFormat::UserProperty + 0x5204;
// On an image format: true where the picture is a bitmap whose data could
// not be read, shown as a placeholder.
inline constexpr int RtfPictureUnreadableProperty = QTextFormat::UserProperty + 0x5205;
// On an image format read from a picture with RtfPictureReading::keepData:
// its data as the text holds it (a QByteArray; RtfPictureFileData makes a
// file of it for an image reader).
inline constexpr int RtfPictureDataProperty = QTextFormat::UserProperty + 0x5206;
