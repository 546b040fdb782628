#include "uTiskPvr.h"

#include "SysUtilsMX.h"
#include "uPrintZaznamuFakVyd.h"
#include "uPrintZaznamuMesicniVykaz.h"
#include "uTiskDotazUr.h"

#include <functional>
#include <map>

namespace {

template <class T>
std::unique_ptr<TPrintZaznamuPvr> vytvor(int id)
{
    return std::make_unique<T>(id);
}

QString vystup(TPrintUr &print, TTypTisk typTisk, int kopie)
{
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

std::unique_ptr<TPrintZaznamuPvr> CreatePrintZaznamuPvr(const QString &className, int id)
{
    using Factory = std::unique_ptr<TPrintZaznamuPvr> (*)(int);
    static const std::map<QString, Factory> tridy = {
        {QStringLiteral("TPrintZaznamuFakVyd"), &vytvor<TPrintZaznamuFakVyd>},
        {QStringLiteral("TPrintZaznamuMesicniVykazVyroba_Vyroba"), &vytvor<TPrintZaznamuMesicniVykazVyroba_Vyroba>},
        {QStringLiteral("TPrintZaznamuMesicniVykazVyroba_Fak"), &vytvor<TPrintZaznamuMesicniVykazVyroba_Fak>},
        {QStringLiteral("TPrintZaznamuMesicniVykazSpotreba_Vyroba"),
         &vytvor<TPrintZaznamuMesicniVykazSpotreba_Vyroba>},
        {QStringLiteral("TPrintZaznamuMesicniVykazSpotreba_Fak"), &vytvor<TPrintZaznamuMesicniVykazSpotreba_Fak>},
        {QStringLiteral("TPrintZaznamuOTE_Vyroba"), &vytvor<TPrintZaznamuOTE_Vyroba>},
        {QStringLiteral("TPrintZaznamuOTE_Fak"), &vytvor<TPrintZaznamuOTE_Fak>},
    };
    const auto it = tridy.find(className);
    return it == tridy.end() ? nullptr : it->second(id);
}

QString TiskFakVyd(int idFak, TTypTisk typTisk, int kopie)
{
    TPrintZaznamuFakVyd print(idFak);
    return vystup(print, typTisk, kopie);
}

std::unique_ptr<TPrintZaznamuPvr> CreatePrintMesicniVykaz(const TVyrobaBaseClass &cls, int id, TTypMesicniVykaz typ)
{
    const QString trida = cls.GetPrintZaznamuMesicniVykazBaseClass(typ, cls.MaVykazOTE(id));
    auto print = CreatePrintZaznamuPvr(trida, id);
    if (!print) RaiseUnexpected(trida);
    return print;
}

QString TiskMesicniVykaz(const TVyrobaBaseClass &cls, int id, TTypMesicniVykaz typ, TTypTisk typTisk, int kopie)
{
    return vystup(*CreatePrintMesicniVykaz(cls, id, typ), typTisk, kopie);
}
