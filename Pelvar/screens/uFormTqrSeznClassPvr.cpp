/*
 * Keeps one registry that maps a register's id to its list class and to the description under
 * which the main window hosts it. RegistrujSeznamyPvr fills it through Register; GetClass and
 * HostedClass only look ids up, so they return null until it has run.
 */
#include "uFormTqrSeznClassPvr.h"

#include "FormUrSeznClass.h"
#include "HostedSezn.h"
#include "uDistributorSezn.h"
#include "uFakVydSezn.h"
#include "uFormUrSezn.h"
#include "uPvrHostedSezn.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uVyrobaSezn.h"
#include "uVyrobnaSezn.h"

#include <map>

namespace {
struct Registrace {
    const TfFormUrSeznBaseClass *cls = nullptr;
    THostedSeznClass hosted;
};

// The map is built on the first call, so its use does not depend on the initialisation order of
// globals.
std::map<int, Registrace> &registry()
{
    static std::map<int, Registrace> r;
    return r;
}
} // namespace

const TfFormUrSeznBaseClass *TFormTqrSeznClassPvr::GetClass(int idEvidence)
{
    const auto it = registry().find(idEvidence);
    return it == registry().end() ? nullptr : it->second.cls;
}

QString TFormTqrSeznClassPvr::GetDisplayFormat(int, bool oddelovatTisice)
{
    return oddelovatTisice ? QStringLiteral(",0.00") : QStringLiteral("0.00");
}

QString TFormTqrSeznClassPvr::KodMenyAgendy()
{
    return PvrKodMenyAgendy();
}

void TFormTqrSeznClassPvr::Register(int idEvidence, const TfFormUrSeznBaseClass &cls, const TZaznamClass &zaznamClass,
                                    std::function<bool(bool)> canOpen)
{
    // Registering an id again overwrites its entry. Map nodes do not move, so pointers from
    // HostedClass survive later registrations.
    Registrace &r = registry()[idEvidence];
    // Only the addresses of cls and zaznamClass are kept, so both objects must outlive the
    // registry's use.
    r.cls = &cls;
    // Lookup edits and the pickers ("…" beside a plant or distributor) find
    // a register's list by the register's identity.
    RegisterEvidenceSeznClass(idEvidence, cls);
    r.hosted.Name = cls.ClassName();
    r.hosted.IsRecordList = true;
    r.hosted.ZaznamClass = &zaznamClass;
    r.hosted.CanOpen = std::move(canOpen);
    const TfFormUrSeznBaseClass *c = &cls;
    r.hosted.Create = [c]() -> IHostedSezn * {
        auto *list = dynamic_cast<TfFormUrSezn *>(c->Create(nullptr));
        return list ? HostedSezn(list) : nullptr;
    };
}

const THostedSeznClass *TFormTqrSeznClassPvr::HostedClass(int idEvidence)
{
    const auto it = registry().find(idEvidence);
    return it == registry().end() ? nullptr : &it->second.hosted;
}

void RegistrujSeznamyPvr()
{
    TFormTqrSeznClassPvr::Register(evFakVyd, TfFakVydSeznClass::Instance(), TFakVydClass::Instance());
    // Production alone brings a condition for opening; the other three leave CanOpen empty.
    TFormTqrSeznClassPvr::Register(evVyroba, TfVyrobaSeznClass::Instance(), TVyrobaClass::Instance(), &TfVyrobaSezn::MuzeOtevrit);
    TFormTqrSeznClassPvr::Register(evDistributori, TfDistributorSeznClass::Instance(), TDistributorClass::Instance());
    TFormTqrSeznClassPvr::Register(evVyrobny, TfVyrobnaSeznClass::Instance(), TVyrobnaClass::Instance());
}
