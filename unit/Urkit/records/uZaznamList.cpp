/*
 * Keeps records in order as plain pointers; m_ownsObjects decides whether the list frees them or
 * merely notes them as members. Records enter an owning list through Insert, usually from
 * TZaznamClass::Create, which adds the object before initialising it. They leave through take,
 * shared by Remove, Extract and Retire; retired ones wait in m_retired until they are handed back
 * or the list ends. Searches run from the front and answer -1 when nothing matches. Marking works
 * on a snapshot, because the records' handlers may change the list meanwhile.
 */
#include "uZaznamList.h"

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "ScopeGuard.h"
#include "StringFunctions.h"

#include <algorithm>

TZaznamList::TZaznamList(bool aOwnsObjects) : m_ownsObjects(aOwnsObjects) {}

TZaznamList::~TZaznamList()
{
    if (!m_ownsObjects) {
        // The members outlive the list: they must not leave it later.
        for (TZaznamBase *item : m_items) item->m_memberOf = nullptr;
        return;
    }
    // Items leave the list before they are freed.
    for (TZaznamBase *item : m_items) item->FZaznamList = nullptr;
    // A second loop, so that no record still points to the list while its neighbours are being
    // freed. Retired records are freed after this, with m_retired.
    for (TZaznamBase *item : m_items) delete item;
}

void TZaznamList::Join(TZaznamBase &aZaznam)
{
    MX_ASSERT(!m_ownsObjects);
    // Joining the same list again does nothing, while joining a second list is refused by the
    // check below; m_memberOf can name just one.
    if (aZaznam.m_memberOf == this) return;
    MX_ASSERT(aZaznam.m_memberOf == nullptr);
    m_items.push_back(&aZaznam);
    aZaznam.m_memberOf = this;
}

void TZaznamList::Leave(TZaznamBase *aZaznam)
{
    MX_ASSERT(!m_ownsObjects);
    const int i = IndexOf(aZaznam);
    // IndexOf compares addresses, so the pointer is not followed unless it was found among the
    // members.
    if (i < 0) return;
    m_items.erase(m_items.begin() + i);
    aZaznam->m_memberOf = nullptr;
}

void TZaznamBase::LeaveMemberList()
{
    if (m_memberOf) m_memberOf->Leave(this);
}

TZaznamBase &TZaznamList::Add(std::unique_ptr<TZaznamBase> aZaznam)
{
    return Insert(Count(), std::move(aZaznam));
}

TZaznamBase &TZaznamList::Insert(int index, std::unique_ptr<TZaznamBase> aZaznam)
{
    MX_ASSERT(m_ownsObjects);
    MX_ASSERT(aZaznam != nullptr);
    // Room is made while the unique_ptr still owns the record. After release the insertion needs
    // no allocation that could fail and leak it.
    m_items.reserve(m_items.size() + 1);
    TZaznamBase *item = aZaznam.release();
    item->FZaznamList = this;
    return **m_items.insert(m_items.begin() + index, item);
}

