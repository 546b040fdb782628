#pragma once
// Every file output of a prepared report by format, with the captions the
// program shows for them.

#include "ReportPdfExport.h"

#include <QString>
#include <vector>

enum class ReportExportFormat { Pdf, Html, Rtf, Jpeg, Excel, OpenOfficeCalc, OpenOfficeWriter, Text, Csv, Png };

struct ReportExportOptions {
    ReportPdfInfo pdf;
    bool htmlPictures = true;
    int imageDpi = 150;
    ReportDrawOptions draw;
};

// "PDF", "HTML", "RTF", "JPEG", "Excel", "OpenOfficeCalc", "OpenOfficeWriter", "Text", "CSV", "PNG".
QString ReportExportCaption(ReportExportFormat format);
// With the dot: ".pdf", ".html", ".rtf", ".jpg", ".xlsx", ".ods", ".odt", ".txt", ".csv", ".png".
QString ReportExportExtension(ReportExportFormat format);
// For a file dialog: "PDF (*.pdf)".
QString ReportExportFileFilter(ReportExportFormat format);
// The formats in the order the export menus list them.
const std::vector<ReportExportFormat> &ReportExportFormats();

// Writes the file (for page images, one a page: the first one's name is
// returned). EReportError when it cannot be written; an earlier file of the
// same name is then left as it was.
QString ExportReport(ReportExportFormat format, const PreparedReport &report, const QString &fileName,
                     const ReportExportOptions &options = {});
