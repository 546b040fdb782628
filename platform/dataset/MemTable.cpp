/*
 * Keeps a table's records in memory under slot numbers and serves them to the data set as rows of
 * a view. m_list holds the live slots in stored order; rebuildView filters, sorts and optionally
 * arranges them as a tree into m_view, whose positions are the row numbers callers use. Values sit
 * in chunks, either as Variants or packed, and slotData turns a packed chunk into Variants on
 * first access. A load appends slots to m_list only, then converts them and rebuilds the view, or
 * rolls all of them back. Bookmarks are slot numbers offset by m_slotBase, which advances whenever
 * the records are cleared.
 */
#include "MemTable.h"

#include "DatabaseError.h"
#include "Field.h"
#include "MemTableTree.h"
#include "ScopeGuard.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QLocale>
#include <algorithm>

MemTable::MemTable() : m_tree(std::make_unique<MemTableTree>(*this)) {}

// Defined here, where MemTableTree is a complete type, because the unique_ptr must be able to
// destroy it.
MemTable::~MemTable() = default;

// --- Storage ---

int MemTable::newSlot()
{
    const int slot = static_cast<int>(m_alive.size());
    // Slots are handed out one after another, so at most one chunk is missing here.
    const SlotPlace place = placeOf(static_cast<size_t>(slot));
    if (place.chunk >= m_chunks.size()) m_chunks.emplace_back();
    // Made records must come before packed ones in a chunk, so the packed ones are made into
    // values before a new made record goes behind them.
    if (!m_chunks[place.chunk].packed.empty()) unpackChunk(place.chunk);
    // A chunk gets its final capacity when its first values are made, so its
    // records never move; its cells are made record by record, so a loader
    // writes each record's memory once while it is fresh instead of first
    // filling the whole chunk.
    std::vector<Variant> &cells = m_chunks[place.chunk].cells;
    cells.reserve(chunkSlots(place.chunk) * m_cellsPerSlot);
    cells.resize(cells.size() + m_cellsPerSlot, Variant::null());
    m_alive.push_back(1);
    return slot;
}

// Appends the packed records' values behind the cells already made, which keeps every record at
// the index its slot implies. It is const because plain reads trigger it through slotData; only
// the mutable chunks change.
void MemTable::unpackChunk(size_t chunk) const
{
    Chunk &c = m_chunks[chunk];
    c.cells.reserve(chunkSlots(chunk) * m_cellsPerSlot);
    for (const PackedCell &p : c.packed) {
        // A boxed cell holds no value itself: its number is an index into c.boxed, and the Variant
        // is moved out because the boxed list is dropped below.
        if (p.type == PackedCell::Boxed) c.cells.push_back(std::move(c.boxed[static_cast<size_t>(p.number)].value));
        else c.cells.push_back(p.unpack(c.text.data()));
    }
    if (c.cells.size() < chunkSlots(chunk) * m_cellsPerSlot) {
        // A load still appends here: its buffers keep their room.
        c.packed.clear();
        c.text.clear();
        c.boxed.clear();
    } else {
        // A full chunk takes no more records, so its packed buffers are given back instead of just
        // emptied.
        c.packed = {};
        c.text = {};
        c.boxed = {};
    }
}

