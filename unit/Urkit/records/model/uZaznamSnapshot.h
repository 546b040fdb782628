#pragma once
// The stored state of records, taken before a save that runs in a
// transaction and put back when that transaction is rolled back. A save
// changes more than the database: a written record takes its values as the
// stored ones, a new one gets its id, a deleted one loses its row and leaves
// its list. After a rollback none of that is true any more, and a record
// left in its saved state would skip its changes at the next save.

#include "uUrClass.h"

#include <memory>
#include <utility>
#include <vector>

class TZaznamList;

// One record as it was: its values (its own, or every data column of its
// bound row and the row's place), the stored values and the user-field row's key.
struct TZaznamSnapshot {
    VariantArray Values; // own values; empty for a bound record
    bool Bound = false;
    int RowNo = -1; // the bound row's number (1-based); -1 without a row
    std::vector<std::pair<QString, Variant>> Row; // every data column of the bound row
    VariantArray OldData;
    int IdVP = -1;
};

// The record as it is now, with what it holds as stored.
TZaznamSnapshot TakeZaznamSnapshot(const TZaznamBase &zaznam);
// Puts the record back as it was: values, stored values and its bound row;
// rowDeleted: the save deleted the row, which is inserted again at its place.
void RestoreZaznamSnapshot(TZaznamBase &zaznam, const TZaznamSnapshot &snapshot, bool rowDeleted = false);

// Every item of a list as it was, for one save. Items the save deletes
// leave the list through Remove and are kept here: Rollback puts them back
// in their places, with their rows; otherwise they are freed with this object.
class TZaznamListRestorePoint {
public:
    explicit TZaznamListRestorePoint(TZaznamList &list);
    ~TZaznamListRestorePoint();
    TZaznamListRestorePoint(const TZaznamListRestorePoint &) = delete;
    TZaznamListRestorePoint &operator=(const TZaznamListRestorePoint &) = delete;

    // Takes the item (and the items it owns) out of the list as TZaznamList::Remove does.
    void Remove(TZaznamBase *item);
    // Every item as it was: in the list in its order, with its values and row.
    void Rollback();

private:
    struct Item {
        TZaznamBase *zaznam = nullptr;
        TZaznamSnapshot snapshot;
        std::unique_ptr<TZaznamBase> removed;
        bool wasRemoved = false;
    };
    TZaznamList &m_list;
    std::vector<Item> m_items; // in the list's order
};
