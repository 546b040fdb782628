/*
 * Fills five service tables with functions that answer from the running program, so the libraries
 * can ask for its data, windows and dialogs without linking to them. ProvideProgramServices mostly
 * stores functions without running them; each looks up the data module, service wrapper, settings
 * or active window again whenever it is called. A missing data module or wrapper is an expected
 * state and gives false, an empty name or the system's printer.
 */
#include "WiringProgram.h"

#include "ApplicationMX.h"
#include "CipherPassphrases.h"
#include "ControlsServices.h"
#include "CoreServices.h"
#include "Exception.h"
#include "ShellServices.h"
#include "UrFormsServices.h"
#include "uCis.h"
#include "uExceptDlgUr.h"
#include "uFormUrEdit.h"
#include "uInputChybaPvr.h"
#include "uLoginUr.h"
#include "uPvrBackup.h"
#include "uPvrModul.h"
#include "uTabSpolUr.h"
#include "uTabUr.h"
#include "uTiskDotaz.h"
#include "uUrServiceWrapper.h"
#include "uUrServices.h"

#include <QApplication>
#include <QWidget>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// The class name of a window as the program declares it.
QString nazevTridy(const QObject &o)
{
    int status = 0;
    // typeid gives the dynamic type because QObject is polymorphic, so a TfCis window yields
    // "TfCis" even through a QObject reference. __cxa_demangle returns a malloc'ed buffer, hence
    // free as the deleter; on a non-zero status the raw mangled name is returned instead.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(o).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? QString::fromLatin1(name.get()) : QString::fromLatin1(typeid(o).name());
}

// The manager password of the product data module; a refusal other than
// the silent one is shown.
bool mngrPristup()
{
    TTabUr *modul = TabUr();
    if (!modul) return false;
    try {
        modul->MngrPristup(false);
        return true;
    } catch (const EAbort &) {
        // This handler must stay ahead of the catch-all, or a silent refusal would be shown too.
        return false;
    } catch (...) {
        HandleBoundaryException(std::current_exception());
        return false;
    }
}

// An open edit or code-list window, brought to the front.
bool aktivovatOtevrenyEditor()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !(dynamic_cast<TfFormUrEdit *>(w) || dynamic_cast<TfCis *>(w))) continue;
        // Qt counts a minimized window as visible, so it passes the test above and must be
        // restored before raising. Other windows skip showNormal, which would undo maximizing.
        if (w->isMinimized()) w->showNormal();
        w->raise();
        w->activateWindow();
        return true;
    }
    return false;
}

// The user's printer: the one chosen last in the print dialog, else the system's default.
int aktualniTiskarna()
{
    const TTabSpolUr *spol = TabSpolUr();
    // -1 stands for no choice; index 0 is a valid printer, hence the >= 0 test below.
    const int zvolena = spol ? NasTiskDotazTiskarna(spol->IniAppLoc()) : -1;
    return zvolena >= 0 ? zvolena : DejTiskarny().Aktualni;
}

QString sifra(TCipherPassphrase kind)
{
    const TPvrNastaveni n = PvrNastaveni();
    switch (kind) {
    case TCipherPassphrase::Profile: return n.SifraUloziste;
    case TCipherPassphrase::UpdateRequest: return n.SifraAktualizace;
    case TCipherPassphrase::ProxyPassword: return n.SifraProxy;
    case TCipherPassphrase::FtpPassword: return n.SifraFtp;
    }
    // Reached only by a value outside the four cases; a new kind needs its own case above.
    return QString();
}

} // namespace

void ProvideProgramServices(TCoreServices &core, TControlsServices &controls, TUrServices &records,
                            TShellServices &shell, TUrFormsServices &forms)
{
    core.printerNames = [] { return DejTiskarny().Nazvy; };
    core.currentPrinterIndex = aktualniTiskarna;
    core.cipherPassphrase = sifra;

    controls.mngrPristup = mngrPristup;
    controls.userName = [] {
        const TUrServiceWrapper *w = UrServiceWrapper();
        if (!w) return QString();
        return w->JmenoUziv().isEmpty() ? w->KodUziv() : w->JmenoUziv();
    };

    records.activateOpenEditForm = aktivovatOtevrenyEditor;
    // Three entries in fixed order: window name, focused control name, window class. A missing one
    // stays as an empty string so the others keep their positions.
    records.activeControlNames = [] {
        const QWidget *form = QApplication::activeWindow();
        const QWidget *control = QApplication::focusWidget();
        return QStringList{form ? form->objectName() : QString(), control ? control->objectName() : QString(),
                           form ? nazevTridy(*form) : QString()};
    };

    // Called here, during wiring, unlike the functions stored around it.
    shell.backupForm = PvrBackupClass();
    shell.ChybovyFormular = [](const TExceptDlgUrReport &r) {
        return TfInputChyba::InputChyba(InputChybaPvrClass(), r.JmenoUziv, r.StackList, tprChyba, r.TypDB, true,
                                        r.Dodavatel, r.NazevApl);
    };
    shell.NazevApl = PvrNazevProgramu;
    shell.Dodavatel = PvrDodavatel;

    forms.LoginUr = [](int pravo) { return TfLoginUr::LoginUr({}, pravo); };
}