// Cuts the storage only. The caller shortens m_alive and m_list to match, as rollbackLoad does.
void MemTable::truncateSlots(size_t kept)
{
    if (kept == 0) {
        m_chunks.clear();
        return;
    }
    const SlotPlace last = placeOf(kept - 1);
    if (m_chunks.size() > last.chunk + 1) m_chunks.resize(last.chunk + 1);
    if (last.chunk >= m_chunks.size()) return;
    // The records past the kept ones go; new ones are made Null again.
    Chunk &c = m_chunks[last.chunk];
    const size_t keptCells = (last.offset + 1) * m_cellsPerSlot;
    // The cut falls among or right behind the made records, so every packed record lies past it
    // and goes as a whole.
    if (c.cells.size() >= keptCells) {
        c.cells.erase(c.cells.begin() + static_cast<std::ptrdiff_t>(keptCells), c.cells.end());
        c.packed = {};
        c.text = {};
        c.boxed = {};
        return;
    }
    // The cut falls among the packed records. With 3 columns, 2 records made (6 cells) and 5
    // records to keep (15 cells), the first 9 packed cells stay.
    const size_t keptPacked = keptCells - c.cells.size();
    if (c.packed.size() <= keptPacked) return;
    // Boxed values are kept in record order: those of the dropped records are the last ones.
    size_t keptBoxed = c.boxed.size();
    // The lowest boxed index among the dropped cells is where the boxed list is cut. With no boxed
    // cell among them the list keeps its length.
    for (size_t i = keptPacked; i < c.packed.size(); ++i)
        if (c.packed[i].type == PackedCell::Boxed) keptBoxed = std::min(keptBoxed, static_cast<size_t>(c.packed[i].number));
    c.boxed.resize(keptBoxed);
    c.packed.resize(keptPacked);
}

// The slot stays in m_alive as dead, so its number is not given to the next record and a bookmark
// of the deleted one finds nothing. Setting the cells to Null releases the values they held.
void MemTable::freeSlot(int slot)
{
    m_alive[static_cast<size_t>(slot)] = 0;
    Variant *rec = slotData(slot);
    for (int c = 0; c < m_cols; ++c) rec[c] = Variant::null();
}

int MemTable::slotOf(Bookmark b) const
{
    if (b.isNull()) return -1;
    // With a base of 100 and 5 slots, id 103 is slot 3, while id 98, from before the last
    // clearing, gives -2 and is refused.
    const int64_t slot = b.id() - m_slotBase;
    if (slot < 0 || slot >= static_cast<int64_t>(m_alive.size()) || !m_alive[static_cast<size_t>(slot)]) return -1;
    return static_cast<int>(slot);
}

void MemTable::eraseFromList(int slot)
{
    const auto it = std::find(m_list.begin(), m_list.end(), slot);
    if (it != m_list.end()) m_list.erase(it);
}

void MemTable::InternalOpen()
{
    // Must come before m_alive is cleared: the base moves past every id given out so far, so
    // bookmarks from earlier contents cannot match new records.
    m_slotBase += static_cast<int64_t>(m_alive.size());
    m_cols = DataColumnCount();
    m_cellsPerSlot = static_cast<size_t>(std::max(m_cols, 1));
    m_chunks.clear();
    m_alive.clear();
    m_list.clear();
    m_view.clear();
    m_tree->reset();
    viewChanged();
    rebuildView(); // resolves the sort order, so a bad one fails the open
}

void MemTable::InternalClose()
{
    // A load that failed part way ends with the table.
    m_loading = false;
    // Taken before the clear below, for the same reason as in InternalOpen.
    m_slotBase += static_cast<int64_t>(m_alive.size());
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_alive.clear();
    m_list.clear();
    m_view.clear();
    m_viewPos.clear();
    m_tree->reset();
    viewChanged();
}

// The row must lie within the view. Unlike ViewValue, this makes the whole chunk of the record
// into values, since the caller gets a pointer to adjacent Variants.
const Variant *MemTable::ViewRecord(int row) const
{
    return slotData(m_view[static_cast<size_t>(row)]);
}

Variant MemTable::ViewValue(int row, int column) const
{
    if (static_cast<size_t>(row) >= m_view.size()) return Variant::null(); // a negative row too
    const SlotPlace p = placeOf(static_cast<size_t>(m_view[static_cast<size_t>(row)]));
    const Chunk &c = m_chunks[p.chunk];
    // A chunk holds its records made into values first, then those still
    // packed, both m_cellsPerSlot cells a record: past the made cells, the
    // same index counts on in the packed ones.
    const size_t at = p.offset * m_cellsPerSlot + static_cast<size_t>(column);
    // With 3 columns and 2 made records there are 6 cells; column 1 of the record at offset 4 is
    // index 13, hence packed cell 7.
    if (at < c.cells.size()) return c.cells[at];
    const PackedCell &cell = c.packed[at - c.cells.size()];
    if (cell.type == PackedCell::Boxed) return c.boxed[static_cast<size_t>(cell.number)].value;
    return cell.unpack(c.text.data());
}

