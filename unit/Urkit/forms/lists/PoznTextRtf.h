#pragma once
// Notes are kept as RTF; a plain note read into a list becomes the RTF text
// the rich edits of the program show.

#include <QString>

// The note in the program's note RTF: Tahoma 8 pt. "\", "{" and "}" are
// escaped, line ends become paragraphs and letters outside ASCII "\uN?"
// escapes, which read the same whatever the code page.
QString PoznTextToRtf(const QString &text);
