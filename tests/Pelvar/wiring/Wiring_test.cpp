// The wiring as the program runs it: every library's services filled by
// WireServices, each one called through the started program, and the few
// this program has no layer for left empty with their reason.

#include "ProgramFixture.h"
#include "Wiring.h"

#include "AdoMD.h"
#include "ChildControls.h"
#include "CipherPassphrases.h"
#include "Colors.h"
#include "ControlsServices.h"
#include "PvrDomainServices.h"
#include "PvrScreensServices.h"
#include "CoreServices.h"
#include "DBComboBox.h"
#include "DebugThreadMX.h"
#include "DataSource.h"
#include "MemTable.h"
#include "AppUtilsMX.h"
#include "ErrorText.h"
#include "SynaUtilsMX.h"
#include "Field.h"
#include "HostedSezn.h"
#include "PvrSettingsFile.h"
#include "ProgressHookMX.h"
#include "ReportPreviewServices.h"
#include "ReportPrinting.h"
#include "ShellServices.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "TestPaths.h"
#include "TransferInfoWindow.h"
#include "UrFormsServices.h"
#include "UrTestClasses.h"
#include "WidgetsServices.h"
#include "UserDlg.h"
#include "uDBEls.h"
#include "uExceptDlgMX.h"
#include "uExceptDlgUr.h"
#include "uExceptionHandlerMX.h"
#include "uFormInfo.h"
#include "uFormUrSeznList.h"
#include "uHlaseniServices.h"
#include "uInputChybaPvr.h"
#include "uInputValueMX.h"
#include "uLoginUr.h"
#include "uNasPvr.h"
#include "uPrintUrServices.h"
#include "uPvrBackup.h"
#include "uPvrModul.h"
#include "uTabSpol.h"
#include "uTiskUr.h"
#include "uUrSpolUtils.h"
#include "uUrDialogServices.h"
#include "uUrModulDb.h"
#include "uUrServiceWrapper.h"
#include "uUrServices.h"
#include "uUrShellServices.h"
#include "uUrUpzn.h"
#include "uUrUpznEdit.h"
#include "uFindMX.h"
#include "uFormUrSeznBase.h"
#include "uFakVydSezn.h"
#include "JclSimpleXMLMX.h"
#include "uUrUpznForm.h"
#include "uUrVyrobce.h"
#include "uUvod.h"
#include "uAktualizujDataZLogu.h"
#include "uVyrobnaEdit.h"
#include "ProgramFolder.h"
#include "ScriptedDialogService.h"
#include "uListClassDataset.h"
#include "uPvrDokClass.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {
// "Struct.member" of every member, split by whether the installed services hold it.
template <class S>
void collect(const char *structName, QStringList &set, QStringList &empty)
{
    // The names take the same "Struct.member" form as PrazdneSluzby and the keys given to
    // kontrola, because the tests compare these lists as plain strings.
    Services<S>().forEachMember([&](const char *member, bool isSet) {
        (isSet ? set : empty) << QString::fromLatin1(structName) + QLatin1Char('.') + QString::fromLatin1(member);
    });
}

// The one place that names the service structs for both completeness checks. A struct left out
// here would escape them both, so a new one needs a call here as well as a scope in WiredServices.
// The lists are appended to and not cleared, so callers pass empty ones.
void collectAll(QStringList &set, QStringList &empty)
{
    collect<TCoreServices>("TCoreServices", set, empty);
    collect<TWidgetsServices>("TWidgetsServices", set, empty);
    collect<TSignalGuardServices>("TSignalGuardServices", set, empty);
    collect<TControlsServices>("TControlsServices", set, empty);
    collect<TUrServices>("TUrServices", set, empty);
    collect<TShellServices>("TShellServices", set, empty);
    collect<ReportPreviewServices>("ReportPreviewServices", set, empty);
    collect<TUrFormsServices>("TUrFormsServices", set, empty);
    collect<TPrintUrServices>("TPrintUrServices", set, empty);
    collect<THlaseniServices>("THlaseniServices", set, empty);
    collect<TPvrDomainServices>("TPvrDomainServices", set, empty);
    collect<TPvrScreensServices>("TPvrScreensServices", set, empty);
}

// Every library's services as the wiring fills them, for one test.
struct WiredServices {
    ScopedServices<TCoreServices> core;
    ScopedServices<TWidgetsServices> widgets;
    ScopedServices<TSignalGuardServices> signalGuard;
    ScopedServices<TControlsServices> controls;
    ScopedServices<TUrServices> records;
    ScopedServices<TShellServices> shell;
    ScopedServices<ReportPreviewServices> reportPreview;
    ScopedServices<TUrFormsServices> forms;
    ScopedServices<TPrintUrServices> printing;
    ScopedServices<THlaseniServices> hlaseni;
    ScopedServices<TPvrDomainServices> domain;
    ScopedServices<TPvrScreensServices> screens;
    // Members are constructed before this body runs, so every scope exists by the time
    // WireServices fills the services. The scopes end with the object, which is why the tests hold
    // it in a local variable until they finish.
    WiredServices() { WireServices(); }
};

// The values of a value-input dialog typed in and confirmed.
ScriptedAnswer zadat(const QStringList &texty)
{
    // The texts are captured by value, because the answer runs later, when the dialog opens, and
    // the caller's temporary list is gone by then.
    return ScriptedAnswer::Do([texty](QDialog &d) {
        auto &dialog = dynamic_cast<TfInputValueMX &>(d);
        // Two counters run side by side: i walks the dialog's items and t the texts. Only a line
        // edit uses up a text, so choices and notes in between are skipped. With one text, the
        // first line edit takes it, t becomes 1 and the loop ends; surplus texts are ignored.
        for (int i = 0, t = 0; i < dialog.Count() && t < texty.size(); ++i)
            if (auto *edit = qobject_cast<QLineEdit *>(dialog.Item(i)->wc)) edit->setText(texty[t++]);
        dialog.btnOK()->click();
    });
}
} // namespace

// Compares the two sides in both directions: a member listed in PrazdneSluzby has to be empty, and
// an empty member has to be listed there. A newly added member therefore fails this test until it
// is either wired or given a reason.
TEST(Wiring, EveryServiceIsWiredOrLeftEmptyForAStatedReason)
{
    const WiredServices wired;
    QStringList set, empty;
    collectAll(set, empty);

    std::set<QString> bezVrstvy;
    for (const TPrazdnaSluzba &s : PrazdneSluzby()) {
        const QString name = QString::fromLatin1(s.Sluzba);
        // insert reports false in second when the name is already in the set, which is how a
        // duplicate entry shows up.
        EXPECT_TRUE(bezVrstvy.insert(name).second) << "named twice: " << s.Sluzba;
        // The reason needs at least three characters. qstrlen gives 0 for a null pointer, so an
        // entry without a text fails here too.
        EXPECT_GT(qstrlen(s.Duvod), 2u) << s.Sluzba;
        EXPECT_TRUE(empty.contains(name)) << "listed as empty but wired (or no such member): " << s.Sluzba;
    }
    for (const QString &name : empty) EXPECT_TRUE(bezVrstvy.count(name)) << "empty without a reason: " << name.toStdString();
}

// Each service the wiring fills, called through the program started on a
// fresh program folder with its main window open.
struct WiringProgramu : ProgramFixture {
    // The check of each member, by "Struct.member".
    std::map<QString, std::function<void()>> kontroly;
    // Only stores the check; the test runs the stored ones at its end. A second check under the
    // same name replaces the first. The map is sorted by key, so the checks run in the order of
    // their names, with capitals before small letters, and not in the order they are written. A
    // check that depends on what another leaves behind has to take that order into account.
    void kontrola(const char *clen, std::function<void()> f) { kontroly[QString::fromLatin1(clen)] = std::move(f); }
    // Gives an empty text when no dialog has been shown yet, so a comparison fails normally and
    // last() is not called on an empty list.
    QString posledniText() { return dialogs->requests().isEmpty() ? QString() : dialogs->requests().last().text; }
    qsizetype pocetDotazu() { return dialogs->requests().size(); }
};

