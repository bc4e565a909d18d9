#include "library/tree_merge.h"

#include <unordered_map>

namespace moban {

namespace {

GbkString Key(GbkView path) { return AsciiLower(path); }

int FindByPath(const std::unordered_map<GbkString, int>& index, GbkView path) {
    auto it = index.find(Key(path));
    return it == index.end() ? kNoItem : it->second;
}

std::unordered_map<GbkString, int> IndexByPath(const LibraryTree& tree) {
    std::unordered_map<GbkString, int> index;
    for (int i = 0; i < tree.Count(); ++i) {
        if (!tree.Path(i).empty()) index.try_emplace(Key(tree.Path(i)), i);
    }
    return index;
}

} // namespace

int MergeOutsideTree(LibraryTree& ours, const LibraryTree& theirs) {
    int added = 0;
    std::unordered_map<GbkString, int> index = IndexByPath(ours);
    for (int i = 0; i < theirs.Count(); ++i) {
        if (theirs.Path(i).empty()) continue;
        if (FindByPath(index, theirs.Path(i)) != kNoItem) continue;
        int parent = kNoItem;
        const int theirParent = theirs.Parent(i);
        if (theirParent != kNoItem) {
            parent = FindByPath(index, theirs.Path(theirParent));
            // Their book itself had no path ours knows: it has been added before its
            // chapters (pre-order), unless it had no path at all.
            if (parent == kNoItem) continue;
        }
        ours.AddLastChild(parent, theirs.Text(i), theirs.Path(i));
        ++added;
        // An addition moves the indexes of later items: the look-up is made again (rare:
        // only for what the other side added).
        index = IndexByPath(ours);
    }
    return added;
}

} // namespace moban
