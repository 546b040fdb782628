#include "Wiring.h"

#include "ApplicationMX.h"
#include "ControlsServices.h"
#include "CoreServices.h"
#include "ReportPreviewServices.h"
#include "ShellServices.h"
#include "UrErrorReporterGui.h"
#include "WidgetsServices.h"
#include "uUrDataModuleServices.h"
#include "uUrServices.h"

void WireServices()
{
    TCoreServices core;
    TWidgetsServices widgets;
    TControlsServices controls;
    TUrServices records;
    TShellServices shell;
    ReportPreviewServices reportPreview;

    // The visual foundation answers the core (key flush, display facts, the
    // progress window, the log's message) and the grid's exception boundary.
    ProvideVisualServices(core, widgets);
    // The shell's error reporter: the record framework's boxes and exception
    // dialog, and the application's exception handler.
    ProvideErrorReporter(records, controls);
    // The framework's data modules: the roster of a local database file and
    // the user-defined field definitions of the open database.
    ProvideDataModuleServices(core, records);

    InstallServices(std::move(core));
    InstallServices(std::move(widgets));
    InstallServices(std::move(controls));
    InstallServices(std::move(records));
    InstallServices(std::move(shell));
    InstallServices(std::move(reportPreview));
}

QStringList PendingServices()
{
    return {
        // Printing: the printers, and the preview's questions through the
        // dialog service (Qt's own dialogs answer until then).
        QStringLiteral("ReportPreviewServices.printDialog"),
        QStringLiteral("ReportPreviewServices.saveFileName"),
        QStringLiteral("ReportPreviewServices.pageSetup"),
        QStringLiteral("ReportPreviewServices.showError"),
        QStringLiteral("TCoreServices.printerNames"),
        QStringLiteral("TCoreServices.currentPrinterIndex"),
        // The palette's system colours and configured passphrases: the defaults hold.
        QStringLiteral("TCoreServices.sysColor"),
        QStringLiteral("TCoreServices.cipherPassphrase"),
        // The shell: help, backup and the rest of its services, the rights dialog.
        QStringLiteral("TControlsServices.helpFileExists"),
        QStringLiteral("TControlsServices.showHelp"),
        QStringLiteral("TUrServices.shell"),
        QStringLiteral("TUrServices.pristupProcedure"),
        // The logged-in user's administrator right and name (the data modules
        // through the forms layer).
        QStringLiteral("TControlsServices.userIsAdministrator"),
        QStringLiteral("TControlsServices.userName"),
        // The windows the data modules and the message composition ask for:
        // the shell's dialogs, information and splash windows, the settings
        // screen and the start of a verified update script.
        QStringLiteral("TUrServices.userDialog"),
        QStringLiteral("TUrServices.askYesNo"),
        QStringLiteral("TUrServices.showInfo"),
        QStringLiteral("TUrServices.hideInfo"),
        QStringLiteral("TUrServices.addUvodText"),
        QStringLiteral("TUrServices.inputValues"),
        QStringLiteral("TUrServices.markNasModified"),
        QStringLiteral("TUrServices.runUpdateScript"),
        // The product: its data module and main window, its backup form class
        // and its addresses (the built-in ones hold until then).
        QStringLiteral("TShellServices.modulDb"),
        QStringLiteral("TShellServices.backupForm"),
        QStringLiteral("TShellServices.vyrobce"),
        // The forms layer's users list and the product's icon code list.
        QStringLiteral("TUrServices.idEvidenceUziv"),
        QStringLiteral("TUrServices.defaultKodIcona"),
        // The data modules.
        QStringLiteral("TUrServices.isConnectionLost"),
        QStringLiteral("TUrServices.defaultPripojeni"),
        QStringLiteral("TUrServices.pripojenyDokClass"),
        QStringLiteral("TUrServices.maReplikace"),
        QStringLiteral("TUrServices.maPristup"),
        QStringLiteral("TUrServices.upznNasCentralField"),
        QStringLiteral("TUrServices.mena"),
    };
}
