#pragma once
// The library's index: every book and chapter with its display name (the chapter
// tree) and its path (the hidden path tree), kept as ONE pre-order list so the two
// can never drift apart. An item index is the 0-based pre-order position over the
// whole tree; -1 means none or, as a parent, the top level.
#include <cstdint>
#include <string>
#include <vector>

#include "base/gbk.h"

namespace moban {

inline constexpr int kNoItem = -1;

// Items [first, first + count) in pre-order; count 0 when nothing changed.
struct ItemRange {
    int first = kNoItem;
    int count = 0;
};

// Where an item landed, which is what the window needs to mirror the add.
struct AddedItem {
    int index = kNoItem;
    int parent = kNoItem;
};

// Which parents an item appended in pre-order may have: the items on the path from
// the top level down to the newest item, whose subtrees all end at the list's end.
// Any other parent would put the item somewhere in the middle and move later items.
class PreOrderSpine {
public:
    // Records item `index` (appended next) and returns the parent it gets:
    // `parent` when that is open, else -1 (top level).
    int Attach(int index, int parent);

private:
    std::vector<int> open_;
};

class LibraryTree {
public:
    // One item as the tree files hand it over: pre-order, parent before child.
    struct Entry {
        GbkString text;
        GbkString path;
        int parent = kNoItem;
    };
    // Builds the tree in one linear pass. Each parent must be an earlier item whose
    // subtree ends at the entry (the tree files' reader guarantees that); anything
    // else is taken as the top level.
    static LibraryTree FromPreOrder(std::vector<Entry> entries);

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsItem(int i) const { return i >= 0 && i < Count(); }

    // For an index that names no item: "" texts, level 0, parent -1.
    const GbkString& Text(int i) const;
    const GbkString& Path(int i) const;
    int Level(int i) const;
    int Parent(int i) const;
    // Number of items in i's subtree, i included (0 for no item).
    int SubtreeSize(int i) const;
    // Direct children of i in order; of the top level for -1.
    std::vector<int> Children(int parent) const;

    // Adds a last child of parent, or a last top-level item when parent names no item.
    AddedItem AddLastChild(int parent, GbkView text, GbkView path);
    // Removes i with all its children; later items move up by the range's count.
    ItemRange Remove(int i);

    void SetText(int i, GbkView text);
    void SetPath(int i, GbkView path);

    bool operator==(const LibraryTree& other) const { return items_ == other.items_; }
    // Changes with every change of any tree, so an equal revision means an equal tree
    // (a copy keeps the revision of what it copied).
    std::uint64_t Revision() const { return revision_; }

    // First item in pre-order whose text equals text byte for byte; -1 when none.
    int FindText(GbkView text) const;

private:
    struct Item {
        GbkString text;
        GbkString path;
        int parent = kNoItem;
        int level = 1;
        int size = 1; // items in the subtree, this one included
        bool operator==(const Item&) const = default;
    };
    void Touch();
    std::vector<Item> items_;
    std::uint64_t revision_ = 0;
};

} // namespace moban
