#pragma once
// The memory table as its tree view (MemTableTree) sees it: the dataset, and
// the record slots and view rows under it. MemTable implements it, so the
// tree sits below the table.

#include "DataSetTypes.h"
#include "Variant.h"

#include <QString>
#include <cstddef>

class DataSet;
class Field;

class MemTableTreeHost {
public:
    virtual ::DataSet &TreeDataSet() = 0;
    // Slots ever made, live or not; a slot's data-column values.
    virtual size_t TreeSlotCount() const = 0;
    virtual const Variant *TreeSlotData(int slot) const = 0;
    // The slot of a record, -1 when gone; the record of a slot.
    virtual int TreeSlotOf(Bookmark record) const = 0;
    virtual Bookmark TreeBookmarkOf(int slot) const = 0;
    // The data column of a field name, -1 when none.
    virtual int TreeDataColumnOf(const QString &name) const = 0;
    virtual Bookmark TreeViewBookmark(int row) const = 0;
    virtual int TreeViewRowOf(Bookmark record) const = 0;
    // Arranges the view anew (through the tree while it is active).
    virtual void TreeRebuildView() = 0;
    virtual void TreeViewChanged(RowChange change) = 0;
    virtual void TreeSetCursorAfterViewChange(Bookmark record, int fallbackRow) = 0;
    // A field's value in a slot's values, calculated fields included.
    virtual Variant TreeRecordFieldValue(const Variant *values, const Field *field) = 0;

protected:
    ~MemTableTreeHost() = default;
};
