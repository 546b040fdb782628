/*
 * Keeps ordered lists of table identities, alone or paired with a record id, without duplicates:
 * Add appends only what IndexOf does not find. IndexOf scans from the front, so each Add costs a
 * pass over the list.
 */
#include "uTypTabAgIdRecList.h"

#include <algorithm>

void TTypTabAgIdRecList::Add(const TTypTabAgIdRec &zaznam)
{
    if (IndexOf(zaznam) < 0) FList.push_back(zaznam);
}

void TTypTabAgIdRecList::Assign(const TTypTabAgIdRecList &source)
{
    // Clear would empty the source too, leaving nothing to copy.
    if (&source == this) return;
    Clear();
    for (const TTypTabAgIdRec &item : source.FList) Add(item);
}

void TTypTabAgIdRecList::Delete(int index)
{
    // The caller guarantees an index from 0 to size - 1.
    FList.erase(FList.begin() + index);
}

void TTypTabAgIdRecList::Delete(const TTypTabAg &typTabAg, const IntegerArray &poleId)
{
    std::erase_if(FList, [&](const TTypTabAgIdRec &r) { return r.TypTabAg == typTabAg && poleId.contains(r.IdRec); });
}

int TTypTabAgIdRecList::IndexOf(const TTypTabAgIdRec &zaznam) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (SameTypTabAgIdRec(FList[i], zaznam)) return static_cast<int>(i);
    return -1;
}

IntegerArray TTypTabAgIdRecList::GetIds(const TTypTabAg &filter) const
{
    IntegerArray ids;
    for (const TTypTabAgIdRec &r : FList)
        if (r.TypTabAg == filter) ids << r.IdRec;
    return ids;
}

TTypTabAgIdRecArray TTypTabAgIdRecList::FilterTTA(const TTypTabAg &filter) const
{
    TTypTabAgIdRecArray result;
    for (const TTypTabAgIdRec &r : FList)
        if (r.TypTabAg == filter) result.push_back(r);
    return result;
}

void TTypTabAgIdRecList::RemoveDeleted(const TTypTabAgIdRecList &list2)
{
    std::erase_if(FList, [&](const TTypTabAgIdRec &r) { return list2.IndexOf(r) >= 0; });
}

void TTypTabAgIdRecList::RemoveRedundant()
{
    // An IdRec of -1 covers its whole identity, and that entry may come after the records it makes
    // redundant, so the identities are gathered first. With A/5, A/-1 and B/7 the list ends as
    // A/-1 and B/7.
    std::vector<TTypTabAg> whole;
    for (const TTypTabAgIdRec &r : FList)
        if (r.IdRec == -1) whole.push_back(r.TypTabAg);
    std::erase_if(FList, [&](const TTypTabAgIdRec &r) {
        return r.IdRec != -1 && std::find(whole.begin(), whole.end(), r.TypTabAg) != whole.end();
    });
}

void TTypTabAgList::Add(const TTypTabAg &zaznam)
{
    if (IndexOf(zaznam) < 0) FList.push_back(zaznam);
}

int TTypTabAgList::IndexOf(const TTypTabAg &zaznam) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i] == zaznam) return static_cast<int>(i);
    return -1;
}
