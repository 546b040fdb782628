#pragma once
// The questions printing and the preview ask: the print dialog, the export
// file name, the page setup, an error message. The start-up's wiring installs
// ones that run through the program's dialog service, tests scripted ones
// (see LibraryServices.h); a member left empty is answered by Qt's own dialog.

#include "LibraryServices.h"

#include <QString>
#include <functional>

class QPageLayout;
class QPrinter;
class QWidget;

struct ReportPreviewServices {
    // The print dialog over a printer (copies, range, printer); false when cancelled.
    std::function<bool(QPrinter &printer, QWidget *parent)> printDialog;
    // The file an export goes to; empty when cancelled.
    std::function<QString(QWidget *parent, const QString &caption, const QString &proposedName, const QString &filter)>
        saveFileName;
    // A file to open (the designer's "Otevřít soubor"); empty when cancelled.
    std::function<QString(QWidget *parent, const QString &caption, const QString &filter)> openFileName;
    // The page setup over a layout; false when cancelled.
    std::function<bool(QPageLayout &layout, QWidget *parent)> pageSetup;
    // An error, such as an export that failed.
    std::function<void(QWidget *parent, const QString &message)> showError;

    // Every member with its name and whether it is set.
    template <class F>
    void forEachMember(F &&f) const
    {
        f("printDialog", bool(printDialog));
        f("saveFileName", bool(saveFileName));
        f("openFileName", bool(openFileName));
        f("pageSetup", bool(pageSetup));
        f("showError", bool(showError));
    }
};
static_assert(sizeof(ReportPreviewServices) == 5 * sizeof(std::function<void()>), "list a new member in forEachMember");

// Qt's dialogs.
ReportPreviewServices DefaultReportPreviewServices();
// The installed services, Qt's dialogs in place of the members left empty.
ReportPreviewServices EffectiveReportPreviewServices();
