#pragma once
// Writing a QTextDocument as RTF that the reader and Windows rich edits read
// back: Windows-1250 text with \'xx escapes and \uN? for characters outside
// the code page, font and colour tables, character and paragraph formatting,
// lists as \pn numbering, hyperlinks as fields, pictures as PNG (pictures read
// from RTF are written back as they stood when sound, else written anew).

#include <QString>

class QTextDocument;

QString WriteRtf(const QTextDocument &document);

// RTF body text of a plain text, without header or group braces: "\", "{"
// and "}" escaped, line ends as \par, tabs as \tab, characters of
// Windows-1250 above 127 and control characters as \'xx (lower-case hex),
// other characters as \uN?. Seven-bit, so it can be searched for in stored RTF.
QString RtfEscapeText(const QString &text);
