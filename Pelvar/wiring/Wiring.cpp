#include "Wiring.h"

#include "AppUtilsMX.h"
#include "BrowserUrl.h"
#include "ApplicationMX.h"
#include "ControlsServices.h"
#include "CoreServices.h"
#include "DBComboBox.h"
#include "HostedSezn.h"
#include "PvrDomainServices.h"
#include "PvrScreensServices.h"
#include "ReportDialogServices.h"
#include "ReportPreviewServices.h"
#include "ShellServices.h"
#include "SignalGuard.h"
#include "UrFormsServices.h"
#include "UrDialogServicesGui.h"
#include "UrErrorReporterGui.h"
#include "WidgetsServices.h"
#include "WiringProgram.h"
#include "WiringSeznTisk.h"
#include "uInputValueMX.h"
#include "uListClassDataset.h"
#include "uFormTqrSeznClassPvr.h"
#include "uExceptionHandlerMX.h"
#include "uFindMX.h"
#include "uFormUrSeznList.h"
#include "uHlaseniServices.h"
#include "uNasPvr.h"
#include "uNasUr.h"
#include "uNaseptavac.h"
#include "uPrintDesigner.h"
#include "uPrintUrServices.h"
#include "uPvrDokClass.h"
#include "uPvrModul.h"
#include "uPvrSluzbyShellu.h"
#include "uPvrVyber.h"
#include "uTabPvr.h"
#include "uTiskDotaz.h"
#include "uTiskUkonceniPvr.h"
#include "uUrHlavniZaklad.h"
#include "uUrDataModuleServices.h"
#include "uUrServices.h"
#include "uUrVyrobce.h"
#include "uUrUpznEdit.h"
#include "uUrUpznForm.h"
#include "uEmailUr.h"
#include "uSmsUr.h"

#include <QLayout>
#include <QPointer>

