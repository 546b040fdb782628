#include "LocalSalvageTrees.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

// How often the trees are walked again after pointers were found damaged:
// each round settles the topmost disputes; a file of many more is read as
// the last round leaves it.
constexpr int kSettleRounds = 24;
constexpr int kMaxSalvageDepth = 40;

// What a page holds: a leaf, an interior page, or either (where a tree's
// depth does not tell).
enum class SalvagePageWant { Any, Leaf, Interior };

// The ids a table page shows: a leaf's rowids, an interior page's keys
// that lie in its order.
std::vector<qint64> salvagePageIds(const SqlitePageReader &file, quint32 page)
{
    if (file.kind(page) == SqlitePageKind::TableLeaf) return file.leafRowids(page);
    std::vector<qint64> keys;
    const auto cells = file.interiorCells(page);
    const std::vector<bool> inOrder = SqliteKeysInOrder(cells, {});
    for (size_t i = 0; i + 1 < cells.size(); ++i)
        if (inOrder[i]) keys.push_back(cells[i].key);
    return keys;
}

// The first child a table interior page names.
quint32 salvageFirstChild(const SqlitePageReader &file, quint32 page)
{
    for (const SqliteInteriorCell &c : file.interiorCells(page))
        if (c.read) return c.child;
    return 0;
}

// A fit (SalvageTreeSpec::fits) told apart: the rows' shape (0 none, 1
// some columns missing, 2 every column), and how well the values' classes
// fit their columns (0 to 2).
int salvageShapeOf(int fit) { return fit <= 0 ? 0 : (fit + 2) / 3; }
int salvageClassesOf(int fit) { return fit <= 0 ? 0 : (fit - 1) % 3; }

// The last child a table interior page names (its right-most pointer).
quint32 salvageLastChild(const SqlitePageReader &file, quint32 page)
{
    const auto cells = file.interiorCells(page);
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        if (it->read) return it->child;
    return 0;
}

// Where each page is named as a child by a table interior page, with the
// keys on either side of the pointer.
class SalvageParents {
public:
    explicit SalvageParents(const SqlitePageReader &file)
    {
        for (quint32 page = 1; page <= file.pageCount(); ++page) {
            if (file.kind(page) != SqlitePageKind::TableInterior || file.isFree(page)) continue;
            // Only cells whose keys agree: a damaged cell may name any page.
            const auto cells = file.interiorCells(page);
            const std::vector<bool> inOrder = SqliteKeysInOrder(cells, {});
            std::optional<qint64> before;
            for (size_t i = 0; i < cells.size(); ++i) {
                const bool last = i + 1 == cells.size();
                if (!last && !inOrder[i]) continue;
                SqliteKeySpan span;
                if (before) span.after = *before;
                if (!last) span.upTo = cells[i].key, before = cells[i].key;
                m_entries.push_back({cells[i].child, page, span});
            }
        }
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) { return a.child < b.child; });
    }
    // The interior pages that name `page` as a child with keys either side that hold `ids`.
    std::vector<std::pair<quint32, SqliteKeySpan>> naming(quint32 page, const std::vector<qint64> &ids) const
    {
        std::vector<std::pair<quint32, SqliteKeySpan>> parents;
        const auto [from, to] = std::equal_range(m_entries.begin(), m_entries.end(), Entry{page, 0, {}},
                                                 [](const Entry &a, const Entry &b) { return a.child < b.child; });
        for (auto it = from; it != to; ++it)
            if (it->parent != page && std::all_of(ids.begin(), ids.end(), [&](qint64 id) { return it->span.holds(id); }))
                parents.emplace_back(it->parent, it->span);
        return parents;
    }
    bool names(quint32 page, const std::vector<qint64> &ids) const { return !naming(page, ids).empty(); }

private:
    struct Entry {
        quint32 child, parent;
        SqliteKeySpan span;
    };
    std::vector<Entry> m_entries;
};

class SalvageTreeReader {
public:
    SalvageTreeReader(const SqlitePageReader &file, const std::vector<SalvageTreeSpec> &specs, const SalvagePageOwners &before)
        : m_file(file), m_specs(specs), m_reached(before.taken()), m_parents(file), m_leafDepth(specs.size(), -1),
          m_walks(specs.size()), m_ambiguous(specs.size(), false)
    {
    }

