#pragma once
// Exporting a prepared report into a file the user names: the question goes
// through the preview services, an error is shown through them.

#include "ReportExport.h"

#include <QString>

class QWidget;

// Letters, digits, blanks, "-", "_" and "." of the title ("_" for any other
// character), "Sestava" when nothing is left, and the extension.
QString ReportProposedFileName(const QString &title, const QString &extension);
// Asks for the file (the format's extension added when missing) and writes
// it; false when the user cancelled or the export failed (the error shown).
// proposedFile (a path without extension) is where the dialog starts; empty:
// the title's name in the current folder.
bool ExportReportWithDialog(QWidget *parent, const PreparedReport &report, ReportExportFormat format,
                            const ReportExportOptions &options, const QString &proposedFile = QString());
