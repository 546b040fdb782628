#pragma once
// An in-memory record store behind the dataset interface: the table behind
// every list. Records are kept in chunks, row after row; the
// view (what the cursor walks) is the stored order, filtered, sorted and
// optionally arranged as a tree (TreeList).
//
// Sorting is stable; text compares by Czech rules, ignoring case unless
// TextCaseInsensitive is switched off; Null sorts first. A record edited or
// appended keeps its place in the view until the view is rebuilt (Resync,
// SortByFields, Filtered, Refresh), so a grid row does not jump while the
// user works in it.
//
// Providers fill the table in bulk (BeginLoad/AppendRecordData/EndLoad)
// without per-record events; a database-backed subclass overrides
// InternalRefresh to reload and WriteRecord/WriteDelete to write changes back,
// and may load packed records (AppendPackedRecord): those become values a
// chunk at a time when first read, so opening a large query does not pay
// for records nobody looks at.

#include "DataSet.h"
#include "MemTableTreeHost.h"
#include "PackedRecord.h"

#include <bit>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MemTableTree;

class MemTable : public DataSet, public MemTableTreeHost {
public:
    MemTable();
    ~MemTable() override;

    // Opens an empty table structured by the fields, else by the field definitions.
    void CreateDataSet() { Open(); }
    // Removes every record (no events but one data-set change).
    void EmptyTable();

    // "Nazev, Datum DESC": field names separated by "," or ";", each
    // optionally followed by ASC or DESC. Empty restores the stored order.
    void SortByFields(const QString &order);
    const QString &SortOrder() const { return m_sortOrder; }

    MemTableTree &TreeList() { return *m_tree; }
    const MemTableTree &TreeList() const { return *m_tree; }

    // --- Bulk loading ---
    // Between BeginLoad and EndLoad records are appended without events; the
    // view is rebuilt and the links notified once at EndLoad. Values are
    // converted to the fields' types there; a value that does not convert
    // drops the whole load and raises.
    void BeginLoad(qsizetype expectedRecords = 0);
    // The data-column values (DataColumnCount(), in data-field order, Null)
    // of a new record; valid until the next call.
    Variant *AppendRecordData();
    void EndLoad();
    bool Loading() const { return m_loading; }
    // The data column of a field name, -1 when none.
    int DataColumnOf(const QString &name) const;
    int ColumnCount() const { return DataColumnCount(); }
    Field *ColumnField(int column) const { return DataColumnField(column); }

    // Appends every row of the source's view, fields matched by name
    // (source fields without a column here are skipped, columns without a
    // source field stay Null).
    void CopyRows(DataSet &source);
    // The closed table takes the source's data fields as its definitions.
    void CopyStructure(const DataSet &source);

    // --- Records without the cursor and without events ---
    // All records in stored order, also those the filter hides.
    int StoredRecordCount() const { return static_cast<int>(m_list.size()); }
    Bookmark StoredRecord(int index) const { return toBookmark(m_list.at(static_cast<size_t>(index))); }
    Bookmark RowBookmark(int row) const { return ViewBookmark(row); }
    int RowOf(Bookmark record) const { return ViewRowOf(record); }
    bool RecordExists(Bookmark record) const { return slotOf(record) >= 0; }
    Variant RecordValue(Bookmark record, const Field *field) const;
    // Writes a data field's value (converted) into a stored record; with
    // `notify` the links learn that the row changed.
    void SetRecordValue(Bookmark record, const Field *field, const Variant &value, bool notify = false);
    // Adds a record at the end of the stored order and of the view (when the
    // filter accepts it); the cursor stays. One data-set change.
    Bookmark AddRecord(const std::vector<Variant> &values);
    // Removes a record from memory; one data-set change.
    void RemoveRecord(Bookmark record);

protected:
    // Drops every record without notifying anyone: for a subclass's
    // InternalRefresh before it loads again.
    void ClearRecords();
    // Bulk loading while the table opens or refreshes (no state checks, no
    // notification): StartLoad, AppendRecordData..., FinishLoad. A failing
    // FinishLoad drops the records of the load.
    void StartLoad(qsizetype expectedRecords);
    void FinishLoad();
    // A new record of the load written by what its values are; valid until
    // the next append. Its values are made when the record is first read.
    PackedRecord AppendPackedRecord();
    // The last record of the load made into values of its fields' types now,
    // for a hook that reads or writes it before the load ends (the others
    // are converted when the load ends).
    void NormalizeLastLoaded();
    // A value of a load that does not convert to its field's type fails with
    // ". Field: " and the field's name after the conversion's message.
    void SetLoadErrorsNameField(bool on) { m_loadErrorsNameField = on; }

    void InternalOpen() override;
    void InternalClose() override;
    int ViewCount() const override { return static_cast<int>(m_view.size()); }
    const Variant *ViewRecord(int row) const override;
    // A packed record's value is made for the one read; its chunk stays packed.
    Variant ViewValue(int row, int column) const override;
    Bookmark ViewBookmark(int row) const override;
    int ViewRowOf(Bookmark bookmark) const override;
    int InternalPost(int row, bool inserting, std::vector<Variant> &values) override;
    void InternalDelete(int row) override;
    void InternalResync() override;

private:
    friend class MemTableTree;