    SalvageTrees read()
    {
        // A root number that names a page some interior page names as its
        // child names no root: its table's tree is found among the pages.
        for (size_t t = 0; t < m_specs.size(); ++t) {
            const quint32 root = m_specs[t].root;
            if (!root || m_file.kind(root) == SqlitePageKind::Other) continue;
            const auto parents = m_parents.naming(root, salvagePageIds(m_file, root));
            if (std::any_of(parents.begin(), parents.end(),
                            [&](const auto &parent) { return couldBeParent(t, root, parent.first, parent.second); }))
                m_denied.insert(rootPointer(t));
        }
        for (int round = 0; round < kSettleRounds; ++round) {
            walkEachAlone();
            std::set<SqlitePointer> found = pointersAtWrongDepths();
            if (found.empty()) found = pointersThatLoseTheirPage();
            if (found.empty()) found = pointersToFreedPages();
            if (found.empty()) break;
            m_denied.insert(found.begin(), found.end());
        }
        const std::map<SqlitePointer, quint32> replaced = pagesInPlaceOfDeniedPointers();
        // A pointer replaced leads to its stand-in.
        for (const auto &entry : replaced) m_denied.erase(entry.first);
        std::vector<SalvageTree> trees(m_specs.size());
        for (size_t t = 0; t < m_specs.size(); ++t) {
            trees[t].ambiguous = m_ambiguous[t];
            const quint32 root = m_specs[t].root;
            if (!root || m_denied.count(rootPointer(t))) continue;
            trees[t].tree = walkTaking(trees[t].pages, [&] {
                return m_file.tableTree(root, m_reached, rules(t, &replaced, false), rootPointer(t));
            });
            trees[t].root = root;
        }
        findLostRoots(trees);
        return {trees, m_freeTaken};
    }

private:
    static SqlitePointer rootPointer(size_t tree) { return {0, int(tree)}; }

    // A tree's last walk, which takes its pages: those it marked are listed in `pages`.
    template<typename Walk>
    SqliteTableTree walkTaking(std::vector<quint32> &pages, const Walk &walk)
    {
        const std::vector<bool> before = m_reached;
        SqliteTableTree tree = walk();
        for (size_t page = 1; page < m_reached.size(); ++page)
            if (m_reached[page] && !before[page]) pages.push_back(quint32(page));
        return tree;
    }

    SqliteWalkRules rules(size_t t, const std::map<SqlitePointer, quint32> *replaced, bool alone) const
    {
        SqliteWalkRules r;
        r.fits = [this, t](quint32 leaf) { return fitOf(t, leaf, true); };
        r.denied = &m_denied;
        r.replaced = replaced;
        r.recordVisits = alone;
        if (alone) r.taken = &m_reached;
        r.tryFree = alone;
        r.freeTaken = &m_freeTaken;
        return r;
    }

    // The freelist is the least trusted map. A pointer of a tree that leads
    // to a page the freelist names, where that page fits it (its kind, the
    // span, the rows' shape, as the walk judged, and the rows the table's
    // complete index names), outweighs the freelist's entry, which is then
    // the damaged byte, and the page is the tree's. Only where the evidence
    // shows the pointer damaged (a freed page's rows the index does not
    // name, or another page no tree took that stands there better) is the
    // pointer denied, for the page in its place to fill it.
    std::set<SqlitePointer> pointersToFreedPages()
    {
        std::set<SqlitePointer> damaged;
        for (size_t t = 0; t < m_specs.size(); ++t)
            for (const SqliteTreeVisit &v : m_walks[t].visits) {
                if (!v.free || v.again || m_freeTaken.count(v.page)) continue;
                const bool root = v.pointer.parent == 0;
                if (!admitted(t, v.page)) {
                    damaged.insert(v.pointer);
                    continue;
                }
                std::vector<quint32> others = standIns(t, v.span, root ? SalvagePageWant::Any : wantAt(t, v.depth), root);
                others.erase(std::remove_if(others.begin(), others.end(), [&](quint32 p) { return !admitted(t, p); }),
                             others.end());
                if (others.empty() || freedPageIsThePointers(t, v, others)) m_freeTaken.insert(v.page);
                else damaged.insert(v.pointer);
            }
        return damaged;
    }

    // Whether the table's complete index, where it has one, names the rows
    // of a page (an interior page's left-most leaf).
    bool admitted(size_t t, quint32 page) const
    {
        if (!m_specs[t].admits) return true;
        for (int depth = 0; depth < kMaxSalvageDepth; ++depth) {
            if (m_file.kind(page) == SqlitePageKind::TableLeaf) return m_specs[t].admits(page);
            page = salvageFirstChild(m_file, page);
            if (!page) break;
        }
        return true;
    }

