#pragma once
// Pictures in rich text made to fit where the text prints, as picture
// objects are: one whose line is taller than the room an empty page has, or
// wider than its line, is scaled down keeping its proportions, so the text
// can break before and after it and no piece of it runs past the paper; and
// kept with no more pixels than 300 dpi of where it is shown
// (ReportPictureFit.h), decoded straight at that size, so a text with a
// phone's photo costs what it prints wherever it is read again. Every
// picture is decoded, so one whose data is damaged stops the print. Used by
// preparation only.

#include <QString>

class ReportPictureCache;

// The RTF with its pictures fitted to lines at most `height` units tall
// (none when 0) in a box `width` units wide, and those of more pixels than
// they print with written anew with fewer (a photo as JPEG); the RTF itself
// when every picture fits already. Each picture's data is decoded and
// written once for all texts of a print holding it (`pictures`). Raises
// EReportError naming a picture whose data cannot be read (by its number in
// the text).
QString ReportFitRichTextPictures(const QString &rtf, double width, double height, ReportPictureCache &pictures);
// The same with pictures of its own, for one text.
QString ReportFitRichTextPictures(const QString &rtf, double width, double height);
