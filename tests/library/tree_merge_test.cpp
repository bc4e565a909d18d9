/*
 * Tests MergeOutsideTree, which adds to the first tree the items found only in the second and
 * returns how many it added. Book A, whose path differs only in letter case, is not added twice;
 * new chapters go after the book's own, and new books go at the end with their chapters. An item
 * with blank text and no path is skipped, and merging twice adds nothing.
 */
#include "library/tree_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moban {
namespace {

// Indents level-two items by two spaces so the expected rows read as an outline.
std::vector<std::string> Rows(const LibraryTree& tree) {
    std::vector<std::string> rows;
    for (int i = 0; i < tree.Count(); ++i)
        rows.push_back(std::string(tree.Level(i) == 2 ? "  " : "") + tree.Text(i) + "=" + tree.Path(i));
    return rows;
}

TEST(TreeMerge, ItemsEitherSideMadeAreAllKept) {
    LibraryTree ours;
    int a = ours.AddLastChild(kNoItem, "A", "R\\A").index;
    ours.AddLastChild(a, "a1", "R\\A\\a1.txt");
    ours.AddLastChild(a, "mine", "R\\A\\mine.txt"); // only here
    ours.AddLastChild(kNoItem, "B", "R\\B");

    LibraryTree theirs;
    int ta = theirs.AddLastChild(kNoItem, "A", "r\\a").index; // same book, other letter case
    theirs.AddLastChild(ta, "a1", "R\\A\\a1.txt");
    theirs.AddLastChild(ta, "theirs", "R\\A\\theirs.txt");
    int tc = theirs.AddLastChild(kNoItem, "C", "R\\C").index; // a book only there
    theirs.AddLastChild(tc, "c1", "R\\C\\c1.txt");
    theirs.AddLastChild(kNoItem, "   ", ""); // a placeholder never named: no path

    // Three items are added: chapter "theirs" under A after "mine", then book C and its chapter
    // c1.
    EXPECT_EQ(MergeOutsideTree(ours, theirs), 3);
    EXPECT_EQ(Rows(ours),
              (std::vector<std::string>{"A=R\\A", "  a1=R\\A\\a1.txt", "  mine=R\\A\\mine.txt",
                                        "  theirs=R\\A\\theirs.txt", "B=R\\B", "C=R\\C", "  c1=R\\C\\c1.txt"}));
    // Merging again adds nothing.
    EXPECT_EQ(MergeOutsideTree(ours, theirs), 0);
}

} // namespace
} // namespace moban