    // The lowest or highest id below a page: a leaf's, or that of an
    // interior page's left-most or right-most leaf.
    std::optional<qint64> edgeIdBelow(quint32 page, bool highest) const
    {
        for (int depth = 0; depth < kMaxSalvageDepth; ++depth) {
            if (m_file.kind(page) == SqlitePageKind::TableLeaf) {
                const std::vector<qint64> ids = m_file.leafRowids(page);
                if (ids.empty()) return std::nullopt;
                return highest ? *std::max_element(ids.begin(), ids.end()) : *std::min_element(ids.begin(), ids.end());
            }
            const auto cells = m_file.interiorCells(page);
            if (cells.empty()) return std::nullopt;
            const SqliteInteriorCell &edge = highest ? cells.back() : cells.front();
            if (!edge.read) return std::nullopt;
            page = edge.child;
        }
        return std::nullopt;
    }

    // How closely a page's ids meet the keys of a span: its lowest right
    // after the key below, its highest at the key above, as the engine's
    // balancing leaves a page; a freed page whose ids the span has since
    // taken in lies between.
    int keysMet(quint32 page, const SqliteKeySpan &span) const
    {
        const std::optional<qint64> low = edgeIdBelow(page, false), high = edgeIdBelow(page, true);
        int met = 0;
        if (low && span.after != std::numeric_limits<qint64>::min() && *low == span.after + 1) ++met;
        if (high && span.upTo != std::numeric_limits<qint64>::max() && *high == span.upTo) ++met;
        return met;
    }

    // How far a page's ids lie from the keys of a span: its highest from the
    // key above, or where there is none, its lowest from the key below
    // (the max where neither tells).
    qint64 distanceFromKeys(quint32 page, const SqliteKeySpan &span) const
    {
        constexpr qint64 kFar = std::numeric_limits<qint64>::max();
        if (span.upTo != kFar) {
            const std::optional<qint64> high = edgeIdBelow(page, true);
            return high && *high <= span.upTo ? span.upTo - *high : kFar;
        }
        const std::optional<qint64> low = edgeIdBelow(page, false);
        if (!low || span.after == std::numeric_limits<qint64>::min() || *low <= span.after) return kFar;
        return *low - span.after - 1;
    }

    // A page the freelist names, reached by a pointer of tree `t` that fits
    // it, against the pages no tree took that could stand there instead:
    // whether the pointer is believed (the freelist's entry the damaged
    // byte). The freelist's own order first: its entries lie in the order
    // the engine freed the pages, mostly rising; one out of that order,
    // where a page in the other's place would be in it, is the changed
    // entry. Then the page under which more leaves of the tree's rows lie.
    // Then the keys: a page the engine's balancing left starts right after
    // the key below it or ends at the key above, a freed page whose rows
    // the span has since taken in lies between. Then, of two leaves holding
    // the same rows, the one that holds others besides is the freed copy.
    // Then the page nearer where its siblings put it. Then a leaf that
    // repeats rows the tree holds elsewhere is a freed copy. Else the live
    // pointer outweighs the entry.
    bool freedPageIsThePointers(size_t t, const SqliteTreeVisit &v, std::vector<quint32> others) const
    {
        quint32 before = 0, after = 0;
        if (m_file.freeEntryNeighbours(v.page, &before, &after)) {
            const auto inOrder = [&](quint32 page) { return (!before || before < page) && (!after || page < after); };
            if (!inOrder(v.page) && std::any_of(others.begin(), others.end(), inOrder)) return true;
        }
        // The page under which more leaves of the tree's rows lie: a freed
        // page is mostly a leaf, a root's place an interior page.
        const auto leavesBelow = [&](quint32 page) {
            std::vector<bool> scratch(m_reached.size(), false);
            SqliteWalkRules r = rules(t, nullptr, false);
            r.taken = &m_reached;
            r.tryFree = true;
            return m_file.tableTree(page, scratch, r).leaves.size();
        };
        const size_t below = leavesBelow(v.page);
        size_t mostBelow = 0;
        for (const quint32 other : others) mostBelow = std::max(mostBelow, leavesBelow(other));
        if (below != mostBelow) return below > mostBelow;
        const int met = keysMet(v.page, v.span);
        int theirs = 0;
        for (const quint32 other : others) theirs = std::max(theirs, keysMet(other, v.span));
        if (met != theirs) return met > theirs;
        // Of two leaves holding the same rows, where the keys tell them not
        // apart, the one that also holds rows the other has not is the copy
        // the engine freed before those were deleted.
        const std::vector<qint64> mine = m_file.kind(v.page) == SqlitePageKind::TableLeaf ? m_file.leafRowids(v.page)
                                                                                        : std::vector<qint64>();
        const auto holdsMoreOf = [](std::vector<qint64> a, std::vector<qint64> b) {
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            return a.size() > b.size() && !b.empty() && std::includes(a.begin(), a.end(), b.begin(), b.end());
        };
        if (!mine.empty()) {
            for (const quint32 other : others)
                if (m_file.kind(other) == SqlitePageKind::TableLeaf && holdsMoreOf(mine, m_file.leafRowids(other))) return false;
            others.erase(std::remove_if(others.begin(), others.end(),
                                        [&](quint32 other) {
                                            return m_file.kind(other) == SqlitePageKind::TableLeaf &&
                                                   holdsMoreOf(m_file.leafRowids(other), mine);
                                        }),
                         others.end());
            if (others.empty()) return true;
        }
        // Where the engine put the page among its siblings.
        qint64 nearest = std::numeric_limits<qint64>::max();
        for (const quint32 other : others) nearest = std::min(nearest, distanceFromSiblings(v.pointer, other));
        const qint64 distance = distanceFromSiblings(v.pointer, v.page);
        if (distance != nearest) return distance < nearest;
        if (m_file.kind(v.page) != SqlitePageKind::TableLeaf) return true;
        const auto repeats = [&](quint32 page) { return repeatsRowsElsewhere(t, page, v.page); };
        const bool copy = repeats(v.page), copies = std::all_of(others.begin(), others.end(), repeats);
        if (copy != copies) return !copy;
        return true;
    }