Bookmark MemTable::ViewBookmark(int row) const
{
    if (row < 0 || row >= ViewCount()) return Bookmark();
    return toBookmark(m_view[static_cast<size_t>(row)]);
}

int MemTable::ViewRowOf(Bookmark bookmark) const
{
    const int slot = slotOf(bookmark);
    if (slot < 0) return -1;
    // The slot-to-row index is rebuilt only when asked for after a change, so a series of changes
    // costs one pass, and lookups in between are direct. Slots not in the view keep -1.
    if (m_viewPosDirty || m_viewPos.size() != m_alive.size()) {
        m_viewPos.assign(m_alive.size(), -1);
        for (size_t i = 0; i < m_view.size(); ++i) m_viewPos[static_cast<size_t>(m_view[i])] = static_cast<int>(i);
        m_viewPosDirty = false;
    }
    return m_viewPos[static_cast<size_t>(slot)];
}

// Stores the posted values and returns the row where the record now stands. The values are moved
// out of the caller's vector.
int MemTable::InternalPost(int row, bool inserting, std::vector<Variant> &values)
{
    if (!inserting) {
        const int slot = m_view[static_cast<size_t>(row)];
        std::move(values.begin(), values.end(), slotData(slot));
        // Without a tree the row stays where it is, even if the edit changed a sort key or the
        // filter's verdict. A tree is rebuilt, and the record may land on another row.
        if (m_tree->Active()) {
            rebuildView();
            // A record that is no longer in the view yields row 0 rather than -1.
            return std::max(0, ViewRowOf(toBookmark(slot)));
        }
        return row;
    }
    const int slot = newSlot();
    std::move(values.begin(), values.end(), slotData(slot));
    if (row < ViewCount()) {
        const int before = m_view[static_cast<size_t>(row)];
        // View rows and stored positions differ under a filter or sort, so the place in m_list is
        // found through the record shown at that row, not through the row number.
        m_list.insert(std::find(m_list.begin(), m_list.end(), before), slot);
        m_view.insert(m_view.begin() + row, slot);
    } else {
        m_list.push_back(slot);
        m_view.push_back(slot);
        row = ViewCount() - 1;
    }
    viewChanged();
    if (m_tree->Active()) {
        m_tree->applyExpansion(slot);
        return std::max(0, ViewRowOf(toBookmark(slot)));
    }
    return row;
}

void MemTable::InternalDelete(int row)
{
    // The slot must be read before its row leaves the view; afterwards the same index names the
    // next record.
    const int slot = m_view[static_cast<size_t>(row)];
    m_view.erase(m_view.begin() + row);
    eraseFromList(slot);
    freeSlot(slot);
    viewChanged();
    if (m_tree->Active()) rebuildView();
}

void MemTable::InternalResync()
{
    rebuildView();
}

// --- View ---

std::vector<MemTable::SortItem> MemTable::parseSortOrder(const QString &order) const
{
    // "Nazev; Datum zmeny desc" gives Nazev ascending and "Datum zmeny" descending. Empty parts
    // are skipped, so an empty order yields no items.
    std::vector<SortItem> items;
    QString normalized = order;
    normalized.replace(QLatin1Char(';'), QLatin1Char(','));
    for (const QString &part : normalized.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        bool descending = false;
        // Only a last word behind another one can be a direction, so a field called Desc can still
        // be sorted by. The remaining words are joined again, which allows names with spaces.
        if (words.size() > 1) {
            const QString dir = words.last();
            if (dir.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) descending = true;
            if (descending || dir.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0) words.removeLast();
        }
        items.push_back({FieldByName(words.join(QLatin1Char(' '))), descending});
    }
    return items;
}

