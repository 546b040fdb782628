#include "ReportPrinting.h"

#include "ReportError.h"
#include "ReportPainter.h"
#include "ReportPreviewServices.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

QPageLayout ReportPageLayout(const PreparedPage &page)
{
    const QPageSize size(QSizeF(page.paperWidth, page.paperHeight), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size,
                       page.orientation == ReportOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

QStringList ReportPrinterNames()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

int ReportPrinterIndex(const QString &name)
{
    return static_cast<int>(ReportPrinterNames().indexOf(name));
}

QString ReportDefaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

void PrintReportTo(QPrinter &printer, const PreparedReport &report, int copies)
{
    if (report.pages.empty())
        return;
    printer.setFullPage(true);
    printer.setPageLayout(ReportPageLayout(report.pages.front()));
    int ownCopies = 1;
    if (copies > 1 && !printer.supportsMultipleCopies()) {
        ownCopies = copies;
        printer.setCopyCount(1);
    } else {
        printer.setCopyCount(std::max(copies, 1));
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw EReportError(QStringLiteral("Tiskárnu \"%1\" nelze použít.").arg(printer.printerName()));
    ReportPainter pagePainter;
    bool first = true;
    for (int copy = 0; copy < ownCopies; ++copy)
        for (const PreparedPage &page : report.pages) {
            if (!first) {
                printer.setPageLayout(ReportPageLayout(page));
                printer.newPage();
            }
            first = false;
            pagePainter.drawPage(painter, page);
        }
    painter.end();
}

bool PrintReport(const PreparedReport &report, const ReportPrintOptions &options)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(options.documentName.isEmpty() ? report.title : options.documentName);
    if (!options.outputFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(options.outputFileName);
    } else {
        const QStringList names = ReportPrinterNames();
        QString name;
        if (!options.printerName.isEmpty() && names.contains(options.printerName))
            name = options.printerName;
        else if (options.printerIndex >= 0 && options.printerIndex < names.size())
            name = names[options.printerIndex];
        else
            name = ReportDefaultPrinterName();
        if (name.isEmpty() && !names.isEmpty())
            name = names.front();
        if (!name.isEmpty())
            printer.setPrinterName(name);
    }
    printer.setCopyCount(std::max(options.copies, 1));
    if (!report.pages.empty())
        printer.setPageLayout(ReportPageLayout(report.pages.front()));
    // The dialog may still print into a file when no printer is installed.
    if (options.showDialog && !EffectiveReportPreviewServices().printDialog(printer, options.parent))
        return false;
    if (printer.outputFormat() == QPrinter::NativeFormat && (printer.printerName().isEmpty() || !printer.isValid()))
        throw EReportError(QStringLiteral("Není nainstalována žádná tiskárna."));
    PrintReportTo(printer, report, printer.copyCount());
    return true;
}