    // Whether a leaf (an interior page's left-most leaf) holds ids that
    // leaves tree `t` reached, other than `reached`, hold too.
    bool repeatsRowsElsewhere(size_t t, quint32 page, quint32 reached) const
    {
        for (int depth = 0; depth < kMaxSalvageDepth && m_file.kind(page) == SqlitePageKind::TableInterior; ++depth)
            page = salvageFirstChild(m_file, page);
        if (m_file.kind(page) != SqlitePageKind::TableLeaf) return false;
        std::unordered_map<qint64, int> &held = m_treeIds[t];
        if (held.empty())
            for (const quint32 leaf : m_walks[t].leaves)
                for (const qint64 id : m_file.leafRowids(leaf)) ++held[id];
        const std::vector<qint64> there = m_file.leafRowids(reached);
        const std::unordered_set<qint64> atReached(there.begin(), there.end());
        const std::vector<qint64> mine = m_file.leafRowids(page);
        return std::any_of(mine.begin(), mine.end(), [&](qint64 id) {
            const auto it = held.find(id);
            return it != held.end() && it->second - int(atReached.count(id)) > 0;
        });
    }

    // Whether an interior page that names the page tree `t`'s root number
    // names, with keys that hold its ids (`span`), can be its parent. Not
    // where its other children are mostly of another kind (a b-tree's
    // children lie at one depth: the pointer is the damaged byte), nor where
    // they are of another table's shape and the page's rows fit tree `t`
    // better than that table (a child pointer changed to name another
    // table's root), nor where a page of its kind that no interior page
    // names lies within the span nearer its keys (the child the pointer
    // named before it changed).
    bool couldBeParent(size_t t, quint32 page, quint32 parent, const SqliteKeySpan &span) const
    {
        const qint64 distance = distanceFromKeys(page, span);
        if (distance > 0) {
            const SqlitePageKind kind = m_file.kind(page);
            for (quint32 other = 2; other <= m_file.pageCount(); ++other) {
                if (other == page || other == parent || m_file.kind(other) != kind || m_reached[other] || m_file.isFree(other) ||
                    distanceFromKeys(other, span) >= distance || m_parents.names(other, {}))
                    continue;
                const std::vector<qint64> ids = salvagePageIds(m_file, other);
                if (!ids.empty() && std::all_of(ids.begin(), ids.end(), [&](qint64 id) { return span.holds(id); })) return false;
            }
        }
        std::vector<quint32> siblings;
        int alike = 0;
        for (const SqliteInteriorCell &c : m_file.interiorCells(parent)) {
            if (!c.read || c.child == page || c.child == parent) continue;
            const SqlitePageKind kind = m_file.kind(c.child);
            if (kind != SqlitePageKind::TableLeaf && kind != SqlitePageKind::TableInterior) continue;
            siblings.push_back(c.child);
            if (kind == m_file.kind(page)) {
                ++alike;
                if (alike == 1) std::swap(siblings.front(), siblings.back());
            }
        }
        if (siblings.empty()) return true;
        if (2 * alike < int(siblings.size())) return false;
        // The tables the parent's first child of the page's kind fits best.
        int best = 0;
        std::vector<size_t> parentTables;
        for (size_t u = 0; u < m_specs.size(); ++u) {
            const int f = salvageShapeOf(pageFit(u, siblings.front(), true));
            if (f > best) best = f, parentTables.clear();
            if (f == best && f > 0) parentTables.push_back(u);
        }
        if (parentTables.empty() || std::find(parentTables.begin(), parentTables.end(), t) != parentTables.end()) return true;
        int theirs = 0;
        for (const size_t u : parentTables) theirs = std::max(theirs, salvageShapeOf(pageFit(u, page, true)));
        return salvageShapeOf(pageFit(t, page, true)) <= theirs;
    }

