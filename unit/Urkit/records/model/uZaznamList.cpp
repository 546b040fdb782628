/*
 * Holds records in two vectors: the visible items and the retired ones, which lookups no longer
 * see but which live as long as the list. Add and Insert put a record in and attach it; Remove,
 * Extract and Retire go through take, which removes the slot and detaches the record. They differ
 * in who holds the pointer afterwards and in what happens to the items the record owned.
 */
#include "uZaznamList.h"

#include "DataSet.h"
#include "Field.h"
#include "ScopeGuard.h"
#include "StringFunctions.h"

#include <algorithm>

TZaznamList::~TZaznamList()
{
    // Items leave the list before they are freed, in the list's order.
    for (const auto &item : m_items) item->DetachFromList();
    // The retired records are freed after this body, when m_retired itself is destroyed; take has
    // already detached them.
    for (auto &item : m_items) item.reset();
}

TZaznamBase &TZaznamList::Add(std::unique_ptr<TZaznamBase> aZaznam)
{
    return Insert(Count(), std::move(aZaznam));
}

TZaznamBase &TZaznamList::Insert(int index, std::unique_ptr<TZaznamBase> aZaznam)
{
    MX_ASSERT(aZaznam != nullptr);
    // The record is in its slot before AttachToList runs, so it can already be found at index. The
    // index must lie between 0 and Count().
    TZaznamBase &item = **m_items.insert(m_items.begin() + index, std::move(aZaznam));
    item.AttachToList(*this, index);
    return item;
}

std::unique_ptr<TZaznamBase> TZaznamList::take(int index)
{
    // The pointer is moved out first, so erase destroys only an empty slot and the record survives
    // to be detached and returned.
    std::unique_ptr<TZaznamBase> item = std::move(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    item->DetachFromList();
    return item;
}

void TZaznamList::Remove(TZaznamBase *aZaznam)
{
    const int i = IndexOf(aZaznam);
    if (i < 0) return;
    // Serves as a work queue that grows while it is walked. If A owns B and B owns C, k = 0 takes
    // B out and k = 1 takes C. The records stay alive here until the search by owner is over.
    std::vector<std::unique_ptr<TZaznamBase>> freed;
    freed.push_back(take(i));
    // The items it owns go with it, and theirs with them.
    for (size_t k = 0; k < freed.size(); ++k)
        for (int j = Count() - 1; j >= 0; --j)
            if (m_items[static_cast<size_t>(j)]->Owner() == freed[k].get()) freed.push_back(take(j));
}

std::unique_ptr<TZaznamBase> TZaznamList::Extract(TZaznamBase *aZaznam)
{
    const int i = IndexOf(aZaznam);
    if (i < 0) return nullptr;
    // Done before the item leaves, since the caller may free it and the remaining items would then
    // point to a dead owner.
    for (const auto &item : m_items)
        if (item->Owner() == aZaznam) item->ForgetOwner();
    return take(i);
}

void TZaznamList::Retire(TZaznamBase *aZaznam)
{
    const int i = IndexOf(aZaznam);
    if (i >= 0) m_retired.push_back(take(i));
}

std::unique_ptr<TZaznamBase> TZaznamList::Unretire(TZaznamBase *aZaznam)
{
    const auto it = std::find_if(m_retired.begin(), m_retired.end(),
                                 [aZaznam](const std::unique_ptr<TZaznamBase> &r) { return r.get() == aZaznam; });
    if (it == m_retired.end()) return nullptr;
    std::unique_ptr<TZaznamBase> out = std::move(*it);
    m_retired.erase(it);
    return out;
}

bool TZaznamList::IsRetired(const TZaznamBase *aZaznam) const
{
    return std::any_of(m_retired.begin(), m_retired.end(),
                       [aZaznam](const std::unique_ptr<TZaznamBase> &r) { return r.get() == aZaznam; });
}

bool ZaznamJeZamcenVSeznamu(const TZaznamBase &zaznam)
{
    const TZaznamList *list = zaznam.ZaznamList();
    if (!list) return false;
    const TTypTabAg identity = zaznam.Class().GetTypTabAg();
    const int id = zaznam.Id();
    for (int i = 0; i < list->Count(); ++i) {
        const TZaznamBase *item = list->GetZaznam(i);
        if (item->LockPost() && item->Class().GetTypTabAg() == identity && item->Id() == id) return true;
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
        // Without an "id" column the test cannot skip anything, so every row gives a record.
        if (jenNove && idField && idField->AsInteger() > 0) continue;
        TZaznamBase *zaznam = zaznamClass.Create(&zaznamList, pripojeni, &dataSet);
        zaznam->LoadFromDataSet(nullptr, true, polePrekladu);
    }
    dataSet.First();
}
