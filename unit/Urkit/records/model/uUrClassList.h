#pragma once
// The registry of record classes: the product registers its record classes at
// start-up; the framework finds them by table identity, memory table, name or
// ancestor, and orders an application's classes masters first.

#include "uClassMX.h"
#include "uUrSpol.h"

#include <QString>
#include <memory>
#include <vector>

class DataSet;
class TZaznamClass;

class TUrClassList {
public:
    void Add(const TZaznamClass *cls) { m_items.push_back(cls); }
    int Count() const { return static_cast<int>(m_items.size()); }
    const TZaznamClass *GetItem(int index) const { return m_items.at(static_cast<size_t>(index)); }
    const TZaznamClass *First() const;
    // TypTab always compared; Apl and TypAg only when not 0 in the search.
    int FindUrClass(const TTypTabAg &typTabAg) const;
    const TZaznamClass *ClassByMT(const DataSet *mt) const;
    // Exact, case-sensitive name.
    const TZaznamClass *ClassByName(const QString &name) const;
    std::unique_ptr<TUrClassList> GetUrClassList(const TZaznamClass &ancestor) const;
    std::unique_ptr<TUrClassList> GetUrClassListMaVP() const;
    std::unique_ptr<TUrClassList> GetUrClassListMaPripojeneDok() const;

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<const TZaznamClass *> m_items;
};

// The registry's walker: MoveNext, then Current.
class TUrClassListEnumerator {
public:
    explicit TUrClassListEnumerator(const TUrClassList &list) : FList(list) {}
    bool MoveNext();
    const TZaznamClass *GetCurrent() const { return FList.GetItem(FIndex); }

private:
    int FIndex = -1;
    const TUrClassList &FList;
};

// The global registry.
void CreateUrClassList();
void FreeUrClassList();
TUrClassList *UrClassList();
void RegisterUrClass(const TZaznamClass &cls);
// A new list of the classes that are `ancestor` or derive from it; raises
// "Není přiřazen UrClassList!" without a registry.
std::unique_ptr<TUrClassList> UrClassListOf(const TZaznamClass &ancestor);
const TZaznamClass *UrClassByTypTabAg(const TTypTabAg &typTabAg);
const TZaznamClass *UrClassByMT(const DataSet *mt);
std::unique_ptr<TUrClassList> UrClassListDetails(const TZaznamClass &masterClass);
// The application's classes, every class after its master. A master class
// that is not registered for the application raises EUrError naming the classes.
std::unique_ptr<TUrClassList> UrClassesInOrder(TApl apl);
StringArray UrTableNames(TApl apl);
