#include "ReportPrinting.h"

#include "ReportError.h"
#include "ReportPainter.h"
#include "ReportPreviewServices.h"
#include "WholeFileWriter.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <memory>

#include <dlfcn.h>

namespace {

// The CUPS library's last status in this thread: Qt's CUPS print engine
// hands the finished document to CUPS and drops the answer, so a printer
// that refuses jobs (or a print server gone meanwhile) would pass for
// printed, and a print service that does not run just lists no printers.
// It is read from the library Qt's print support loaded (nothing when
// printing goes through another system). IPP statuses from 0x0400 are errors.
struct CupsStatus {
    int status = 0;
    QString text; // CUPS's own, in English
    bool failed() const { return status >= 0x0400; }
};

CupsStatus lastCupsStatus()
{
    CupsStatus result;
    void *library = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return result;
    const auto status = reinterpret_cast<int (*)()>(dlsym(library, "cupsLastError"));
    const auto text = reinterpret_cast<const char *(*)()>(dlsym(library, "cupsLastErrorString"));
    if (status) {
        result.status = status();
        const char *message = text ? text() : nullptr;
        result.text = message && *message ? QString::fromUtf8(message)
                                          : QStringLiteral("IPP 0x%1").arg(result.status, 4, 16, QLatin1Char('0'));
    }
    dlclose(library);
    return result;
}

constexpr int IppServiceUnavailable = 0x0502;

// What failed, in Czech, by the IPP status.
QString cupsCause(int status)
{
    switch (status) {
    case 0x0401: // forbidden
    case 0x0402: // not authenticated
    case 0x0403: return QStringLiteral("Tiskový server úlohu odmítl: chybí oprávnění k tisku.");
    case 0x0406: // not found
    case 0x0407: return QStringLiteral("Tiskárna na tiskovém serveru není.");
    case 0x040A: return QStringLiteral("Tiskárna nepřijímá tento formát dokumentu.");
    case IppServiceUnavailable: return QStringLiteral("Tiskový server (CUPS) neběží nebo není dostupný.");
    case 0x0504: return QStringLiteral("Tiskárna hlásí chybu zařízení.");
    case 0x0505:
    case 0x0507: return QStringLiteral("Tiskárna je zaneprázdněná, zkuste tisk později.");
    case 0x0506: return QStringLiteral("Tiskárna nepřijímá tiskové úlohy.");
    case 0x0508: return QStringLiteral("Tisková úloha byla zrušena.");
    case 0x050A: return QStringLiteral("Tiskárna je vypnutá.");
    default: return QStringLiteral("Tiskový server úlohu odmítl.");
    }
}

// The lines after a message's first: the cause in Czech, then CUPS's own text.
QString cupsDetail(const CupsStatus &s)
{
    return QLatin1Char('\n') + cupsCause(s.status) + QStringLiteral("\n(CUPS: ") + s.text + QLatin1Char(')');
}

// The first line of a message about a printer: its name, or the default one.
QString unusablePrinter(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("Výchozí tiskárnu nelze použít.")
                          : QStringLiteral("Tiskárnu \"%1\" nelze použít.").arg(name);
}

// No printer to print on: the print service lists none. Why, as far as CUPS tells.
[[noreturn]] void throwNoPrinter(const QString &wanted)
{
    ReportPrinterNames(); // asked again, so that CUPS's status is this question's answer
    const CupsStatus s = lastCupsStatus();
    if (s.status == IppServiceUnavailable)
        throw EReportError(unusablePrinter(wanted) + cupsDetail(s));
    if (wanted.isEmpty())
        throw EReportError(QStringLiteral("Není nainstalována žádná tiskárna."));
    throw EReportError(unusablePrinter(wanted) + QStringLiteral("\nV systému není nainstalována žádná tiskárna."));
}

} // namespace

QString PrinterUnusableMessage(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return QStringLiteral("Soubor \"%1\" nelze zapsat.").arg(printer.outputFileName());
    const CupsStatus s = printer.outputFormat() == QPrinter::NativeFormat ? lastCupsStatus() : CupsStatus();
    return unusablePrinter(printer.printerName()) + (s.failed() ? cupsDetail(s) : QString());
}

QString PrintNotTakenMessage(const QPrinter &printer, bool ended)
{
    const CupsStatus s = printer.outputFormat() == QPrinter::NativeFormat ? lastCupsStatus() : CupsStatus();
    if (ended && !s.failed())
        return QString();
    const QString target = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()
                               ? QStringLiteral("Tisk do souboru \"%1\" se nepodařil.").arg(printer.outputFileName())
                               : QStringLiteral("Tisk na tiskárnu \"%1\" se nepodařil.").arg(printer.printerName());
    return target + (s.failed() ? cupsDetail(s) : QString());
}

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
        throw EReportError(PrinterUnusableMessage(printer));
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
    if (const QString notTaken = PrintNotTakenMessage(printer, ended); !notTaken.isEmpty())
        throw EReportError(notTaken);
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
        // Without any printer Qt's printer falls back to writing PDF, with no file.
        if (names.isEmpty() && !options.showDialog)
            throwNoPrinter(options.printerName.isEmpty() ? name : options.printerName);
    }
    printer.setCopyCount(std::max(options.copies, 1));
    if (!report.pages.empty())
        printer.setPageLayout(ReportPageLayout(report.pages.front()));
    // The dialog may still print into a file when no printer is installed.
    if (options.showDialog && !EffectiveReportPreviewServices().printDialog(printer, options.parent))
        return false;
    const bool noFile = printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty();
    if (noFile || (printer.outputFormat() == QPrinter::NativeFormat && (printer.printerName().isEmpty() || !printer.isValid())))
        throwNoPrinter(options.printerName.isEmpty() ? printer.printerName() : options.printerName);
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // Printed into a file: an earlier file of the name stays until the new one is whole.
        const QString target = printer.outputFileName();
        std::unique_ptr<WholeFileWriter> file;
        try {
            file = std::make_unique<WholeFileWriter>(target);
        } catch (const EWholeFileError &) {
            throw EReportError(QStringLiteral("Soubor \"%1\" nelze zapsat.").arg(target));
        }
        const QString newFile = file->newFileForWriterByName();
        printer.setOutputFileName(newFile);
        try {
            PrintReportTo(printer, report, printer.copyCount());
        } catch (EReportError &e) {
            e.setMessage(QString(e.message()).replace(newFile, target));
            throw;
        }
        try {
            // Qt's PDF engine says nothing of a write that failed: a PDF cut
            // short lacks the end mark it writes last.
            file->commit([](const QString &pdf) {
                QFile f(pdf);
                if (!f.open(QIODevice::ReadOnly) || f.size() < 6 || !f.seek(std::max<qint64>(0, f.size() - 32)) ||
                    !f.readAll().contains("%%EOF"))
                    throw EReportError(QStringLiteral("PDF není celý"));
            });
        } catch (const EWholeFileError &e) {
            throw EReportError(e.message());
        }
        return true;
    }
    PrintReportTo(printer, report, printer.copyCount());
    return true;
}