// Registers one check per wired member and then runs them against a single started program. Lists,
// settings and windows that one check leaves behind are still there for the next, so several
// checks below prepare their own starting state or clean up after themselves.
TEST_F(WiringProgramu, EachWiredServiceAnswersThroughTheStartedProgram)
{
    spustit();
    // Both plants are stored before the main window opens. Plant 01 is billed monthly and carries
    // the invoice of the TiskDokladu check; plant 02 is billed quarterly and serves the plant
    // choice and the quarterly report.
    ulozVyrobnu(QStringLiteral("01"), voMesicni);
    ulozVyrobnu(QStringLiteral("02"), voCtvrtletni);
    TfHlavniPvr &okno = otevritHlavniOkno();
    // The checks capture these locals by reference. That holds because they are run by the loop at
    // the end of this same function; calling them after it returns would read dead variables.
    const TCoreServices &core = CoreServices();
    const TControlsServices &controls = ControlsServices();
    const TUrServices &records = UrServices();
    const TShellServices &shell = ShellServices();
    const TUrFormsServices &forms = UrFormsServices();
    const TPrintUrServices &printing = PrintUrServices();
    const THlaseniServices &hlaseni = HlaseniServices();
    const TPvrScreensServices &obrazovky = PvrScreensServices();
    const ReportPreviewServices &preview = Services<ReportPreviewServices>();
    const QString iniUzivatele = TabSpolUr()->IniAppLoc();

    // --- The core ---
    kontrola("TCoreServices.hideAutocompletePopups", [&] { core.hideAutocompletePopups(); });
    // There is no result to compare, so this check passes when the call returns. An exception
    // would be caught by the loop at the end and reported under the member's name.
    kontrola("TCoreServices.flushKeyboardMessages", [&] { core.flushKeyboardMessages(); });
    // The four outputs start at zero, so a service that leaves one of them untouched fails the
    // check.
    kontrola("TCoreServices.display", [&] {
        int w = 0, h = 0, ppi = 0;
        double f = 0;
        core.display(w, h, ppi, f);
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
        EXPECT_GT(ppi, 0);
        EXPECT_GT(f, 0);
    });
    kontrola("TCoreServices.screenColorDepth", [&] { EXPECT_GT(core.screenColorDepth(), 0); });
    kontrola("TCoreServices.printerNames", [&] { EXPECT_EQ(core.printerNames(), DejTiskarny().Nazvy); });
    kontrola("TCoreServices.currentPrinterIndex", [&] {
        // The system's default until the user chooses another in the print dialog.
        EXPECT_EQ(core.currentPrinterIndex(), 0);
        // The fixture offers two printers, so the valid indexes are 0 and 1. After the user's
        // choice is stored as 1, the service returns 1, and an empty printer name resolves to the
        // same printer.
        WriteNasTiskDotaz(iniUzivatele, ttTisk, 1, 1);
        EXPECT_EQ(core.currentPrinterIndex(), 1);
        EXPECT_EQ(GetPrinterIndexByName(QString()), 1);
        // Index 7 lies outside the two-printer list, so the answer falls back to 0 and the stored
        // number is not passed on.
        WriteNasTiskDotaz(iniUzivatele, ttTisk, 7, 1); // a printer that is gone
        EXPECT_EQ(core.currentPrinterIndex(), 0);
    });
    kontrola("TCoreServices.isForm", [&] {
        EXPECT_TRUE(core.isForm(&okno));
        EXPECT_FALSE(core.isForm(static_cast<QObject *>(okno.jvStrom)));
    });
    kontrola("TCoreServices.sysColor", [&] {
        // The system colours have to follow the application's palette: index 15 matches its Button
        // colour, and clWindow converted by TColorToQColor matches its Base colour.
        EXPECT_EQ(core.sysColor(15), QColorToTColor(QApplication::palette().color(QPalette::Button)));
        EXPECT_EQ(TColorToQColor(clWindow), QApplication::palette().color(QPalette::Base));
    });
    kontrola("TCoreServices.progressWindow", [&] {
        EXPECT_NE(core.progressWindow(10, cz("Počítám"), cz("Čekejte"), true), nullptr);
    });
    kontrola("TCoreServices.transferInfoWindow", [&] { EXPECT_NE(core.transferInfoWindow(cz("Stahuji")), nullptr); });
    kontrola("TCoreServices.proxyDialog", [&] {
        // Leaving the dialog with Esc counts as not confirmed, so the service returns false. The
        // answer is queued first because the call does not return until the dialog is closed.
        dialogs->push(ScriptedAnswer::Esc());
        TProxyNas proxy;
        EXPECT_FALSE(core.proxyDialog(proxy));
        EXPECT_TRUE(dialogs->allAnswered());
    });
    kontrola("TCoreServices.cipherPassphrase", [&] {
        // Compares the passphrase before and after a setting overrides it, both through the
        // service and through CipherPassphrase. The Profile passphrase is read as well, because
        // SifraProxy must change the proxy passphrase alone.
        EXPECT_EQ(CipherPassphrase(TCipherPassphrase::ProxyPassword), DefaultCipherPassphrase(TCipherPassphrase::ProxyPassword));
        WritePvrSettings({{"SifraProxy", cz("JinaSifra")}});
        EXPECT_EQ(core.cipherPassphrase(TCipherPassphrase::ProxyPassword), cz("JinaSifra"));
        EXPECT_EQ(CipherPassphrase(TCipherPassphrase::ProxyPassword), cz("JinaSifra"));
        EXPECT_EQ(CipherPassphrase(TCipherPassphrase::Profile), DefaultCipherPassphrase(TCipherPassphrase::Profile));
        WritePvrSettings({{"SifraProxy", QString()}});
    });
    kontrola("TCoreServices.logMessage", [&] {
        dialogs->push(ScriptedAnswer::Press(0));
        core.logMessage(cz("Zápis do logu selhal"), MB_ICONWARNING);
        // Events are processed before the text is read, so a message shown through a queued call
        // is covered as well as one shown at once.
        QApplication::processEvents();
        EXPECT_EQ(posledniText(), cz("Zápis do logu selhal"));
    });
    kontrola("TCoreServices.jetUserRoster", [&] {
        const QString soubor = root + QStringLiteral("Data/Pvr_01_0001.mdb");
        EXPECT_FALSE(core.jetUserRoster(soubor).isEmpty());
    });
    kontrola("TCoreServices.threadException", [&] {
        // A worker's exception is reported on the main thread while the worker waits.
        struct PadajiciVlakno : TDebugThreadMX {
            PadajiciVlakno() : TDebugThreadMX(QStringLiteral("Kontrola")) {}
            void Execute() override { throw Exception(cz("Výpočet ve vlákně selhal")); }
        } vlakno;
        // The answer has to be waiting before the thread starts, since the dialog appears while
        // this function is held in WaitFor.
        dialogs->push(ScriptedAnswer::Press(0));
        const qsizetype pred = pocetDotazu();
        vlakno.start();
        // The dialog count is checked right after this returns, so the worker's report must have
        // been handled during the wait. Waiting here also lets the thread end before the local
        // object is destroyed.
        vlakno.WaitFor();
        EXPECT_EQ(pocetDotazu(), pred + 1);
        // The thrown text has no full stop at its end, while the reported one has it added.
        EXPECT_EQ(posledniText(), cz("Výpočet ve vlákně selhal."));
    });

    // --- The visual foundation ---
    kontrola("TWidgetsServices.handleError", [&] {
        // handleError receives a stored exception, not a live one. The EErrorMX text must reach
        // the user unchanged, without the full stop that the thread's plain Exception gets above.
        dialogs->push(ScriptedAnswer::Press(0));
        WidgetsServices().handleError(std::make_exception_ptr(EErrorMX(cz("Hodnota mimo rozsah"), MB_ICONWARNING)));
        EXPECT_EQ(posledniText(), cz("Hodnota mimo rozsah"));
    });
    kontrola("TSignalGuardServices.handleException", [&] {
        dialogs->push(ScriptedAnswer::Press(0));
        Services<TSignalGuardServices>().handleException(
            std::make_exception_ptr(EErrorMX(cz("Soubor nelze otevřít"), MB_ICONWARNING)));
        EXPECT_EQ(posledniText(), cz("Soubor nelze otevřít"));
    });
    kontrola("TWidgetsServices.raiseValueError", [&] {
        // The application's user error: a plain message, not the exception dialog.
        try {
            WidgetsServices().raiseValueError(cz("Hodnota \"x\" není v poli \"Výkon\" platná: zadejte číslo."));
            // Reached only when the service returns normally, which is the failure here: the
            // caller relies on the throw to stop working with the invalid value.
            ADD_FAILURE() << "nothing raised";
        } catch (const EErrorMX &e) {
            EXPECT_EQ(e.Ikona(), MB_ICONWARNING);
            EXPECT_TRUE(e.message().startsWith(cz("Hodnota \"x\""))) << e.message().toStdString();
        }
    });
    kontrola("TControlsServices.appExceptionHandler", [&] {
        dialogs->push(ScriptedAnswer::Press(0));
        EErrorMX e(cz("Záznam je zamčen"), MB_ICONWARNING);
        // The handler takes the exception object itself, so nothing has to be thrown for this
        // check.
        controls.appExceptionHandler(e);
        EXPECT_EQ(posledniText(), cz("Záznam je zamčen"));
    });
    kontrola("TControlsServices.mngrPristup", [&] {
        // A fresh installation: the default manager password holds.
        dialogs->push(ScriptedAnswer::Press(0)); // "&Zadat heslo" of "Kontrola přístupu"
        // Scripted answers are used up in the order they were queued, so the pushes must follow
        // the dialogs exactly: first the question that offers to enter the password, then the
        // input window itself.
        dialogs->push(zadat({cz("pvr")}));
        EXPECT_TRUE(controls.mngrPristup());
        // With the default emptied and none set, nobody holds the access, and the user is told where to set it.
        WritePvrSettings({{"VychoziMngrHeslo", QString()}});
        dialogs->push(ScriptedAnswer::Press(0));
        // A single answer is queued, because in this state the explanation comes at once and no
        // password is asked for.
        EXPECT_FALSE(controls.mngrPristup());
        EXPECT_EQ(posledniText(), cz("Manažerské heslo není nastaveno a výchozí manažerské heslo je prázdné.<br>Výchozí "
                                     "manažerské heslo nastaví správce programu v souboru ini/PelvarApp.ini programové "
                                     "složky (sekce Pelvar, klíč VychoziMngrHeslo)."));
        // Once a manager password is stored, it decides alone: "tajne" is accepted although the
        // default is still empty.
        TabSpol()->NastavMngrHeslo(cz("tajne"));
        dialogs->push(ScriptedAnswer::Press(0)); // "&Zadat heslo" of "Kontrola přístupu"
        dialogs->push(zadat({cz("tajne")}));
        EXPECT_TRUE(controls.mngrPristup());
        dialogs->push(ScriptedAnswer::Press(0));
        dialogs->push(zadat({cz("spatne")}));
        // A wrong password takes three answers: the question, the input window and the message
        // that the password is not valid.
        dialogs->push(ScriptedAnswer::Press(0));
        EXPECT_FALSE(controls.mngrPristup());
        EXPECT_EQ(posledniText(), cz("Zadal/a jste neplatné heslo."));
        dialogs->push(ScriptedAnswer::Press(1)); // "&Konec akce"
        EXPECT_FALSE(controls.mngrPristup());
        EXPECT_TRUE(dialogs->allAnswered()) << otazky();
        // The checks that follow use the same program and database, so the password set here must
        // not outlast this one.
        TabSpol()->NastavMngrHeslo(QString());
    });
    kontrola("TControlsServices.userName", [&] { EXPECT_EQ(controls.userName(), UrServiceWrapper()->JmenoUziv()); });
    // The program's stand-ins of the desktop (the wired launchers:
    // TheDesktopsLaunchersRefuseAMessageWithoutAMailProgram).
    kontrola("TControlsServices.openUrl", [&] {
        // The fixture collects the opened addresses in odkazy. Clearing before the call leaves
        // only this check's link to compare; clearing after it matters to the VytvoritEmail check,
        // which runs later and counts what has been collected.
        odkazy.clear();
        // An address without a scheme has to be recognised as an e-mail address and turned into a
        // mailto: link.
        EXPECT_TRUE(OpenLink(QStringLiteral("podpora@example.cz")));
        EXPECT_EQ(odkazy, QList<QUrl>{QUrl(QStringLiteral("mailto:podpora@example.cz"))});
        odkazy.clear();
    });
    kontrola("TControlsServices.runMailClient", [&] {
        postovniKlient.clear();
        EXPECT_TRUE(SendEmail(QStringLiteral("a@b.cz"), cz("Dotaz"), QString(1000, QLatin1Char('x')), QString()));
        // The message has to arrive as exactly one call of the mail client, with the recipient as
        // the last argument. The ASSERT also protects the access to element 0 that follows.
        ASSERT_EQ(postovniKlient.size(), 1);
        EXPECT_EQ(postovniKlient[0].last(), QStringLiteral("a@b.cz"));
        // Emptied for the same reason as odkazy: VytvoritEmail expects one message in the two
        // lists together.
        postovniKlient.clear();
    });

    // --- The record framework ---
    kontrola("TUrServices.msgBox", [&] {
        // Buttons are numbered from zero, so Press(1) takes the second one, which for MB_YESNO is
        // No.
        dialogs->push(ScriptedAnswer::Press(1));
        EXPECT_EQ(records.msgBox(cz("Uložit?"), MB_YESNO | MB_ICONQUESTION), IDNO);
    });
    kontrola("TUrServices.showExceptionDialog", [&] {
        // The kind recorded with the request tells the exception dialog from a plain message box,
        // which a comparison of the text alone would not.
        dialogs->push(ScriptedAnswer::Esc());
        Exception e(cz("Nečekaná chyba"));
        EXPECT_TRUE(records.showExceptionDialog(e, 0).startsWith(cz("Nečekaná chyba.")));
        EXPECT_EQ(dialogs->requests().last().kind, cz("ExceptDlg"));
    });
    kontrola("TUrServices.isConnectionLost", [&] {
        // An ordinary exception must not pass for a lost connection. ClassifyException puts the
        // same exception into class 4.
        EXPECT_FALSE(records.isConnectionLost(Exception(cz("Jiná chyba"))));
        EXPECT_EQ(ClassifyException(Exception(cz("Jiná chyba"))), 4);
    });
    kontrola("TUrServices.shell", [&] {
        TUrShellServices *s = records.shell();
        // A null shell would crash the next call, so the check stops here. In the fresh program
        // folder no backup has been made yet, and the date comes back as 0.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetDatumPosledniZalohy(1, aplPelvar, root + QStringLiteral("Zaloha/")), 0);
    });
    kontrola("TUrServices.idEvidenceUziv", [&] { EXPECT_EQ(records.idEvidenceUziv(), -1); });
    kontrola("TUrServices.userDialog", [&] {
        // The result is the index of the chosen answer: the second button, "Druhá", gives 1.
        dialogs->push(ScriptedAnswer::Press(1));
        EXPECT_EQ(records.userDialog(cz("Volba"), MB_ICONQUESTION, cz("Která?"), {cz("První"), cz("Druhá")}), 1);
    });
    kontrola("TUrServices.askYesNo", [&] {
        dialogs->push(ScriptedAnswer::Press(0));
        EXPECT_TRUE(records.askYesNo(cz("Pokračovat?"), MB_ICONQUESTION));
    });
    kontrola("TUrServices.showInfo", [&] {
        records.showInfo(cz("Kopíruji data"));
        bool zobrazeno = false;
        // The service returns no handle to its window, so the check searches the application's
        // top-level windows for a visible TfFormInfo holding the text.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *info = dynamic_cast<TfFormInfo *>(w); info && info->isVisible())
                zobrazeno = info->InfoText().contains(cz("Kopíruji data"));
        EXPECT_TRUE(zobrazeno);
    });
    kontrola("TUrServices.hideInfo", [&] {
        // The check opens the window itself, because hideInfo sorts before showInfo and runs
        // first. Without this call there might be nothing to hide.
        records.showInfo(cz("Chvíli"));
        records.hideInfo();
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(dynamic_cast<TfFormInfo *>(w) && w->isVisible());
    });
    kontrola("TUrServices.addUvodText", [&] {
        // Without an opening window the service reports false and the text goes nowhere.
        // Constructing a TfUvod is enough for the service to find it; the window is not passed to
        // it.
        EXPECT_FALSE(records.addUvodText(cz("Bez úvodního okna")));
        TfUvod uvod;
        EXPECT_TRUE(records.addUvodText(cz("Připojuji se k databázi...")));
        EXPECT_TRUE(uvod.label1->text().endsWith(cz("Připojuji se k databázi...")));
    });
    kontrola("TUrServices.uvodProgress", [&] {
        EXPECT_FALSE(records.uvodProgress(cz("Bez úvodního okna")));
        TfUvod uvod;
        records.addUvodText(cz("Připojuji se k databázi..."));
        // Two reports of the same step follow each other, at 5 % and at 60 %. The first adds a
        // line to the window's text and the second takes its place, so the label does not grow
        // with each report.
        EXPECT_TRUE(records.uvodProgress(cz("Opravuji databázi: 5 %")));
        EXPECT_TRUE(records.uvodProgress(cz("Opravuji databázi: 60 %")));
        // The step's line is replaced, the line before it stays.
        EXPECT_EQ(uvod.label1->text(), cz("\nPřipojuji se k databázi...\nOpravuji databázi: 60 %"));
        // Text added after the progress goes on a new line below it and must not overwrite the
        // last percentage.
        records.addUvodText(cz("Otevírám tabulky..."));
        EXPECT_TRUE(uvod.label1->text().endsWith(cz("60 %\nOtevírám tabulky...")));
    });
    kontrola("TUrServices.inputValues", [&] {
        TUrInputValue jmeno;
        jmeno.Label = cz("Jméno");
        // The value set beforehand is a key from ChoiceKeys, not a text from ChoiceTexts. The two
        // lists are read in pairs: "adm" is shown as Správce and "jan" as Jan Novák.
        jmeno.Value = cz("adm");
        jmeno.ChoiceKeys = {cz("adm"), cz("jan")};
        jmeno.ChoiceTexts = {cz("Správce"), cz("Jan Novák")};
        TUrInputValue heslo;
        heslo.Label = cz("Heslo");
        heslo.PasswordChar = QLatin1Char('*');
        heslo.Note = cz("Poznámka k heslu");
        std::vector<TUrInputValue> values{jmeno, heslo};
        // The two values become three items in the window: the choice at 0, the password at 1 and
        // the note under it at 2. An added note shifts the index of whatever follows it.
        dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
            auto &dialog = dynamic_cast<TfInputValueMX &>(d);
            ASSERT_EQ(dialog.Count(), 3); // the choice, the password and its note
            dynamic_cast<DBComboBox *>(dialog.Item(0)->wc)->SetValue(Variant(cz("jan")));
            auto *edit = qobject_cast<QLineEdit *>(dialog.Item(1)->wc);
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            edit->setText(cz("heslo123"));
            dialog.btnOK()->click();
        }));
        ASSERT_TRUE(records.inputValues(cz("Odpovědná osoba"), values));
        // The chosen key comes back, "jan", and not the name the user sees in the list.
        EXPECT_EQ(values[0].Value, cz("jan"));
        EXPECT_EQ(values[1].Value, cz("heslo123"));
        EXPECT_EQ(dialogs->requests().last().title, cz("Odpovědná osoba"));
        dialogs->push(ScriptedAnswer::Esc());
        // After Esc the service returns false, which is the caller's sign that the values were not
        // confirmed.
        EXPECT_FALSE(records.inputValues(cz("Odpovědná osoba"), values));
    });
    kontrola("TUrServices.inputLookup", [&] {
        // The plant choice with two plants: the one picked comes back.
        QString kod;
        // The plant is picked by its key, "02", as the user would pick its row in the list.
        dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
            auto &dialog = dynamic_cast<TfInputValueMX &>(d);
            dynamic_cast<TDBEls *>(dialog.Item(0)->wc)->SetKeyValue(Variant(cz("02")));
            dialog.btnOK()->click();
        }));
        // The lookup is reached through InputVyrobna, its caller in the product, and not called
        // directly. That covers the way from the product's question to the window and back into
        // kod.
        ASSERT_TRUE(PvrModul()->InputVyrobna(kod));
        EXPECT_EQ(kod, cz("02"));
        EXPECT_EQ(dialogs->requests().last().title, cz("Vyber výrobnu"));
        dialogs->push(ScriptedAnswer::Esc());
        EXPECT_FALSE(PvrModul()->InputVyrobna(kod));
    });
    kontrola("TUrServices.inputRadioIndex", [&] {
        // The index starts at 0, so the 1 expected at the end can only come from the choice made
        // in the dialog.
        int index = 0;
        dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
            auto &dialog = dynamic_cast<TfInputValueMX &>(d);
            dynamic_cast<TRadioGroup *>(dialog.Item(0)->wc)->SetItemIndex(1);
            dialog.btnOK()->click();
        }));
        ASSERT_TRUE(records.inputRadioIndex(cz("Export"), {cz("PDF"), cz("XLSX")}, index));
        EXPECT_EQ(index, 1);
    });
    kontrola("TUrServices.markNasModified", [&] {
        // OpenNasPvr hands the window over to the caller, so the unique_ptr destroys it when the
        // check ends.
        std::unique_ptr<TfNasPvr> nas(TfNasPvr::OpenNasPvr(2, false));
        nas->show();
        EXPECT_FALSE(nas->btnSave->isEnabled());
        // The service is told only which group of settings has changed, not which window shows it.
        // It has to find the open settings window itself, and the Save button that becomes enabled
        // proves that it did.
        records.markNasModified(TUrNasSkupina::Apl);
        EXPECT_TRUE(nas->btnSave->isEnabled());
    });
    kontrola("TUrServices.runUpdateScript", [&] {
        // Only the script this run wrote and verified is started.
        QTemporaryDir tmp;
        const QString cizi = tmp.filePath(QStringLiteral("Aktualizace.sh"));
        QFile f(cizi);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("exit 0\n");
        f.close();
        // The refusal does not come back to the caller as a result here; it can be seen only in
        // the program's log.
        records.runUpdateScript(cizi);
        EXPECT_TRUE(logText().contains(cz("nebyl spuštěn"))) << logText().toStdString();
    });
    kontrola("TUrServices.activateOpenEditForm", [&] {
        // Without an open editor there is nothing to bring forward, so the answer is false. The
        // main window is activated later on so that the editor is open but not in front when the
        // service is asked again.
        EXPECT_FALSE(records.activateOpenEditForm());
        TfVyrobnaEdit editor(TFormUrEditFlags{});
        editor.show();
        okno.activateWindow();
        EXPECT_TRUE(records.activateOpenEditForm());
        // The full refresh is refused while it is open.
        int idPoslZmeny = 5;
        EXPECT_TRUE(errorOf([&] {
                        AktualizujDataZLogu(true, TabPvr()->GetPripojeni(), false, {}, aplPelvar, idPoslZmeny, nullptr);
                    }).endsWith(cz(": Nejprve uzavřete otevřené okno!")));
        // The number keeps its starting value of 5, which shows that the refusal came before the
        // number of the last change was moved on.
        EXPECT_EQ(idPoslZmeny, 5);
    });
    kontrola("TUrServices.activeControlNames", [&] {
        okno.activateWindow();
        okno.jvStrom->setFocus();
        // Activation and focus take effect through events, so they are processed before the active
        // control is asked for.
        QApplication::processEvents();
        const QStringList names = records.activeControlNames();
        // Three names are expected in a fixed order: the form's object name, the focused control
        // and the form's class. The ASSERT keeps the indexing below within the list.
        ASSERT_EQ(names.size(), 3);
        EXPECT_EQ(names[0], cz("fHlavniPvr"));
        EXPECT_EQ(names[1], okno.jvStrom->objectName());
        EXPECT_EQ(names[2], cz("TfHlavniPvr"));
    });
    kontrola("TUrServices.runCalculator", [&] {
        // Without a calculator on the path the user is told so.
        QTemporaryDir prazdna;
        // The environment belongs to the whole process, so the path is saved and put back by the
        // guard on each way out, even when the call throws. The temporary folder is empty, which
        // leaves no calculator to be found.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", prazdna.path().toUtf8());
        const auto obnovit = qScopeGuard([&path] { qputenv("PATH", path); });
        EXPECT_TRUE(errorOf([&] { records.runCalculator(); }).endsWith(cz(": Kalkulačka nenalezena")));
    });
    kontrola("TUrServices.hideAutocomplete", [&] { records.hideAutocomplete(); });
    kontrola("TUrServices.hideBalloonHint", [&] {
        // A hint is shown first, so that hideBalloonHint has something to close; BalloonOwnerForm
        // is empty again once no form owns a hint.
        ShowBalloonHint(&okno, okno.jvStrom, cz("Tip"), TBalloonIcon::Info, QString(), 5000, 200);
        records.hideBalloonHint();
        EXPECT_TRUE(BalloonOwnerForm().isEmpty());
    });
    kontrola("TUrServices.defaultPripojeni", [&] {
        // The product and the shared data each have their own connection. Asking for both shows
        // that the argument is respected and one database is not returned for everything.
        EXPECT_EQ(records.defaultPripojeni(aplPelvar).dbServer, TabPvr()->GetPripojeni().dbServer);
        EXPECT_EQ(records.defaultPripojeni(aplSpol).dbServer, TabSpolUr()->GetPripojeni().dbServer);
    });
    kontrola("TUrServices.vpDefinitions", [&] { EXPECT_NE(records.vpDefinitions(), nullptr); });
    kontrola("TUrServices.pripojenyDokClass", [&] { EXPECT_EQ(records.pripojenyDokClass(), TabUr()->PripojenyDokClass()); });
    kontrola("TUrServices.maReplikace", [&] { EXPECT_FALSE(records.maReplikace()); });
    kontrola("TUrServices.maPristup", [&] { EXPECT_TRUE(records.maPristup(1)); });
    kontrola("TUrServices.upznNasCentralField", [&] { EXPECT_EQ(records.upznNasCentralField(), TabUr()->GetFieldUpznNasCentral()); });
    kontrola("TUrServices.mena", [&] { EXPECT_EQ(records.mena(), cz("Kč")); });

    // --- The shell ---
    kontrola("TShellServices.modulDb", [&] {
        // The pointer is dereferenced next, so the check ends here if the service returns none.
        ASSERT_NE(shell.modulDb(), nullptr);
        EXPECT_EQ(shell.modulDb()->CisloDb(), 1);
    });
    kontrola("TShellServices.backupForm", [&] {
        // The caller owns the returned form, here through the unique_ptr. The cast confirms that
        // it is the product's own backup form behind the base class.
        const std::unique_ptr<TfUrBackup> form(shell.backupForm(nullptr));
        EXPECT_NE(dynamic_cast<TfPvrBackup *>(form.get()), nullptr);
    });
    kontrola("TShellServices.vyrobce", [&] { EXPECT_EQ(shell.vyrobce().EmailChyby, PvrNastaveni().EmailChyby); });
    kontrola("TShellServices.SeznClass", [&] {
        // The ids 1 to 4 are the registers that OpenSezn opens in the checks below. The next
        // number, 5, has no class and must give a null pointer, not an exception.
        for (int id : {1, 2, 3, 4}) EXPECT_NE(shell.SeznClass(id), nullptr) << id;
        EXPECT_EQ(shell.SeznClass(5), nullptr);
    });
    kontrola("TShellServices.ProduktPripojen", [&] { EXPECT_TRUE(shell.ProduktPripojen()); });
    kontrola("TShellServices.AktivniZaznamy", [&] { EXPECT_TRUE(shell.AktivniZaznamy().empty()); });
    kontrola("TShellServices.ChybovyFormular", [&] {
        // The report is filled with the application's name and supplier taken from the shell
        // itself, as the form receives them together with the error text.
        TExceptDlgUrReport report;
        report.JmenoUziv = cz("Správce");
        report.StackList = cz("Nečekaná chyba.\r\nZásobník");
        report.NazevApl = shell.NazevApl();
        report.Dodavatel = shell.Dodavatel();
        QString zobrazeno;
        dialogs->push(ScriptedAnswer::Do([&zobrazeno](QDialog &d) {
            // The cast is made on a pointer, so a wrong class gives null and a plain failure; a
            // cast to a reference would throw inside the dialog. Rejecting the form must return
            // false.
            EXPECT_NE(dynamic_cast<TfInputChybaPvr *>(&d), nullptr);
            zobrazeno = d.windowTitle();
            d.reject();
        }));
        EXPECT_FALSE(shell.ChybovyFormular(report));
        EXPECT_FALSE(zobrazeno.isEmpty());
    });
    kontrola("TShellServices.OpenListClassDataSet", [&] {
        QString titulek;
        dialogs->push(ScriptedAnswer::Do([&titulek](QDialog &d) {
            // The title is copied while the dialog is open, because the dialog belongs to the call
            // and may be gone when it returns.
            titulek = dynamic_cast<TfListClassDataset &>(d).windowTitle();
            d.close();
        }));
        shell.OpenListClassDataSet();
        EXPECT_EQ(titulek, cz("UrClassDataSets"));
    });
    // The product data module's attachment and storage classes.
    kontrola("TPvrDomainServices.PripojenyDokClass", [&] {
        EXPECT_EQ(PvrDomainServices().PripojenyDokClass(), &TPripojenyDokPvrClass::Instance());
        // The record framework has to hand out the same class object as the product's own
        // services, so the pointers are compared and not just the names.
        EXPECT_EQ(records.pripojenyDokClass(), &TPripojenyDokPvrClass::Instance());
    });
    kontrola("TPvrDomainServices.CisUlozisteClass",
             [&] { EXPECT_EQ(PvrDomainServices().CisUlozisteClass(), &TCisUlozistePvrClass::Instance()); });
    kontrola("TShellServices.NazevApl", [&] { EXPECT_EQ(shell.NazevApl(), cz("Pelvar")); });
    kontrola("TShellServices.Dodavatel", [&] { EXPECT_EQ(shell.Dodavatel(), cz("Morvex s.r.o.")); });
    kontrola("TShellServices.terminateApplication", [&] {
        // The started program's fixture counts the ends in place of leaving
        // the event loop; the wired end itself: ErrorsThatEndTheProgramEndIt.
        const int pred = ukonceni;
        shell.terminateApplication();
        EXPECT_EQ(ukonceni, pred + 1);
    });
    kontrola("TShellServices.browserUrl", [&] {
        // A home without a running browser: no address.
        QTemporaryDir domov;
        // HOME is changed for the whole process, so its old value is saved here and restored by
        // the guard when the check ends.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", domov.path().toUtf8());
        const auto obnovit = qScopeGuard([&home] { qputenv("HOME", home); });
        EXPECT_TRUE(shell.browserUrl().isEmpty());
    });

    // --- Printing and the preview's questions ---
    kontrola("ReportPreviewServices.printDialog", [&] {
        // The four dialogs of the preview are left with Esc in turn. Leaving must come back as no
        // choice: false from printDialog and pageSetup, an empty name from the two file dialogs.
        // The recorded kind shows that the right dialog was asked.
        dialogs->push(ScriptedAnswer::Esc());
        QPrinter printer;
        EXPECT_FALSE(preview.printDialog(printer, &okno));
        EXPECT_EQ(dialogs->requests().last().kind, cz("PrintDialog"));
    });
    kontrola("ReportPreviewServices.saveFileName", [&] {
        dialogs->push(ScriptedAnswer::Esc());
        EXPECT_TRUE(preview.saveFileName(&okno, cz("Export"), cz("Faktura.pdf"), cz("PDF (*.pdf)")).isEmpty());
        EXPECT_EQ(dialogs->requests().last().kind, cz("SaveFile"));
    });
    kontrola("ReportPreviewServices.openFileName", [&] {
        dialogs->push(ScriptedAnswer::Esc());
        EXPECT_TRUE(preview.openFileName(&okno, cz("Šablona"), cz("*.xml")).isEmpty());
        EXPECT_EQ(dialogs->requests().last().kind, cz("OpenFile"));
    });
    kontrola("ReportPreviewServices.pageSetup", [&] {
        dialogs->push(ScriptedAnswer::Esc());
        QPageLayout layout;
        EXPECT_FALSE(preview.pageSetup(layout, &okno));
        EXPECT_EQ(dialogs->requests().last().kind, cz("PageSetup"));
    });
    kontrola("ReportPreviewServices.showError", [&] {
        dialogs->push(ScriptedAnswer::Press(0));
        preview.showError(&okno, cz("Export selhal"));
        EXPECT_EQ(posledniText(), cz("Export selhal"));
    });
    kontrola("TPrintUrServices.GetAdrRec", [&] { EXPECT_EQ(printing.GetAdrRec().KodZeme, cz("CZ")); });
    // The reports must carry the same identification as the product's data, so these values are
    // compared with TabPvr and not with fixed texts.
    kontrola("TPrintUrServices.GetIC", [&] { EXPECT_EQ(printing.GetIC(), TabPvr()->GetIC()); });
    kontrola("TPrintUrServices.GetDIC", [&] { EXPECT_EQ(printing.GetDIC(), TabPvr()->GetDIC()); });
    kontrola("TPrintUrServices.NazevDatabaze", [&] { EXPECT_EQ(printing.NazevDatabaze(), TabPvr()->NazevDatabase()); });
    kontrola("TPrintUrServices.Designer", [&] {
        TTiskUr tisk;
        // The designer is closed by its window button without an edit, so the true result comes
        // from the report being new.
        dialogs->push(ScriptedAnswer::CloseBox());
        // A new report counts as a change.
        EXPECT_TRUE(printing.Designer(tisk, TReportDesignerOptions{true, false, false}));
        EXPECT_EQ(dialogs->requests().last().kind, cz("ReportDesigner"));
    });
    kontrola("TPrintUrServices.Tiskarny", [&] {
        // The program's stand-ins (the wired system's list: PrintDialogsOfferTheSystemsPrinters),
        // offered by every print dialog.
        EXPECT_EQ(printing.Tiskarny().Nazvy, (QStringList{cz("Kancelář"), cz("Sklad")}));
        // DejTiskarny is what the print dialogs read, and it must agree with the service; two
        // separate lists would offer different printers in different places.
        EXPECT_EQ(DejTiskarny().Nazvy, printing.Tiskarny().Nazvy);
    });
    kontrola("TPvrScreensServices.TiskUkonceni", [&] {
        // The quarterly report of an invoice over a longer period (month 0) asks for its quarter.
        TTiskUkonceniArgs a;
        a.Tisk = TTiskUkonceni::CtvrtletniVykaz;
        a.Vystup = 2;
        a.KodVyrobny = cz("02");
        // Cancelling the question for the quarter ends the print by throwing EAbort, not by a
        // return value, so a caller has to let that exception pass. The recorded kind confirms
        // that the period was asked for and the print did not stop earlier.
        dialogs->push(ScriptedAnswer::Esc());
        EXPECT_THROW(obrazovky.TiskUkonceni(a), EAbort);
        EXPECT_EQ(dialogs->requests().last().kind, cz("Obdobi")) << otazky();
    });
    kontrola("THlaseniServices.VyberVyrobnu", [&] {
        QString kod = cz("01");
        dialogs->push(ScriptedAnswer::Esc());
        // Leaving the choice gives false even though a plant, "01", was already given on entry.
        EXPECT_FALSE(hlaseni.VyberVyrobnu(kod));
        EXPECT_TRUE(dialogs->allAnswered());
    });
    kontrola("THlaseniServices.NastaveniKraje", [&] {
        // The name of the open page is kept in a local because the settings window is closed
        // within the call. The check asks only that some named page is shown.
        QString stranka;
        dialogs->push(ScriptedAnswer::Do([&stranka](QDialog &d) {
            stranka = dynamic_cast<TfNasPvr &>(d).PageList1->currentWidget()->objectName();
            d.reject();
        }));
        hlaseni.NastaveniKraje();
        EXPECT_FALSE(stranka.isEmpty());
    });

    // --- The record forms and the main window ---
    IHostedSezn *vyrobny = nullptr;
    kontrola("TUrFormsServices.MainWindow", [&] { EXPECT_EQ(forms.MainWindow(), &okno); });
    kontrola("TUrFormsServices.IsOnMainPage", [&] {
        // Opening register 4 gives a form that stands on the main window's page. The main window
        // itself is the counterexample: it holds the page but is not on it.
        vyrobny = okno.OpenSezn(4);
        ASSERT_NE(vyrobny, nullptr);
        EXPECT_TRUE(forms.IsOnMainPage(vyrobny->Form()));
        EXPECT_FALSE(forms.IsOnMainPage(&okno));
    });
    kontrola("TUrFormsServices.IsOnlyVisiblePage", [&] {
        // The invoices opened at the first show stand beside it until closed.
        IHostedSezn *faktury = okno.OpenSezn(1);
        // OpenSezn(4) brings the plants forward while the invoices stay open, so the plants are
        // not the only page. This count relies on the order of the checks: the ones that open
        // registers 2 and 3 have names that sort after this one.
        EXPECT_FALSE(forms.IsOnlyVisiblePage(okno.OpenSezn(4)->Form()));
        faktury->CloseSezn();
        // The page is taken away only once the pending events have run, so the question is
        // repeated after them.
        QApplication::processEvents();
        EXPECT_TRUE(forms.IsOnlyVisiblePage(okno.OpenSezn(4)->Form()));
    });
    // OpenSezn returns the list already open under this number or opens it, and in both cases
    // makes it the active one; its form is what the service has to return.
    kontrola("TUrFormsServices.AktivniSeznam", [&] { EXPECT_EQ(forms.AktivniSeznam(), okno.OpenSezn(4)->Form()); });
    kontrola("TUrFormsServices.AktivniEvidence", [&] {
        okno.OpenSezn(4);
        EXPECT_EQ(forms.AktivniEvidence().IdEvidence, 4);
    });
    kontrola("TUrFormsServices.PredchoziEvidence", [&] {
        // The order of the two calls is the point: 3 is opened first and 4 second, which makes 3
        // the previous register.
        okno.OpenSezn(3);
        okno.OpenSezn(4);
        EXPECT_EQ(forms.PredchoziEvidence().IdEvidence, 3);
    });
    kontrola("TUrFormsServices.OpenSeznPredesla", [&] {
        // Starts from 3 and then 4, so going back must make 3 active again.
        okno.OpenSezn(3);
        okno.OpenSezn(4);
        forms.OpenSeznPredesla();
        EXPECT_EQ(okno.AktivniEvidence().IdEvidence, 3);
    });
    kontrola("TUrFormsServices.EvidenceNazev", [&] { EXPECT_EQ(forms.EvidenceNazev(4), okno.EvidenceNazev(4)); });
    // The plants' register has no part called "X", and an unknown part gives an empty name, not an
    // error.
    kontrola("TUrFormsServices.PodevidenceNazev", [&] { EXPECT_TRUE(forms.PodevidenceNazev(4, cz("X")).isEmpty()); });
    kontrola("TUrFormsServices.RestoringForm", [&] { EXPECT_FALSE(forms.RestoringForm()); });
    kontrola("TUrFormsServices.ReopenLists", [&] {
        // Register 3 is made active first, so that the check can tell whether reopening the lists
        // brings the user back to the same one.
        okno.OpenSezn(3);
        forms.ReopenLists();
        EXPECT_EQ(okno.AktivniEvidence().IdEvidence, 3);
    });
    kontrola("TUrFormsServices.ListPageClosed", [&] {
        IHostedSezn *seznam = okno.OpenSezn(2);
        ASSERT_NE(seznam, nullptr);
        // The form's address is taken before the list is closed, as the list must not be asked for
        // it afterwards. From then on the pointer serves only as a key for IsOnPage.
        QWidget *form = seznam->Form();
        seznam->CloseSezn();
        QApplication::processEvents();
        EXPECT_FALSE(okno.IsOnPage(form));
    });
    kontrola("TUrFormsServices.CreateUpznEdit", [&] {
        // A notification with its own display settings: this program keeps
        // no central ones.
        TUpznNas nas;
        nas.Text = cz("Revize elektroměru");
        nas.ZobrazitUpozorneniIndividual = true;
        TJclSimpleXMLMX doc;
        // The page takes its settings as XML text, so they are written into a document first. The
        // root gets its name before the settings are saved under it.
        doc.Root().Name = QStringLiteral("Upzn");
        nas.SaveToXml(doc.Root());
        QWidget stranka;
        MemTable master;
        const TUpznEditPage page =
            forms.CreateUpznEdit(&stranka, TVyrobnaClass::Instance(), &master, doc.SaveToString(), false);
        // Modified is a function the page hands out. The first test asks whether it was supplied
        // at all, the second calls it: a page just filled from stored settings must not count as
        // changed.
        ASSERT_TRUE(page.Modified);
        EXPECT_FALSE(page.Modified());
        EXPECT_NE(FindChildControl<TfrmUrUpznEdit>(stranka), nullptr);
        // The text has gone into the page as XML and has to come out of it again, which shows that
        // the page both read and wrote the settings.
        EXPECT_TRUE(page.GetXml().contains(cz("Revize elektroměru"))) << page.GetXml().toStdString();
    });
    kontrola("TUrFormsServices.UpznShow", [&] {
        TUpznNas nas;
        nas.Text = cz("Revize elektroměru");
        EXPECT_TRUE(forms.UpznShow(nas, TVelikostOkna(), TVyrobnaClass::Instance(), 1, TabPvr()->GetPripojeni()));
        // The notification is left open on purpose or not closed by this check; the UpznShowing
        // check that follows compares whatever state it finds with the window itself.
        EXPECT_TRUE(forms.UpznShowing());
    });
    kontrola("TUrFormsServices.UpznShowing", [&] { EXPECT_EQ(forms.UpznShowing(), UrUpznForm()->Showing()); });
    kontrola("TUrFormsServices.UpznClose", [&] {
        TUpznNas nas;
        nas.Text = cz("Revize");
        // The check shows a notification of its own, because UpznClose sorts before UpznShow and
        // would otherwise find none to close.
        forms.UpznShow(nas, TVelikostOkna(), TVyrobnaClass::Instance(), 1, TabPvr()->GetPripojeni());
        forms.UpznClose();
        EXPECT_FALSE(forms.UpznShowing());
    });
    // Runs right after the UpznClose check. Closing by the program does not count as the user's
    // temporary closing, so the answer stays false.
    kontrola("TUrFormsServices.UpznDocasneUzavren", [&] { EXPECT_FALSE(forms.UpznDocasneUzavren()); });
    kontrola("TUrFormsServices.TiskSeznamu", [&] {
        // The list's pages stand in the main window's page, not in the list form.
        QPushButton *tlacitko = dynamic_cast<TfFormUrSeznBase &>(*okno.OpenSezn(4)->Form()).btnAktualniSeznam;
        // The number of dialogs is noted before the click, so that an older request cannot be
        // mistaken for the print's own.
        const qsizetype pred = pocetDotazu();
        dialogs->push(ScriptedAnswer::Esc());
        tlacitko->click();
        ASSERT_GT(pocetDotazu(), pred);
        // Some dialog must have opened, but not the message saying that the function is not in
        // this installation, which also would have raised the count.
        EXPECT_FALSE(dialogs->requests().last().text.contains(cz("není v této instalaci"))) << otazky();
    });
    kontrola("TUrFormsServices.UzivatelskeSablony", [&] {
        // No list of this program keeps user-print templates, so its
        // "Uživatelský tisk" stays disabled; the prints are walked on a list
        // that has them (SeznTisk_test, UzivatelskyTiskDetail_test).
        for (int id : {1, 2, 3, 4})
            EXPECT_FALSE(dynamic_cast<TfFormUrSeznBase &>(*okno.OpenSezn(id)->Form()).btnUzivatelskyTisk->isEnabled()) << id;
    });
    kontrola("TUrFormsServices.UzivatelskyTisk", [&] {
        // The lists return no class for print templates, which goes together with the disabled
        // button in the UzivatelskeSablony check.
        for (int id : {1, 2, 3, 4})
            EXPECT_EQ(dynamic_cast<TfFormUrSeznBase &>(*okno.OpenSezn(id)->Form()).CisPrintSeznClass(), nullptr) << id;
    });
    kontrola("TUrFormsServices.TiskDokladu", [&] {
        // "Tisk faktury" of the invoice list asks how to print the current invoice.
        auto faktura = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), TabPvr()->GetPripojeni());
        // The defaults are filled in first and the check's own values after them, so that the
        // defaults cannot overwrite the number, the plant or the period.
        faktura->SetDefaultValues();
        faktura->SetCislo(cz("2024/0001"));
        faktura->SetVariant(cz("KodVyrobny"), Variant(cz("01")));
        faktura->SetVariant(cz("mesic"), Variant(1));
        faktura->SetVariant(cz("rok"), Variant(2024));
        faktura->Post();
        auto &seznam = dynamic_cast<TfFakVydSezn &>(*okno.OpenSezn(1)->Form());
        // The invoice is written through a record of its own, so a list opened earlier has to be
        // read again before it can show it. Printing needs a current row, hence the test for an
        // empty list.
        seznam.RefreshTable();
        ASSERT_FALSE(seznam.AdoMd()->IsEmpty());
        const qsizetype pred = pocetDotazu();
        dialogs->push(ScriptedAnswer::Esc());
        seznam.btnTiskFaktury->click();
        ASSERT_GT(pocetDotazu(), pred);
        // The index pred points to the first dialog opened by the click: with 5 requests before
        // it, they occupy 0 to 4 and the new one is at 5. Using last() could pick a later message
        // instead.
        EXPECT_EQ(dialogs->requests()[pred].kind, cz("fTiskDotazUr")) << otazky();
    });
    kontrola("TUrFormsServices.VytvoritEmail", [&] {
        // Without the framework's composition the desktop's mail client takes it.
        EXPECT_TRUE(forms.VytvoritEmail({1}, nullptr, 0));
        // The message may leave as a link or through the mail client, so the two lists are counted
        // together. The openUrl and runMailClient checks ran earlier and left both empty.
        EXPECT_EQ(odkazy.size() + postovniKlient.size(), 1);
    });
    kontrola("TUrFormsServices.VytvoritSms", [&] {
        auto vyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), TabPvr()->GetPripojeni());
        // No text message is created for this plant record, and the service says so by returning
        // false.
        EXPECT_FALSE(forms.VytvoritSms(*vyrobna, forms.TypSmsSablony()));
    });
    kontrola("TUrFormsServices.TypSmsSablony", [&] { EXPECT_EQ(forms.TypSmsSablony(), 0); });
    kontrola("TUrFormsServices.FindDialog", [&] {
        // The lists' find opens the find dialog over the list's columns.
        auto &seznam = dynamic_cast<TfFormUrSeznBase &>(*okno.OpenSezn(4)->Form());
        bool hledani = false;
        dialogs->push(ScriptedAnswer::Do([&hledani](QDialog &d) {
            // The cast to a pointer gives null for another kind of dialog, so the wrong window
            // shows up as a failed expectation below.
            hledani = dynamic_cast<TfInputValueFind *>(&d) != nullptr;
            d.reject();
        }));
        TValueFind find;
        // The dialog is rejected, so the service returns false; the flag set inside the answer is
        // what proves that the find dialog was opened.
        EXPECT_FALSE(forms.FindDialog(seznam, {}, find));
        EXPECT_TRUE(hledani) << otazky();
    });
    kontrola("TUrFormsServices.LoginUr", [&] {
        QString titulek;
        dialogs->push(ScriptedAnswer::Do([&titulek](QDialog &d) {
            auto &login = dynamic_cast<TfLoginUr &>(d);
            titulek = login.windowTitle();
            // The login is confirmed with the values the dialog already holds. The title and the
            // log entry then show that this was a change of user that went through.
            login.OKClick();
        }));
        EXPECT_TRUE(forms.LoginUr(0));
        EXPECT_EQ(titulek, cz("Přihlášení jiného uživatele"));
        EXPECT_TRUE(logText().contains(cz("se úspěšně přihlásil"))) << logText().toStdString();
    });
    kontrola("TUrFormsServices.CloseMainWindow", [&] {
        // The exit question; Storno keeps the program running.
        dialogs->push(ScriptedAnswer::Esc());
        // Many checks that run after this one need the main window, so the close must be stopped
        // by the answer to the question and leave the window visible.
        forms.CloseMainWindow();
        QApplication::processEvents();
        EXPECT_TRUE(okno.isVisible());
        EXPECT_TRUE(dialogs->requests().last().text.contains(cz("Ukončit program"))) << otazky();
    });

    // Every wired member has its check, and every check a wired member.
    QStringList set, empty;
    collectAll(set, empty);
    QStringList bezKontroly;
    // Catches a member that was wired later without a check being written for it. The names are
    // gathered first, so one failure lists them together.
    for (const QString &name : set)
        if (!kontroly.count(name)) bezKontroly << name;
    EXPECT_TRUE(bezKontroly.isEmpty()) << "wired without a check: " << bezKontroly.join(QStringLiteral(", ")).toStdString();
    for (const auto &[name, check] : kontroly) {
        // The trace adds the member's name to the failures below, which would otherwise point only
        // into a lambda. An ASSERT inside a check leaves just that lambda, so the loop goes on to
        // the next member.
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(set.contains(name)) << "checked but not wired";
        try {
            // An exception fails the one check that threw it and lets the others run.
            check();
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
        // Whatever the check left in the event queue is carried out now, so that a late dialog is
        // answered here and not in the middle of the next check.
        QApplication::processEvents();
        EXPECT_TRUE(dialogs->allAnswered()) << otazky();
        while (!dialogs->allAnswered()) {
            // Drop the unused answers so that the next check starts clean.
            try {
                QDialog dummy;
                // Each round offers an empty dialog to the script, so that a leftover answer is
                // used up. An answer written for a particular window may throw on this plain one,
                // for example from a cast to a reference, and that exception is dropped.
                dialogs->exec(dummy, {});
            } catch (...) {
            }
        }
    }
}