namespace {
// Ranks of texts by the collator: each distinct text gets its sort key once
// (making keys is what sorting text costs), the keys are sorted once, and
// the records then compare numbers.
void rankTexts(const QCollator &collator, const std::vector<QString> &texts, const std::vector<uint8_t> &isNull,
               std::vector<double> &ranks)
{
    // Keyed by the exact text, so "a" and "A" get a sort key each; whether they are equal is
    // decided later by comparing the keys.
    QHash<QString, int> distinct;
    distinct.reserve(static_cast<qsizetype>(texts.size() / 4 + 16));
    std::vector<QCollatorSortKey> keys;
    std::vector<int> keyOf(texts.size(), -1);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (isNull[i]) continue;
        auto it = distinct.find(texts[i]);
        if (it == distinct.end()) {
            it = distinct.insert(texts[i], static_cast<int>(keys.size()));
            keys.push_back(collator.sortKey(texts[i]));
        }
        keyOf[i] = it.value();
    }
    std::vector<int> order(keys.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    std::sort(order.begin(), order.end(), [&keys](int a, int b) {
        return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
    });
    std::vector<double> rankOfKey(keys.size());
    double rank = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        // The rank grows only where neighbouring keys differ. Ignoring case, "b", "A", "a" get
        // ranks 1, 0, 0, so the last two tie and the next sort column decides.
        if (k > 0 && keys[static_cast<size_t>(order[k - 1])].compare(keys[static_cast<size_t>(order[k])]) != 0) ++rank;
        rankOfKey[static_cast<size_t>(order[k])] = rank;
    }
    ranks.assign(texts.size(), 0);
    for (size_t i = 0; i < texts.size(); ++i)
        if (keyOf[i] >= 0) ranks[i] = rankOfKey[static_cast<size_t>(keyOf[i])];
}

// A number as an unsigned key in the same order, above 0, which stands for
// Null; both zeros are one key.
uint64_t orderedKey(double x)
{
    // Negative zero compares equal to 0 and is replaced by positive zero; their bits differ and
    // would otherwise give two keys.
    if (x == 0) x = 0;
    const auto bits = std::bit_cast<uint64_t>(x);
    // Positive numbers get the top bit set; negative ones have all bits inverted, so a larger
    // magnitude gives a smaller key. 1.0 becomes 0xBFF0000000000000, 0 becomes 0x8000000000000000
    // and -1.0 becomes 0x400FFFFFFFFFFFFF.
    return bits >> 63 ? ~bits : bits | (uint64_t(1) << 63);
}
} // namespace

