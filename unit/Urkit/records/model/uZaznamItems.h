#pragma once
// What every list of records answers and marks, whether it owns its records
// (TZaznamList) or only names them (TZaznamMemberList): lookups by bookmark,
// class, number or identity, and the state marks the change log sets.

#include "uClassMX.h"
#include "uUrClass.h"

#include <vector>

class TZaznamItems {
public:
    virtual ~TZaznamItems() = default;

    virtual int Count() const = 0;
    virtual TZaznamBase *GetZaznam(int index) const = 0;

    int IndexOf(const TZaznamBase *aZaznam) const;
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

protected:
    TZaznamItems() = default;
    TZaznamItems(const TZaznamItems &) = delete;
    TZaznamItems &operator=(const TZaznamItems &) = delete;

private:
    // The items that match, for operations that call out of the list: a
    // handler may free a record (and so change the list) meanwhile.
    std::vector<TZaznamBase *> itemsOf(const TTypTabAg &typTabAg) const;
};