// Calls the notification services without a started program, which makes the state before any
// window exists visible. The plant class comes from the shared test classes and serves only as the
// owner of the notification.
TEST(Wiring, ListsReachTheNotificationWindowAndTheMainWindow)
{
    const WiredServices wired;
    const TUrFormsServices &s = UrFormsServices();
    TUpznNas nas;
    nas.Text = QStringLiteral("Revize elektroměru");
    TVelikostOkna velikost;
    EXPECT_FALSE(s.UpznShow(nas, velikost, urtest::TVyrobnaClass::Instance(), 3, TPripojeni())) << "no window";
    EXPECT_FALSE(s.UpznShowing());

    TfUrUpznForm okno;
    // The services reach the window through this program-wide pointer. It refers to a local
    // variable, so it has to be cleared again before the test returns.
    SetUrUpznForm(&okno);
    EXPECT_TRUE(s.UpznShow(nas, velikost, urtest::TVyrobnaClass::Instance(), 3, TPripojeni()));
    EXPECT_TRUE(okno.isVisible());
    EXPECT_EQ(okno.UpznFormParam().Text, QStringLiteral("Revize elektroměru"));
    EXPECT_TRUE(s.UpznShowing());
    s.UpznClose();
    EXPECT_FALSE(okno.isVisible());
    // Separates the two ways of closing: UpznClose by the program leaves this false, while
    // ZavritUzivatelem, the user's own closing, sets it to true.
    EXPECT_FALSE(s.UpznDocasneUzavren());
    s.UpznShow(nas, velikost, urtest::TVyrobnaClass::Instance(), 3, TPripojeni());
    okno.ZavritUzivatelem();
    EXPECT_TRUE(s.UpznDocasneUzavren());
    SetUrUpznForm(nullptr);

    // Without a main window: no previous register, nothing restoring.
    EXPECT_EQ(s.PredchoziEvidence().IdEvidence, -1);
    // The value -1 stands for no register, so callers get a result they can test and not an
    // exception.
    EXPECT_EQ(s.AktivniEvidence().IdEvidence, -1);
    EXPECT_FALSE(s.RestoringForm());
    EXPECT_EQ(s.AktivniSeznam(), nullptr);
}

