#pragma once
// A list of records that belong together (the records of an edit form and its
// detail grids, a working list); records find their siblings and the items
// they copy through it. The list owns its records: they are made into it by
// TZaznamClass::Create, taken out with Extract, freed with Remove or with the
// list. A list that only names records is TZaznamMemberList.

#include "uZaznamItems.h"

#include <memory>
#include <vector>

class TZaznamList final : public TZaznamItems {
public:
    TZaznamList() = default;
    ~TZaznamList() override;

    int Count() const override { return static_cast<int>(m_items.size()); }
    TZaznamBase *GetZaznam(int index) const override { return m_items.at(static_cast<size_t>(index)).get(); }

    // The list takes the record, which knows the list from then on.
    TZaznamBase &Add(std::unique_ptr<TZaznamBase> aZaznam);
    TZaznamBase &Insert(int index, std::unique_ptr<TZaznamBase> aZaznam);
    // Takes the item out and frees it, with the items it owns (and theirs).
    void Remove(TZaznamBase *aZaznam);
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

private:
    std::unique_ptr<TZaznamBase> take(int index);

    std::vector<std::unique_ptr<TZaznamBase>> m_items;
    std::vector<std::unique_ptr<TZaznamBase>> m_retired;
};

// Whether another item of the record's list that stands for the same row is
// being saved (TZaznamBase::JeZamcenVSeznamu).
bool ZaznamJeZamcenVSeznamu(const TZaznamBase &zaznam);

// For each row of dataSet a record of the class bound to it, added to the
// list, its old values taken from the row. With jenNove, items with an id
// below 1 are dropped first and only rows whose "id" is 0 or less are taken.
void ZaznamListFromDataSet(bool jenNove, DataSet &dataSet, TZaznamList &zaznamList, const TZaznamClass &zaznamClass,
                           const TPripojeni &pripojeni, const StringArray &polePrekladu = {});
