#pragma once
// The tree view of a memory table: records arranged under their parents by
// KeyFieldName and RefParentFieldName, shown depth first, children in the
// table's sort order, the children of collapsed nodes hidden. A record whose
// parent is missing or filtered out is a root; so is one caught in a cycle.

#include "DataSetTypes.h"
#include "MemTableTreeHost.h"
#include "Variant.h"

#include <QString>
#include <vector>

class DataSet;

class MemTableTree {
public:
    explicit MemTableTree(MemTableTreeHost &host) : m_host(host), m_table(host.TreeDataSet()) {}

    bool Active() const { return m_active; }
    // Rebuilds the view of an open table.
    void SetActive(bool active);
    const QString &KeyFieldName() const { return m_keyFieldName; }
    void SetKeyFieldName(const QString &name) { m_keyFieldName = name; }
    const QString &RefParentFieldName() const { return m_refParentFieldName; }
    void SetRefParentFieldName(const QString &name) { m_refParentFieldName = name; }
    // Whether nodes not expanded or collapsed explicitly show their children.
    bool DefaultNodeExpanded() const { return m_defaultExpanded; }
    void SetDefaultNodeExpanded(bool expanded) { m_defaultExpanded = expanded; }

    // Nodes of view rows.
    int NodeLevel(int row) const;
    bool NodeHasChildren(int row) const;
    bool NodeExpanded(int row) const;
    void SetNodeExpanded(int row, bool expanded);
    void FullExpand();
    void FullCollapse();

    // Searches every node, collapsed ones included, in tree order; expands
    // the path to the found node and makes it current.
    bool Locate(const QString &keyFields, const std::vector<Variant> &keyValues, TLocateOptions options = {});
    bool Locate(const QString &keyFields, const Variant &keyValue, TLocateOptions options = {})
    {
        return Locate(keyFields, std::vector<Variant>{keyValue}, options);
    }

    // The structure over the records the filter accepts.
    std::vector<Bookmark> Roots() const;
    std::vector<Bookmark> Children(Bookmark node) const;
    Bookmark Parent(Bookmark node) const;

private:
    friend class MemTable;
    // Arranges the (filtered, sorted) candidates; returns the visible ones in order.
    std::vector<int> build(const std::vector<int> &candidates);
    bool expanded(int slot) const;
    void reset();
    void applyExpansion(int keepSlot);

    MemTableTreeHost &m_host;
    ::DataSet &m_table;
    bool m_active = false;
    QString m_keyFieldName;
    QString m_refParentFieldName;
    bool m_defaultExpanded = false;
    std::vector<int8_t> m_expandState; // by slot: -1 default, 0 collapsed, 1 expanded
    std::vector<int> m_parent;         // by slot, -1 for roots and candidates outside the tree
    std::vector<int> m_firstChild;
    std::vector<int> m_nextSibling;
    std::vector<int> m_level;
    std::vector<int> m_roots;
    std::vector<int> m_allOrder;       // every node depth first
};
