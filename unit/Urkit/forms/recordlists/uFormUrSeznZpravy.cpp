// The record list's e-mail and SMS about its records: the list picks the
// records, the composition (a library above the forms) writes the message.
#include "uFormUrSezn.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "Field.h"
#include "SysUtilsMX.h"
#include "UrFormsServices.h"

namespace {
// The current row's record, loaded.
std::unique_ptr<TZaznamBase> loadCurrent(TfFormUrSezn &list)
{
    const TZaznamClass *cls = list.GetZaznamClass();
    MX_ASSERT(cls);
    const int id = list.AdoMd()->FieldByName(QStringLiteral("id"))->AsInteger();
    // An id of zero or less is stopped here, before any record is created or loaded.
    MX_ASSERT_MSG(id > 0, QStringLiteral("Záznam seznamu nemá id: ") + list.objectName());
    std::unique_ptr<TZaznamBase> record = cls->Create(list.Pripojeni());
    record->Load(id);
    return record;
}

// Both message methods call this first, so loadCurrent() can count on an open table with a current
// row.
void checkNotEmpty(const TAdoMD &table)
{
    if (!table.Active() || table.IsEmpty()) throw EErrorMX(QStringLiteral("Seznam je prázdný"), MB_ICONWARNING);
}
} // namespace

void TfFormUrSezn::VytvoritEmail()
{
    checkNotEmpty(*FAdoMD);
    bool marked = false;
    // The question comes up only when something is marked. Answer 1 is the second choice, the
    // marked records; any other answer leaves the current one.
    if (SelCount() > 0)
        marked = UserDialog(QStringLiteral("Odeslat email"), windowTitle(),
                            {QStringLiteral("Aktuální záznam"), QStringLiteral("Označené záznamy")}, true,
                            MB_ICONINFORMATION) == 1;
    const auto &compose = UrFormsServices().VytvoritEmail;
    if (!compose) return;
    if (marked) {
        // Marked records go as ids only, with a null record, so the composition has to cope with
        // both forms.
        compose(GetSelRecList(), nullptr, TypEmailSablonySezn());
        return;
    }
    const std::unique_ptr<TZaznamBase> record = loadCurrent(*this);
    // The record stays owned here and is freed when this method ends, so the pointer is good only
    // during the call.
    compose({record->Id()}, record.get(), TypEmailSablonySezn());
}

void TfFormUrSezn::VytvoritSms()
{
    checkNotEmpty(*FAdoMD);
    const std::unique_ptr<TZaznamBase> record = loadCurrent(*this);
    // The record is loaded before the hook is looked up, so a loading error shows even where no
    // composition is set.
    if (const auto &compose = UrFormsServices().VytvoritSms) compose(*record, GetTypSms());
}

int TfFormUrSezn::GetTypSms() const
{
    const auto &hook = UrFormsServices().TypSmsSablony;
    return hook ? hook() : 0;
}
