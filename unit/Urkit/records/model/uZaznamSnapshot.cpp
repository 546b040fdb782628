#include "uZaznamSnapshot.h"

#include "DataSet.h"
#include "Field.h"
#include "ScopeGuard.h"
#include "uZaznamList.h"

#include <algorithm>

namespace {

// Writes the values of a row into the current row of ds; an existing row is
// edited only when something differs.
void writeRow(DataSet &ds, const std::vector<std::pair<QString, Variant>> &row, bool inserting)
{
    bool editing = inserting;
    for (const auto &[name, value] : row) {
        Field *f = ds.FindField(name);
        if (!f || f->IsCalculated()) continue;
        if (!inserting && ZaznamSameValue(f->Value(), value)) continue;
        if (!editing) {
            ds.Edit();
            editing = true;
        }
        // A read-only column (the key) held this value before the save too.
        const bool readOnly = f->ReadOnly();
        f->SetReadOnly(false);
        const auto back = OnScopeExit([f, readOnly] { f->SetReadOnly(readOnly); });
        f->SetValue(value);
    }
    if (editing) ds.Post();
}

// Puts a bound record's dataset on the record's row (any read does).
void positionOnRow(const TZaznamBase &zaznam, const DataSet &ds)
{
    if (ds.FieldCount() > 0) zaznam.GetVariant(ds.GetFields()[0]->FieldName());
}

} // namespace

TZaznamSnapshot TakeZaznamSnapshot(const TZaznamBase &zaznam)
{
    TZaznamSnapshot s;
    s.OldData = zaznam.GetOldData();
    s.IdVP = zaznam.IdVP();
    DataSet *ds = zaznam.GetDataSet();
    if (!ds) {
        s.Values = zaznam.GetData();
        return s;
    }
    s.Bound = true;
    if (!ds->Active() || ds->IsEmpty()) return s;
    positionOnRow(zaznam, *ds);
    s.RowNo = ds->RecNo();
    for (const auto &f : ds->GetFields())
        if (!f->IsCalculated()) s.Row.emplace_back(f->FieldName(), f->Value());
    return s;
}

void RestoreZaznamSnapshot(TZaznamBase &zaznam, const TZaznamSnapshot &s, bool rowDeleted)
{
    DataSet *ds = zaznam.GetDataSet();
    if (!s.Bound) {
        for (qsizetype i = 0; i < s.Values.size(); ++i) zaznam.SetVariantValue(static_cast<int>(i), s.Values.at(i));
    } else if (ds && ds->Active() && s.RowNo > 0) {
        // A row left half-written by the failed save is dropped: its values come back below.
        if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
        if (rowDeleted) {
            if (s.RowNo <= ds->RecordCount()) {
                ds->SetRecNo(s.RowNo);
                ds->Insert();
            } else {
                ds->Append();
            }
        } else {
            positionOnRow(zaznam, *ds);
        }
        writeRow(*ds, s.Row, rowDeleted);
        if (rowDeleted) zaznam.ReloadBookmark();
    }
    const TFieldDefsMXArray &defs = zaznam.FieldDefs();
    for (size_t i = 0; i < defs.size() && static_cast<qsizetype>(i) < s.OldData.size(); ++i)
        zaznam.SetOldFieldValue(defs[i].FieldName, s.OldData.at(static_cast<qsizetype>(i)), true);
    zaznam.SetIdVP(s.IdVP);
}

// --- TZaznamListRestorePoint ---

TZaznamListRestorePoint::TZaznamListRestorePoint(TZaznamList &list) : m_list(list)
{
    m_items.reserve(static_cast<size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        Item item;
        item.zaznam = list.GetZaznam(i);
        item.snapshot = TakeZaznamSnapshot(*item.zaznam);
        m_items.push_back(std::move(item));
    }
}

TZaznamListRestorePoint::~TZaznamListRestorePoint() = default;

void TZaznamListRestorePoint::Remove(TZaznamBase *item)
{
    // The class's deletion may have retired it from the list already.
    if (m_list.IndexOf(item) < 0 && !m_list.IsRetired(item)) return;
    // The items it owns go with it, and theirs with them.
    std::vector<TZaznamBase *> gone{item};
    for (size_t k = 0; k < gone.size(); ++k)
        for (int j = 0; j < m_list.Count(); ++j)
            if (m_list.GetZaznam(j)->Owner() == gone[k]) gone.push_back(m_list.GetZaznam(j));
    for (TZaznamBase *z : gone) {
        std::unique_ptr<TZaznamBase> taken = m_list.Extract(z);
        if (!taken) taken = m_list.Unretire(z);
        const auto it = std::find_if(m_items.begin(), m_items.end(), [z](const Item &i) { return i.zaznam == z; });
        if (it == m_items.end()) continue; // made during the save: freed
        it->removed = std::move(taken);
        it->wasRemoved = true;
    }
}

void TZaznamListRestorePoint::Rollback()
{
    std::vector<Item *> present;
    int pos = 0;
    for (Item &item : m_items) {
        if (item.removed) {
            m_list.Insert(pos++, std::move(item.removed));
            present.push_back(&item);
            continue;
        }
        const int i = m_list.IndexOf(item.zaznam);
        if (i < 0) continue; // freed by someone else meanwhile: nothing to put back
        pos = i + 1;
        present.push_back(&item);
    }
    // Rows in their order: a row put back finds the rows before it in place.
    std::stable_sort(present.begin(), present.end(),
                     [](const Item *a, const Item *b) { return a->snapshot.RowNo < b->snapshot.RowNo; });
    for (Item *item : present) RestoreZaznamSnapshot(*item->zaznam, item->snapshot, item->wasRemoved);
}
