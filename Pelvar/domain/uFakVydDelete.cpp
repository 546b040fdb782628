// Deleting issued invoices: the production months an invoice billed lose
// its number in the same transaction, so they can be billed again, and the
// open production lists learn of it.

#include "uPvrClass.h"

#include "DataSet.h"
#include "Field.h"
#include "StrUtilsMX.h"
#include "uFormUrSeznList.h"
#include "uTypTabAgIdRecList.h"
#include "uZaznamDelete.h"
#include "uZaznamTransakce.h"

TTypStornoDokl TFakVydClass::Delete(TZaznamList *aZaznamList, const IntegerArray &aPoleId, const TPripojeni &pripojeni,
                                    bool dontSendRefresh, TTypStornoDokl typStornoDokl,
                                    TTypSmazaniDoklSet typSmazaniDoklSet, bool dontRefreshSezn, int aIdMaster,
                                    const QString &) const
{
    TTypTabAgIdRecList davka;
    TAdoConnectionMX *db = pripojeni.dbServer;
    // A transaction of its own, or a level inside the caller's: a failure
    // takes back the released months together with the invoices.
    TUrTransLevel transakce;
    transakce.Begin(db, QStringLiteral("TFakVyd.Delete"));

    StringArray cisla;
    if (!aPoleId.isEmpty()) {
        const auto q = UrOpenQuery(db, QStringLiteral("SELECT Cislo FROM Fak WHERE ") +
                                           IntArrayToSqlIn(aPoleId, QStringLiteral("Id IN"), QStringLiteral("OR"), -1,
                                                           UrInGroup));
        for (q->First(); !q->Eof(); q->Next()) cisla << q->FieldByName(QStringLiteral("Cislo"))->AsString();
    }
    if (!cisla.isEmpty()) {
        const auto q = UrOpenQuery(db, QStringLiteral("select * from Vyroba WHERE ") +
                                           StrArrayToSqlIn(cisla, QStringLiteral("cFak IN"), QStringLiteral("OR"),
                                                           QString(), UrInGroup));
        const TVyrobaClass &vyrobaClass = TVyrobaClass::Instance();
        for (q->First(); !q->Eof(); q->Next()) {
            const int id = q->FieldByName(QStringLiteral("Id"))->AsInteger();
            auto vyroba = CreatePvrZaznam<TVyroba>(vyrobaClass, pripojeni);
            vyroba->Load(id);
            vyroba->SetStringValue(TVyroba::icFak, QString());
            vyroba->Post();
            davka.Add(MakeTypTabAgIdRec(vyrobaClass.GetTypTabAg(), id));
        }
    }

    const TTypStornoDokl vysledek =
        TVyrobaBaseClass::Delete(aZaznamList, aPoleId, pripojeni, dontSendRefresh, typStornoDokl, typSmazaniDoklSet,
                                 dontRefreshSezn, aIdMaster, QString());
    transakce.Commit();
    davka.RemoveRedundant();
    if (FormUrSeznList()) FormUrSeznList()->UpdateRecords(davka);
    return vysledek;
}
