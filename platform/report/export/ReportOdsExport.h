#pragma once
// OpenDocument spreadsheet (ODS) of a prepared report: our content.xml in a
// zip (libzip). One table with the report's rows and columns, merged cells,
// fonts, fills, frames and alignment; numbers and dates as typed cells
// formatted as they printed.

#include "PreparedReport.h"

#include <QString>

void ExportReportToOds(const PreparedReport &report, const QString &fileName);
