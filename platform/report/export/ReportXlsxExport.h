#pragma once
// Excel workbook (XLSX, libxlsxwriter) of a prepared report: one sheet, the
// report's rows and columns with their widths and heights, merged cells where
// an item spans several, fonts, fills, frames and alignment; numbers and dates
// as typed cells formatted as they printed.

#include "PreparedReport.h"

#include <QString>

void ExportReportToXlsx(const PreparedReport &report, const QString &fileName);