    // `reached`: a pointer of the tree leads to the leaf (SalvageTreeSpec::reached).
    int fitOf(size_t t, quint32 leaf, bool reached) const
    {
        const auto &fits = reached && m_specs[t].reached ? m_specs[t].reached : m_specs[t].fits;
        if (!fits) return 6;
        const quint64 key = quint64(t) << 33 | quint64(reached) << 32 | leaf;
        const auto it = m_fits.find(key);
        if (it != m_fits.end()) return it->second;
        return m_fits[key] = fits(leaf);
    }

    // How a page fits a tree: a leaf by its rows, an interior page by its
    // left-most and right-most leaves, the worse (the oldest rows may lack
    // columns added since, which the newest have).
    int pageFit(size_t t, quint32 page, bool reached) const
    {
        if (m_file.kind(page) == SqlitePageKind::TableLeaf) return fitOf(t, page, reached);
        int fit = 1;
        bool first = true;
        for (const bool last : {false, true}) {
            quint32 at = page;
            for (int depth = 0; at && depth < kMaxSalvageDepth && m_file.kind(at) == SqlitePageKind::TableInterior; ++depth)
                at = last ? salvageLastChild(m_file, at) : salvageFirstChild(m_file, at);
            if (!at || m_file.kind(at) != SqlitePageKind::TableLeaf) continue;
            const int f = fitOf(t, at, reached);
            fit = first ? f : std::min(fit, f);
            first = false;
        }
        return fit;
    }

    SalvagePageWant wantAt(size_t t, int depth) const
    {
        if (m_leafDepth[t] < 0) return SalvagePageWant::Any;
        return depth == m_leafDepth[t] ? SalvagePageWant::Leaf : SalvagePageWant::Interior;
    }

    // Each tree walked as if it were the only one: the pages it would take.
    void walkEachAlone()
    {
        std::vector<bool> mine(m_reached.size(), false);
        m_entered.assign(m_reached.size(), 0);
        for (size_t t = 0; t < m_specs.size(); ++t) {
            m_walks[t] = {};
            if (!m_specs[t].root) continue;
            m_walks[t] = m_file.tableTree(m_specs[t].root, mine, rules(t, nullptr, true), rootPointer(t));
            for (const SqliteTreeVisit &v : m_walks[t].visits)
                if (!v.again) {
                    mine[v.page] = false;
                    m_entered[v.page] = quint8(std::min(255, m_entered[v.page] + 1));
                }
        }
        m_unwalked.clear();
        m_unwalkedKnown = false;
        m_treeIds.assign(m_specs.size(), {});
    }

    // The leaves of a b-tree all lie at one depth: where most of a tree's
    // leaves lie. A pointer leading to a leaf elsewhere, or to an interior
    // page there or below, names a page of another level.
    std::set<SqlitePointer> pointersAtWrongDepths()
    {
        std::set<SqlitePointer> wrong;
        for (size_t t = 0; t < m_specs.size(); ++t) {
            // Leaves below another table's root, where a pointer of this
            // tree leads into that table's tree (a right-most pointer of a
            // one-key root changed to name it), show nothing of this tree's
            // depth: the pointer to that root is the one at a wrong depth.
            std::unordered_set<quint32> otherRoots;
            for (size_t u = 0; u < m_specs.size(); ++u)
                if (u != t && m_specs[u].root && m_specs[u].root != m_specs[t].root && !m_denied.count(rootPointer(u)))
                    otherRoots.insert(m_specs[u].root);
            std::unordered_map<quint32, quint32> parentOf;
            for (const SqliteTreeVisit &v : m_walks[t].visits)
                if (!v.again) parentOf.emplace(v.page, v.pointer.parent);
            const auto belowOtherRoot = [&](quint32 page) {
                for (int depth = 0; depth < kMaxSalvageDepth && page; ++depth) {
                    if (otherRoots.count(page)) return true;
                    const auto it = parentOf.find(page);
                    page = it == parentOf.end() ? 0 : it->second;
                }
                return false;
            };
            std::map<int, int> leavesAt;
            for (const SqliteTreeVisit &v : m_walks[t].visits)
                if (v.leaf && !v.again && !belowOtherRoot(v.page)) ++leavesAt[v.depth];
            int depth = -1, most = 0;
            bool tie = false;
            for (const auto &[d, count] : leavesAt) {
                if (count > most) depth = d, most = count, tie = false;
                else if (count == most) tie = true;
            }
            m_leafDepth[t] = tie ? -1 : depth;
            if (m_leafDepth[t] < 0) continue;
            for (const SqliteTreeVisit &v : m_walks[t].visits)
                if (v.leaf ? v.depth != m_leafDepth[t] : v.depth >= m_leafDepth[t]) wrong.insert(v.pointer);
        }
        return wrong;
    }

