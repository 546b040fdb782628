#include "Wiring.h"

#include "ApplicationMX.h"
#include "ControlsServices.h"
#include "CoreServices.h"
#include "UrErrorReporterGui.h"
#include "WidgetsServices.h"
#include "uUrServices.h"

void WireServices()
{
    TCoreServices core;
    TWidgetsServices widgets;
    TControlsServices controls;
    TUrServices records;

    // The visual foundation answers the core (key flush, display facts, the
    // progress window, the log's message) and the grid's exception boundary.
    ProvideVisualServices(core, widgets);
    // The shell's error reporter: the record framework's boxes and exception
    // dialog, and the application's exception handler.
    ProvideErrorReporter(records, controls);

    InstallServices(std::move(core));
    InstallServices(std::move(widgets));
    InstallServices(std::move(controls));
    InstallServices(std::move(records));
}

QStringList PendingServices()
{
    return {
        // The edit forms' autocomplete.
        QStringLiteral("TCoreServices.hideAutocompletePopups"),
        QStringLiteral("TControlsServices.autocompleteVisible"),
        QStringLiteral("TControlsServices.hideFormAutocomplete"),
        // Printing.
        QStringLiteral("TCoreServices.printerNames"),
        QStringLiteral("TCoreServices.currentPrinterIndex"),
        // The palette's system colours and configured passphrases: the defaults hold.
        QStringLiteral("TCoreServices.sysColor"),
        QStringLiteral("TCoreServices.cipherPassphrase"),
        // The multi-user coordinator's roster of a database file.
        QStringLiteral("TCoreServices.jetUserRoster"),
        // The shell: help, backup and the rest of its services, the rights dialog.
        QStringLiteral("TControlsServices.helpFileExists"),
        QStringLiteral("TControlsServices.showHelp"),
        QStringLiteral("TUrServices.shell"),
        QStringLiteral("TUrServices.pristupProcedure"),
        // The forms layer's users list and the product's icon code list.
        QStringLiteral("TUrServices.idEvidenceUziv"),
        QStringLiteral("TUrServices.defaultKodIcona"),
        // The data modules.
        QStringLiteral("TUrServices.isConnectionLost"),
        QStringLiteral("TUrServices.defaultPripojeni"),
        QStringLiteral("TUrServices.vpDefinitions"),
        QStringLiteral("TUrServices.pripojenyDokClass"),
        QStringLiteral("TUrServices.maReplikace"),
        QStringLiteral("TUrServices.maPristup"),
        QStringLiteral("TUrServices.upznNasCentralField"),
        QStringLiteral("TUrServices.mena"),
    };
}
