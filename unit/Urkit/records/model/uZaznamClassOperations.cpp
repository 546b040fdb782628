// The descriptor's operations under the names record classes know and
// override: each forwards to the collaborator that holds it (delete and bulk
// operations, change log, notices and notification settings, relations),
// which works on the class through its public members, so that a class's
// overrides take part. Records made into a list are made here too. This file
// sits above all of them.

#include "uZaznamClass.h"

#include "ScopeGuard.h"
#include "uRelace.h"
#include "uUrClass.h"
#include "uUrUpzn.h"
#include "uZaznamDelete.h"
#include "uZaznamList.h"
#include "uZaznamLog.h"
#include "uZaznamNotices.h"

// --- Records made into a list ---

TZaznamBase *TZaznamClass::Create(TZaznamList *list, const TPripojeni &pripojeni, DataSet *dataSet,
                                  TZaznamBase *owner) const
{
    // The list must exist because it becomes the owner: the unique_ptr is moved into Add, and the
    // caller gets back a plain pointer that it must not delete.
    MX_ASSERT(list != nullptr);
    // The record joins the list before Init runs, so a failed Init has to be undone by taking the
    // record out again, which the guard below does.
    TZaznamBase &record = list->Add(std::unique_ptr<TZaznamBase>(NewObject()));
    // A record that fails to initialise leaves the list again.
    const auto leave = OnScopeFailure([list, &record] { list->Extract(&record); });
    record.Init(list, pripojeni, dataSet, owner);
    return &record;
}

// Supplies DefaultPripojeni() for callers without a connection set of their own, then takes the
// full overload with its clean-up on failure.
TZaznamBase *TZaznamClass::Create(TZaznamList *list, DataSet *dataSet, TZaznamBase *owner) const
{
    return Create(list, DefaultPripojeni(), dataSet, owner);
}

// --- Deleting and bulk operations ---

TTypStornoDokl TZaznamClass::Delete(TZaznamList *aZaznamList, const IntegerArray &aPoleId, const TPripojeni &pripojeni,
                                    bool dontSendRefresh, TTypStornoDokl typStornoDokl,
                                    TTypSmazaniDoklSet typSmazaniDoklSet, bool dontRefreshSezn, int aIdMaster,
                                    const QString &logCislo) const
{
    return ZaznamDelete::DeleteIds(*this, aZaznamList, aPoleId, pripojeni, dontSendRefresh, typStornoDokl,
                                   typSmazaniDoklSet, dontRefreshSezn, aIdMaster, logCislo);
}

// Wraps the id in a one-element list and calls the list overload, so an override of that one
// covers both. Mind the argument order: aIdMaster and logCislo stand before the connection here
// and at the end there. A single id is also the one case where tsdSmazatPosledni can still end as
// a real deletion.
TTypStornoDokl TZaznamClass::Delete(TZaznamList *aZaznamList, int aId, int aIdMaster, const QString &logCislo,
                                    const TPripojeni &pripojeni, bool dontSendRefresh, TTypStornoDokl typStornoDokl,
                                    TTypSmazaniDoklSet typSmazaniDoklSet, bool dontRefreshSezn) const
{
    return Delete(aZaznamList, IntegerArray{aId}, pripojeni, dontSendRefresh, typStornoDokl, typSmazaniDoklSet,
                  dontRefreshSezn, aIdMaster, logCislo);
}

// Turns the requested kind into the one to carry out: tsdStorno and tsdSmazat stay as they are,
// while tsdSmazatPosledni is resolved to one of them from the number of ids, the flags and the
// highest id in the table.
TTypStornoDokl TZaznamClass::GetTypStornoDokl(TTypStornoDokl typStornoDokl, TTypSmazaniDoklSet typSmazaniDokl,
                                              const TPripojeni &pripojeni, const IntegerArray &poleId) const
{
    return ZaznamDelete::GetTypStornoDokl(*this, typStornoDokl, typSmazaniDokl, pripojeni, poleId);
}

// The default check looks only at the class's rights, so the ids and the connection stay unnamed;
// an override can use them. typStornoDokl is both input and output: a refused deletion may come
// back as tsdStorno, and DeleteIds continues with that value.
void TZaznamClass::KontrolaPravaSmazani(const IntegerArray &, const TPripojeni &, TTypStornoDokl &typStornoDokl) const
{
    ZaznamDelete::KontrolaPravaSmazani(*this, typStornoDokl);
}

// The condition is first resolved to ids, which come back through the id overload below, so an
// override of that overload sees both kinds of call.
int TZaznamClass::HromadnyDelete(int idMaster, const QString &whereSQL, const TPripojeni &pripojeni, bool dontLog) const
{
    return ZaznamDelete::HromadnyDelete(*this, idMaster, whereSQL, pripojeni, dontLog);
}

int TZaznamClass::HromadnyDelete(int idMaster, const IntegerArray &poleId, const TPripojeni &pripojeni,
                                 bool dontLog) const
{
    return ZaznamDelete::HromadnyDelete(*this, idMaster, poleId, pripojeni, dontLog);
}

