#pragma once
// Batches of change notices: (table identity, record id) pairs, where the id
// -1 stands for the whole table, and sets of table identities.

#include "uClassMX.h"
#include "uUrSpol.h"

#include <unordered_set>
#include <vector>

class TTypTabAgIdRecList {
public:
    void Clear()
    {
        FList.clear();
        FIndex.clear();
    }
    int Count() const { return static_cast<int>(FList.size()); }
    // Unless an entry with the same identity and id exists (Data is not compared).
    void Add(const TTypTabAgIdRec &zaznam);
    void Assign(const TTypTabAgIdRecList &source);
    void Delete(int index);
    void Delete(const TTypTabAg &typTabAg, const IntegerArray &poleId);
    int IndexOf(const TTypTabAgIdRec &zaznam) const;
    const TTypTabAgIdRec &GetItem(int index) const { return FList.at(static_cast<size_t>(index)); }
    IntegerArray GetIds(const TTypTabAg &filter) const;
    TTypTabAgIdRecArray FilterTTA(const TTypTabAg &filter) const;
    // Drops the entries that list2 holds too.
    void RemoveDeleted(const TTypTabAgIdRecList &list2);
    // An identity with a whole-table entry keeps only that entry.
    void RemoveRedundant();

private:
    // A pair's identity and id; the index keeps Add and the look-ups linear
    // for batches of tens of thousands of ids.
    struct Key {
        TTypTabAg TypTabAg;
        int IdRec = 0;
        friend bool operator==(const Key &, const Key &) = default;
    };
    struct KeyHash {
        size_t operator()(const Key &k) const noexcept;
    };
    static Key KeyOf(const TTypTabAgIdRec &r) { return {r.TypTabAg, r.IdRec}; }
    void Reindex();

    std::vector<TTypTabAgIdRec> FList;
    std::unordered_set<Key, KeyHash> FIndex;
};

class TTypTabAgList {
public:
    void Add(const TTypTabAg &zaznam);
    int Count() const { return static_cast<int>(FList.size()); }
    int IndexOf(const TTypTabAg &zaznam) const;
    const TTypTabAg &GetItem(int index) const { return FList.at(static_cast<size_t>(index)); }

private:
    std::vector<TTypTabAg> FList;
};
