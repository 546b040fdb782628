#pragma once
// HTML of a prepared report: each page a box of its paper size with every
// item at its place (texts with their fonts, frames and fills; lines and
// shapes as SVG; pictures embedded, unless left out). UTF-8, one file.

#include "PreparedReport.h"

#include <QByteArray>
#include <QString>

QByteArray ReportToHtml(const PreparedReport &report, bool pictures = true);
void ExportReportToHtml(const PreparedReport &report, const QString &fileName, bool pictures = true);