void WireServices()
{
    TCoreServices core;
    TWidgetsServices widgets;
    TSignalGuardServices signalGuard;
    TControlsServices controls;
    TUrServices records;
    TShellServices shell;
    TUrFormsServices forms;
    TPrintUrServices printing;
    THlaseniServices hlaseni;
    TPvrDomainServices domain;
    TPvrScreensServices screens;
    // The preview and printing ask their questions through the dialog service.
    ReportPreviewServices reportPreview = ReportPreviewDialogServices();
    // The report designer and the result editor.
    printing.Designer = OtevritNavrhar;
    // The print dialogs offer the system's printers.
    printing.Tiskarny = SystemoveTiskarny;
    // A billing's print buttons print the invoice, the statements and the quarterly report.
    screens.TiskUkonceni = TiskUkonceniVyroby;

    // The visual foundation answers the core (key flush, display facts, the
    // progress window, the log's message, the palette's colours) and the
    // grid's exception boundary.
    ProvideVisualServices(core, widgets);
    // The desktop: web pages and the program's own files open in their
    // programs, messages in the mail program.
    controls.openUrl = SystemOpenUrl;
    controls.runMailClient = SystemRunMailClient;
    // Handlers connected to signals report through the same boundary.
    ProvideSignalBoundary(signalGuard);
    // The running program: manager access, the active windows, the printers,
    // the passphrases, the log-in dialog, the error report and the backup form.
    ProvideProgramServices(core, controls, records, shell, forms);
    // The shell's error reporter: the record framework's boxes and exception
    // dialog, the application's exception handler and worker threads' exceptions.
    ProvideErrorReporter(core, records, controls);
    // The shell's dialogs, value inputs, splash window and information window
    // for the data modules, and the start of a verified update script at the
    // end of the run.
    ProvideShellDialogs(records);
    // The framework's data modules: the roster of a local database file, the
    // user-defined field definitions of the open database, lost connections.
    ProvideDataModuleServices(core, records);
    // The data module's application events and questions the controls answer.
    records.runCalculator = [] { RunCalculator(); };
    records.hideAutocomplete = [] { HideAllNaseptavac(nullptr); };
    records.hideBalloonHint = [] { HideBalloonHint(QString()); };
    records.inputRadioIndex = [](const QString &caption, const QStringList &items, int &index) {
        return InputRadioIndex(index, items.join(QLatin1Char('\n')), QString(), caption);
    };
    // A changed setting marks its scope on the open settings window.
    records.markNasModified = [](TUrNasSkupina skupina) { TfNasUr::MarkNasModified(skupina); };

    // The product data module's attachment and document-storage classes.
    domain.PripojenyDokClass = []() -> const TZaznamClass * { return &TPripojenyDokPvrClass::Instance(); };
    domain.CisUlozisteClass = []() -> const TZaznamClass * { return &TCisUlozistePvrClass::Instance(); };

    // The product: its data module behind the maintenance services and the
    // print classes, its main window behind the lists.
    // The registers' list forms.
    RegistrujSeznamyPvr();
    shell.SeznClass = [](int idEvidence) { return TFormTqrSeznClassPvr::HostedClass(idEvidence); };
    records.idEvidenceUziv = [] { return TFormTqrSeznClassPvr::GetIdEvidenceUziv(); };
    shell.modulDb = []() -> TUrModulDb * { return PvrModulDb(); };
    // The maker's addresses are the product's settings; the support server
    // has no setting and keeps the built-in one.
    shell.vyrobce = [] {
        const TPvrNastaveni nastaveni = PvrNastaveni();
        TUrVyrobce vyrobce;
        vyrobce.WebServer = PvrWebServer(nastaveni.WebServer);
        vyrobce.EmailChyby = nastaveni.EmailChyby;
        vyrobce.EmailInfo = nastaveni.EmailInfo;
        return vyrobce;
    };
    shell.ProduktPripojen = [] {
        const TTabPvr *modul = TabPvr();
        return modul && modul->GetPripojeni().FActive;
    };
    // The administrator's listing of the records open forms hold, and of
    // the record classes with their memory tables.
    shell.AktivniZaznamy = [] { return AktivniZaznamySeznam(); };
    shell.OpenListClassDataSet = [] { TfListClassDataset::Open(); };
    shell.terminateApplication = TerminateApplication;
    shell.browserUrl = GetBrowserUrl;
    records.shell = []() -> TUrShellServices * { return &PvrShellServices(); };
    forms.MainWindow = []() -> QWidget * { return fUrHlavniZaklad(); };
    forms.IsOnMainPage = [](const QWidget *list) {
        const TfUrHlavniZaklad *h = fUrHlavniZaklad();
        return h && h->IsOnPage(list);
    };
    forms.IsOnlyVisiblePage = [](const QWidget *list) {
        const TfUrHlavniZaklad *h = fUrHlavniZaklad();
        return h && h->IsOnlyVisiblePage(list);
    };
    forms.CloseMainWindow = [] {
        if (TfUrHlavniZaklad *h = fUrHlavniZaklad()) h->close();
    };
    forms.ListPageClosed = [](QWidget *list) {
        if (TfUrHlavniZaklad *h = fUrHlavniZaklad()) h->ListPageClosed(list);
    };
    forms.PodevidenceNazev = [](int idEvidence, const QString &kodFiltru) {
        const TfUrHlavniZaklad *h = fUrHlavniZaklad();
        return h ? h->PodevidenceNazev(idEvidence, kodFiltru) : QString();
    };
    forms.EvidenceNazev = [](int idEvidence) {
        const TfUrHlavniZaklad *h = fUrHlavniZaklad();
        return h ? h->EvidenceNazev(idEvidence) : QString();
    };
    // The regulator's reports pick plants from the plants list.
    hlaseni.VyberVyrobnu = [](QString &kod) { return VyberVyrobnu(kod); };
    hlaseni.NastaveniKraje = [] {
        const std::unique_ptr<TfNasPvr> nas(TfNasPvr::OpenNasPvr(0, false));
        nas->cbKraje->setFocus();
        nas->ShowModal();
    };
    printing.GetAdrRec = [] { return TabPvr() ? TabPvr()->GetAdrRec() : TAdrRec{}; };
    printing.GetIC = [] { return TabPvr() ? TabPvr()->GetIC() : QString(); };
    printing.GetDIC = [] { return TabPvr() ? TabPvr()->GetDIC() : QString(); };
    printing.NazevDatabaze = [] { return TabPvr() ? TabPvr()->NazevDatabase() : QString(); };
    // A setting that lists take only when opened reopens the main window's pages.
    forms.ReopenLists = [] {
        TfUrHlavniZaklad *hlavni = fUrHlavniZaklad();
        if (hlavni) hlavni->SaveFormSezn();
        if (TfFormUrSeznList *lists = FormUrSeznList()) lists->CloseAll();
        if (hlavni) hlavni->RestoreFormSezn();
    };
    // The edit form's notification page holds the shell's notification editor.
    forms.CreateUpznEdit = [](QWidget *parent, const TZaznamClass &zaznamClass, DataSet *master,
                              const QString &upzn, bool zkracenaVerze) {
        auto *frame = new TfrmUrUpznEdit(parent);
        if (parent->layout()) parent->layout()->addWidget(frame);
        frame->SetZkracenaVerze(zkracenaVerze);
        frame->Init(zaznamClass, master, upzn);
        const QPointer<TfrmUrUpznEdit> p(frame);
        return TUpznEditPage{[p] { return p && p->Modified(); }, [p] { return p ? p->GetXml() : QString(); }};
    };

    // The lists print through the run-time list report.
    ProvideSeznTisk(forms);
    // Record lists: their notifications in the main window's notification
    // window, moves between the main window's registers, e-mail and SMS.
    forms.UpznShow = [](const TUpznNas &nas, const TVelikostOkna &velikost, const TZaznamClass &zaznamClass, int id,
                        const TPripojeni &pripojeni) {
        TfUrUpznForm *okno = UrUpznForm();
        if (!okno) return false;
        TUpznFormParam param;
        NasToUpznFormParam(param, nas, velikost);
        okno->SetUpznFormParam(param);
        okno->SetZaznam(zaznamClass.ClassName(), id);
        okno->SetPripojeni(pripojeni);
        okno->ShowNoActivate();
        return true;
    };
    forms.UpznClose = [] {
        if (TfUrUpznForm *okno = UrUpznForm(); okno && okno->Showing()) okno->close();
    };
    forms.UpznShowing = [] {
        const TfUrUpznForm *okno = UrUpznForm();
        return okno && okno->Showing();
    };
    forms.UpznDocasneUzavren = [] {
        const TfUrUpznForm *okno = UrUpznForm();
        return okno && okno->UpznDocasneUzavren();
    };
    forms.RestoringForm = [] {
        const TfUrHlavniZaklad *h = fUrHlavniZaklad();
        return h && h->RestoringForm();
    };
    forms.AktivniSeznam = []() -> QWidget * {
        const TfUrHlavniZaklad *h = fUrHlavniZaklad();
        IHostedSezn *list = h ? h->AktivniSeznam() : nullptr;
        return list ? list->Form() : nullptr;
    };
    forms.PredchoziEvidence = [] {
        const TfUrHlavniZaklad *h = fUrHlavniZaklad();
        return h ? h->PredchoziEvidence() : TEvidenceIdentifikace{-1, QString()};
    };
    forms.AktivniEvidence = [] {
        const TfUrHlavniZaklad *h = fUrHlavniZaklad();
        return h ? h->AktivniEvidence() : TEvidenceIdentifikace{-1, QString()};
    };
    forms.OpenSeznPredesla = [] {
        if (TfUrHlavniZaklad *h = fUrHlavniZaklad()) h->OpenSeznPredesla();
    };
    forms.VytvoritEmail = [](const QList<int> &ids, const TZaznamBase *zdroj, int typ) {
        int kod = 0;
        return VytvoritEmailZaznamu(ids, -1, {}, kod, true, zdroj, typ);
    };
    forms.VytvoritSms = [](const TZaznamBase &zdroj, int typ) {
        int kod = 0;
        return VytvoritSmsZaznamu(-1, kod, true, &zdroj, typ);
    };
    forms.TypSmsSablony = [] {
        const TSmsFormClass *sms = RegisteredSmsFormClass();
        return sms ? sms->DefaultTypSablony() : 0;
    };
    // The lists' find dialog.
    forms.FindDialog = RunSeznFindDialog;

    InstallServices(std::move(core));
    InstallServices(std::move(widgets));
    InstallServices(std::move(signalGuard));
    InstallServices(std::move(controls));
    InstallServices(std::move(records));
    InstallServices(std::move(shell));
    InstallServices(std::move(forms));
    InstallServices(std::move(printing));
    InstallServices(std::move(reportPreview));
    InstallServices(std::move(hlaseni));
    InstallServices(std::move(domain));
    InstallServices(std::move(screens));
}

