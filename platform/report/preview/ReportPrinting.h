#pragma once
// Printing a prepared report: every page drawn by ReportPainter on a QPrinter
// (CUPS), with its paper and orientation; a printer chosen by name or by its
// index in ReportPrinterNames, copies, with or without the print dialog.

#include "PreparedReport.h"

#include <QString>
#include <QStringList>

class QPageLayout;
class QPrinter;
class QWidget;

// The installed printers, sorted by name: the order every printer list of the
// program shows, so an index stored from one list means the same printer in another.
QStringList ReportPrinterNames();
// -1 when there is no such printer.
int ReportPrinterIndex(const QString &name);
QString ReportDefaultPrinterName();

struct ReportPrintOptions {
    QString printerName;      // chosen by name when not empty
    int printerIndex = -1;    // else by index in ReportPrinterNames; else the default printer
    int copies = 1;
    bool showDialog = false;  // the print dialog through the preview services
    QString outputFileName;   // prints into a PDF file instead (the dialog's "print to file")
    QString documentName;     // the job's name in the queue
    QWidget *parent = nullptr;
};

// False when the print dialog was cancelled. EReportError when there is no
// printer, or when the printer (its print server) did not take the job.
bool PrintReport(const PreparedReport &report, const ReportPrintOptions &options);
// Draws every page on the printer; copies are made here when the printer
// cannot make them. EReportError when the job was not taken.
void PrintReportTo(QPrinter &printer, const PreparedReport &report, int copies);
// The messages of a print that failed, naming the printer (or the file) and
// saying in Czech what failed, CUPS's own text after it: painting on the
// printer could not begin; the print did not end (`ended` false) or the print
// server refused the job (empty when it took it).
QString PrinterUnusableMessage(const QPrinter &printer);
QString PrintNotTakenMessage(const QPrinter &printer, bool ended);
// The page's paper and orientation, without margins: items are placed on the whole sheet.
QPageLayout ReportPageLayout(const PreparedPage &page);
