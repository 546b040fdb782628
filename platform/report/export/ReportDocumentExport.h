#pragma once
// Word-processor outputs of a prepared report: the report's rows and columns
// (ReportGrid) as one table a page in a QTextDocument, written as ODT
// (QTextDocumentWriter) or RTF (the RTF codec).

#include "PreparedReport.h"

#include <QString>
#include <memory>

class QTextDocument;

std::unique_ptr<QTextDocument> ReportToTextDocument(const PreparedReport &report);
void ExportReportToOdt(const PreparedReport &report, const QString &fileName);
void ExportReportToRtf(const PreparedReport &report, const QString &fileName);
