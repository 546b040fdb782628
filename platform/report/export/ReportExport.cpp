/*
 * Describes the export formats and runs the exporter for the one chosen. The table kFormats feeds
 * the captions, extensions, file filters and the list of formats, while ExportReport() picks the
 * exporter in a switch of its own, so a new format needs both a table row and a case.
 */
#include "ReportExport.h"

#include "ReportDocumentExport.h"
#include "ReportHtmlExport.h"
#include "ReportImageExport.h"
#include "ReportOdsExport.h"
#include "ReportTextExport.h"
#include "ReportXlsxExport.h"

namespace {
struct FormatInfo {
    ReportExportFormat format;
    const char *caption;
    const char *extension;
};
// The order here is the order in which ReportExportFormats() lists the formats.
const FormatInfo kFormats[] = {
    {ReportExportFormat::Pdf, "PDF", ".pdf"},
    {ReportExportFormat::Html, "HTML", ".html"},
    {ReportExportFormat::Rtf, "RTF", ".rtf"},
    {ReportExportFormat::Jpeg, "JPEG", ".jpg"},
    {ReportExportFormat::Excel, "Excel", ".xlsx"},
    {ReportExportFormat::OpenOfficeCalc, "OpenOfficeCalc", ".ods"},
    {ReportExportFormat::OpenOfficeWriter, "OpenOfficeWriter", ".odt"},
    {ReportExportFormat::Text, "Text", ".txt"},
    {ReportExportFormat::Csv, "CSV", ".csv"},
    {ReportExportFormat::Png, "PNG", ".png"},
};
const FormatInfo &info(ReportExportFormat format)
{
    for (const FormatInfo &f : kFormats)
        if (f.format == format)
            return f;
    // A reference has to be returned, so a format without a row falls back to the first one, PDF;
    // moving another row to the front changes that fallback.
    return kFormats[0];
}
} // namespace

QString ReportExportCaption(ReportExportFormat format) { return QString::fromLatin1(info(format).caption); }

QString ReportExportExtension(ReportExportFormat format) { return QString::fromLatin1(info(format).extension); }

QString ReportExportFileFilter(ReportExportFormat format)
{
    // For Excel this gives "Excel (*.xlsx)"; the extension already brings its dot.
    return QStringLiteral("%1 (*%2)").arg(ReportExportCaption(format), ReportExportExtension(format));
}

const std::vector<ReportExportFormat> &ReportExportFormats()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<ReportExportFormat> formats = [] {
        std::vector<ReportExportFormat> out;
        for (const FormatInfo &f : kFormats)
            out.push_back(f.format);
        return out;
    }();
    return formats;
}

QString ExportReport(ReportExportFormat format, const PreparedReport &report, const QString &fileName,
                     const ReportExportOptions &options)
{
    switch (format) {
    case ReportExportFormat::Pdf: ExportReportToPdf(report, fileName, options.pdf, options.draw); break;
    case ReportExportFormat::Html: ExportReportToHtml(report, fileName, options.htmlPictures); break;
    case ReportExportFormat::Rtf: ExportReportToRtf(report, fileName); break;
    case ReportExportFormat::Jpeg:
    case ReportExportFormat::Png: {
        // Images can take several files, so the exporter tells which names it wrote. The caller
        // gets the first, or the name it asked for when the list is empty.
        const QStringList files = ExportReportToImages(report, fileName, format == ReportExportFormat::Jpeg ? "JPEG" : "PNG",
                                                       options.imageDpi, options.draw);
        return files.isEmpty() ? fileName : files.front();
    }
    case ReportExportFormat::Excel: ExportReportToXlsx(report, fileName); break;
    case ReportExportFormat::OpenOfficeCalc: ExportReportToOds(report, fileName); break;
    case ReportExportFormat::OpenOfficeWriter: ExportReportToOdt(report, fileName); break;
    case ReportExportFormat::Text: ExportReportToText(report, fileName); break;
    case ReportExportFormat::Csv: ExportReportToCsv(report, fileName); break;
    }
    return fileName;
}
