#pragma once
// Which table b-tree each page of a damaged file belongs to. A pointer (a
// root number of the schema or a child pointer of an interior page) is
// believed only where the page it names agrees: its kind and its depth in
// the tree, its ids within the range the parent gives, rows that fit the
// table, and no other pointer naming the page with a range and rows it fits
// better. A pointer not believed is the damaged byte: its tree has a gap
// there, which the one page no tree reaches and that fits it fills. A root
// number not believed leaves its table to find its root among the pages no
// tree reaches. Where two pointers of trees of one shape name the same page
// and nothing else tells them apart, the order in which the engine writes
// a page's children (rising page numbers, at steps of their own) does.
// Used by the salvage (LocalSalvage) only.

#include "SalvagePageOwners.h"
#include "SqlitePageReader.h"

#include <functional>
#include <set>
#include <vector>

// One table b-tree to read.
struct SalvageTreeSpec {
    // The root the file's schema names; 0: none.
    quint32 root = 0;
    // Whether a leaf no pointer of the tree leads to can be the tree's (one
    // in place of a damaged pointer, or below a lost root), as
    // SqliteWalkRules::fits: 0 not; else 1, plus 3 where every row has all
    // the table's columns, plus how well the values' classes fit their
    // columns (0 to 2), which only breaks ties.
    std::function<int(quint32 leaf)> fits;
    // The same of a leaf a pointer of the tree leads to, which its values'
    // storage classes never refuse; the higher, the better it fits, where
    // two pointers lead to one page (unset: as `fits`).
    std::function<int(quint32 leaf)> reached;
    // Whether a leaf found in the place of a damaged pointer may be the
    // tree's beyond the shape of its rows (unset: it may).
    std::function<bool(quint32 leaf)> admits;
    // How many rows of a leaf the table's indexes name with their values
    // (unset: none), where two pointers lead to one page.
    std::function<int(quint32 leaf)> indexed;
};

struct SalvageTree {
    SqliteTableTree tree;
    // The page the tree was read from; 0: no root known.
    quint32 root = 0;
    // The root number the file gives was not the tree's: the root was found among the pages.
    bool rootFound = false;
    // A page another tree's pointer named as well as this one's, with no
    // evidence for either: given to neither.
    bool ambiguous = false;
    // Every page the tree took, its interior pages with its leaves.
    std::vector<quint32> pages;
};

struct SalvageTrees {
    std::vector<SalvageTree> trees;
    // Pages the freelist names that a tree reaches with a pointer that fits
    // and that no other page could stand in for: the freelist's entries for
    // them are the damaged bytes, and the freelist tells no longer which
    // pages were freed.
    std::set<quint32> freeTaken;
};

// Reads the trees, each page for one of them at most. Pages `before` owns
// (the schema's, the indexes') are never taken; each tree lists those it took.
SalvageTrees ReadSalvageTrees(const SqlitePageReader &file, const std::vector<SalvageTreeSpec> &specs,
                              const SalvagePageOwners &before);
