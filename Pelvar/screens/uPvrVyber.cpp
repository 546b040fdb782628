/*
 * Runs a register's list in pick mode and returns the choice. The list works with record ids, so
 * for a plant the code is turned into an id before the list opens and back into a code afterwards.
 */
#include "uPvrVyber.h"

#include "AdoUtilsMX.h"
#include "EvidencePvr.h"
#include "Format.h"
#include "FormUrSeznClass.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uFormUrSezn.h"
#include "uTabUr.h"

// The list's own headers clash with the product's constants: the plants are
// reached by SQL here.
namespace {
bool vyber(int idEvidence, int &id)
{
    const TfFormUrSeznBaseClass *cls = EvidenceSeznClass(idEvidence);
    if (!cls) return false;
    return TfFormUrSezn::VyberRecord(*cls, id, rmNull, false, QString());
}

TAdoConnectionMX *db()
{
    return TabUr()->GetPripojeni().dbServer;
}
} // namespace

bool VyberVyrobnu(QString &kod)
{
    // An unknown code gives -1, which the test below never accepts as a pick.
    int id = VarToIntDef(SelectFirstValue(Format(QStringLiteral("select id from Vyrobny where Kod=%s"), {QuotedStr(kod)}), db()), -1);
    if (!vyber(evVyrobny, id) || id < 1) return false;
    const Variant picked = SelectFirstValue(Format(QStringLiteral("select Kod from Vyrobny where id=%d"), {id}), db());
    if (picked.isClear()) return false;
    kod = VarToStr(picked);
    return true;
}

bool VyberDistributora(int &id)
{
    // The incoming id is not used, and after a false result the caller's old value is gone.
    id = -1;
    return vyber(evDistributori, id) && id > 0;
}
