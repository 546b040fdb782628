/*
 * Creates the print object for a record id and sends it to the chosen output. The Tisk functions
 * build a print and hand it to vystup, which settles copies, mode and printer before ShowReport.
 * For monthly statements the record class first picks the kind, and the switch turns that kind
 * into a concrete class.
 */
#include "uTiskPvr.h"

#include "SysUtilsMX.h"
#include "uPrintZaznamuFakVyd.h"
#include "uPrintZaznamuMesicniVykaz.h"
#include "uTiskDotazUr.h"

namespace {

QString vystup(TPrintUr &print, TTypTisk typTisk, int kopie)
{
    // Zero or negative copies become one.
    print.PocetKopii = std::max(kopie, 1);
    if (typTisk == ttTiskShowDialog) {
        // The user chooses the output, the copies and the printer; cancelling prints nothing.
        TTypTisk zvoleny = ttNahled;
        int pocet = print.PocetKopii;
        int tiskarna = -1;
        QString kod;
        const TNasTiskDotazSet nastaveni = TNasTiskDotazSet(ntdPovolitNahled) | TiskDotazEmail();
        if (!TfTiskDotazUr::Open(zvoleny, pocet, &print, kod, nullptr, nastaveni, tiskarna)) Abort();
        print.PocetKopii = pocet;
        print.PrinterIndex = tiskarna;
        typTisk = zvoleny;
    }
    return print.ShowReport(typTisk, true);
}

} // namespace

std::unique_ptr<TPrintZaznamuPvr> CreatePrintMesicniVykaz(TPrintMesicniVykaz kind, int id)
{
    switch (kind) {
    case pmvVyroba_Vyroba: return std::make_unique<TPrintZaznamuMesicniVykazVyroba_Vyroba>(id);
    case pmvVyroba_Fak: return std::make_unique<TPrintZaznamuMesicniVykazVyroba_Fak>(id);
    case pmvSpotreba_Vyroba: return std::make_unique<TPrintZaznamuMesicniVykazSpotreba_Vyroba>(id);
    case pmvSpotreba_Fak: return std::make_unique<TPrintZaznamuMesicniVykazSpotreba_Fak>(id);
    case pmvOTE_Vyroba: return std::make_unique<TPrintZaznamuOTE_Vyroba>(id);
    case pmvOTE_Fak: return std::make_unique<TPrintZaznamuOTE_Fak>(id);
    }
    // Reached by a value outside the cases. With no default label, the compiler can warn when a
    // new kind is left out of the switch.
    RaiseUnexpected(QString::number(int(kind)));
}

QString TiskFakVyd(int idFak, TTypTisk typTisk, int kopie)
{
    TPrintZaznamuFakVyd print(idFak);
    return vystup(print, typTisk, kopie);
}

std::unique_ptr<TPrintZaznamuPvr> CreatePrintMesicniVykaz(const TVyrobaBaseClass &cls, int id, TTypMesicniVykaz typ)
{
    return CreatePrintMesicniVykaz(cls.GetPrintZaznamuMesicniVykazBaseClass(typ, cls.MaVykazOTE(id)), id);
}

QString TiskMesicniVykaz(const TVyrobaBaseClass &cls, int id, TTypMesicniVykaz typ, TTypTisk typTisk, int kopie)
{
    // The temporary print object lives until the whole expression ends, so the reference stays
    // valid throughout vystup.
    return vystup(*CreatePrintMesicniVykaz(cls, id, typ), typTisk, kopie);
}
