// A record list's e-mail and SMS about its records: the list picks the
// records, the composition (a library above the forms) writes the message.
#include "SeznZpravy.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "Field.h"
#include "SysUtilsMX.h"
#include "UrFormsServices.h"
#include "uFormUrSeznBase.h"
#include "uUrClass.h"

namespace {
// The current row's record, loaded.
std::unique_ptr<TZaznamBase> loadCurrent(TfFormUrSeznBase &list, const TZaznamClass *cls)
{
    // Reads the id of the current row and loads the whole record from the database, because the
    // list's table holds only its own columns. The caller owns the record.
    MX_ASSERT(cls);
    const int id = list.AdoMd()->FieldByName(QStringLiteral("id"))->AsInteger();
    MX_ASSERT_MSG(id > 0, QStringLiteral("Záznam seznamu nemá id: ") + list.objectName());
    std::unique_ptr<TZaznamBase> record = cls->Create(list.Pripojeni());
    record->Load(id);
    return record;
}

void checkNotEmpty(const TAdoMD &table)
{
    if (!table.Active() || table.IsEmpty()) throw EErrorMX(QStringLiteral("Seznam je prázdný"), MB_ICONWARNING);
}
} // namespace

TSeznZpravy::TSeznZpravy(ISeznZpravyHost &host) : FHost(host), FList(host.ZpravyHostList()) {}

// With no marked rows the current record is used without asking. Only answer 1, the second button,
// chooses the marked ones.
void TSeznZpravy::VytvoritEmail()
{
    checkNotEmpty(*FList.AdoMd());
    bool marked = false;
    if (FList.SelCount() > 0)
        marked = UserDialog(QStringLiteral("Odeslat email"), FList.windowTitle(),
                            {QStringLiteral("Aktuální záznam"), QStringLiteral("Označené záznamy")}, true,
                            MB_ICONINFORMATION) == 1;
    const auto &compose = UrFormsServices().VytvoritEmail;
    if (!compose) return;
    if (marked) {
        // Marked records go out as ids alone, with null in place of a loaded record.
        compose(FList.GetSelRecList(), nullptr, FHost.ZpravyHostTypEmailSablony());
        return;
    }
    const std::unique_ptr<TZaznamBase> record = loadCurrent(FList, FHost.ZpravyHostZaznamClass());
    // A single record goes out both as an id and loaded. It is freed when this method returns, so
    // the composition may use the pointer only during the call.
    compose({record->Id()}, record.get(), FHost.ZpravyHostTypEmailSablony());
}

// Marks play no part here: an SMS is written for the current record only.
void TSeznZpravy::VytvoritSms()
{
    checkNotEmpty(*FList.AdoMd());
    const std::unique_ptr<TZaznamBase> record = loadCurrent(FList, FHost.ZpravyHostZaznamClass());
    if (const auto &compose = UrFormsServices().VytvoritSms) compose(*record, FHost.ZpravyHostTypSms());
}

int TSeznZpravy::DefaultTypSms()
{
    const auto &hook = UrFormsServices().TypSmsSablony;
    return hook ? hook() : 0;
}
