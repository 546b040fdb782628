/*
 * Arranges a table's record slots into a forest by matching parent values to key values, and
 * yields the slots to show, depth first. Control runs through build: it links children, walks from
 * the roots, and returns just the nodes whose ancestors are expanded. A change of expansion is
 * stored first, then the host rebuilds the view through build, the cursor is settled and a reset
 * is announced. The structure queries read the per-slot vectors left by the last build.
 */
#include "MemTableTree.h"

#include "DatabaseError.h"
#include "Field.h"
#include "DataSet.h"

#include <QHash>

namespace {
// Keys of different integer widths (an Int64 parent id against an Integer
// id) must meet: compare them by their text.
QString keyText(const Variant &v)
{
    return v.isClear() ? QString() : v.toString();
}
} // namespace

// Also forgets which nodes were expanded, which build keeps; the active flag and the field names
// stay.
void MemTableTree::reset()
{
    m_expandState.clear();
    m_parent.clear();
    m_firstChild.clear();
    m_nextSibling.clear();
    m_level.clear();
    m_roots.clear();
    m_allOrder.clear();
}

void MemTableTree::SetActive(bool active)
{
    if (active == m_active) return;
    // The fields found are discarded: the calls come before the flag changes, so an exception from
    // either leaves the tree's state as it was.
    if (active && m_table.Active()) {
        m_table.FieldByName(m_keyFieldName);
        m_table.FieldByName(m_refParentFieldName);
    }
    m_active = active;
    if (m_table.Active()) m_table.Resync();
}

bool MemTableTree::expanded(int slot) const
{
    const size_t s = static_cast<size_t>(slot);
    if (s >= m_expandState.size() || m_expandState[s] < 0) return m_defaultExpanded;
    return m_expandState[s] != 0;
}

