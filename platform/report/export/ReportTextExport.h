#pragma once
// Plain text and CSV of a prepared report, rebuilt from its rows and columns
// (ReportGrid): what each text item prints, without page furniture of any
// other kind.

#include "PreparedReport.h"

#include <QByteArray>
#include <QString>

// ";"-separated values, UTF-8 with a byte-order mark, lines ended by CR LF;
// a field with ";", a quote, a line break or blanks at its ends is quoted.
QByteArray ReportToCsv(const PreparedReport &report);
void ExportReportToCsv(const PreparedReport &report, const QString &fileName);

// Columns padded with blanks (right-aligned items to the right), UTF-8,
// lines ended by LF, a form feed line between pages.
QByteArray ReportToText(const PreparedReport &report);
void ExportReportToText(const PreparedReport &report, const QString &fileName);
