#include "Wiring.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "ControlsServices.h"
#include "CoreServices.h"
#include "ReportDialogServices.h"
#include "ReportPreviewServices.h"
#include "ShellServices.h"
#include "UrFormsServices.h"
#include "UrDialogServicesGui.h"
#include "UrErrorReporterGui.h"
#include "WidgetsServices.h"
#include "uInputValueMX.h"
#include "uNaseptavac.h"
#include "uPrintUrServices.h"
#include "uUrDataModuleServices.h"
#include "uUrServices.h"
#include "uUrUpznEdit.h"

#include <QLayout>
#include <QPointer>

void WireServices()
{
    TCoreServices core;
    TWidgetsServices widgets;
    TControlsServices controls;
    TUrServices records;
    TShellServices shell;
    TUrFormsServices forms;
    TPrintUrServices printing;
    // The preview and printing ask their questions through the dialog service.
    ReportPreviewServices reportPreview = ReportPreviewDialogServices();

    // The visual foundation answers the core (key flush, display facts, the
    // progress window, the log's message) and the grid's exception boundary.
    ProvideVisualServices(core, widgets);
    // The shell's error reporter: the record framework's boxes and exception
    // dialog, and the application's exception handler.
    ProvideErrorReporter(records, controls);
    // The shell's dialogs and information window for the data modules, and
    // the start of a verified update script at the end of the run.
    ProvideShellDialogs(records);
    // The framework's data modules: the roster of a local database file and
    // the user-defined field definitions of the open database.
    ProvideDataModuleServices(core, records);
    // The data module's application events and questions the controls answer.
    records.runCalculator = [] { RunCalculator(); };
    records.hideAutocomplete = [] { HideAllNaseptavac(nullptr); };
    records.hideBalloonHint = [] { HideBalloonHint(QString()); };
    records.inputRadioIndex = [](const QString &caption, const QStringList &items, int &index) {
        return InputRadioIndex(index, items.join(QLatin1Char('\n')), QString(), caption);
    };

    // The edit form's notification page holds the shell's notification editor.
    forms.CreateUpznEdit = [](QWidget *parent, const TZaznamClass &zaznamClass, DataSet *master,
                              const QString &upzn) {
        auto *frame = new TfrmUrUpznEdit(parent);
        if (parent->layout()) parent->layout()->addWidget(frame);
        frame->Init(zaznamClass, master, upzn);
        const QPointer<TfrmUrUpznEdit> p(frame);
        return TUpznEditPage{[p] { return p && p->Modified(); }, [p] { return p ? p->GetXml() : QString(); }};
    };

    InstallServices(std::move(core));
    InstallServices(std::move(widgets));
    InstallServices(std::move(controls));
    InstallServices(std::move(records));
    InstallServices(std::move(shell));
    InstallServices(std::move(forms));
    InstallServices(std::move(printing));
    InstallServices(std::move(reportPreview));
}

QStringList PendingServices()
{
    return {
        // Printing: the printers.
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
        // the splash window, the value input and the settings screen.
        QStringLiteral("TUrServices.addUvodText"),
        QStringLiteral("TUrServices.inputValues"),
        QStringLiteral("TUrServices.markNasModified"),
        // The product: its data module and main window, its backup form class
        // and its addresses (the built-in ones hold until then).
        QStringLiteral("TShellServices.modulDb"),
        QStringLiteral("TShellServices.backupForm"),
        QStringLiteral("TShellServices.vyrobce"),
        QStringLiteral("TShellServices.upznIkony"),
        QStringLiteral("TShellServices.SeznClass"),
        QStringLiteral("TShellServices.ProduktPripojen"),
        QStringLiteral("TShellServices.PodEvidence.LoadXml"),
        QStringLiteral("TShellServices.PodEvidence.SaveXml"),
        QStringLiteral("TShellServices.PodEvidence.IsSystemFilter"),
        QStringLiteral("TShellServices.PodEvidence.EditDialog"),
        QStringLiteral("TShellServices.OpenListClassDataSet"),
        QStringLiteral("TShellServices.AktivniZaznamy"),
        // The main window that hosts the lists (the product's main window).
        QStringLiteral("TUrFormsServices.MainWindow"),
        QStringLiteral("TUrFormsServices.IsOnMainPage"),
        QStringLiteral("TUrFormsServices.IsOnlyVisiblePage"),
        QStringLiteral("TUrFormsServices.CloseMainWindow"),
        QStringLiteral("TUrFormsServices.ListPageClosed"),
        QStringLiteral("TUrFormsServices.PodevidenceNazev"),
        QStringLiteral("TUrFormsServices.EvidenceNazev"),
        // The print classes: the company and database name of the product's
        // data module, the designer, the e-mail composition.
        QStringLiteral("TPrintUrServices.GetAdrRec"),
        QStringLiteral("TPrintUrServices.GetIC"),
        QStringLiteral("TPrintUrServices.GetDIC"),
        QStringLiteral("TPrintUrServices.NazevDatabaze"),
        QStringLiteral("TPrintUrServices.Designer"),
        QStringLiteral("TPrintUrServices.VyberEmailSablonu"),
        QStringLiteral("TPrintUrServices.VytvoritEmailPrilohy"),
        // The forms layer's users list and the product's icon code list.
        QStringLiteral("TUrServices.idEvidenceUziv"),
        QStringLiteral("TUrServices.defaultKodIcona"),
        // The data modules.
        QStringLiteral("TUrServices.isConnectionLost"),
        QStringLiteral("TUrServices.maReplikace"),
        QStringLiteral("TUrServices.inputLookup"),
        // The forms layer: the open edit form and the active control's names.
        QStringLiteral("TUrServices.activateOpenEditForm"),
        QStringLiteral("TUrServices.activeControlNames"),
    };
}
