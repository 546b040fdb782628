#pragma once
// The product's list-class provider: which list form shows which register
// of the main window, how the lists format money and which currency they
// name.

#include "EvidencePvr.h"

#include <QString>
#include <functional>

class TfFormUrSeznBaseClass;
class TZaznamClass;
struct THostedSeznClass;

class TFormTqrSeznClassPvr {
public:
    // The list form of a register; null for registers that are actions.
    static const TfFormUrSeznBaseClass *GetClass(int idEvidence);
    // Money with two decimals whatever the type: ",0.00" or "0.00".
    static QString GetDisplayFormat(int displayFormatType, bool oddelovatTisice);
    // The program has no users register.
    static int GetIdEvidenceUziv() { return -1; }
    // The producer's currency, "Kč" when none is set.
    static QString KodMenyAgendy();

    // A list form for a register over records of zaznamClass; canOpen
    // (empty: always) tells whether it may open now.
    static void Register(int idEvidence, const TfFormUrSeznBaseClass &cls, const TZaznamClass &zaznamClass,
                         std::function<bool(bool showMessages)> canOpen = {});
    // The register's list as the main window hosts it; null when none.
    static const THostedSeznClass *HostedClass(int idEvidence);
};

// Registers the invoices, production, distributors and plants lists.
void RegistrujSeznamyPvr();
