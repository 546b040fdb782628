#pragma once
// Page images (JPEG, PNG) of a prepared report, drawn by ReportPainter.

#include "ReportPainter.h"

#include <QImage>
#include <QRect>
#include <QStringList>

// The most pixels one page image holds (120 MB as 32-bit pixels, within
// what image readers load by default; an A1 page at 150 dpi fits); a page
// larger at the asked resolution is drawn at the highest resolution that
// stays within it.
constexpr qint64 ReportMaxPageImagePixels = 30000000;

// The resolution a page is drawn at when `dpi` is asked: `dpi`, or lower
// for a page that would be larger than ReportMaxPageImagePixels.
int ReportPageImageDpi(const PreparedPage &page, int dpi);
// One page on white at ReportPageImageDpi(page, dpi) dots per inch.
QImage RenderReportPage(const PreparedPage &page, int dpi, const ReportDrawOptions &options = {});
// The part `region` of the page drawn at `dpi` (pixels from the paper's
// top-left corner, within the page): what a window shows of a page too
// large to hold drawn whole.
QImage RenderReportPageRegion(const PreparedPage &page, int dpi, const QRect &region,
                              const ReportDrawOptions &options = {});
// One file a page: the first page under `fileName`, page n (from 2) as the
// name with "_n" before the extension. `format` is "JPEG" or "PNG". Returns
// the files written; EReportError when one cannot be written (the files of
// the pages before it are written, no earlier file is destroyed).
QStringList ExportReportToImages(const PreparedReport &report, const QString &fileName, const char *format,
                                 int dpi = 150, const ReportDrawOptions &options = {});
