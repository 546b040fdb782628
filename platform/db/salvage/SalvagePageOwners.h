#pragma once
// Which tree each page of a damaged file belongs to, and on what evidence.
// The salvage reads the file in passes (the schema, the indexes, the
// tables' trees, the leaves no tree reaches, the counters' rows); each pass
// walks with the pages the passes before it took and returns the pages it
// took itself, which are settled here, each page once: what a page became
// never depends on a later pass meeting it. Used by the salvage only.

#include <QtGlobal>

#include <vector>

enum class SalvageOwnerKind : quint8 { Nobody, Schema, Index, Table, Counters };

// Why a page is its owner's.
enum class SalvagePageEvidence : quint8 {
    None,
    // A root number or child pointer believed: the page's kind, depth, keys
    // and rows agree with it.
    Pointer,
    // A root found among the pages no tree reaches, by the rows below it.
    FoundRoot,
    // No tree reaches the page; its rows fit the owner's shape (a table's
    // orphan leaf, a page of schema entries or of counter rows).
    Rows,
};

struct SalvagePageOwner {
    SalvageOwnerKind kind = SalvageOwnerKind::Nobody;
    // Which index or table, in the order its pass was given them.
    int which = -1;
    SalvagePageEvidence evidence = SalvagePageEvidence::None;
};

class SalvagePageOwners {
public:
    explicit SalvagePageOwners(quint32 pageCount);

    bool owned(quint32 page) const { return page < m_taken.size() && m_taken[page]; }
    SalvagePageOwner owner(quint32 page) const { return owned(page) ? m_owners[page] : SalvagePageOwner{}; }
    // The pages owned, as a page walk marks those it may not take.
    const std::vector<bool> &taken() const { return m_taken; }

    // A pass's decision: false where the page is owned already (it stays its first owner's).
    bool settle(quint32 page, SalvagePageOwner owner);
    // The pages a walk marked in `walked` (a copy of taken() it started from) go to `owner`.
    void settleWalked(const std::vector<bool> &walked, SalvagePageOwner owner);

private:
    std::vector<bool> m_taken;
    std::vector<SalvagePageOwner> m_owners;
};