    // The table pages no tree took in the last round, nor the schema.
    const std::vector<quint32> &unwalked()
    {
        if (m_unwalkedKnown) return m_unwalked;
        m_unwalkedKnown = true;
        for (quint32 page = 2; page <= m_file.pageCount(); ++page) {
            const SqlitePageKind k = m_file.kind(page);
            if ((k == SqlitePageKind::TableLeaf || k == SqlitePageKind::TableInterior) && !m_entered[page] &&
                !m_reached[page] && !m_file.isFree(page))
                m_unwalked.push_back(page);
        }
        return m_unwalked;
    }

    // Whether a page no tree took could stand where a pointer of tree `t`
    // with that span leads: of the kind wanted, its ids within the span,
    // its rows the tree's.
    bool couldStand(size_t t, quint32 page, const SqliteKeySpan &span, SalvagePageWant want) const
    {
        const bool leaf = m_file.kind(page) == SqlitePageKind::TableLeaf;
        if ((want == SalvagePageWant::Leaf && !leaf) || (want == SalvagePageWant::Interior && leaf)) return false;
        const std::vector<qint64> ids = salvagePageIds(m_file, page);
        if (ids.empty() || !std::all_of(ids.begin(), ids.end(), [&span](qint64 id) { return span.holds(id); }))
            return false;
        return pageFit(t, page, false) > 0;
    }

    // The pages no tree took that could stand where a pointer leads; for a
    // root, only pages no interior page names.
    std::vector<quint32> standIns(size_t t, const SqliteKeySpan &span, SalvagePageWant want, bool root)
    {
        std::vector<quint32> pages;
        for (const quint32 page : unwalked())
            if (couldStand(t, page, span, want) && (!root || !m_parents.names(page, {})))
                pages.push_back(page);
        return pages;
    }

    // Pages two pointers lead to: the one that fits the page best keeps it
    // (rows of the tree's shape, ids within the span its parent gives, no
    // other page that could stand in its place); the others are damaged.
    // Only the topmost disputes: below a page in dispute, both trees walk
    // the same pointers.
    std::set<SqlitePointer> pointersThatLoseTheirPage()
    {
        std::set<SqlitePointer> losing;
        std::unordered_map<quint32, std::vector<std::pair<size_t, const SqliteTreeVisit *>>> claims;
        std::vector<quint8> led(m_reached.size(), 0);
        for (size_t t = 0; t < m_specs.size(); ++t)
            for (const SqliteTreeVisit &v : m_walks[t].visits) led[v.page] = quint8(std::min(255, led[v.page] + 1));
        for (size_t t = 0; t < m_specs.size(); ++t)
            for (const SqliteTreeVisit &v : m_walks[t].visits)
                if (led[v.page] > 1) claims[v.page].emplace_back(t, &v);
        for (auto &[page, all] : claims) {
            // One claim a pointer, whichever trees walked it.
            std::vector<std::pair<size_t, const SqliteTreeVisit *>> distinct;
            for (const auto &claim : all)
                if (std::none_of(distinct.begin(), distinct.end(),
                                 [&](const auto &d) { return d.second->pointer == claim.second->pointer; }))
                    distinct.push_back(claim);
            if (distinct.size() < 2) continue;
            if (std::any_of(distinct.begin(), distinct.end(),
                            [&](const auto &d) { return d.second->pointer.parent != 0 && m_entered[d.second->pointer.parent] != 1; }))
                continue;
            std::vector<std::tuple<int, int, int, int, int, int, int, qint64>> ranks;
            for (const auto &[t, v] : distinct) {
                const bool root = v->pointer.parent == 0;
                const std::vector<quint32> others = standIns(t, v->span, root ? SalvagePageWant::Any : wantAt(t, v->depth), root);
                // How much farther from where its siblings put it the best
                // page in its place would lie than the page it names.
                qint64 order = 0;
                if (!others.empty()) {
                    qint64 nearest = std::numeric_limits<qint64>::max();
                    for (const quint32 other : others) nearest = std::min(nearest, distanceFromSiblings(v->pointer, other));
                    order = nearest - distanceFromSiblings(v->pointer, page);
                }
                // The values' classes only break ties: rows the engine kept
                // under another declaration lie legally in any column.
                // A page holding ids the table's complete index does not
                // name is another table's, however many of its rows the
                // index names with their values (a twin may repeat its values).
                // Ids within the span the parent gives outweigh the rows'
                // shape: the oldest rows of a table lack the columns added
                // since, and so fit a twin without them better.
                const int fit = pageFit(t, page, true);
                ranks.emplace_back(fit > 0 ? 1 : 0, v->strict ? 1 : 0, salvageShapeOf(fit), admitted(t, page) ? 1 : 0,
                                   indexedRows(t, page), others.empty() ? 1 : 0, salvageClassesOf(fit), order);
            }
            const auto best = *std::max_element(ranks.begin(), ranks.end());
            const bool tie = std::count(ranks.begin(), ranks.end(), best) > 1;
            for (size_t i = 0; i < distinct.size(); ++i) {
                if (ranks[i] == best && !tie) continue;
                losing.insert(distinct[i].second->pointer);
                if (tie) m_ambiguous[distinct[i].first] = true;
            }
        }
        return losing;
    }

