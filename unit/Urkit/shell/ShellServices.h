#pragma once
// What the application shell asks of the product above it: its data module
// and main window, its backup form class, the maker's addresses, and what the
// main window needs (the list class of each register, the sub-registers, the
// administrator's tools). The start-up's wiring (Pelvar/wiring) installs it; an
// empty member answers as a program without the product's part would. See
// LibraryServices.h.

#include "LibraryServices.h"
#include "uUrSpol.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QWidget;
class THostedSeznClass;
class TUrModulDb;
class TfUrBackup;
struct TExceptDlgUrReport;
struct TUpznIkona;
struct TUrVyrobce;

// Where the sub-registers of the main window are kept (a program that uses them sets it).
struct TPodEvidenceNastaveni {
    // The stored XML of the sub-registers, and storing a new one.
    std::function<QString()> LoadXml;
    std::function<void(const QString &xml)> SaveXml;
    // The application's default sub-registers.
    TPodEvidenceArray Defaults;
    // Whether a saved filter of the register with that code is a system filter.
    std::function<bool(int idEvidence, const QString &kodFiltru)> IsSystemFilter;
};

struct TShellServices {
    // The adapter over the product's data module and main window; null while
    // no product database is open (uUrModulDb.h).
    std::function<TUrModulDb *()> modulDb;
    // Makes the backup form of the product's class; empty: the framework's form.
    std::function<TfUrBackup *(QWidget *parent)> backupForm;
    // The maker's addresses; empty: the built-in ones (uUrVyrobce.h).
    std::function<TUrVyrobce()> vyrobce;
    // The icon code list notifications pick their icon from; empty: no icons (uUrUpznForm.h).
    std::function<std::vector<TUpznIkona>()> upznIkony;
    // --- The exception dialog's "Poslat..." (uExceptDlgUr.h) ---
    // The program's error-report form with the report; true when it was
    // sent. Empty: there is no form to send through (a programming error).
    std::function<bool(const TExceptDlgUrReport &report)> ChybovyFormular;
    // The application's name and its supplier, which the report names.
    std::function<QString()> NazevApl;
    std::function<QString()> Dodavatel;
    // --- The main window ---
    // The list class of a register; null when none. Empty: none.
    std::function<const THostedSeznClass *(int idEvidence)> SeznClass;
    // Whether the product database is connected. Empty: not connected.
    std::function<bool()> ProduktPripojen;
    // Sub-registers; empty LoadXml: the program does not use them.
    TPodEvidenceNastaveni PodEvidence;
    // The administrator menu's tools: the list of registered record classes
    // and the product module's active records (name, id). Empty: the item is
    // disabled.
    std::function<void()> OpenListClassDataSet;
    std::function<std::vector<std::pair<QString, int>>()> AktivniZaznamy;

    // Every member with its name and whether it is set.
    template <class F>
    void forEachMember(F &&f) const
    {
        f("modulDb", bool(modulDb));
        f("backupForm", bool(backupForm));
        f("vyrobce", bool(vyrobce));
        f("upznIkony", bool(upznIkony));
        f("ChybovyFormular", bool(ChybovyFormular));
        f("NazevApl", bool(NazevApl));
        f("Dodavatel", bool(Dodavatel));
        f("SeznClass", bool(SeznClass));
        f("ProduktPripojen", bool(ProduktPripojen));
        f("PodEvidence.LoadXml", bool(PodEvidence.LoadXml));
        f("PodEvidence.SaveXml", bool(PodEvidence.SaveXml));
        f("PodEvidence.IsSystemFilter", bool(PodEvidence.IsSystemFilter));
        f("OpenListClassDataSet", bool(OpenListClassDataSet));
        f("AktivniZaznamy", bool(AktivniZaznamy));
    }
};
static_assert(sizeof(TShellServices) == 11 * sizeof(std::function<void()>) + sizeof(TPodEvidenceNastaveni), "list a new member in forEachMember");

inline const TShellServices &ShellServices()
{
    return Services<TShellServices>();
}
