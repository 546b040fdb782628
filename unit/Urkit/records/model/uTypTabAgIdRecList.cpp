/*
 * Collects pairs of table identity and record id in the order of their arrival, without
 * duplicates. FList keeps the order and FIndex holds the same keys for quick membership tests, so
 * each change must reach both: single changes do it directly, bulk removals through Reindex. The
 * id -1 stands for the whole table.
 */
#include "uTypTabAgIdRecList.h"

#include <algorithm>

size_t TTypTabAgIdRecList::KeyHash::operator()(const Key &k) const noexcept
{
    size_t h = std::hash<int>()(int(k.TypTabAg.Apl));
    // Multiplying before each step makes the order of the parts count, so swapped TypTab and TypAg
    // values normally hash differently.
    for (const int part : {k.TypTabAg.TypTab, k.TypTabAg.TypAg, k.IdRec}) h = h * 1000003u ^ std::hash<int>()(part);
    return h;
}

void TTypTabAgIdRecList::Reindex()
{
    FIndex.clear();
    for (const TTypTabAgIdRec &r : FList) FIndex.insert(KeyOf(r));
}

void TTypTabAgIdRecList::Add(const TTypTabAgIdRec &zaznam)
{
    if (FIndex.insert(KeyOf(zaznam)).second) FList.push_back(zaznam);
}

void TTypTabAgIdRecList::Assign(const TTypTabAgIdRecList &source)
{
    // Without this test, assigning a list to itself would empty it before the copy.
    if (&source == this) return;
    Clear();
    for (const TTypTabAgIdRec &item : source.FList) Add(item);
}

void TTypTabAgIdRecList::Delete(int index)
{
    // The key is built from the element, so the index entry goes first. An index out of range
    // makes at() throw before anything has changed.
    FIndex.erase(KeyOf(FList.at(static_cast<size_t>(index))));
    FList.erase(FList.begin() + index);
}

void TTypTabAgIdRecList::Delete(const TTypTabAg &typTabAg, const IntegerArray &poleId)
{
    std::erase_if(FList, [&](const TTypTabAgIdRec &r) { return r.TypTabAg == typTabAg && poleId.contains(r.IdRec); });
    Reindex();
}

int TTypTabAgIdRecList::IndexOf(const TTypTabAgIdRec &zaznam) const
{
    // Spares the scan when the pair is absent.
    if (!FIndex.contains(KeyOf(zaznam))) return -1;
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
    // Matches exact pairs: a -1 in list2 removes only a -1 here, not the single ids of that table.
    std::erase_if(FList, [&](const TTypTabAgIdRec &r) { return list2.FIndex.contains(KeyOf(r)); });
    Reindex();
}

void TTypTabAgIdRecList::RemoveRedundant()
{
    // With tables T and U, the pairs (T,4), (T,-1), (U,6) shrink to (T,-1), (U,6).
    std::vector<TTypTabAg> whole;
    for (const TTypTabAgIdRec &r : FList)
        if (r.IdRec == -1) whole.push_back(r.TypTabAg);
    if (whole.empty()) return;
    std::erase_if(FList, [&](const TTypTabAgIdRec &r) {
        return r.IdRec != -1 && std::find(whole.begin(), whole.end(), r.TypTabAg) != whole.end();
    });
    Reindex();
}

void TTypTabAgList::Add(const TTypTabAg &zaznam)
{
    // This list has no index, so each addition scans it for a duplicate.
    if (IndexOf(zaznam) < 0) FList.push_back(zaznam);
}

int TTypTabAgList::IndexOf(const TTypTabAg &zaznam) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i] == zaznam) return static_cast<int>(i);
    return -1;
}