void MemTable::sortSlots(std::vector<int> &candidates)
{
    const std::vector<SortItem> items = parseSortOrder(m_sortOrder);
    // Without sort items the candidates keep the stored order in which they came.
    if (items.empty() || candidates.size() < 2) return;
    const size_t n = candidates.size();
    QCollator collator{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    collator.setCaseSensitivity(TextCaseInsensitive() ? Qt::CaseInsensitive : Qt::CaseSensitive);

    // One key per record and column, made once: Null first, texts as their
    // rank among the column's texts, a descending column with its keys
    // reversed. The comparisons then only compare integers.
    std::vector<std::vector<uint64_t>> keys(items.size());
    std::vector<uint8_t> isNull(n);
    std::vector<double> numbers(n);
    std::vector<QString> texts;
    for (size_t k = 0; k < items.size(); ++k) {
        const Field *f = items[k].field;
        // Fields of unknown or variant type have no one numeric order, so they are compared as
        // text.
        const bool text = IsTextFieldType(f->DataType()) || f->DataType() == ftUnknown || f->DataType() == ftVariant;
        if (text) texts.assign(n, QString());
        for (size_t i = 0; i < n; ++i) {
            const Variant v = RecordFieldValue(slotData(candidates[i]), f);
            isNull[i] = v.isClear();
            // The numbers and texts of a Null record are left as they are; isNull keeps them from
            // being read.
            if (isNull[i]) continue;
            if (text) {
                texts[i] = v.toString();
                continue;
            }
            try {
                numbers[i] = v.toDouble();
            } catch (const Exception &) {
                // A value that has no number sorts as 0 instead of failing the whole view.
                numbers[i] = 0;
            }
        }
        if (text) rankTexts(collator, texts, isNull, numbers);
        std::vector<uint64_t> &column = keys[k];
        column.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const uint64_t key = isNull[i] ? 0 : orderedKey(numbers[i]);
            // Inverting the bits reverses the order, Null included: its key 0 becomes the largest,
            // so Null comes last in a descending column.
            column[i] = items[k].descending ? ~key : key;
        }
    }
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    // Sorts positions rather than slots, because the keys are indexed by position. Records equal
    // in every column keep their stored order.
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        for (const std::vector<uint64_t> &column : keys) {
            const uint64_t x = column[static_cast<size_t>(a)], y = column[static_cast<size_t>(b)];
            if (x != y) return x < y;
        }
        return false;
    });
    std::vector<int> sorted(n);
    for (size_t i = 0; i < n; ++i) sorted[i] = candidates[static_cast<size_t>(order[i])];
    candidates.swap(sorted);
}

void MemTable::rebuildView()
{
    std::vector<int> candidates;
    // Starts from m_list, not from the old view, so records hidden before can appear again.
    // Filtering and sorting read through slotData and so unpack the chunks they touch; with
    // neither and no tree, packed chunks stay packed.
    if (HasActiveFilter()) {
        candidates.reserve(m_list.size());
        for (int slot : m_list)
            if (RecordAccepted(slotData(slot))) candidates.push_back(slot);
    } else {
        candidates = m_list;
    }
    sortSlots(candidates);
    // The tree gets the records already filtered and sorted.
    if (m_tree->Active()) m_view = m_tree->build(candidates);
    else m_view.swap(candidates);
    viewChanged();
    RecordsChanged(false);
}

void MemTable::SortByFields(const QString &order)
{
    // A closed table only remembers the text; its names are resolved when InternalOpen rebuilds
    // the view.
    if (!Active()) {
        m_sortOrder = order;
        return;
    }
    CheckBrowseMode();
    parseSortOrder(order); // unknown names raise before anything changes
    m_sortOrder = order;
    // The cursor's record and row are noted before the rebuild, since row numbers mean something
    // else after it.
    const Bookmark b = GetBookmark();
    const int row = CurrentRow();
    rebuildView();
    SetCursorAfterViewChange(b, row);
    DataSetChanged({RowChange::Reset, -1});
}

void MemTable::ClearRecords()
{
    // Advances the base before the slots are forgotten, so bookmarks of the dropped records find
    // nothing even after a reload.
    m_slotBase += static_cast<int64_t>(m_alive.size());
    m_chunks.clear();
    m_alive.clear();
    m_list.clear();
    m_view.clear();
    m_tree->reset();
    viewChanged();
    RecordsChanged(false);
}

void MemTable::EmptyTable()
{
    CheckActive();
    // A pending edit is given up first, while the record it belongs to still exists.
    Cancel();
    ClearRecords();
    SetCursorAfterViewChange(Bookmark(), 0);
    DataSetChanged({RowChange::Reset, -1});
}

// --- Bulk loading ---

void MemTable::BeginLoad(qsizetype expectedRecords)
{
    CheckActive();
    CheckBrowseMode();
    StartLoad(expectedRecords);
}

// Ends a load like EndLoad, but neither moves the cursor nor notifies. Does nothing when no load
// is running.
void MemTable::FinishLoad()
{
    if (!m_loading) return;
    completeLoad();
    rebuildView();
}