const std::vector<TPrazdnaSluzba> &PrazdneSluzby()
{
    static const std::vector<TPrazdnaSluzba> sluzby = {
        {"TControlsServices.helpFileExists",
         "The program ships no help file, only the short-help texts of its Help folder: no form shows a help button."},
        {"TControlsServices.showHelp", "As above: there is no help file to show a help context of."},
        {"TUrServices.pristupProcedure",
         "Nothing in this program assigns the framework's access-check hook; rights are checked by the data module."},
        {"TUrServices.defaultKodIcona", "The product registers no icon code list: a notification's icon code stays empty."},
        {"TShellServices.upznIkony", "As above: notifications have no icons to pick from."},
        {"TShellServices.PodEvidence.LoadXml",
         "The program does not switch sub-registers on: the main window hides their settings and shows none."},
        {"TShellServices.PodEvidence.SaveXml", "As above."},
        {"TShellServices.PodEvidence.IsSystemFilter", "As above."},
        {"TPrintUrServices.VyberEmailSablonu",
         "The framework's e-mail composition is not set up in this program: no e-mail templates, reports go as PDF."},
        {"TPrintUrServices.VytvoritEmailPrilohy", "As above: a report is handed to the desktop's mail client."},
        {"TUrFormsServices.DetailCardDesigner", "The lists run Qt Designer on a detail card themselves."},
        {"TUrFormsServices.OtevritSoubor", "The program has no viewer of its own: the desktop opens an export."},
        {"TUrFormsServices.MngrPristup",
         "The code lists ask the data module's manager access, the same the rest of the program asks."},
    };
    return sluzby;
}
