/*
 * Exercises LibraryTree, a flat pre-order list whose items each hold a text, a path, a level and a
 * parent index, printed as -1 for the top level. Adding under an earlier book inserts after that
 * book's subtree and shifts later items, so the tests check that later parent indices move with
 * them; removing takes a whole subtree and shifts the other way. Out-of-range indices are
 * tolerated: lookups give empty values, adds go to the top level and removes do nothing.
 * FromPreOrder rebuilds a tree from saved entries, moving to the top level any entry whose parent
 * cannot hold it.
 */
#include "library/library_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moban {
namespace {

// Text and path of each item, so the two trees can be compared index for index.
std::vector<std::string> Rows(const LibraryTree& tree) {
    std::vector<std::string> rows;
    for (int i = 0; i < tree.Count(); ++i) {
        // Level is 1 for a top-level book and 2 for its chapters.
        rows.push_back(tree.Text(i) + "|" + tree.Path(i) + "|" + std::to_string(tree.Level(i)) + "|" +
                       std::to_string(tree.Parent(i)));
    }
    return rows;
}

// A: a1 a2, B: b1
LibraryTree TwoBooks() {
    LibraryTree tree;
    int a = tree.AddLastChild(kNoItem, "A", "pA").index;
    tree.AddLastChild(a, "a1", "pa1");
    tree.AddLastChild(a, "a2", "pa2");
    int b = tree.AddLastChild(kNoItem, "B", "pB").index;
    tree.AddLastChild(b, "b1", "pb1");
    return tree;
}

TEST(LibraryTree, AddingToAnEarlierBookShiftsLaterItemsAndTheirParents) {
    LibraryTree tree = TwoBooks();
    // a3 lands after a2 at index 3, B moves from 3 to 4, and b1's parent index follows it from 3
    // to 4.
    AddedItem added = tree.AddLastChild(0, "a3", "pa3");
    EXPECT_EQ(added.index, 3);
    EXPECT_EQ(added.parent, 0);
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"A|pA|1|-1", "a1|pa1|2|0", "a2|pa2|2|0", "a3|pa3|2|0", "B|pB|1|-1",
                                                    "b1|pb1|2|4"}));
    EXPECT_EQ(tree.Children(kNoItem), (std::vector<int>{0, 4}));
    EXPECT_EQ(tree.Children(0), (std::vector<int>{1, 2, 3}));
    // SubtreeSize counts the item itself: A plus three chapters is 4.
    EXPECT_EQ(tree.SubtreeSize(0), 4);
    // The shifted book still takes its own next chapter at its end.
    EXPECT_EQ(tree.AddLastChild(4, "b2", "pb2").index, 6);
}

TEST(LibraryTree, ParentThatNamesNoItemMeansTopLevel) {
    LibraryTree tree = TwoBooks();
    for (int beyond : {-1, -7, 0, 99}) {
        // Non-negative offsets are added to Count, so 0 and 99 name the first index past the end
        // or beyond it; negatives are used as they stand.
        const int parent = beyond >= 0 ? tree.Count() + beyond : beyond;
        AddedItem added = tree.AddLastChild(parent, "x", "px");
        EXPECT_EQ(added.index, tree.Count() - 1);
        EXPECT_EQ(added.parent, kNoItem);
        EXPECT_EQ(tree.Level(added.index), 1);
    }
}

TEST(LibraryTree, RemoveTakesChildrenAndKeepsLaterParentsRight) {
    LibraryTree tree = TwoBooks();
    // Removing A also takes its two chapters, giving 3 items from index 0, and b1's parent drops
    // from 3 to 0.
    ItemRange removed = tree.Remove(0);
    EXPECT_EQ(removed.first, 0);
    EXPECT_EQ(removed.count, 3);
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"B|pB|1|-1", "b1|pb1|2|0"}));
    EXPECT_EQ(tree.AddLastChild(0, "b2", "pb2").index, 2);

    LibraryTree chapters = TwoBooks();
    // Removing chapter a1 leaves A with one chapter, and b1 moves to index 3 with its parent now
    // at 2.
    EXPECT_EQ(chapters.Remove(1).count, 1);
    EXPECT_EQ(chapters.SubtreeSize(0), 2);
    EXPECT_EQ(Rows(chapters)[3], "b1|pb1|2|2");

    // Out-of-range removes report a count of 0 and leave all four items.
    EXPECT_EQ(chapters.Remove(-1).count, 0);
    EXPECT_EQ(chapters.Remove(chapters.Count()).count, 0);
    EXPECT_EQ(chapters.Count(), 4);
}

TEST(LibraryTree, LookupsOutsideTheTreeGiveNothing) {
    LibraryTree tree = TwoBooks();
    // 5 is Count itself, the first index past the end.
    for (int i : {-1, 5, 1000}) {
        EXPECT_EQ(tree.Text(i), "");
        EXPECT_EQ(tree.Path(i), "");
        EXPECT_EQ(tree.Level(i), 0);
        EXPECT_EQ(tree.Parent(i), kNoItem);
    }
}

TEST(LibraryTree, FindTextIsTheFirstExactMatchInTreeOrder) {
    LibraryTree tree = TwoBooks();
    // The second "a1" goes under B at index 5, so the first match by index stays 1.
    tree.AddLastChild(3, "a1", "other");
    EXPECT_EQ(tree.FindText("a1"), 1);
    EXPECT_EQ(tree.FindText("B"), 3);
    EXPECT_EQ(tree.FindText("b"), kNoItem); // letter case counts
    EXPECT_EQ(tree.FindText("a"), kNoItem); // whole text only
}

TEST(LibraryTree, FromPreOrderPutsParentsThatWouldMoveItemsAtTheTopLevel) {
    // 0 A; 1 a1 (A); 2 B; 3 names A, whose subtree is closed; 4 names itself; 5 names b (2).
    std::vector<LibraryTree::Entry> entries = {
        {"A", "pA", -1}, {"a1", "pa1", 0}, {"B", "pB", -1}, {"late", "pl", 0}, {"self", "ps", 4}, {"c", "pc", 2},
    };
    // Entry 3 names A after B has begun, entry 4 names itself, and entry 5 names B after "late"
    // has closed B's subtree, so all three move to the top level.
    LibraryTree tree = LibraryTree::FromPreOrder(entries);
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"A|pA|1|-1", "a1|pa1|2|0", "B|pB|1|-1", "late|pl|1|-1",
                                                    "self|ps|1|-1", "c|pc|1|-1"}));
    // Only a1 kept its parent, so A's subtree is 2 and B's is just itself.
    EXPECT_EQ(tree.SubtreeSize(0), 2);
    EXPECT_EQ(tree.SubtreeSize(2), 1);
}

} // namespace
} // namespace moban