    // The rows of a page (an interior page's left-most leaf) the tree's indexes name.
    int indexedRows(size_t t, quint32 page) const
    {
        if (!m_specs[t].indexed) return 0;
        for (int depth = 0; depth < kMaxSalvageDepth; ++depth) {
            if (m_file.kind(page) == SqlitePageKind::TableLeaf) return m_specs[t].indexed(page);
            page = salvageFirstChild(m_file, page);
            if (!page) break;
        }
        return 0;
    }

    // How far a page lies from where its siblings put it: the engine writes
    // the children of an interior page at rising page numbers, as a table
    // grows at steps of about the same size (the median of the others'),
    // next to the child before it or the one after.
    qint64 distanceFromSiblings(SqlitePointer pointer, quint32 page) const
    {
        if (pointer.parent == 0) return 0;
        const auto children = m_file.interiorCells(pointer.parent);
        const size_t slot = size_t(pointer.slot);
        if (children.size() < 3 || slot >= children.size()) return 0;
        std::vector<qint64> steps;
        for (size_t i = 0; i + 1 < children.size(); ++i)
            if (i != slot && i + 1 != slot && children[i].read && children[i + 1].read)
                steps.push_back(qint64(children[i + 1].child) - qint64(children[i].child));
        if (steps.empty()) return 0;
        std::nth_element(steps.begin(), steps.begin() + qsizetype(steps.size() / 2), steps.end());
        const qint64 step = steps[steps.size() / 2];
        qint64 distance = std::numeric_limits<qint64>::max();
        if (slot > 0 && children[slot - 1].read) distance = std::abs(qint64(page) - (qint64(children[slot - 1].child) + step));
        if (slot + 1 < children.size() && children[slot + 1].read)
            distance = std::min(distance, std::abs(qint64(page) - (qint64(children[slot + 1].child) - step)));
        return distance;
    }

    // For each gap the last round left below a root, the one page no tree
    // took that could stand there, where there is one.
    std::map<SqlitePointer, quint32> pagesInPlaceOfDeniedPointers()
    {
        std::map<SqlitePointer, quint32> replaced;
        std::map<quint32, int> chosen;
        for (size_t t = 0; t < m_specs.size(); ++t)
            for (const SqliteTableTree::Gap &gap : m_walks[t].gaps) {
                if (gap.pointer.parent == 0) continue;
                std::vector<quint32> pages = standIns(t, gap.span, wantAt(t, gap.depth), false);
                if (m_specs[t].admits)
                    pages.erase(std::remove_if(pages.begin(), pages.end(),
                                               [&](quint32 p) {
                                                   return m_file.kind(p) == SqlitePageKind::TableLeaf && !m_specs[t].admits(p);
                                               }),
                                pages.end());
                if (pages.size() != 1) continue;
                replaced[gap.pointer] = pages.front();
                ++chosen[pages.front()];
            }
        for (auto it = replaced.begin(); it != replaced.end();)
            it = chosen[it->second] > 1 ? replaced.erase(it) : std::next(it);
        return replaced;
    }