// The caller has to pass a valid index. FOwner links are left alone, so each caller deals with the
// items the record owned.
std::unique_ptr<TZaznamBase> TZaznamList::take(int index)
{
    MX_ASSERT(m_ownsObjects);
    std::unique_ptr<TZaznamBase> item(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    item->FZaznamList = nullptr;
    return item;
}

void TZaznamList::Remove(TZaznamBase *aZaznam)
{
    if (!m_ownsObjects) {
        Leave(aZaznam);
        return;
    }
    const int i = IndexOf(aZaznam);
    if (i < 0) return;
    // Grows while it is walked: if A owns B and B owns C, the pass for A adds B and the pass for B
    // adds C. Nothing is freed until the method returns, so the addresses compared with FOwner
    // stay valid.
    std::vector<std::unique_ptr<TZaznamBase>> freed;
    freed.push_back(take(i));
    // The items it owns go with it, and theirs with them.
    for (size_t k = 0; k < freed.size(); ++k)
        for (int j = Count() - 1; j >= 0; --j)
            if (m_items[static_cast<size_t>(j)]->FOwner == freed[k].get()) freed.push_back(take(j));
}

std::unique_ptr<TZaznamBase> TZaznamList::Extract(TZaznamBase *aZaznam)
{
    MX_ASSERT(m_ownsObjects);
    const int i = IndexOf(aZaznam);
    if (i < 0) return nullptr;
    // The record leaves the list's control, so no remaining item may go on pointing to it as its
    // owner.
    for (TZaznamBase *item : m_items)
        if (item->FOwner == aZaznam) item->FOwner = nullptr;
    return take(i);
}

void TZaznamList::Retire(TZaznamBase *aZaznam)
{
    MX_ASSERT(m_ownsObjects);
    const int i = IndexOf(aZaznam);
    // Items it owned stay in the list and keep their FOwner; the retired record lives on, so the
    // link remains valid.
    if (i >= 0) m_retired.push_back(take(i));
}

std::unique_ptr<TZaznamBase> TZaznamList::Unretire(TZaznamBase *aZaznam)
{
    const auto it = std::find_if(m_retired.begin(), m_retired.end(),
                                 [aZaznam](const std::unique_ptr<TZaznamBase> &r) { return r.get() == aZaznam; });
    if (it == m_retired.end()) return nullptr;
    // FZaznamList was cleared on retiring, so the record has to be added again to be part of a
    // list.
    std::unique_ptr<TZaznamBase> out = std::move(*it);
    m_retired.erase(it);
    return out;
}

bool TZaznamList::IsRetired(const TZaznamBase *aZaznam) const
{
    return std::any_of(m_retired.begin(), m_retired.end(),
                       [aZaznam](const std::unique_ptr<TZaznamBase> &r) { return r.get() == aZaznam; });
}

int TZaznamList::IndexOf(const TZaznamBase *aZaznam) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[static_cast<size_t>(i)] == aZaznam) return i;
    return -1;
}

std::vector<TZaznamBase *> TZaznamList::itemsOf(const TTypTabAg &typTabAg) const
{
    std::vector<TZaznamBase *> out;
    for (TZaznamBase *item : m_items)
        if (item->Class().GetTypTabAg() == typTabAg) out.push_back(item);
    return out;
}

IntegerArray TZaznamList::GetIdArray() const
{
    IntegerArray ids;
    for (const TZaznamBase *item : m_items) ids << item->Id();
    return ids;
}

int TZaznamList::FindBookmark(int idBm) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetZaznam(i)->BookmarkValue() == idBm) return i;
    return -1;
}

int TZaznamList::FindInstanceOf(const TZaznamClass &aClass, bool aExact, int aStartAt) const
{
    // A negative start counts as 0. Passing the last hit plus one finds the next match.
    for (int i = std::max(aStartAt, 0); i < Count(); ++i) {
        const TZaznamClass &cls = GetZaznam(i)->Class();
        if (aExact ? &cls == &aClass : cls.InheritsFrom(aClass)) return i;
    }
    return -1;
}

int TZaznamList::FindZaznam(const TZaznamClass &trida, const QString &cislo) const
{
    for (int i = 0; i < Count(); ++i) {
        const TZaznamBase *item = GetZaznam(i);
        if (!item->InheritsFrom(trida)) continue;
        // The number field is taken from the item's own class, which may be a descendant of trida.
        // The comparison ignores case.
        const QString field = item->Class().GetFieldNumber(true);
        if (AnsiSameText(VarToStr(item->GetVariant(field)), cislo)) return i;
    }
    return -1;
}

int TZaznamList::FindZaznam(const TTypTabAg &typTabAg, int idRec) const
{
    for (int i = 0; i < Count(); ++i) {
        const TZaznamBase *item = GetZaznam(i);
        if (item->Class().GetTypTabAg() == typTabAg && item->Id() == idRec && item->IdZaznamListParent() < 0)
            return i;
    }
    return -1;
}

