#pragma once
// Page images (JPEG, PNG) of a prepared report, drawn by ReportPainter.

#include "ReportPainter.h"

#include <QImage>
#include <QStringList>

// One page on white at `dpi` dots per inch.
QImage RenderReportPage(const PreparedPage &page, int dpi, const ReportDrawOptions &options = {});
// One file a page: the first page under `fileName`, page n (from 2) as the
// name with "_n" before the extension. `format` is "JPEG" or "PNG". Returns
// the files written; EReportError when one cannot be written (the files of
// the pages before it are written, no earlier file is destroyed).
QStringList ExportReportToImages(const PreparedReport &report, const QString &fileName, const char *format,
                                 int dpi = 150, const ReportDrawOptions &options = {});