void MemTable::StartLoad(qsizetype expectedRecords)
{
    if (m_loading) Error(QStringLiteral("BeginLoad called twice"));
    m_loading = true;
    // Marks where the load begins: conversion starts at this slot, and a rollback drops this slot
    // and those after it.
    m_loadFirstSlot = static_cast<int>(m_alive.size());
    m_targets.resize(static_cast<size_t>(m_cols));
    for (int c = 0; c < m_cols; ++c) m_targets[static_cast<size_t>(c)] = FieldValueVarType(DataColumnField(c)->DataType());
    if (expectedRecords > 0) {
        // The count is only a hint for reserving. In an empty table 100 expected records reach
        // slot 100, which is in chunk 3, so room for 4 chunks is reserved.
        m_chunks.reserve(placeOf(m_alive.size() + static_cast<size_t>(expectedRecords)).chunk + 1);
        m_alive.reserve(m_alive.size() + static_cast<size_t>(expectedRecords));
        m_list.reserve(m_list.size() + static_cast<size_t>(expectedRecords));
    }
}

Variant *MemTable::AppendRecordData()
{
    if (!m_loading) Error(QStringLiteral("AppendRecordData outside BeginLoad/EndLoad"));
    const int slot = newSlot();
    // The record is in the stored order at once but enters the view only at the rebuild that ends
    // the load.
    m_list.push_back(slot);
    return slotData(slot);
}

PackedRecord MemTable::AppendPackedRecord()
{
    if (!m_loading) Error(QStringLiteral("AppendPackedRecord outside a load"));
    // Does not go through newSlot, which would unpack the chunk: packed records may follow made
    // ones, so the chunk can stay as it is.
    const int slot = static_cast<int>(m_alive.size());
    const SlotPlace place = placeOf(static_cast<size_t>(slot));
    if (place.chunk >= m_chunks.size()) {
        m_chunks.emplace_back();
        Chunk &fresh = m_chunks.back();
        fresh.packed.reserve(chunkSlots(place.chunk) * m_cellsPerSlot);
        // The texts of the chunk before, per record and an eighth more, size
        // this one's: growing the buffer would copy what it holds again and again.
        if (place.chunk > 0) {
            // If a chunk of 512 records held 51,200 text bytes, that is 100 a record, and the next
            // one of 1,024 records reserves 115,200. A chunk already unpacked has no text left, so
            // the estimate is 0 and the buffer simply grows.
            const size_t before = m_chunks[place.chunk - 1].text.size() / chunkSlots(place.chunk - 1);
            fresh.text.reserve(before * chunkSlots(place.chunk) * 9 / 8);
        }
    }
    Chunk &c = m_chunks[place.chunk];
    const size_t first = c.packed.size();
    c.packed.resize(first + m_cellsPerSlot);
    m_alive.push_back(1);
    m_list.push_back(slot);
    return PackedRecord(c.packed.data() + first, m_targets.data(), c.text, c.boxed);
}

void MemTable::normalizeValue(Variant &v, int c) const
{
    const VarTypeCode target = m_targets[static_cast<size_t>(c)];
    // A target of varEmpty means the column takes values of whatever type they have. Null and
    // values already of the target type need no work either.
    if (target == varEmpty || v.type() == target || v.isNull()) return;
    // A value left unassigned is stored as Null, without going through Coerce.
    if (v.isEmpty()) {
        v = Variant::null();
        return;
    }
    const Field *f = DataColumnField(c);
    if (!m_loadErrorsNameField) {
        v = f->Coerce(v);
        return;
    }
    try {
        v = f->Coerce(v);
    } catch (Exception &e) {
        // The exception is caught by reference, so the bare throw passes on the same object, with
        // its own type and the longer message.
        e.setMessage(e.message() + QStringLiteral(". Field: ") + f->FieldName());
        throw;
    }
}

