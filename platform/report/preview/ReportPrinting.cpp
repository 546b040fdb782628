#include "ReportPrinting.h"

#include "ReportError.h"
#include "ReportPainter.h"
#include "ReportPreviewServices.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include <dlfcn.h>

namespace {

// Qt's CUPS print engine hands the finished document to CUPS and drops the
// answer, so a printer that refuses jobs (or a print server gone meanwhile)
// would pass for printed. The answer is still the CUPS library's last status
// in this thread; it is read from the library Qt's print support loaded
// (nothing when printing goes through another system). IPP statuses from
// 0x0400 are errors.
QString cupsSubmitError()
{
    void *library = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return QString();
    QString error;
    const auto status = reinterpret_cast<int (*)()>(dlsym(library, "cupsLastError"));
    const auto text = reinterpret_cast<const char *(*)()>(dlsym(library, "cupsLastErrorString"));
    if (status && status() >= 0x0400) {
        const char *message = text ? text() : nullptr;
        error = message && *message ? QString::fromUtf8(message)
                                    : QStringLiteral("IPP 0x%1").arg(status(), 4, 16, QLatin1Char('0'));
    }
    dlclose(library);
    return error;
}

} // namespace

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
    const bool ended = painter.end();
    const QString refused = printer.outputFormat() == QPrinter::NativeFormat ? cupsSubmitError() : QString();
    if (!ended || !refused.isEmpty())
        throw EReportError(QStringLiteral("Tisk na tiskárnu \"%1\" se nepodařil.").arg(printer.printerName())
                           + (refused.isEmpty() ? QString() : QLatin1Char('\n') + refused));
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
