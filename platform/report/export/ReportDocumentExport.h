#pragma once
// Word-processor outputs of a prepared report, from its rows and columns
// (ReportGrid): ODT (QTextDocumentWriter) holds one table a page; RTF (the
// RTF codec, which writes what rich edits know) holds a paragraph a row with
// the columns at tab stops aligned as the items are.

#include "PreparedReport.h"

#include <QString>
#include <memory>

class QTextDocument;

std::unique_ptr<QTextDocument> ReportToTextDocument(const PreparedReport &report);
std::unique_ptr<QTextDocument> ReportToTabbedDocument(const PreparedReport &report);
void ExportReportToOdt(const PreparedReport &report, const QString &fileName);
void ExportReportToRtf(const PreparedReport &report, const QString &fileName);
