#pragma once
// A list of records that belong together (the records of an edit form and its
// detail grids, a data module's working list); records find their siblings
// and the items they copy through it. Whether the list owns its records is
// chosen at construction.
//
// An owning list: records are made into it by TZaznamClass::Create, taken out
// with Extract, freed with Remove or with the list.
//
// A list of members (not owning; the data module's list of the records open
// forms hold): a record joins it with Join and stays its owner's; it leaves
// with Leave or Remove, and by itself when it is freed, so the list never
// holds a freed record. Members do not take the list as their ZaznamList:
// they are marked through it (SetState, SetVPModified), nothing more.

#include "uClassMX.h"
#include "uUrClass.h"

#include <memory>
#include <vector>

class TZaznamList {
public:
    explicit TZaznamList(bool aOwnsObjects = true);
    ~TZaznamList();
    TZaznamList(const TZaznamList &) = delete;
    TZaznamList &operator=(const TZaznamList &) = delete;

    bool OwnsObjects() const { return m_ownsObjects; }
    int Count() const { return static_cast<int>(m_items.size()); }
    // A list of members: the record joins it (once; a record is a member of
    // one list at a time), its owner keeps it.
    void Join(TZaznamBase &aZaznam);
    // A list of members: the record leaves it; nothing when it is no member.
    void Leave(TZaznamBase *aZaznam);
    // An owning list takes the record, which knows the list from then on.
    TZaznamBase &Add(std::unique_ptr<TZaznamBase> aZaznam);
    TZaznamBase &Insert(int index, std::unique_ptr<TZaznamBase> aZaznam);
    // Takes the item out and frees it, with the items it owns (and theirs);
    // a list of members only lets it leave.
    void Remove(TZaznamBase *aZaznam);
    // Extract, Retire and Unretire belong to an owning list.
    // Takes the item out and hands it over, free of the list; the items it
    // owned stay, without an owner. Null when it is not an item.
    std::unique_ptr<TZaznamBase> Extract(TZaznamBase *aZaznam);
    // Takes the item out of the list's view without freeing it: whoever holds
    // it (a form whose row was deleted) may use it for as long as the list
    // lives. The record forgets the list.
    void Retire(TZaznamBase *aZaznam);
    // Hands a retired item over, free of the list (a rolled-back deletion
    // puts it back). Null when it is not retired.
    std::unique_ptr<TZaznamBase> Unretire(TZaznamBase *aZaznam);
    bool IsRetired(const TZaznamBase *aZaznam) const;
    int IndexOf(const TZaznamBase *aZaznam) const;
    TZaznamBase *GetZaznam(int index) const { return m_items.at(static_cast<size_t>(index)); }

    IntegerArray GetIdArray() const;
    int FindBookmark(int idBm) const;
    int FindInstanceOf(const TZaznamClass &aClass, bool aExact, int aStartAt = 0) const;
    int FindZaznam(const TZaznamClass &trida, const QString &cislo) const;
    // Skips items that copy another item.
    int FindZaznam(const TTypTabAg &typTabAg, int idRec) const;
    void SetState(const TTypTabAg &typTabAg, int idRec, TZaznamState state);
    // -1 among the ids stands for every item of the identity.
    void SetState(const TTypTabAg &typTabAg, const IntegerArray &poleId, TZaznamState state);
    void SetVPModified(const TTypTabAg &typTabAg, bool value);

private:
    std::unique_ptr<TZaznamBase> take(int index);
    // The items that match, for operations that call out of the list: a
    // handler may free a record (and so change the list) meanwhile.
    std::vector<TZaznamBase *> itemsOf(const TTypTabAg &typTabAg) const;

    const bool m_ownsObjects;
    std::vector<TZaznamBase *> m_items; // owned by an owning list

    std::vector<std::unique_ptr<TZaznamBase>> m_retired;
};

// For each row of dataSet a record of the class bound to it, added to the
// list, its old values taken from the row. With jenNove, items with an id
// below 1 are dropped first and only rows whose "id" is 0 or less are taken.
void ZaznamListFromDataSet(bool jenNove, DataSet &dataSet, TZaznamList &zaznamList, const TZaznamClass &zaznamClass,
                           const TPripojeni &pripojeni, const StringArray &polePrekladu = {});