void TZaznamList::SetState(const TTypTabAg &typTabAg, int idRec, TZaznamState state)
{
    SetState(typTabAg, IntegerArray{idRec}, state);
}

void TZaznamList::SetState(const TTypTabAg &typTabAg, const IntegerArray &poleId, TZaznamState state)
{
    const bool wholeTable = poleId.contains(-1);
    if (wholeTable) WriteLog(lsInfo, Format("Hromadný SetState, TypTabAg: %s", {TypTabAgToStr(typTabAg)}));
    for (TZaznamBase *item : itemsOf(typTabAg)) {
        // A state handler may have freed or taken out an item marked later.
        if (IndexOf(item) < 0) continue;
        if (wholeTable || poleId.contains(item->Id())) item->SetState(state);
    }
}

void TZaznamList::SetVPModified(const TTypTabAg &typTabAg, bool value)
{
    // Works on a snapshot as SetState does; the address is looked up first, so an item freed by an
    // earlier handler is not touched.
    for (TZaznamBase *item : itemsOf(typTabAg))
        if (IndexOf(item) >= 0) item->SetVPModified(value);
}

// --- Records made into a list ---

TZaznamBase *TZaznamClass::Create(TZaznamList *list, const TPripojeni &pripojeni, DataSet *dataSet,
                                  TZaznamBase *owner) const
{
    MX_ASSERT(list != nullptr);
    // The record is in the list before Init runs, so Init can already find its siblings. If Init
    // throws, the guard extracts the record and drops the result, which frees it.
    TZaznamBase &record = list->Add(std::unique_ptr<TZaznamBase>(NewObject()));
    // A record that fails to initialise leaves the list again.
    const auto leave = OnScopeFailure([list, &record] { list->Extract(&record); });
    record.Init(list, pripojeni, dataSet, owner);
    return &record;
}

TZaznamBase *TZaznamClass::Create(TZaznamList *list, DataSet *dataSet, TZaznamBase *owner) const
{
    return Create(list, DefaultPripojeni(), dataSet, owner);
}

bool TZaznamBase::JeZamcenVSeznamu() const
{
    if (!FZaznamList) return false;
    const TTypTabAg identity = m_class.GetTypTabAg();
    // Compares table identity and id, not the object, so a lock held through another item for the
    // same row counts, as does the record's own.
    const int id = Id();
    for (int i = 0; i < FZaznamList->Count(); ++i) {
        const TZaznamBase *item = FZaznamList->GetZaznam(i);
        if (item->FLockPost && item->Class().GetTypTabAg() == identity && item->Id() == id) return true;
    }
    return false;
}

void ZaznamListFromDataSet(bool jenNove, DataSet &dataSet, TZaznamList &zaznamList, const TZaznamClass &zaznamClass,
                           const TPripojeni &pripojeni, const StringArray &polePrekladu)
{
    if (jenNove) {
        for (int i = zaznamList.Count() - 1; i >= 0; --i) {
            TZaznamBase *item = zaznamList.GetZaznam(i);
            if (item->Id() < 1) zaznamList.Remove(item);
        }
    }
    const DisableControls off(dataSet);
    Field *idField = dataSet.FindField(QStringLiteral("id"));
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        // With jenNove a row with id -3 is taken and one with id 12 is skipped. Without an "id"
        // field there is nothing to judge by, and each row is taken.
        if (jenNove && idField && idField->AsInteger() > 0) continue;
        TZaznamBase *zaznam = zaznamClass.Create(&zaznamList, pripojeni, &dataSet);
        zaznam->LoadFromDataSet(nullptr, true, polePrekladu);
    }
    // The cursor ends on the first row; the position it had before the call is not restored.
    dataSet.First();
}
