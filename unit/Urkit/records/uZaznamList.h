#pragma once
// A list of records that belong together (the records of an edit form and its
// detail grids, a data module's working list); records find their siblings
// and the items they copy through it.

#include "uClassMX.h"
#include "uUrClass.h"

#include <QList>

class TZaznamList {
public:
    explicit TZaznamList(bool aOwnsObjects = true) : m_ownsObjects(aOwnsObjects) {}
    ~TZaznamList();
    TZaznamList(const TZaznamList &) = delete;
    TZaznamList &operator=(const TZaznamList &) = delete;

    bool OwnsObjects() const { return m_ownsObjects; }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Add(TZaznamBase *aZaznam);
    void Insert(int index, TZaznamBase *aZaznam);
    // Removes the item; frees it when the list owns its objects.
    void Remove(TZaznamBase *aZaznam);
    // Removes the item without freeing it.
    void Extract(TZaznamBase *aZaznam);
    int IndexOf(const TZaznamBase *aZaznam) const;
    TZaznamBase *GetZaznam(int index) const { return m_items.at(index); }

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
    QList<TZaznamBase *> m_items;
    bool m_ownsObjects;
};

// For each row of dataSet a record of the class bound to it, added to the
// list, its old values taken from the row. With jenNove, items with an id
// below 1 are dropped first and only rows whose "id" is 0 or less are taken.
void ZaznamListFromDataSet(bool jenNove, DataSet &dataSet, TZaznamList &zaznamList, const TZaznamClass &zaznamClass,
                           const TPripojeni &pripojeni, const StringArray &polePrekladu = {});