    // A tree whose root number names no root of its: the one page no tree
    // reaches and no interior page names whose walk gives leaves of its
    // rows (an interior page before a lone leaf), where only it fits and it
    // fits no other such tree. Several such pages (the children of a
    // damaged root) name none.
    void findLostRoots(std::vector<SalvageTree> &trees)
    {
        std::vector<size_t> rootless;
        for (size_t t = 0; t < trees.size(); ++t) {
            const SqliteTableTree &tree = trees[t].tree;
            const bool rootGap = tree.leaves.empty() && tree.gaps.size() == 1 && tree.gaps.front().pointer.parent == 0;
            if (trees[t].root == 0 || rootGap) rootless.push_back(t);
        }
        if (rootless.empty()) return;
        std::vector<quint32> tops;
        for (quint32 page = 2; page <= m_file.pageCount(); ++page) {
            const SqlitePageKind k = m_file.kind(page);
            if ((k == SqlitePageKind::TableLeaf || k == SqlitePageKind::TableInterior) && !m_reached[page] &&
                !m_file.isFree(page) && !m_parents.names(page, {}))
                tops.push_back(page);
        }
        std::map<quint32, std::vector<size_t>> takers;
        std::vector<quint32> chosen(trees.size(), 0);
        // The tops each rootless tree could have, where more than one.
        std::map<std::vector<quint32>, std::vector<size_t>> alike;
        for (const size_t t : rootless) {
            std::vector<quint32> interior, leaves;
            // Leaves of the table's shape whatever their values' classes:
            // a leaf is the root only where no other could be a leaf beside it.
            int shaped = 0;
            for (const quint32 page : tops) {
                const bool leaf = m_file.kind(page) == SqlitePageKind::TableLeaf;
                const bool fits = pageFit(t, page, false) > 0;
                if (!fits && !(leaf && fitOf(t, page, true) > 0)) continue;
                std::vector<bool> scratch(m_reached.size(), false);
                SqliteWalkRules r = rules(t, nullptr, false);
                r.taken = &m_reached;
                if (m_file.tableTree(page, scratch, r).leaves.empty() || leafInAGap(trees, page)) continue;
                shaped += leaf;
                if (fits) (leaf ? leaves : interior).push_back(page);
            }
            if (interior.size() == 1) chosen[t] = interior.front();
            else if (interior.empty() && leaves.size() == 1 && shaped == 1) chosen[t] = leaves.front();
            else if (interior.size() > 1) alike[interior].push_back(t);
            if (chosen[t]) takers[chosen[t]].push_back(t);
        }
        // Tables of one shape that lost their roots together (their schema
        // entries on one page), as many as the tops they all fit: the engine
        // gave the roots in the order the tables were made, the order of the
        // program's definitions.
        for (const auto &[pages, ts] : alike) {
            if (pages.size() != ts.size()) continue;
            for (size_t i = 0; i < ts.size(); ++i) {
                chosen[ts[i]] = pages[i];
                takers[pages[i]].push_back(ts[i]);
            }
        }
        for (const auto &[page, ts] : takers) {
            if (ts.size() != 1) continue;
            const size_t t = ts.front();
            trees[t].tree = walkTaking(trees[t].pages, [&] { return m_file.tableTree(page, m_reached, rules(t, nullptr, false)); });
            trees[t].root = page;
            trees[t].rootFound = true;
        }
    }

    // Whether a leaf's ids fall into a gap of a tree whose root is known and whose rows it fits: that tree's.
    bool leafInAGap(const std::vector<SalvageTree> &trees, quint32 page) const
    {
        if (m_file.kind(page) != SqlitePageKind::TableLeaf) return false;
        const std::vector<qint64> ids = m_file.leafRowids(page);
        for (size_t t = 0; t < trees.size(); ++t) {
            if (trees[t].root == 0 || fitOf(t, page, false) == 0) continue;
            for (const SqliteTableTree::Gap &gap : trees[t].tree.gaps)
                if (gap.pointer.parent != 0 && !ids.empty() &&
                    std::all_of(ids.begin(), ids.end(), [&gap](qint64 id) { return gap.span.holds(id); }))
                    return true;
        }
        return false;
    }

    const SqlitePageReader &m_file;
    const std::vector<SalvageTreeSpec> &m_specs;
    // The pages taken: the passes' before, and the trees' as their last walks take them.
    std::vector<bool> m_reached;
    SalvageParents m_parents;
    std::set<SqlitePointer> m_denied;
    std::vector<int> m_leafDepth;
    std::vector<SqliteTableTree> m_walks;
    std::vector<bool> m_ambiguous;
    // How many trees entered each page in the last round.
    std::vector<quint8> m_entered;
    std::vector<quint32> m_unwalked;
    bool m_unwalkedKnown = false;
    std::set<quint32> m_freeTaken;
    mutable std::unordered_map<quint64, int> m_fits;
    // The ids of the leaves each tree's last walk reached, as far as asked for.
    mutable std::vector<std::unordered_map<qint64, int>> m_treeIds;
};

} // namespace

SalvageTrees ReadSalvageTrees(const SqlitePageReader &file, const std::vector<SalvageTreeSpec> &specs,
                              const SalvagePageOwners &before)
{
    return SalvageTreeReader(file, specs, before).read();
}
