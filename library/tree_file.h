#pragma once
// The tree files "\配置\a1.ini" (item texts) and "\配置\a2.ini" (item paths).
// Section "章节", key = item index, value = text + "^" + parent's text + "^" + parent's
// index (-1 and "" at the top level); section "次数", key "次数1" = item count + 1.
//
// Reading is built to survive damaged files:
// - Entries are read for indexes 0 .. count-2, but never past the highest index key
//   present in "章节" and never more entries than the file has lines, so a count of
//   2000000000 reads only what is there.
// - A value is taken apart from its end: the parent index is the last field, and the
//   text is what is left once "^" + the parent's (already loaded) text is stripped, so
//   texts ending in "^" (imported books) and parent texts holding "^" come back whole.
// - A parent index that does not name an earlier item whose subtree is still open
//   (which a saved pre-order always does) puts the item at the top level, so every
//   entry keeps the index it was saved with.
// - A missing key inside the range, or a value with fewer than three fields, still
//   gets its index: as an item with the value's first field as text (empty for a
//   missing key), placed where the next readable entry's parent stays valid: under
//   that parent, or at the top level.
// - The keys present are the ones the INI reader finds, section for section.
//
// Writing keeps each entry in its three fields whatever bytes the texts hold: a character
// cut short at the end of a text is dropped (its lead byte would take the "^" after it as a
// trail byte), a line end becomes a space, and a text longer than half of what a read sees
// is cut.
//
// The two files make one model: a1.ini decides how many items there are and how they
// nest, a2.ini gives the path at each index ("" where a2.ini has no entry), so the two
// trees always hold the same number of items at the same indexes.
#include <string_view>
#include <vector>

#include "base/gbk.h"
#include "base/ini.h"
#include "library/library_tree.h"

namespace moban {

enum class TreeSide {
    Texts, // the chapter tree, a1.ini
    Paths, // the path tree, a2.ini
};

struct TreeFileEntry {
    GbkString text;
    int parent = kNoItem;
};

// Writes one side of the tree into ini; keys of a larger earlier tree stay untouched.
void WriteTreeEntries(IniFile& ini, const LibraryTree& tree, TreeSide side);
// The entries of one tree file, in index order.
std::vector<TreeFileEntry> ReadTreeEntries(const IniFile& ini);

// Joins the chapter tree's and the path tree's entries into one model (see above).
LibraryTree JoinTreeSides(std::vector<TreeFileEntry> texts, std::vector<TreeFileEntry> paths);

LibraryTree LoadTreeBytes(std::string_view a1Bytes, std::string_view a2Bytes);
// A missing file reads as an empty tree.
LibraryTree LoadTreeFiles(GbkView a1File, GbkView a2File);

// Rewrites one side's file atomically, keeping whatever else the file holds.
// False when the file could not be written (the old file stays intact).
bool SaveTreeFile(GbkView file, const LibraryTree& tree, TreeSide side);

} // namespace moban