std::vector<int> MemTableTree::build(const std::vector<int> &candidates)
{
    const size_t slotCount = m_host.TreeSlotCount();
    m_parent.assign(slotCount, -1);
    m_firstChild.assign(slotCount, -1);
    m_nextSibling.assign(slotCount, -1);
    m_level.assign(slotCount, 0);
    // Resized, not assigned: choices already made for a slot survive the rebuild, and slots added
    // since start at -1, the default.
    m_expandState.resize(slotCount, -1);
    m_roots.clear();
    m_allOrder.clear();
    m_allOrder.reserve(candidates.size());

    const int keyColumn = m_host.TreeDataColumnOf(m_keyFieldName);
    const int parentColumn = m_host.TreeDataColumnOf(m_refParentFieldName);
    if (keyColumn < 0) DatabaseErrorFmt(DbText::FieldNotFound, {m_keyFieldName}, m_table.Name());
    if (parentColumn < 0) DatabaseErrorFmt(DbText::FieldNotFound, {m_refParentFieldName}, m_table.Name());

    QHash<QString, int> byKey;
    byKey.reserve(static_cast<qsizetype>(candidates.size()));
    // Of duplicate keys the first record wins: insert backwards.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const Variant &k = m_host.TreeSlotData(*it)[keyColumn];
        if (!k.isClear()) byKey.insert(keyText(k), *it);
    }
    // Remembers each parent's last linked child, so the next one is appended without walking the
    // list and siblings keep the candidates' order.
    std::vector<int> lastChild(slotCount, -1);
    std::vector<int> pendingRoots;
    for (int slot : candidates) {
        const Variant &p = m_host.TreeSlotData(slot)[parentColumn];
        const int parent = p.isClear() ? -1 : byKey.value(keyText(p), -1);
        // byKey holds candidates only, so a parent that was filtered out gives -1 just as a clear
        // parent value does. A record naming itself would otherwise become its own child.
        if (parent < 0 || parent == slot) {
            m_roots.push_back(slot);
            continue;
        }
        m_parent[static_cast<size_t>(slot)] = parent;
        if (lastChild[static_cast<size_t>(parent)] < 0) m_firstChild[static_cast<size_t>(parent)] = slot;
        else m_nextSibling[static_cast<size_t>(lastChild[static_cast<size_t>(parent)])] = slot;
        lastChild[static_cast<size_t>(parent)] = slot;
    }

    std::vector<uint8_t> visited(slotCount, 0);
    std::vector<int> visible;
    visible.reserve(candidates.size());
    // Depth first; `shown` tells whether every ancestor is expanded.
    struct Frame {
        int slot;
        bool shown;
    };
    std::vector<Frame> stack;
    std::vector<int> children;
    auto walk = [&](int root) {
        stack.push_back({root, true});
        while (!stack.empty()) {
            const Frame f = stack.back();
            stack.pop_back();
            const size_t s = static_cast<size_t>(f.slot);
            if (visited[s]) continue;
            visited[s] = 1;
            const int parent = m_parent[s];
            m_level[s] = parent < 0 ? 0 : m_level[static_cast<size_t>(parent)] + 1;
            m_allOrder.push_back(f.slot);
            if (f.shown) visible.push_back(f.slot);
            // Children of a collapsed node are still walked, merely not shown: they need a level
            // and a place in m_allOrder, which Locate searches.
            const bool childrenShown = f.shown && expanded(f.slot);
            children.clear();
            for (int c = m_firstChild[s]; c >= 0; c = m_nextSibling[static_cast<size_t>(c)]) children.push_back(c);
            // Pushed in reverse because the stack pops the last one first: children 4, 7, 9 go on
            // as 9, 7, 4 and come off as 4, 7, 9.
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, childrenShown});
        }
    };
    for (int root : m_roots) walk(root);
    // Records in a parent cycle are reached from no root: they become roots.
    for (int slot : candidates) {
        if (visited[static_cast<size_t>(slot)]) continue;
        const int oldParent = m_parent[static_cast<size_t>(slot)];
        // Take records A and B, each the other's parent, with A first: A is cut from B's list and
        // walked as a root at level 0, then B follows at level 1. Without the cut, Children would
        // still return A under B.
        if (oldParent >= 0) {
            // Unlink from the old parent's child list.
            int *link = &m_firstChild[static_cast<size_t>(oldParent)];
            while (*link >= 0 && *link != slot) link = &m_nextSibling[static_cast<size_t>(*link)];
            // link addresses either the parent's m_firstChild entry or a sibling's m_nextSibling
            // entry, so removing the head needs no case of its own.
            if (*link == slot) *link = m_nextSibling[static_cast<size_t>(slot)];
            m_nextSibling[static_cast<size_t>(slot)] = -1;
        }
        m_parent[static_cast<size_t>(slot)] = -1;
        m_roots.push_back(slot);
        walk(slot);
    }
    return visible;
}

int MemTableTree::NodeLevel(int row) const
{
    const Bookmark b = m_host.TreeViewBookmark(row);
    const int slot = m_host.TreeSlotOf(b);
    // SetActive(false) leaves the last build's vectors filled, so the flag must be tested as well
    // as the range.
    if (!m_active || slot < 0 || static_cast<size_t>(slot) >= m_level.size()) return 0;
    return m_level[static_cast<size_t>(slot)];
}

bool MemTableTree::NodeHasChildren(int row) const
{
    const int slot = m_host.TreeSlotOf(m_host.TreeViewBookmark(row));
    if (!m_active || slot < 0 || static_cast<size_t>(slot) >= m_firstChild.size()) return false;
    // True for a collapsed node too, since the links do not depend on what is shown.
    return m_firstChild[static_cast<size_t>(slot)] >= 0;
}

bool MemTableTree::NodeExpanded(int row) const
{
    const int slot = m_host.TreeSlotOf(m_host.TreeViewBookmark(row));
    return slot >= 0 && expanded(slot);
}

void MemTableTree::applyExpansion(int keepSlot)
{
    m_host.TreeRebuildView();
    // The current record may have been hidden under a collapsed node: its
    // nearest visible ancestor becomes current.
    int slot = keepSlot;
    // If record 5 lies under 3, and 3 under the just collapsed 1, the climb goes 5, 3, 1 and stops
    // at 1, which has a row. With no visible ancestor it ends at -1, and an empty bookmark is
    // passed with the current row as fallback.
    while (slot >= 0 && m_host.TreeViewRowOf(m_host.TreeBookmarkOf(slot)) < 0)
        slot = static_cast<size_t>(slot) < m_parent.size() ? m_parent[static_cast<size_t>(slot)] : -1;
    if (m_table.State() == dsBrowse)
        m_host.TreeSetCursorAfterViewChange(slot >= 0 ? m_host.TreeBookmarkOf(slot) : Bookmark(), m_table.CurrentRow());
}