// The condition is narrowed to this class's own type unless ignorujFieldType is set, which matters
// where a table holds rows of several types.
int TZaznamClass::HromadnyUpdate(int idMaster, const QString &setSQL, const QString &whereSQL,
                                 const StringArray &logFields, const TPripojeni &pripojeni,
                                 bool ignorujFieldType) const
{
    return ZaznamDelete::HromadnyUpdate(*this, idMaster, setSQL, whereSQL, logFields, pripojeni, ignorujFieldType);
}

void TZaznamClass::HromadnyInsert(const QString &oldDbName, const IntegerArray &poleId,
                                  const TPripojeni &pripojeniSrc, const TPripojeni &pripojeniDst) const
{
    ZaznamDelete::HromadnyInsert(*this, oldDbName, poleId, pripojeniSrc, pripojeniDst);
}

TRelArray TZaznamClass::GetRelArrayReverse() const
{
    return TRelace::RelArrayReverse(*this);
}

// --- Change log ---

void TZaznamClass::Log(const IntegerArray &poleId, const QString &logChange, const QString &logCislo, int aIdMaster,
                       bool dontSendRefresh, const TPripojeni &pripojeni, TSQLOperation operation) const
{
    ZaznamLog::WriteIds(*this, poleId, logChange, logCislo, aIdMaster, dontSendRefresh, pripojeni, operation);
}

// Goes through the list overload. The two trailing arguments swap places: idMaster comes before
// cislo here, logCislo before aIdMaster there.
void TZaznamClass::Log(int id, const QString &logChange, bool dontSendRefresh, const TPripojeni &pripojeni,
                       TSQLOperation operation, int idMaster, const QString &cislo) const
{
    Log(IntegerArray{id}, logChange, cislo, idMaster, dontSendRefresh, pripojeni, operation);
}

void TZaznamClass::LogVP(int idVP, const QString &logChange, bool dontSendRefresh, const TPripojeni &pripojeni,
                         TSQLOperation operation, const QString &cislo) const
{
    ZaznamLog::WriteVP(*this, idVP, logChange, dontSendRefresh, pripojeni, operation, cislo);
}

void TZaznamClass::LockWriteLog()
{
    ZaznamLog::LockWrite();
}

void TZaznamClass::UnLockWriteLog()
{
    ZaznamLog::UnLockWrite();
}

// The unnamed string is not passed on: the default dump does without it, but an override receives
// it.
void TZaznamClass::DumpLogDetail(MemTable &adoMd, int pocetZaznamu, int idMaster, const QString &,
                                 const TPripojeni &pripojeni, const TZaznamList *zaznamList,
                                 TLogGridColumns *grid) const
{
    ZaznamLog::DumpDetail(*this, adoMd, pocetZaznamu, idMaster, pripojeni, zaznamList, grid);
}

void TZaznamClass::DumpLogAll(MemTable &adoMd, const QString &sqlVazba, const TPripojeni &pripojeni, TApl apl) const
{
    ZaznamLog::DumpAll(*this, adoMd, sqlVazba, pripojeni, apl);
}

// --- Notices, memory-table rows, notification settings ---

void TZaznamClass::SendRefresh(TApl apl, bool inTransaction)
{
    ZaznamNotices::SendRefresh(apl, inTransaction);
}

void TZaznamClass::SendRefresh(bool inTransaction) const
{
    ZaznamNotices::SendRefresh(GetApl(), inTransaction);
}

void TZaznamClass::SendRefreshSezn(const IntegerArray &idRec, bool zaznamSeradit) const
{
    ZaznamNotices::SendRefreshSezn(*this, idRec, zaznamSeradit);
}

// Goes through the list overload, so overriding that one is enough to change both.
void TZaznamClass::SendRefreshSezn(int idRec, bool zaznamSeradit) const
{
    SendRefreshSezn(IntegerArray{idRec}, zaznamSeradit);
}

void TZaznamClass::ReadRecordAfterEvent(MemTable &memTableData, Bookmark memRec) const
{
    ReadRecordAfter(memTableData, memRec, false, false);
}

// The caller owns the returned object. A class with further settings can override this and return
// a derived type through the same pointer.
std::unique_ptr<TUpznNas> TZaznamClass::CreateUpznNas() const
{
    return std::make_unique<TUpznNas>();
}

std::unique_ptr<TUpznNasCentral> TZaznamClass::CreateUpznNasCentral() const
{
    return std::make_unique<TUpznNasCentral>();
}

// Unlike its neighbours this one does not hand over the class, only the object to fill and the XML
// text.
void TZaznamClass::GetUpznNas(TUpznNas &upznNas, const QString &xmlUpznNas) const
{
    ZaznamNotices::GetUpznNas(upznNas, xmlUpznNas);
}

void TZaznamClass::GetUpznNasCentral(TUpznNasCentral &upznNasCentral) const
{
    ZaznamNotices::GetUpznNasCentral(*this, upznNasCentral);
}

void TZaznamClass::SetUpznNasCentral(const TUpznNasCentral &upznNasCentral) const
{
    ZaznamNotices::SetUpznNasCentral(*this, upznNasCentral);
}

void TZaznamClass::GetZobrazitUpozorneni(TZobrazitUpozorneni &zobrazitUpozorneni, const QString &xmlUpznNas) const
{
    ZaznamNotices::GetZobrazitUpozorneni(*this, zobrazitUpozorneni, xmlUpznNas);
}
