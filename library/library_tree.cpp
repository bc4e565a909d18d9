/*
 * Keeps the library as one vector in pre-order, where each item stores its parent index, level and
 * subtree size, so that the descendants of i are exactly [i + 1, i + size). FromPreOrder checks
 * parents through PreOrderSpine and then totals the sizes. AddLastChild and Remove adjust the
 * sizes along the ancestors and shift the parent indexes behind the change. Each mutation calls
 * Touch so that the tree takes a fresh process-wide revision. The accessors answer an index that
 * names no item with neutral values.
 */
#include "library/library_tree.h"

#include <atomic>

#include <utility>

namespace moban {

namespace {
const GbkString kEmpty;
} // namespace

int PreOrderSpine::Attach(int index, int parent) {
    // A parent must precede its child, so a self or forward reference drops to the top level.
    if (parent < 0 || parent >= index) parent = kNoItem;
    if (parent != kNoItem) {
        // Open subtrees that started after the parent are closed by this item. For example, open
        // {0,1,2} with Attach(3,1) becomes {0,1,3}.
        while (!open_.empty() && open_.back() > parent)
            open_.pop_back();
        // A parent whose subtree has already closed would leave the later items out of order.
        if (open_.empty() || open_.back() != parent) parent = kNoItem;
    }
    if (parent == kNoItem) open_.clear();
    open_.push_back(index);
    return parent;
}

LibraryTree LibraryTree::FromPreOrder(std::vector<Entry> entries) {
    LibraryTree tree;
    const int n = static_cast<int>(entries.size());
    tree.items_.resize(entries.size());
    PreOrderSpine spine;
    for (int i = 0; i < n; ++i) {
        const int parent = spine.Attach(i, entries[i].parent);
        Item& item = tree.items_[i];
        item.text = std::move(entries[i].text);
        item.path = std::move(entries[i].path);
        item.parent = parent;
        // The parent's level is already set, since it has a smaller index.
        item.level = parent == kNoItem ? 1 : tree.items_[parent].level + 1;
    }
    // Children follow their parents, so one backward pass totals every subtree.
    for (int i = n - 1; i >= 0; --i) {
        int parent = tree.items_[i].parent;
        // Children have larger indexes, so each size is final before it is added to the parent.
        if (parent != kNoItem) tree.items_[parent].size += tree.items_[i].size;
    }
    tree.Touch();
    return tree;
}

void LibraryTree::Touch() {
    // One counter for every tree of the process: two trees never share a revision by chance.
    static std::atomic<std::uint64_t> revisions{0};
    revision_ = ++revisions;
}

const GbkString& LibraryTree::Text(int i) const { return IsItem(i) ? items_[i].text : kEmpty; }

const GbkString& LibraryTree::Path(int i) const { return IsItem(i) ? items_[i].path : kEmpty; }

int LibraryTree::Level(int i) const { return IsItem(i) ? items_[i].level : 0; }

int LibraryTree::Parent(int i) const { return IsItem(i) ? items_[i].parent : kNoItem; }

int LibraryTree::SubtreeSize(int i) const { return IsItem(i) ? items_[i].size : 0; }

std::vector<int> LibraryTree::Children(int parent) const {
    std::vector<int> children;
    int first = 0;
    int end = Count();
    if (IsItem(parent)) {
        first = parent + 1;
        // Stepping by each child's size skips its descendants. A parent 0 of size 4 with children
        // 1 (size 2) and 3 yields 1 and 3.
        end = parent + items_[parent].size;
    }
    for (int i = first; i < end; i += items_[i].size)
        children.push_back(i);
    return children;
}

AddedItem LibraryTree::AddLastChild(int parent, GbkView text, GbkView path) {
    if (!IsItem(parent)) parent = kNoItem;
    // The new item goes just past the parent's last descendant.
    const int at = parent == kNoItem ? Count() : parent + items_[parent].size;
    Item item;
    item.text = GbkString(text);
    item.path = GbkString(path);
    item.parent = parent;
    item.level = parent == kNoItem ? 1 : items_[parent].level + 1;
    items_.insert(items_.begin() + at, std::move(item));
    for (int a = parent; a != kNoItem; a = items_[a].parent)
        ++items_[a].size;
    // Appending (the loading and import case) moves nothing; an insert in the
    // middle shifts the later items, and with them the parent indexes that point past it.
    for (int i = at + 1; i < Count(); ++i) {
        // The item that was at `at` now sits at at + 1.
        if (items_[i].parent >= at) ++items_[i].parent;
    }
    Touch();
    return {at, parent};
}

ItemRange LibraryTree::Remove(int i) {
    if (!IsItem(i)) return {};
    const int count = items_[i].size;
    for (int a = items_[i].parent; a != kNoItem; a = items_[a].parent)
        items_[a].size -= count;
    items_.erase(items_.begin() + i, items_.begin() + i + count);
    for (int j = i; j < Count(); ++j) {
        // No remaining item can point into the erased range, because the whole subtree went.
        if (items_[j].parent >= i) items_[j].parent -= count;
    }
    Touch();
    return {i, count};
}

void LibraryTree::SetText(int i, GbkView text) {
    if (!IsItem(i)) return;
    items_[i].text = GbkString(text);
    Touch();
}

void LibraryTree::SetPath(int i, GbkView path) {
    if (!IsItem(i)) return;
    items_[i].path = GbkString(path);
    Touch();
}

int LibraryTree::FindText(GbkView text) const {
    for (int i = 0; i < Count(); ++i) {
        if (items_[i].text == text) return i;
    }
    return kNoItem;
}

} // namespace moban