void MemTableTree::SetNodeExpanded(int row, bool expand)
{
    const int slot = m_host.TreeSlotOf(m_host.TreeViewBookmark(row));
    if (slot < 0 || expanded(slot) == expand) return;
    m_table.CheckBrowseMode();
    m_expandState[static_cast<size_t>(slot)] = expand ? 1 : 0;
    // An inactive tree just remembers the choice for a later build.
    if (!m_active) return;
    applyExpansion(m_host.TreeSlotOf(m_table.GetBookmark()));
    m_host.TreeViewChanged({RowChange::Reset, -1});
}

void MemTableTree::FullExpand()
{
    // Writes an explicit state for each existing slot, overriding earlier choices and the default;
    // slots added later still follow the default.
    m_expandState.assign(m_host.TreeSlotCount(), 1);
    if (!m_active || !m_table.Active()) return;
    m_table.CheckBrowseMode();
    applyExpansion(m_host.TreeSlotOf(m_table.GetBookmark()));
    m_host.TreeViewChanged({RowChange::Reset, -1});
}

void MemTableTree::FullCollapse()
{
    m_expandState.assign(m_host.TreeSlotCount(), 0);
    if (!m_active || !m_table.Active()) return;
    m_table.CheckBrowseMode();
    applyExpansion(m_host.TreeSlotOf(m_table.GetBookmark()));
    m_host.TreeViewChanged({RowChange::Reset, -1});
}

bool MemTableTree::Locate(const QString &keyFields, const std::vector<Variant> &keyValues, TLocateOptions options)
{
    if (!m_active) return m_table.Locate(keyFields, keyValues, options);
    m_table.CheckBrowseMode();
    const std::vector<Field *> fields = m_table.GetFieldList(keyFields);
    const size_t k = std::min(fields.size(), keyValues.size());
    for (int slot : m_allOrder) {
        bool match = true;
        for (size_t i = 0; i < k && match; ++i)
            match = DataSet::ValueMatches(m_host.TreeRecordFieldValue(m_host.TreeSlotData(slot), fields[i]), keyValues[i],
                                          options);
        if (!match) continue;
        bool changed = false;
        for (int p = m_parent[static_cast<size_t>(slot)]; p >= 0; p = m_parent[static_cast<size_t>(p)]) {
            if (!expanded(p)) {
                m_expandState[static_cast<size_t>(p)] = 1;
                changed = true;
            }
        }
        if (changed) {
            // The rebuild refills m_allOrder, the vector this loop is running over, so the
            // function must return without another iteration.
            applyExpansion(m_host.TreeSlotOf(m_table.GetBookmark()));
            m_host.TreeViewChanged({RowChange::Reset, -1});
        }
        m_table.GotoBookmark(m_host.TreeBookmarkOf(slot));
        return true;
    }
    return false;
}

std::vector<Bookmark> MemTableTree::Roots() const
{
    std::vector<Bookmark> out;
    for (int slot : m_roots) out.push_back(m_host.TreeBookmarkOf(slot));
    return out;
}

std::vector<Bookmark> MemTableTree::Children(Bookmark node) const
{
    std::vector<Bookmark> out;
    const int slot = m_host.TreeSlotOf(node);
    if (slot < 0 || static_cast<size_t>(slot) >= m_firstChild.size()) return out;
    for (int c = m_firstChild[static_cast<size_t>(slot)]; c >= 0; c = m_nextSibling[static_cast<size_t>(c)])
        out.push_back(m_host.TreeBookmarkOf(c));
    return out;
}

Bookmark MemTableTree::Parent(Bookmark node) const
{
    const int slot = m_host.TreeSlotOf(node);
    // An empty bookmark is the answer both for a root and for a record that has no slot.
    if (slot < 0 || static_cast<size_t>(slot) >= m_parent.size()) return Bookmark();
    const int p = m_parent[static_cast<size_t>(slot)];
    return p < 0 ? Bookmark() : m_host.TreeBookmarkOf(p);
}
