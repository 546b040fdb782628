#pragma once
// Pictures in rich text made to fit where the text prints, as picture
// objects are: one whose line is taller than the room an empty page has, or
// wider than its line, is scaled down keeping its proportions, so the text
// can break before and after it and no piece of it runs past the paper.
// Used by preparation only.

#include <QString>

// The RTF with its pictures fitted to lines at most `height` units tall
// (none when 0) in a box `width` units wide; the RTF itself when every
// picture fits already.
QString ReportFitRichTextPictures(const QString &rtf, double width, double height);