void MemTable::normalizeSlots(int fromSlot)
{
    // Row by row, as the records lie in memory; packed records hold only
    // values of their column's type, but for the boxed ones.
    const SlotPlace from = placeOf(static_cast<size_t>(fromSlot));
    for (size_t k = from.chunk; k < m_chunks.size(); ++k) {
        Chunk &chunk = m_chunks[k];
        const size_t made = chunk.cells.size() / m_cellsPerSlot;
        // Only the first chunk can hold records from before the load; they lie below from.offset
        // and are skipped.
        for (size_t row = k == from.chunk ? from.offset : 0; row < made; ++row) {
            Variant *rec = chunk.cells.data() + row * m_cellsPerSlot;
            for (int c = 0; c < m_cols; ++c) normalizeValue(rec[c], c);
        }
        // Boxed values are not laid out by record, so each carries its own column.
        for (BoxedValue &b : chunk.boxed) normalizeValue(b.value, b.column);
    }
}

void MemTable::NormalizeLastLoaded()
{
    if (m_alive.empty()) return;
    // Unpacks the record's chunk if needed. Records appended packed afterwards go behind the made
    // ones.
    Variant *rec = slotData(static_cast<int>(m_alive.size()) - 1);
    for (int c = 0; c < m_cols; ++c) normalizeValue(rec[c], c);
}

void MemTable::rollbackLoad()
{
    m_loading = false;
    truncateSlots(static_cast<size_t>(m_loadFirstSlot));
    m_alive.resize(static_cast<size_t>(m_loadFirstSlot));
    // Slot numbers only grow, so comparing with the first slot of the load picks out exactly the
    // records to drop.
    m_list.erase(std::remove_if(m_list.begin(), m_list.end(), [this](int s) { return s >= m_loadFirstSlot; }),
                 m_list.end());
    viewChanged();
}

void MemTable::completeLoad()
{
    // Cleared before the conversion, so a load that fails here does not block the next one.
    m_loading = false;
    // Runs only if the conversion raises. The exception then passes through EndLoad or FinishLoad
    // before they rebuild, so the old view stays.
    const auto rollback = OnScopeFailure([this] { rollbackLoad(); });
    normalizeSlots(m_loadFirstSlot);
}

void MemTable::EndLoad()
{
    if (!m_loading) return;
    completeLoad();
    const Bookmark b = GetBookmark();
    const int row = CurrentRow();
    rebuildView();
    SetCursorAfterViewChange(b, row);
    DataSetChanged({RowChange::Reset, -1});
}

