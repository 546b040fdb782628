/*
 * Turns a prepared report into a file of the user's choice: a name is proposed, the preview
 * services ask for the final one, and the exporter of the format writes it. A cancelled question
 * and a failed export both end in false, but only the failure shows a message.
 */
#include "ReportExportDialog.h"

#include "ReportError.h"
#include "ReportPreviewServices.h"

QString ReportProposedFileName(const QString &title, const QString &extension)
{
    QString name;
    for (const QChar c : title)
        name += c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')
                    || c == QLatin1Char('.')
                ? c
                : QLatin1Char('_');
    // Blanks alone count as nothing left. With the extension ".pdf", "A/B" gives "A_B.pdf" and "
    // " gives "Sestava.pdf".
    name = name.trimmed();
    return (name.isEmpty() ? QStringLiteral("Sestava") : name) + extension;
}


bool ExportReportWithDialog(QWidget *parent, const PreparedReport &report, ReportExportFormat format,
                            const ReportExportOptions &options, const QString &proposedFile)
{
    const QString extension = ReportExportExtension(format);
    const QString proposed =
        proposedFile.isEmpty() ? ReportProposedFileName(report.title, extension) : proposedFile + extension;
    QString name = EffectiveReportPreviewServices().saveFileName(parent, QStringLiteral("Export"), proposed,
                                                                 ReportExportFileFilter(format));
    if (name.isEmpty())
        return false;
    // "list" becomes "list.pdf", while "LIST.PDF" stays as typed because case is ignored.
    if (!name.endsWith(extension, Qt::CaseInsensitive))
        name += extension;
    try {
        ExportReport(format, report, name, options);
    } catch (const EReportError &e) {
        EffectiveReportPreviewServices().showError(parent, e.message());
        return false;
    }
    return true;
}
