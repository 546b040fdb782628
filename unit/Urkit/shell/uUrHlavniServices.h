#pragma once
// What the main window asks of the program around it. The product fills the
// list-class provider (which list form belongs to which register) and, when
// it uses sub-registers, their settings; the start-up fills the rest from
// the modules that implement them. An empty hook answers as noted.

#include "HostedSezn.h"
#include "uUrSpol.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

// Where the sub-registers of the main window are kept (a program that uses them sets it).
struct TPodEvidenceNastaveni {
    // The stored XML of the sub-registers, and storing a new one.
    std::function<QString()> LoadXml;
    std::function<void(const QString &xml)> SaveXml;
    // The application's default sub-registers.
    TPodEvidenceArray Defaults;
    // Whether a saved filter of the register with that code is a system filter.
    std::function<bool(int idEvidence, const QString &kodFiltru)> IsSystemFilter;
    // The settings dialog over the sub-registers of the list registers; true after OK.
    std::function<bool(TPodEvidenceArray &items)> EditDialog;
};

struct TUrHlavniServices {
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
};

TUrHlavniServices &GetUrHlavniServices();
// The names of the hooks a running program must fill, when empty.
QStringList MissingUrHlavniServices(const TUrHlavniServices &services);

// Installs services for a scope (tests) and restores the previous ones.
class TUrHlavniServicesScope {
public:
    explicit TUrHlavniServicesScope(TUrHlavniServices services);
    ~TUrHlavniServicesScope();
    TUrHlavniServicesScope(const TUrHlavniServicesScope &) = delete;
    TUrHlavniServicesScope &operator=(const TUrHlavniServicesScope &) = delete;

private:
    TUrHlavniServices m_previous;
};
