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