TEST(Wiring, ErrorsThatEndTheProgramEndIt)
{
    const WiredServices wired;
    const auto obnovit = qScopeGuard([] {
        // Both flags are shared by the whole process, and later tests would otherwise run in a
        // program that believes it is ending. The guard is declared after the wired services and
        // so runs before they are released.
        ResetApplicationTerminated();
        TfExceptDlgMX::SetApplicationTerminating(false);
        // The end asked the application to quit, which Qt keeps until the
        // application's own loop has run: every later modal loop of this
        // process would return at once. A loop that ends at once clears it.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    });
    ShellServices().terminateApplication();
    EXPECT_TRUE(ApplicationTerminated());
}

TEST(Wiring, TheMakersAddressesAreTheProductsSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + QLatin1Char('/');
    // The order matters: the program folder is created first, the settings are then written into
    // it, and the services are wired last. The guard is declared after the temporary folder, so
    // the program lets go of the folder before it is deleted.
    ProgramFolder::create(root, TestResourcesDir());
    const auto reset = qScopeGuard([] { ProgramFolder::reset(); });
    WritePvrSettings({{"WebServer", QStringLiteral("aktualizace.example.cz")},
                      {"EmailChyby", QStringLiteral("chyby@example.cz")},
                      {"EmailInfo", QStringLiteral("info@example.cz")}});
    const WiredServices wired;
    const TUrVyrobce vyrobce = UrVyrobce();
    EXPECT_EQ(vyrobce.WebServer.toStdString(), "https://aktualizace.example.cz");
    EXPECT_EQ(vyrobce.EmailChyby.toStdString(), "chyby@example.cz");
    EXPECT_EQ(vyrobce.EmailInfo.toStdString(), "info@example.cz");
    // This address was not among the settings written above, so it must keep the value a new
    // TUrVyrobce has.
    EXPECT_EQ(vyrobce.PodporaServer, TUrVyrobce().PodporaServer);
}

// The wired desktop: with xdg-utils that name no mail program (stand-ins on
// the PATH), a message is refused and no program is started.
TEST(Wiring, TheDesktopsLaunchersRefuseAMessageWithoutAMailProgram)
{
    const WiredServices wired;
    QTemporaryDir xdg;
    const QByteArray path = qgetenv("PATH");
    const auto obnovit = qScopeGuard([&path] { qputenv("PATH", path); });
    const QString spusteno = xdg.filePath(QStringLiteral("spusteno"));
    for (const char *nastroj : {"xdg-mime", "xdg-email", "xdg-open"}) {
        QFile skript(xdg.filePath(QString::fromLatin1(nastroj)));
        ASSERT_TRUE(skript.open(QIODevice::WriteOnly));
        // The script for xdg-mime ends successfully but prints nothing, so no mail program is
        // named. The other two append their own path to the file spusteno, which leaves a trace if
        // either is started.
        skript.write(qstrcmp(nastroj, "xdg-mime") == 0 ? QByteArray("#!/bin/sh\nexit 0\n")
                                                       : "#!/bin/sh\necho \"$0\" >> '" + spusteno.toLocal8Bit() + "'\n");
        skript.close();
        // A script without the execute permission could not be run from the path, and the test
        // would then look at the system's own tools or at none.
        skript.setPermissions(skript.permissions() | QFileDevice::ExeOwner);
    }
    // The folder goes in front of the old path: its scripts are found before the installed ones,
    // while the tools they need can still be reached.
    qputenv("PATH", xdg.path().toLocal8Bit() + ':' + path);
    const TControlsServices &controls = ControlsServices();
    EXPECT_FALSE(controls.openUrl(MailtoUrl(QStringLiteral("podpora@example.cz"), cz("Dotaz"), cz("Text"))));
    EXPECT_FALSE(controls.runMailClient({QStringLiteral("--subject"), cz("Dotaz"), QStringLiteral("a@b.cz")}));
    // A false result alone would not show whether something had been started first. The file does
    // not exist only if neither xdg-email nor xdg-open has run.
    EXPECT_FALSE(QFile::exists(spusteno));
}

TEST(Wiring, PrintDialogsOfferTheSystemsPrinters)
{
    const WiredServices wired;
    const TTiskarny tiskarny = PrintUrServices().Tiskarny();
    // No program fixture is used here, so the service gives the printers of the system itself. The
    // names and the current index must both agree with what the report and system lists say.
    EXPECT_EQ(tiskarny.Nazvy, ReportPrinterNames());
    EXPECT_EQ(tiskarny.Aktualni, SystemoveTiskarny().Aktualni);
}

TEST(Wiring, TheAdministratorsClassListAndTheProductsDocumentClasses)
{
    const WiredServices wired;
    // The product data module's attachment and storage classes.
    const TZaznamClass *dokumenty = PvrDomainServices().PripojenyDokClass();
    // The pointer is compared before it is used, and the ASSERT ends the test on a null or foreign
    // class. The table name then ties the class to the stored data.
    ASSERT_EQ(dokumenty, &TPripojenyDokPvrClass::Instance());
    EXPECT_EQ(dokumenty->GetTableName(), QStringLiteral("PripojeneDok"));
    const TZaznamClass *uloziste = PvrDomainServices().CisUlozisteClass();
    ASSERT_EQ(uloziste, &TCisUlozistePvrClass::Instance());
    EXPECT_EQ(uloziste->GetTypAg(), 5);

    // "ListClassDataSet" opens the record-class list.
    ScopedScriptedDialogs dialogs;
    // Declared outside the answer, because the dialog exists only during the call and its caption
    // is compared after it.
    QString caption;
    dialogs->push(ScriptedAnswer::Do([&caption](QDialog &d) {
        caption = dynamic_cast<TfListClassDataset &>(d).windowTitle();
        d.close();
    }));
    ShellServices().OpenListClassDataSet();
    EXPECT_EQ(caption, QStringLiteral("UrClassDataSets"));
}