    struct SortItem {
        Field *field;
        bool descending;
    };

    // The table as its tree view sees it.
    ::DataSet &TreeDataSet() override { return *this; }
    size_t TreeSlotCount() const override { return m_alive.size(); }
    const Variant *TreeSlotData(int slot) const override { return slotData(slot); }
    int TreeSlotOf(Bookmark record) const override { return slotOf(record); }
    Bookmark TreeBookmarkOf(int slot) const override { return toBookmark(slot); }
    int TreeDataColumnOf(const QString &name) const override { return DataColumnOf(name); }
    Bookmark TreeViewBookmark(int row) const override { return ViewBookmark(row); }
    int TreeViewRowOf(Bookmark record) const override { return ViewRowOf(record); }
    void TreeRebuildView() override { rebuildView(); }
    void TreeViewChanged(RowChange change) override { DataSetChanged(change); }
    void TreeSetCursorAfterViewChange(Bookmark record, int fallbackRow) override
    {
        SetCursorAfterViewChange(record, fallbackRow);
    }
    Variant TreeRecordFieldValue(const Variant *values, const Field *field) override
    {
        return RecordFieldValue(values, field);
    }

    // Records live in chunks that never move once made. The first chunks
    // are small and each doubles the storage, up to kChunkSlots, so a table
    // of one record pays for a few records, not for a thousand.
    struct SlotPlace {
        size_t chunk, offset;
    };
    static constexpr size_t kFirstChunkSlots = 16;
    static constexpr size_t kChunkSlots = 1024;
    static constexpr size_t kGrowingChunks = 7; // 16, 16, 32, ..., 512 slots: the first 1 024
    static SlotPlace placeOf(size_t slot)
    {
        if (slot < kFirstChunkSlots) return {0, slot};
        if (slot < kChunkSlots) {
            const size_t width = static_cast<size_t>(std::bit_width(slot));
            return {width - 4, slot - (size_t(1) << (width - 1))};
        }
        return {kGrowingChunks - 1 + slot / kChunkSlots, slot % kChunkSlots};
    }
    static size_t chunkSlots(size_t chunk)
    {
        if (chunk == 0) return kFirstChunkSlots;
        return chunk < kGrowingChunks ? kFirstChunkSlots << (chunk - 1) : kChunkSlots;
    }
    static size_t chunkFirstSlot(size_t chunk)
    {
        if (chunk == 0) return 0;
        return chunk < kGrowingChunks ? kFirstChunkSlots << (chunk - 1) : (chunk - kGrowingChunks + 1) * kChunkSlots;
    }
    // A chunk's records: first those made into values, then those of a typed
    // load not read yet. The values are reserved at the chunk's full size
    // when the first is made, so they never move.
    struct Chunk {
        std::vector<Variant> cells;
        std::vector<PackedCell> packed;
        std::string text;               // the packed texts' bytes
        std::vector<BoxedValue> boxed;  // the packed values kept as Variants
    };
    // Makes the chunk's packed records into values.
    void unpackChunk(size_t chunk) const;
    const Variant *slotData(int slot) const
    {
        const SlotPlace p = placeOf(static_cast<size_t>(slot));
        if (!m_chunks[p.chunk].packed.empty()) unpackChunk(p.chunk);
        return m_chunks[p.chunk].cells.data() + p.offset * m_cellsPerSlot;
    }
    Variant *slotData(int slot) { return const_cast<Variant *>(std::as_const(*this).slotData(slot)); }
    // Keeps the first `kept` records' storage, freeing whole chunks past it;
    // values of dropped slots are cleared so a reused slot starts Null.
    void truncateSlots(size_t kept);
    int newSlot();
    void freeSlot(int slot);
    int slotOf(Bookmark b) const;
    Bookmark toBookmark(int slot) const { return Bookmark(m_slotBase + slot); }
    void rebuildView();
    void sortSlots(std::vector<int> &candidates);
    std::vector<SortItem> parseSortOrder(const QString &order) const;
    void normalizeSlots(int fromSlot);
    void normalizeValue(Variant &v, int column) const;
    void rollbackLoad();
    // Ends a bulk load: converts the loaded values, or drops them all on failure.
    void completeLoad();
    void eraseFromList(int slot);
    void viewChanged() { m_viewPosDirty = true; }

    int m_cols = 0;
    size_t m_cellsPerSlot = 1; // m_cols, at least one so that slots stay apart
    // Reading a record makes its chunk's packed values, hence mutable.
    mutable std::vector<Chunk> m_chunks;
    std::vector<VarTypeCode> m_targets; // FieldValueVarType of each data column, for loads
    std::vector<uint8_t> m_alive;
    std::vector<int> m_list; // live candidates in stored order
    std::vector<int> m_view; // visible candidates in view order
    mutable std::vector<int> m_viewPos;
    mutable bool m_viewPosDirty = true;
    int64_t m_slotBase = 0;
    QString m_sortOrder;
    bool m_loading = false;
    int m_loadFirstSlot = 0;
    bool m_loadErrorsNameField = false;
    std::unique_ptr<MemTableTree> m_tree;
};