int MemTable::DataColumnOf(const QString &name) const
{
    for (int c = 0; c < DataColumnCount(); ++c)
        if (DataColumnField(c)->FieldName().compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void MemTable::CopyStructure(const DataSet &source)
{
    CheckInactive();
    ClearFields();
    GetFieldDefs().clear();
    for (const auto &f : source.GetFields()) {
        // Fields of the other kinds get no definition in this table.
        if (f->FieldKind() != fkData && f->FieldKind() != fkInternalCalc) continue;
        FieldDef &def = GetFieldDefs().add(f->FieldName(), f->DataType(), f->Size(), f->Required());
        def.precision = f->Precision();
    }
}

void MemTable::CopyRows(DataSet &source)
{
    std::vector<Field *> map(static_cast<size_t>(m_cols), nullptr);
    // Source fields are looked up once for the whole copy, not for each row; a column without one
    // maps to null and is passed over in the loop.
    for (int c = 0; c < m_cols; ++c) map[static_cast<size_t>(c)] = source.FindField(DataColumnField(c)->FieldName());
    const int n = source.RecordCount();
    BeginLoad(n);
    {
        // Covers a failure while reading the source, which would otherwise leave the load open and
        // half filled. EndLoad stays outside this block because completeLoad has its own rollback.
        const auto rollback = OnScopeFailure([this] { rollbackLoad(); });
        for (int row = 0; row < n; ++row) {
            Variant *rec = AppendRecordData();
            for (int c = 0; c < m_cols; ++c)
                if (Field *f = map[static_cast<size_t>(c)]) rec[c] = source.RowValue(row, f);
        }
    }
    EndLoad();
}

// --- Records without the cursor ---

Variant MemTable::RecordValue(Bookmark record, const Field *field) const
{
    const int slot = slotOf(record);
    if (slot < 0 || !field) return Variant::null();
    // A field without a data column here gives -1, and so reads as Null.
    const int c = DataColumnOfField(field);
    if (c < 0) return Variant::null();
    return slotData(slot)[c];
}

void MemTable::SetRecordValue(Bookmark record, const Field *field, const Variant &value, bool notify)
{
    const int slot = slotOf(record);
    if (slot < 0) Error(QString::fromLatin1(DbText::RecordNotFound));
    const int c = DataColumnOfField(field);
    if (c < 0) DatabaseErrorFmt(DbText::FieldNotFound, {field->FieldName()}, Name());
    // Coerce runs before the assignment, so a value that does not convert leaves the old one in
    // place. The view is not rebuilt, and the record keeps its row even if a sort key changed.
    slotData(slot)[c] = field->Coerce(value);
    RecordsChanged(false);
    if (notify) {
        const int row = ViewRowOf(record);
        if (row >= 0) DataSetChanged({RowChange::Updated, row});
    }
}

Bookmark MemTable::AddRecord(const std::vector<Variant> &values)
{
    CheckActive();
    const int slot = newSlot();
    Variant *rec = slotData(slot);
    {
        // If a value does not convert, the new slot is taken back from the chunks and from
        // m_alive. m_list needs no undoing, as the slot is added to it only after this block.
        const auto drop = OnScopeFailure([this, slot] {
            truncateSlots(static_cast<size_t>(slot));
            m_alive.pop_back();
        });
        // Missing values at the end stay Null, and surplus ones are ignored.
        for (int c = 0; c < m_cols && c < static_cast<int>(values.size()); ++c)
            rec[c] = DataColumnField(c)->Coerce(values[static_cast<size_t>(c)]);
    }
    m_list.push_back(slot);
    const Bookmark current = GetBookmark();
    const int currentRow = CurrentRow();
    if (m_tree->Active()) {
        rebuildView();
    } else if (RecordAccepted(slotData(slot))) {
        m_view.push_back(slot);
        viewChanged();
    }
    // While a record is being edited or inserted the cursor is left alone.
    if (State() == dsBrowse) SetCursorAfterViewChange(current, currentRow);
    const int row = ViewRowOf(toBookmark(slot));
    // An insertion can be reported only for a known row; with a tree, or when the filter hides the
    // record, the links get a full reset.
    DataSetChanged(m_tree->Active() || row < 0 ? RowChange{RowChange::Reset, -1} : RowChange{RowChange::Inserted, row});
    return toBookmark(slot);
}

void MemTable::RemoveRecord(Bookmark record)
{
    const int slot = slotOf(record);
    if (slot < 0) return;
    // An edit of this very record is cancelled first, because its slot is about to be freed.
    if ((State() == dsEdit && GetBookmark() == record)) Cancel();
    const Bookmark current = GetBookmark();
    const int currentRow = CurrentRow();
    const int row = ViewRowOf(record);
    if (row >= 0) m_view.erase(m_view.begin() + row);
    eraseFromList(slot);
    freeSlot(slot);
    viewChanged();
    if (m_tree->Active()) rebuildView();
    // Removing a row above the cursor moves the rest up by one: with the cursor on row 5 and row 2
    // removed, the fallback is row 4. If the cursor's own row goes, the same number now means the
    // record that followed.
    if (State() == dsBrowse) SetCursorAfterViewChange(current, row >= 0 && row < currentRow ? currentRow - 1 : currentRow);
    DataSetChanged(row >= 0 && !m_tree->Active() ? RowChange{RowChange::Removed, row} : RowChange{RowChange::Reset, -1});
}
