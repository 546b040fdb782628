#pragma once
// PDF output of a prepared report, drawn by ReportPainter through QPdfWriter,
// with the document's title, author, subject and creator.

#include "ReportPainter.h"

#include <QByteArray>
#include <QString>

struct ReportPdfInfo {
    QString title;
    QString author;
    QString subject;
    QString creator;
};

// The PDF document, in memory.
QByteArray RenderReportToPdf(const PreparedReport &report, const ReportPdfInfo &info,
                             const ReportDrawOptions &options = {});
// Writes the PDF file; EReportError (nothing replaced) when it cannot be written.
void ExportReportToPdf(const PreparedReport &report, const QString &fileName, const ReportPdfInfo &info,
                       const ReportDrawOptions &options = {});
